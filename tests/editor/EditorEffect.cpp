/*
 * A test effect that takes its editor settings from the static config when it is constructed. It
 * publishes six float parameters tied to the values array and one meter tied to meter. It logs
 * every editor message so tests can count them by code. Because config is read only in the
 * constructor, tests set it before creating an effect; instance always points at the most recently
 * constructed one.
 */
#include "EditorEffect.h"

#include "plugin/EffectFactory.h"

EditorEffectConfig EditorEffect::config;
EditorEffect* EditorEffect::instance = nullptr;

CPlugIn* createEffect()
{
    return new EditorEffect();
}

EditorEffect::EditorEffect()
{
    instance = this;
    hasEditor = config.hasEditor;
    editorKnobMode = config.knobMode;
    const char* names[6] = {"Gain", "Bass", "Treble", "Mids", "Volume", "Cab Vol L"};
    for (uint32_t i = 0; i < 6; ++i)
    {
        CControlDescriptor d;
        d.controlType = kControlParameter;
        d.controlId = 100 + i;
        d.setName(names[i]);
        // Only Gain (i == 0) gets units, and its surrounding spaces are passed through as written.
        d.setUnits(i == 0 ? " dB  " : "");
        d.minValue = 0.0f;
        d.maxValue = 1.0f;
        d.dataType = kDataFloat;
        // Each descriptor points into this object's values array, so the controls stay valid only
        // as long as the effect does.
        d.floatVar = &values[i];
        controls().append(d);
    }
    CControlDescriptor m;
    m.controlType = kControlMeter;
    m.controlId = 200;
    m.setName("OutL");
    m.meterVar = &meter;
    m.meterAttackMs = 10.0f;
    m.meterReleaseMs = 200.0f;
    controls().append(m);
    buildControlIndex();
}

void* EditorEffect::handleEditorMessage(CEditorMessage& message)
{
    // A null viewName is stored as an empty string, so every recorded Message has a usable name.
    messages.push_back({message.messageCode, message.viewName ? message.viewName : "", message.parameterId});
    if (message.messageCode == kQueryCustomEditor)
        message.useCustomEditor = config.useCustomEditor;
    if (message.messageCode == kOpenCustomEditor && config.openCustomEditor)
    {
        message.editorWidth = 300;
        message.editorHeight = 200;
        // Returning this with a 300 x 200 size accepts the open request; nullptr declines it.
        return this;
    }
    return nullptr;
}

int EditorEffect::count(uint32_t code) const
{
    int n = 0;
    for (const Message& m : messages)
        n += m.code == code ? 1 : 0;
    return n;
}
