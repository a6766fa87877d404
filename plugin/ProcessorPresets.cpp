// Factory presets: the units, the program list "Presets" with its
// program-change parameter, and loading a preset into the effect and the
// host parameters when the host picks a program.
#include "plugin/ParameterIds.h"
#include "plugin/Processor.h"
#include "plugin/Tapers.h"
#include "plugin/Utf16.h"

#include "pluginterfaces/base/ustring.h"

#include <algorithm>
#include <cmath>

namespace Sock2VST3 {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {
constexpr UnitID kRootUnitIdOfPanel = 1;  // "RootUnit"
constexpr UnitID kPresetsUnitId = 0;      // "PresetsUnit", where every parameter lives
// The program list shares its id with the program-change parameter.
constexpr ProgramListID kPresetListId = kProgramChangeId;
} // namespace

void Processor::createUnitsAndPresets()
{
    // The slot map is rebuilt here: program i loads preset slot programSlots[i], so names in slots
    // 0 and 2 with slot 1 empty give {0, 2}, and program 1 loads slot 2.
    programSlots.clear();
    addUnit(new Unit(STR16("RootUnit"), kRootUnitIdOfPanel, 0, kNoProgramListId));
    if (!effect)
        return;
    for (int32_t slot = 0; slot < CPlugIn::kPresetSlots; ++slot)
    {
        const char* name = effect->presetNames[slot];
        if (name && name[0] != 0)
            programSlots.push_back(slot);
    }
    // With no named preset, neither the presets unit nor the program-change parameter exists, so
    // getProgramListCount reports 0.
    if (programSlots.empty())
        return;

    // The presets unit is the top of the tree: it holds the program list
    // hosts show in their preset menus, and every parameter's unit 0.
    addUnit(new Unit(STR16("PresetsUnit"), kPresetsUnitId, kNoParentUnitId, kPresetListId));
    // One string per entry of programSlots, in the same order, so the parameter's step index
    // equals the program index.
    auto* programs = new StringListParameter(STR16("Factory Presets"), kProgramChangeId, nullptr,
                                             ParameterInfo::kIsList | ParameterInfo::kIsProgramChange,
                                             kPresetsUnitId);
    for (const int32_t slot : programSlots)
    {
        String128 name{};
        utf8ToUtf16(effect->presetNames[slot], name, 128);
        programs->appendString(name);
    }
    parameters.addParameter(programs);
}

tresult PLUGIN_API Processor::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    // The base looks the unit up with a checked access that throws for an
    // index past the end; no exception may reach the host.
    if (unitIndex < 0 || unitIndex >= getUnitCount())
        return kResultFalse;
    return SingleComponentEffect::getUnitInfo(unitIndex, info);
}

int32 PLUGIN_API Processor::getProgramListCount()
{
    return getParameterObject(kProgramChangeId) ? 1 : 0;
}

tresult PLUGIN_API Processor::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
{
    Parameter* programs = getParameterObject(kProgramChangeId);
    if (listIndex != 0 || !programs)
        return kResultFalse;
    info.id = kPresetListId;
    UString(info.name, str16BufferSize(String128)).assign(STR16("Presets"));
    // The plain value at normalized 1.0 is the last list index: three presets give step count 2,
    // plain 2, and a count of 3.
    info.programCount = static_cast<int32>(programs->toPlain(1.0)) + 1;
    return kResultOk;
}

tresult PLUGIN_API Processor::getProgramName(ProgramListID listId, int32 programIndex, String128 name)
{
    Parameter* programs = getParameterObject(kProgramChangeId);
    if (listId != kPresetListId || !programs || !name || programIndex < 0 ||
        programIndex >= static_cast<int32>(programSlots.size()))
        return kResultFalse;
    // The program's name is the list string at its normalized index.
    programs->toString(programs->toNormalized(programIndex), name);
    return kResultOk;
}

// Program info, pitch names, bus units and unit program data are not offered; each of these
// queries returns kResultFalse.
tresult PLUGIN_API Processor::getProgramInfo(ProgramListID, int32, Vst::CString, String128)
{
    return kResultFalse;
}

tresult PLUGIN_API Processor::hasProgramPitchNames(ProgramListID, int32)
{
    return kResultFalse;
}

tresult PLUGIN_API Processor::getProgramPitchName(ProgramListID, int32, int16, String128)
{
    return kResultFalse;
}

tresult PLUGIN_API Processor::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&)
{
    return kResultFalse;
}

tresult PLUGIN_API Processor::setUnitProgramData(int32, int32, IBStream*)
{
    return kResultFalse;
}

void Processor::notifyEditor(ParamID id, double value)
{
    // A fresh message each time, not the shared editorMessage; the caller must have an effect,
    // since it is not checked here.
    CEditorMessage message;
    message.messageCode = kParameterChanged;
    message.parameterId = static_cast<int32_t>(id);
    message.parameterValue = value;
    effect->handleEditorMessage(message);
}

void Processor::loadProgram(int32_t program)
{
    if (program < 0 || program >= static_cast<int32_t>(programSlots.size()))
        return;
    const int32_t slot = programSlots[static_cast<size_t>(program)];

    int32_t position = 0;
    // A control's position in the effect's list is both its index for writeControlNormalized and
    // its host ParamID.
    for (CControlListEntry* entry = effect->controls().head(); entry; entry = entry->next, ++position)
    {
        const CControlDescriptor& d = entry->descriptor;
        // Meters have no range and take no preset value.
        if (d.isMeter())
            continue;
        const float stored = static_cast<float>(d.presetValues[slot]);
        // u is the linear position in the range and goes to the effect; h is what the host
        // parameter holds. With min 0, max 10 and stored 5, u is 0.5; on a log scale h = (10^0.5 −
        // 1)/9 ≈ 0.24.
        const float u = (stored - d.minValue) / (d.maxValue - d.minValue);
        float h = u;
        if (d.logScale)
            h = (std::pow(10.0f, u) - 1.0f) / 9.0f;
        else if (d.voltOctave)
            h = static_cast<float>(VoltOctaveTaper::toNormalized(stored, d.minValue, d.maxValue));
        // A range of zero width with the stored value at its bottom gives 0/0, a NaN, and the
        // control is left untouched.
        if (std::isnan(u) || std::isnan(h))
            continue;
        writeControlNormalized(position, u);
        const auto id = static_cast<ParamID>(position);
        // Controls without a host parameter change in the effect only; the editor hears the value
        // the parameter ended up with.
        if (getParameterObject(id))
        {
            SingleComponentEffect::setParamNormalized(id, std::clamp(static_cast<double>(h), 0.0, 1.0));
            notifyEditor(id, getParamNormalized(id));
        }
    }

    const double a = effect->joystickX.presetValues[slot];
    const double b = effect->joystickY.presetValues[slot];
    // Stored joystick values are turned 45 degrees and scaled: a = 1, b = 0 gives x ≈ y ≈ 0.5,
    // which the parameters hold as 0.75.
    const double x = (a - b) / 1.41421356 / 1.414;
    const double y = (b + a) / 1.41421356 / 1.414;
    writeJoystickX(static_cast<float>(x));
    SingleComponentEffect::setParamNormalized(kJoystickXId, x * 0.5 + 0.5);
    notifyEditor(kJoystickXId, getParamNormalized(kJoystickXId));
    writeJoystickY(static_cast<float>(y));
    SingleComponentEffect::setParamNormalized(kJoystickYId, y * 0.5 + 0.5);
    notifyEditor(kJoystickYId, getParamNormalized(kJoystickYId));

    // The host is told that all parameter values changed; applyLinkedChanges then recomputes the
    // linked controls from the new values and reports each one through performEdit.
    if (componentHandler)
        componentHandler->restartComponent(kParamValuesChanged);
    applyLinkedChanges();
}

} // namespace Sock2VST3
