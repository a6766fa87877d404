/*
 * Carries the latest control and joystick values from other threads to the audio thread, without
 * locks. Each slot is one 64-bit word holding a kind in the high half and a float's bits in the
 * low half; kEmpty marks nothing waiting. A new post overwrites an older one, so only the last
 * value per position survives. `drain` checks one flag, then empties each slot and applies what it
 * held.
 */
#include "plugin/ControlHandOver.h"

#include "framework/PlugIn.h"

#include <cstring>

namespace Sock2VST3 {

namespace {
// Copies the low 32 bits back into a float with memcpy, which keeps the bit pattern intact.
float unpackValue(uint64_t packed)
{
    const auto bits = static_cast<uint32_t>(packed & 0xFFFFFFFFu);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
} // namespace

void CControlHandOver::resize(int32_t positions)
{
    // A negative count becomes zero, and the new array starts with every slot empty.
    count = positions > 0 ? positions : 0;
    slots.reset(new std::atomic<uint64_t>[static_cast<size_t>(count)]);
    for (int32_t i = 0; i < count; ++i)
        slots[static_cast<size_t>(i)].store(kEmpty, std::memory_order_relaxed);
    joystickX.store(kEmpty, std::memory_order_relaxed);
    joystickY.store(kEmpty, std::memory_order_relaxed);
    anyPending.store(false, std::memory_order_release);
}

uint64_t CControlHandOver::pack(Kind kind, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // The kind sits in the upper 32 bits and the float's bits in the lower 32.
    return (static_cast<uint64_t>(kind) << 32) | bits;
}

void CControlHandOver::post(std::atomic<uint64_t>& slot, Kind kind, float value)
{
    slot.store(pack(kind, value), std::memory_order_relaxed);
    // Published after the value: a drain that sees the flag sees the value.
    anyPending.store(true, std::memory_order_release);
}

void CControlHandOver::postPlain(int32_t position, float value)
{
    // Positions out of range are dropped without a report.
    if (position >= 0 && position < count)
        post(slots[static_cast<size_t>(position)], kPlain, value);
}

void CControlHandOver::postNormalized(int32_t position, float value)
{
    if (position >= 0 && position < count)
        post(slots[static_cast<size_t>(position)], kNormalized, value);
}

void CControlHandOver::postJoystickX(float x)
{
    post(joystickX, kPlain, x);
}

void CControlHandOver::postJoystickY(float y)
{
    post(joystickY, kPlain, y);
}

void CControlHandOver::drain(CPlugIn& effect)
{
    // The flag is cleared before the slots are read. A post that lands during a drain sets it
    // again and is picked up by the next drain.
    if (!anyPending.exchange(false, std::memory_order_acquire))
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        const uint64_t packed = slots[static_cast<size_t>(i)].exchange(kEmpty, std::memory_order_acquire);
        const auto kind = static_cast<Kind>(packed >> 32);
        // Only the two posted kinds are applied; any other value in the slot is passed over.
        if (kind == kPlain)
            effect.setControlPlain(i, unpackValue(packed));
        else if (kind == kNormalized)
            effect.setControlNormalized(i, unpackValue(packed), false);
    }
    const uint64_t x = joystickX.exchange(kEmpty, std::memory_order_acquire);
    // The joystick words are compared whole against kEmpty, not by their kind.
    if (x != kEmpty)
        effect.setJoystickX(unpackValue(x), true);
    const uint64_t y = joystickY.exchange(kEmpty, std::memory_order_acquire);
    if (y != kEmpty)
        effect.setJoystickY(unpackValue(y), true);
}

} // namespace Sock2VST3
