#pragma once
// The in-memory platform frame: no window, no clock. It records what a real
// window would have been asked for (invalid areas, the timer) and lets tests
// and off-screen rendering drive paints, events and timer ticks by hand.

#include "IPlatformFrame.h"

namespace VSTGUI {

class NullPlatformFrame : public IPlatformFrame
{
public:
	NullPlatformFrame (IPlatformFrameCallback* callback, const CRect& size);

	bool getSize (CRect& s) const override;
	bool setSize (const CRect& newSize) override;
	bool invalidRect (const CRect& rect) override;
	bool startTimer (uint32 intervalMs) override;
	void stopTimer () override;
	void* getPlatformRepresentation () const override { return nullptr; }
	PlatformType getPlatformType () const override { return PlatformType::kNull; }

	// The union of the areas invalidated since the last paint.
	const CRect& getInvalidRect () const { return invalid; }
	// Paints the invalid area (or everything with fullRepaint) into the
	// context and forgets it.
	void paint (CDrawContext* context, bool fullRepaint = false);
	uint32 getTimerInterval () const { return timerInterval; }
	bool isTimerRunning () const { return timerInterval != 0; }
	// One timer tick, if the timer runs.
	void fireTimer ();
	IPlatformFrameCallback* getCallback () const { return callback; }

private:
	IPlatformFrameCallback* callback;
	CRect size;
	CRect invalid;
	uint32 timerInterval {0};
};

} // namespace VSTGUI
