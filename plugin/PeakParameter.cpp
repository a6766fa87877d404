/*
 * A read-only meter parameter whose normalized and plain values are the same number. It is
 * formatted as decibels for display and never parsed from text.
 */
#include "plugin/PeakParameter.h"

#include "plugin/Utf16.h"

#include "pluginterfaces/base/ustring.h"

#include <cmath>
#include <cstdio>

namespace Sock2VST3 {

using namespace Steinberg;
using namespace Steinberg::Vst;

PeakParameter::PeakParameter(int32 flags, ParamID id, const TChar* title)
{
    UString(info.title, str16BufferSize(String128)).assign(title);
    info.flags = flags;
    info.id = id;
    info.stepCount = 0;
    // The parameter is read-only and continuous (stepCount 0). The processor sets the meter's live
    // value, so this default only covers what is shown before that.
    info.defaultNormalizedValue = 0.5;
    info.unitId = kRootUnitId;
    valueNormalized = info.defaultNormalizedValue;
}

void PeakParameter::formatLevel(double normValue, char* text, int size)
{
    if (normValue > 0.0001)
    {
        // For example, 0.5 gives -6.021 and 1.0 gives 0.000. The 0.0001 floor is -80 dB, so zero
        // and quieter levels never reach log10.
        const float db = 20.0f * std::log10(static_cast<float>(normValue));
        std::snprintf(text, static_cast<size_t>(size), "%.3f", static_cast<double>(db));
    }
    else
    {
        // Also taken for NaN, which compares false above.
        std::snprintf(text, static_cast<size_t>(size), "-\xE2\x88\x9E");
    }
}

void PeakParameter::toString(ParamValue normValue, String128 string) const
{
    char text[64];
    formatLevel(normValue, text, sizeof text);
    utf8ToUtf16(text, string, 128);
}

bool PeakParameter::fromString(const TChar*, ParamValue&) const
{
    // Refusing all text keeps a host from typing a level into a meter.
    return false;
}

ParamValue PeakParameter::toPlain(ParamValue normValue) const
{
    return normValue;
}

ParamValue PeakParameter::toNormalized(ParamValue plainValue) const
{
    return plainValue;
}

} // namespace Sock2VST3
