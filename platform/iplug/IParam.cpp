#include "IParam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace iplug {

namespace {
constexpr int kMaxDisplayPrecision = 6;

// Copies at most kMaxParamNameLen - 1 characters and terminates; null counts as "".
void CopyText(char (&field)[kMaxParamNameLen], const char* text) {
  std::snprintf(field, sizeof field, "%s", text ? text : "");
}

// x limited to [lo, hi] by two ordered comparisons (defined even if hi < lo; a NaN passes through).
double Limit(double x, double lo, double hi) {
  return x < lo ? lo : (x > hi ? hi : x);
}
}  // namespace

double IParam::ShapeLinear::NormalizedToValue(double normalized, const IParam& param) const {
  return param.Min() + normalized * (param.Max() - param.Min());
}

double IParam::ShapeLinear::ValueToNormalized(double value, const IParam& param) const {
  return (value - param.Min()) / (param.Max() - param.Min());
}

IParam::ShapePowCurve::ShapePowCurve(double shape) : mShape(shape) {}

double IParam::ShapePowCurve::NormalizedToValue(double normalized, const IParam& param) const {
  return param.Min() + std::pow(normalized, mShape) * (param.Max() - param.Min());
}

double IParam::ShapePowCurve::ValueToNormalized(double value, const IParam& param) const {
  return std::pow((value - param.Min()) / (param.Max() - param.Min()), 1.0 / mShape);
}

IParam::IParam() : mShape(std::make_unique<ShapeLinear>()) {}

void IParam::ConfigureContinuous(const char* name, double defaultVal, double minVal, double maxVal,
                                 double step, const char* label, int flags, const char* group,
                                 const Shape& shape, EParamUnit unit, DisplayFunc displayFunc) {
  if (mType == kTypeNone) mType = kTypeDouble;
  CopyText(mName, name);
  CopyText(mLabel, label);
  CopyText(mGroup, group);
  mMin = minVal;
  mMax = std::max(maxVal, minVal + step);
  mStep = step;
  mDefault = defaultVal;
  mUnit = unit;
  mFlags = flags;
  mDisplayFunction = std::move(displayFunc);
  SetToDefault();

  mDisplayPrecision = 0;
  for (double s = step; mDisplayPrecision < kMaxDisplayPrecision && s != std::floor(s); s *= 10.0)
    ++mDisplayPrecision;

  mShape.reset(shape.Clone());
  mShape->Init(*this);
}

void IParam::ConfigureInteger(const char* name, int defaultVal, int minVal, int maxVal,
                              const char* label, int flags, const char* group) {
  if (mType == kTypeNone) mType = kTypeInt;
  ConfigureContinuous(name, static_cast<double>(defaultVal), static_cast<double>(minVal),
                      static_cast<double>(maxVal), 1.0, label, flags | kFlagStepped, group,
                      ShapeLinear(), kUnitCustom, nullptr);
}

double IParam::Constrain(double value) const {
  double v = value;
  if (Stepped()) v = std::round(v / mStep) * mStep;  // std::round: halves away from zero
  // Adding +0.0 turns a negative zero (e.g. -0.4 stepped) into +0.0 and changes nothing else.
  return Limit(v, mMin, mMax) + 0.0;
}

void IParam::Set(double value) {
  if (std::isnan(value)) return;
  mValue.exchange(Constrain(value), std::memory_order_relaxed);
}

void IParam::SetNormalized(double normalized) {
  if (std::isnan(normalized)) return;
  Set(FromNormalized(normalized));
}

void IParam::SetToDefault() {
  Set(mDefault);
}

double IParam::ToNormalized(double value) const {
  const double n = mShape->ValueToNormalized(Constrain(value), *this);
  return n > 0.0 ? (n < 1.0 ? n : 1.0) : 0.0;  // NaN (a NaN value, an empty range) counts as 0
}

double IParam::FromNormalized(double normalized) const {
  // A position outside [0, 1] (infinities included) counts as the nearer end, so that every shape
  // maps it to min or max: an even power would otherwise send n = -1 to max.
  return Constrain(mShape->NormalizedToValue(Limit(normalized, 0.0, 1.0), *this));
}

std::string IParam::DisplayText(double value) const {
  std::string text;
  if (mDisplayFunction) {
    mDisplayFunction(value, text);
    return text;
  }
  const int length = std::snprintf(nullptr, 0, "%.*f", mDisplayPrecision, value);
  text.resize(static_cast<size_t>(length) + 1);
  std::snprintf(text.data(), text.size(), "%.*f", mDisplayPrecision, value);
  text.resize(static_cast<size_t>(length));
  return text;
}

}  // namespace iplug
