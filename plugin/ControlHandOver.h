// Control changes made on the host's user-interface thread (state restore,
// program change) while audio is running. Applying them there would
// redesign filters or swap a cabinet under a running frame, so they are
// posted here and applied by the audio thread at the start of its next
// block. One mailbox per control keeps the latest value: wait-free for
// both threads, bounded, and a burst of restores can never overflow it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class CPlugIn;

namespace Sock2VST3 {

class CControlHandOver
{
public:
    // Sizes the mailboxes; called while no audio runs (initialize).
    void resize(int32_t positions);

    // User-interface thread.
    void postPlain(int32_t position, float value);
    void postNormalized(int32_t position, float value);
    void postJoystickX(float x);
    void postJoystickY(float y);

    // Audio thread (or any thread once audio has stopped): applies every
    // posted change to the effect through its control setters.
    void drain(CPlugIn& effect);

private:
    enum Kind : uint64_t
    {
        kEmpty = 0,
        kPlain = 1,
        kNormalized = 2,
    };
    static uint64_t pack(Kind kind, float value);
    void post(std::atomic<uint64_t>& slot, Kind kind, float value);

    std::unique_ptr<std::atomic<uint64_t>[]> slots;
    int32_t count = 0;
    std::atomic<uint64_t> joystickX{kEmpty};
    std::atomic<uint64_t> joystickY{kEmpty};
    std::atomic<bool> anyPending{false};
};

} // namespace Sock2VST3
