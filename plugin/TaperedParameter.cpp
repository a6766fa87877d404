/*
 * Implements the tapered host parameters. The base fills the SDK's ParameterInfo and stores the
 * plain range. It formats and parses texts in plain units through whatever toPlain and
 * toNormalized the derived class supplies. LogParameter and VoltOctaveParameter forward both
 * mappings to the matching taper with their own range. Each sets its default only after the base
 * is built, because a virtual call made inside the base constructor would not reach the derived
 * mapping.
 */
#include "plugin/TaperedParameter.h"

#include "plugin/Tapers.h"
#include "plugin/Utf16.h"

#include "pluginterfaces/base/ustring.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Sock2VST3 {

using namespace Steinberg;
using namespace Steinberg::Vst;

TaperedParameter::TaperedParameter(const TChar* title, ParamID tag, const TChar* units, double minValue,
                                   double maxValue, int32 stepCount, int32 flags, UnitID unitId)
: minPlain(minValue), maxPlain(maxValue)
{
    // The title goes into info's fixed 128-unit buffer; a null units pointer leaves info.units
    // untouched.
    UString(info.title, str16BufferSize(String128)).assign(title);
    if (units)
        UString(info.units, str16BufferSize(String128)).assign(units);
    info.id = tag;
    info.stepCount = stepCount;
    info.flags = flags;
    info.unitId = unitId;
}

void TaperedParameter::setDefaultPlain(double defaultPlain)
{
    // The one normalized value serves as both the default the host is told and the current value.
    info.defaultNormalizedValue = valueNormalized = toNormalized(defaultPlain);
}

void TaperedParameter::toString(ParamValue normValue, String128 string) const
{
    char text[128];
    // Precision is clamped to 0..16 digits; with precision 2, a plain value of 1000.0 shows as
    // "1000.00", with no unit text appended.
    std::snprintf(text, sizeof text, "%.*f", precision < 0 ? 0 : (precision > 16 ? 16 : precision),
                  toPlain(normValue));
    // String128 holds 128 UTF-16 units, so the conversion is capped there.
    utf8ToUtf16(text, string, 128);
}

bool TaperedParameter::fromString(const TChar* string, ParamValue& normValue) const
{
    // strtod skips leading spaces and stops at the first character it cannot read, so "440 Hz"
    // parses as 440.
    const std::string text = utf16ToUtf8(string, 128);
    const char* begin = text.c_str();
    char* end = nullptr;
    const double plain = std::strtod(begin, &end);
    // This refuses text with no leading number, and also "inf" or "nan", which strtod would
    // otherwise accept.
    if (end == begin || !std::isfinite(plain))
        return false;
    const double normalized = toNormalized(plain);
    // A NaN coming back from the mapping is refused as well, so the host never receives one.
    if (std::isnan(normalized))
        return false;
    // Text beyond the range selects the nearest end, as a knob would.
    normValue = normalized < 0.0 ? 0.0 : (normalized > 1.0 ? 1.0 : normalized);
    return true;
}

LogParameter::LogParameter(const TChar* title, ParamID tag, const TChar* units, double minValue, double maxValue,
                           double defaultPlain, int32 stepCount, int32 flags, UnitID unitId)
: TaperedParameter(title, tag, units, minValue, maxValue, stepCount, flags, unitId)
{
    // Set here rather than in the base, once this class's toNormalized is the one a call reaches.
    setDefaultPlain(defaultPlain);
}

ParamValue LogParameter::toPlain(ParamValue normValue) const
{
    // Both mappings use the shared LogTaper definition, so texts match the values the processor
    // derives from it.
    return LogTaper::toPlain(normValue, minPlain, maxPlain);
}

ParamValue LogParameter::toNormalized(ParamValue plainValue) const
{
    return LogTaper::toNormalized(plainValue, minPlain, maxPlain);
}

VoltOctaveParameter::VoltOctaveParameter(const TChar* title, ParamID tag, const TChar* units, double minValue,
                                         double maxValue, double defaultPlain, int32 stepCount, int32 flags,
                                         UnitID unitId)
: TaperedParameter(title, tag, units, minValue, maxValue, stepCount, flags, unitId)
{
    setDefaultPlain(defaultPlain);
}

ParamValue VoltOctaveParameter::toPlain(ParamValue normValue) const
{
    // Same shared-definition rule as LogParameter, with VoltOctaveTaper.
    return VoltOctaveTaper::toPlain(normValue, minPlain, maxPlain);
}

ParamValue VoltOctaveParameter::toNormalized(ParamValue plainValue) const
{
    return VoltOctaveTaper::toNormalized(plainValue, minPlain, maxPlain);
}

} // namespace Sock2VST3
