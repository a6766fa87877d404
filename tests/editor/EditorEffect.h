// A small effect for the editor tests: a few controls and a meter, the
// editor switches the tests set, and a record of every editor message.
#pragma once

#include "framework/PlugIn.h"

#include <string>
#include <vector>

struct EditorEffectConfig
{
    bool hasEditor = true;
    bool useCustomEditor = false;
    bool openCustomEditor = true;
    int32_t knobMode = 2;
};

class EditorEffect : public CPlugIn
{
public:
    struct Message
    {
        uint32_t code;
        std::string viewName;
        int32_t parameterId;
    };

    EditorEffect();
    void* handleEditorMessage(CEditorMessage& message) override;
    int count(uint32_t code) const;

    static EditorEffectConfig config;
    static EditorEffect* instance;

    std::vector<Message> messages;
    float values[6] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    float meter = 0.0f;
};
