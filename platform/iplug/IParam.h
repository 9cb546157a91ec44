#pragma once
// The framework's parameter object: a typed, ranged, shaped value that host, editor and saved state
// share. The value is held as an atomic double so that any thread may read it whole.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "IPlugConstants.h"

namespace iplug {

class IParam {
 public:
  enum EParamType { kTypeNone, kTypeBool, kTypeInt, kTypeEnum, kTypeDouble };

  enum EFlags {
    kFlagsNone = 0,
    kFlagCannotAutomate = 0x1,
    kFlagStepped = 0x2,
    kFlagNegateDisplay = 0x4,
    kFlagSignDisplay = 0x8,
    kFlagMeta = 0x10,
  };

  // Formats a value for display; empty means the framework formats the number itself.
  using DisplayFunc = std::function<void(double value, std::string& text)>;

  // Maps a normalized position (0 to 1) to a value of the parameter's range and back.
  struct Shape {
    virtual ~Shape() = default;
    virtual Shape* Clone() const = 0;
    // Set-up step run on the parameter's own copy once it is configured.
    virtual void Init(const IParam& param) { (void)param; }
    virtual double NormalizedToValue(double normalized, const IParam& param) const = 0;
    virtual double ValueToNormalized(double value, const IParam& param) const = 0;
  };

  // value = min + n * (max - min)
  struct ShapeLinear : Shape {
    Shape* Clone() const override { return new ShapeLinear(*this); }
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
  };

  // value = min + n^e * (max - min); n = ((v - min) / (max - min))^(1 / e)
  struct ShapePowCurve : Shape {
    explicit ShapePowCurve(double shape);
    Shape* Clone() const override { return new ShapePowCurve(*this); }
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
    double mShape;
  };

  // An unconfigured parameter: no type, range 0 to 1, step 1, value 0, linear, unit kUnitCustom.
  IParam();
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  // [constructing thread] In this order: the type becomes kTypeDouble unless it is set; name,
  // label and group are copied (at most kMaxParamNameLen - 1 characters each); min is stored, max
  // as the larger of max and min + step; step, default, unit and flags are stored; the display
  // function is taken over; the value becomes the constrained default; the display precision
  // becomes the number of times the step is multiplied by ten until it is whole (at most six);
  // the parameter keeps its own copy of the shape and runs the copy's Init, so the argument may
  // be a temporary.
  void ConfigureContinuous(const char* name, double defaultVal, double minVal, double maxVal,
                           double step, const char* label = "", int flags = 0,
                           const char* group = "", const Shape& shape = ShapeLinear(),
                           EParamUnit unit = kUnitCustom, DisplayFunc displayFunc = nullptr);
  // [constructing thread] The type becomes kTypeInt unless it is set, then ConfigureContinuous
  // with the three numbers as doubles, step 1, flags | kFlagStepped, a linear shape, kUnitCustom
  // and no display function.
  void ConfigureInteger(const char* name, int defaultVal, int minVal, int maxVal,
                        const char* label = "", int flags = 0, const char* group = "");

  // The value as stored: stepped parameters rounded to a whole number of steps (halves away from
  // zero), then clamped to [min, max] (infinities to the ends); a negative zero becomes +0.0. A
  // NaN has no constrained form and comes back as NaN.
  double Constrain(double value) const;

  // [any thread] Stores the constrained value by an atomic exchange. A NaN leaves the parameter
  // unchanged, so a parameter never holds a NaN.
  void Set(double value);
  // [any thread] Sets the value from a normalized position through the shape (FromNormalized). A
  // NaN leaves it unchanged.
  void SetNormalized(double normalized);
  void SetToDefault();

  // [any thread] The value, read whole.
  double CurrentValue() const { return mValue.load(std::memory_order_relaxed); }
  // The current value as a normalized position, clamped to [0, 1].
  double GetNormalized() const { return ToNormalized(CurrentValue()); }

  // Position of a value: the constrained value through the shape, clamped to [0, 1]; a NaN
  // value has position 0.
  double ToNormalized(double value) const;
  // Value of a position: the position limited to [0, 1], through the shape, then constrained. A
  // NaN position gives NaN (which Set ignores).
  double FromNormalized(double normalized) const;

  // Display text of a value: the display function, or the number with DisplayPrecision() decimals.
  std::string DisplayText(double value) const;
  std::string DisplayText() const { return DisplayText(CurrentValue()); }

  EParamType Type() const { return mType; }
  const char* Name() const { return mName; }
  const char* Label() const { return mLabel; }
  const char* Group() const { return mGroup; }
  double Default() const { return mDefault; }
  double Min() const { return mMin; }
  double Max() const { return mMax; }
  double Step() const { return mStep; }
  int Flags() const { return mFlags; }
  EParamUnit Unit() const { return mUnit; }
  int DisplayPrecision() const { return mDisplayPrecision; }
  bool Stepped() const { return (mFlags & kFlagStepped) != 0; }
  const Shape& GetShape() const { return *mShape; }

 private:
  EParamType mType = kTypeNone;
  EParamUnit mUnit = kUnitCustom;
  int mFlags = 0;
  int mDisplayPrecision = 0;
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mDefault = 0.0;
  std::atomic<double> mValue{0.0};
  char mName[kMaxParamNameLen] = {};
  char mLabel[kMaxParamNameLen] = {};
  char mGroup[kMaxParamNameLen] = {};
  std::unique_ptr<Shape> mShape;
  DisplayFunc mDisplayFunction;

  static_assert(std::atomic<double>::is_always_lock_free);
};

}  // namespace iplug
