#pragma once
// A text edit that shows its text followed by units, like CTextLabelKV.
// What the user types gets the units appended too, and that whole text is
// what the listener reads back on commit.

#include "vstgui/lib/controls/CTextEdit.h"

class CTextEditKV : public VSTGUI::CTextEdit
{
public:
	CTextEditKV (const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, VSTGUI::int32 tag,
	             const std::string& text = "", VSTGUI::CBitmap* background = nullptr, VSTGUI::int32 style = 0);
	CTextEditKV (const CTextEditKV& other) = default;

	// Stores the units without surrounding white space.
	void setUnits (const std::string& text);
	const std::string& getUnits () const { return units; }

	void setText (const std::string& text) override;
	// Editing starts on the number alone, so that the units are not typed
	// over or doubled.
	void takeFocus () override;
	VSTGUI::CView* newCopy () const override { return new CTextEditKV (*this); }

private:
	std::string units;
};
