#pragma once
// Fonts for GDI: a family name is resolved to an installed family (the
// panel's "Arial" falls back to Segoe UI, Tahoma, Liberation Sans or DejaVu
// Sans where Arial is missing, as under a bare Wine), and each family,
// style, pixel size and antialiasing choice is kept as a ready HFONT, so
// drawing text does no font lookup. UI thread only.

#include "../lib/CFontDesc.h"

#include "GdiDibSection.h"

#include <cstdint>
#include <string>

namespace VSTGUI {

class GdiFontCache
{
public:
	// An HFONT for the description, owned by the cache; null only when GDI
	// could not make any font.
	static HFONT get (const CFontDesc& font, bool antialias);
	// The installed family chosen for a request's family (UTF-8; for
	// diagnostics and tests), empty when no candidate is installed and the
	// font mapper chooses by itself.
	static std::string resolvedFamily (const CFontDesc& font);
	// Deletes every cached font; none may be selected into a DC.
	static void clear ();
	// Changes whenever cached fonts are deleted, so that holders of an
	// HFONT know to ask again.
	static uint32_t generation ();
};

} // namespace VSTGUI
