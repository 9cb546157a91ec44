// Model 2: a fifth-order filter, the bilinear transform (s = fs (1 - z^-1) / (1 + z^-1), the
// sample rate itself as the constant, no prewarping) of
//
//   H(s) = G (B1 s + ... + B5 s^5) / (A0 + A1 s + ... + A5 s^5),
//
// A_j polynomials in P1 (up to P1^2) and P2 (linear), B_j linear in P1 and in P2; every s^5 factor
// carries (1 - P2) and B0 = 0 (a zero at DC). The coefficient of z^-k is stored as a polynomial in
// fs whose factors are polynomials in the controls:
//
//   a_k = sum_j alpha_kj(P1, P2) fs^j,   b_k = G sum_j beta_kj(P1, P2) fs^j,
//
// equal, to within two units in the fifteenth digit, to sum_j M(k, j) A_j fs^j (and the same with
// B_j), M(k, j) the factor of z^-k in (1 - z^-1)^j (1 + z^-1)^(5 - j). The constants of a0..a2 and
// b0..b2 are stored as they stand (a1, a2, b1, b2 are values of their own, not the exact
// multiples); a_(5-k) and b_(5-k) take them with the odd powers of fs negated, so
// a_(5-k)(fs) = a_k(-fs) bit for bit. At half the sample rate the gain is B5 / A5 at every rate.
//
// The evaluation fixes every rounding (the lowest frequencies depend on it): with T3 = fs^3 P2,
// T2 = fs^2 P2, T1 = fs P2 and h(col, m) a column's Horner value from fs^5 down to fs^m,
//   b_k = ((((h(G P1, 1) fs + h(G P1 P2, 3) T3) P1) + h(G P2, 1) T1) + h(G, 1) fs) G,
//   u   = (((h(P1^2, 1) fs + h(P1^2 P2, 2) T2) P1 + h(P1 P2, 1) T1) + h(P1, 1) fs) + P1's fs^0,
//   a_k = ((u P1 + h(P2, 0) P2) + h(1, 1) fs) + 1's fs^0.

#include <array>
#include <cmath>

#include "ShaperStage.h"

namespace korvo::engine {

namespace {

constexpr int kOrder = Model2Stage::kOrder;

// Rows: fs^5 down to fs^0. Columns: the control monomials 1, P1, P1^2, P2, P1 P2, P1^2 P2.
enum DenominatorColumn { kOne, kP1, kP1Sq, kP2, kP1P2, kP1SqP2, kDenominatorColumns };
using DenominatorConstants = std::array<std::array<double, kDenominatorColumns>, kOrder + 1>;

// Rows: fs^5 down to fs^1 (no term without fs). Columns: G, G P1, G P2, G P1 P2.
enum NumeratorColumn { kG, kGP1, kGP2, kGP1P2, kNumeratorColumns };
using NumeratorConstants = std::array<std::array<double, kNumeratorColumns>, kOrder>;

constexpr int PowerOfRow(int row) {
  return kOrder - row;
}

constexpr DenominatorConstants kA0{{
    {6.11753860532002e-24, 1.46601588850684e-24, -1.36739159233222e-24, -6.11753860532002e-24,
     -1.46601588850684e-24, 1.36739159233222e-24},  // fs^5
    {5.38283513303242e-20, 1.23004047440531e-20, -1.75482175339443e-21, -5.11027926410604e-20,
     -1.16472478779821e-20, 1.14560515885322e-21},  // fs^4
    {6.1784222440402e-17, 1.41280330677706e-17, -1.3258363359563e-19, -4.18699355008092e-17,
     -9.18412189398174e-18, 6.88286274519233e-20},  // fs^3
    {4.77566879910115e-15, 1.06230981906199e-15, -3.12422427133251e-18, -2.71201627179961e-15,
     -5.49874006101284e-16, 1.03593172489279e-18},  // fs^2
    {1.17120440073472e-13, 2.49986140230923e-14, -2.07186344978559e-17, -4.97397133965303e-14,
     -8.2667351646445e-15, 0},                                                     // fs^1
    {8.33253754780969e-13, 1.65749075982847e-13, 0, -1.65749075982847e-13, 0, 0},  // fs^0
}};

constexpr DenominatorConstants kA1{{
    {-3.05876930266001e-23, -7.33007944253422e-24, 6.8369579616611e-24, 3.05876930266001e-23,
     7.33007944253422e-24, -6.8369579616611e-24},  // fs^5
    {-1.61485053990973e-19, -3.69012142321592e-20, 5.26446526018328e-21, 1.53308377923181e-19,
     3.49417436339464e-20, -3.43681547655967e-21},  // fs^4
    {-6.1784222440402e-17, -1.41280330677706e-17, 1.3258363359563e-19, 4.18699355008092e-17,
     9.18412189398174e-18, -6.88286274519233e-20},  // fs^3
    {4.77566879910115e-15, 1.06230981906199e-15, -3.12422427133251e-18, -2.71201627179961e-15,
     -5.49874006101284e-16, 1.03593172489279e-18},  // fs^2
    {3.51361320220416e-13, 7.49958420692768e-14, -6.21559034935677e-17, -1.49219140189591e-13,
     -2.48002054939335e-14, 0},                                                    // fs^1
    {4.16626877390485e-12, 8.28745379914236e-13, 0, -8.28745379914236e-13, 0, 0},  // fs^0
}};

constexpr DenominatorConstants kA2{{
    {6.11753860532002e-23, 1.46601588850684e-23, -1.36739159233222e-23, -6.11753860532002e-23,
     -1.46601588850684e-23, 1.36739159233222e-23},  // fs^5
    {1.07656702660648e-19, 2.46008094881061e-20, -3.50964350678886e-21, -1.02205585282121e-19,
     -2.32944957559643e-20, 2.29121031770644e-21},  // fs^4
    {-1.23568444880804e-16, -2.82560661355412e-17, 2.65167267191259e-19, 8.37398710016184e-17,
     1.83682437879635e-17, -1.37657254903847e-19},  // fs^3
    {-9.55133759820231e-15, -2.12461963812399e-15, 6.24844854266502e-18, 5.42403254359922e-15,
     1.09974801220257e-15, -2.07186344978559e-18},  // fs^2
    {2.34240880146944e-13, 4.99972280461845e-14, -4.14372689957118e-17, -9.94794267930606e-14,
     -1.6533470329289e-14, 0},                                                     // fs^1
    {8.33253754780969e-12, 1.65749075982847e-12, 0, -1.65749075982847e-12, 0, 0},  // fs^0
}};

constexpr NumeratorConstants kB0{{
    {1.58242239788655e-21, 1.66220840114133e-20, -1.58242239788655e-21,
     -1.66220840114133e-20},  // fs^5
    {3.49184710674874e-17, 8.0327133891516e-18, -3.42134513863864e-17,
     -6.27044470024045e-19},  // fs^4
    {1.47172021975041e-13, 6.384352411743e-16, -1.43107122629598e-13,
     -5.40555577606934e-18},                                                 // fs^3
    {5.51356549348542e-12, 1.57497193186157e-14, -5.36099696552349e-12, 0},  // fs^2
    {4.74330112588553e-11, 1.15011825022752e-13, -4.61197418341235e-11, 0},  // fs^1
}};

constexpr NumeratorConstants kB1{{
    {-7.91211198943274e-21, -8.31104200570666e-20, 7.91211198943274e-21,
     8.31104200570666e-20},  // fs^5
    {-1.04755413202462e-16, -2.40981401674548e-17, 1.02640354159159e-16,
     1.88113341007214e-18},  // fs^4
    {-1.47172021975041e-13, -6.384352411743e-16, 1.43107122629598e-13,
     5.40555577606934e-18},                                                  // fs^3
    {5.51356549348542e-12, 1.57497193186157e-14, -5.36099696552349e-12, 0},  // fs^2
    {1.42299033776566e-10, 3.45035475068256e-13, -1.38359225502371e-10, 0},  // fs^1
}};

constexpr NumeratorConstants kB2{{
    {1.58242239788655e-20, 1.66220840114133e-19, -1.58242239788655e-20,
     -1.66220840114133e-19},  // fs^5
    {6.98369421349747e-17, 1.60654267783032e-17, -6.84269027727728e-17,
     -1.25408894004809e-18},  // fs^4
    {-2.94344043950082e-13, -1.2768704823486e-15, 2.86214245259196e-13,
     1.08111115521387e-17},                                                  // fs^3
    {-1.10271309869708e-11, -3.14994386372314e-14, 1.0721993931047e-11, 0},  // fs^2
    {9.48660225177106e-11, 2.30023650045504e-13, -9.2239483668247e-11, 0},   // fs^1
}};

// The constants of the mirrored coefficient: the rows of the odd powers of fs negated (exact).
template <typename Constants>
constexpr Constants Mirror(Constants c) {
  for (int row = 0; row < static_cast<int>(c.size()); ++row)
    if (PowerOfRow(row) % 2 != 0)
      for (double& v : c[row]) v = -v;
  return c;
}

constexpr std::array<DenominatorConstants, kOrder + 1> kDenominators{
    kA0, kA1, kA2, Mirror(kA2), Mirror(kA1), Mirror(kA0)};
constexpr std::array<NumeratorConstants, kOrder + 1> kNumerators{
    kB0, kB1, kB2, Mirror(kB2), Mirror(kB1), Mirror(kB0)};

// The lowest power of fs that each column's Horner value reaches (the rest of a column is a
// separate fs^0 constant for 1 and P1). Every stored term below it must be absent.
constexpr std::array<int, kDenominatorColumns> kDenominatorLowest{1, 1, 1, 0, 1, 2};
constexpr std::array<int, kNumeratorColumns> kNumeratorLowest{1, 1, 1, 3};

constexpr bool DenominatorNestingCoversEveryTerm() {
  for (const DenominatorConstants& c : kDenominators)
    for (int col = 0; col < kDenominatorColumns; ++col)
      for (int row = 0; row <= kOrder; ++row) {
        const int power = PowerOfRow(row);
        const bool separate = power == 0 && (col == kOne || col == kP1);
        if (power < kDenominatorLowest[col] && !separate && c[row][col] != 0.0) return false;
      }
  return true;
}
static_assert(DenominatorNestingCoversEveryTerm());

constexpr bool NumeratorNestingCoversEveryTerm() {
  for (const NumeratorConstants& c : kNumerators)
    for (int col = 0; col < kNumeratorColumns; ++col)
      for (int row = 0; row < kOrder; ++row)
        if (PowerOfRow(row) < kNumeratorLowest[col] && c[row][col] != 0.0) return false;
  return true;
}
static_assert(NumeratorNestingCoversEveryTerm());

// (...((c5 fs + c4) fs + c3) fs ...) fs + c_lowest, down one column from the fs^5 row.
template <typename Constants>
double Horner(const Constants& c, int col, int lowest, double fs) noexcept {
  double v = c[0][col];
  for (int row = 1; PowerOfRow(row) >= lowest; ++row) v = v * fs + c[row][col];
  return v;
}

}  // namespace

// Audio thread, once per block per channel (block processor). Writes b0..b5, then a0..a5; entry
// 6 of mA and mB and the rest of the record are left alone.
void Model2Stage::UpdateCoefficients(double sampleRate, double p1, double p2,
                                     double gain) noexcept {
  const double fs = sampleRate;
  const double t3 = std::pow(fs, 3.0) * p2;
  const double t2 = std::pow(fs, 2.0) * p2;
  const double t1 = fs * p2;

  for (int k = 0; k <= kOrder; ++k) {
    const NumeratorConstants& c = kNumerators[k];
    const double w1 = Horner(c, kGP1, 1, fs);
    const double w2 = Horner(c, kGP1P2, 3, fs);
    const double w3 = Horner(c, kGP2, 1, fs);
    const double w4 = Horner(c, kG, 1, fs);
    const double v = (w1 * fs + w2 * t3) * p1;
    mB[k] = ((v + w3 * t1) + w4 * fs) * gain;
  }
  for (int k = 0; k <= kOrder; ++k) {
    const DenominatorConstants& c = kDenominators[k];
    const double d1 = Horner(c, kP1Sq, 1, fs);
    const double d2 = Horner(c, kP1SqP2, 2, fs);
    const double d3 = Horner(c, kP1P2, 1, fs);
    const double d4 = Horner(c, kP1, 1, fs);
    const double r4 = c[kOrder][kP1];
    const double d5 = Horner(c, kP2, 0, fs);
    const double d6 = Horner(c, kOne, 1, fs);
    const double r6 = c[kOrder][kOne];
    const double u = ((((d1 * fs + d2 * t2) * p1 + d3 * t1) + d4 * fs) + r4);
    mA[k] = ((u * p1 + d5 * p2) + d6 * fs) + r6;
  }
}

}  // namespace korvo::engine
