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
	// no font at all could be loaded.
	static cairo_scaled_font_t* get (const CFontDesc& font, bool antialias);
	// The family fontconfig chose for a request (for diagnostics and tests).
	static std::string resolvedFamily (const CFontDesc& font);
	static void clear ();
};

} // namespace VSTGUI
