#include "GdiFontCache.h"

#include "GdiText.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace VSTGUI {

namespace {

using Key = std::tuple<std::string, int32, double, bool>;

struct Cache
{
	std::map<Key, HFONT> fonts;
	// Requested family -> installed family (UTF-16), or empty.
	std::map<std::string, std::wstring> families;
	uint32_t generation {0};

	~Cache () { clear (); }
	void clear ()
	{
		for (auto& e : fonts)
			DeleteObject (e.second);
		fonts.clear ();
		++generation;
	}
};

Cache& cache ()
{
	static Cache c;
	return c;
}

int CALLBACK noteFamily (const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
	*reinterpret_cast<bool*> (found) = true;
	return 0; // one match is enough
}

bool isInstalled (const std::wstring& family)
{
	if (family.empty () || family.size () >= LF_FACESIZE)
		return false;
	HDC dc = CreateCompatibleDC (nullptr);
	if (!dc)
		return false;
	LOGFONTW query {};
	query.lfCharSet = DEFAULT_CHARSET;
	family.copy (query.lfFaceName, family.size ());
	bool found = false;
	EnumFontFamiliesExW (dc, &query, noteFamily, reinterpret_cast<LPARAM> (&found), 0);
	DeleteDC (dc);
	return found;
}

// The family to ask GDI for: the requested one when it is installed, else
// the first installed of the sans-serif families the panel is designed
// with or close to it in metrics.
const std::wstring& familyFor (const std::string& name)
{
	auto& families = cache ().families;
	auto it = families.find (name);
	if (it != families.end ())
		return it->second;
	std::wstring requested;
	utf8ToUtf16 (name, requested);
	std::wstring chosen;
	const std::wstring candidates[] = {requested, L"Arial", L"Segoe UI", L"Tahoma", L"Liberation Sans", L"DejaVu Sans"};
	for (const auto& candidate : candidates)
	{
		if (isInstalled (candidate))
		{
			chosen = candidate;
			break;
		}
	}
	return families[name] = chosen;
}

} // namespace

HFONT GdiFontCache::get (const CFontDesc& font, bool antialias)
{
	auto& c = cache ();
	const int32 style = font.getStyle () & (kBoldFace | kItalicFace | kUnderlineFace | kStrikethroughFace);
	Key key (font.getName (), style, font.getSize (), antialias);
	auto it = c.fonts.find (key);
	if (it != c.fonts.end ())
		return it->second;
	if (c.fonts.size () > 256)
		c.clear ();

	LOGFONTW lf {};
	// A negative height asks for the em size (the character height without
	// internal leading) in pixels, the meaning of CFontDesc's size.
	double size = std::isfinite (font.getSize ()) ? font.getSize () : 12.;
	lf.lfHeight = -static_cast<LONG> (std::lround (std::max (1., std::min (size, 500.))));
	lf.lfWeight = (style & kBoldFace) ? FW_BOLD : FW_NORMAL;
	lf.lfItalic = (style & kItalicFace) ? TRUE : FALSE;
	lf.lfUnderline = (style & kUnderlineFace) ? TRUE : FALSE;
	lf.lfStrikeOut = (style & kStrikethroughFace) ? TRUE : FALSE;
	lf.lfCharSet = DEFAULT_CHARSET;
	lf.lfOutPrecision = OUT_TT_PRECIS;
	lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
	// Greyscale antialiasing, never ClearType: the text is rendered as a
	// coverage mask, and sub-pixel colour fringes would not survive that.
	lf.lfQuality = antialias ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY;
	lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
	const std::wstring& family = familyFor (font.getName ());
	family.copy (lf.lfFaceName, std::min<size_t> (family.size (), LF_FACESIZE - 1));
	HFONT hf = CreateFontIndirectW (&lf);
	if (!hf)
		return nullptr;
	c.fonts[key] = hf;
	return hf;
}

std::string GdiFontCache::resolvedFamily (const CFontDesc& font)
{
	const std::wstring& family = familyFor (font.getName ());
	std::string out;
	// Family names of installed fonts are plain; convert through Windows.
	int n = WideCharToMultiByte (CP_UTF8, 0, family.c_str (), static_cast<int> (family.size ()), nullptr, 0, nullptr, nullptr);
	if (n > 0)
	{
		out.resize (static_cast<size_t> (n));
		WideCharToMultiByte (CP_UTF8, 0, family.c_str (), static_cast<int> (family.size ()), &out[0], n, nullptr, nullptr);
	}
	return out;
}

void GdiFontCache::clear ()
{
	cache ().clear ();
}

uint32_t GdiFontCache::generation ()
{
	return cache ().generation;
}

} // namespace VSTGUI
