#pragma once
// `korvo render`: an audio file through one effect instance.

#include "Options.h"

namespace korvo_host {

// Renders options.input into options.output. Order: the parameter settings are resolved first
// (usage errors before any file is opened), then the input is opened and checked, the instance
// initialised at the file's rate, the settings applied, the file rendered in host blocks of
// options.blockSize frames (the last one shorter) and the output committed. Throws a
// CommandError; on any failure the output path is left as it was.
void RunRender(const RenderOptions& options);

}  // namespace korvo_host
