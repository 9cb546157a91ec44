#include "IGEditorDelegate.h"

#include <cstdint>

namespace iplug::igraphics {

bool IGEditorDelegate::WriteEditorState(ChunkBuffer& chunk) const {
  const int32_t width = mRememberedWidth;
  const int32_t height = mRememberedHeight;
  const float scale = mRememberedScale;
  chunk.Put(&width);
  chunk.Put(&height);
  chunk.Put(&scale);
  return true;
}

int IGEditorDelegate::ReadEditorState(const ChunkBuffer& chunk, int startPos) {
  int32_t width = 0;
  int32_t height = 0;
  float scale = 0.0f;
  int pos = chunk.Get(&width, startPos);
  pos = chunk.Get(&height, pos);
  pos = chunk.Get(&scale, pos);
  mRememberedWidth = width;
  mRememberedHeight = height;
  mRememberedScale = scale;
  return pos;
}

}  // namespace iplug::igraphics
