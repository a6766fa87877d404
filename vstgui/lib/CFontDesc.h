#pragma once
// A font request: family, size in pixels and style. The drawing back end
// resolves the family to an installed font; the built-in fonts use a family
// that is metric-compatible with the one panels are designed with.

#include "VSTGUIBase.h"
#include <string>

namespace VSTGUI {

enum CTxtFace : int32
{
	kNormalFace = 0,
	kBoldFace = 1 << 1,
	kItalicFace = 1 << 2,
	kUnderlineFace = 1 << 3,
	kStrikethroughFace = 1 << 4
};

class CFontDesc
{
public:
	CFontDesc () = default;
	CFontDesc (const std::string& name, CCoord size, int32 style = kNormalFace);

	const std::string& getName () const { return name; }
	CCoord getSize () const { return size; }
	int32 getStyle () const { return style; }
	void setName (const std::string& n) { name = n; }
	// Sizes outside 1..500 pixels are limited to that range; NaN gives 12.
	void setSize (CCoord s);
	void setStyle (int32 s) { style = s; }

	bool operator== (const CFontDesc& o) const
	{
		return name == o.name && size == o.size && style == o.style;
	}
	bool operator!= (const CFontDesc& o) const { return !(*this == o); }

	// The built-in fonts by their description names ("~ NormalFont", ...).
	static bool fromBuiltInName (const std::string& name, CFontDesc& out);

private:
	std::string name {"Arial"};
	CCoord size {12};
	int32 style {kNormalFace};
};

extern const CFontDesc kSystemFont;         // "~ SystemFont", 12
extern const CFontDesc kNormalFontVeryBig;  // "~ NormalFontVeryBig", 18
extern const CFontDesc kNormalFontBig;      // "~ NormalFontBig", 14
extern const CFontDesc kNormalFont;         // "~ NormalFont", 12
extern const CFontDesc kNormalFontSmall;    // "~ NormalFontSmall", 11
extern const CFontDesc kNormalFontSmaller;  // "~ NormalFontSmaller", 10
extern const CFontDesc kNormalFontVerySmall;// "~ NormalFontVerySmall", 9
extern const CFontDesc kSymbolFont;         // "~ SymbolFont", 12

} // namespace VSTGUI
