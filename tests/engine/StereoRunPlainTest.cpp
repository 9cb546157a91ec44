// The plain form of the run kernels, which builds without SSE2 use, against the per-sample
// procedures: it must give the same bits as the packed form does.

#define KORVO_STEREO_PLAIN
#include "StereoRunChecks.h"

namespace {

static_assert(!stereo_run::kPacked);

TEST(StereoRunPlain, LookupEqualsShapeFilterOutput) {
  CheckLookup();
}

TEST(StereoRunPlain, KernelsEqualPerSampleProcedure) {
  CheckRunKernels<6, 1>();
  CheckRunKernels<5, 2>();
}

TEST(StereoRunPlain, ToneAndDCLanesEqualPerSampleSteps) {
  CheckToneAndDCLanes();
}

}  // namespace
