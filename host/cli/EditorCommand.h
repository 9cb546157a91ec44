#pragma once
// `korvo editor`: the editor of one instance, opened headless in a view of the host, as a picture.

#include "Options.h"

namespace korvo_host {

// Order: the plug-in is loaded and registered, an instance made and initialised, the settings
// resolved and the state applied (--state-in, then --set, then --scale as the saved state's
// editor scale), the editor opened in a view on a screen of kBaseDpi times options.screenScale dots
// per inch, its timers run for kEditorSettleMs of the host's clock, and what its window shows
// written to options.output as a PNG file (only when everything succeeded). The editor is closed
// and every object released before the command returns. Throws a CommandError or HostError.
void RunEditor(const CommandOptions& options);

// How long the editor runs before the picture is taken: several display and framework timer
// periods, so that the first drawing and every queued value have arrived.
constexpr int kEditorSettleMs = 100;

}  // namespace korvo_host
