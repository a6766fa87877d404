#pragma once
// A text label that shows its text followed by units ("3.5 dB"): the value
// string a parameter binding sets, one space and the units.

#include "vstgui/lib/controls/CTextLabel.h"

namespace VSTGUI {

class CTextLabelKV : public CTextLabel
{
public:
	CTextLabelKV (const CRect& size, const std::string& text = "", CBitmap* background = nullptr, int32 style = 0);
	CTextLabelKV (const CTextLabelKV& other) = default;

	// Stores the units without surrounding white space.
	void setUnits (const std::string& text);
	const std::string& getUnits () const { return units; }

	void setText (const std::string& text) override;
	CView* newCopy () const override { return new CTextLabelKV (*this); }

private:
	std::string units;
};

} // namespace VSTGUI
