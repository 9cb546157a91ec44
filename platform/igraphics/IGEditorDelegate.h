#pragma once
// The graphics layer's editor delegate: the editor's remembered size and scale and their part of
// the saved state. The editor itself grows here.

#include "IEditorDelegate.h"
#include "IPlugStructs.h"

namespace iplug::igraphics {

class IGEditorDelegate : public IEditorDelegate {
 public:
  explicit IGEditorDelegate(int nParams) : IEditorDelegate(nParams) {}

  // Appends int32 width, int32 height and float32 scale: the open editor's, else the remembered
  // ones (0, 0, 0.0 until the editor closed or a state was restored).
  bool WriteEditorState(ChunkBuffer& chunk) const;
  // Reads width, height and scale from startPos (each a bounded read starting from 0) and applies
  // them: with the editor closed they become the remembered values. Returns the position after
  // them, or -1.
  int ReadEditorState(const ChunkBuffer& chunk, int startPos);

  int RememberedWidth() const { return mRememberedWidth; }
  int RememberedHeight() const { return mRememberedHeight; }
  float RememberedScale() const { return mRememberedScale; }

 private:
  int mRememberedWidth = 0;
  int mRememberedHeight = 0;
  float mRememberedScale = 0.0f;
};

}  // namespace iplug::igraphics
