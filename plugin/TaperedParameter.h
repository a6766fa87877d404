// Host parameters whose plain range is mapped through a non-linear taper:
// LogParameter (audio-taper knobs) and VoltOctaveParameter (frequencies,
// equal steps are equal musical intervals).
#pragma once

#include "public.sdk/source/vst/vstparameters.h"

namespace Sock2VST3 {

// Base of the tapered parameters. Its constructor is protected and sets no default, so only a
// derived class that supplies the mappings can create one.
class TaperedParameter : public Steinberg::Vst::Parameter
{
public:
    void toString(Steinberg::Vst::ParamValue normValue, Steinberg::Vst::String128 string) const override;
    // Returns false when the text does not begin with a finite number; otherwise clamps the result
    // into 0..1.
    bool fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& normValue) const override;

    // These return the range ends exactly as given to the constructor, unchecked and not
    // reordered.
    double getMin() const { return minPlain; }
    double getMax() const { return maxPlain; }

protected:
    TaperedParameter(const Steinberg::Vst::TChar* title, Steinberg::Vst::ParamID tag,
                     const Steinberg::Vst::TChar* units, double minPlain, double maxPlain,
                     Steinberg::int32 stepCount, Steinberg::int32 flags, Steinberg::Vst::UnitID unitId);
    // Derived constructors call this once their mapping is usable.
    void setDefaultPlain(double defaultPlain);

    // The plain range both mappings read; it is set only in the constructor.
    double minPlain;
    double maxPlain;
};

class LogParameter : public TaperedParameter
{
public:
    LogParameter(const Steinberg::Vst::TChar* title, Steinberg::Vst::ParamID tag,
                 const Steinberg::Vst::TChar* units, double minPlain, double maxPlain, double defaultPlain,
                 Steinberg::int32 stepCount = 0, Steinberg::int32 flags = Steinberg::Vst::ParameterInfo::kCanAutomate,
                 Steinberg::Vst::UnitID unitId = Steinberg::Vst::kRootUnitId);

    // A normalized 0 gives minPlain exactly, because LogTaper's linear position is 0 for any x not
    // above 0.
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue normValue) const override;
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;
};

class VoltOctaveParameter : public TaperedParameter
{
public:
    VoltOctaveParameter(const Steinberg::Vst::TChar* title, Steinberg::Vst::ParamID tag,
                        const Steinberg::Vst::TChar* units, double minPlain, double maxPlain, double defaultPlain,
                        Steinberg::int32 stepCount = 0,
                        Steinberg::int32 flags = Steinberg::Vst::ParameterInfo::kCanAutomate,
                        Steinberg::Vst::UnitID unitId = Steinberg::Vst::kRootUnitId);

    // The mapping is computed in float from the range ends, so equal normalized steps give equal
    // ratios of plain value, within the fast approximations' error.
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue normValue) const override;
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;
};

} // namespace Sock2VST3
