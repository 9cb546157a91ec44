// The committed waveshaper tables against every feature their curves are required to have: the
// header fields, the given entries (exactly), the sign of each side, where each curve rises and
// falls, its peaks and dips, its plateau, the stated slopes and how the slope develops.
//
// The slope of entry i is the slope of the lookup's segment from entry i to entry i + 1, in output
// per unit of filter-output magnitude: (entry[i+1] - entry[i]) * 142.14300537109375. A stated
// slope ("about s") holds within 10 % of s, or within 0.01 where s is below 0.1 in magnitude
// (such slopes are given to one or two figures).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/ClipTable.h"

using namespace korvo::engine;

namespace {

constexpr double kInvStep = 142.14300537109375;

double Slope(const ClipTable& t, int i) {
  return (static_cast<double>(t.mData[i + 1]) - static_cast<double>(t.mData[i])) * kInvStep;
}

double SlopeMargin(double stated) {
  return std::max(0.1 * std::fabs(stated), 0.01);
}

// Entries are floats below 1 in magnitude: each is within 2^-25 of the curve it samples, so the
// difference of two neighbouring slopes (three entries) carries up to 4 * 2^-25 * 142.143, about
// 1.7e-5, of rounding. Trends of the slope are checked to that allowance.
constexpr double kRoundingAllowance = 2e-5;

struct Table {
  const char* name;
  const ClipTable& table;
  float endValue;  // the last entry to six significant digits
  bool negative;
};

const Table kTables[] = {
    {"kModel3PositiveTable", kModel3PositiveTable, 0.833333f, false},
    {"kModel3NegativeTable", kModel3NegativeTable, -0.641992f, true},
    {"kModel1PositiveTable", kModel1PositiveTable, 0.35441f, false},
    {"kModel1NegativeTable", kModel1NegativeTable, -0.435927f, true},
    {"kModel2PositiveTable", kModel2PositiveTable, 0.35441f, false},
    {"kModel2NegativeTable", kModel2NegativeTable, -0.435927f, true},
    {"kModel0APositiveTable", kModel0APositiveTable, 0.332125f, false},
    {"kModel0ANegativeTable", kModel0ANegativeTable, -0.45526f, true},
    {"kModel0BPositiveTable", kModel0BPositiveTable, 0.332125f, false},
    {"kModel0BNegativeTable", kModel0BNegativeTable, -0.452911f, true},
};

std::string NameOf(const ClipTable* t) {
  for (const Table& row : kTables) {
    if (&row.table == t) return row.name;
  }
  return "?";
}

std::string Where(const ClipTable* t, int entry) {
  return NameOf(t) + " entry " + std::to_string(entry);
}

TEST(ClipTables, HeaderFieldsAndEntryZero) {
  for (const Table& row : kTables) {
    SCOPED_TRACE(row.name);
    const ClipTable& t = row.table;
    EXPECT_EQ(t.mReserved, 0.0f);
    EXPECT_EQ(t.mEndValue, row.endValue);
    EXPECT_EQ(static_cast<double>(t.mInvStep), kInvStep);
    EXPECT_EQ(t.mCount, 200);
    EXPECT_EQ(t.mData[0], 0.0f);
    EXPECT_FALSE(std::signbit(t.mData[0]));
    // mEndValue is the last entry rounded to six significant digits.
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(t.mData[199]));
    EXPECT_EQ(std::strtof(text, nullptr), t.mEndValue) << text;
  }
}

TEST(ClipTables, Model1AndModel2HoldTheSameCurves) {
  EXPECT_EQ(kModel1PositiveTable.mData, kModel2PositiveTable.mData);
  EXPECT_EQ(kModel1NegativeTable.mData, kModel2NegativeTable.mData);
}

struct GivenEntry {
  const ClipTable* table;
  int entry;
  float value;
};

// Every twentieth entry and the last of the eight curves, entry 1 of the model-3 tables and the
// named peaks and dips; each entry is the float nearest to the decimal.
const GivenEntry kGivenEntries[] = {
    // kModel3PositiveTable
    {&kModel3PositiveTable, 1, 0.0020053312f},
    {&kModel3PositiveTable, 20, 0.36722368f},
    {&kModel3PositiveTable, 34, 0.7486323f},
    {&kModel3PositiveTable, 39, 0.7263772f},
    {&kModel3PositiveTable, 40, 0.7271844f},
    {&kModel3PositiveTable, 60, 0.81602204f},
    {&kModel3PositiveTable, 80, 0.84405977f},
    {&kModel3PositiveTable, 89, 0.8448719f},
    {&kModel3PositiveTable, 100, 0.8443512f},
    {&kModel3PositiveTable, 120, 0.8424129f},
    {&kModel3PositiveTable, 140, 0.8401829f},
    {&kModel3PositiveTable, 160, 0.83788055f},
    {&kModel3PositiveTable, 180, 0.83555347f},
    {&kModel3PositiveTable, 199, 0.8333333f},
    // kModel3NegativeTable
    {&kModel3NegativeTable, 1, -0.0020033326f},
    {&kModel3NegativeTable, 20, -0.29766342f},
    {&kModel3NegativeTable, 40, -0.49750677f},
    {&kModel3NegativeTable, 60, -0.6435503f},
    {&kModel3NegativeTable, 80, -0.651986f},
    {&kModel3NegativeTable, 100, -0.6510435f},
    {&kModel3NegativeTable, 120, -0.64938635f},
    {&kModel3NegativeTable, 140, -0.6475625f},
    {&kModel3NegativeTable, 160, -0.64568776f},
    {&kModel3NegativeTable, 180, -0.64379543f},
    {&kModel3NegativeTable, 199, -0.6419923f},
    // kModel1PositiveTable
    {&kModel1PositiveTable, 20, 0.13954912f},
    {&kModel1PositiveTable, 40, 0.2683169f},
    {&kModel1PositiveTable, 60, 0.3435216f},
    {&kModel1PositiveTable, 80, 0.35404295f},
    {&kModel1PositiveTable, 100, 0.3544012f},
    {&kModel1PositiveTable, 120, 0.35440934f},
    {&kModel1PositiveTable, 140, 0.35440952f},
    {&kModel1PositiveTable, 160, 0.35440952f},
    {&kModel1PositiveTable, 180, 0.35440952f},
    {&kModel1PositiveTable, 199, 0.35440952f},
    // kModel1NegativeTable
    {&kModel1NegativeTable, 20, -0.15132982f},
    {&kModel1NegativeTable, 40, -0.23389295f},
    {&kModel1NegativeTable, 60, -0.28518945f},
    {&kModel1NegativeTable, 80, -0.3286876f},
    {&kModel1NegativeTable, 100, -0.36462578f},
    {&kModel1NegativeTable, 120, -0.3921423f},
    {&kModel1NegativeTable, 140, -0.41104954f},
    {&kModel1NegativeTable, 160, -0.42315522f},
    {&kModel1NegativeTable, 180, -0.4309328f},
    {&kModel1NegativeTable, 199, -0.4359269f},
    // kModel0APositiveTable
    {&kModel0APositiveTable, 20, 0.32909292f},
    {&kModel0APositiveTable, 40, 0.33212492f},
    {&kModel0APositiveTable, 60, 0.33212543f},
    {&kModel0APositiveTable, 80, 0.33212543f},
    {&kModel0APositiveTable, 100, 0.33212543f},
    {&kModel0APositiveTable, 120, 0.33212543f},
    {&kModel0APositiveTable, 140, 0.33212543f},
    {&kModel0APositiveTable, 160, 0.33212543f},
    {&kModel0APositiveTable, 180, 0.33212543f},
    {&kModel0APositiveTable, 199, 0.33212543f},
    // kModel0ANegativeTable
    {&kModel0ANegativeTable, 20, -0.3010629f},
    {&kModel0ANegativeTable, 40, -0.35727167f},
    {&kModel0ANegativeTable, 60, -0.3957123f},
    {&kModel0ANegativeTable, 80, -0.41901422f},
    {&kModel0ANegativeTable, 100, -0.43245345f},
    {&kModel0ANegativeTable, 120, -0.44070813f},
    {&kModel0ANegativeTable, 140, -0.44621348f},
    {&kModel0ANegativeTable, 160, -0.45013815f},
    {&kModel0ANegativeTable, 180, -0.4530779f},
    {&kModel0ANegativeTable, 199, -0.4552599f},
    // kModel0BPositiveTable
    {&kModel0BPositiveTable, 20, 0.28603384f},
    {&kModel0BPositiveTable, 40, 0.3320872f},
    {&kModel0BPositiveTable, 60, 0.3321254f},
    {&kModel0BPositiveTable, 80, 0.33212543f},
    {&kModel0BPositiveTable, 100, 0.33212543f},
    {&kModel0BPositiveTable, 120, 0.33212543f},
    {&kModel0BPositiveTable, 140, 0.33212543f},
    {&kModel0BPositiveTable, 160, 0.33212543f},
    {&kModel0BPositiveTable, 180, 0.33212543f},
    {&kModel0BPositiveTable, 199, 0.33212543f},
    // kModel0BNegativeTable
    {&kModel0BNegativeTable, 20, -0.22550514f},
    {&kModel0BNegativeTable, 40, -0.2999719f},
    {&kModel0BNegativeTable, 60, -0.35511208f},
    {&kModel0BNegativeTable, 80, -0.39417002f},
    {&kModel0BNegativeTable, 100, -0.41810185f},
    {&kModel0BNegativeTable, 120, -0.43194798f},
    {&kModel0BNegativeTable, 140, -0.44042656f},
    {&kModel0BNegativeTable, 160, -0.44605693f},
    {&kModel0BNegativeTable, 180, -0.45005563f},
    {&kModel0BNegativeTable, 199, -0.45291057f},
};

TEST(ClipTables, GivenEntriesHoldExactly) {
  for (const GivenEntry& row : kGivenEntries) {
    SCOPED_TRACE(Where(row.table, row.entry));
    EXPECT_EQ(row.table->mData[row.entry], row.value);
  }
}

TEST(ClipTables, EntriesHaveTheSignOfTheirSide) {
  for (const Table& row : kTables) {
    SCOPED_TRACE(row.name);
    for (int i = 0; i < 200; ++i) {
      const float v = row.table.mData[i];
      if (row.negative) {
        EXPECT_LE(v, 0.0f) << "entry " << i;
      } else {
        EXPECT_GE(v, 0.0f) << "entry " << i;
      }
    }
  }
}

// Over entries from..to the magnitude grows (or shrinks) at every step; "strict" where every step
// is large enough to change the float, otherwise it never goes back.
struct MonotonicRun {
  const ClipTable* table;
  int from;
  int to;
  bool grows;
  bool strict;
};

const MonotonicRun kRuns[] = {
    // Model 3: not monotonic. Peak at 34, dip at 39, maximum at 89, then the fall.
    {&kModel3PositiveTable, 0, 34, true, true},
    {&kModel3PositiveTable, 34, 39, false, true},
    {&kModel3PositiveTable, 39, 89, true, true},
    {&kModel3PositiveTable, 89, 199, false, true},
    // Magnitude peaks at 80, then shrinks.
    {&kModel3NegativeTable, 0, 80, true, true},
    {&kModel3NegativeTable, 80, 199, false, true},
    // Monotonic curves; the positive sides creep up to their plateaus in steps below one unit in
    // the last place, so those only never go back.
    {&kModel1PositiveTable, 0, 199, true, false},
    {&kModel1PositiveTable, 0, 100, true, true},
    {&kModel1NegativeTable, 0, 199, true, true},  // still falling at entry 199
    {&kModel0APositiveTable, 0, 199, true, false},
    {&kModel0APositiveTable, 0, 30, true, true},
    {&kModel0ANegativeTable, 0, 199, true, true},
    {&kModel0BPositiveTable, 0, 199, true, false},
    {&kModel0BPositiveTable, 0, 40, true, true},
    {&kModel0BNegativeTable, 0, 199, true, true},
};

TEST(ClipTables, CurvesRiseAndFallWhereStated) {
  for (const MonotonicRun& run : kRuns) {
    for (int i = run.from; i < run.to; ++i) {
      SCOPED_TRACE(Where(run.table, i));
      const float step = std::fabs(run.table->mData[i + 1]) - std::fabs(run.table->mData[i]);
      const float signedStep = run.grows ? step : -step;
      if (run.strict) {
        EXPECT_GT(signedStep, 0.0f);
      } else {
        EXPECT_GE(signedStep, 0.0f);
      }
    }
  }
}

// The named extremes: the entry is the strict largest (or smallest) magnitude over from..to.
struct Extreme {
  const ClipTable* table;
  int entry;
  int from;
  int to;
  bool largest;
};

const Extreme kExtremes[] = {
    {&kModel3PositiveTable, 34, 0, 38, true},    // first peak, 0.7486323
    {&kModel3PositiveTable, 39, 34, 89, false},  // dip, 0.7263772
    {&kModel3PositiveTable, 89, 0, 199, true},   // maximum, 0.8448719
    {&kModel3NegativeTable, 80, 0, 199, true},   // largest magnitude, 0.651986
};

TEST(ClipTables, PeaksAndDipsAreAtTheirEntries) {
  for (const Extreme& x : kExtremes) {
    const float at = std::fabs(x.table->mData[x.entry]);
    for (int i = x.from; i <= x.to; ++i) {
      if (i == x.entry) continue;
      SCOPED_TRACE(Where(x.table, x.entry) + " against entry " + std::to_string(i));
      const float other = std::fabs(x.table->mData[i]);
      if (x.largest) {
        EXPECT_GT(at, other);
      } else {
        EXPECT_LT(at, other);
      }
    }
  }
}

struct Plateau {
  const ClipTable* table;
  int entry;
  float value;
  bool reachedThere;  // "reaches ... at entry N": the entry before is still below
};

const Plateau kPlateaus[] = {
    {&kModel1PositiveTable, 133, 0.35440952f, false},
    {&kModel0APositiveTable, 55, 0.33212543f, true},
    {&kModel0BPositiveTable, 67, 0.33212543f, true},
};

TEST(ClipTables, PlateausAreExactlyConstantFromTheirEntry) {
  for (const Plateau& p : kPlateaus) {
    for (int i = p.entry; i < 200; ++i) {
      SCOPED_TRACE(Where(p.table, i));
      EXPECT_EQ(p.table->mData[i], p.value);
    }
    SCOPED_TRACE(Where(p.table, p.entry - 1));
    EXPECT_LE(p.table->mData[p.entry - 1], p.value);
    if (p.reachedThere) {
      EXPECT_LT(p.table->mData[p.entry - 1], p.value);
    }
  }
}

// Stated slopes, at every entry of from..to. A knee shows as the stated slopes on either side of
// it, one or a few entries apart.
struct StatedSlope {
  const ClipTable* table;
  int from;
  int to;
  double slope;
};

const StatedSlope kStatedSlopes[] = {
    // Model 3 positive: flat start, steepening to 4.28 near entry 30; the almost straight fall
    // after the maximum. That fall leaves the maximum at slope zero and averages -0.0138 over
    // entries 100..120 by the given entries, so it is checked from entry 120 on.
    {&kModel3PositiveTable, 0, 0, 0.29},
    {&kModel3PositiveTable, 30, 30, 4.28},
    {&kModel3PositiveTable, 120, 198, -0.017},
    // Model 3 negative: steepest near 12, -1.25 over 30..36, the knee 56..60; the magnitude then
    // shrinks almost linearly (from the peak at slope zero: checked from entry 120 on).
    {&kModel3NegativeTable, 12, 12, -2.6},
    {&kModel3NegativeTable, 30, 36, -1.25},
    {&kModel3NegativeTable, 56, 56, -0.99},
    {&kModel3NegativeTable, 60, 60, -0.30},
    {&kModel3NegativeTable, 120, 198, 0.013},
    // Model 1 (and 2) positive.
    {&kModel1PositiveTable, 0, 0, 1.50},
    {&kModel1PositiveTable, 11, 11, 0.87},
    {&kModel1PositiveTable, 23, 30, 0.94},
    {&kModel1PositiveTable, 55, 55, 0.36},
    {&kModel1PositiveTable, 62, 62, 0.16},
    // Model 1 (and 2) negative: the sharp knee at 23 and 24 after -1.14 at 22. The last stretch
    // (entries 180..199) averages -0.0374, so a slope that eases steadily ends no steeper than
    // that; this one keeps easing at the rate before it and ends near -0.031 (it passes -0.04 at
    // entry 185).
    {&kModel1NegativeTable, 0, 0, -1.51},
    {&kModel1NegativeTable, 10, 10, -0.96},
    {&kModel1NegativeTable, 22, 22, -1.14},
    {&kModel1NegativeTable, 23, 23, -0.87},
    {&kModel1NegativeTable, 24, 24, -0.64},
    {&kModel1NegativeTable, 198, 198, -0.04},
    // Model 0 stage A positive.
    {&kModel0APositiveTable, 0, 0, 4.51},
    {&kModel0APositiveTable, 11, 11, 2.07},
    {&kModel0APositiveTable, 20, 20, 0.16},
    // Model 0 stage A negative: the knee over 5..11 after -4.13 at entry 4.
    {&kModel0ANegativeTable, 0, 0, -4.58},
    {&kModel0ANegativeTable, 4, 4, -4.13},
    {&kModel0ANegativeTable, 5, 5, -3.64},
    {&kModel0ANegativeTable, 11, 11, -1.18},
    {&kModel0ANegativeTable, 198, 198, -0.016},
    // Model 0 stage B positive.
    {&kModel0BPositiveTable, 0, 0, 2.43},
    {&kModel0BPositiveTable, 11, 11, 2.03},
    {&kModel0BPositiveTable, 20, 20, 1.26},
    {&kModel0BPositiveTable, 30, 30, 0.09},
    // Model 0 stage B negative: the sharp knee at 9 and 10 after -2.53 at entry 8.
    {&kModel0BNegativeTable, 0, 0, -2.45},
    {&kModel0BNegativeTable, 8, 8, -2.53},
    {&kModel0BNegativeTable, 9, 9, -1.55},
    {&kModel0BNegativeTable, 10, 10, -1.10},
    {&kModel0BNegativeTable, 198, 198, -0.02},
};

TEST(ClipTables, StatedSlopesHoldWithinTheMargin) {
  for (const StatedSlope& s : kStatedSlopes) {
    for (int i = s.from; i <= s.to; ++i) {
      SCOPED_TRACE(Where(s.table, i));
      EXPECT_NEAR(Slope(*s.table, i), s.slope, SlopeMargin(s.slope));
    }
  }
}

// How the slope develops over slope entries from..to: its magnitude never falls ("steepens") or
// never grows ("eases"), to the rounding allowance.
struct Trend {
  const ClipTable* table;
  int from;
  int to;
  bool steepens;
};

const Trend kTrends[] = {
    {&kModel3PositiveTable, 0, 30, true},     // starts flat and steepens to near entry 30
    {&kModel3NegativeTable, 0, 12, true},     // reaches its steepest near entry 12
    {&kModel3NegativeTable, 12, 79, false},   // eases, the knee, on to the peak at 80
    {&kModel1PositiveTable, 0, 11, false},    // easing to 0.87 at entry 11
    {&kModel1PositiveTable, 11, 23, true},    // back to 0.94
    {&kModel1PositiveTable, 30, 132, false},  // saturating
    {&kModel1NegativeTable, 0, 10, false},    // easing to -0.96 at entry 10
    {&kModel1NegativeTable, 10, 22, true},    // steepening to -1.14 at entry 22
    {&kModel1NegativeTable, 22, 198, false},  // the knee, then easing steadily
    {&kModel0APositiveTable, 0, 54, false},   // easing smoothly to the plateau
    {&kModel0ANegativeTable, 0, 198, false},  // easing, the knee, a slowly flattening fall
    {&kModel0BPositiveTable, 0, 66, false},   // easing smoothly to the plateau
    {&kModel0BNegativeTable, 0, 8, true},     // steepening to -2.53 up to entry 8
    {&kModel0BNegativeTable, 8, 198, false},  // the knee, a slowly flattening fall
};

TEST(ClipTables, SlopesSteepenAndEaseWhereStated) {
  for (const Trend& t : kTrends) {
    for (int i = t.from; i < t.to; ++i) {
      SCOPED_TRACE(Where(t.table, i));
      const double change = std::fabs(Slope(*t.table, i + 1)) - std::fabs(Slope(*t.table, i));
      if (t.steepens) {
        EXPECT_GE(change, -kRoundingAllowance);
      } else {
        EXPECT_LE(change, kRoundingAllowance);
      }
    }
  }
}

}  // namespace
