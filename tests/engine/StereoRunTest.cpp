// The run kernels in the form that the build selects (two SSE2 lanes on x86-64), against the
// per-sample procedures.

#include "StereoRunChecks.h"

namespace {

#if defined(__x86_64__) || defined(_M_X64)
static_assert(stereo_run::kPacked, "x86-64 has SSE2 in its baseline");
#endif

TEST(StereoRun, PackedLookupEqualsShapeFilterOutput) {
  CheckLookup();
}

TEST(StereoRun, KernelsEqualPerSampleProcedure) {
  CheckRunKernels<6, 1>();
  CheckRunKernels<5, 2>();
}

TEST(StereoRun, ToneAndDCLanesEqualPerSampleSteps) {
  CheckToneAndDCLanes();
}

}  // namespace
