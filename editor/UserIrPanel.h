// What the panel's IR strip asks of the shell that holds the player's
// cabinet impulse: to load a file, to step to the next or previous one in
// its folder, and what to show. Loads run elsewhere: every call returns at
// once. User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

namespace Sock2VST3 {

class IUserIrPanel
{
public:
    struct Status
    {
        std::string name;        // the loaded file's name; "" for the bank's cabinet
        std::string path;        // its full path, when known
        bool on = false;         // "User IR" is on
        bool loading = false;    // a load or a step is under way
        double loadingSeconds = 0.0;
        uint64_t generation = 0; // changes with every change of the impulse
    };

    virtual ~IUserIrPanel() = default;

    // Loads the file at `path` (UTF-8) and, when it loads, switches "User
    // IR" on. A failure leaves the last good impulse playing.
    virtual void loadImpulse(const std::string& path) = 0;
    // The audio file `steps` places after (negative: before) the loaded one
    // in its folder, in natural order and wrapping around; files that fail
    // are skipped. Without a loaded file, from the folder last loaded from.
    virtual void stepImpulse(int steps) = 0;
    virtual Status impulseStatus() const = 0;
    // One line to show for a few seconds (a failed load, files skipped),
    // or "" when there is none; each is handed out once.
    virtual std::string takeImpulseMessage() = 0;
    // Where a file dialog opens: the folder last loaded from, else "".
    virtual std::string impulseFolder() const = 0;
    // Called on every idle tick of the panel.
    virtual void idleImpulse() {}
};

} // namespace Sock2VST3
