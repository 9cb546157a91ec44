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

// A stage pair updated together equals two stages updated one by one, whether the channels'
// controls have the same bits (-0.0 and 0.0 do not) or not; entries above the order stay as they
// were.
TEST(StereoRun, UpdatePairEqualsTwoUpdates) {
  using Both = std::array<double, 2>;
  for (const Both& p : {Both{0.3, 0.3}, Both{0.3, 0.7}, Both{0.0, -0.0}, Both{1.0, 0.0}}) {
    SCOPED_TRACE(testing::Message() << p[0] << " " << p[1]);
    std::array<Model0StageA, 2> pair;
    pair[1].mA[5] = 9.0;
    std::array<Model0StageA, 2> apart = pair;
    stereo_run::UpdatePair(pair, 44100.0, p);
    for (int c = 0; c < 2; ++c) apart[c].UpdateCoefficients(44100.0, p[c]);
    for (int c = 0; c < 2; ++c) EXPECT_TRUE(SameBytes(pair[c], apart[c])) << "channel " << c;
  }
  for (const Both& gain : {Both{1.0, 1.0}, Both{1.0, 0.5}}) {
    std::array<Model2Stage, 2> pair, apart;
    stereo_run::UpdatePair(pair, 96000.0, Both{0.3, 0.3}, Both{0.8, 0.8}, gain);
    for (int c = 0; c < 2; ++c) apart[c].UpdateCoefficients(96000.0, 0.3, 0.8, gain[c]);
    for (int c = 0; c < 2; ++c) EXPECT_TRUE(SameBytes(pair[c], apart[c])) << "channel " << c;
  }
}

}  // namespace
