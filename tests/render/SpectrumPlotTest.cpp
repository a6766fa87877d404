// The average spectrum behind the preset pictures, on sines whose levels are
// known, and `--demo --plot` run as a user runs it.
#include "tools/render/SpectrumPlot.h"

#include <cairo.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace zelvar::render;

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<float> sine(double bin, double db, size_t frames)
{
    std::vector<float> x(frames);
    const double amplitude = std::pow(10.0, db / 20.0);
    for (size_t i = 0; i < frames; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * bin * static_cast<double>(i) / kSpectrumFrame + 0.3));
    return x;
}

// A sine centred on a bin reads its level there, 6 dB less (the Hann
// window's main lobe) one bin away and nothing far away, however many frames
// are averaged.
TEST(SpectrumPlot, SinesReadTheirLevels)
{
    struct Case
    {
        double bin;
        double db;
        size_t frames;
    };
    const Case cases[] = {{171.0, 0.0, kSpectrumFrame}, {171.0, -12.0, 48000}, {1500.0, -30.0, 10 * kSpectrumFrame + 77}};
    for (const Case& c : cases)
    {
        const std::vector<double> db = averageSpectrumDb(sine(c.bin, c.db, c.frames));
        ASSERT_EQ(db.size(), static_cast<size_t>(kSpectrumFrame / 2 + 1));
        const size_t k = static_cast<size_t>(c.bin);
        EXPECT_NEAR(db[k], c.db, 0.01) << c.bin;
        EXPECT_NEAR(db[k - 1], c.db - 6.02, 0.05) << c.bin;
        EXPECT_NEAR(db[k + 1], c.db - 6.02, 0.05) << c.bin;
        EXPECT_LT(db[k + 1000], c.db - 100.0) << c.bin;
    }
    EXPECT_TRUE(averageSpectrumDb(std::vector<float>(kSpectrumFrame - 1, 0.5f)).empty());
}

std::string run(const std::string& arguments)
{
    const std::string command = std::string("'") + ZELVAR_RENDER_EXE + "' --plugin '" + ZELVAR_PASSTHROUGH_BUNDLE +
                                "' " + arguments + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "cannot run " + command;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? output : "failed: " + output;
}

// One picture per preset (the pass-through bundle has one), of the
// documented size, and only with --demo.
TEST(SpectrumPlot, DemoDrawsOnePicturePerPreset)
{
    const fs::path dir = fs::temp_directory_path() / ("zelvar-plot-test-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::string output = run("--demo '" + (dir / "wav").string() + "' --plot '" + (dir / "png").string() + "'");
    EXPECT_EQ(output.find("failed"), std::string::npos) << output;
    size_t pictures = 0;
    for (const auto& entry : fs::directory_iterator(dir / "png"))
    {
        ++pictures;
        EXPECT_EQ(entry.path().filename(), "0.png");
        cairo_surface_t* png = cairo_image_surface_create_from_png(entry.path().c_str());
        ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_width(png), kSpectrumPlotWidth);
        EXPECT_EQ(cairo_image_surface_get_height(png), kSpectrumPlotHeight);
        cairo_surface_destroy(png);
    }
    EXPECT_EQ(pictures, 1u);
    fs::remove_all(dir);

    const std::string alone = run("--plot '" + (dir / "png").string() + "'");
    EXPECT_NE(alone.find("failed: zelvar-render: --plot draws the renders of --demo"), std::string::npos) << alone;
    EXPECT_FALSE(fs::exists(dir));
}

} // namespace
