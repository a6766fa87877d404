// The hostile session (HostileSession.h) for as long as one likes, over many
// seeds and every layout, quality and rate in turn: the long run behind the
// suite's short one.
//   hostile-soak [MINUTES] [FIRST_SEED]     (default 5 minutes from seed 1000)
// Prints one line per session and exits non-zero at the first fault.
#include "HostileSession.h"

#include "host/Module.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const double minutes = argc > 1 ? std::atof(argv[1]) : 5.0;
    uint32_t seed = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1000u;
    const zelvar::host::Module module(ZELVAR_BUNDLE);
    if (!module.ok())
    {
        std::fprintf(stderr, "hostile-soak: %s\n", module.error().c_str());
        return 2;
    }
    const int32_t layouts[][2] = {{1, 1}, {1, 2}, {2, 2}};
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double, std::ratio<60>>(minutes);
    int sessions = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        zelvar::hostile::SessionConfig config;
        const int32_t* layout = layouts[seed % 3];
        config.inputChannels = layout[0];
        config.outputChannels = layout[1];
        config.quality = (seed / 3) % 2 ? 1.0 : 0.0;
        config.sampleRate = (seed / 6) % 2 ? 96000.0 : 44100.0;
        config.seed = seed++;
        config.seconds = 30.0;
        const zelvar::hostile::SessionReport report = zelvar::hostile::runSession(module, config);
        std::printf("%s: %d bursts, peak %.3g, worst recovery %.3g, %lld allocations, %lld locks%s%s\n",
                    zelvar::hostile::describe(config).c_str(), report.bursts, report.peak, report.worstRecovery,
                    static_cast<long long>(report.allocations), static_cast<long long>(report.locks),
                    report.failure.empty() ? "" : ": FAILED: ", report.failure.c_str());
        std::fflush(stdout);
        if (!report.failure.empty() || (report.countsAllocations && report.allocations != 0) ||
            (report.countsLocks && report.locks != 0))
            return 1;
        ++sessions;
    }
    std::printf("%d sessions held\n", sessions);
    return 0;
}
