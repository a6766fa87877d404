/*
 * Adapts the stock VST3 editor to a CPlugIn effect. It keeps a copy of the effect's control list
 * so that linked controls can be found by position. It answers the knob mode and the stored panel
 * scale. On each timer tick it first drives the user-IR panel and the registered idle clients,
 * then pings the controller. When a control changes, it asks the effect which other controls
 * follow it and edits each of those parameters as well. setPlugIn must run before edits for linked
 * changes to reach any parameter.
 */
#include "editor/VST3EditorKV.h"

#include "editor/PanelSizeStore.h"
#include "editor/UserIrPanel.h"

#include "framework/PlugIn.h"
#include "vstgui/lib/CFrame.h"
#include "vstgui/lib/controls/CControl.h"

#include "public.sdk/source/vst/vsteditcontroller.h"

#include <algorithm>

using namespace VSTGUI;

namespace Sock2VST3 {

VST3EditorKV::VST3EditorKV(Steinberg::Vst::EditController* editController, const std::string& panelTemplate,
                           const std::string& descriptionFile)
    : VST3Editor(editController, panelTemplate, descriptionFile)
{
    setIdleRate(kIdleRateMs);
}

VST3EditorKV::~VST3EditorKV() = default;

void VST3EditorKV::setPlugIn(CPlugIn* effect)
{
    plugIn = effect;
    // Cleared first, so a null effect leaves an empty copy and linked changes then find nothing.
    controlListCopy.clear();
    if (!effect)
        return;
    for (CControlListEntry* entry = effect->controls().head(); entry; entry = entry->next)
        controlListCopy.append(entry->descriptor);
}

int32 VST3EditorKV::getKnobMode() const
{
    if (knobMode >= 0 && knobMode <= 2)
        return knobMode;
    if (knobMode == 3)
    {
        const int32 host = Steinberg::Vst::EditController::getHostKnobMode();
        // Mode 3 follows the host: 0 and 1 pass through, and any other host answer becomes 2, as
        // do out-of-range settings.
        return host == 0 || host == 1 ? host : 2;
    }
    return 2;
}

bool VST3EditorKV::beforeSizeChange(const CRect&, const CRect&)
{
    // Every proposed size is accepted.
    return true;
}

double VST3EditorKV::getStoredUserScale() const
{
    // Without a store the panel opens at scale 1.
    return sizeStore ? sizeStore->panelSizeFactor() : 1.0;
}

void VST3EditorKV::storeUserScale(double userScale)
{
    if (sizeStore)
        sizeStore->setPanelSizeFactor(userScale);
}

CMessageResult VST3EditorKV::notify(CBaseObject* sender, IdStringPtr message)
{
    Steinberg::Vst::EditController* ec = getController();
    if (message == kMsgTimer && userIrPanel)
        userIrPanel->idleImpulse();
    if (message == kMsgTimer)
    {
        // A client may leave the list while it is called.
        const std::vector<IEditorIdleClient*> clients = idleClients;
        for (IEditorIdleClient* client : clients)
            if (std::find(idleClients.begin(), idleClients.end(), client) != idleClients.end())
                client->onEditorIdle();
    }
    if (message == kMsgTimer && ec)
    {
        ec->receiveText("VSTGUITimerPing");
        // The whole frame is invalidated on every tick.
        if (frame)
            frame->invalid();
    }
    // The pending rebuild is read before the base class handles the tick, so "RecreateView" is
    // sent only for a tick that found one pending.
    const bool rebuilding = message == kMsgTimer && isRebuildPending();
    const CMessageResult result = VST3Editor::notify(sender, message);
    if (rebuilding && ec)
        ec->receiveText("RecreateView");
    return result;
}

void VST3EditorKV::addIdleClient(IEditorIdleClient* client)
{
    // Null and duplicate clients are ignored, so a client is called at most once per tick.
    if (client && std::find(idleClients.begin(), idleClients.end(), client) == idleClients.end())
        idleClients.push_back(client);
}

void VST3EditorKV::removeIdleClient(IEditorIdleClient* client)
{
    // Removing a client that was never added does nothing.
    idleClients.erase(std::remove(idleClients.begin(), idleClients.end(), client), idleClients.end());
}

void VST3EditorKV::valueChanged(CControl* control)
{
    // Linked changes are looked for only after the control's own edit has gone through.
    if (!performControlEdit(control) || !plugIn || !control)
        return;
    Steinberg::Vst::EditController* ec = getController();
    const int32 tag = control->getTag();
    const CControlDescriptor* descriptor = plugIn->controls().at(tag);
    if (!ec || !descriptor)
        return;
    const double plain =
        ec->normalizedParamToPlain(static_cast<Steinberg::Vst::ParamID>(tag), control->getValueNormalized());
    CLinkedChange* list = nullptr;
    // Each returned node names a control by ID and gives its new plain value.
    if (plugIn->collectLinkedChanges(descriptor->controlId, static_cast<float>(plain), list, false))
    {
        for (CLinkedChange* node = list; node; node = node->next)
        {
            int32_t position = 0;
            bool found = false;
            for (CControlListEntry* entry = controlListCopy.head(); entry; entry = entry->next, ++position)
                if (entry->descriptor.controlId == node->controlId)
                {
                    found = true;
                    break;
                }
            if (!found)
                continue;
            // The control's position in the copied list serves as its parameter ID, the same
            // numbering the tag uses with controls().at(); the third entry is ID 2.
            const auto id = static_cast<Steinberg::Vst::ParamID>(position);
            const double normalized = ec->plainParamToNormalized(id, node->value);
            // Sets the controller's value first, then reports the edit to the host.
            ec->setParamNormalized(id, normalized);
            ec->performEdit(id, normalized);
        }
    }
    plugIn->freeLinkedChanges(list);
    // Whatever the effect left in the list is the editor's to delete.
    while (list)
    {
        CLinkedChange* next = list->next;
        delete list;
        list = next;
    }
}

} // namespace Sock2VST3
