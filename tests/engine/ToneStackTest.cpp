// The tone stack: rate terms, the per-sample coefficients and the direct-form-II step.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "engine/ToneStack.h"
#include "support/FilterAnalysis.h"

using namespace korvo::engine;

namespace {

constexpr double kPi = 3.141592653589793;

TEST(ToneStack, RateTerms) {
  struct Row {
    double rate;
    double c, c2, c3;
  };
  const double kInf = std::numeric_limits<double>::infinity();
  const Row rows[] = {
      {48000.0, 48000, 2304000000, 144000},
      {44100.0, 44100, 1944809984, 132300},  // the square rounded to single precision
      {88200.0, 88200, 7779239936, 264600},
      {44100.9, 44100, 1944809984, 132300},  // truncated, not rounded
      {192000.9, 192000, 36864000000, 576000},
      {384000.0, 192000, 36864000000, 576000},
      {0.0, 1, 1, 3},
      {0.999, 1, 1, 3},
      {-5.0, 1, 1, 3},
      {-2147483648.0, 1, 1, 3},
      // Beyond the 32-bit range the rate counts as above 192000 (below it, as below 1); a rate
      // that is not a number counts as beyond the range.
      {2147483647.9, 192000, 36864000000, 576000},
      {2147483648.0, 192000, 36864000000, 576000},
      {3e9, 192000, 36864000000, 576000},
      {1e300, 192000, 36864000000, 576000},
      {kInf, 192000, 36864000000, 576000},
      {std::numeric_limits<double>::quiet_NaN(), 192000, 36864000000, 576000},
      {-3e9, 1, 1, 3},
      {-kInf, 1, 1, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.rate);
    ToneStack t;
    t.UpdateRateTerms(r.rate);
    EXPECT_EQ(t.mRate, r.c);
    EXPECT_EQ(t.mRateSq, r.c2);
    EXPECT_EQ(t.mRate3, r.c3);
  }
}

// The golden rows of the two tests below come from tools/gen_tone_stack_golden.py, which derives
// them on its own, in the tone stack's order of operations: every double operation exact on
// rationals and rounded once to double, the rate's square rounded to single precision, the bass
// taper's exponential correctly rounded. To regenerate them, run
//   python3 tools/gen_tone_stack_golden.py
// and paste its two tables over these.
uint64_t Bits(double x) {
  return std::bit_cast<uint64_t>(x);
}

struct CoefficientRow {
  struct {
    double rate, t, b, m;
  } in;
  uint64_t k[8];  // A1, A2, A3, B0, B1, B2, B3, g
};

const CoefficientRow kCoefficientRows[] = {
    // rate, treble, bass, mid: A1, A2, A3, B0, B1, B2, B3, g
    {{48000.0, 0.0, 0.0, 0.0},
     {0x40D6D1E836FAC30A, 0xC0D1B2390FFD77DE, 0x40B173D4C9B77D2C, 0xC073AD877F84515E,
      0x4067C18AD9379A20, 0x4073AD877F84515E, 0xC067C18AD9379A20, 0xBF1AF6616BF24129}},
    {{48000.0, 0.5, 0.0, 0.4},
     {0x40D951F1538CF668, 0xC0D3C81FEE8D9B3F, 0x40B3BC44C556340E, 0xC0B6FA6CB282CF1D,
      0x40CE30DCDA8B1305, 0xC0CA7F3EF3763A32, 0x40AF2E61C8B23AEE, 0xBF186D6C57A32286}},
    {{48000.0, 1.0, 0.0, 1.0},
     {0x40D829DE01D8E649, 0xC0D2D480B19FE420, 0x40B2D27F481E4CBD, 0xC0C18E91EA7A16C2,
      0x40D70902EB5C8754, 0xC0D41834DEA36E18, 0x40B759EBA20FC895, 0xBF197B0D3DBFBC24}},
    {{48000.0, 0.0, 1.0, 0.0},
     {0x4118E47F25BB7B6F, 0xC113B84648BEB5B7, 0x40F3C689C9B4139C, 0xC0B598806D0D4995,
      0x40AA12446F9B994E, 0x40B598806D0D4995, 0xC0AA12446F9B994E, 0xBED94DBC42BDB4DB}},
    {{48000.0, 0.3, 1.0, 0.7},
     {0x4123723B210A083B, 0xC11F5C8A0329EFDB, 0x4100146A3E90F092, 0xC10052F500770481,
      0x41153A4584BA533F, 0xC1123DCDB5D075BF, 0x40F4B40AC5469306, 0xBED070C41946A154}},
    {{48000.0, 1.0, 1.0, 1.0},
     {0x41265E98B573EAB5, 0xC1221C93E7EE9144, 0x4102AA69AF294DDA, 0xC10F328B6C69B5A9,
      0x41253FAB1FF2E490, 0xC1233C984623D0C1, 0x41072640052D666C, 0xBECCAF572B6D1AE9}},
    {{48000.0, 0.5, 0.6, 0.4},
     {0x4101A889710C25D5, 0xC0FC37BD66B43927, 0x40DCA7BC0FA6FA52, 0xC0DF4CBE7F12CFB2,
      0x40F50144CEEDC79D, 0xC0F2D74BA5A2782B, 0x40D6A4D9D9E591EC, 0xBEF1F245CEE93DCD}},
    {{48000.0, 0.9, 0.3, 0.2},
     {0x40E9A096EF8AA4D9, 0xC0E43B40E20F7921, 0x40C44DCE1381EAF2, 0xC0CF02798CD6408C,
      0x40E5A9F0976EE03D, 0xC0E454F32FEE09E7, 0x40C9AE83EED2E737, 0xBF086FFB9E1C0A79}},
    {{44100.0, 0.0, 0.0, 0.0},
     {0x40D1DA85CE9AB46F, 0xC0CB0F1FAD14F3DE, 0x40A9CFD6E6F164DC, 0xC070E6B6B87C12B6,
      0x406378626E39B250, 0x4070E6B6B87C12B6, 0xC06378626E39B250, 0xBF20EF54A7AAAC62}},
    {{44100.0, 0.5, 0.0, 0.4},
     {0x40D3CE24B3C910F0, 0xC0CE433094422A18, 0x40AD403B7CFD58EB, 0xC0B21D76A51B92F6,
      0x40C784F5D1301F7A, 0xC0C466C37BA1D40E, 0x40A7C223F3FDF83D, 0xBF1EB3BC6DDE3537}},
    {{44100.0, 1.0, 0.0, 1.0},
     {0x40D2E62A5F223E00, 0xC0CCCBC93F04FC2D, 0x40ABE8925482ED75, 0xC0BBAFAF5FBE0F45,
      0x40D1F3C26CC76D56, 0xC0CEF0A1A3862FBB, 0x40B1C1E8F3ACB964, 0xBF200150072EAFB5}},
    {{44100.0, 0.0, 1.0, 0.0},
     {0x411378C65D9EDE6E, 0xC10E3605E70E131B, 0x40ED55C6009517BC, 0xC0B28C68701C63D0,
      0x40A55E2D5E60EBAA, 0x40B28C68701C63D0, 0xC0A55E2D5E60EBAA, 0xBEDFDDB4408F6A04}},
    {{44100.0, 0.3, 1.0, 0.7},
     {0x411E68DDB61BF504, 0xC1180D849C668002, 0x40F7F2DD2C8C7BE5, 0xC0F9C48EB3B474D4,
      0x41108E18A367C5A5, 0xC10C119D7FA78BCB, 0x40EF5ECE4AC8EBAC, 0xBED4BCED8FE33A00}},
    {{44100.0, 1.0, 1.0, 1.0},
     {0x41217D1E3909602C, 0xC11BCA13E2064114, 0x40FBD322D1A71F14, 0xC1087D663A8EF6CD,
      0x41208AF7477128A3, 0xC11DB06209350CB7, 0x4101B24D2F346DAC, 0xBED219394CDBDFF8}},
    {{44100.0, 0.5, 0.6, 0.4},
     {0x40FB9E5D9423EB28, 0xC0F5A068DCD7D5F9, 0x40D54D61F13FF6A2, 0xC0D89D3BD0A205DD,
      0x40F05A5CD86F0271, 0xC0ED0D818499399E, 0x40D14ECB78186F57, 0xBEF69DA2CA7D3086}},
    {{44100.0, 0.9, 0.3, 0.2},
     {0x40E40B8459035CA8, 0xC0DEFB4AB6016041, 0x40BE1FCF7FCE1652, 0xC0C844CA77E19FAE,
      0x40E0D64641819B90, 0xC0DF6CE383D93036, 0x40C3C578798D91D7, 0xBF0EC17EB2132EF0}},
    {{48000.0, 0.8, 0.2, 1.0},
     {0x40E7B5B8503772B9, 0xC0E2D796068EAD32, 0x40C322EBCE81E1B1, 0xC0CE97B2A3048709,
      0x40E43D2719ACD6A6, 0xC0E1C7994EE0A2B4, 0x40C4C17B77D3B747, 0xBF0A8345C2098891}},
    {{48000.0, 0.2, 0.6, 0.6},
     {0x41038499593FC6C3, 0xC0FF4FA5D1DB100A, 0x40DFF3BFFC365DD4, 0xC0DC3068F9098244,
      0x40F1FC3176E44ABF, 0xC0EE46F1A0B83497, 0x40D0CD865EE8C077, 0xBEF04A5658C948C5}},
    {{48000.0, 0.0, 0.1, 0.7},
     {0x40E0E92DF5600BB0, 0xC0DAA7A678937345, 0x40BAD845253D6274, 0xC0B53940593E082D,
      0x40C9721050BD86DC, 0xC0C3CCE68B481CB0, 0x40A3DDD99CA667AD, 0xBF126FA05A9486FA}},
    {{1000.0, 0.0, 0.1, 0.8},
     {0xC012B5E93C27B85D, 0x3FFE097AF4599F04, 0x3FF0E0F8D183EE50, 0xC00604E5815424DE,
      0xBFF40B2E547FE5EC, 0x4004CA7F98F4F4FA, 0x3FF67FFA253E45B3, 0xBFC47707ED16CB66}},
};

// All eight coefficients, bit for bit: eight settings, the bass at both ends of its taper
// (l = 0.03337326996032608 and 1) among them, at a rate whose square is exact in single precision
// and one whose square is not, and four rows that make any other grouping of a sum show.
TEST(ToneStack, CoefficientsFollowTheGrouping) {
  const char* const names[8] = {"A1", "A2", "A3", "B0", "B1", "B2", "B3", "g"};
  for (const CoefficientRow& r : kCoefficientRows) {
    const auto& [rate, t, b, m] = r.in;
    SCOPED_TRACE(testing::Message() << rate << ": " << t << " " << b << " " << m);
    ToneStack ts;
    ts.UpdateRateTerms(rate);
    const ToneStack::Coefficients k = ts.ComputeCoefficients(t, b, m);
    const double got[8] = {k.A1, k.A2, k.A3, k.B0, k.B1, k.B2, k.B3, k.g};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Bits(got[i]), r.k[i]) << names[i];
  }
}

TEST(ToneStack, FirstSampleFromRest) {
  ToneStack ts;
  EXPECT_EQ(ts.mW, (std::array<double, 4>{0, 0, 0, 0}));
  ts.UpdateRateTerms(44100.0);
  const double x = 0.7, t = 0.3, b = 0.8, m = 0.1;
  const ToneStack::Coefficients k = ts.ComputeCoefficients(t, b, m);
  EXPECT_EQ(ts.ProcessSample(x, t, b, m), k.B0 * x * k.g);
  EXPECT_EQ(ts.mW, (std::array<double, 4>{x, x, 0, 0}));
}

struct RunRow {
  double x, t, b, m;
  uint64_t y, w;
};

const RunRow kRunRows[] = {
    // x, treble, bass, mid: y, w (at 44100.0 Hz, from rest)
    {1.0, 0.2, 0.4, 0.65, 0x3FDD8B7DD0CF009B, 0x3FF0000000000000},
    {0.0, 0.2, 0.4, 0.65, 0xBFA02E3DD9216A06, 0x40037F1420584FDC},
    {0.0, 0.2, 0.4, 0.65, 0xBF75900D3EAB02B6, 0x40101F33B269C2E7},
    {-0.5, 0.2, 0.4, 0.65, 0xBFCC9F526D2F8B09, 0x4014919221C1D770},
    {0.25, 0.2, 0.4, 0.65, 0x3FC26C2DEB82E7F0, 0x4018F31837193B04},
    {0.75, 0.9, 0.4, 0.65, 0x3FE307017E654018, 0x4020124F3DE7BD32},
    {-1.0, 0.9, 0.1, 0.65, 0xBFEE9D7E5107AB73, 0x40221898F10EDD9D},
    {0.125, 0.9, 0.1, 0.3, 0x3FD121C276FDE551, 0x40238C5537075912},
    {0.3, 0.0, 1.0, 0.0, 0x3F96037A45E905EA, 0x40254A5A88BF804A},
    {-0.3, 1.0, 0.0, 1.0, 0xBFD4048BE150796A, 0x402669B347342E99},
    {0.9, 0.5, 0.5, 0.5, 0x3FE1AB22CE5443CC, 0x402900A84BF46018},
    {-0.9, 0.5, 0.5, 0.5, 0xBFE3030E7480B0DC, 0x402A6533404455DF},
    {0.05, 0.5, 0.5, 0.5, 0x3FBA62D7D1248853, 0x402B461FF6CCDE26},
    {0.0, 0.5, 0.5, 0.5, 0x3FA056A01D3774DE, 0x402BE04FC61DF306},
    {0.0, 0.5, 0.5, 0.5, 0x3F911E77F82C8C48, 0x402C52A80B027B1D},
    {0.0, 0.5, 0.5, 0.5, 0x3F8253DA7335289F, 0x402CACF4BA3769F2},
};

// Sixteen samples from rest with the controls changing between them: every output and every new
// direct-form-II value w, bit for bit. The state shifts by one each sample: mW[1] takes w, which
// mW[0] repeats, and mW[2] and mW[3] take the previous mW[1] and mW[2].
TEST(ToneStack, DirectFormTwoStep) {
  ToneStack ts;
  ts.UpdateRateTerms(44100.0);
  double w1 = 0.0, w2 = 0.0;
  for (size_t n = 0; n < std::size(kRunRows); ++n) {
    SCOPED_TRACE(n);
    const RunRow& r = kRunRows[n];
    EXPECT_EQ(Bits(ts.ProcessSample(r.x, r.t, r.b, r.m)), r.y);
    const double w = std::bit_cast<double>(r.w);
    EXPECT_EQ(ts.mW, (std::array<double, 4>{w, w, w1, w2}));
    w2 = w1;
    w1 = w;
  }
}

// Magnitude of the filter the coefficients describe, at 48 kHz, to 2 decimals.
TEST(ToneStack, MagnitudeAt48k) {
  struct Row {
    double t, b, m;
    double db[4];  // at 100, 1000, 2000, 10000 Hz
  };
  const Row rows[] = {
      {0.5, 0.6, 0.4, {-1.83, -8.74, -10.13, -4.66}},  // the parameter defaults
      {0.5, 0.5, 0.5, {-2.52, -8.09, -9.08, -4.31}},  {0, 0, 0, {-9.73, -9.33, -13.60, -26.79}},
      {1, 1, 1, {-0.64, -6.47, -5.42, -0.52}},        {0.5, 0, 0.5, {-8.25, -7.36, -8.45, -4.30}},
      {0.5, 1, 0.5, {-0.61, -8.51, -9.26, -4.31}},    {0.5, 0.5, 0, {-2.82, -10.18, -18.74, -6.93}},
      {0.5, 0.5, 1, {-2.25, -6.02, -6.17, -3.13}},    {0, 0.5, 0.5, {-2.56, -7.48, -9.59, -10.47}},
      {1, 0.5, 0.5, {-2.48, -8.52, -7.59, -0.64}},
  };
  const double freqs[4] = {100, 1000, 2000, 10000};
  ToneStack ts;
  ts.UpdateRateTerms(48000.0);
  for (const Row& r : rows) {
    const ToneStack::Coefficients k = ts.ComputeCoefficients(r.t, r.b, r.m);
    const std::vector<double> num{k.B0, k.B1, k.B2, k.B3}, den{1.0 / k.g, k.A1, k.A2, k.A3};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(testing::Message() << r.t << " " << r.b << " " << r.m << " at " << freqs[i]);
      EXPECT_NEAR(korvo_test::MagnitudeDb(num, den, freqs[i], 48000), r.db[i], 0.005);
    }
  }
}

// A 1000 Hz sine through the running filter at 48 kHz, controls at 0.5: amplitude 0.3939.
TEST(ToneStack, SineAmplitudeAt1kHz) {
  ToneStack ts;
  ts.UpdateRateTerms(48000.0);
  double s = 0, c = 0;
  const int settle = 24000, count = 4800;  // 100 periods, after the transient has died away
  for (int n = 0; n < settle + count; ++n) {
    const double phase = 2 * kPi * 1000 * n / 48000;
    const double y = ts.ProcessSample(std::sin(phase), 0.5, 0.5, 0.5);
    if (n >= settle) {
      s += y * std::sin(phase);
      c += y * std::cos(phase);
    }
  }
  EXPECT_NEAR(2 * std::hypot(s, c) / count, 0.3939, 5e-5);
}

TEST(ToneStack, ImpulseResponseAt48k) {
  ToneStack ts;
  ts.UpdateRateTerms(48000.0);
  const double expected[4] = {0.57451, -0.10986, -0.046987, -0.014162};
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    const double y = ts.ProcessSample(n == 0 ? 1.0 : 0.0, 0.5, 0.5, 0.5);
    EXPECT_NEAR(y, expected[n], 5e-5 * std::fabs(expected[n]));
  }
}

// No constant term in the numerator: a constant input dies away at the output.
TEST(ToneStack, ConstantInputDecaysToZero) {
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    ToneStack ts;
    ts.UpdateRateTerms(rate);
    double y = 0;
    for (int n = 0; n < rate; ++n) y = ts.ProcessSample(1.0, 0.5, 0.6, 0.4);
    SCOPED_TRACE(rate);
    EXPECT_LT(std::fabs(y), 1e-10);
  }
}

}  // namespace
