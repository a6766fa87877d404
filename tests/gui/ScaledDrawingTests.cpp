// Drawing under CDrawContext::scaleBy, as a panel zoomed onto a HiDPI
// screen draws: the clip and offset bookkeeping in user units, shapes and
// text landing on the right device pixels at the device's resolution, and
// bitmaps drawn from the representation that suits the scale, decoded only
// when needed and passed over when missing or broken.
#include "GuiTestSupport.h"
#include "vstgui/platform/IPlatformBitmap.h"
#include "vstgui/platform/ResourceLookup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace VSTGUI;
using namespace GuiTest;

namespace {

constexpr double kScales[] = {1., 1.25, 1.5, 2., 3.};

std::vector<uint8_t> solidPng (int32_t width, int32_t height, const CColor& c)
{
	std::vector<uint32_t> pixels (static_cast<size_t> (width) * static_cast<size_t> (height), argb (c));
	return encodePNG (width, height, pixels.data ());
}

// Frames of 'frameHeight' rows stacked, frame i in colors[i].
std::vector<uint8_t> stripPng (int32_t width, int32_t frameHeight, const std::vector<CColor>& colors)
{
	std::vector<uint32_t> pixels;
	for (const auto& c : colors)
		pixels.insert (pixels.end (), static_cast<size_t> (width) * static_cast<size_t> (frameHeight), argb (c));
	return encodePNG (width, frameHeight * static_cast<int32_t> (colors.size ()), pixels.data ());
}

// Registers PNG bytes under names for the life of the object.
class Resources
{
public:
	void add (const std::string& name, std::vector<uint8_t> bytes)
	{
		data.push_back (std::move (bytes));
		names.push_back (name);
		registerResource (name, data.back ().data (), data.back ().size ());
	}
	~Resources ()
	{
		for (const auto& n : names)
			unregisterResource (n);
	}

private:
	std::vector<std::vector<uint8_t>> data;
	std::vector<std::string> names;
};

bool near (const CColor& a, const CColor& b, int tolerance = 3)
{
	return std::abs (a.red - b.red) <= tolerance && std::abs (a.green - b.green) <= tolerance &&
	       std::abs (a.blue - b.blue) <= tolerance && std::abs (a.alpha - b.alpha) <= tolerance;
}

// High-frequency energy of an image's alpha: the mean squared difference
// between neighbouring pixels.
double detailOf (const std::vector<double>& v, int32_t width, int32_t height)
{
	double sum = 0;
	for (int32_t y = 0; y + 1 < height; ++y)
		for (int32_t x = 0; x + 1 < width; ++x)
		{
			const double here = v[static_cast<size_t> (y * width + x)];
			const double right = v[static_cast<size_t> (y * width + x + 1)];
			const double below = v[static_cast<size_t> ((y + 1) * width + x)];
			sum += (here - right) * (here - right) + (here - below) * (here - below);
		}
	return sum / (static_cast<double> (width - 1) * (height - 1));
}

std::vector<double> alphaOf (const COffscreenImage& image)
{
	std::vector<double> out;
	for (uint32_t p : image.getPixels ())
		out.push_back (p >> 24);
	return out;
}

// The image's alpha magnified by an integer factor, bilinear between pixel
// centres: what stretching a 1x drawing to the device gives.
std::vector<double> magnifiedAlpha (const COffscreenImage& image, int32_t factor)
{
	const int32_t w = image.getWidth () * factor, h = image.getHeight () * factor;
	std::vector<double> out (static_cast<size_t> (w) * static_cast<size_t> (h));
	for (int32_t y = 0; y < h; ++y)
		for (int32_t x = 0; x < w; ++x)
		{
			const double u = std::max (0., std::min (image.getWidth () - 1., (x + 0.5) / factor - 0.5));
			const double v = std::max (0., std::min (image.getHeight () - 1., (y + 0.5) / factor - 0.5));
			const auto x0 = static_cast<int32_t> (u), y0 = static_cast<int32_t> (v);
			const double fx = u - x0, fy = v - y0;
			auto a = [&] (int32_t px, int32_t py) { return static_cast<double> (image.getPixel (px, py) >> 24); };
			const int32_t x1 = std::min (x0 + 1, image.getWidth () - 1), y1 = std::min (y0 + 1, image.getHeight () - 1);
			out[static_cast<size_t> (y * w + x)] =
			    (a (x0, y0) * (1 - fx) + a (x1, y0) * fx) * (1 - fy) + (a (x0, y1) * (1 - fx) + a (x1, y1) * fx) * fy;
		}
	return out;
}

} // namespace

TEST (ScaledDrawing, ClipAndOffsetStayInUserUnits)
{
	for (double s : kScales)
	{
		SCOPED_TRACE (s);
		COffscreenContext offscreen (200, 200);
		CDrawContext* c = offscreen.getDrawContext ();
		c->translate (10, 20);
		c->saveGlobalState ();
		c->scaleBy (s);
		EXPECT_DOUBLE_EQ (c->getScaleFactor (), s);
		EXPECT_NEAR (c->getOffset ().x, 10 / s, 1e-9);
		EXPECT_NEAR (c->getOffset ().y, 20 / s, 1e-9);
		c->clipRect (CRect (5, 5, 25, 15));
		CRect clip = c->getClipRect ();
		EXPECT_NEAR (clip.left, 5, 1e-9);
		EXPECT_NEAR (clip.top, 5, 1e-9);
		EXPECT_NEAR (clip.right, 25, 1e-9);
		EXPECT_NEAR (clip.bottom, 15, 1e-9);
		c->translate (3, 4);
		clip = c->getClipRect ();
		EXPECT_NEAR (clip.left, 2, 1e-9);
		EXPECT_NEAR (clip.bottom, 11, 1e-9);
		// Invalid factors change nothing.
		for (double bad : {0., -2., std::nan (""), HUGE_VAL})
			c->scaleBy (bad);
		EXPECT_DOUBLE_EQ (c->getScaleFactor (), s);
		c->restoreGlobalState ();
		EXPECT_DOUBLE_EQ (c->getScaleFactor (), 1);
		EXPECT_EQ (c->getOffset (), CPoint (10, 20));
		// Without a clip the surface bounds it: the whole device in user units.
		c->saveGlobalState ();
		c->scaleBy (s);
		clip = c->getClipRect ();
		EXPECT_NEAR (clip.right, 200 / s - 10 / s, 1e-9);
		c->restoreGlobalState ();
	}
}

TEST (ScaledDrawing, ShapesLandOnTheirDevicePixels)
{
	for (double s : kScales)
	{
		SCOPED_TRACE (s);
		COffscreenContext offscreen (160, 160);
		CDrawContext* c = offscreen.getDrawContext ();
		// Translated before the scale: device = 2 + s * user.
		c->translate (2, 2);
		c->scaleBy (s);
		// A filled square from 4 to 12 user units: device 2 + 4 s .. 2 + 12 s.
		c->setFillColor (kRedCColor);
		c->drawRect (CRect (4, 4, 12, 12), kDrawFilled);
		// A one-unit line along y = 20.5 (user): device 2 + 20 s .. 2 + 21 s.
		c->setFrameColor (kBlueCColor);
		c->setLineWidth (1);
		c->drawLine (CPoint (0, 20.5), CPoint (30, 20.5));
		const auto image = offscreen.snapshot ();

		auto device = [s] (double user) { return 2 + user * s; };
		const auto first = static_cast<int32_t> (std::ceil (device (4))), last = static_cast<int32_t> (device (12)) - 1;
		EXPECT_TRUE (near (image.getColor (first, first), kRedCColor));
		EXPECT_TRUE (near (image.getColor (last, last), kRedCColor));
		EXPECT_EQ (image.getPixel (static_cast<int32_t> (device (4)) - 2, first), 0u);
		EXPECT_EQ (image.getPixel (static_cast<int32_t> (std::ceil (device (12))) + 1, first), 0u);

		// The line covers s rows in total (a whole number of them where the
		// back end does not antialias) and nothing beyond a pixel of them.
		const auto column = static_cast<int32_t> (device (15));
		double coverage = 0;
		for (int32_t y = 0; y < image.getHeight (); ++y)
		{
			const double a = (image.getPixel (column, y) >> 24) / 255.;
			coverage += a;
			if (y < std::floor (device (20)) - 1 || y > std::ceil (device (21)))
			{
				EXPECT_EQ (a, 0.) << "row " << y;
			}
		}
		EXPECT_NEAR (coverage, s, 0.55);
	}
}

TEST (ScaledDrawing, RepresentationNames)
{
	EXPECT_EQ (CBitmap::representationName ("knob.png", 1), "knob.png");
	EXPECT_EQ (CBitmap::representationName ("knob.png", 1.5), "knob@1.5x.png");
	EXPECT_EQ (CBitmap::representationName ("knob.png", 2), "knob@2x.png");
	EXPECT_EQ (CBitmap::representationName ("a.d/knob", 3), "a.d/knob@3x");
}

TEST (ScaledDrawing, BitmapsDrawTheRepresentationForTheScaleDecodedOnlyThen)
{
	// 1.5x is broken, 2x is there, 3x is missing; "odd" has a 2x image of
	// the wrong size.
	Resources resources;
	resources.add ("scaled.png", solidPng (4, 2, kRedCColor));
	resources.add ("scaled@1.5x.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
	resources.add ("scaled@2x.png", solidPng (8, 4, kGreenCColor));
	resources.add ("odd.png", solidPng (4, 2, kRedCColor));
	resources.add ("odd@2x.png", solidPng (5, 5, kGreenCColor));

	struct Case
	{
		const char* name;
		double scale;
		CColor drawn;
		double pixelsPerUnit;
		bool decoded2x;
	};
	const Case cases[] = {
	    {"scaled.png", 1, kRedCColor, 1, false},      {"scaled.png", 1.25, kGreenCColor, 2, true},
	    {"scaled.png", 1.5, kGreenCColor, 2, true},   {"scaled.png", 2, kGreenCColor, 2, true},
	    {"scaled.png", 3, kGreenCColor, 2, true}, // the largest there is
	    {"odd.png", 2, kRedCColor, 1, false},
	};
	for (const auto& k : cases)
	{
		SCOPED_TRACE (std::string (k.name) + " at " + std::to_string (k.scale));
		SharedPointer<CBitmap> bitmap = owned (new CBitmap (k.name));
		ASSERT_TRUE (bitmap->isLoaded ());
		EXPECT_EQ (bitmap->getSize (), CPoint (4, 2));
		EXPECT_FALSE (bitmap->isRepresentationDecoded (2)); // nothing before it is drawn

		COffscreenContext offscreen (64, 64);
		offscreen.getDrawContext ()->scaleBy (k.scale);
		bitmap->draw (offscreen.getDrawContext (), CRect (2, 2, 6, 4));
		const auto image = offscreen.snapshot ();
		EXPECT_TRUE (near (image.getColor (static_cast<int32_t> (4 * k.scale), static_cast<int32_t> (3 * k.scale)), k.drawn));
		EXPECT_EQ (image.getPixel (static_cast<int32_t> (6 * k.scale) + 1, static_cast<int32_t> (3 * k.scale)), 0u);

		EXPECT_EQ (bitmap->isRepresentationDecoded (2), k.decoded2x);
		EXPECT_FALSE (bitmap->isRepresentationDecoded (3));
		double ppuX = 0, ppuY = 0;
		EXPECT_NE (bitmap->getPlatformBitmapForScale (k.scale, ppuX, ppuY), nullptr);
		EXPECT_EQ (ppuX, k.pixelsPerUnit);
		EXPECT_EQ (ppuY, k.pixelsPerUnit);
	}
	// Bitmaps without a name have only their 1x image.
	SharedPointer<CBitmap> unnamed = makeSolid (4, 2, kRedCColor);
	double ppuX = 0, ppuY = 0;
	EXPECT_EQ (unnamed->getPlatformBitmapForScale (2, ppuX, ppuY), unnamed->getPlatformBitmap ());
	EXPECT_EQ (ppuX, 1.);
}

// A named bitmap reads only its header when it is made; the pixels of the
// image for a scale are decoded when it is drawn, or ahead of that by
// fetchForScale() and decodeFetched() on another thread. A resource whose
// header is sound and whose pixels are not is loaded, has its size and
// draws nothing.
TEST (ScaledDrawing, ImagesAreDecodedWhenDrawnOrAheadOnAnotherThread)
{
	Resources resources;
	resources.add ("lazy.png", solidPng (4, 2, kRedCColor));
	resources.add ("lazy@2x.png", solidPng (8, 4, kGreenCColor));
	auto cut = solidPng (4, 2, kRedCColor);
	cut.resize (40);
	resources.add ("cut.png", cut);

	SharedPointer<CBitmap> lazy = owned (new CBitmap ("lazy.png"));
	EXPECT_EQ (lazy->getSize (), CPoint (4, 2));
	EXPECT_FALSE (lazy->isRepresentationDecoded (0));
	ASSERT_TRUE (lazy->fetchForScale (2));
	std::thread ([&] { lazy->decodeFetched (); }).join ();
	EXPECT_TRUE (lazy->isRepresentationDecoded (2));
	EXPECT_FALSE (lazy->isRepresentationDecoded (0)) << "the 1x image is not needed at 2x";
	EXPECT_FALSE (lazy->fetchForScale (2)) << "nothing more to decode";
	double ppuX = 0, ppuY = 0;
	EXPECT_NE (lazy->getPlatformBitmapForScale (2, ppuX, ppuY), nullptr);
	EXPECT_EQ (ppuX, 2.);

	SharedPointer<CBitmap> broken = owned (new CBitmap ("cut.png"));
	EXPECT_TRUE (broken->isLoaded ());
	EXPECT_EQ (broken->getSize (), CPoint (4, 2));
	COffscreenContext offscreen (8, 8);
	broken->draw (offscreen.getDrawContext (), CRect (0, 0, 4, 2));
	EXPECT_EQ (offscreen.snapshot ().getPixel (1, 1), 0u);
	EXPECT_EQ (broken->getPlatformBitmap (), nullptr);
}

TEST (ScaledDrawing, FilmstripFramesOfARepresentationDoNotBleed)
{
	// Two 4 x 4 frames; the 2x image has other colours so that it is seen.
	Resources resources;
	resources.add ("strip.png", stripPng (4, 4, {kRedCColor, kBlueCColor}));
	resources.add ("strip@2x.png", stripPng (8, 8, {kGreenCColor, kYellowCColor}));
	for (double s : {1.5, 2., 3.})
	{
		SCOPED_TRACE (s);
		SharedPointer<CBitmap> strip = owned (new CBitmap ("strip.png"));
		COffscreenContext offscreen (40, 40);
		offscreen.getDrawContext ()->scaleBy (s);
		// The second frame, then the first below it.
		strip->draw (offscreen.getDrawContext (), CRect (0, 0, 4, 4), CPoint (0, 4));
		strip->draw (offscreen.getDrawContext (), CRect (0, 4, 4, 8), CPoint (0, 0));
		const auto image = offscreen.snapshot ();
		const auto frame = static_cast<int32_t> (4 * s);
		for (int32_t y : {0, frame / 2, frame - 1})
			EXPECT_TRUE (near (image.getColor (frame / 2, y), kYellowCColor)) << "row " << y;
		for (int32_t y : {frame, frame + frame / 2, 2 * frame - 1})
			EXPECT_TRUE (near (image.getColor (frame / 2, y), kGreenCColor)) << "row " << y;
	}
}

TEST (ScaledDrawing, TextAt2xIsDrawnAtTheDeviceResolution)
{
	auto draw = [] (double s) {
		COffscreenContext offscreen (static_cast<int32_t> (120 * s), static_cast<int32_t> (24 * s));
		CDrawContext* c = offscreen.getDrawContext ();
		c->scaleBy (s);
		c->setFont (CFontDesc ("Arial", 12));
		c->setFontColor (kBlackCColor);
		c->drawString ("Gain 12 dB Wave", CRect (0, 0, 120, 24), kLeftText);
		return std::make_pair (offscreen.snapshot (), c->getStringWidth ("Gain 12 dB Wave"));
	};
	const auto one = draw (1), two = draw (2);
	// The same text: about as wide in user units.
	EXPECT_NEAR (two.second, one.second, one.second * 0.1);
	ASSERT_GT (one.second, 30);
	// Sharper than the 1x text stretched to the device.
	const double drawn = detailOf (alphaOf (two.first), two.first.getWidth (), two.first.getHeight ());
	const double stretched = detailOf (magnifiedAlpha (one.first, 2), two.first.getWidth (), two.first.getHeight ());
	EXPECT_GT (drawn, 1.4 * stretched) << drawn << " vs " << stretched;
}
