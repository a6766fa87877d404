/*
 * Keeps the units appended to any text that is set and removes them again when editing starts, so
 * the field shows "3.5 dB" but the user edits "3.5".
 */
#include "CTextEditKV.h"

#include "UnitsText.h"

using namespace VSTGUI;

CTextEditKV::CTextEditKV (const CRect& r, IControlListener* l, int32 t, const std::string& txt, CBitmap* bitmap, int32 s)
: CTextEdit (r, l, t, txt, bitmap, s)
{
}

void CTextEditKV::setUnits (const std::string& unitsText)
{
	units = UnitsText::trim (unitsText);
}

void CTextEditKV::setText (const std::string& t)
{
	CTextEdit::setText (t);
	if (!units.empty ())
		CTextEdit::setText (UnitsText::join (getText (), units));
}

void CTextEditKV::takeFocus ()
{
	CTextEdit::takeFocus ();
	std::string suffix = " " + units;
	// The suffix is removed only when the edit text ends in exactly one space plus the units; any
	// other text is left as it is.
	if (!units.empty () && editText.size () >= suffix.size () &&
	    editText.compare (editText.size () - suffix.size (), suffix.size (), suffix) == 0)
		editText.erase (editText.size () - suffix.size ());
}
