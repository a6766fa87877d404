// Saving and restoring the processor: one little-endian stream holding the
// version, every control's value in list order (by data type; meters add
// nothing), the bypass flag and the joystick position; for an effect with a
// choice of quality, version 2 adds the "Quality" index after them. The
// same bytes restore the effect (setState) and the host parameters
// (setComponentState). A version-1 stream, as everything before the choice
// saved, restores "Exact" (item 0), the sound it was saved with.
#include "plugin/ParameterIds.h"
#include "plugin/Processor.h"

#include "base/source/fstreamer.h"

#include <algorithm>
#include <cmath>

namespace Sock2VST3 {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr uint64 kStateVersion = 1;
constexpr uint64 kStateVersionWithQuality = 2;

// One stored control value, read by the descriptor's data type. Returns
// false when the stream ends; `present` is false for types that store
// nothing.
bool readValue(IBStreamer& in, int32_t dataType, double& value, bool& present)
{
    present = true;
    switch (dataType)
    {
        case kDataInt:
        {
            int32 v = 0;
            if (!in.readInt32(v))
                return false;
            value = v;
            return true;
        }
        case kDataFloat:
        {
            float v = 0.0f;
            if (!in.readFloat(v))
                return false;
            value = static_cast<double>(v);
            return true;
        }
        case kDataDouble:
            return in.readDouble(value);
        case kDataEnum:
        {
            uint32 v = 0;
            if (!in.readInt32u(v))
                return false;
            value = v;
            return true;
        }
        default:
            present = false;
            return true;
    }
}

// Stored values come from files and hosts we do not control: a value
// outside the control's range is pinned to it, so that no restore can put a
// control (or an enumeration index) where the effect never expects it.
double clampToRange(const CControlDescriptor& d, double value)
{
    const double lo = std::min(d.minValue, d.maxValue);
    const double hi = std::max(d.minValue, d.maxValue);
    return std::clamp(value, lo, hi);
}

float clampAxis(float v)
{
    return std::clamp(v, -1.0f, 1.0f);
}

} // namespace

tresult PLUGIN_API Processor::getState(IBStream* state)
{
    if (!state)
        return kInvalidArgument;
    IBStreamer out(state, kLittleEndian);
    const bool withQuality = qualityCount() > 0;
    if (!out.writeInt64u(withQuality ? kStateVersionWithQuality : kStateVersion))
        return kResultFalse;
    if (effect)
    {
        int32_t position = 0;
        for (CControlListEntry* entry = effect->controls().head(); entry; entry = entry->next, ++position)
        {
            float value = effect->getControlValue(position);
            // A smoothed control may be half-way through a glide: what the
            // user set, and what must come back, is where it is going.
            const CControlDescriptor& d = entry->descriptor;
            if (d.smooth && (d.dataType == kDataFloat || d.dataType == kDataDouble) && d.smoothB != 0.0f)
                value = d.smoothTarget;
            bool written = true;
            switch (entry->descriptor.dataType)
            {
                case kDataInt: written = out.writeInt32(static_cast<int32>(value)); break;
                case kDataFloat: written = out.writeFloat(value); break;
                case kDataDouble: written = out.writeDouble(static_cast<double>(value)); break;
                case kDataEnum:
                    written = out.writeInt32u(static_cast<uint32>(static_cast<int64>(value)));
                    break;
                default: break;
            }
            if (!written)
                return kResultFalse;
        }
    }
    if (!out.writeInt16(bypass.load() ? 1 : 0))
        return kResultFalse;
    const CJoystickPosition joystick = effect ? effect->getJoystick() : CJoystickPosition{};
    if (!out.writeFloat(joystick.x) || !out.writeFloat(joystick.y))
        return kResultFalse;
    if (withQuality && !out.writeInt32u(quality.load()))
        return kResultFalse;
    return kResultOk;
}

namespace {

// Walks a stored state and hands each value to `sink`: control(position,
// plain value pinned to its range), bypass(flag), joystickX(x), joystickY(y)
// and, when the effect has `qualities` items, quality(index): the stored
// one from version 2 on, 0 ("Exact") from a version-1 stream. Both
// restores read the same bytes and differ only in where the values go. A
// stream that ends early or holds a NaN stops the walk with kResultFalse;
// what was handed over before stays.
template <typename Sink>
tresult readState(IBStream* state, const CControlList& controls, uint32_t qualities, Sink&& sink)
{
    if (!state)
        return kResultFalse;
    IBStreamer in(state, kLittleEndian);
    uint64 version = 0;
    if (!in.readInt64u(version))
        return kResultFalse;

    int32_t position = 0;
    for (CControlListEntry* entry = controls.head(); entry; entry = entry->next, ++position)
    {
        double value = 0.0;
        bool present = false;
        if (!readValue(in, entry->descriptor.dataType, value, present))
            return kResultFalse;
        if (!present)
            continue;
        // A NaN is not a value at all: the stream is damaged from here on.
        if (std::isnan(value))
            return kResultFalse;
        sink.control(position, clampToRange(entry->descriptor, value));
    }

    int16 storedBypass = 0;
    if (!in.readInt16(storedBypass))
        return kResultFalse;
    sink.bypass(storedBypass != 0);

    if (version != 0)
    {
        float x = 0.0f;
        float y = 0.0f;
        if (!in.readFloat(x) || std::isnan(x))
            return kResultFalse;
        sink.joystickX(clampAxis(x));
        if (!in.readFloat(y) || std::isnan(y))
            return kResultFalse;
        sink.joystickY(clampAxis(y));
    }

    if (qualities > 0)
    {
        uint32 stored = 0;
        if (version >= kStateVersionWithQuality && !in.readInt32u(stored))
            return kResultFalse;
        sink.quality(std::min<uint32_t>(stored, qualities - 1));
    }
    return kResultOk;
}

} // namespace

tresult PLUGIN_API Processor::setState(IBStream* state)
{
    if (!effect)
        return kResultFalse;
    struct EffectSink
    {
        Processor& p;
        void control(int32_t position, double plain) { p.writeControlPlain(position, static_cast<float>(plain)); }
        void bypass(bool on) { p.bypass.store(on); }
        void joystickX(float x) { p.writeJoystickX(x); }
        void joystickY(float y) { p.writeJoystickY(y); }
        void quality(uint32_t q)
        {
            p.quality.store(q);
            // Audio stopped: the effect takes it now, and starts from it.
            if (!p.active.load())
                p.applyQuality();
        }
    };
    return readState(state, effect->controls(), qualityCount(), EffectSink{*this});
}

void Processor::setParameterFromPlain(ParamID id, double plain)
{
    Parameter* parameter = getParameterObject(id);
    if (!parameter)
        return;
    const double normalized = parameter->toNormalized(plain);
    if (std::isnan(normalized))
        return;
    SingleComponentEffect::setParamNormalized(id, std::clamp(normalized, 0.0, 1.0));
}

tresult PLUGIN_API Processor::setComponentState(IBStream* state)
{
    if (!effect)
        return kResultFalse;
    struct ParameterSink
    {
        Processor& p;
        void control(int32_t position, double plain) { p.setParameterFromPlain(static_cast<ParamID>(position), plain); }
        void bypass(bool on) { p.setParameterFromPlain(kBypassId, on ? 1.0 : 0.0); }
        void joystickX(float x) { p.setParameterFromPlain(kJoystickXId, static_cast<double>(x) * 0.5 + 0.5); }
        void joystickY(float y) { p.setParameterFromPlain(kJoystickYId, static_cast<double>(y) * 0.5 + 0.5); }
        void quality(uint32_t q) { p.setParameterFromPlain(kQualityId, static_cast<double>(q)); }
    };
    const tresult result = readState(state, effect->controls(), qualityCount(), ParameterSink{*this});
    if (result == kResultOk)
        applyLinkedChanges();
    return result;
}

void Processor::applyLinkedChanges()
{
    if (!effect)
        return;
    int32_t position = 0;
    for (CControlListEntry* entry = effect->controls().head(); entry; entry = entry->next, ++position)
    {
        const auto id = static_cast<ParamID>(position);
        Parameter* parameter = getParameterObject(id);
        if (!parameter)
            continue;
        const double plain = parameter->toPlain(parameter->getNormalized());
        CLinkedChange* changes = nullptr;
        if (!effect->collectLinkedChanges(entry->descriptor.controlId, static_cast<float>(plain), changes, true))
            continue;
        for (CLinkedChange* node = changes; node; node = node->next)
        {
            const int32_t target = findControlPosition(effect->controls(), node->controlId);
            if (target < 0)
                continue;
            Parameter* linked = getParameterObject(static_cast<ParamID>(target));
            if (!linked)
                continue;
            const double normalized = linked->toNormalized(static_cast<double>(node->value));
            if (std::isnan(normalized))
                continue;
            setParamNormalized(static_cast<ParamID>(target), normalized);
            if (componentHandler)
                componentHandler->performEdit(static_cast<ParamID>(target), getParamNormalized(static_cast<ParamID>(target)));
        }
        effect->freeLinkedChanges(changes);
    }
}

} // namespace Sock2VST3
