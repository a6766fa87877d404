/*
 * Checks the view tree's bookkeeping through TestFrame. It covers which view a click reaches and
 * in what coordinates, that a drag stays with the view that took the mouse down, and how invalid
 * rectangles climb to the frame. It also covers reference counts when views are added and removed,
 * keyboard focus, the frame's timer, and frames with no platform back end. Mouse input goes
 * through TestFrame's click, down, move and up helpers, and ProbeView writes what it receives into
 * a shared log that each test compares as a whole.
 */
#include "GuiTestSupport.h"
#include "vstgui/lib/CViewContainer.h"
#include "vstgui/lib/controls/CTextEdit.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace GuiTest;

namespace {

// Records the mouse events it gets, in its parent's coordinates.
class ProbeView : public CView
{
public:
	// The log is held by reference, so it must outlive the view. All probes of a test append to
	// the same vector in the order events arrive.
	ProbeView (const CRect& r, std::vector<std::string>& l, std::string n) : CView (r), log (l), name (std::move (n))
	{
	}
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState&) override
	{
		log.push_back (name + " down " + std::to_string (int (where.x)) + "," + std::to_string (int (where.y)));
		return kMouseEventHandled;
	}
	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& b) override
	{
		// Only moves with the left button held are logged, which limits the log to drag moves.
		if (b.isLeftButton ())
			log.push_back (name + " move " + std::to_string (int (where.x)) + "," + std::to_string (int (where.y)));
		return kMouseEventHandled;
	}
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState&) override
	{
		log.push_back (name + " up " + std::to_string (int (where.x)) + "," + std::to_string (int (where.y)));
		return kMouseEventHandled;
	}
	std::vector<std::string>& log;
	std::string name;
};

} // namespace

TEST (ViewHierarchy, TopmostChildGetsTheClickInItsParentsCoordinates)
{
	TestFrame frame;
	std::vector<std::string> log;
	auto group = new CViewContainer (CRect (100, 50, 300, 250));
	group->setTransparency (true);
	group->addView (new ProbeView (CRect (10, 10, 60, 60), log, "below"));
	group->addView (new ProbeView (CRect (30, 30, 80, 80), log, "above"));
	frame->addView (group);

	// The group starts at (100, 50), so frame point (140, 90) is (40, 40) inside it, within both
	// probes' rectangles. The log shows these group-relative coordinates.
	frame.click (100 + 40, 50 + 40); // inside both: the later one lies on top
	frame.click (100 + 15, 50 + 15); // only "below"
	// (5, 5) lies outside the group, so no probe logs anything for this click.
	frame.click (5, 5);              // nothing
	EXPECT_EQ (log, (std::vector<std::string> {"above down 40,40", "above up 40,40", "below down 15,15",
	                                           "below up 15,15"}));
}

TEST (ViewHierarchy, DragStaysWithTheViewThatTookTheMouseDown)
{
	TestFrame frame;
	std::vector<std::string> log;
	frame->addView (new ProbeView (CRect (10, 10, 30, 30), log, "a"));
	frame->addView (new ProbeView (CRect (100, 10, 130, 30), log, "b"));
	frame.down (20, 20);
	frame.move (110, 20); // over b, but a keeps the mouse
	frame.move (-50, 500); // outside the frame
	frame.up (115, 25);
	// Every move and the up go to a, even over b and outside the frame. The coordinates equal the
	// frame's own because a sits directly in the frame.
	EXPECT_EQ (log, (std::vector<std::string> {"a down 20,20", "a move 110,20", "a move -50,500", "a up 115,25"}));
}

TEST (ViewHierarchy, InvalidationReachesTheFrameInFrameCoordinates)
{
	TestFrame frame (855, 325);
	auto outer = new CViewContainer (CRect (20, 15, 835, 310));
	auto group = new CViewContainer (CRect (440, 60, 515, 124));
	auto view = new CView (CRect (16, 22, 58, 64));
	group->addView (view);
	outer->addView (group);
	frame->addView (outer);
	frame.platform ()->paint (nullptr); // forget what adding invalidated

	view->invalid ();
	// The view's rectangle is shifted by each parent's origin: left 20 + 440 + 16 = 476, top 15 +
	// 60 + 22 = 97.
	EXPECT_EQ (frame.platform ()->getInvalidRect (), CRect (20 + 440 + 16, 15 + 60 + 22, 20 + 440 + 58, 15 + 60 + 64));

	// Invalid areas outside the parents are cut to them.
	frame.platform ()->paint (nullptr);
	view->invalidRect (CRect (-100, -100, 5, 5));
	// The rectangle is clipped to the group, whose origin in frame terms is (460, 75). That leaves
	// only (460, 75) to (465, 80).
	EXPECT_EQ (frame.platform ()->getInvalidRect (), CRect (20 + 440, 15 + 60, 20 + 440 + 5, 15 + 60 + 5));

	// Hidden views invalidate nothing.
	frame.platform ()->paint (nullptr);
	group->setVisible (false);
	// Hiding the group invalidates its area by itself, so that area is flushed before the check.
	frame.platform ()->paint (nullptr);
	view->invalid ();
	EXPECT_TRUE (frame.platform ()->getInvalidRect ().isEmpty ());
}

TEST (ViewHierarchy, ReferencesKeepViewsAliveAcrossRemoval)
{
	TestFrame frame;
	auto view = new CView (CRect (0, 0, 10, 10));
	view->remember ();
	frame->addView (view);
	// One reference comes from new and one from remember. addView keeps the first as its own, so
	// the count stays 2.
	EXPECT_EQ (view->getNbReference (), 2);
	EXPECT_TRUE (frame->removeView (view));
	EXPECT_EQ (view->getNbReference (), 1);
	EXPECT_FALSE (view->isAttached ());
	// A view can belong to one container only.
	auto other = new CViewContainer (CRect (0, 0, 50, 50));
	frame->addView (other);
	// The frame takes over the reference from the previous remember without adding one, so the
	// count is 1.
	frame->addView (view); // takes over our reference
	view->remember ();
	EXPECT_FALSE (other->addView (view)); // releases the reference it was given
	// The refused add releases the reference handed to it, bringing the count back to 1, and the
	// view stays in the frame.
	EXPECT_EQ (view->getNbReference (), 1);
	EXPECT_EQ (view->getParentView (), frame.get ());
	view->remember ();
	frame->removeView (view);
	// remember followed by removeView leaves one reference, which forget releases last.
	view->forget ();
}

TEST (ViewHierarchy, FocusFollowsClicksAndLeavesWithRemovedViews)
{
	TestFrame frame;
	auto edit = new CTextEdit (CRect (10, 10, 100, 30), nullptr, 1, "abc");
	frame->addView (edit);
	frame.click (20, 20);
	EXPECT_EQ (frame->getFocusView (), edit);
	frame.click (300, 200); // elsewhere
	// Clicking outside the edit takes focus away without giving it to another view.
	EXPECT_EQ (frame->getFocusView (), nullptr);

	frame.click (20, 20);
	ASSERT_EQ (frame->getFocusView (), edit);
	frame->removeView (edit);
	EXPECT_EQ (frame->getFocusView (), nullptr);
	// With the focused view removed, the test expects -1 from the key press.
	EXPECT_EQ (frame.key (VKEY_NONE, 'x'), -1);
}

TEST (ViewHierarchy, TimerRunsThroughThePlatformFrameUntilStopped)
{
	TestFrame frame;
	int ticks = 0;
	EXPECT_TRUE (frame->startTimer (50, [&] { ++ticks; }));
	// The interval given to startTimer reaches the platform frame unchanged as 50.
	EXPECT_EQ (frame.platform ()->getTimerInterval (), 50u);
	frame.platform ()->fireTimer ();
	frame.platform ()->fireTimer ();
	EXPECT_EQ (ticks, 2);
	frame->stopTimer ();
	EXPECT_FALSE (frame.platform ()->isTimerRunning ());
	// A tick after stopTimer must not reach the callback, so ticks stays at 2.
	frame.platform ()->fireTimer ();
	EXPECT_EQ (ticks, 2);
}

TEST (ViewHierarchy, OpenFailsForAPlatformWithoutBackEnd)
{
	auto frame = new CFrame (CRect (0, 0, 100, 100));
	// Opening with this platform type fails here and leaves no platform frame behind.
	EXPECT_FALSE (frame->open (nullptr, PlatformType::kHWND));
	EXPECT_EQ (frame->getPlatformFrame (), nullptr);
	// Everything still works without a platform frame.
	frame->addView (new CView (CRect (0, 0, 10, 10)));
	frame->invalid ();
	// Without a platform frame the invalid area stays on the frame itself and covers the whole 100
	// × 100.
	EXPECT_EQ (frame->getInvalidArea (), CRect (0, 0, 100, 100));
	frame->close ();
}

TEST (ViewHierarchy, FrameStartsAtTheOrigin)
{
	TestFrame frame (855, 325);
	EXPECT_EQ (frame->getViewSize (), CRect (0, 0, 855, 325));
	auto moved = new CFrame (CRect (30, 40, 130, 140));
	// The given position is dropped and only the size is kept: (30, 40, 130, 140) becomes (0, 0,
	// 100, 100).
	EXPECT_EQ (moved->getViewSize (), CRect (0, 0, 100, 100));
	// This frame was never opened, so the test releases its own reference.
	moved->forget ();
}
