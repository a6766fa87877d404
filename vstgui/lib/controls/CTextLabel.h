#pragma once
// A parameter display that shows a text of its own instead of the value.

#include "CParamDisplay.h"

namespace VSTGUI {

class CTextLabel : public CParamDisplay
{
public:
	CTextLabel (const CRect& size, const std::string& text = "", CBitmap* background = nullptr, int32 style = 0);
	CTextLabel (const CTextLabel& other) = default;

	virtual void setText (const std::string& text);
	const std::string& getText () const { return text; }

	void draw (CDrawContext* context) override;
	CView* newCopy () const override { return new CTextLabel (*this); }

protected:
	std::string text;
};

} // namespace VSTGUI
