/*
 * Font lookups share one process-wide cache of two maps: family plus bold/italic bits to a cairo
 * face chosen through fontconfig, and the full request (name, style bits, size, antialias, device
 * scale) to a ready scaled font. get() finds or makes the face through faceFor(), then builds and
 * stores the scaled font; each entry holds one reference, released by clear().
 */
#include "CairoFontCache.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>

namespace VSTGUI {

namespace {

using Key = std::tuple<std::string, int32, double, bool, double>;

struct Face
{
	cairo_font_face_t* face {nullptr};
	std::string family;
};

struct Cache
{
	std::map<std::pair<std::string, int32>, Face> faces;
	std::map<Key, cairo_scaled_font_t*> scaled;

	~Cache () { clear (); }

	// Scaled fonts are destroyed before the faces they were made from.
	void clear ()
	{
		for (auto& e : scaled)
			cairo_scaled_font_destroy (e.second);
		scaled.clear ();
		for (auto& e : faces)
			if (e.second.face)
				cairo_font_face_destroy (e.second.face);
		faces.clear ();
	}
};

Cache& cache ()
{
	// Built on first use; its destructor releases every reference still held at exit.
	static Cache c;
	return c;
}

// Asks fontconfig for the best installed match of a family and style.
FcPattern* matchFamily (const std::string& family, int32 style)
{
	FcPattern* pattern = FcPatternCreate ();
	if (!pattern)
		return nullptr;
	FcPatternAddString (pattern, FC_FAMILY, reinterpret_cast<const FcChar8*> (family.c_str ()));
	FcPatternAddInteger (pattern, FC_WEIGHT, (style & kBoldFace) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
	FcPatternAddInteger (pattern, FC_SLANT, (style & kItalicFace) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
	// The substitutions fill the pattern with fontconfig's configured and default values so
	// FcFontMatch can compare it; the returned pattern is the caller's to destroy.
	FcConfigSubstitute (nullptr, pattern, FcMatchPattern);
	FcDefaultSubstitute (pattern);
	FcResult result = FcResultNoMatch;
	FcPattern* match = FcFontMatch (nullptr, pattern, &result);
	FcPatternDestroy (pattern);
	if (match && result != FcResultMatch)
	{
		FcPatternDestroy (match);
		return nullptr;
	}
	return match;
}

Face& faceFor (const std::string& family, int32 style)
{
	auto& faces = cache ().faces;
	// Only the bold and italic bits are part of the key, so requests differing in other style bits
	// share a face.
	auto key = std::make_pair (family, style & (kBoldFace | kItalicFace));
	auto it = faces.find (key);
	if (it != faces.end ())
		return it->second;

	Face f;
	// FcInit runs once, on the first missed lookup; if it fails, every request falls through to
	// cairo's toy face.
	static bool fcReady = FcInit () != FcFalse;
	const std::string candidates[] = {family, "DejaVu Sans", "Liberation Sans"};
	for (const auto& candidate : candidates)
	{
		if (!fcReady)
			break;
		FcPattern* match = matchFamily (candidate, style);
		if (!match)
			continue;
		FcChar8* name = nullptr;
		// The family recorded is the one fontconfig matched, which can differ from the requested
		// name.
		if (FcPatternGetString (match, FC_FAMILY, 0, &name) == FcResultMatch && name)
			f.family = reinterpret_cast<const char*> (name);
		cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern (match);
		FcPatternDestroy (match);
		if (face && cairo_font_face_status (face) == CAIRO_STATUS_SUCCESS)
		{
			f.face = face;
			break;
		}
		if (face)
			cairo_font_face_destroy (face);
	}
	if (!f.face)
	{
		// No fontconfig at all: cairo's own lookup.
		f.face = cairo_toy_font_face_create ("sans-serif", (style & kItalicFace) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
		                                     (style & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
		f.family = "sans-serif";
	}
	// Map elements keep their addresses, so the returned reference stays valid as later faces are
	// added.
	return faces[key] = f;
}

} // namespace

cairo_scaled_font_t* CairoFontCache::get (const CFontDesc& font, bool antialias, double deviceScale)
{
	// A non-finite, zero or negative scale becomes 1 before it reaches the key or the matrix.
	if (!std::isfinite (deviceScale) || deviceScale <= 0)
		deviceScale = 1;
	auto& c = cache ();
	Key key (font.getName (), font.getStyle () & (kBoldFace | kItalicFace), font.getSize (), antialias, deviceScale);
	auto it = c.scaled.find (key);
	if (it != c.scaled.end ())
		return it->second;
	// Past 256 entries every scaled font is released at once, so the map never grows far beyond
	// that.
	if (c.scaled.size () > 256)
	{
		for (auto& e : c.scaled)
			cairo_scaled_font_destroy (e.second);
		c.scaled.clear ();
	}

	Face& face = faceFor (font.getName (), font.getStyle ());
	cairo_matrix_t fontMatrix, ctm;
	// The font matrix sets the size in user units and the ctm the device scale: size 12 at scale 2
	// is rasterized at 24 device pixels.
	cairo_matrix_init_scale (&fontMatrix, font.getSize (), font.getSize ());
	cairo_matrix_init_scale (&ctm, deviceScale, deviceScale);
	cairo_font_options_t* options = cairo_font_options_create ();
	cairo_font_options_set_antialias (options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
	cairo_font_options_set_hint_metrics (options, CAIRO_HINT_METRICS_ON);
	cairo_scaled_font_t* scaled = cairo_scaled_font_create (face.face, &fontMatrix, &ctm, options);
	cairo_font_options_destroy (options);
	// A failed font is not stored, so the next request for the same key tries again.
	if (!scaled || cairo_scaled_font_status (scaled) != CAIRO_STATUS_SUCCESS)
	{
		if (scaled)
			cairo_scaled_font_destroy (scaled);
		return nullptr;
	}
	c.scaled[key] = scaled;
	return scaled;
}

std::string CairoFontCache::resolvedFamily (const CFontDesc& font)
{
	// Uses the same face lookup as get(), so this call can create and cache a face.
	return faceFor (font.getName (), font.getStyle ()).family;
}

void CairoFontCache::clear ()
{
	cache ().clear ();
}

} // namespace VSTGUI
