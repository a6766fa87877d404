/*
 * Each setText stores the plain text first and then, when units are set, replaces it with
 * UnitsText::join of that text and the units.
 */
#include "CTextLabelKV.h"

#include "UnitsText.h"

namespace VSTGUI {

CTextLabelKV::CTextLabelKV (const CRect& r, const std::string& t, CBitmap* bitmap, int32 s) : CTextLabel (r, t, bitmap, s) {}

void CTextLabelKV::setUnits (const std::string& unitsText)
{
	units = UnitsText::trim (unitsText);
}

void CTextLabelKV::setText (const std::string& t)
{
	CTextLabel::setText (t);
	if (!units.empty ())
		CTextLabel::setText (UnitsText::join (getText (), units));
}

} // namespace VSTGUI
