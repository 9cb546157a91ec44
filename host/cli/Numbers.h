#pragma once
// Numbers on the command line: the strict reading of a number a user gives, and a number as
// messages show it.

#include <string>

namespace korvo_host {

// Strict number parsing: the whole text is one decimal number (an optional sign, digits, point,
// exponent; no blanks, no hexadecimal, no "inf" or "nan"), rounded to the nearest double: a
// magnitude below half the smallest subnormal (5e-400) is the zero of its sign, one that a double
// cannot hold (1e400) is out of range. value changes only for kNumber.
enum class NumberText { kNumber, kNotANumber, kOutOfRange };
NumberText ParseNumber(const std::string& text, double& value);
// ParseNumber(text, value) == NumberText::kNumber.
bool ParseFiniteNumber(const std::string& text, double& value);

// A number as messages show it (printf's %g: "0.5", "10").
std::string FormatNumber(double value);

}  // namespace korvo_host
