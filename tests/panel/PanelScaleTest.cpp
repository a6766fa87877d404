// The amplifier's real panel at the scales of real screens: its size and
// hit areas follow the scale the host gives, it is drawn sharp (not a 1x
// picture stretched), the host can resize it with its proportions kept,
// and the size the user chose comes back with the project.
#include "AmplifierPanelFixture.h"
#include "vstgui/lib/COffscreenContext.h"
#include "vstgui/lib/controls/CControl.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <cmath>
#include <vector>

namespace {

using ContentScale = Steinberg::IPlugViewContentScaleSupport;

// Luminance, 0..1, of the image's pixels.
std::vector<double> luminance(const COffscreenImage& image)
{
    std::vector<double> y(static_cast<size_t>(image.getWidth()) * static_cast<size_t>(image.getHeight()));
    for (int32_t r = 0; r < image.getHeight(); ++r)
        for (int32_t c = 0; c < image.getWidth(); ++c)
        {
            const CColor p = image.getColor(c, r);
            y[static_cast<size_t>(r) * static_cast<size_t>(image.getWidth()) + static_cast<size_t>(c)] =
                (0.2126 * p.red + 0.7152 * p.green + 0.0722 * p.blue) / 255.0;
        }
    return y;
}

// Detail finer than a pixel of the half-size picture, within `area` (in
// this picture's pixels): the mean of the squared deviations of each 2 x 2
// block from its own mean. A picture made at half the size and stretched
// has next to none of it, whatever filter stretched it; one drawn at full
// size has its edges and textures there.
double fineDetail(const std::vector<double>& y, int32_t width, const CRect& area)
{
    double sum = 0.0;
    size_t blocks = 0;
    for (auto r = static_cast<int32_t>(area.top); r + 1 < area.bottom; r += 2)
        for (auto c = static_cast<int32_t>(area.left); c + 1 < area.right; c += 2)
        {
            const size_t i = static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c);
            const double a = y[i], b = y[i + 1], d = y[i + static_cast<size_t>(width)],
                         e = y[i + static_cast<size_t>(width) + 1];
            const double m = 0.25 * (a + b + d + e);
            sum += (a - m) * (a - m) + (b - m) * (b - m) + (d - m) * (d - m) + (e - m) * (e - m);
            ++blocks;
        }
    return blocks ? sum / static_cast<double>(blocks) : 0.0;
}

// The 1x picture stretched to twice its size, bilinearly with pixel
// centres aligned, as a host or a window system magnifies a panel.
std::vector<double> stretchTwice(const std::vector<double>& y, int32_t width, int32_t height)
{
    std::vector<double> out(static_cast<size_t>(4 * width * height));
    auto at = [&](int32_t c, int32_t r) {
        c = std::clamp(c, 0, width - 1);
        r = std::clamp(r, 0, height - 1);
        return y[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)];
    };
    for (int32_t r = 0; r < 2 * height; ++r)
        for (int32_t c = 0; c < 2 * width; ++c)
        {
            const double sx = (c + 0.5) / 2.0 - 0.5, sy = (r + 0.5) / 2.0 - 0.5;
            const auto x0 = static_cast<int32_t>(std::floor(sx)), y0 = static_cast<int32_t>(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            out[static_cast<size_t>(r) * static_cast<size_t>(2 * width) + static_cast<size_t>(c)] =
                (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) +
                fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
        }
    return out;
}

ViewRect sizeOf(IPlugView* view)
{
    ViewRect r;
    EXPECT_EQ(view->getSize(&r), kResultTrue);
    return r;
}

} // namespace

class PanelScale : public AmplifierPanel
{
protected:
    // The panel reopened as a host does when its scale is known first:
    // the view made, told the scale, then opened.
    void reopenAt(double scale)
    {
        editor->close();
        view = Steinberg::owned(instance->controller()->createView("editor"));
        editor = dynamic_cast<Sock2VST3::VST3EditorKV*>(view.get());
        ASSERT_NE(editor, nullptr);
        FUnknownPtr<ContentScale> contentScale(view);
        ASSERT_TRUE(contentScale);
        EXPECT_EQ(contentScale->setContentScaleFactor(static_cast<ContentScale::ScaleFactor>(scale)), kResultTrue);
        ASSERT_TRUE(editor->open(nullptr, PlatformType::kNull));
        views.clear();
        panel_test::collect(editor->getFrame(), views);
    }

    CControl* control(ParamID id) const
    {
        for (CView* v : views)
            if (auto* c = dynamic_cast<CControl*>(v); c && c->getTag() == static_cast<int32>(id))
                return c;
        return nullptr;
    }

    // Presses at `where` (device pixels), drags `dy` pixels and lets go.
    void drag(CPoint where, CCoord dy)
    {
        CFrame* frame = editor->getFrame();
        // The frame turns the positions it is given into its own.
        CPoint down = where;
        frame->platformOnMouseDown(down, CButtonState(kLButton));
        for (int step = 1; step <= 4; ++step)
        {
            CPoint p(where.x, where.y + dy * step / 4);
            frame->platformOnMouseMoved(p, CButtonState(kLButton));
        }
        CPoint end(where.x, where.y + dy);
        frame->platformOnMouseUp(end, CButtonState(kLButton));
    }
};

// At the scales of real screens the panel has the scaled size, and the
// "Gain" knob answers at its scaled place: a press there and a drag upward
// turn it, where the 1x place is something else once the panel is larger.
TEST_F(PanelScale, SizeAndHitAreasFollowTheScale)
{
    const auto gain = instance->findParameter("Gain");
    ASSERT_TRUE(gain);
    // The knob's centre on the 1x panel.
    const CPoint centre(187, 118);
    const struct
    {
        double scale;
        int32 width, height;
    } cases[] = {{1.0, 855, 325}, {1.25, 1069, 406}, {1.5, 1283, 488}, {2.0, 1710, 650}, {3.0, 2565, 975}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        reopenAt(c.scale);
        const ViewRect r = sizeOf(view);
        EXPECT_EQ(r.getWidth(), c.width);
        EXPECT_EQ(r.getHeight(), c.height);
        EXPECT_EQ(editor->getFrame()->getWidth(), 855) << "the views stay in panel units";
        CControl* knob = control(gain->id);
        ASSERT_NE(knob, nullptr);
        ASSERT_EQ(instance->setNormalized(gain->id, 0.3), kResultOk);
        knob->setValueNormalized(0.3f);
        drag(CPoint(centre.x * c.scale, centre.y * c.scale), -30 * c.scale);
        EXPECT_GT(instance->normalized(gain->id), 0.35) << "the drag at the scaled centre turns Gain";
        if (c.scale >= 1.5)
        {
            ASSERT_EQ(instance->setNormalized(gain->id, 0.3), kResultOk);
            knob->setValueNormalized(0.3f);
            drag(centre, -30);
            EXPECT_NEAR(instance->normalized(gain->id), 0.3, 1e-9) << "the 1x place is not Gain's any more";
        }
    }
}

// At 2x the panel is drawn for 2x: where it shows artwork only (the
// "Gain" knob, the grille's texture), it has detail finer than a 1x pixel
// that a stretched 1x picture lacks. (Text and lines are drawn at the
// device's resolution anyway, so they are left out of the measure. With
// the 1x bitmaps stretched on the 2x panel both areas measure 1.0 times
// the stretched picture; drawn for 2x, the knob 3.7 and the grille 11.)
TEST_F(PanelScale, At2xThePanelIsDrawnSharpNotStretched)
{
    reopenAt(1.0);
    const COffscreenImage one = renderFrame(editor->getFrame());
    ASSERT_EQ(one.getWidth(), 855);
    reopenAt(2.0);
    const COffscreenImage two = renderFrame(editor->getFrame());
    ASSERT_EQ(two.getWidth(), 1710);
    ASSERT_EQ(two.getHeight(), 650);

    const std::vector<double> sharp = luminance(two);
    const std::vector<double> stretched = stretchTwice(luminance(one), 855, 325);
    for (const CRect& area : {CRect(166, 97, 208, 139), CRect(40, 24, 820, 46)})
    {
        const CRect device(area.left * 2, area.top * 2, area.right * 2, area.bottom * 2);
        const double drawn = fineDetail(sharp, 1710, device);
        const double magnified = fineDetail(stretched, 1710, device);
        EXPECT_GT(drawn, 2.0 * magnified) << area.left << ", " << area.top << ": 2x " << drawn << ", 1x stretched "
                                          << magnified;
    }
}

// The host drags the corner: the size is held to the panel's proportions
// and range, the panel follows, and the size comes back with the project,
// relative to the screen's scale. A project saved before the panel's size
// was kept opens at the screen's scale.
TEST_F(PanelScale, TheHostResizesWithProportionsKeptAndTheProjectKeepsTheSize)
{
    reopenAt(1.0);
    EXPECT_EQ(view->canResize(), kResultTrue);
    const struct
    {
        ViewRect asked;
        int32 width, height;
    } constraints[] = {
        {ViewRect(0, 0, 1112, 300), 1112, 423},  // the width moved more
        {ViewRect(0, 0, 900, 650), 1710, 650},   // the height moved more
        {ViewRect(0, 0, 100, 40), 641, 244},     // 0.75x at least
        {ViewRect(0, 0, 9000, 3000), 2565, 975}, // 3x at most
    };
    for (const auto& c : constraints)
    {
        ViewRect r = c.asked;
        EXPECT_EQ(view->checkSizeConstraint(&r), kResultTrue);
        EXPECT_EQ(r.getWidth(), c.width) << c.asked.getWidth() << " x " << c.asked.getHeight();
        EXPECT_EQ(r.getHeight(), c.height) << c.asked.getWidth() << " x " << c.asked.getHeight();
    }

    ViewRect wanted(0, 0, 1112, 423);
    ASSERT_EQ(view->checkSizeConstraint(&wanted), kResultTrue);
    ASSERT_EQ(view->onSize(&wanted), kResultTrue);
    EXPECT_EQ(sizeOf(view).getWidth(), 1112);
    EXPECT_NEAR(editor->getFrame()->getZoom(), 1112.0 / 855.0, 1e-9);
    const COffscreenImage resized = renderFrame(editor->getFrame());
    EXPECT_EQ(resized.getWidth(), 1112);
    EXPECT_EQ(resized.getHeight(), 423);

    std::vector<uint8_t> project;
    ASSERT_EQ(instance->getState(project), kResultOk);
    editor->close();
    editor = nullptr;
    view = nullptr;

    PluginInstance reopened(*module);
    ASSERT_EQ(reopened.setState(project), kResultOk);
    {
        IPtr<IPlugView> again = Steinberg::owned(reopened.controller()->createView("editor"));
        FUnknownPtr<ContentScale>(again)->setContentScaleFactor(1.0f);
        EXPECT_EQ(sizeOf(again).getWidth(), 1112);
        EXPECT_EQ(sizeOf(again).getHeight(), 423);
        // On a 2x screen the same choice is relative to it.
        FUnknownPtr<ContentScale>(again)->setContentScaleFactor(2.0f);
        EXPECT_EQ(sizeOf(again).getWidth(), 2224);
    }

    // The same project as it was saved before the panel's size was kept.
    std::vector<uint8_t> older(project.begin(), project.end() - 8);
    older[0] = 3;
    PluginInstance old(*module);
    ASSERT_EQ(old.setState(older), kResultOk);
    IPtr<IPlugView> oldView = Steinberg::owned(old.controller()->createView("editor"));
    FUnknownPtr<ContentScale>(oldView)->setContentScaleFactor(2.0f);
    EXPECT_EQ(sizeOf(oldView).getWidth(), 1710);
    EXPECT_EQ(sizeOf(oldView).getHeight(), 650);
}

// Opened and closed at 2x again and again, as a player does while working,
// the panel leaves nothing behind (the sanitizer builds check the leaks):
// every opening decodes the 2x bitmaps afresh and paints at 1710 x 650.
TEST_F(PanelScale, OpensAndClosesAt2xFiftyTimes)
{
    for (int round = 0; round < 50; ++round)
    {
        reopenAt(2.0);
        const COffscreenImage image = renderFrame(editor->getFrame());
        ASSERT_EQ(image.getWidth(), 1710) << round;
    }
}
