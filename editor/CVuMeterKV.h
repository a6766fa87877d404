#pragma once
// The panel's level meter: an LED meter (on and off pictures) or an analog
// needle meter (a filmstrip), both driven through an envelope detector that
// advances once per draw. Inverted LED meters light from the top (vertical)
// or the right (horizontal); an inverted analog meter rests at its zero mark
// and moves toward frame 0 as the level rises.

#include "CEnvelopeDetector.h"
#include "vstgui/lib/controls/CVuMeter.h"

namespace VSTGUI {

class CVuMeterKV : public CVuMeter
{
public:
	CVuMeterKV (const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32 nbLed, bool inverted,
	            bool analogStyle, int32 style = kVertical);
	CVuMeterKV (const CVuMeterKV& other) = default;

	void setFrameHeight (double h) { frameHeight = h; }
	double getFrameHeight () const { return frameHeight; }
	void setFrameCount (double n) { frameCount = n; }
	double getFrameCount () const { return frameCount; }
	void setZeroFrame (double f) { zeroFrame = f; }
	double getZeroFrame () const { return zeroFrame; }
	bool isInverted () const { return inverted; }
	bool isAnalogStyle () const { return analogStyle; }
	CEnvelopeDetector& getDetector () { return detector; }

	// The filmstrip offset (pixels) the last analog draw used.
	CCoord getAnalogOffset () const { return analogOffset; }
	// The filmstrip offset for a level.
	CCoord analogOffsetFor (float level) const;

	void draw (CDrawContext* context) override;
	CView* newCopy () const override { return new CVuMeterKV (*this); }

	bool inverted;
	bool analogStyle;
	double zeroFrame {52.0};
	double frameHeight {65.0};
	double frameCount {80.0};
	CEnvelopeDetector detector;

private:
	CCoord analogOffset {0};
};

} // namespace VSTGUI
