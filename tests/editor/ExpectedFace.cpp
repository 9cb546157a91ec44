/*
 * Composes, without any controls, the pedal face the editor should show at scale 1, straight from
 * the embedded PNG resources. It draws the background first, then each knob's filmstrip frame from
 * the settings, both switch frames from the engaged flag and the model button's frame. It adds the
 * resting corner triangle last and returns straight-alpha RGBA for a byte-for-byte comparison with
 * the editor's surface.
 */
#include "ExpectedFace.h"

#include <string>

#include "ImageCache.h"
#include "support/ThisModule.h"

namespace korvo_test {

using namespace iplug::igraphics;

std::vector<uint8_t> ExpectedFace(const FaceSettings& settings) {
  ImageCache cache;
  Canvas face(600, 600);
  const auto draw = [&](const char* name, int frames, float x, float y, int frame) {
    const BitmapHandle b = cache.FetchBitmap(ThisModule(), 1.0f, name, frames);
    const APIBitmap& image = *b.GetAPIBitmap();
    // Frames are stacked vertically, so frame n starts n frame heights down the source image.
    const int frameHeight = image.GetHeight() / frames;
    face.DrawBitmap(image, 0, frame * frameHeight, image.GetWidth(), frameHeight,
                    IRECT::MakeXYWH(x, y, float(b.FW()), float(b.FH())));
  };
  draw("BG.png", 1, 0, 0, 0);
  const float knobs[6][2] = {{54, 52}, {247, 52}, {437, 52}, {54, 198}, {247, 198}, {437, 198}};
  for (int k = 0; k < 6; ++k)
    draw("KNOB.png", 61, knobs[k][0], knobs[k][1], settings.knobFrames[k]);
  draw("SW.png", 2, 252, 424, settings.engaged ? 1 : 0);
  draw("SW2.png", 2, 500, 556, settings.engaged ? 1 : 0);
  draw("BUTTON.png", 4, 161, 79, settings.model);
  face.FillTriangle(580, 600, 600, 580, 600, 600, IColor(10, 0, 0, 0));
  return face.StraightRGBA();
}

}  // namespace korvo_test
