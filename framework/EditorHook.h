// Records through which the editor talks to the effect: the message passed
// to CPlugIn::handleEditorMessage, the linked-change list and the interface
// an effect-drawn panel uses to change host parameters.
#pragma once

#include <cstdint>

namespace VSTGUI {
class CColor;
class IControlListener;
class VSTGUIEditor;
} // namespace VSTGUI

enum EditorMessageCode : uint32_t
{
    kEditorOpened = 0,
    kEditorWillClose = 1,
    kEditorTimer = 2,
    kCreateCustomView = 3,
    kQueryCustomEditor = 5,
    kOpenCustomEditor = 6,
    kCloseCustomEditor = 7,
    kParameterChanged = 13,
};

// Pointers are borrowed for the duration of the call; a handler reads only
// the fields that belong to the message's code.
struct CEditorMessage
{
    uint32_t messageCode = 0;
    const char* viewName = nullptr;
    int32_t controlTag = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    int32_t backgroundOffsetX = 0;
    int32_t backgroundOffsetY = 0;
    const char* bitmapFile = "";
    const char* handleBitmapFile = "";
    const char* offBitmapFile = "";
    const char* orientation = "";
    const VSTGUI::CColor* backColor = nullptr;
    const VSTGUI::CColor* frameColor = nullptr;
    const VSTGUI::CColor* fontColor = nullptr;
    int32_t frameWidth = 0;
    int32_t roundRectRadius = 0;
    bool styleNoFrame = false;
    bool styleRoundRect = false;
    int32_t heightOfOneImage = 0;
    int32_t subPixmaps = 0;
    VSTGUI::VSTGUIEditor* editorView = nullptr;
    void* parentWindow = nullptr;
    VSTGUI::IControlListener* controlListener = nullptr;
    int32_t platformType = 0;
    double parameterValue = 0.0;
    int32_t parameterId = 0;
    void* moduleHandle = nullptr;
    class CVSTParameterConnector* parameterConnector = nullptr;
    bool useCustomEditor = false;
    int32_t editorWidth = 0;
    int32_t editorHeight = 0;
};

struct CLinkedChange
{
    uint32_t controlId = 0;
    float value = 0.0f;
    CLinkedChange* next = nullptr;
};

class CVSTParameterConnector
{
public:
    virtual ~CVSTParameterConnector() = default;
    virtual void beginParameterEdit(uint32_t id) = 0;
    virtual void endParameterEdit(uint32_t id) = 0;
    virtual void setParameterNormalized(uint32_t id, float value) = 0;
};
