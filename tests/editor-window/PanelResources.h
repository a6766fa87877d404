#pragma once
// The small test panel (fixtures/small-panel.uidesc) and its bitmaps,
// registered as named resources the way the plug-in registers its own. The
// bitmaps are plain colours so tests can tell them apart by pixel: knob
// frame i has GuiTest::frameColor(i), and every other picture a colour of
// its own below.

#include "GuiTestSupport.h"
#include "vstgui/platform/ResourceLookup.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace PanelTest {

using namespace VSTGUI;

constexpr const char* kPanelResource = "small-panel.uidesc";
constexpr int32_t kKnobSize = 20;
constexpr int32_t kKnobFrames = 80;

constexpr CColor kSliderBackColor (20, 30, 120, 255);
constexpr CColor kSliderHandleColor (250, 140, 0, 255);
constexpr CColor kSwitchOffColor (200, 0, 0, 255);
constexpr CColor kSwitchOnColor (0, 200, 0, 255);
constexpr CColor kMeterOnColor (0, 255, 64, 255);
constexpr CColor kMeterOffColor (40, 40, 40, 255);
constexpr CColor kGroupBackColor (255, 0, 255, 255);

inline std::vector<uint8_t> solidPNG (int32_t width, int32_t height, const CColor& c)
{
	std::vector<uint32_t> pixels (static_cast<size_t> (width * height), GuiTest::argb (c));
	return encodePNG (width, height, pixels.data ());
}

inline std::vector<uint8_t> filmstripPNG (int32_t frames, int32_t width, int32_t height, CColor (*color) (int32_t))
{
	std::vector<uint32_t> pixels (static_cast<size_t> (width * height * frames));
	for (int32_t f = 0; f < frames; ++f)
		for (int32_t i = 0; i < width * height; ++i)
			pixels[static_cast<size_t> (f * width * height + i)] = GuiTest::argb (color (f));
	return encodePNG (width, height * frames, pixels.data ());
}

inline CColor switchColor (int32_t frame)
{
	return frame == 0 ? kSwitchOffColor : kSwitchOnColor;
}

// Registers the panel description and its bitmaps once per process; the
// registry refers to the bytes, which therefore live as long as the process.
inline void registerPanelResources ()
{
	static bool done = false;
	if (done)
		return;
	done = true;
	static std::vector<std::vector<uint8_t>> store;
	auto add = [] (const std::string& name, std::vector<uint8_t> bytes) {
		store.push_back (std::move (bytes));
		registerResource (name, store.back ().data (), store.back ().size ());
	};
	store.reserve (16);
	std::ifstream file (std::string (ZELVAR_EDITOR_FIXTURES) + "/small-panel.uidesc", std::ios::binary);
	if (!file)
		throw std::runtime_error ("missing fixture small-panel.uidesc");
	add (kPanelResource, {std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char> ()});
	add ("test-knob.png", filmstripPNG (kKnobFrames, kKnobSize, kKnobSize, GuiTest::frameColor));
	add ("test-slider-back.png", solidPNG (8, 40, kSliderBackColor));
	add ("test-slider-handle.png", solidPNG (8, 8, kSliderHandleColor));
	add ("test-switch.png", filmstripPNG (2, 12, 12, switchColor));
	add ("test-meter-on.png", solidPNG (6, 40, kMeterOnColor));
	add ("test-meter-off.png", solidPNG (6, 40, kMeterOffColor));
	add ("test-group-back.png", solidPNG (50, 20, kGroupBackColor));
	// "test-missing.png" is deliberately not registered.
}

} // namespace PanelTest
