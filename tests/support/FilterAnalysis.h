#pragma once
// Analysis helpers for the tests: frequency response and roots of the digital filters that the
// coefficient procedures produce. Everything is computed from the coefficients as the code makes
// them, in long double (the roots are polished in binary128).

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace korvo_test {

using Complex = std::complex<long double>;

// The sample rates the stage filters are checked at: 8 kHz to 384 kHz.
inline constexpr std::array<double, 13> kCommonRates{
    8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000};

// The first order + 1 entries of a stored coefficient array (b0..bN or a0..aN).
template <size_t Size>
std::vector<double> Coefficients(const std::array<double, Size>& c, int order) {
  return {c.begin(), c.begin() + order + 1};
}

// H(e^jw) = (b0 + b1 z^-1 + ... + bN z^-N) / (a0 + a1 z^-1 + ... + aN z^-N) at frequency f.
inline Complex Response(const std::vector<double>& b, const std::vector<double>& a, double f,
                        double fs) {
  const long double w = 2.0L * std::numbers::pi_v<long double> * f / fs;
  const Complex zInv = std::polar(1.0L, -w);
  Complex num = 0.0L, den = 0.0L, zk = 1.0L;
  for (size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
    if (k < b.size()) num += static_cast<long double>(b[k]) * zk;
    if (k < a.size()) den += static_cast<long double>(a[k]) * zk;
    zk *= zInv;
  }
  return num / den;
}

inline double MagnitudeDb(const std::vector<double>& b, const std::vector<double>& a, double f,
                          double fs) {
  return static_cast<double>(20.0L * std::log10(std::abs(Response(b, a, f, fs))));
}

// The gain at DC, B(1) / A(1): the signed ratio of the coefficient sums (long double sums, so
// that what remains of a near-cancelling sum is the coefficients' and not the summation's).
inline long double DcGain(const std::vector<double>& b, const std::vector<double>& a) {
  long double num = 0.0L, den = 0.0L;
  for (double v : b) num += v;
  for (double v : a) den += v;
  return num / den;
}

// Half a unit in the last of `digits` significant digits of `expected`: the tolerance of a value
// quoted to that many significant digits.
inline double HalfUnitInDigit(double expected, int digits) {
  const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(expected))));
  return 0.5 * std::pow(10.0, exponent - digits + 1);
}

// For each expected root in turn, the nearest of `roots` not yet taken (so that each computed
// root answers one expected value).
inline std::vector<Complex> PairRoots(std::vector<Complex> roots,
                                      const std::vector<Complex>& expected) {
  std::vector<Complex> paired;
  for (const Complex& e : expected) {
    if (roots.empty()) {
      paired.push_back(Complex(std::numeric_limits<long double>::quiet_NaN(), 0.0L));
      continue;
    }
    auto nearest = std::min_element(roots.begin(), roots.end(), [&](Complex x, Complex y) {
      return std::abs(x - e) < std::abs(y - e);
    });
    paired.push_back(*nearest);
    roots.erase(nearest);
  }
  return paired;
}

// The fields of a record made of doubles only (a filter stage's state and coefficients), in
// order; with FillDistinct, a test sees exactly which fields an operation writes.
template <typename Record>
std::array<double, sizeof(Record) / sizeof(double)> Fields(const Record& r) {
  static_assert(sizeof(Record) % sizeof(double) == 0);
  std::array<double, sizeof(Record) / sizeof(double)> f;
  std::memcpy(f.data(), static_cast<const void*>(&r), sizeof r);
  return f;
}

// Sets field i of such a record to 100 + i.
template <typename Record>
void FillDistinct(Record& r) {
  std::array<double, sizeof(Record) / sizeof(double)> f;
  for (size_t i = 0; i < f.size(); ++i) f[i] = 100.0 + static_cast<double>(i);
  std::memcpy(static_cast<void*>(&r), f.data(), sizeof r);
}

namespace detail {

// The polishing arithmetic: binary128 where the compiler has it (about 1e-34), else long double.
#if defined(__SIZEOF_FLOAT128__)
using Wide = __float128;
#else
using Wide = long double;
#endif

struct WideComplex {
  Wide re;
  Wide im;
};
inline WideComplex operator+(WideComplex x, WideComplex y) {
  return {x.re + y.re, x.im + y.im};
}
inline WideComplex operator-(WideComplex x, WideComplex y) {
  return {x.re - y.re, x.im - y.im};
}
inline WideComplex operator*(WideComplex x, WideComplex y) {
  return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
}
inline WideComplex operator/(WideComplex x, WideComplex y) {
  const Wide d = y.re * y.re + y.im * y.im;
  return {(x.re * y.re + x.im * y.im) / d, (x.im * y.re - x.re * y.im) / d};
}
inline long double Magnitude(WideComplex x) {
  return std::hypot(static_cast<long double>(x.re), static_cast<long double>(x.im));
}

}  // namespace detail

// Roots of c0 z^N + c1 z^(N-1) + ... + cN (coefficients in z^-k order, as a filter stores them;
// trailing zero coefficients, roots at z = 0, are dropped). The Durand-Kerner (Weierstrass)
// iteration moves all roots at once, so that the members of a cluster stay apart: first in long
// double, then continued in binary128 from there. Against an 80-digit reference the roots of the
// stage filters agree to better than 1e-19, clusters within 4e-4 of z = 1 at 384 kHz included;
// long double alone leaves errors of up to about 4e-8 in such clusters.
inline std::vector<Complex> Roots(const std::vector<double>& c) {
  size_t n = c.size() - 1;
  while (n > 0 && c[n] == 0.0) --n;
  std::vector<long double> p(n + 1);
  for (size_t k = 0; k <= n; ++k) p[k] = static_cast<long double>(c[k]) / c[0];
  auto eval = [&](Complex z) {
    Complex v = 1.0L;
    for (size_t k = 1; k <= n; ++k) v = v * z + p[k];
    return v;
  };
  std::vector<Complex> z(n);
  for (size_t k = 0; k < n; ++k) z[k] = std::pow(Complex(0.4L, 0.9L), static_cast<long double>(k));
  for (int iter = 0; iter < 5000; ++iter) {
    long double change = 0.0L;
    for (size_t i = 0; i < n; ++i) {
      Complex den = 1.0L;
      for (size_t j = 0; j < n; ++j)
        if (j != i) den *= (z[i] - z[j]);
      const Complex step = eval(z[i]) / den;
      z[i] -= step;
      change = std::max(change, std::abs(step));
    }
    if (change < 1e-19L) break;
  }

  using detail::Wide;
  using detail::WideComplex;
  std::vector<Wide> q(n + 1);  // monic: c_k / c_0
  for (size_t k = 0; k <= n; ++k) q[k] = static_cast<Wide>(c[k]) / static_cast<Wide>(c[0]);
  std::vector<WideComplex> w(n);
  for (size_t k = 0; k < n; ++k) w[k] = {z[k].real(), z[k].imag()};
  const WideComplex one{1, 0};
  for (int iter = 0; iter < 100; ++iter) {
    long double change = 0.0L;
    for (size_t i = 0; i < n; ++i) {
      WideComplex v = one;
      for (size_t k = 1; k <= n; ++k) v = v * w[i] + WideComplex{q[k], 0};
      WideComplex den = one;
      for (size_t j = 0; j < n; ++j)
        if (j != i) den = den * (w[i] - w[j]);
      if (den.re == 0 && den.im == 0) continue;
      const WideComplex step = v / den;
      w[i] = w[i] - step;
      change = std::max(change, detail::Magnitude(step));
    }
    if (change < 1e-30L) break;
  }
  for (size_t k = 0; k < n; ++k)
    z[k] = Complex(static_cast<long double>(w[k].re), static_cast<long double>(w[k].im));
  return z;
}

}  // namespace korvo_test
