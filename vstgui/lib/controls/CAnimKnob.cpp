/*
 * Picks one frame of a vertical filmstrip from the control's normalized value and draws it at the
 * background offset, moved down by the frame height times the frame's index.
 */
#include "CAnimKnob.h"

#include <cmath>

namespace VSTGUI {

CAnimKnob::CAnimKnob (const CRect& r, IControlListener* l, int32 t, CBitmap* bitmap, const CPoint& o)
: CKnobBase (r, l, t, bitmap), offset (o)
{
}

void CAnimKnob::setHeightOfOneImage (CCoord h)
{
	heightOfOneImage = (std::isfinite (h) && h > 0) ? h : 0;
	setDirty ();
}

CCoord CAnimKnob::getHeightOfOneImage () const
{
	return heightOfOneImage > 0 ? heightOfOneImage : getHeight ();
}

int32 CAnimKnob::getNumSubPixmaps () const
{
	if (subPixmaps > 0)
		return subPixmaps;
	auto bitmap = getDrawBackground ();
	CCoord h = getHeightOfOneImage ();
	if (!bitmap || !(h >= 1))
		return 0;
	// For example, a bitmap 640 high with frames 32 high gives 20 frames; the division truncates.
	return static_cast<int32> (bitmap->getHeight () / h);
}

int32 CAnimKnob::getFrameIndex () const
{
	int32 frames = getNumSubPixmaps ();
	if (frames < 1 || !getDrawBackground ())
		return -1;
	float norm = getValueNormalized ();
	if (inverseBitmap)
		norm = 1.f - norm;
	// For example, 31 frames and a value of 0.5 give floor(0.5*30), which is frame 15; the clamp
	// guards both ends.
	auto index = static_cast<int32> (std::floor (static_cast<double> (norm) * (frames - 1)));
	return index < 0 ? 0 : (index >= frames ? frames - 1 : index);
}

void CAnimKnob::draw (CDrawContext* context)
{
	int32 index = getFrameIndex ();
	if (index >= 0)
	{
		CPoint where (offset.x, offset.y + index * getHeightOfOneImage ());
		getDrawBackground ()->draw (context, size, where);
	}
	setDirty (false);
}

} // namespace VSTGUI
