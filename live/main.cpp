// zelvar-live: the Zelvar amplifier as a standalone JACK program with its
// front panel, for playing without a DAW.
#include "live/LiveApp.h"
#include "live/Options.h"

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace zelvar::live;
    std::string error;
    const auto options = parseOptions(argc, argv, error);
    if (!options)
    {
        std::fprintf(stderr, "zelvar-live: %s\n", error.c_str());
        return kExitUsage;
    }
    if (options->help)
    {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    return runLive(*options);
}
