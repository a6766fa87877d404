#pragma once

// zelvar-live's command line.

#include <optional>
#include <string>
#include <vector>

namespace zelvar::live {

struct Options
{
    std::string bundle;           // empty: the default bundle
    std::string clientName = "zelvar";
    bool stereoIn = false;
    std::vector<std::string> inputs;  // --in; empty: chooseCapturePorts picks
    std::vector<std::string> outputs; // --out; empty: choosePlaybackPorts picks
    bool connect = true;
    bool headless = false;
    bool listPorts = false;
    bool quiet = false;
    std::string preset;
    std::string ir; // a cabinet impulse response file, or "none
    std::vector<std::string> sets;
    std::string statePath; // --state; empty: the default place
    double scale = 0;      // --scale, 1..3; 0: the desktop's scale
    bool help = false;
};

extern const char* const kUsage;

// nullopt with `error` set for a command line that cannot be run.
std::optional<Options> parseOptions(int argc, const char* const* argv, std::string& error);

} // namespace zelvar::live
