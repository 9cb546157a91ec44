#pragma once
// One side of a waveshaper curve: read-only static data shared by every instance and channel.
//
// Entry i is the shaper's output magnitude for a filter-output magnitude of i / mInvStep, so the
// table covers magnitudes 0 to 199 / 142.14300537109375 = 1.3999985400651216. Between entries the
// lookup interpolates linearly; from the last entry on it holds the last entry; a magnitude that
// is not a number or at or above 2^31 / mInvStep gives entry 0 (zero).

#include <array>
#include <cstdint>

struct ClipTable {
  static constexpr int kEntries = 200;

  float mReserved;  // 0 in every table; not read
  float mEndValue;  // the last entry to six significant digits; not read
  float mInvStep;   // entries per unit of magnitude: 142.143f in every table
  int32_t mCount;   // 200 in every table
  std::array<float, kEntries> mData;
};

// Entries of a positive table are zero or positive, those of a negative table zero or negative;
// the lookup uses only their magnitude. The tables of models 1 and 2 hold the same curves.
extern const ClipTable kModel3PositiveTable;
extern const ClipTable kModel3NegativeTable;
extern const ClipTable kModel1PositiveTable;
extern const ClipTable kModel1NegativeTable;
extern const ClipTable kModel2PositiveTable;
extern const ClipTable kModel2NegativeTable;
extern const ClipTable kModel0APositiveTable;
extern const ClipTable kModel0ANegativeTable;
extern const ClipTable kModel0BPositiveTable;
extern const ClipTable kModel0BNegativeTable;
