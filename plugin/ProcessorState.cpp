// Saving and restoring the processor: one little-endian stream holding the
// version, every control's value in list order (by data type; meters add
// nothing), the bypass flag and the joystick position; for an effect with a
// choice of quality, version 2 adds the "Quality" index after them. The
// same bytes restore the effect (setState) and the host parameters
// (setComponentState). A version-1 stream, as everything before the choice
// saved, restores "Exact" (item 0), the sound it was saved with.
//
// For an effect that takes a player's impulse response, version 3 adds
// after those: "User IR" (uint32 0 or 1), then whether an impulse is
// loaded (uint32 0 or 1) and if so the impulse as it was loaded: its name
// (uint32 byte count, at most 1024, then UTF-8 bytes), its rate (uint32,
// 8000 to 384000), its channels (uint32, 1 or 2), its frames (uint32, 1 to
// ten seconds' worth), the samples as float32, channel after channel, and
// the file's full path (uint32 byte count, at most 4096, then UTF-8 bytes;
// absent in streams written before it was kept, 0 bytes when unknown).
// The project then opens where the file is not, and the panel steps
// through the file's folder where that still exists. A version-3 stream is
// checked to its end before anything in it is used: one that is cut short,
// larger than these bounds or inconsistent is refused, and the instance
// stays as it was. Streams of versions 1 and 2 restore as they always did,
// with "User IR" off and no impulse.
//
// Version 4 adds the panel's size after the impulse block (whose path is
// then always written): a float64, the factor the user chose relative to
// the screen's scale, pinned to 0.25..3. Older streams open the panel at
// the screen's own scale (factor 1).
#include "plugin/ParameterIds.h"
#include "plugin/Processor.h"

#include "base/source/fstreamer.h"
#include "public.sdk/source/common/memorystream.h"
#include "userir/ImpulseFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace Sock2VST3 {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr uint64 kStateVersion = 1;
constexpr uint64 kStateVersionWithQuality = 2;
constexpr uint64 kStateVersionWithUserIr = 3;
constexpr uint64 kStateVersionWithPanelSize = 4;

constexpr uint32 kMaxUserIrNameBytes = 1024;
constexpr uint32 kMaxUserIrPathBytes = 4096;
// The whole stream is read into memory before it is parsed; a stream can
// hold at most ten seconds of a stereo impulse at 384 kHz beside the rest.
constexpr int64 kMaxStateBytes = 64 * 1024 * 1024;

// Every byte of a host's stream, or false when it will not give them or
// holds more than any state of ours.
bool readAll(IBStream* state, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    uint8_t chunk[65536];
    for (;;)
    {
        int32 read = 0;
        if (state->read(chunk, static_cast<int32>(sizeof chunk), &read) != kResultOk && read <= 0)
            break;
        if (read <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + read);
        if (static_cast<int64>(bytes.size()) > kMaxStateBytes)
            return false;
    }
    return true;
}

float floatFromLittleEndian(const uint8_t* b)
{
    const uint32_t bits = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                          static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void floatToLittleEndian(float value, uint8_t* b)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<uint8_t>(bits >> (8 * i));
}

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
    const bool withUserIr = effect && effect->acceptsUserImpulse;
    if (!out.writeInt64u(withUserIr    ? kStateVersionWithPanelSize
                         : withQuality ? kStateVersionWithQuality
                                       : kStateVersion))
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
    if (withUserIr)
    {
        if (!out.writeInt32u(userIrOn.load() ? 1 : 0))
            return kResultFalse;
        const std::shared_ptr<const zelvar::userir::ImpulseFile> impulse = userIrSlot.original();
        if (!out.writeInt32u(impulse ? 1 : 0))
            return kResultFalse;
        if (impulse)
        {
            const std::string name = impulse->name.substr(0, kMaxUserIrNameBytes);
            const auto frames = static_cast<uint32>(impulse->length());
            if (!out.writeInt32u(static_cast<uint32>(name.size())) ||
                (!name.empty() && out.writeRaw(name.data(), static_cast<TSize>(name.size())) !=
                                      static_cast<TSize>(name.size())) ||
                !out.writeInt32u(static_cast<uint32>(impulse->sampleRate)) ||
                !out.writeInt32u(static_cast<uint32>(impulse->channelCount())) || !out.writeInt32u(frames))
                return kResultFalse;
            std::vector<uint8_t> bytes(static_cast<size_t>(frames) * 4);
            for (const std::vector<float>& channel : impulse->channels)
            {
                for (uint32 i = 0; i < frames; ++i)
                    floatToLittleEndian(channel[i], &bytes[4 * static_cast<size_t>(i)]);
                if (out.writeRaw(bytes.data(), static_cast<TSize>(bytes.size())) != static_cast<TSize>(bytes.size()))
                    return kResultFalse;
            }
            // Where the file was, so that the panel can step through its
            // folder in the next session too. A longer path is left out.
            const std::string path = impulse->path.size() <= kMaxUserIrPathBytes ? impulse->path : std::string();
            if (!out.writeInt32u(static_cast<uint32>(path.size())) ||
                (!path.empty() && out.writeRaw(path.data(), static_cast<TSize>(path.size())) !=
                                      static_cast<TSize>(path.size())))
                return kResultFalse;
        }
        if (!out.writeDouble(panelSizeFactor()))
            return kResultFalse;
    }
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
// The impulse block of a version-3 stream, checked: false when it is cut
// short, out of bounds or not a usable impulse.
bool readUserImpulse(IBStreamer& in, zelvar::userir::ImpulseFile& impulse, bool pathAlwaysThere)
{
    uint32 nameBytes = 0, rate = 0, channels = 0, frames = 0;
    if (!in.readInt32u(nameBytes) || nameBytes > kMaxUserIrNameBytes)
        return false;
    std::string name(nameBytes, '\0');
    if (nameBytes > 0 && in.readRaw(name.data(), static_cast<TSize>(nameBytes)) != static_cast<TSize>(nameBytes))
        return false;
    if (!in.readInt32u(rate) || !in.readInt32u(channels) || !in.readInt32u(frames))
        return false;
    if (rate < static_cast<uint32>(zelvar::userir::kMinSampleRate) ||
        rate > static_cast<uint32>(zelvar::userir::kMaxSampleRate) || channels < 1 || channels > 2 || frames < 1 ||
        static_cast<double>(frames) > zelvar::userir::kMaxSeconds * static_cast<double>(rate))
        return false;
    impulse.name = name;
    impulse.sampleRate = static_cast<int32_t>(rate);
    impulse.fileChannels = static_cast<int32_t>(channels);
    impulse.channels.assign(channels, std::vector<float>(frames));
    std::vector<uint8_t> bytes(static_cast<size_t>(frames) * 4);
    bool audible = false;
    for (std::vector<float>& channel : impulse.channels)
    {
        if (in.readRaw(bytes.data(), static_cast<TSize>(bytes.size())) != static_cast<TSize>(bytes.size()))
            return false;
        for (uint32 i = 0; i < frames; ++i)
        {
            const float x = floatFromLittleEndian(&bytes[4 * static_cast<size_t>(i)]);
            if (!std::isfinite(x))
                return false;
            audible = audible || x != 0.0f;
            channel[i] = x;
        }
    }
    // The file's path follows; a stream that ends right before it has none.
    uint8_t count[4] = {};
    const TSize got = in.readRaw(count, 4);
    if (got == 0 && !pathAlwaysThere)
        return audible;
    const uint32 pathBytes = static_cast<uint32>(count[0]) | static_cast<uint32>(count[1]) << 8 |
                             static_cast<uint32>(count[2]) << 16 | static_cast<uint32>(count[3]) << 24;
    if (got != 4 || pathBytes > kMaxUserIrPathBytes)
        return false;
    impulse.path.assign(pathBytes, '\0');
    if (pathBytes > 0 && in.readRaw(impulse.path.data(), static_cast<TSize>(pathBytes)) != static_cast<TSize>(pathBytes))
        return false;
    return audible;
}

template <typename Sink>
tresult readState(IBStream* state, const CControlList& controls, uint32_t qualities, bool withUserIr, Sink&& sink)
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

    if (withUserIr)
    {
        uint32 on = 0, loaded = 0;
        zelvar::userir::ImpulseFile impulse;
        if (version >= kStateVersionWithUserIr)
        {
            if (!in.readInt32u(on) || on > 1 || !in.readInt32u(loaded) || loaded > 1)
                return kResultFalse;
            if (loaded == 1 && !readUserImpulse(in, impulse, version >= kStateVersionWithPanelSize))
                return kResultFalse;
        }
        sink.userIr(on == 1, loaded == 1 ? &impulse : nullptr);
        double panelSize = 1.0;
        if (version >= kStateVersionWithPanelSize && (!in.readDouble(panelSize) || std::isnan(panelSize)))
            return kResultFalse;
        sink.panelSize(std::clamp(panelSize, Processor::kMinPanelSizeFactor, Processor::kMaxPanelSizeFactor));
    }
    return kResultOk;
}

// Parses `bytes` into `sink`. A version-3 stream is first walked to its
// end without a sink, so that a damaged one changes nothing.
template <typename Sink>
tresult restoreFrom(const std::vector<uint8_t>& bytes, const CControlList& controls, uint32_t qualities,
                    bool withUserIr, Sink&& sink)
{
    auto stream = [&] {
        return owned(new MemoryStream(const_cast<uint8_t*>(bytes.data()), static_cast<TSize>(bytes.size())));
    };
    uint64 version = 0;
    for (size_t i = 0; i < 8 && i < bytes.size(); ++i)
        version |= static_cast<uint64>(bytes[i]) << (8 * i);
    if (version >= kStateVersionWithUserIr)
    {
        struct Nothing
        {
            void control(int32_t, double) {}
            void bypass(bool) {}
            void joystickX(float) {}
            void joystickY(float) {}
            void quality(uint32_t) {}
            void userIr(bool, const zelvar::userir::ImpulseFile*) {}
            void panelSize(double) {}
        };
        IPtr<IBStream> check = stream();
        if (readState(check, controls, qualities, withUserIr, Nothing{}) != kResultOk)
            return kResultFalse;
    }
    IPtr<IBStream> in = stream();
    return readState(in, controls, qualities, withUserIr, std::forward<Sink>(sink));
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
        void userIr(bool on, const zelvar::userir::ImpulseFile* impulse)
        {
            p.userIrOn.store(on);
            if (!p.active.load())
                p.applyUserIrOn();
            // Prepared here, on the thread that restores; the audio thread
            // only takes it over.
            std::string error;
            if (!impulse)
                p.userIrSlot.clear();
            else if (!p.userIrSlot.loadOriginal(*impulse, error))
                p.userIrSlot.clear();
        }
        void panelSize(double factor) { p.setPanelSizeFactor(factor); }
    };
    if (!state)
        return kResultFalse;
    std::vector<uint8_t> bytes;
    if (!readAll(state, bytes))
        return kResultFalse;
    return restoreFrom(bytes, effect->controls(), qualityCount(), effect->acceptsUserImpulse, EffectSink{*this});
}

void Processor::setPanelSizeFactor(double factor)
{
    if (std::isnan(factor))
        return;
    panelSize.store(std::clamp(factor, kMinPanelSizeFactor, kMaxPanelSizeFactor), std::memory_order_relaxed);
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
        void userIr(bool on, const zelvar::userir::ImpulseFile*) { p.setParameterFromPlain(kUserIrId, on ? 1.0 : 0.0); }
        void panelSize(double) {}
    };
    if (!state)
        return kResultFalse;
    std::vector<uint8_t> bytes;
    if (!readAll(state, bytes))
        return kResultFalse;
    const tresult result =
        restoreFrom(bytes, effect->controls(), qualityCount(), effect->acceptsUserImpulse, ParameterSink{*this});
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
