#pragma once
// The block processor in its plain sample-by-sample form: the oracle that the fast render in
// plugin/BlockProcessor.cpp must match bit for bit.

#include "plugin/KORVO.h"

// [test thread] One block on plug's engine state, in the order of the per-sample steps and with
// every cached control value read at its point of use:
//   per block:  UpdateCoefficients of the ten stages (0A, 0B, 2, 1, 3; left then right) and the
//               tone stacks' rate terms
//   per sample: offset sign flip; mIn = GuardInput(input) + offset; every stage; the selected
//               model (kept when mModel is out of range); tone stack and DC blocker left, then
//               right; output = DC out * mMaster when engaged, else the input copied.
void ReferenceRenderBlock(KORVO& plug, const double* const* inputs, double* const* outputs,
                          int nFrames) noexcept;
