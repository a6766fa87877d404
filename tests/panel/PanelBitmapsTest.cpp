// The panel's bitmaps as compiled into the library: each decodes with its
// exact size and frame layout, the knobs point where their frames say,
// the LED columns have twenty LEDs from green to red cut where the meter
// cuts, the switch frames show the lever up then down, the faceplate
// leaves light and dark ground where the labels need it, and the
// generator draws the same bytes again. The sets at 1.5x, 2x and 3x have
// the sizes their scale gives, are the same pictures as the 1x set, and
// carry more detail than the 1x set magnified.
#include "PanelTestSupport.h"
#include "PngImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <string>

using namespace VSTGUI;

namespace {

constexpr double kPi = 3.14159265358979323846;

PngImage decodePanelBitmap(const std::string& fileName)
{
    const auto bytes = panelBytes(fileName);
    EXPECT_FALSE(bytes.empty()) << fileName << " is not compiled in";
    auto image = PngImage::decode(bytes);
    EXPECT_TRUE(image.has_value()) << fileName << " does not decode";
    return image.value_or(PngImage{});
}

double colourDistance(const Pixel& a, const Pixel& b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Hue in degrees (0 red, 60 yellow, 120 green).
double hueOf(const Pixel& p)
{
    const double high = std::max({p.r, p.g, p.b});
    const double low = std::min({p.r, p.g, p.b});
    if (high - low < 1e-9)
        return 0.0;
    double h;
    if (high == p.r)
        h = 60.0 * std::fmod((p.g - p.b) / (high - low), 6.0);
    else if (high == p.g)
        h = 60.0 * ((p.b - p.r) / (high - low) + 2.0);
    else
        h = 60.0 * ((p.r - p.g) / (high - low) + 4.0);
    return h < 0.0 ? h + 360.0 : h;
}

double angularDistance(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

Pixel meanOver(const PngImage& image, int x0, int y0, int x1, int y1)
{
    Pixel sum;
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const Pixel& p = image.at(x, y);
            sum.r += p.r;
            sum.g += p.g;
            sum.b += p.b;
            sum.a += p.a;
            ++count;
        }
    if (count > 0)
    {
        sum.r /= count;
        sum.g /= count;
        sum.b /= count;
        sum.a /= count;
    }
    return sum;
}

} // namespace

// ---------------------------------------------------------------------------
// Sizes and frame layouts

struct BitmapSpec
{
    const char* fileName;
    int width;
    int height;
    int frames;
};

constexpr BitmapSpec kBitmaps[] = {
    {"container_brandek_amp.png", 818, 298, 1}, {"chickenhead2.png", 42, 3360, 80}, {"chickenhead3.png", 42, 3360, 80},
    {"blackplastic.png", 42, 3360, 80},         {"fxknob.png", 42, 3360, 80},       {"whitedust.png", 42, 3360, 80},
    {"vsbackshort56.png", 12, 43, 1},           {"vshandsmall56.png", 12, 12, 1},   {"medtoggleswitch.png", 42, 84, 2},
    {"vuledon.png", 17, 85, 1},                 {"vuledoff.png", 17, 85, 1},
};

TEST(PanelBitmaps, EveryBitmapDecodesWithItsExactSizeAndAlpha)
{
    for (const auto& bitmap : kBitmaps)
    {
        SCOPED_TRACE(bitmap.fileName);
        const auto image = decodePanelBitmap(bitmap.fileName);
        EXPECT_EQ(image.width, bitmap.width);
        EXPECT_EQ(image.height, bitmap.height);
        EXPECT_TRUE(image.hasAlpha);
        EXPECT_EQ(image.height % bitmap.frames, 0);
    }
}

// ---------------------------------------------------------------------------
// The scaled sets

namespace {

std::string scaledName(const std::string& fileName, const char* scale)
{
    return fileName.substr(0, fileName.size() - 4) + "@" + scale + "x.png";
}

// The luminance of the 1x image magnified by `factor`, bilinear between the
// 1x pixel centres: what a screen shows when it stretches the 1x bitmap.
std::vector<double> magnified(const PngImage& image, int width, int height, double factor)
{
    std::vector<double> out(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const double u = std::clamp((x + 0.5) / factor - 0.5, 0.0, image.width - 1.0);
            const double v = std::clamp((y + 0.5) / factor - 0.5, 0.0, image.height - 1.0);
            const int x0 = static_cast<int>(u), y0 = static_cast<int>(v);
            const int x1 = std::min(x0 + 1, image.width - 1), y1 = std::min(y0 + 1, image.height - 1);
            const double fx = u - x0, fy = v - y0;
            const auto lum = [&](int px, int py) { return image.at(px, py).luminance() * image.at(px, py).a / 255.0; };
            out[static_cast<size_t>(y) * width + x] = (lum(x0, y0) * (1 - fx) + lum(x1, y0) * fx) * (1 - fy) +
                                                      (lum(x0, y1) * (1 - fx) + lum(x1, y1) * fx) * fy;
        }
    return out;
}

std::vector<double> luminanceOf(const PngImage& image)
{
    std::vector<double> out;
    out.reserve(image.pixels.size());
    for (const auto& p : image.pixels)
        out.push_back(p.luminance() * p.a / 255.0);
    return out;
}

// High-frequency energy: the mean squared difference between neighbouring
// pixels. Magnifying an image spreads each edge over more pixels and
// lowers it; drawing at the larger size keeps edges one pixel wide.
double detailOf(const std::vector<double>& lum, int width, int height)
{
    double sum = 0.0;
    for (int y = 0; y + 1 < height; ++y)
        for (int x = 0; x + 1 < width; ++x)
        {
            const double here = lum[static_cast<size_t>(y) * width + x];
            const double right = lum[static_cast<size_t>(y) * width + x + 1];
            const double below = lum[static_cast<size_t>(y + 1) * width + x];
            sum += (here - right) * (here - right) + (here - below) * (here - below);
        }
    return sum / (static_cast<double>(width - 1) * (height - 1));
}

} // namespace

TEST(PanelBitmaps, ScaledSetsHaveTheSizesTheirScaleGives)
{
    const struct
    {
        const char* name;
        double scale;
    } scales[] = {{"1.5", 1.5}, {"2", 2.0}, {"3", 3.0}};
    for (const auto& s : scales)
        for (const auto& bitmap : kBitmaps)
        {
            const std::string name = scaledName(bitmap.fileName, s.name);
            SCOPED_TRACE(name);
            const auto image = decodePanelBitmap(name);
            const int frameHeight = bitmap.height / bitmap.frames;
            EXPECT_EQ(image.width, static_cast<int>(std::lround(bitmap.width * s.scale)));
            // Each frame is rounded on its own, so frames stay whole pixels.
            EXPECT_EQ(image.height, bitmap.frames * static_cast<int>(std::lround(frameHeight * s.scale)));
            EXPECT_TRUE(image.hasAlpha);
        }
}

TEST(PanelBitmaps, The2xSetIsThe1xPictureWithMoreDetail)
{
    for (const auto& bitmap : kBitmaps)
    {
        SCOPED_TRACE(bitmap.fileName);
        const auto one = decodePanelBitmap(bitmap.fileName);
        const auto two = decodePanelBitmap(scaledName(bitmap.fileName, "2"));
        ASSERT_EQ(two.width, 2 * one.width);
        ASSERT_EQ(two.height, 2 * one.height);

        // The same picture: the 2x image averaged down over 2 x 2 blocks is
        // close to the 1x image, pixel by pixel.
        double difference = 0.0;
        for (int y = 0; y < one.height; ++y)
            for (int x = 0; x < one.width; ++x)
            {
                const Pixel down = meanOver(two, 2 * x, 2 * y, 2 * x + 2, 2 * y + 2);
                difference += std::abs(down.luminance() * down.a - one.at(x, y).luminance() * one.at(x, y).a) / 255.0;
            }
        difference /= static_cast<double>(one.width) * one.height;

        // Sharper: more high-frequency energy than the 1x image magnified.
        const double drawn = detailOf(luminanceOf(two), two.width, two.height);
        const double stretched = detailOf(magnified(one, two.width, two.height, 2.0), two.width, two.height);
        // (The panel's sets differ by about one level in 255 and have two
        // and a half to four times the energy.)
        EXPECT_LT(difference, 4.0);
        EXPECT_GT(drawn, 1.6 * stretched);
    }
}

TEST(PanelBitmaps, FilmstripFramesAreStackedAt42PixelSteps)
{
    // A knob or switch frame is a round part on a transparent square: the
    // corners of every frame are clear and its middle is opaque, which
    // only holds when the frames sit exactly 42 pixels apart.
    for (const auto& bitmap : kBitmaps)
    {
        if (bitmap.frames == 1)
            continue;
        SCOPED_TRACE(bitmap.fileName);
        const auto image = decodePanelBitmap(bitmap.fileName);
        ASSERT_EQ(image.height, 42 * bitmap.frames);
        for (int f = 0; f < bitmap.frames; ++f)
        {
            const int top = 42 * f;
            EXPECT_EQ(image.at(0, top).a, 0.0) << "frame " << f;
            EXPECT_EQ(image.at(41, top).a, 0.0) << "frame " << f;
            EXPECT_EQ(image.at(0, top + 41).a, 0.0) << "frame " << f;
            EXPECT_EQ(image.at(41, top + 41).a, 0.0) << "frame " << f;
            EXPECT_EQ(image.at(21, top + 21).a, 255.0) << "frame " << f;
        }
    }
}

// ---------------------------------------------------------------------------
// Knobs

namespace {

struct KnobSpec
{
    const char* fileName;
    Pixel pointerColour; // the colour of the pointer's line
};

const KnobSpec kKnobs[] = {
    {"chickenhead2.png", {251, 251, 246, 255}}, {"chickenhead3.png", {244, 235, 210, 255}},
    {"blackplastic.png", {255, 255, 255, 255}}, {"fxknob.png", {255, 140, 30, 255}},
    {"whitedust.png", {20, 20, 20, 255}},
};

// The per-pixel median over all frames: what a pixel shows when the
// pointer is elsewhere, which is nearly always.
std::vector<Pixel> medianFrame(const PngImage& strip, int frames)
{
    std::vector<Pixel> median(42 * 42);
    std::vector<double> r(frames), g(frames), b(frames);
    for (int y = 0; y < 42; ++y)
        for (int x = 0; x < 42; ++x)
        {
            for (int f = 0; f < frames; ++f)
            {
                const Pixel& p = strip.at(x, 42 * f + y);
                r[f] = p.r;
                g[f] = p.g;
                b[f] = p.b;
            }
            const auto mid = r.begin() + frames / 2;
            std::nth_element(r.begin(), mid, r.end());
            std::nth_element(g.begin(), g.begin() + frames / 2, g.end());
            std::nth_element(b.begin(), b.begin() + frames / 2, b.end());
            median[y * 42 + x] = {r[frames / 2], g[frames / 2], b[frames / 2], 255};
        }
    return median;
}

// The screen angle (0 right, clockwise) of the pointer in a frame: the
// direction of the pixels in the knob's outer ring that have the pointer's
// colour and differ from what the ring shows in most frames. Nothing when
// no such pixels exist.
std::optional<double> pointerAngle(const PngImage& strip, int frame, const std::vector<Pixel>& median,
                                   const Pixel& pointerColour, int* matched = nullptr)
{
    double sx = 0.0;
    double sy = 0.0;
    int count = 0;
    for (int y = 0; y < 42; ++y)
        for (int x = 0; x < 42; ++x)
        {
            const double dx = x + 0.5 - 21.0;
            const double dy = y + 0.5 - 21.0;
            const double radius = std::hypot(dx, dy);
            if (radius < 11.0 || radius > 19.5)
                continue;
            const Pixel& p = strip.at(x, 42 * frame + y);
            if (colourDistance(p, median[y * 42 + x]) < 90.0 || colourDistance(p, pointerColour) > 150.0)
                continue;
            sx += dx / radius;
            sy += dy / radius;
            ++count;
        }
    if (matched)
        *matched = count;
    if (count == 0)
        return std::nullopt;
    const double degrees = std::atan2(sy, sx) * 180.0 / kPi;
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

} // namespace

TEST(PanelBitmaps, KnobPointersTurn270DegreesClockwiseFrom135)
{
    for (const auto& knob : kKnobs)
    {
        SCOPED_TRACE(knob.fileName);
        const auto strip = decodePanelBitmap(knob.fileName);
        ASSERT_EQ(strip.height, 42 * 80);
        const auto median = medianFrame(strip, 80);
        // Frame 0 points down to the left (135 degrees), the middle frames
        // straight up, frame 79 down to the right (135 + 270 = 45 degrees).
        for (int frame : {0, 10, 20, 39, 40, 59, 70, 79})
        {
            int matched = 0;
            const auto angle = pointerAngle(strip, frame, median, knob.pointerColour, &matched);
            ASSERT_TRUE(angle.has_value()) << "frame " << frame << ": no pointer found";
            EXPECT_GE(matched, 4) << "frame " << frame;
            const double expected = std::fmod(135.0 + 270.0 * frame / 79.0, 360.0);
            // Within half a frame's turn: a strip one frame off fails.
            EXPECT_LE(angularDistance(*angle, expected), 0.5 * 270.0 / 79.0)
                << "frame " << frame << " points at " << *angle << " degrees, not " << expected;
        }
    }
}

TEST(PanelBitmaps, EveryKnobFrameDiffersFromTheNext)
{
    for (const auto& knob : kKnobs)
    {
        SCOPED_TRACE(knob.fileName);
        const auto strip = decodePanelBitmap(knob.fileName);
        ASSERT_EQ(strip.height, 42 * 80);
        for (int f = 0; f + 1 < 80; ++f)
        {
            double difference = 0.0;
            for (int y = 0; y < 42; ++y)
                for (int x = 0; x < 42; ++x)
                    difference += colourDistance(strip.at(x, 42 * f + y), strip.at(x, 42 * (f + 1) + y));
            EXPECT_GT(difference, 500.0) << "frames " << f << " and " << f + 1 << " look the same";
        }
    }
}

TEST(PanelBitmaps, TheFiveKnobStylesAreDistinct)
{
    std::vector<PngImage> strips;
    for (const auto& knob : kKnobs)
        strips.push_back(decodePanelBitmap(knob.fileName));
    for (size_t i = 0; i < strips.size(); ++i)
        for (size_t j = i + 1; j < strips.size(); ++j)
        {
            ASSERT_EQ(strips[i].height, strips[j].height);
            // Mean colour difference per pixel over the middle frame.
            double difference = 0.0;
            for (int y = 0; y < 42; ++y)
                for (int x = 0; x < 42; ++x)
                    difference += colourDistance(strips[i].at(x, 42 * 40 + y), strips[j].at(x, 42 * 40 + y));
            EXPECT_GT(difference / (42 * 42), 20.0) << kKnobs[i].fileName << " vs " << kKnobs[j].fileName;
        }
}

// ---------------------------------------------------------------------------
// Toggle switch

TEST(PanelBitmaps, SwitchShowsTheLeverUpWhenOffAndDownWhenOn)
{
    const auto image = decodePanelBitmap("medtoggleswitch.png");
    ASSERT_EQ(image.height, 84);
    // The lever's ball tip is the brightest spot of a frame.
    const auto brightestRow = [&image](int frame) {
        int row = 0;
        double best = -1.0;
        for (int y = 0; y < 42; ++y)
            for (int x = 0; x < 42; ++x)
                if (image.at(x, 42 * frame + y).a == 255.0 && image.at(x, 42 * frame + y).luminance() > best)
                {
                    best = image.at(x, 42 * frame + y).luminance();
                    row = y;
                }
        return row;
    };
    EXPECT_LT(brightestRow(0), 15) << "the off frame (above) shows the lever up";
    EXPECT_GT(brightestRow(1), 27) << "the on frame (below) shows the lever down";
    // The panel shows the switch through views as small as 44 x 36: the
    // lever down stays inside the top 36 rows of its frame.
    double below = 0.0;
    for (int y = 36; y < 42; ++y)
        for (int x = 14; x < 28; ++x)
            below += image.at(x, 42 + y).a;
    double shown = 0.0;
    for (int y = 27; y < 36; ++y)
        for (int x = 14; x < 28; ++x)
            shown += image.at(x, 42 + y).a;
    EXPECT_LT(below, shown / 4.0);
}

// ---------------------------------------------------------------------------
// LED columns

namespace {

// The meter cuts its images at round(85 * k / 20) rows from the top.
int meterCut(int k)
{
    return static_cast<int>(std::floor(85.0 * k / 20.0 + 0.5));
}

// The brightest colour channel, averaged over the middle of a row.
double rowLight(const PngImage& image, int y)
{
    double sum = 0.0;
    for (int x = 5; x < 12; ++x)
        sum += std::max({image.at(x, y).r, image.at(x, y).g, image.at(x, y).b});
    return sum / 7.0;
}

// Runs of lit rows from top to bottom, as [first, last] row pairs.
std::vector<std::pair<int, int>> litRuns(const PngImage& image, double threshold)
{
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < image.height; ++y)
    {
        if (rowLight(image, y) < threshold)
            continue;
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.push_back({y, y});
    }
    return runs;
}

} // namespace

TEST(PanelBitmaps, LedColumnsHoldTwentyLedsBetweenTheMetersCuts)
{
    for (const auto& [fileName, threshold] : {std::pair<const char*, double>{"vuledon.png", 100.0},
                                              std::pair<const char*, double>{"vuledoff.png", 30.0}})
    {
        SCOPED_TRACE(fileName);
        const auto image = decodePanelBitmap(fileName);
        ASSERT_EQ(image.height, 85);
        const auto runs = litRuns(image, threshold);
        ASSERT_EQ(runs.size(), 20u);
        for (int k = 0; k < 20; ++k)
        {
            // LED k from the top lies wholly between cuts k and k + 1, so a
            // cut never splits an LED.
            EXPECT_GE(runs[k].first, meterCut(k)) << "LED " << k;
            EXPECT_LT(runs[k].second, meterCut(k + 1)) << "LED " << k;
            EXPECT_GE(runs[k].second - runs[k].first, 1) << "LED " << k;
        }
        // Opaque but for the housing's rounded corners: the meter shows
        // each image over the part of the column it covers.
        for (int y = 0; y < 85; ++y)
            for (int x = 2; x < 15; ++x)
                ASSERT_EQ(image.at(x, y).a, 255.0) << x << ", " << y;
    }
}

TEST(PanelBitmaps, LedsRunFromGreenThroughYellowToRedAndDarkWhenOff)
{
    const auto lit = decodePanelBitmap("vuledon.png");
    const auto off = decodePanelBitmap("vuledoff.png");
    ASSERT_EQ(lit.height, 85);
    ASSERT_EQ(off.height, 85);
    const auto runs = litRuns(lit, 100.0);
    ASSERT_EQ(runs.size(), 20u);

    std::vector<Pixel> onColours;
    std::vector<Pixel> offColours;
    // Bottom LED first: the lowest level lights the bottom.
    for (int k = 19; k >= 0; --k)
    {
        onColours.push_back(meanOver(lit, 5, runs[k].first + 1, 12, runs[k].second + 1));
        offColours.push_back(meanOver(off, 5, runs[k].first + 1, 12, runs[k].second + 1));
    }
    const Pixel& bottom = onColours.front();
    EXPECT_GT(bottom.g, 1.5 * bottom.r) << "the lowest LED is green";
    EXPECT_GT(bottom.g, 1.5 * bottom.b);
    const Pixel& top = onColours.back();
    EXPECT_GT(top.r, 2.0 * top.g) << "the highest LED is red";
    EXPECT_GT(top.r, 2.0 * top.b);

    int yellow = 0;
    for (size_t i = 0; i < onColours.size(); ++i)
    {
        const double hue = hueOf(onColours[i]);
        if (hue >= 45.0 && hue <= 70.0)
            ++yellow;
        if (i > 0)
        {
            EXPECT_LE(hue, hueOf(onColours[i - 1]) + 2.0) << "LED " << i << " from the bottom turns back to green";
        }
        // The same LED unlit: the same hue, far darker.
        const double onLight = std::max({onColours[i].r, onColours[i].g, onColours[i].b});
        const double offLight = std::max({offColours[i].r, offColours[i].g, offColours[i].b});
        EXPECT_LT(offLight, 0.35 * onLight) << "LED " << i;
        EXPECT_LE(angularDistance(hueOf(offColours[i]), hue), 20.0) << "LED " << i;
    }
    EXPECT_GE(yellow, 2) << "yellow LEDs between the green and the red";
}

// ---------------------------------------------------------------------------
// Faceplate

namespace {

struct LabelPlace
{
    std::string title;
    std::string fontColour;
    double x, y, width, height; // in the main container
};

// Every label with a text under the main container, placed in its
// coordinates (group origin plus label origin for labels in groups).
std::vector<LabelPlace> panelLabels()
{
    std::vector<LabelPlace> labels;
    const auto& tree = panelEditorTree();
    if (tree.children.empty())
        return labels;
    const auto add = [&labels](const UIViewNode& view, double ox, double oy) {
        if (view.className != "CTextLabel" || attributeOf(view, "title").empty())
            return;
        const auto origin = parsePoint(attributeOf(view, "origin"));
        const auto size = parseSize(attributeOf(view, "size"));
        labels.push_back({attributeOf(view, "title"), attributeOf(view, "font-color"), ox + origin.value.x,
                          oy + origin.value.y, size.value.x, size.value.y});
    };
    for (const auto& child : tree.children.front().children)
    {
        add(child, 0.0, 0.0);
        if (child.className == "CViewContainer")
        {
            const auto origin = parsePoint(attributeOf(child, "origin")).value;
            for (const auto& grandChild : child.children)
                add(grandChild, origin.x, origin.y);
        }
    }
    return labels;
}

} // namespace

TEST(PanelBitmaps, FaceplateIsOpaqueWhereTheContainerShowsIt)
{
    const auto plate = decodePanelBitmap("container_brandek_amp.png");
    ASSERT_EQ(plate.width, 818);
    ASSERT_EQ(plate.height, 298);
    for (int y = 0; y < 295; ++y)
        for (int x = 0; x < 815; ++x)
            ASSERT_EQ(plate.at(x, y).a, 255.0) << x << ", " << y;
}

TEST(PanelBitmaps, FaceplateGivesEveryLabelAGroundItCanBeReadOn)
{
    const auto plate = decodePanelBitmap("container_brandek_amp.png");
    ASSERT_EQ(plate.width, 818);
    const auto labels = panelLabels();
    ASSERT_EQ(labels.size(), 35u); // the 38 labels less the three without text
    for (const auto& label : labels)
    {
        SCOPED_TRACE(label.title);
        const int x0 = std::max(0, static_cast<int>(label.x));
        const int y0 = std::max(0, static_cast<int>(label.y));
        const int x1 = std::min(815, static_cast<int>(label.x + label.width));
        const int y1 = std::min(295, static_cast<int>(label.y + label.height));
        ASSERT_LT(x0, x1);
        ASSERT_LT(y0, y1);
        const double ground = meanOver(plate, x0, y0, x1, y1).luminance();
        if (label.fontColour == "~ WhiteCColor")
            EXPECT_LT(ground, 70.0) << "white text needs a dark ground";
        else
            EXPECT_GT(ground, 150.0) << label.fontColour << " text needs a light ground";
    }
}

// ---------------------------------------------------------------------------
// Reproducibility

#ifdef ZELVAR_ARTWORK_TOOL
namespace {

// A directory of this build's own: two builds may run their tests at once.
std::filesystem::path scratchDirectory(const std::string& purpose)
{
    return std::filesystem::path(::testing::TempDir()) /
           ("zelvar-artwork-" + purpose + "-" + std::to_string(std::hash<std::string>{}(ZELVAR_ARTWORK_TOOL)));
}

} // namespace

TEST(PanelBitmaps, GeneratorDrawsTheCompiledInBytesAgain)
{
    namespace fs = std::filesystem;
    const fs::path directory = scratchDirectory("reproduce");
    fs::remove_all(directory);
    const std::string command = std::string("\"") + ZELVAR_ARTWORK_TOOL + "\" \"" + directory.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const auto& bitmap : kBitmaps)
    {
        SCOPED_TRACE(bitmap.fileName);
        std::ifstream file(directory / bitmap.fileName, std::ios::binary);
        ASSERT_TRUE(file) << "not written";
        const std::vector<uint8_t> drawn((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(drawn == panelBytes(bitmap.fileName)) << "the generator drew different bytes";
    }
    // Nothing else: no half-written leftovers.
    EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()),
              static_cast<ptrdiff_t>(std::size(kBitmaps)));
    fs::remove_all(directory);
}

TEST(PanelBitmaps, GeneratorDrawsTheCompiledIn2xBytesAgain)
{
    namespace fs = std::filesystem;
    const fs::path directory = scratchDirectory("reproduce-2x");
    fs::remove_all(directory);
    const std::string command = std::string("\"") + ZELVAR_ARTWORK_TOOL + "\" --scale 2 \"" + directory.string() +
                                "\" vsbackshort56.png medtoggleswitch.png";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* name : {"vsbackshort56@2x.png", "medtoggleswitch@2x.png"})
    {
        SCOPED_TRACE(name);
        std::ifstream file(directory / name, std::ios::binary);
        ASSERT_TRUE(file) << "not written";
        const std::vector<uint8_t> drawn((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(drawn == panelBytes(name)) << "the generator drew different bytes";
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 2);
    fs::remove_all(directory);
}

TEST(PanelBitmaps, GeneratorRefusesScalesOutside0_5To4)
{
    namespace fs = std::filesystem;
    const fs::path directory = scratchDirectory("bad-scale");
    fs::remove_all(directory);
    for (const char* scale : {"0", "0.4", "4.5", "-2", "nan", "inf", "2x", ""})
    {
        SCOPED_TRACE(scale);
        const std::string command = std::string("\"") + ZELVAR_ARTWORK_TOOL + "\" --scale \"" + scale + "\" \"" +
                                    directory.string() + "\" vshandsmall56.png 2>/dev/null";
        EXPECT_NE(std::system(command.c_str()), 0);
    }
    EXPECT_FALSE(fs::exists(directory));
}

TEST(PanelBitmaps, GeneratorRefusesUnknownNamesAndWritesNothing)
{
    namespace fs = std::filesystem;
    const fs::path directory = scratchDirectory("unknown");
    fs::remove_all(directory);
    const std::string command = std::string("\"") + ZELVAR_ARTWORK_TOOL + "\" \"" + directory.string() +
                                "\" knob.png 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_FALSE(fs::exists(directory / "knob.png"));
    fs::remove_all(directory);
}
#endif
