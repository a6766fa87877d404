#pragma once

// An in-process plug-in module for the host tests. Its factory offers:
//   - kSingleCid: a single-component effect (component, processor and
//     controller in one object): output = input * 2 * Gain, reports the block
//     peak as output parameter kPeakId; main and aux stereo inputs.
//   - kSplitCid: a component whose controller is the separate class
//     kSplitControllerCid, built on the SDK's Component and EditControllerEx1,
//     with parameters, a program list and a MIDI mapping.
//   - kOrphanCid: a component naming a controller class the factory lacks.
// Everything the host does to these objects is written to record().

#include <string>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace zelvar::host::test::fake {

extern const Steinberg::FUID kSingleCid;
extern const Steinberg::FUID kSplitCid;
extern const Steinberg::FUID kSplitControllerCid;
extern const Steinberg::FUID kOrphanCid;

constexpr Steinberg::Vst::ParamID kGainId = 0;  // single: gain = 2 * normalized
constexpr Steinberg::Vst::ParamID kPeakId = 1;  // single: output only
constexpr Steinberg::Vst::ParamID kDriveId = 10; // split: 0..24 dB
constexpr Steinberg::Vst::ParamID kModeId = 11;  // split: Clean, Crunch, Lead
constexpr Steinberg::int32 kDriveMidiCc = 7;

struct Record
{
    std::vector<std::string> calls; // lifecycle calls, in order
    int liveObjects = 0;             // fake objects not yet deleted
    bool failComponentInit = false;
    bool failControllerInit = false;

    // What the single-component effect was given.
    Steinberg::FUnknown* initializeContext = nullptr; // when it is an IHostApplication
    std::vector<Steinberg::Vst::SpeakerArrangement> inputArrangements;
    std::vector<Steinberg::Vst::SpeakerArrangement> outputArrangements;
    Steinberg::Vst::ProcessSetup setup{};
    int processCalls = 0;
    Steinberg::int32 lastNumSamples = 0;
    Steinberg::int32 lastInputParameterCount = 0;
    Steinberg::int32 lastEventCount = 0;
    Steinberg::Vst::ProcessContext lastContext{};
};

Record& record();
void resetRecord();

Steinberg::IPluginFactory* PLUGIN_API getFactory();
Steinberg::uint32 factoryRefCount();
// What the host last passed to IPluginFactory3::setHostContext.
Steinberg::FUnknown* factoryHostContext();

// What the single-component effect's editor does when the user turns a knob.
void turnKnob(Steinberg::Vst::IEditController* singleEffect, Steinberg::Vst::ParamID id,
              Steinberg::Vst::ParamValue value);

} // namespace zelvar::host::test::fake
