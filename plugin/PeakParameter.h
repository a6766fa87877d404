// Read-only meter parameter: the normalized value is a linear peak level,
// shown to the user in decibels.
#pragma once

#include "public.sdk/source/vst/vstparameters.h"

namespace Sock2VST3 {

class PeakParameter : public Steinberg::Vst::Parameter
{
public:
    PeakParameter(Steinberg::int32 flags, Steinberg::Vst::ParamID id, const Steinberg::Vst::TChar* title);

    void toString(Steinberg::Vst::ParamValue normValue, Steinberg::Vst::String128 string) const override;
    bool fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& normValue) const override;
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue normValue) const override;
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;

    // The display text in UTF-8: "%.3f" dB above 0.0001, else "-∞".
    static void formatLevel(double normValue, char* text, int size);
};

} // namespace Sock2VST3
