#pragma once
// `korvo render`: an audio file through one effect instance of the loaded plug-in library.

#include "Options.h"

namespace korvo_host {

// Renders options.input into options.output. Order: the output type chosen from OUT's extension
// and --bits (a usage error names a type not written), the plug-in loaded and registered, the
// input opened and checked (a WAV file cut short is reported on standard error), an instance of the
// algorithm for its channel count made and initialised at its rate, the settings resolved against
// the instance's parameters (a usage error names a bad one), the state applied (--state-in, then
// --set), the output and state files opened, the file rendered in host blocks of options.blockSize
// frames (the last one shorter) with the message loop advanced by each block's duration, the state
// saved, both files committed together, and a render beyond full scale reported on standard error.
// Throws a CommandError or HostError; on any failure the output paths are left as they were.
void RunRender(const CommandOptions& options);

}  // namespace korvo_host
