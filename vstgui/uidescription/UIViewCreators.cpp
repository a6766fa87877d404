/*
 * Creates VSTGUI views by class name and applies a description's attribute texts to them. The
 * kClasses table gives each class name a factory, an attribute reader and its base class.
 * applyAttributes finds the row, and applyChain runs every reader from the root class down,
 * sharing one Reader over the attribute map. Reader parses texts through the UIAttributeValues
 * parsers and resolves colours, fonts and bitmaps through the context's resources, so an absent or
 * unreadable value leaves the view's current setting. Warnings go to the context's UIBuildLog,
 * which caps how many it keeps.
 */
#include "vstgui/uidescription/UIViewCreators.h"

#include "vstgui/lib/CViewContainer.h"
#include "vstgui/lib/controls/CAnimKnob.h"
#include "vstgui/lib/controls/CKickButton.h"
#include "vstgui/lib/controls/COnOffButton.h"
#include "vstgui/lib/controls/COptionMenu.h"
#include "vstgui/lib/controls/CSlider.h"
#include "vstgui/lib/controls/CTextEdit.h"
#include "vstgui/lib/controls/CVuMeter.h"
#include "vstgui/lib/controls/CXYPad.h"
#include "vstgui/uidescription/UIAttributeValues.h"

#include <cstring>

namespace VSTGUI {

// Keeps at most kMaxMessages messages; any later ones are only counted.
void UIBuildLog::warn(std::string message)
{
    if (messages.size() < kMaxMessages)
        messages.push_back(std::move(message));
    else
        ++dropped;
}

// Hands the messages over and resets the log. When some were dropped, a last line counts them:
// with six dropped it reads "6 more warnings were dropped".
std::vector<std::string> UIBuildLog::take()
{
    auto out = std::move(messages);
    if (dropped)
        out.push_back(std::to_string(dropped) + " more warnings were dropped");
    // A moved-from vector is valid but unspecified, so clear makes sure the next round starts
    // empty.
    messages.clear();
    dropped = 0;
    return out;
}

namespace {

// Reads one view's attributes for one class; every reader answers false
// (and leaves its output alone) when the attribute is absent, empty or
// unreadable, and warns about the unreadable ones.
class Reader
{
public:
    // The reader holds references only, so the class name, map and context must outlive it; it
    // lives for one applyAttributes call.
    Reader(const std::string& cls, const UIAttributeMap& attrs, UIViewBuildContext& ctx)
    : className(cls), attributes(attrs), context(ctx)
    {
    }

    const std::string* text(const char* key) const
    {
        const auto it = attributes.find(key);
        return it == attributes.end() ? nullptr : &it->second;
    }

    // out is written only on success. An empty value counts as absent and is not warned about; any
    // other failed status warns with its toString text.
    template <typename T>
    bool take(const char* key, const UIParsed<T>& parsed, T& out)
    {
        if (parsed.ok())
        {
            out = parsed.value;
            return true;
        }
        if (parsed.status != UIValueStatus::empty)
            warn(key, toString(parsed.status));
        return false;
    }

    bool number(const char* key, double& out, double minValue = -kUIMaxNumber, double maxValue = kUIMaxNumber)
    {
        const auto* t = text(key);
        return t && take(key, parseNumber(*t, minValue, maxValue), out);
    }

    // Parsed as a double within ±1e30 so that the cast to float stays finite.
    bool number(const char* key, float& out)
    {
        double v = 0.;
        if (!number(key, v, -1.0e30, 1.0e30))
            return false;
        out = static_cast<float>(v);
        return true;
    }

    bool integer(const char* key, int32_t& out, int32_t minValue, int32_t maxValue)
    {
        const auto* t = text(key);
        return t && take(key, parseInteger(*t, minValue, maxValue), out);
    }

    bool point(const char* key, CPoint& out)
    {
        const auto* t = text(key);
        UIPointValue p;
        if (!t || !take(key, parsePoint(*t), p))
            return false;
        out = CPoint(p.x, p.y);
        return true;
    }

    bool size(const char* key, CPoint& out)
    {
        const auto* t = text(key);
        UIPointValue p;
        if (!t || !take(key, parseSize(*t), p))
            return false;
        out = CPoint(p.x, p.y);
        return true;
    }

    // A present boolean is true only when it says exactly "true".
    bool boolean(const char* key, bool& out)
    {
        const auto* t = text(key);
        if (!t)
            return false;
        // The comparison is exact and case-sensitive: "True" or "1" yields false, and the call
        // still returns true, so the caller applies false.
        out = *t == "true";
        return true;
    }

    bool color(const char* key, CColor& out)
    {
        const auto* t = text(key);
        // An empty name is treated like a missing one, without a warning.
        if (!t || t->empty())
            return false;
        // The lookup goes through the resolver, so table names, "#RRGGBB[AA]" literals and
        // built-in names all work here.
        if (const auto c = context.resources.getColor(*t))
        {
            out = *c;
            return true;
        }
        warn(key, "is not a known colour");
        return false;
    }

    bool font(const char* key, CFontDesc& out)
    {
        const auto* t = text(key);
        if (!t || t->empty())
            return false;
        if (const auto f = context.resources.getFont(*t))
        {
            out = *f;
            return true;
        }
        warn(key, "is not a known font");
        return false;
    }

    // The named bitmap, or null (with a warning when a name was given but
    // cannot be loaded).
    CBitmap* bitmap(const char* key)
    {
        const auto* t = text(key);
        if (!t || t->empty())
            return nullptr;
        // The resolver caches misses, but each view that names a missing bitmap still warns here.
        if (auto b = context.resources.getBitmap(*t))
            return b;
        warn(key, "names a bitmap that is missing");
        return nullptr;
    }

    // Sets or clears a style bit from a boolean attribute.
    template <typename Flags>
    void styleBit(const char* key, Flags& style, int32 bit)
    {
        // Only a present attribute changes style. An absent key leaves the bit as it was, and
        // "false" clears a bit that was set.
        bool on = false;
        if (boolean(key, on))
            style = on ? (style | bit) : (style & ~bit);
    }

    UIViewBuildContext& ctx() { return context; }

private:
    void warn(const char* key, const std::string& reason)
    {
        // Re-reads the text so the message shows the offending value, cut to its first 64 bytes
        // plus "..." so a huge attribute cannot bloat the log.
        const auto* t = text(key);
        std::string value = t ? *t : std::string();
        if (value.size() > 64)
            value = value.substr(0, 64) + "...";
        context.log.warn(className + ": \"" + key + "\" = \"" + value + "\" " + reason + "; default kept");
    }

    const std::string& className;
    const UIAttributeMap& attributes;
    UIViewBuildContext& context;
};

void applyView(CView* view, Reader& r)
{
    // Starts from the current rectangle, so origin alone moves the view and keeps its size, and
    // size alone keeps its origin. For example, origin "10, 20" on a 100x50 view gives 10,20 to
    // 110,70.
    CRect rect = view->getViewSize();
    CPoint p;
    if (r.point("origin", p))
        rect.moveTo(p);
    if (r.size("size", p))
        rect.setSize(p);
    view->setViewSize(rect, false);

    bool flag = false;
    if (r.boolean("transparent", flag))
        view->setTransparency(flag);
    if (r.boolean("mouse-enabled", flag))
        view->setMouseEnabled(flag);
    if (auto bitmap = r.bitmap("bitmap"))
        view->setBackground(bitmap);
    if (auto bitmap = r.bitmap("disabled-bitmap"))
        view->setDisabledBackground(bitmap);
    double opacity = 1.;
    // The range 0..1 is handed to parseNumber; only a value it accepts changes the alpha.
    if (r.number("opacity", opacity, 0., 1.))
        view->setAlphaValue(static_cast<float>(opacity));
}

void applyContainer(CView* view, Reader& r)
{
    // Each reader casts for itself, and applyAttributes does not check the view against the class
    // name, so a view that is not of a class in the chain just skips that part.
    auto container = dynamic_cast<CViewContainer*>(view);
    if (!container)
        return;
    CColor c;
    if (r.color("background-color", c))
        container->setBackgroundColor(c);
    // Unrecognised draw-style text is ignored silently, unlike unreadable numbers and colours.
    if (const auto* style = r.text("background-color-draw-style"))
    {
        if (*style == "stroked")
            container->setBackgroundColorDrawStyle(kDrawStroked);
        else if (*style == "filled")
            container->setBackgroundColorDrawStyle(kDrawFilled);
        else if (*style == "filled and stroked")
            container->setBackgroundColorDrawStyle(kDrawFilledAndStroked);
    }
}

void applyControl(CView* view, Reader& r)
{
    auto control = dynamic_cast<CControl*>(view);
    if (!control)
        return;
    // Each value is read as a float bounded to ±1e30; an absent key leaves the control's current
    // value.
    float v = 0.f;
    if (r.number("min-value", v))
        control->setMin(v);
    if (r.number("max-value", v))
        control->setMax(v);
    if (r.number("default-value", v))
        control->setDefaultValue(v);
    if (r.number("wheel-inc-value", v))
        control->setWheelInc(v);

    const auto* tagName = r.text("control-tag");
    if (!tagName || tagName->empty())
        return;
    auto& context = r.ctx();
    // The description's tag is the default. A controller may replace it, receiving the
    // description's value (or -1) as its fallback, so it can supply tags the description lacks.
    int32 tag = context.resources.getDescription().getTagForName(*tagName);
    if (context.controller)
        tag = context.controller->getTagForName(*tagName, tag);
    // With -1 neither listener nor tag is set, so the control keeps its previous ones.
    if (tag == -1)
    {
        context.log.warn("control-tag \"" + tagName->substr(0, 64) + "\" is not in the description");
        return;
    }
    // Without a controller, the listener is set to null.
    control->setListener(context.controller ? context.controller->getControlListener(*tagName) : nullptr);
    control->setTag(tag);
}

void applyParamDisplay(CView* view, Reader& r)
{
    auto display = dynamic_cast<CParamDisplay*>(view);
    if (!display)
        return;
    CFontDesc font;
    if (r.font("font", font))
        display->setFont(font);
    CColor c;
    if (r.color("font-color", c))
        display->setFontColor(c);
    if (r.color("back-color", c))
        display->setBackColor(c);
    if (r.color("frame-color", c))
        display->setFrameColor(c);
    if (r.color("shadow-color", c))
        display->setShadowColor(c);
    if (const auto* align = r.text("text-alignment"))
    {
        if (*align == "left")
            display->setHoriAlign(kLeftText);
        else if (*align == "center")
            display->setHoriAlign(kCenterText);
        else if (*align == "right")
            display->setHoriAlign(kRightText);
    }
    CPoint p;
    if (r.point("text-inset", p))
        display->setTextInset(p);
    double d = 0.;
    if (r.number("frame-width", d, 0., 1000.))
        display->setFrameWidth(d);
    if (r.number("round-rect-radius", d, 0., kUIMaxCoordinate))
        display->setRoundRectRadius(d);
    int32_t precision = 0;
    if (r.integer("value-precision", precision, 0, 15))
        display->setPrecision(precision);
    bool flag = false;
    if (r.boolean("font-antialias", flag))
        display->setAntialias(flag);

    // Each style-* attribute sets or clears one bit on a copy, and setStyle runs only when the
    // result differs. For example, style-no-frame "true" on a display without kNoFrame adds that
    // bit.
    int32 style = display->getStyle();
    r.styleBit("style-3D-in", style, k3DIn);
    r.styleBit("style-3D-out", style, k3DOut);
    r.styleBit("style-shadow-text", style, kShadowText);
    r.styleBit("style-no-text", style, kNoTextStyle);
    r.styleBit("style-no-draw", style, kNoDrawStyle);
    r.styleBit("style-round-rect", style, kRoundRectStyle);
    r.styleBit("style-no-frame", style, kNoFrame);
    if (style != display->getStyle())
        display->setStyle(style);
}

void applyTextLabel(CView* view, Reader& r)
{
    if (auto label = dynamic_cast<CTextLabel*>(view))
    {
        // The title is set as written, an empty one included.
        if (const auto* title = r.text("title"))
            label->setText(*title);
    }
}

void applyXYPad(CView* view, Reader& r)
{
    bool flag = false;
    if (auto pad = dynamic_cast<CXYPad*>(view); pad && r.boolean("stop-tracking-on-mouse-exit", flag))
        pad->setStopTrackingOnMouseExit(flag);
}

void applyKnobBase(CView* view, Reader& r)
{
    auto knob = dynamic_cast<CKnobBase*>(view);
    if (!knob)
        return;
    double d = 0.;
    if (r.number("angle-start", d, -3600., 3600.))
        knob->setStartAngle(d);
    if (r.number("angle-range", d, -3600., 3600.))
        knob->setRangeAngle(d);
    if (r.number("value-inset", d, -kUIMaxCoordinate, kUIMaxCoordinate))
        knob->setInsetValue(d);
    if (r.number("zoom-factor", d))
        knob->setZoomFactor(d);
}

void applyAnimKnob(CView* view, Reader& r)
{
    auto knob = dynamic_cast<CAnimKnob*>(view);
    if (!knob)
        return;
    double d = 0.;
    if (r.number("height-of-one-image", d, 0., kUIMaxCoordinate))
        knob->setHeightOfOneImage(d);
    int32_t frames = 0;
    if (r.integer("sub-pixmaps", frames, 0, 100000))
        knob->setNumSubPixmaps(frames);
    CPoint p;
    if (r.point("background-offset", p))
        knob->setBackgroundOffset(p);
    bool flag = false;
    if (r.boolean("inverse-bitmap", flag))
        knob->setInverseBitmap(flag);
}

void applySlider(CView* view, Reader& r)
{
    auto slider = dynamic_cast<CSlider*>(view);
    if (!slider)
        return;
    if (auto handle = r.bitmap("handle-bitmap"))
        slider->setHandle(handle);
    CPoint p;
    if (r.point("handle-offset", p))
        slider->setOffsetHandle(p);
    if (r.point("bitmap-offset", p))
        slider->setOffset(p);

    // Orientation and direction make one style; either attribute alone
    // keeps the other half of the current style.
    int32 style = slider->getStyle();
    // Example: a current style of kHorizontal|kRight gives vertical false and reversed true. An
    // orientation of "vertical" alone then yields kVertical|kTop, keeping the reversal.
    bool vertical = (style & kHorizontal) == 0;
    bool reversed = vertical ? (style & kTop) != 0 : (style & kRight) != 0;
    const auto* orientation = r.text("orientation");
    if (orientation && (*orientation == "vertical" || *orientation == "horizontal"))
        vertical = *orientation == "vertical";
    // boolean writes reversed only when the key is present, so a missing key keeps the direction
    // taken from the current style.
    r.boolean("reverse-orientation", reversed);
    const int32 newStyle = vertical ? (kVertical | (reversed ? kTop : kBottom)) : (kHorizontal | (reversed ? kRight : kLeft));
    if (newStyle != style)
        slider->setStyle(newStyle);

    // Mode names other than the three below leave the mode unchanged.
    if (const auto* mode = r.text("mode"))
    {
        if (*mode == "touch")
            slider->setMode(CSlider::kTouchMode);
        else if (*mode == "relative touch")
            slider->setMode(CSlider::kRelativeTouchMode);
        else if (*mode == "free click")
            slider->setMode(CSlider::kFreeClickMode);
    }
    double d = 0.;
    if (r.number("zoom-factor", d))
        slider->setZoomFactor(d);

    int32 drawStyle = slider->getDrawStyle();
    r.styleBit("draw-frame", drawStyle, CSlider::kDrawFrame);
    r.styleBit("draw-back", drawStyle, CSlider::kDrawBack);
    r.styleBit("draw-value", drawStyle, CSlider::kDrawValue);
    r.styleBit("draw-value-from-center", drawStyle, CSlider::kDrawValueFromCenter);
    r.styleBit("draw-value-inverted", drawStyle, CSlider::kDrawInverted);
    // Unlike the display's style, the draw style is set even when it is unchanged.
    slider->setDrawStyle(drawStyle);
    CColor c;
    if (r.color("draw-frame-color", c))
        slider->setFrameColor(c);
    if (r.color("draw-back-color", c))
        slider->setBackColor(c);
    if (r.color("draw-value-color", c))
        slider->setValueColor(c);
}

// One reader serves both button classes; it is instantiated per class so the cast targets the
// right type.
template <typename Button>
void applyTwoFrameButton(CView* view, Reader& r)
{
    auto button = dynamic_cast<Button*>(view);
    if (!button)
        return;
    double d = 0.;
    if (r.number("height-of-one-image", d, 0., kUIMaxCoordinate))
        button->setHeightOfOneImage(d);
    CPoint p;
    if (r.point("background-offset", p))
        button->setBackgroundOffset(p);
}

void applyVuMeter(CView* view, Reader& r)
{
    auto meter = dynamic_cast<CVuMeter*>(view);
    if (!meter)
        return;
    if (auto off = r.bitmap("off-bitmap"))
        meter->setOffBitmap(off);
    int32_t leds = 0;
    if (r.integer("num-led", leds, 1, 10000))
        meter->setNbLed(leds);
    // The orientation replaces the whole meter style, not one bit of it.
    if (const auto* orientation = r.text("orientation"))
    {
        if (*orientation == "vertical")
            meter->setStyle(kVertical);
        else if (*orientation == "horizontal")
            meter->setStyle(kHorizontal);
    }
    float step = 0.f;
    if (r.number("decrease-step-value", step))
        meter->setDecreaseStepValue(step);
}

using CreateFunction = CView* (*) ();
using ApplyFunction = void (*)(CView*, Reader&);

// One row per class name; base names another row, so the table spells out the inheritance chain
// that applyChain follows.
struct ClassInfo
{
    const char* name;
    const char* base; // null for the root
    CreateFunction create; // null for abstract classes
    ApplyFunction apply;
};

// CControl and CKnobBase have a null create, so they cannot be built, but they still contribute
// their readers to subclasses. CTextEdit and COptionMenu add no attributes of their own and rely
// on inherited readers. Every view is made with an empty rect and is sized by applyView.
const ClassInfo kClasses[] = {
    {"CView", nullptr, []() -> CView* { return new CView(CRect()); }, applyView},
    {"CViewContainer", "CView", []() -> CView* { return new CViewContainer(CRect()); }, applyContainer},
    {"CControl", "CView", nullptr, applyControl},
    {"CParamDisplay", "CControl", []() -> CView* { return new CParamDisplay(CRect()); }, applyParamDisplay},
    {"CTextLabel", "CParamDisplay", []() -> CView* { return new CTextLabel(CRect()); }, applyTextLabel},
    {"CTextEdit", "CTextLabel", []() -> CView* { return new CTextEdit(CRect(), nullptr, -1); },
     [](CView*, Reader&) {}},
    {"COptionMenu", "CParamDisplay", []() -> CView* { return new COptionMenu(CRect()); }, [](CView*, Reader&) {}},
    {"CXYPad", "CParamDisplay", []() -> CView* { return new CXYPad(CRect()); }, applyXYPad},
    {"CKnobBase", "CControl", nullptr, applyKnobBase},
    {"CAnimKnob", "CKnobBase", []() -> CView* { return new CAnimKnob(CRect(), nullptr, -1, nullptr); }, applyAnimKnob},
    {"CSlider", "CControl", []() -> CView* { return new CSlider(CRect(), nullptr, -1, nullptr, nullptr); },
     applySlider},
    {"COnOffButton", "CControl", []() -> CView* { return new COnOffButton(CRect()); },
     applyTwoFrameButton<COnOffButton>},
    {"CKickButton", "CControl", []() -> CView* { return new CKickButton(CRect()); }, applyTwoFrameButton<CKickButton>},
    {"CVuMeter", "CControl", []() -> CView* { return new CVuMeter(CRect(), nullptr, nullptr, 100); }, applyVuMeter},
};

// A linear, exact, case-sensitive match; null for any class not in the table.
const ClassInfo* find(const std::string& name)
{
    for (const auto& info : kClasses)
        if (name == info.name)
            return &info;
    return nullptr;
}

// Recurses to the root first, so readers run from base to derived: a CAnimKnob gets CView,
// CControl, CKnobBase, then CAnimKnob, and a derived reader can overwrite what a base reader set.
void applyChain(const ClassInfo* info, CView* view, Reader& r)
{
    // The chain is at most four classes deep and written above; no input
    // can make it longer.
    if (info->base)
        applyChain(find(info->base), view, r);
    info->apply(view, r);
}

} // namespace

namespace UIViewCreators {

bool isKnownClass(const std::string& className)
{
    return find(className) != nullptr;
}

CView* create(const std::string& className)
{
    const auto* info = find(className);
    // Null for unknown names and for abstract rows; otherwise a new view on each call.
    return info && info->create ? info->create() : nullptr;
}

void applyAttributes(CView* view, const std::string& className, const UIAttributeMap& attributes,
                     UIViewBuildContext& context)
{
    const auto* info = find(className);
    // A null view or an unknown class does nothing and logs no warning.
    if (!view || !info)
        return;
    Reader reader(className, attributes, context);
    applyChain(info, view, reader);
}

} // namespace UIViewCreators
} // namespace VSTGUI
