/*
 * Derives one desktop scale from X resource text and GDK_SCALE. fromResources and fromGdkScale
 * return unclamped candidates, with 0 meaning none, and both parse through the locale-free
 * parseNumber. decide prefers the resource value, then GDK_SCALE, then 1, and clamps the result.
 * ofDefaultDisplay feeds decide from a brief display connection.
 */
#include "X11ScreenScale.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace VSTGUI {
namespace X11ScreenScale {

namespace {

// A plain decimal number ("192", "1.5", " 2 "), independent of the locale;
// NaN for anything else, trailing garbage included.
double parseNumber (const char* text, const char* end)
{
	while (text < end && (*text == ' ' || *text == '\t'))
		++text;
	while (end > text && std::isspace (static_cast<unsigned char> (end[-1])))
		--end;
	double value = 0;
	int digits = 0;
	const char* p = text;
	// Integer digits stop at 12, so a longer integer part leaves p short of end and yields NaN;
	// signs are never accepted, so "-2" is NaN.
	for (; p < end && std::isdigit (static_cast<unsigned char> (*p)) && digits < 12; ++p, ++digits)
		value = value * 10 + (*p - '0');
	if (p < end && *p == '.')
	{
		double place = 0.1;
		for (++p; p < end && std::isdigit (static_cast<unsigned char> (*p)); ++p, place /= 10)
		{
			value += (*p - '0') * place;
			++digits;
		}
	}
	// A lone "." has no digits and is NaN, while ".5" gives 0.5.
	return digits > 0 && p == end ? value : std::nan ("");
}

} // namespace

double fromResources (const char* resources)
{
	if (!resources)
		return 0;
	static const char kName[] = "Xft.dpi";
	double found = 0;
	// One resource per line: "name:<blanks>value". A later line wins, as in
	// the resource database itself.
	for (const char* line = resources; *line;)
	{
		const char* end = std::strchr (line, '\n');
		if (!end)
			end = line + std::strlen (line);
		const char* p = line;
		while (p < end && (*p == ' ' || *p == '\t'))
			++p;
		const size_t nameLength = sizeof (kName) - 1;
		// Strictly greater, so a line holding only "Xft.dpi" is skipped.
		if (static_cast<size_t> (end - p) > nameLength && std::strncmp (p, kName, nameLength) == 0)
		{
			p += nameLength;
			while (p < end && (*p == ' ' || *p == '\t'))
				++p;
			if (p < end && *p == ':')
			{
				const double dpi = parseNumber (p + 1, end);
				// An unusable later line keeps the earlier value instead of resetting it; Xft.dpi
				// 144 gives 1.5.
				if (std::isfinite (dpi) && dpi > 0)
					found = dpi / 96.0;
			}
		}
		line = *end ? end + 1 : end;
	}
	return found;
}

double fromGdkScale (const char* value)
{
	if (!value)
		return 0;
	const double scale = parseNumber (value, value + std::strlen (value));
	return std::isfinite (scale) && scale > 0 ? scale : 0;
}

double decide (const char* resources, const char* gdkScale)
{
	double scale = fromResources (resources);
	if (scale <= 0)
		scale = fromGdkScale (gdkScale);
	if (scale <= 0)
		return 1.0;
	// Xft.dpi 384 gives 4, clamped to 3; 72 gives 0.75, clamped to 1.
	return std::clamp (scale, kMinScale, kMaxScale);
}

double ofDefaultDisplay ()
{
	const char* gdkScale = std::getenv ("GDK_SCALE");
	Display* display = XOpenDisplay (nullptr);
	if (!display)
		return decide (nullptr, gdkScale);
	// Xlib read the resource string when it connected: no round trip.
	const double scale = decide (XResourceManagerString (display), gdkScale);
	// The resource string belongs to the display, so decide has to finish before the connection
	// closes.
	XCloseDisplay (display);
	return scale;
}

} // namespace X11ScreenScale
} // namespace VSTGUI
