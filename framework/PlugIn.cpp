#include "framework/PlugIn.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr double kSqrt2 = 1.41421356;

// The float-to-integer conversion is undefined for NaN and for anything the
// target type cannot hold, and a value can come from a host, a preset or a
// saved state, so whole numbers are saturated before they are converted.
bool wholeToInt(double whole, int32_t& result)
{
    if (std::isnan(whole))
        return false;
    if (whole <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        result = std::numeric_limits<int32_t>::min();
    else if (whole >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        result = std::numeric_limits<int32_t>::max();
    else
        result = static_cast<int32_t>(whole);
    return true;
}

bool wholeToIndex(double whole, uint32_t& result)
{
    if (std::isnan(whole))
        return false;
    if (whole <= 0.0)
        result = 0;
    else if (whole >= static_cast<double>(std::numeric_limits<uint32_t>::max()))
        result = std::numeric_limits<uint32_t>::max();
    else
        result = static_cast<uint32_t>(whole);
    return true;
}

// Plain values for integer and enumeration controls are held to the declared
// range; the range may be declared either way round.
float clampToRange(const CControlDescriptor& descriptor, float plain)
{
    const float low = std::min(descriptor.minValue, descriptor.maxValue);
    const float high = std::max(descriptor.minValue, descriptor.maxValue);
    if (plain < low)
        plain = low;
    if (plain > high)
        plain = high;
    return plain;
}

double roundHalfUp(float plain)
{
    return std::floor(static_cast<double>(plain) + 0.5);
}

// Starts the smoother at rest on the value, so the first step does not glide.
void restSmoother(CControlDescriptor& descriptor, double value)
{
    const float narrowed = static_cast<float>(value);
    descriptor.smoothTarget = narrowed;
    descriptor.smoothState = narrowed;
    descriptor.smoothLast = narrowed;
    descriptor.smoothStated = value;
    descriptor.smoothLastd = value;
}

void smoothAxis(CControlDescriptor& axis)
{
    const float y = axis.smoothTarget * axis.smoothB + axis.smoothState * axis.smoothA;
    axis.smoothState = y;
    if (y != axis.smoothLast)
    {
        axis.smoothLast = y;
        axis.axisPosition = y;
    }
    else
    {
        axis.axisPosition = axis.smoothTarget;
    }
}

} // namespace

CPlugIn::CPlugIn()
{
    joystickX.setName("MIDI JS X");
    joystickY.setName("MIDI JS Y");
}

CPlugIn::~CPlugIn()
{
    delete[] controlIndex;
    controlIndex = nullptr;
    controlCount = 0;
    smoothedControls.clear();
    controlList.clear();
}

// ---- virtual operations ----

bool CPlugIn::prepareStream()
{
    collectSmoothedControls();
    for (int32_t position = 0; controlIndex != nullptr && position < controlCount; ++position)
    {
        CControlDescriptor* descriptor = controlIndex[position];
        if (descriptor == nullptr || !descriptor->smooth)
            continue;
        if (descriptor->dataType == kDataFloat && descriptor->floatVar != nullptr)
        {
            prepareSmoother(*descriptor);
            restSmoother(*descriptor, static_cast<double>(*descriptor->floatVar));
        }
        else if (descriptor->dataType == kDataDouble && descriptor->doubleVar != nullptr)
        {
            prepareSmoother(*descriptor);
            restSmoother(*descriptor, *descriptor->doubleVar);
        }
    }

    for (CControlDescriptor* axis : {&joystickX, &joystickY})
    {
        if (!axis->smooth)
            continue;
        prepareSmoother(*axis);
        restSmoother(*axis, static_cast<double>(axis->axisPosition));
    }
    return true;
}

bool CPlugIn::processFrame(const float* input, float* output, int32_t numInputs, int32_t numOutputs)
{
    return true;
}

bool CPlugIn::processFrameRun(const float* const* inputs, float* const* outputs, int32_t channels, int32_t frames)
{
    float in[2] = {0.0f, 0.0f};
    float out[2] = {0.0f, 0.0f};
    const int32_t used = channels == 2 ? 2 : 1;
    for (int32_t i = 0; i < frames; ++i)
    {
        for (int32_t c = 0; c < used; ++c)
            in[c] = inputs[c][i];
        processFrame(in, out, channels, channels);
        for (int32_t c = 0; c < used; ++c)
            outputs[c][i] = out[c];
    }
    return true;
}

bool CPlugIn::onControlChange(uint32_t controlId)
{
    return true;
}

void CPlugIn::referenceImpulses(double, std::vector<std::vector<double>>& impulses)
{
    impulses.clear();
}

CUserImpulse* CPlugIn::buildUserImpulse(const CUserImpulseChannels&)
{
    return nullptr;
}

bool CPlugIn::offerUserImpulse(CUserImpulse*, bool)
{
    return false;
}

CUserImpulse* CPlugIn::takeRetiredUserImpulse()
{
    return nullptr;
}

void CPlugIn::setUserImpulseOn(bool)
{
}

bool CPlugIn::postCreate()
{
    return true;
}

bool CPlugIn::onJoystickMix(float weightA, float weightB, float weightC, float weightD, float axisOutput1,
                            float axisOutput2)
{
    return true;
}

bool CPlugIn::processInterleavedBlock(const float* input, float* output, int32_t numChannels, int32_t numFrames)
{
    return true;
}

bool CPlugIn::processBlock(float** inputs, float** outputs, int32_t numChannels, int32_t numFrames)
{
    return true;
}

bool CPlugIn::noteOn(uint8_t channel, uint8_t note, uint8_t velocity)
{
    return true;
}

bool CPlugIn::noteOff(uint8_t channel, uint8_t note, uint8_t velocity, bool allNotesOff)
{
    return true;
}

bool CPlugIn::modWheel(uint8_t channel, uint8_t value)
{
    return true;
}

bool CPlugIn::pitchBend(uint8_t channel, int32_t value, float normalized)
{
    return true;
}

bool CPlugIn::midiClock()
{
    return true;
}

bool CPlugIn::midiMessage(uint8_t channel, uint8_t status, uint8_t data1, uint8_t data2)
{
    return true;
}

bool CPlugIn::buildControlTable()
{
    return true;
}

bool CPlugIn::handleHostMessage(int32_t messageType, const CHostMessage* message)
{
    if (messageType == kHostMessageHostInfo && message != nullptr && message->payload != nullptr)
        hostInformation = *static_cast<const CHostInfo*>(message->payload);
    // The MIDI event list (kHostMessageMidiEvents) is for effects that read
    // events themselves; the base has no use for it.
    return true;
}

bool CPlugIn::collectLinkedChanges(uint32_t controlId, float plainValue, CLinkedChange*& list, bool flag)
{
    return false;
}

void CPlugIn::freeLinkedChanges(CLinkedChange*& list)
{
    while (list != nullptr)
    {
        CLinkedChange* next = list->next;
        delete list;
        list = next;
    }
}

void* CPlugIn::handleEditorMessage(CEditorMessage& message)
{
    return nullptr;
}

bool CPlugIn::processSidechain(const CSidechainInfo& sidechain)
{
    return true;
}

bool CPlugIn::reservedOperation()
{
    return true;
}

bool CPlugIn::setQuality(uint32_t quality)
{
    return false;
}

// ---- control values ----

void CPlugIn::setControlNormalized(int32_t position, float value, bool applyNow)
{
    CControlDescriptor* descriptor = controlAt(position);
    // A NaN would otherwise become a NaN plain value, and an index from it
    // or from a value far outside 0..1 would be undefined.
    if (descriptor == nullptr || std::isnan(value))
        return;
    value = std::min(std::max(value, 0.0f), 1.0f);

    const float plain = (descriptor->maxValue - descriptor->minValue) * value + descriptor->minValue;
    if (std::isnan(plain)) // only from a range with an infinite or NaN end
        return;

    switch (descriptor->dataType)
    {
    case kDataInt:
    {
        int32_t whole = 0;
        if (descriptor->intVar == nullptr || !wholeToInt(roundHalfUp(plain), whole))
            return;
        *descriptor->intVar = whole;
        onControlChange(descriptor->controlId);
        return;
    }
    case kDataFloat:
        if (descriptor->floatVar == nullptr)
            return;
        if (descriptor->smooth && !applyNow)
        {
            descriptor->smoothTarget = plain;
        }
        else
        {
            *descriptor->floatVar = plain;
            // Without this the next smoothing step would carry the variable
            // straight back toward the old target.
            if (descriptor->smooth)
                restSmoother(*descriptor, static_cast<double>(plain));
        }
        onControlChange(descriptor->controlId);
        return;
    case kDataDouble:
        if (descriptor->doubleVar == nullptr)
            return;
        if (descriptor->smooth && !applyNow)
        {
            descriptor->smoothTarget = plain;
        }
        else
        {
            *descriptor->doubleVar = static_cast<double>(plain);
            if (descriptor->smooth)
                restSmoother(*descriptor, static_cast<double>(plain));
        }
        onControlChange(descriptor->controlId);
        return;
    case kDataEnum:
    {
        uint32_t index = 0;
        if (descriptor->enumVar == nullptr || !wholeToIndex(roundHalfUp(plain), index))
            return;
        // Enumerations often switch whole designs, so an unchanged index is
        // not reported again.
        if (*descriptor->enumVar != index)
        {
            *descriptor->enumVar = index;
            onControlChange(descriptor->controlId);
        }
        return;
    }
    default:
        return;
    }
}

void CPlugIn::setControlPlain(int32_t position, float value)
{
    CControlDescriptor* descriptor = controlAt(position);
    if (descriptor == nullptr || std::isnan(value))
        return;

    switch (descriptor->dataType)
    {
    case kDataInt:
    {
        // A plain value arrives from a saved state as the integer itself
        // converted to float, so it is taken whole (truncated toward zero)
        // rather than rounded like a normalized host value.
        int32_t whole = 0;
        if (descriptor->intVar == nullptr ||
            !wholeToInt(std::trunc(static_cast<double>(clampToRange(*descriptor, value))), whole))
            return;
        *descriptor->intVar = whole;
        onControlChange(descriptor->controlId);
        return;
    }
    case kDataFloat:
        if (descriptor->floatVar == nullptr)
            return;
        if (descriptor->smooth)
            descriptor->smoothTarget = value;
        else
            *descriptor->floatVar = value;
        onControlChange(descriptor->controlId);
        return;
    case kDataDouble:
        if (descriptor->doubleVar == nullptr)
            return;
        if (descriptor->smooth)
            descriptor->smoothTarget = value;
        else
            *descriptor->doubleVar = static_cast<double>(value);
        onControlChange(descriptor->controlId);
        return;
    case kDataEnum:
    {
        uint32_t index = 0;
        if (descriptor->enumVar == nullptr || !wholeToIndex(roundHalfUp(clampToRange(*descriptor, value)), index))
            return;
        if (*descriptor->enumVar != index)
        {
            *descriptor->enumVar = index;
            onControlChange(descriptor->controlId);
        }
        return;
    }
    default:
        return;
    }
}

float CPlugIn::getControlValue(int32_t position) const
{
    const CControlDescriptor* descriptor = controlAt(position);
    if (descriptor == nullptr)
        return 0.0f;
    switch (descriptor->dataType)
    {
    case kDataInt:
        return descriptor->intVar != nullptr ? static_cast<float>(*descriptor->intVar) : 0.0f;
    case kDataFloat:
        return descriptor->floatVar != nullptr ? *descriptor->floatVar : 0.0f;
    case kDataDouble:
        return descriptor->doubleVar != nullptr ? static_cast<float>(*descriptor->doubleVar) : 0.0f;
    case kDataEnum:
        return descriptor->enumVar != nullptr ? static_cast<float>(*descriptor->enumVar) : 0.0f;
    default:
        return 0.0f;
    }
}

void CPlugIn::collectSmoothedControls()
{
    smoothedControls.clear();
    for (int32_t position = 0; controlIndex != nullptr && position < controlCount; ++position)
        if (controlIndex[position] != nullptr && controlIndex[position]->smooth)
            smoothedControls.push_back(controlIndex[position]);
}

void CPlugIn::smoothControls()
{
    for (CControlDescriptor* descriptor : smoothedControls)
    {
        if (!descriptor->smooth)
            continue;

        // Once the one-pole output stops moving in the working precision it
        // may sit a few steps short of the target; the variable then takes
        // the target itself, quietly, since the effect already heard about
        // a value that close.
        if (descriptor->dataType == kDataFloat && descriptor->floatVar != nullptr)
        {
            const float y = descriptor->smoothTarget * descriptor->smoothB + descriptor->smoothState * descriptor->smoothA;
            descriptor->smoothState = y;
            if (y == descriptor->smoothLast)
            {
                *descriptor->floatVar = descriptor->smoothTarget;
            }
            else
            {
                descriptor->smoothLast = y;
                *descriptor->floatVar = y;
                onControlChange(descriptor->controlId);
            }
        }
        else if (descriptor->dataType == kDataDouble && descriptor->doubleVar != nullptr)
        {
            const double target = static_cast<double>(descriptor->smoothTarget);
            const double y = target * descriptor->smoothBd + descriptor->smoothStated * descriptor->smoothAd;
            descriptor->smoothStated = y;
            if (y == descriptor->smoothLastd)
            {
                *descriptor->doubleVar = target;
            }
            else
            {
                descriptor->smoothLastd = y;
                *descriptor->doubleVar = y;
                onControlChange(descriptor->controlId);
            }
        }
    }

    // Each axis glides only when it is smoothed itself: an unsmoothed axis
    // has no coefficients, and running them would pin it to a stale target.
    // Either axis being smoothed keeps the mix coming on every sample, or a
    // smoothed Y axis behind an unsmoothed X axis would never move.
    if (joystickX.smooth || joystickY.smooth)
    {
        if (joystickX.smooth)
            smoothAxis(joystickX);
        if (joystickY.smooth)
            smoothAxis(joystickY);
        mixJoystick();
    }
}

bool CPlugIn::controlsAtRest() const
{
    if (joystickX.smooth || joystickY.smooth)
        return false;
    for (const CControlDescriptor* descriptor : smoothedControls)
    {
        if (!descriptor->smooth)
            continue;
        // The step smoothControls would take, and whether it would write
        // anything new (a NaN never counts as at rest).
        if (descriptor->dataType == kDataFloat && descriptor->floatVar != nullptr)
        {
            const float y = descriptor->smoothTarget * descriptor->smoothB + descriptor->smoothState * descriptor->smoothA;
            if (!(y == descriptor->smoothLast && *descriptor->floatVar == descriptor->smoothTarget))
                return false;
        }
        else if (descriptor->dataType == kDataDouble && descriptor->doubleVar != nullptr)
        {
            const double target = static_cast<double>(descriptor->smoothTarget);
            const double y = target * descriptor->smoothBd + descriptor->smoothStated * descriptor->smoothAd;
            if (!(y == descriptor->smoothLastd && *descriptor->doubleVar == target))
                return false;
        }
    }
    return true;
}

void CPlugIn::prepareSmoother(CControlDescriptor& descriptor)
{
    const float samples = static_cast<float>(sampleRate) * descriptor.smoothTimeMs * 0.001f;
    const float a = std::exp(-kTwoPi / samples);
    const float b = 1.0f - a;
    descriptor.smoothA = a;
    descriptor.smoothB = b;
    descriptor.smoothAd = static_cast<double>(a);
    descriptor.smoothBd = static_cast<double>(b);
}

// ---- vector joystick ----

void CPlugIn::setJoystickX(float x, bool flag)
{
    if (joystickX.smooth)
        joystickX.smoothTarget = x;
    else
        joystickX.axisPosition = x;
    joystickX.axisFlag = flag;
    // A smoothed joystick reports its mix from the smoothing step.
    if (!joystickX.smooth)
        mixJoystick();
}

void CPlugIn::setJoystickY(float y, bool flag)
{
    if (joystickY.smooth)
        joystickY.smoothTarget = y;
    else
        joystickY.axisPosition = y;
    joystickY.axisFlag = flag;
    if (!joystickX.smooth)
        mixJoystick();
}

CJoystickPosition CPlugIn::getJoystick() const
{
    CJoystickPosition position;
    position.x = joystickX.axisPosition;
    position.y = joystickY.axisPosition;
    return position;
}

CJoystickMix CPlugIn::computeJoystickMix(float x, float y, bool flag)
{
    const double dx = static_cast<double>(x);
    const double dy = static_cast<double>(y);
    CJoystickMix mix;

    // The flag names the frame of x and y: true for the square frame of the
    // host's two joystick parameters, false for the frame along its diagonals.
    double u = dx;
    double v = dy;
    if (!flag)
    {
        u = ((dx - dy) / kSqrt2) / kSqrt2;
        v = ((dx + dy) / kSqrt2) / kSqrt2;
    }
    mix.axisOutput1 = (u + 1.0) * 0.5;
    mix.axisOutput2 = (v + 1.0) * 0.5;

    double p = dx;
    double q = dy;
    if (flag)
    {
        p = (dx * kSqrt2 + dy * kSqrt2) / kSqrt2;
        q = (dy * kSqrt2 - dx * kSqrt2) / kSqrt2;
    }
    const double cornerP = std::clamp(p * 127.0, -128.0, 127.0) + 127.0;
    const double cornerQ = std::clamp(q * 127.0, -128.0, 127.0) + 127.0;

    if (cornerP == 127.0 && cornerQ == 127.0)
    {
        mix.weightA = mix.weightB = mix.weightC = mix.weightD = 0.25;
        return mix;
    }

    // Bilinear corner weights over the 0..254 square, in percent (254 * 254 / 100
    // is about 645); A takes whatever B, C and D leave of the whole.
    double wB = cornerP * cornerQ / 645.0;
    double wC = (255.0 - cornerQ) * cornerP / 645.0;
    double wD = (255.0 - cornerP) * (255.0 - cornerQ) / 645.0;
    const double wA = (100.0 - wB - wC - wD) / 100.0;
    wB /= 100.0;
    wC /= 100.0;
    wD /= 100.0;

    mix.weightA = std::clamp(wA, 0.0, 1.0);
    mix.weightB = std::clamp(wB, 0.0, 1.0);
    mix.weightC = std::clamp(wC, 0.0, 1.0);
    mix.weightD = std::clamp(wD, 0.0, 1.0);
    return mix;
}

void CPlugIn::mixJoystick()
{
    const CJoystickMix mix = computeJoystickMix(joystickX.axisPosition, joystickY.axisPosition, joystickX.axisFlag);
    onJoystickMix(static_cast<float>(mix.weightA), static_cast<float>(mix.weightB), static_cast<float>(mix.weightC),
                  static_cast<float>(mix.weightD), static_cast<float>(mix.axisOutput1),
                  static_cast<float>(mix.axisOutput2));
}

// ---- control list ----

void CPlugIn::buildControlIndex()
{
    delete[] controlIndex;
    controlIndex = nullptr;
    controlCount = 0;
    smoothedControls.clear();

    const int32_t entries = controlList.count();
    if (entries <= 0)
        return;
    controlIndex = new CControlDescriptor*[static_cast<size_t>(entries)];
    for (CControlListEntry* entry = controlList.head(); entry != nullptr && controlCount < entries;
         entry = entry->next)
        controlIndex[controlCount++] = &entry->descriptor;
    collectSmoothedControls();
}

CControlDescriptor* CPlugIn::controlAt(int32_t position) const
{
    if (controlIndex == nullptr || position < 0 || position >= controlCount)
        return nullptr;
    return controlIndex[position];
}
