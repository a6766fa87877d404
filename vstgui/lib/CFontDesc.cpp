/*
 * Defines the built-in font descriptions and keeps every font size inside the 1..500 range through
 * setSize. fromBuiltInName copies one of those constants into the caller's object when it is given
 * the exact description name.
 */
#include "CFontDesc.h"

#include <cmath>

namespace VSTGUI {

const CFontDesc kSystemFont ("Arial", 12);
const CFontDesc kNormalFontVeryBig ("Arial", 18);
const CFontDesc kNormalFontBig ("Arial", 14);
const CFontDesc kNormalFont ("Arial", 12);
const CFontDesc kNormalFontSmall ("Arial", 11);
const CFontDesc kNormalFontSmaller ("Arial", 10);
const CFontDesc kNormalFontVerySmall ("Arial", 9);
const CFontDesc kSymbolFont ("Symbol", 12);

CFontDesc::CFontDesc (const std::string& n, CCoord s, int32 st) : name (n), style (st)
{
	// Goes through setSize so a constructed font obeys the same limits as a later change; a size
	// of 0 becomes 1.
	setSize (s);
}

void CFontDesc::setSize (CCoord s)
{
	// Checked first because every comparison with NaN is false, so the clamp below would otherwise
	// keep NaN.
	if (std::isnan (s))
		s = 12;
	size = s < 1 ? 1 : (s > 500 ? 500 : s);
}

bool CFontDesc::fromBuiltInName (const std::string& n, CFontDesc& out)
{
	struct Entry
	{
		const char* name;
		const CFontDesc* font;
	};
	static const Entry entries[] = {
	    {"~ SystemFont", &kSystemFont},
	    {"~ NormalFontVeryBig", &kNormalFontVeryBig},
	    {"~ NormalFontBig", &kNormalFontBig},
	    {"~ NormalFont", &kNormalFont},
	    {"~ NormalFontSmall", &kNormalFontSmall},
	    {"~ NormalFontSmaller", &kNormalFontSmaller},
	    {"~ NormalFontVerySmall", &kNormalFontVerySmall},
	    {"~ SymbolFont", &kSymbolFont},
	};
	// Exact, case-sensitive match against each entry; on no match 'out' is left untouched and
	// false is returned.
	for (const auto& e : entries)
	{
		if (n == e.name)
		{
			out = *e.font;
			return true;
		}
	}
	return false;
}

} // namespace VSTGUI
