#pragma once
// One side of a waveshaper curve: read-only static data shared by every instance and channel.
//
// Entry i is the shaper's output for a filter-output magnitude of i / mInvStep, so the table
// covers magnitudes 0 to 199 / 142.14300537109375 = 1.3999985400651216. Between entries the
// lookup interpolates linearly; from the last entry on it holds the last entry; a magnitude that
// is not a number or at or above 2^31 / mInvStep gives entry 0 (zero).

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvo::engine {

struct ClipTable {
  // The entry count of every table (mCount), fixed at compile time; the tables' definitions
  // assert that each one holds it.
  static constexpr int kEntries = 200;

  float mReserved;  // 0 in every table; not read
  float mEndValue;  // the last entry to six significant digits; not read
  float mInvStep;   // entries per unit of magnitude: 142.143f in every table
  int32_t mCount;   // kEntries in every table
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

// Both sides of one stage type's curve, widened to double (exactly) and laid out for the run
// kernels: mPairs[s * kEntries + i] = {entry i, entry i + 1} of side s (0 the positive table,
// 1 the negative one), so that one aligned load gives both neighbours of an interpolation. The
// last pair of a side, which the lookup never reads, holds its last entry twice. Both sides share
// the positive side's step (every table's is 142.143f, checked where the tables are defined).
struct WideClipTable {
  static constexpr int kEntries = ClipTable::kEntries;

  double mInvStep;  // the step widened to double: 142.14300537109375
  alignas(16) std::array<std::array<double, 2>, std::size_t{2} * kEntries> mPairs;
};

constexpr WideClipTable WidenClipTables(const ClipTable& positive,
                                        const ClipTable& negative) noexcept {
  WideClipTable wide{};
  wide.mInvStep = static_cast<double>(positive.mInvStep);
  const ClipTable* const sides[2] = {&positive, &negative};
  for (size_t s = 0; s < 2; ++s)
    for (size_t i = 0; i < WideClipTable::kEntries; ++i) {
      const size_t next = i + 1 < WideClipTable::kEntries ? i + 1 : i;
      wide.mPairs[s * WideClipTable::kEntries + i] = {static_cast<double>(sides[s]->mData[i]),
                                                      static_cast<double>(sides[s]->mData[next])};
    }
  return wide;
}

// The widened pairs of the ten tables above, one per stage type, built at compile time.
extern const WideClipTable kModel3WideTable;
extern const WideClipTable kModel1WideTable;
extern const WideClipTable kModel2WideTable;
extern const WideClipTable kModel0AWideTable;
extern const WideClipTable kModel0BWideTable;

}  // namespace korvo::engine
