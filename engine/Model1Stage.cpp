// Model 1: a sixth-order filter, the bilinear transform (s = fs (1 - z^-1) / (1 + z^-1), the
// sample rate itself as the constant, no prewarping) of the prototype
//
//   H(s) = (Q1 s + Q2 s^2 + ... + Q6 s^6) / (P0 + P1 s + ... + P6 s^6),
//
// whose coefficients are polynomials in the three controls c1, c2, c3: P_j is the sum over the
// control terms t of D[t][j] t(c1, c2, c3), Q_j the same over the numerator terms. With w = z^-1,
// (1 + w)^6 sum_j P_j s^j = sum_k a_k w^k gives
//
//   a_k = sum_j E[k][j] P_j fs^j,   b_k = sum_j E[k][j] Q_j fs^j,
//
// E[k][j] the coefficient of w^k in (1 - w)^j (1 + w)^(6 - j). Hence a_(6-k)(fs) = a_k(-fs) (and
// likewise for b), and b0 + ... + b6 = 0 (Q0 = 0: a zero at DC). Every numerator term carries c3,
// so c3 = 0 silences the filter. The s^6 columns carry the factor (1 - c2)(1 - c3): with the block
// processor's controls (1, 0.5, 1) the prototype is of fifth order, and a pole within 1e-12 of
// z = -1 is cancelled by the zero there.
//
// The sums run in table order (P_j and Q_j row by row, a_k and b_k over j = 0..6). Any order is
// valid, but the lowest frequencies at the highest rates follow the last bits: at 192 kHz the
// 20 Hz gain is 62.090 dB in this order against 62.10 dB for the exact coefficients.

#include <array>
#include <cmath>

#include "ShaperStage.h"

namespace korvo::engine {

namespace {

constexpr int kPowers = Model1Stage::kOrder + 1;  // fs^0 .. fs^6

// E[k][j]: row k = power of w in the result, column j = power of fs.
constexpr std::array<std::array<int, kPowers>, kPowers> kExpansion{{
    {{1, 1, 1, 1, 1, 1, 1}},
    {{6, 4, 2, 0, -2, -4, -6}},
    {{15, 5, -1, -3, -1, 5, 15}},
    {{20, 0, -4, 0, 4, 0, -20}},
    {{15, -5, -1, 3, -1, -5, 15}},
    {{6, -4, 2, 0, -2, 4, -6}},
    {{1, -1, 1, -1, 1, -1, 1}},
}};

// The coefficient of w^k in (1 - w)^j (1 + w)^(6 - j), from the binomial products.
constexpr int ExpansionFactor(int k, int j) {
  std::array<int, kPowers> p{1};
  for (int n = 0; n < Model1Stage::kOrder; ++n) {
    const int sign = n < j ? -1 : 1;  // multiply by (1 - w) j times, then by (1 + w)
    for (int m = Model1Stage::kOrder; m > 0; --m) p[m] += sign * p[m - 1];
  }
  return p[k];
}

constexpr bool ExpansionMatchesBinomials() {
  for (int k = 0; k < kPowers; ++k)
    for (int j = 0; j < kPowers; ++j)
      if (kExpansion[k][j] != ExpansionFactor(k, j)) return false;
  return true;
}
static_assert(ExpansionMatchesBinomials());

// A control term c1^p1 c2^p2 c3^p3, given by its three powers.
struct ControlTerm {
  int c1;
  int c2;
  int c3;
};

struct DenominatorRow {
  ControlTerm term;
  std::array<double, kPowers> byPower;  // factors of fs^0 .. fs^6
};

struct NumeratorRow {
  ControlTerm term;
  std::array<double, kPowers - 1> byPower;  // factors of fs^1 .. fs^6 (there is no fs^0 term)
};

constexpr std::array<DenominatorRow, 14> kDenominator{{
    {{0, 0, 0},
     {2.03611533115894e-13, 2.86292046777047e-14, 1.16796331469152e-15, 1.51274279342631e-17,
      1.34385376314289e-20, 1.54997748420429e-24, 2.27432161416826e-30}},  // 1
    {{1, 0, 0},
     {4.05019758744219e-14, 6.11831116203481e-15, 2.61049087544083e-16, 3.51458616726171e-18,
      3.83424084579364e-21, 1.0795976157293e-24, 8.5975560053936e-29}},  // c1
    {{0, 1, 0},
     {-4.05019758744219e-14, -1.21639762976484e-14, -6.63668699562485e-16, -1.02604360033386e-17,
      -1.27650238398253e-20, -1.54896420134045e-24, -2.27432161416826e-30}},  // c2
    {{0, 0, 1},
     {0, 2.88970257310756e-17, 4.8798511092575e-18, 2.20052718713548e-19, 3.05299273584281e-21,
      3.04657644887115e-24, 3.54218824346438e-28}},  // c3
    {{2, 0, 0},
     {0, -5.06274698430274e-18, -7.64641674564153e-19, -3.25809844717273e-20, -4.36578748235283e-22,
      -4.37044734359195e-25, -8.01916670109045e-29}},  // c1^2
    {{1, 1, 0},
     {0, -2.02003604673679e-15, -1.34850467086313e-16, -2.27645383390522e-18, -3.38469803987675e-21,
      -1.04129275982442e-24, -8.5975560053936e-29}},  // c1 c2
    {{1, 0, 1},
     {0, -9.72047420986126e-18, -1.46606176507799e-18, -6.22999261869612e-20, -8.28548697857941e-22,
      -7.21366115504568e-25, -8.5975560053936e-29}},  // c1 c3
    {{0, 1, 1},
     {0, 9.72047420986126e-18, -9.80888760529124e-19, -1.00614412638713e-19, -1.90011294570609e-21,
      -2.88876065776871e-24, -3.54218824346438e-28}},  // c2 c3
    {{0, 0, 2},
     {0, -3.8881896839445e-17, -5.87423193142032e-18, -2.50062631421097e-19, -3.33818653050807e-21,
      -3.10168948484721e-24, -3.56493145960606e-28}},  // c3^2
    {{2, 1, 0},
     {0, 0, 2.53137349215137e-19, 1.68795218893213e-20, 2.83973344202733e-22, 4.01316787397315e-25,
      8.01916670109045e-29}},  // c1^2 c2
    {{2, 0, 1},
     {0, 0, 1.21505927623266e-21, 1.83222387669101e-22, 7.77546290017397e-24, 1.02912788480426e-25,
      8.01916670109045e-29}},  // c1^2 c3
    {{1, 1, 1},
     {0, 0, 4.8480865121683e-19, 3.2247758024423e-20, 5.38609458211392e-22, 6.83061259599687e-25,
      8.5975560053936e-29}},  // c1 c2 c3
    {{0, 1, 2},
     {0, 0, 1.94895507907718e-18, 1.29831282308629e-19, 2.17780276889328e-21, 2.94286041088093e-24,
      3.56493145960606e-28}},  // c2 c3^2
    {{2, 1, 1},
     {0, 0, 0, -6.07529638116329e-23, -4.03650454212231e-24, -6.71848415185465e-26,
      -8.01916670109045e-29}},  // c1^2 c2 c3
}};

constexpr std::array<NumeratorRow, 8> kNumerator{{
    {{0, 0, 1},
     {1.15905966058739e-11, 1.35006102820285e-12, 3.62858864732305e-14, 1.71635883921909e-17,
      2.43449520800458e-21, 9.28023038161794e-26}},  // c3
    {{1, 0, 1},
     {2.81039645884847e-14, 3.85530186224831e-15, 1.5692988524784e-16, 2.00029264235265e-18,
      4.5328097573758e-21, 9.7481411571617e-25}},  // c1 c3
    {{0, 1, 1},
     {-1.12696897999824e-11, -1.31270279616986e-12, -3.52836516633838e-14, -1.67529228185865e-17,
      -2.39314881987881e-21, -9.28023038161794e-26}},  // c2 c3
    {{0, 0, 2},
     {0, -2.78174318540972e-15, -3.23347028404186e-16, -8.63100946675832e-18, -2.04781894210383e-21,
      -9.28023038161794e-26}},  // c3^2
    {{1, 1, 1},
     {0, 0, -1.32088633565878e-18, -1.53539827656976e-19, -4.09849895773545e-21,
      -9.7481411571617e-25}},  // c1 c2 c3
    {{1, 0, 2},
     {0, -6.74495150123633e-18, -9.23653658579298e-19, -3.74414955814226e-20, -4.71084275225094e-22,
      -9.7481411571617e-25}},  // c1 c3^2
    {{0, 1, 2},
     {0, 2.70472555199577e-15, 3.14399536948288e-16, 8.39262051034453e-18, 2.00647255397807e-21,
      9.28023038161794e-26}},  // c2 c3^2
    {{1, 1, 2},
     {0, 0, 0, 3.17012720558107e-22, 3.67734755847402e-23, 9.7481411571617e-25}},  // c1 c2 c3^2
}};

constexpr bool EveryNumeratorTermCarriesC3() {
  for (const NumeratorRow& row : kNumerator)
    if (row.term.c3 < 1) return false;
  return true;
}
static_assert(EveryNumeratorTermCarriesC3());

double Evaluate(const ControlTerm& t, double c1, double c2, double c3) noexcept {
  double v = 1.0;
  for (int n = 0; n < t.c1; ++n) v *= c1;
  for (int n = 0; n < t.c2; ++n) v *= c2;
  for (int n = 0; n < t.c3; ++n) v *= c3;
  return v;
}

}  // namespace

// Audio thread, once per block per channel (block processor). Writes mA[0..6] and mB[0..6] and
// nothing else of the record: the histories carry over to the new coefficients.
void Model1Stage::UpdateCoefficients(double sampleRate, double control1, double control2,
                                     double control3) noexcept {
  const double fs = sampleRate;

  std::array<double, kPowers> p{};  // P_j
  std::array<double, kPowers> q{};  // Q_j, Q_0 = 0
  for (const DenominatorRow& row : kDenominator) {
    const double t = Evaluate(row.term, control1, control2, control3);
    for (int j = 0; j < kPowers; ++j) p[j] += row.byPower[j] * t;
  }
  for (const NumeratorRow& row : kNumerator) {
    const double t = Evaluate(row.term, control1, control2, control3);
    for (int j = 1; j < kPowers; ++j) q[j] += row.byPower[j - 1] * t;
  }

  const double fs2 = std::pow(fs, 2.0);
  const double fs3 = std::pow(fs, 3.0);
  const double fs4 = std::pow(fs, 4.0);
  const std::array<double, kPowers> power{1.0, fs, fs2, fs3, fs4, fs4 * fs, fs3 * fs3};

  std::array<double, kPowers> x{};  // P_j fs^j
  std::array<double, kPowers> y{};  // Q_j fs^j
  for (int j = 0; j < kPowers; ++j) {
    x[j] = p[j] * power[j];
    y[j] = q[j] * power[j];
  }
  for (int k = 0; k < kPowers; ++k) {
    double a = 0.0;
    double b = 0.0;
    for (int j = 0; j < kPowers; ++j) {
      const double e = static_cast<double>(kExpansion[k][j]);
      a += e * x[j];
      b += e * y[j];
    }
    mA[k] = a;
    mB[k] = b;
  }
}

}  // namespace korvo::engine
