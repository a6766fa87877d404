/*
 * Builds the views and sub-controllers that panel descriptions name by custom-view or
 * sub-controller name. It reads their attributes with small tolerant parsers: absent or unreadable
 * text gives 0, empty, white or -1. createFrameworkView tries the framework's own names in a fixed
 * order. Any name left over is packed into the caller's CEditorMessage and passed to the effect's
 * handleEditorMessage. The message's strings and colours point into locals, which is why the
 * record is cleared again before returning. createFrameworkSubController maps joystick and
 * track-pad names to pad controllers over two parameter IDs.
 */
#include "editor/FrameworkViews.h"

#include "editor/CIrStripView.h"
#include "editor/CKickButtonKV.h"
#include "editor/CPadControllerKV.h"
#include "editor/CTextEditKV.h"
#include "editor/CTextLabelKV.h"
#include "editor/CVuMeterKV.h"
#include "editor/CXYPadKV.h"
#include "editor/VST3EditorKV.h"
#include "framework/PlugIn.h"
#include "vstgui/lib/CBitmap.h"
#include "vstgui/plugin-bindings/PadController.h"
#include "vstgui/plugin-bindings/VST3Editor.h"
#include "vstgui/uidescription/UIDescription.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

using namespace VSTGUI;

namespace Sock2VST3 {

namespace {

// The host parameters of the framework's joystick.
constexpr Steinberg::Vst::ParamID kJoystickX = 32773;
constexpr Steinberg::Vst::ParamID kJoystickY = 32774;

// Distinguishes an absent attribute (nullopt) from one that is present but empty.
std::optional<std::string> attribute(const UIAttributeMap& attributes, const char* name)
{
    const auto it = attributes.find(name);
    if (it == attributes.end())
        return std::nullopt;
    return it->second;
}

std::string text(const UIAttributeMap& attributes, const char* name)
{
    return attribute(attributes, name).value_or("");
}

// A decimal integer, 0 when absent or unreadable; absurd values are cut to
// what a panel can use.
int32_t integer(const std::string& value)
{
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(value.c_str(), &end, 10);
    if (end == value.c_str() || errno != 0)
        return 0;
    // Cut to ±100000: "250000" gives 100000, "12px" gives 12 because strtol stops at the letters,
    // and "abc" or an out-of-range number gives 0.
    return static_cast<int32_t>(v < -100000 ? -100000 : v > 100000 ? 100000 : v);
}

bool flag(const UIAttributeMap& attributes, const char* name)
{
    // Only the exact text "true" counts; "TRUE" or "1" read as false.
    return text(attributes, name) == "true";
}

CRect rectangle(const UIAttributeMap& attributes)
{
    const CPoint origin = parseCustomPoint(text(attributes, "origin"));
    const CPoint size = parseCustomPoint(text(attributes, "size"));
    // Origin plus size; a missing attribute reads as 0, 0, so a missing size gives an empty
    // rectangle at the origin.
    return CRect(origin.x, origin.y, origin.x + size.x, origin.y + size.y);
}

// The bitmap whose resource is the attribute's value followed by ".png";
// null when the attribute is empty.
SharedPointer<CBitmap> bitmap(const std::string& value)
{
    if (value.empty())
        return nullptr;
    // The false argument adopts the reference `new` created instead of adding a second one.
    return SharedPointer<CBitmap>(new CBitmap(value + ".png"), false);
}

// A colour name resolved through the description; a name it does not know
// gives opaque white.
CColor colour(const UIDescription* description, const std::string& name)
{
    if (description)
        if (const auto c = description->getColor(name))
            return CColor(c->red, c->green, c->blue, c->alpha);
    return CColor(255, 255, 255, 255);
}

int32_t tagOf(const UIDescription* description, const UIAttributeMap& attributes)
{
    const auto name = attribute(attributes, "control-tag");
    // -1 means no tag: no description, no attribute, or an empty one. getTagForName may itself
    // answer a negative tag, which callers test with >= 0.
    if (!description || !name || name->empty())
        return -1;
    return description->getTagForName(*name);
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

CView* kickButton(const std::string& name, const UIAttributeMap& attributes, const UIDescription* description,
                  VST3Editor* editor)
{
    const int32_t tag = tagOf(description, attributes);
    const auto image = bitmap(text(attributes, "bitmap"));
    // The editor becomes the listener only when a tag was found, so an untagged button reports to
    // no one.
    auto* button = new CKickButtonKV(rectangle(attributes), tag >= 0 ? editor : nullptr, tag, image.get(),
                                     parseCustomPoint(text(attributes, "background-offset")));
    // "DU" sends on press and release and "D" on press. The plain name and "U" send on release.
    if (name == "VexaKickButtonDU")
        button->setSendMode(CKickButtonKV::kSendOnPressAndRelease);
    else if (name == "VexaKickButtonD")
        button->setSendMode(CKickButtonKV::kSendOnPress);
    else
        button->setSendMode(CKickButtonKV::kSendOnRelease);
    return button;
}

CView* xyPad(const std::string& name, const UIAttributeMap& attributes, const UIDescription* description)
{
    auto* pad = new CXYPadKV(rectangle(attributes));
    pad->setTrackPadMode(name == "TrackPad");
    pad->setBackColor(colour(description, text(attributes, "back-color")));
    pad->setFrameColor(colour(description, text(attributes, "frame-color")));
    pad->setFontColor(colour(description, text(attributes, "font-color")));
    pad->setFrameWidth(integer(text(attributes, "frame-width")));
    pad->setRoundRectRadius(integer(text(attributes, "round-rect-radius")));
    int32 style = pad->getStyle();
    // Each style bit is set or cleared from its flag, so an absent flag clears a bit the pad had
    // by default.
    style = flag(attributes, "style-round-rect") ? (style | kRoundRectStyle) : (style & ~kRoundRectStyle);
    style = flag(attributes, "style-no-frame") ? (style | kNoFrame) : (style & ~kNoFrame);
    pad->setStyle(style);
    return pad;
}

// "UnitsEdit" and "UnitsLabel": the effect's control at position tag
// gives the units; without one the declared class is built instead.
CView* unitsView(const std::string& name, const UIAttributeMap& attributes, const UIDescription* description,
                 VST3Editor* editor, CPlugIn* effect)
{
    const int32_t tag = tagOf(description, attributes);
    const CControlDescriptor* control = effect->controls().at(tag);
    // No control at the tag returns null rather than a view without units.
    if (!control)
        return nullptr;
    const auto image = bitmap(text(attributes, "bitmap"));
    const std::string title = text(attributes, "title");
    if (name == "UnitsEdit")
    {
        // Only the edit field gets the editor as listener; the label displays and never reports.
        auto* edit = new CTextEditKV(rectangle(attributes), editor, tag, title, image.get(), 0);
        edit->setUnits(control->units);
        return edit;
    }
    auto* label = new CTextLabelKV(rectangle(attributes), title, image.get(), 0);
    label->setUnits(control->units);
    return label;
}

// The meters: analog ones by a name containing "AnalogMeterView" (frame
// height after "_H", zero-mark frame after "_Z"), LED ones by the whole
// names "MeterView" and "InvertedMeterView". Null when the name is none
// of them or an attribute the meter needs is missing.
CView* meter(const std::string& name, const UIAttributeMap& attributes, CPlugIn* effect)
{
    const bool analog = contains(name, "AnalogMeterView");
    // Analog names match anywhere in the name; LED names must match whole.
    const bool led = name == "MeterView" || name == "InvertedMeterView";
    if (!analog && !led)
        return nullptr;
    // Presence is enough here: an empty "bitmap" still passes and then yields a null bitmap.
    for (const char* needed : {"size", "origin", "bitmap", "off-bitmap", "num-led"})
        if (!attribute(attributes, needed))
            return nullptr;
    const int32_t leds = integer(text(attributes, "num-led"));
    // For analog meters inversion is also a substring test, so "InvertedAnalogMeterView_H65_Z52"
    // is both analog and inverted.
    const bool inverted = analog ? contains(name, "InvertedAnalogMeterView") : name == "InvertedMeterView";
    const auto on = bitmap(text(attributes, "bitmap"));
    const auto off = bitmap(text(attributes, "off-bitmap"));
    auto* view = new CVuMeterKV(rectangle(attributes), on.get(), off.get(), leds, inverted, analog, kVertical);
    if (analog)
    {
        const size_t h = name.find("_H");
        const size_t z = name.find("_Z");
        // In "AnalogMeterView_H65_Z52" the text between "_H" and "_Z" gives 65 and the rest gives
        // 52. Without both markers in that order the default height stays; "_Z" alone still sets
        // the zero frame.
        if (h != std::string::npos && z != std::string::npos && z > h)
            view->setFrameHeight(std::atof(name.substr(h + 2, z - h - 2).c_str()));
        if (z != std::string::npos)
            view->setZeroFrame(std::atof(name.substr(z + 2).c_str()));
        // The analog filmstrip uses num-led as its frame count.
        view->setFrameCount(leds);
    }
    const std::string tagName = text(attributes, "control-tag");
    for (CControlListEntry* entry = effect->controls().head(); entry; entry = entry->next)
    {
        const CControlDescriptor& d = entry->descriptor;
        // Analog meters also need a meter variable. Every matching entry re-initialises the
        // detector, so the last match wins.
        if (tagName != d.name || (analog && d.meterVar == nullptr))
            continue;
        view->getDetector().init(20.0f, d.meterAttackMs, d.meterReleaseMs, analog, d.meterDetectMode,
                                 d.meterLogScale);
    }
    return view;
}

// "UserIrStrip": the player-impulse strip, bound by its control-tag to
// "User IR". Its "bank-control-tags" (control-tag names, comma-separated)
// are the menus shown inactive while the player's impulse plays. Null on a
// panel of an effect without "User IR".
CView* irStrip(const UIAttributeMap& attributes, const UIDescription* description, VST3Editor* editor)
{
    auto* panel = dynamic_cast<VST3EditorKV*>(editor);
    const int32_t tag = tagOf(description, attributes);
    if (!panel || !panel->getUserIrPanel() || tag < 0)
        return nullptr;
    std::vector<int32> bankTags;
    const std::string names = text(attributes, "bank-control-tags");
    // `<=` lets the piece after the last comma, or an empty list, run once. "A, B" gives "A" and
    // "B" after trimming.
    for (size_t start = 0; start <= names.size();)
    {
        const size_t comma = std::min(names.find(',', start), names.size());
        std::string one = names.substr(start, comma - start);
        // A piece of only spaces is emptied entirely: find_first_not_of gives npos, and erase(0,
        // npos) clears it.
        one.erase(0, one.find_first_not_of(' '));
        one.erase(one.find_last_not_of(' ') + 1);
        // Names the description does not know are skipped silently.
        if (!one.empty() && description && description->getTagForName(one) >= 0)
            bankTags.push_back(description->getTagForName(one));
        start = comma + 1;
    }
    auto* strip = new CIrStripView(rectangle(attributes), editor, tag, panel->getUserIrPanel(), panel, bankTags);
    CFontDesc font;
    // The font is set only when the name is a built-in font name; otherwise the strip keeps its
    // own.
    if (CFontDesc::fromBuiltInName(text(attributes, "font"), font))
        strip->setFont(font);
    return strip;
}

// The two numbers of "<prefix>_X<x>_Y<y>"; nothing when "_X" or "_Y" is
// missing or "_Y" comes first. An empty number reads as 0.
std::optional<std::pair<Steinberg::Vst::ParamID, Steinberg::Vst::ParamID>> padParameters(const std::string& name)
{
    const size_t x = name.find("_X");
    const size_t y = name.find("_Y");
    if (x == std::string::npos || y == std::string::npos || y < x)
        return std::nullopt;
    const auto number = [](const std::string& digits) {
        return static_cast<Steinberg::Vst::ParamID>(std::strtoul(digits.c_str(), nullptr, 10));
    };
    // "Joystick_X12_Y13" gives 12 and 13; "_X_Y" gives 0 and 0.
    return std::make_pair(number(name.substr(x + 2, y - x - 2)), number(name.substr(y + 2)));
}

} // namespace

// Parses a point attribute, returning 0, 0 for any part that fails to read.
CPoint parseCustomPoint(const std::string& text)
{
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return CPoint(0, 0);
    const auto read = [](const std::string& part, long& value) {
        char* end = nullptr;
        errno = 0;
        // strtol skips leading white space, which lets a space follow the comma.
        value = std::strtol(part.c_str(), &end, 10);
        if (end == part.c_str() || errno != 0)
            return false;
        // Trailing blanks are allowed, but anything else after the number fails: "1,2,3" fails on
        // its second part and gives 0, 0.
        while (*end == ' ' || *end == '\t')
            ++end;
        return *end == '\0';
    };
    long x = 0, y = 0;
    if (!read(text.substr(0, comma), x) || !read(text.substr(comma + 1), y))
        return CPoint(0, 0);
    // Each coordinate is held to the 16-bit signed range.
    const auto bound = [](long v) { return static_cast<CCoord>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); };
    return CPoint(bound(x), bound(y));
}

CView* createFrameworkView(const std::string& name, const UIAttributeMap& attributes, const UIDescription* description,
                           VST3Editor* editor, CPlugIn* effect, CEditorMessage& message)
{
    if (!effect || name.empty())
        return nullptr;
    // The order of these tests matters. A meter name with a missing attribute makes meter() return
    // null, and the name then falls through to the effect's hook.
    if (name == "VexaKickButton" || name == "VexaKickButtonDU" || name == "VexaKickButtonU" ||
        name == "VexaKickButtonD")
        return kickButton(name, attributes, description, editor);
    if (name == "TrackPad" || name == "Joystick")
        return xyPad(name, attributes, description);
    if (name == "UnitsEdit" || name == "UnitsLabel")
        return unitsView(name, attributes, description, editor, effect);
    if (CView* view = meter(name, attributes, effect))
        return view;
    if (name == "UserIrStrip")
        return irStrip(attributes, description, editor);

    // Everything else is the effect's to answer.
    message = CEditorMessage{};
    message.messageCode = kCreateCustomView;
    message.viewName = name.c_str();
    const int32_t tag = tagOf(description, attributes);
    message.controlListener = tag >= 0 ? editor : nullptr;
    // An untagged view goes out with tag 0 and no listener.
    message.controlTag = tag >= 0 ? tag : 0;
    const CRect r = rectangle(attributes);
    message.left = static_cast<int32_t>(r.left);
    message.top = static_cast<int32_t>(r.top);
    message.bottom = static_cast<int32_t>(r.bottom);
    message.right = static_cast<int32_t>(r.right);
    const CPoint offset = parseCustomPoint(text(attributes, "background-offset"));
    message.backgroundOffsetX = static_cast<int32_t>(offset.x);
    message.backgroundOffsetY = static_cast<int32_t>(offset.y);
    const auto file = [&attributes](const char* key) {
        const std::string value = text(attributes, key);
        // File names get ".png" appended; an empty attribute stays empty rather than becoming
        // ".png".
        return value.empty() ? std::string() : value + ".png";
    };
    const std::string bitmapFile = file("bitmap");
    const std::string handleFile = file("handle-bitmap");
    // A handle bitmap takes precedence: with one, the off bitmap is not passed.
    const std::string offFile = handleFile.empty() ? file("off-bitmap") : std::string();
    const std::string orientation = text(attributes, "orientation");
    // These pointers borrow from the local strings above and stay valid only until this function
    // returns.
    message.bitmapFile = bitmapFile.c_str();
    message.handleBitmapFile = handleFile.c_str();
    message.offBitmapFile = offFile.c_str();
    message.orientation = orientation.c_str();
    std::optional<CColor> colours[3];
    const char* colourKeys[3] = {"back-color", "frame-color", "font-color"};
    for (int i = 0; i < 3; ++i)
    {
        const std::string value = text(attributes, colourKeys[i]);
        if (!value.empty())
            colours[i] = colour(description, value);
    }
    // An unset colour goes as null, so the effect can tell "not given" from white; the pointers
    // refer to this function's `colours` array.
    message.backColor = colours[0] ? &*colours[0] : nullptr;
    message.frameColor = colours[1] ? &*colours[1] : nullptr;
    message.fontColor = colours[2] ? &*colours[2] : nullptr;
    message.frameWidth = integer(text(attributes, "frame-width"));
    message.roundRectRadius = integer(text(attributes, "round-rect-radius"));
    message.styleNoFrame = flag(attributes, "style-no-frame");
    message.styleRoundRect = flag(attributes, "style-round-rect");
    message.heightOfOneImage = integer(text(attributes, "height-of-one-image"));
    message.subPixmaps = integer(text(attributes, "sub-pixmaps"));
    auto* view = static_cast<CView*>(effect->handleEditorMessage(message));
    // The record's texts and colours lived only for the call.
    message = CEditorMessage{};
    return view;
}

IController* createFrameworkSubController(const std::string& name, VST3Editor* editor,
                                          Steinberg::Vst::EditController* controller)
{
    if (!controller)
        return nullptr;
    // "VectorJoystick" binds the framework's fixed joystick parameters rather than IDs parsed from
    // the name.
    if (name == "VectorJoystick")
        return new PadController(editor, controller, controller->getParameterObject(kJoystickX),
                                 controller->getParameterObject(kJoystickY));
    const auto pad = [&](const std::pair<Steinberg::Vst::ParamID, Steinberg::Vst::ParamID>& ids) -> IController* {
        return new CPadControllerKV(editor, controller, controller->getParameterObject(ids.first),
                                    controller->getParameterObject(ids.second));
    };
    if (contains(name, "Joystick_"))
    {
        // A joystick name missing either marker gives null at once, without trying the track-pad
        // form.
        if (name.find("_X") == std::string::npos || name.find("_Y") == std::string::npos)
            return nullptr;
        if (const auto ids = padParameters(name))
            return pad(*ids);
        // "_Y" before "_X": perhaps a track pad.
    }
    if (contains(name, "TrackPad_"))
        if (const auto ids = padParameters(name))
            return pad(*ids);
    return nullptr;
}

} // namespace Sock2VST3
