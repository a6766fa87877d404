#pragma once
// Shows a control's value as text on a background (colour, frame, round
// rectangle or bitmap). The base of the text label, text edit, option menu
// and XY pad.

#include "CControl.h"

#include <functional>
#include <string>

namespace VSTGUI {

enum CParamDisplayStyle : int32
{
	k3DIn = 1 << 0,
	k3DOut = 1 << 1,
	kShadowText = 1 << 2,
	kNoTextStyle = 1 << 3,
	kNoDrawStyle = 1 << 4,
	kRoundRectStyle = 1 << 5,
	kNoFrame = 1 << 6
};

class CParamDisplay : public CControl
{
public:
	// Turns a value into the text shown; answer false to use the default
	// formatting (the value with the display's precision).
	using ValueToStringFunction = std::function<bool (float value, std::string& result, CParamDisplay* display)>;

	CParamDisplay (const CRect& size, CBitmap* background = nullptr, int32 style = 0);
	CParamDisplay (const CParamDisplay& other) = default;

	void setFont (const CFontDesc& f);
	const CFontDesc& getFont () const { return font; }
	void setFontColor (const CColor& c);
	const CColor& getFontColor () const { return fontColor; }
	void setBackColor (const CColor& c);
	const CColor& getBackColor () const { return backColor; }
	void setFrameColor (const CColor& c);
	const CColor& getFrameColor () const { return frameColor; }
	void setShadowColor (const CColor& c);
	const CColor& getShadowColor () const { return shadowColor; }
	void setHoriAlign (CHoriTxtAlign a);
	CHoriTxtAlign getHoriAlign () const { return horiAlign; }
	void setTextInset (const CPoint& inset);
	const CPoint& getTextInset () const { return textInset; }
	virtual void setStyle (int32 s);
	int32 getStyle () const { return style; }
	// Decimal places of the default formatting, 0..15.
	void setPrecision (int32 p);
	int32 getPrecision () const { return precision; }
	void setRoundRectRadius (CCoord r);
	CCoord getRoundRectRadius () const { return roundRectRadius; }
	void setFrameWidth (CCoord w);
	CCoord getFrameWidth () const { return frameWidth; }
	void setAntialias (bool state) { antialias = state; }
	bool getAntialias () const { return antialias; }
	void setValueToStringFunction (ValueToStringFunction f) { valueToString = std::move (f); }

	// The text for a value, through the value-to-string hook.
	std::string getValueText (float v);

	void draw (CDrawContext* context) override;
	CView* newCopy () const override { return new CParamDisplay (*this); }

protected:
	void drawBack (CDrawContext* context);
	void drawPlatformText (CDrawContext* context, const std::string& text, const CRect& rect);
	void drawPlatformText (CDrawContext* context, const std::string& text) { drawPlatformText (context, text, size); }

	ValueToStringFunction valueToString;
	CFontDesc font {kNormalFontSmall};
	CColor fontColor {kWhiteCColor};
	CColor backColor {kBlackCColor};
	CColor frameColor {kBlackCColor};
	CColor shadowColor {kRedCColor};
	CHoriTxtAlign horiAlign {kCenterText};
	CPoint textInset;
	int32 style;
	int32 precision {2};
	CCoord roundRectRadius {6};
	CCoord frameWidth {1};
	bool antialias {true};
};

} // namespace VSTGUI
