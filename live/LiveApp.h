#pragma once

// zelvar-live from start to exit: the plug-in loaded through the host
// library, its saved state, the JACK client, the panel window and the main
// loop that serves the window, the status line and the signals.

#include "live/Options.h"

namespace zelvar::live {

enum ExitStatus
{
    kExitOk = 0,
    kExitUsage = 1,
    kExitUnavailable = 2, // the plug-in, the JACK server or the display cannot be reached
    kExitServerGone = 3,
};

// Runs until a stop (window closed, SIGINT, SIGTERM) or the server going
// away; returns the exit status.
int runLive(const Options& options);

} // namespace zelvar::live
