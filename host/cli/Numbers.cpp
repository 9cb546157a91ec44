#include "Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace korvo_host {

std::string FormatNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

NumberText ParseNumber(const std::string& text, double& value) {
  // from_chars takes a '-' but no '+': one '+' is stripped, and no other sign may follow it.
  const bool plus = !text.empty() && text.front() == '+';
  std::string_view digits(text);
  if (plus) digits.remove_prefix(1);
  if (digits.empty() || (plus && digits.front() == '-') ||
      digits.find_first_not_of("0123456789.eE+-") != std::string_view::npos)
    return NumberText::kNotANumber;
  double parsed = 0.0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  if (end != digits.data() + digits.size()) return NumberText::kNotANumber;
  if (error == std::errc::result_out_of_range) {
    // Too large for a double, or so small that it rounds to zero (5e-400): the one is out of
    // range, the other is the zero of its sign, as the nearest double.
    const double rounded = std::strtod(std::string(digits).c_str(), nullptr);
    if (std::fabs(rounded) >= 1.0) return NumberText::kOutOfRange;
    parsed = rounded;
  } else if (error != std::errc()) {
    return NumberText::kNotANumber;
  }
  if (!std::isfinite(parsed)) return NumberText::kOutOfRange;
  value = parsed;
  return NumberText::kNumber;
}

bool ParseFiniteNumber(const std::string& text, double& value) {
  return ParseNumber(text, value) == NumberText::kNumber;
}

}  // namespace korvo_host
