#pragma once
// The pedal face as the editor must show it at draw scale 1 and screen scale 1, composed
// independently of the controls: the background, each filmstrip's frame for its value at the
// control's place, and the corner handle's triangle, from the images embedded in the test program.

#include <array>
#include <vector>

#include "Canvas.h"

namespace korvo_test {

struct FaceSettings {
  std::array<int, 6> knobFrames{27, 38, 36, 36, 24, 30};  // the defaults 2, 4, 6, 6, 4, 5
  int model = 0;
  bool engaged = true;
};

// The 600 x 600 picture, straight-alpha RGBA.
std::vector<uint8_t> ExpectedFace(const FaceSettings& settings);

}  // namespace korvo_test
