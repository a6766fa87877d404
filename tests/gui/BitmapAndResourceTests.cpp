/*
 * Tests loading a CBitmap from PNG bytes, from a resource registered by name and from a fallback
 * resource provider, plus rejection of undecodable or oversized data. Each PNG is built in memory
 * with encodePNG from solid pixels, so the expected sizes come straight from the arguments.
 */
#include "GuiTestSupport.h"
#include "vstgui/lib/CBitmap.h"
#include "vstgui/platform/ResourceLookup.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace GuiTest;

namespace {

std::vector<uint8_t> pngOf (int32_t w, int32_t h, const CColor& c)
{
	// Fills w * h pixels with the colour packed as ARGB, then encodes them as a w x h PNG.
	std::vector<uint32_t> pixels (static_cast<size_t> (w * h), argb (c));
	return encodePNG (w, h, pixels.data ());
}

} // namespace

TEST (Bitmap, DecodesPngFromBytesAndFromRegisteredResource)
{
	auto png = pngOf (42, 84, kRedCColor);
	CBitmap fromBytes (png.data (), png.size ());
	EXPECT_TRUE (fromBytes.isLoaded ());
	EXPECT_EQ (fromBytes.getWidth (), 42);
	EXPECT_EQ (fromBytes.getHeight (), 84);

	registerResource ("medtoggleswitch.png", png.data (), png.size ());
	CBitmap byName ("medtoggleswitch.png");
	EXPECT_TRUE (byName.isLoaded ());
	EXPECT_EQ (byName.getSize (), CPoint (42, 84));
	EXPECT_EQ (byName.getResourceName (), "medtoggleswitch.png");
	// Once unregistered, the name must no longer resolve, so a fresh bitmap by that name is not
	// loaded.
	unregisterResource ("medtoggleswitch.png");
	EXPECT_FALSE (CBitmap ("medtoggleswitch.png").isLoaded ());
}

TEST (Bitmap, ProviderIsAskedAfterTheRegistry)
{
	auto red = pngOf (3, 3, kRedCColor);
	auto blue = pngOf (5, 5, kBlueCColor);
	std::vector<std::string> asked;
	// The provider records every name it is asked for; it is expected to be asked only when the
	// registry has no entry, so the registered red.png never shows up in the list.
	setResourceProvider ([&] (const std::string& name) -> std::optional<ResourceBytes> {
		asked.push_back (name);
		if (name == "blue.png")
			return blue;
		return std::nullopt;
	});
	registerResource ("red.png", red.data (), red.size ());

	EXPECT_EQ (CBitmap ("red.png").getWidth (), 3);
	EXPECT_EQ (CBitmap ("blue.png").getWidth (), 5);
	EXPECT_FALSE (CBitmap ("missing.png").isLoaded ());
	EXPECT_EQ (asked, (std::vector<std::string> {"blue.png", "missing.png"}));

	setResourceProvider (nullptr);
	unregisterResource ("red.png");
	// After both the provider and the registration are removed, no lookup path is left for
	// blue.png.
	EXPECT_FALSE (lookupResource ("blue.png").has_value ());
}

TEST (Bitmap, UndecodableDataGivesAnEmptyBitmap)
{
	auto png = pngOf (8, 8, kGreenCColor);
	std::vector<std::vector<uint8_t>> bad = {
	    {},                                                  // nothing
	    {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '!'}, // not PNG
	    std::vector<uint8_t> (png.begin (), png.begin () + 8), // signature only
	    std::vector<uint8_t> (png.begin (), png.begin () + static_cast<long> (png.size () / 2)), // truncated
	};
	for (const auto& bytes : bad)
	{
		CBitmap b (bytes.data (), bytes.size ());
		EXPECT_FALSE (b.isLoaded ());
		EXPECT_EQ (b.getSize (), CPoint (0, 0));
	}
	// A PNG header that claims zero or absurd dimensions.
	std::vector<uint8_t> zero (png);
	// A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type,
	// so bytes 16 to 23 hold its width and height.
	for (int i = 16; i < 24; ++i)
		zero[static_cast<size_t> (i)] = 0; // IHDR width and height
	EXPECT_FALSE (CBitmap (zero.data (), zero.size ()).isLoaded ());

	EXPECT_FALSE (CBitmap::createFromPixels (0, 0, nullptr)->isLoaded ());
	uint32_t one = 0xFF00FF00;
	EXPECT_FALSE (CBitmap::createFromPixels (-1, 1, &one)->isLoaded ());
	// 1 << 20 squared is about 1.1e12 pixels, which is expected to be refused rather than
	// allocated.
	EXPECT_FALSE (CBitmap::createFromPixels (1 << 20, 1 << 20, &one)->isLoaded ());
	EXPECT_TRUE (CBitmap::createFromPixels (1, 1, &one)->isLoaded ());
}
