// The framework's parameter object: configuration, stepping, clamping, shapes, display text and
// the NaN guard.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "IParam.h"

namespace {

using iplug::IParam;

// Infinite inputs check clamping to the nearer limit, and the quiet NaN feeds the NaN guard test.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A knob as the plug-in configures one: 0 to 10 in steps of 0.1.
void ConfigureKnob(IParam& p, const IParam::Shape& shape) {
  // Default 2.0, range 0 to 10, step 0.1, flags 0, and empty label and group; a step of 0.1 gives
  // a display precision of 1, so texts such as "2.0" follow.
  p.ConfigureContinuous("KNOB", 2.0, 0.0, 10.0, 0.1, "", 0, "", shape);
}

// The same knob with a linear shape (exponent 0) or a power curve of that exponent.
void ConfigureKnob(IParam& p, double exponent) {
  // An exponent of 0 stands for the linear shape, so the shape tables can name a shape by one
  // number.
  if (exponent == 0)
    ConfigureKnob(p, IParam::ShapeLinear());
  else
    ConfigureKnob(p, IParam::ShapePowCurve(exponent));
}

// Without any Configure call, the range is [0, 1] and the shape is linear, so FromNormalized is
// the identity: 0.25 maps to 0.25.
TEST(IParam, UnconfiguredParameter) {
  const IParam p;
  EXPECT_EQ(p.Type(), IParam::kTypeNone);
  EXPECT_EQ(p.Min(), 0.0);
  EXPECT_EQ(p.Max(), 1.0);
  EXPECT_EQ(p.Step(), 1.0);
  EXPECT_EQ(p.CurrentValue(), 0.0);
  EXPECT_EQ(p.Unit(), iplug::kUnitCustom);
  EXPECT_EQ(p.Unit(), 21);
  EXPECT_EQ(p.Flags(), 0);
  EXPECT_STREQ(p.Name(), "");
  EXPECT_NE(dynamic_cast<const IParam::ShapeLinear*>(&p.GetShape()), nullptr);
  EXPECT_EQ(p.FromNormalized(0.25), 0.25);
}

TEST(IParam, ConfigureContinuousStoresWhatItIsGiven) {
  IParam p;
  char name[] = "VOLUME 1";
  char label[] = "dB";
  char group[] = "AMP";
  int displayCalls = 0;
  // The display function writes the text itself, and static_cast truncates 7.0 to 7, so "v=7"
  // shows the function was used instead of the step-based formatting.
  p.ConfigureContinuous(name, 2.0, -1.0, 10.0, 0.1, label, IParam::kFlagCannotAutomate, group,
                        IParam::ShapeLinear(), iplug::kUnitDB,
                        [&displayCalls](double value, std::string& text) {
                          ++displayCalls;
                          text = "v=" + std::to_string(static_cast<int>(value));
                        });
  // The texts are copies: changing the caller's buffers afterwards changes nothing.
  std::strcpy(name, "XXXXXXXX");
  std::strcpy(label, "XX");
  std::strcpy(group, "XXX");
  EXPECT_EQ(p.Type(), IParam::kTypeDouble);
  EXPECT_STREQ(p.Name(), "VOLUME 1");
  EXPECT_STREQ(p.Label(), "dB");
  EXPECT_STREQ(p.Group(), "AMP");
  EXPECT_EQ(p.Min(), -1.0);
  EXPECT_EQ(p.Max(), 10.0);
  EXPECT_EQ(p.Step(), 0.1);
  EXPECT_EQ(p.Default(), 2.0);
  EXPECT_EQ(p.CurrentValue(), 2.0);
  EXPECT_EQ(p.Unit(), iplug::kUnitDB);
  EXPECT_EQ(p.Flags(), IParam::kFlagCannotAutomate);
  // Only kFlagCannotAutomate is given, so the parameter is not stepped even though a step of 0.1
  // is stored.
  EXPECT_FALSE(p.Stepped());
  EXPECT_EQ(p.DisplayText(7.0), "v=7");
  EXPECT_EQ(displayCalls, 1);
}

TEST(IParam, TextsAreCutToTheirFields) {
  IParam p;
  const std::string longName(40, 'N');
  p.ConfigureContinuous(longName.c_str(), 0.0, 0.0, 1.0, 0.1);
  // The 40-character name keeps kMaxParamNameLen - 1 characters, which leaves one byte of the
  // field for the terminator.
  EXPECT_EQ(std::string(p.Name()), std::string(iplug::kMaxParamNameLen - 1, 'N'));
}

// Whichever Configure call comes first fixes the type; a later call of the other kind still
// changes the other fields but not Type().
TEST(IParam, ATypeOnceSetIsKept) {
  IParam asInt;
  asInt.ConfigureInteger("A", 0, 0, 3);
  EXPECT_EQ(asInt.Type(), IParam::kTypeInt);
  asInt.ConfigureContinuous("A", 0.5, 0.0, 1.0, 0.1);
  EXPECT_EQ(asInt.Type(), IParam::kTypeInt);

  IParam asDouble;
  asDouble.ConfigureContinuous("B", 0.5, 0.0, 1.0, 0.1);
  asDouble.ConfigureInteger("B", 1, 0, 3);
  EXPECT_EQ(asDouble.Type(), IParam::kTypeDouble);
}

TEST(IParam, MaxIsTheLargerOfMaxAndMinPlusStep) {
  struct Row {
    double min, max, step, expectedMax;
  };
  // Traced rows: min 5, max 2, step 1 gives the larger of 2 and 6, so 6; min -1, max -1, step 0.5
  // gives -0.5.
  const Row rows[] = {
      {0.0, 10.0, 0.1, 10.0},
      {0.0, 0.05, 0.1, 0.1},
      {5.0, 2.0, 1.0, 6.0},
      {-1.0, -1.0, 0.5, -0.5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "min " << r.min << " max " << r.max << " step " << r.step);
    IParam p;
    // The default equals min, so it always lies inside the range being checked.
    p.ConfigureContinuous("P", r.min, r.min, r.max, r.step);
    EXPECT_EQ(p.Min(), r.min);
    EXPECT_EQ(p.Max(), r.expectedMax);
  }
}

TEST(IParam, ConfiguringSetsTheConstrainedDefault) {
  IParam p;
  // The default 12 is clamped to 10; configuring again resets the current value to the new
  // constrained default even after Set(3.0), so -4 becomes 0.
  p.ConfigureContinuous("P", 12.0, 0.0, 10.0, 0.1);
  EXPECT_EQ(p.CurrentValue(), 10.0);
  p.Set(3.0);
  p.ConfigureContinuous("P", -4.0, 0.0, 10.0, 0.1);
  EXPECT_EQ(p.CurrentValue(), 0.0);

  IParam stepped;
  // Stepped with a step of 1, the default 1.5 rounds half away from zero to 2.
  stepped.ConfigureContinuous("S", 1.5, 0.0, 3.0, 1.0, "", IParam::kFlagStepped);
  EXPECT_EQ(stepped.CurrentValue(), 2.0);
}

TEST(IParam, DisplayPrecisionFollowsTheStep) {
  // The step is multiplied by ten until it is whole, at most six times.
  struct Row {
    double step;
    int precision;
  };
  // Traced: 0.25 becomes 2.5 and then 25, two multiplications, so precision 2; 1e-9 would need
  // nine, so the cap gives 6; 2.0 is already whole, so 0.
  const Row rows[] = {{0.1, 1},  {1.0, 0},   {2.0, 0},  {0.5, 1},
                      {0.25, 2}, {0.001, 3}, {1e-6, 6}, {1e-9, 6}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "step " << r.step);
    IParam p;
    p.ConfigureContinuous("P", 0.0, 0.0, 10.0, r.step);
    EXPECT_EQ(p.DisplayPrecision(), r.precision);
  }
}

TEST(IParam, DisplayTextWithoutADisplayFunction) {
  IParam knob;
  ConfigureKnob(knob, IParam::ShapeLinear());
  EXPECT_EQ(knob.DisplayText(), "2.0");
  EXPECT_EQ(knob.DisplayText(2.345), "2.3");
  EXPECT_EQ(knob.DisplayText(10.0), "10.0");
  // 1e300 in fixed notation has 301 integer digits, plus the point and one decimal, for 303
  // characters.
  EXPECT_EQ(knob.DisplayText(1e300).size(), 303u);  // no fixed buffer cuts a long number

  IParam fine;
  fine.ConfigureContinuous("F", 0.0, 0.0, 1.0, 1e-9);
  // The precision is capped at 6, so 0.5 shows six decimals.
  EXPECT_EQ(fine.DisplayText(0.5), "0.500000");

  IParam model;
  model.ConfigureInteger("MODEL", 0, 0, 3);
  model.Set(3.0);
  EXPECT_EQ(model.DisplayText(), "3");
  // -0.4 rounds to -0: stored, and shown, as 0.
  model.Set(-0.4);
  // signbit is true for -0.0, so this checks that the stored value is a positive zero, not just
  // one that compares equal to 0.
  EXPECT_FALSE(std::signbit(model.CurrentValue()));
  EXPECT_EQ(model.DisplayText(), "0");
}

TEST(IParam, ConfigureIntegerIsAlwaysSteppedLinearAndCustom) {
  IParam p;
  // An earlier continuous configuration leaves nothing behind but the type.
  p.ConfigureContinuous("P", 0.0, 0.0, 1.0, 0.1, "", 0, "", IParam::ShapePowCurve(3.0),
                        iplug::kUnitFrequency, [](double, std::string& text) { text = "custom"; });
  p.ConfigureInteger("MODEL", 2, -1, 3, "", IParam::kFlagCannotAutomate, "");
  EXPECT_EQ(p.Default(), 2.0);
  EXPECT_EQ(p.CurrentValue(), 2.0);
  EXPECT_EQ(p.Min(), -1.0);
  EXPECT_EQ(p.Max(), 3.0);
  EXPECT_EQ(p.Step(), 1.0);
  // ConfigureInteger adds kFlagStepped to the flags it is given.
  EXPECT_EQ(p.Flags(), IParam::kFlagCannotAutomate | IParam::kFlagStepped);
  EXPECT_TRUE(p.Stepped());
  EXPECT_EQ(p.Unit(), iplug::kUnitCustom);
  EXPECT_NE(dynamic_cast<const IParam::ShapeLinear*>(&p.GetShape()), nullptr);
  // "2" rather than "custom" shows that the display function from the earlier configuration was
  // dropped.
  EXPECT_EQ(p.DisplayText(), "2");
  EXPECT_EQ(p.DisplayPrecision(), 0);
}

TEST(IParam, SteppingRoundsHalvesAwayFromZeroThenClamps) {
  IParam p;
  p.ConfigureInteger("P", 0, -10, 10);
  struct Row {
    double in, stored;
  };
  // 0.49999999999999994 is the largest double below 0.5; adding 0.5 to it in double arithmetic
  // gives exactly 1.0, so this row shows the rounding gives 0 and does not go through that sum.
  const Row rows[] = {
      {0.5, 1.0},
      {-0.5, -1.0},
      {1.5, 2.0},
      {2.5, 3.0},
      {-2.5, -3.0},
      {-1.4, -1.0},
      {0.49999999999999994, 0.0},
      {9.6, 10.0},
      {10.5, 10.0},
      {-12.0, -10.0},
      {kInf, 10.0},
      {-kInf, -10.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "value " << r.in);
    p.Set(r.in);
    EXPECT_EQ(p.CurrentValue(), r.stored);
    // Set and Constrain must agree on every row.
    EXPECT_EQ(p.Constrain(r.in), r.stored);
  }

  // A step other than one: a whole number of steps.
  IParam half;
  // With a step of 0.5: 0.74 is 1.48 steps and rounds to 1 step, which is 0.5; 0.75 is 1.5 steps
  // and rounds away from zero to 2 steps, which is 1.0.
  half.ConfigureContinuous("H", 0.0, 0.0, 4.0, 0.5, "", IParam::kFlagStepped);
  half.Set(0.74);
  EXPECT_EQ(half.CurrentValue(), 0.5);
  half.Set(0.75);
  EXPECT_EQ(half.CurrentValue(), 1.0);
}

TEST(IParam, DoubleParametersAreClampedButNotStepped) {
  IParam knob;
  ConfigureKnob(knob, IParam::ShapeLinear());
  struct Row {
    double in, stored;
  };
  // 2.345 is stored as given, although it is not a multiple of 0.1; 10.000000000000002 only just
  // exceeds the maximum and is still clamped to 10.
  const Row rows[] = {{2.345, 2.345}, {10.0, 10.0}, {10.000000000000002, 10.0},
                      {-1e-300, 0.0}, {11.0, 10.0}, {kInf, 10.0},
                      {-kInf, 0.0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "value " << r.in);
    knob.Set(r.in);
    EXPECT_EQ(knob.CurrentValue(), r.stored);
  }
}

// Both shapes, both directions: a position outside [0, 1] counts as the nearer end, a value outside
// the range as the nearer limit, and every position handed out lies in [0, 1].
TEST(IParam, ShapesMapBothWaysWithClamping) {
  struct Row {
    const char* what;
    double exponent;  // 0: linear
    double normalized, value;
  };
  // Power rows compute min + (max - min) * n^exponent: 0.5 squared is 0.25, giving 2.5; 0.5 cubed
  // is 0.125, giving 1.25; the square root of 0.25 is 0.5, giving 5.0.
  const Row fromNormalized[] = {
      {"linear", 0, 0.25, 2.5},      {"linear", 0, 1.0, 10.0},       {"linear", 0, -0.5, 0.0},
      {"linear", 0, 1.5, 10.0},      {"linear", 0, kInf, 10.0},      {"linear", 0, -kInf, 0.0},
      {"power 2", 2, 0.5, 2.5},      {"power 2", 2, 0.0, 0.0},       {"power 2", 2, 1.0, 10.0},
      {"power 2", 2, -0.5, 0.0},     {"power 2", 2, -1.0, 0.0},      {"power 2", 2, 2.0, 10.0},
      {"power 2", 2, kInf, 10.0},    {"power 2", 2, -kInf, 0.0},     {"power 3", 3, 0.5, 1.25},
      {"power 0.5", 0.5, 0.25, 5.0}, {"power 0.5", 0.5, -0.25, 0.0},
  };
  for (const Row& r : fromNormalized) {
    SCOPED_TRACE(testing::Message() << r.what << " from n = " << r.normalized);
    IParam p;
    ConfigureKnob(p, r.exponent);
    EXPECT_EQ(p.FromNormalized(r.normalized), r.value);
    // SetNormalized must store exactly what FromNormalized returns.
    p.SetNormalized(r.normalized);
    EXPECT_EQ(p.CurrentValue(), r.value);
  }

  // These rows invert the mapping: 2.5 is 0.25 of the range, and its square root 0.5 is the
  // position under power 2; values past either limit give 0 or 1.
  const Row toNormalized[] = {
      {"linear", 0, 0.25, 2.5},  {"linear", 0, 0.0, -3.0},   {"linear", 0, 1.0, 12.0},
      {"linear", 0, 1.0, kInf},  {"linear", 0, 0.0, -kInf},  {"power 2", 2, 0.5, 2.5},
      {"power 2", 2, 1.0, 10.0}, {"power 2", 2, 0.0, -1.0},  {"power 2", 2, 1.0, 20.0},
      {"power 2", 2, 1.0, kInf}, {"power 2", 2, 0.0, -kInf},
  };
  for (const Row& r : toNormalized) {
    SCOPED_TRACE(testing::Message() << r.what << " from value " << r.value);
    IParam p;
    ConfigureKnob(p, r.exponent);
    EXPECT_EQ(p.ToNormalized(r.value), r.normalized);
  }

  // The plug-in's volume knobs: the default 2.0 sits at n = sqrt(0.2).
  IParam volume;
  ConfigureKnob(volume, IParam::ShapePowCurve(2.0));
  // The default 2.0 is 0.2 of the range 0 to 10, and the inverse of the square curve takes its
  // square root.
  EXPECT_EQ(volume.GetNormalized(), std::sqrt(0.2));
}

TEST(IParam, PositionsOfSteppedValuesFollowTheRounding) {
  IParam model;
  model.ConfigureInteger("MODEL", 0, 0, 3);
  // A stepped value is rounded before it is mapped: 1.4 becomes 1, at 1/3; 1.5 becomes 2, at 2/3;
  // 7 is clamped to 3, at 1.
  EXPECT_EQ(model.ToNormalized(1.4), 1.0 / 3.0);
  EXPECT_EQ(model.ToNormalized(1.5), 2.0 / 3.0);
  EXPECT_EQ(model.ToNormalized(7.0), 1.0);
  // Positions 0.1, 0.2, 0.5 and 1.0 give 3n rounded: 0, 1, 2 (1.5 rounds up) and 3.
  EXPECT_EQ(model.FromNormalized(0.1), 0.0);
  EXPECT_EQ(model.FromNormalized(0.2), 1.0);
  EXPECT_EQ(model.FromNormalized(0.5), 2.0);
  EXPECT_EQ(model.FromNormalized(1.0), 3.0);
}

TEST(IParam, ANaNLeavesTheValueUnchanged) {
  // Positive, negative and signaling NaNs are all expected to be caught.
  const double nans[] = {kNaN, -kNaN, std::numeric_limits<double>::signaling_NaN()};
  for (const bool stepped : {false, true}) {
    IParam p;
    if (stepped)
      p.ConfigureInteger("MODEL", 2, 0, 3);
    else
      ConfigureKnob(p, IParam::ShapePowCurve(2.0));
    for (const double nan : nans) {
      SCOPED_TRACE(testing::Message() << (stepped ? "stepped" : "continuous"));
      const double before = p.CurrentValue();
      p.Set(nan);
      EXPECT_EQ(p.CurrentValue(), before);
      p.SetNormalized(nan);
      EXPECT_EQ(p.CurrentValue(), before);
      // Constrain and FromNormalized pass a NaN through unchanged; only Set and SetNormalized keep
      // the old value, and ToNormalized returns 0.
      EXPECT_TRUE(std::isnan(p.Constrain(nan)));
      EXPECT_TRUE(std::isnan(p.FromNormalized(nan)));
      EXPECT_EQ(p.ToNormalized(nan), 0.0);
    }
  }
}

// A shape that records its set-up step, to show that it runs on the parameter's own copy once the
// range is stored.
struct RecordingShape : IParam::ShapeLinear {
  // Clone copies these pointers, so Init on any clone writes into the test's own locals.
  const IParam::Shape** initOn;
  double* maxSeen;
  RecordingShape(const IParam::Shape** on, double* max) : initOn(on), maxSeen(max) {}
  Shape* Clone() const override { return new RecordingShape(*this); }
  // Max() reads 10 here only if Init runs after the range is stored.
  void Init(const IParam& param) override {
    *initOn = this;
    *maxSeen = param.Max();
  }
};

TEST(IParam, TheShapeIsCopiedAndOutlivesTheTemporary) {
  IParam p;
  {
    auto shape = std::make_unique<IParam::ShapePowCurve>(3.0);
    // ConfigureKnob takes the shape by const reference, and the parameter keeps its own clone, so
    // the copy survives the unique_ptr's release at the end of the block.
    ConfigureKnob(p, *shape);
    shape->mShape = 1.0;  // the parameter's copy does not follow its source
  }
  EXPECT_EQ(p.FromNormalized(0.5), 1.25);
  EXPECT_EQ(dynamic_cast<const IParam::ShapePowCurve&>(p.GetShape()).mShape, 3.0);

  const IParam::Shape* initOn = nullptr;
  double maxSeen = 0.0;
  {
    const RecordingShape temporary(&initOn, &maxSeen);
    ConfigureKnob(p, temporary);
    // Init ran on a clone and not on the caller's object.
    EXPECT_NE(initOn, &temporary);
  }
  // The clone that Init ran on is the one the parameter keeps.
  EXPECT_EQ(initOn, &p.GetShape());
  EXPECT_EQ(maxSeen, 10.0);
}

}  // namespace
