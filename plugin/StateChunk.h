#pragma once
// The payload of the plug-in's one saved-state chunk (chunk identifier KRV1, the product code):
// its size and layout, which the assertions below fix, in the machine's native little-endian
// order, no header, no version, no padding.

#include <cstddef>
#include <cstdint>

#include "Parameters.h"

#pragma pack(push, 4)
struct StateChunk {
  // The editor's size in its own units (before scaling) and its draw scale: the open editor's, else
  // the ones the editor delegate remembers (0, 0, 0.0 until the editor closed or a state was
  // restored while it was closed).
  int32_t mSavedWidth;
  int32_t mSavedHeight;
  float mSavedScale;
  // Parameter i's value in its own units, in ParamIndex order: 0 to 10 for the knobs, 0 to 3 for
  // MODEL, 0 or 1 for BYPASS (1 = engaged).
  double mSavedParams[kParamCount];
};
#pragma pack(pop)

static_assert(sizeof(StateChunk) == 76);
static_assert(offsetof(StateChunk, mSavedWidth) == 0);
static_assert(offsetof(StateChunk, mSavedHeight) == 4);
static_assert(offsetof(StateChunk, mSavedScale) == 8);
static_assert(offsetof(StateChunk, mSavedParams) == 12);
static_assert(sizeof(float) == 4 && sizeof(double) == 8);
