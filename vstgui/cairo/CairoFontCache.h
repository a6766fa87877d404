#pragma once
// Fonts for cairo: a family name is resolved through fontconfig to an
// installed font (falling back to DejaVu Sans or Liberation Sans), and each
// family/style/size is kept as a ready cairo scaled font, so that drawing
// text does no font lookup. UI thread only.

#include "../lib/CFontDesc.h"

#include <cairo.h>

namespace VSTGUI {

class CairoFontCache
{
public:
	// A scaled font for the description, owned by the cache; null only when
	// no font at all could be loaded. deviceScale is the context's scale from
	// user space to device pixels: the font is made for that transformation,
	// so glyphs are rasterized and hinted at the device's resolution while
	// its metrics stay in user units.
	static cairo_scaled_font_t* get (const CFontDesc& font, bool antialias, double deviceScale = 1.);
	// The family fontconfig chose for a request (for diagnostics and tests).
	static std::string resolvedFamily (const CFontDesc& font);
	static void clear ();
};

} // namespace VSTGUI
