// Files dropped on the panel's X11 window through XDND, on a virtual
// display (Xvfb): a stand-in file manager drags to the window it finds as
// GTK's sources do, a stand-in host window (placed away from the screen's
// corner, so root and frame coordinates differ) is the panel's parent, and
// a recording handler stands for the panel's drop strip. Also the reading
// of file lists, and the frame's routing to its handler. Without Xvfb the
// window tests are skipped.

#include "TestRunLoop.h"
#include "XvfbServer.h"
#include "vstgui/lib/CFrame.h"
#include "vstgui/x11/UriList.h"
#include "vstgui/x11/X11DragSource.h"
#include "vstgui/x11/X11DropHost.h"
#include "vstgui/x11/X11HostWindow.h"
#include "vstgui/x11/X11PlatformFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace VSTGUI;
using namespace PanelTest;
using namespace std::chrono_literals;
using Paths = std::vector<std::string>;

TEST (UriList, LocalFilesAreDecodedAndEverythingElseLeftOut)
{
	struct Case
	{
		const char* list;
		Paths expected;
	};
	const Case cases[] = {
	    {"file:///home/p/IRs/Cab%201.wav\r\n", {"/home/p/IRs/Cab 1.wav"}},
	    // Several files, LF only, the last line unterminated, a comment.
	    {"# from the file manager\nfile:///a.wav\nfile:///b/c.aiff", {"/a.wav", "/b/c.aiff"}},
	    // This machine by name, "localhost" and KDE's single slash.
	    {"file://thishost/x.flac\r\nfile://LOCALHOST/y.wav\r\nFILE:/z.wav\r\n", {"/x.flac", "/y.wav", "/z.wav"}},
	    // Non-ASCII names arrive escaped byte by byte.
	    {"file:///IRs/Z%C3%A9lvar%20%E2%86%92%20cab.wav", {"/IRs/Zélvar → cab.wav"}},
	    // Other hosts and schemes, relative forms, malformed escapes, a NUL,
	    // bytes that are no UTF-8: left out, the rest kept.
	    {"file://otherhost/a.wav\r\nhttp://x/b.wav\r\nfile:c.wav\r\nfile:///d%zz.wav\r\nfile:///e%2.wav\r\n"
	     "file:///f%00.wav\r\nfile:///g%FF.wav\r\nfile:///kept.wav\r\n",
	     {"/kept.wav"}},
	    {"", {}},
	    {"\r\n\r\n#only comments\r\n", {}},
	};
	for (const auto& c : cases)
		EXPECT_EQ (localPathsOfUriList (c.list, "thishost"), c.expected) << c.list;
}

// What the frame hands on. It wants files left of 'wantsLeftOf' and takes
// what is dropped unless told otherwise.
struct RecordingDropHandler : IFileDropHandler
{
	struct Drop
	{
		CPoint where;
		Paths paths;
	};
	bool wantsFilesAt (const CPoint& where) override
	{
		asked.push_back (where);
		return where.x < wantsLeftOf;
	}
	bool dropFiles (const CPoint& where, const Paths& paths) override
	{
		drops.push_back ({where, paths});
		return takes;
	}
	void dragLeft () override { ++leaves; }

	CCoord wantsLeftOf {1e9};
	bool takes {true};
	std::vector<CPoint> asked;
	std::vector<Drop> drops;
	int leaves {0};
};

TEST (FrameFileDrop, GoesToTheHandlerOnlyWhileOneIsSet)
{
	// A handler that is a view is forgotten when the view leaves.
	struct DropStrip : CView, RecordingDropHandler
	{
		DropStrip () : CView (CRect (0, 0, 10, 10)) {}
	};
	auto frame = new CFrame (CRect (0, 0, 100, 100));
	ASSERT_TRUE (frame->open (nullptr));
	EXPECT_FALSE (frame->platformOnDragFilesOver (CPoint (5, 5)));
	EXPECT_FALSE (frame->platformOnDropFiles (CPoint (5, 5), {"/a.wav"}));

	auto strip = new DropStrip ();
	strip->remember ();
	frame->addView (strip);
	frame->setFileDropHandler (strip);
	EXPECT_TRUE (frame->platformOnDragFilesOver (CPoint (5, 5)));
	frame->platformOnDragLeave ();
	frame->platformOnDragLeave (); // once per drag that was offered
	EXPECT_TRUE (frame->platformOnDropFiles (CPoint (6, 7), {"/a.wav", "/b.wav"}));
	EXPECT_EQ (strip->asked, (std::vector<CPoint> {CPoint (5, 5)}));
	EXPECT_EQ (strip->leaves, 1);
	ASSERT_EQ (strip->drops.size (), 1u);
	EXPECT_EQ (strip->drops[0].paths, (Paths {"/a.wav", "/b.wav"}));

	frame->removeView (strip);
	EXPECT_EQ (frame->getFileDropHandler (), nullptr);
	EXPECT_FALSE (frame->platformOnDragFilesOver (CPoint (5, 5)));
	strip->forget ();
	frame->close ();
}

constexpr int kHostX = 40;
constexpr int kHostY = 30;
constexpr int kHostWidth = 300;
constexpr int kHostHeight = 200;
constexpr int kWidth = 240;
constexpr int kHeight = 140;
// Root points over the panel (frame 100, 50) and over the host's own part.
constexpr int kPanelX = kHostX + 100;
constexpr int kPanelY = kHostY + 50;
constexpr int kHostAreaX = kHostX + 270;
constexpr int kHostAreaY = kHostY + 170;

const std::string kCabPath = "/home/player/IRs/Cab 1.wav";
const std::string kCabUri = "file:///home/player/IRs/Cab%201.wav\r\n";

class X11Drop : public ::testing::Test
{
protected:
	static void SetUpTestSuite () { server = new XvfbServer (); }
	static void TearDownTestSuite ()
	{
		delete server;
		server = nullptr;
	}

	void SetUp () override
	{
		if (!server->isRunning ())
			GTEST_SKIP () << "no virtual display: " << server->error ();
		setenv ("DISPLAY", server->displayName ().c_str (), 1);
		source = std::make_unique<X11DragSource> (server->displayName ().c_str ());
		ASSERT_TRUE (source->isValid ());
		source->offer ({{"text/uri-list", kCabUri}, {"text/plain", kCabPath}});
	}

	void TearDown () override
	{
		closeFrame ();
		host.reset ();
	}

	// The panel's frame in a host window that takes drops itself or not.
	void open (bool hostTakesDrops, uint32_t proxyBefore = 0)
	{
		host = std::make_unique<X11DropHost> (kHostX, kHostY, kHostWidth, kHostHeight, hostTakesDrops,
		                                      server->displayName ().c_str ());
		ASSERT_TRUE (host->isValid ());
		if (proxyBefore)
			host->setProxy (proxyBefore);
		frame = new CFrame (CRect (0, 0, kWidth, kHeight));
		frame->setFileDropHandler (&handler);
		auto platform = X11PlatformFrame::create (frame, frame->getViewSize (), host->getWindow (), &runLoop);
		ASSERT_TRUE (platform);
		panel = platform->getWindow ();
		frame->attachPlatformFrame (std::move (platform));
		runLoop.pumpFor (50ms);
	}

	void closeFrame ()
	{
		if (frame)
			frame->close ();
		frame = nullptr;
	}

	// Runs the panel's loop, the source and the host until 'done'.
	bool pumpUntil (const std::function<bool ()>& done, std::chrono::milliseconds timeout = 5s)
	{
		return runLoop.pumpUntil (
		    [&] {
			    source->poll ();
			    if (host)
				    host->poll ();
			    return done ();
		    },
		    timeout);
	}
	bool statusesReach (size_t n)
	{
		return pumpUntil ([&] { return source->statuses ().size () >= n; });
	}
	bool finished ()
	{
		return pumpUntil ([&] { return !source->finishes ().empty (); });
	}
	// Lets everything sent so far be handled (for things that must not
	// happen).
	void settle () { pumpUntil ([] { return false; }, 150ms); }

	static XvfbServer* server;
	TestRunLoop runLoop;
	std::unique_ptr<X11DragSource> source;
	std::unique_ptr<X11DropHost> host;
	RecordingDropHandler handler;
	CFrame* frame {nullptr};
	uint32_t panel {0};
};

XvfbServer* X11Drop::server = nullptr;

TEST_F (X11Drop, FileListDroppedOnThePanelReachesTheHandlerAndIsFinished)
{
	open (false);
	// The host's top-level sends drags to the panel. Sources name the
	// top-level in their messages and get it back as the target.
	EXPECT_EQ (host->getProxy (), panel);
	uint32_t topLevel = 0;
	const uint32_t target = source->findTarget (kPanelX, kPanelY, &topLevel);
	ASSERT_EQ (target, panel);
	ASSERT_EQ (topLevel, host->getWindow ());

	source->enter (target, topLevel);
	// Each position gets its status; a move is answered as a copy (a file
	// manager deletes what was moved).
	source->position (kPanelX, kPanelY, "XdndActionCopy");
	source->position (kPanelX, kPanelY, "XdndActionMove");
	ASSERT_TRUE (statusesReach (2));
	for (const auto& status : source->statuses ())
	{
		EXPECT_TRUE (status.accepted);
		EXPECT_EQ (status.action, "XdndActionCopy");
		EXPECT_EQ (status.target, topLevel);
	}
	// Root coordinates arrive as frame coordinates.
	EXPECT_EQ (handler.asked, (std::vector<CPoint> {CPoint (100, 50), CPoint (100, 50)}));

	source->drop (4242);
	ASSERT_TRUE (finished ());
	// The data was asked for as a file list, with the drop's time stamp.
	ASSERT_EQ (source->requests ().size (), 1u);
	EXPECT_EQ (source->requests ()[0].requestor, panel);
	EXPECT_EQ (source->requests ()[0].type, "text/uri-list");
	EXPECT_EQ (source->requests ()[0].time, 4242u);
	ASSERT_EQ (handler.drops.size (), 1u);
	EXPECT_EQ (handler.drops[0].paths, Paths {kCabPath});
	EXPECT_EQ (handler.drops[0].where, CPoint (100, 50));
	ASSERT_EQ (source->finishes ().size (), 1u);
	EXPECT_TRUE (source->finishes ()[0].accepted);
	EXPECT_EQ (source->finishes ()[0].action, "XdndActionCopy");
	EXPECT_EQ (source->finishes ()[0].target, topLevel);
	EXPECT_EQ (handler.leaves, 0);

	// Closing takes the proxy off the host's window.
	closeFrame ();
	EXPECT_EQ (host->getProxy (), 0u);
	EXPECT_EQ (source->findTarget (kPanelX, kPanelY), 0u);
}

TEST_F (X11Drop, DragWithoutAFileListIsRefusedWithoutAskingTheHandler)
{
	open (false);
	source->offer ({{"text/plain", kCabPath}});
	source->enter (panel);
	source->position (kPanelX, kPanelY);
	ASSERT_TRUE (statusesReach (1));
	EXPECT_FALSE (source->statuses ()[0].accepted);
	EXPECT_TRUE (source->statuses ()[0].wantsPositions);
	source->drop ();
	ASSERT_TRUE (finished ());
	EXPECT_FALSE (source->finishes ()[0].accepted);
	EXPECT_TRUE (source->requests ().empty ());
	EXPECT_TRUE (handler.asked.empty ());
	EXPECT_TRUE (handler.drops.empty ());
	EXPECT_EQ (handler.leaves, 0);

	// Without a handler a file list is refused too.
	frame->setFileDropHandler (nullptr);
	source->clear ();
	source->offer ({{"text/uri-list", kCabUri}});
	source->enter (panel);
	source->position (kPanelX, kPanelY);
	ASSERT_TRUE (statusesReach (1));
	EXPECT_FALSE (source->statuses ()[0].accepted);
}

TEST_F (X11Drop, MoreThanThreeTypesAreReadFromTheTypeList)
{
	open (false);
	source->offer ({{"text/plain", kCabPath},
	                {"UTF8_STRING", kCabPath},
	                {"text/x-moz-url", "file:///x"},
	                {"x-special/gnome-icon-list", ""},
	                {"text/uri-list", "file:///IRs/a.wav\r\nfile://localhost/IRs/Z%C3%A9lvar%20b.flac\r\n"}});
	source->enter (panel);
	source->position (kPanelX, kPanelY);
	ASSERT_TRUE (statusesReach (1));
	EXPECT_TRUE (source->statuses ()[0].accepted);
	source->drop ();
	ASSERT_TRUE (finished ());
	// Every file of the list, the handler picks.
	ASSERT_EQ (handler.drops.size (), 1u);
	EXPECT_EQ (handler.drops[0].paths, (Paths {"/IRs/a.wav", "/IRs/Zélvar b.flac"}));
	EXPECT_TRUE (source->finishes ()[0].accepted);
}

TEST_F (X11Drop, OnlyPlacesTheHandlerWantsAcceptAndALeaveEndsTheDrag)
{
	open (false);
	handler.wantsLeftOf = 120;
	source->enter (panel);
	source->position (kHostX + 10, kHostY + 10);
	source->position (kHostX + 200, kHostY + 100);
	ASSERT_TRUE (statusesReach (2));
	EXPECT_TRUE (source->statuses ()[0].accepted);
	EXPECT_FALSE (source->statuses ()[1].accepted);
	EXPECT_EQ (handler.asked, (std::vector<CPoint> {CPoint (10, 10), CPoint (200, 100)}));
	source->leave ();
	settle ();
	EXPECT_EQ (handler.leaves, 1);
	EXPECT_TRUE (handler.drops.empty ());

	// Dropped where the handler refused: no data, a refusal, one leave.
	source->clear ();
	source->enter (panel);
	source->position (kHostX + 200, kHostY + 100);
	ASSERT_TRUE (statusesReach (1));
	source->drop ();
	ASSERT_TRUE (finished ());
	EXPECT_FALSE (source->finishes ()[0].accepted);
	EXPECT_TRUE (source->requests ().empty ());
	EXPECT_TRUE (handler.drops.empty ());
	EXPECT_EQ (handler.leaves, 2);

	// A handler that does not take what was dropped: refused as well.
	handler.takes = false;
	source->clear ();
	source->enter (panel);
	source->position (kHostX + 10, kHostY + 10);
	ASSERT_TRUE (statusesReach (1));
	source->drop ();
	ASSERT_TRUE (finished ());
	EXPECT_EQ (handler.drops.size (), 1u);
	EXPECT_FALSE (source->finishes ()[0].accepted);
}

TEST_F (X11Drop, DropWhoseDataNeverComesIsFinishedAsRefused)
{
	open (false);
	source->setAnswersRequests (false);
	source->enter (panel);
	source->position (kPanelX, kPanelY);
	ASSERT_TRUE (statusesReach (1));
	source->drop ();
	ASSERT_TRUE (pumpUntil ([&] { return !source->requests ().empty (); }));
	// The wait runs on a timer of its own, from the host's run loop.
	EXPECT_EQ (runLoop.timerCount (), 1u);
	// The target gives up after a few seconds.
	ASSERT_TRUE (pumpUntil ([&] { return !source->finishes ().empty (); }, 8s));
	EXPECT_FALSE (source->finishes ()[0].accepted);
	EXPECT_TRUE (handler.drops.empty ());
	EXPECT_EQ (handler.leaves, 1);
	EXPECT_EQ (runLoop.timerCount (), 0u);

	// Closing while a drop waits answers the source at once.
	source->clear ();
	source->enter (panel);
	source->position (kPanelX, kPanelY);
	ASSERT_TRUE (statusesReach (1));
	source->drop ();
	ASSERT_TRUE (pumpUntil ([&] { return !source->requests ().empty (); }));
	closeFrame ();
	ASSERT_TRUE (finished ());
	EXPECT_FALSE (source->finishes ()[0].accepted);
	EXPECT_EQ (runLoop.timerCount (), 0u);
	EXPECT_EQ (runLoop.eventHandlerCount (), 0u);
}

TEST_F (X11Drop, ADragWhoseSourceDiedEndsWhenThePointerIsFreeAgain)
{
	open (false);
	source->enter (panel);
	source->position (kPanelX, kPanelY);
	ASSERT_TRUE (statusesReach (1));
	// No source holds the pointer any more: it moves over the panel.
	X11HostWindow pointer (1, 1, server->displayName ().c_str ());
	ASSERT_TRUE (pointer.movePointer (kPanelX, kPanelY));
	ASSERT_TRUE (pumpUntil ([&] { return handler.leaves == 1; }));
	// The drag is over: a late drop is refused and reaches nobody.
	source->drop ();
	ASSERT_TRUE (finished ());
	EXPECT_FALSE (source->finishes ()[0].accepted);
	EXPECT_TRUE (source->requests ().empty ());
	EXPECT_TRUE (handler.drops.empty ());
	pointer.movePointer (639, 479);
}

TEST_F (X11Drop, BrokenSourcesGetAnswersAndNothingReachesTheHandler)
{
	open (false);
	const long self = static_cast<long> (source->getWindow ());
	// A position or a drop without an enter still gets its answer.
	source->enter (panel);
	source->leave ();
	source->sendMessage ("XdndPosition", self, 0, (long (kPanelX) << 16) | kPanelY, 0, 0);
	source->sendMessage ("XdndDrop", self, 0, 0, 0, 0);
	ASSERT_TRUE (finished ());
	ASSERT_EQ (source->statuses ().size (), 1u);
	EXPECT_FALSE (source->statuses ()[0].accepted);
	EXPECT_FALSE (source->finishes ()[0].accepted);

	// Only the versions we speak (the file list named in the type list).
	struct Case
	{
		long version;
		bool accepted;
	};
	source->offer ({{"text/uri-list", kCabUri}});
	for (const auto& c : {Case {2, false}, Case {3, true}, Case {5, true}, Case {6, false}})
	{
		source->clear ();
		source->sendMessage ("XdndEnter", self, (c.version << 24) | 1, 0, 0, 0);
		source->position (kPanelX, kPanelY);
		ASSERT_TRUE (statusesReach (1)) << c.version;
		EXPECT_EQ (source->statuses ()[0].accepted, c.accepted) << c.version;
		source->leave ();
	}

	// File lists that name no local file: one leave, a refusal.
	for (const char* list : {"http://example.org/cab.wav\r\n", "file:///bad%zz.wav\r\n", ""})
	{
		source->clear ();
		source->offer ({{"text/uri-list", list}});
		source->enter (panel);
		source->position (kPanelX, kPanelY);
		ASSERT_TRUE (statusesReach (1)) << list;
		EXPECT_TRUE (source->statuses ()[0].accepted) << list;
		source->drop ();
		ASSERT_TRUE (finished ()) << list;
		EXPECT_FALSE (source->finishes ()[0].accepted) << list;
	}
	EXPECT_TRUE (handler.drops.empty ());
	EXPECT_EQ (handler.leaves, 5);
}

TEST_F (X11Drop, InAHostWindowThatTakesDropsTheHostKeepsItsOwnDrops)
{
	// As a GTK host's window: XdndAware on the top-level.
	open (true);
	EXPECT_EQ (host->getProxy (), panel);
	// Sources find the panel wherever they are over the host's window.
	ASSERT_EQ (source->findTarget (kHostAreaX, kHostAreaY), panel);
	ASSERT_EQ (source->findTarget (kPanelX, kPanelY), panel);

	// Over the host's own part the host is the target, with the panel's
	// window standing in for the source's.
	source->offer ({{"text/uri-list", kCabUri}, {"text/plain", kCabPath}, {"UTF8_STRING", kCabPath},
	                {"text/x-moz-url", kCabUri}});
	const uint32_t topLevel = host->getWindow ();
	source->enter (panel, topLevel);
	source->position (kHostAreaX, kHostAreaY);
	ASSERT_TRUE (statusesReach (1));
	EXPECT_TRUE (source->statuses ()[0].accepted);
	EXPECT_EQ (source->statuses ()[0].target, topLevel);
	EXPECT_EQ (host->messageTypes (), (std::vector<std::string> {"XdndEnter", "XdndPosition"}));
	EXPECT_EQ (host->messages ()[0].source, panel);
	EXPECT_EQ (host->messages ()[1].data[2], (long (kHostAreaX) << 16) | kHostAreaY);
	// Its type list came along.
	EXPECT_EQ (host->offeredTypes (),
	           (std::vector<std::string> {"text/uri-list", "text/plain", "UTF8_STRING", "text/x-moz-url"}));

	// Onto the panel: the host hears the drag left; the panel answers.
	source->position (kPanelX, kPanelY);
	ASSERT_TRUE (statusesReach (2));
	EXPECT_TRUE (source->statuses ()[1].accepted);
	EXPECT_EQ (handler.asked, (std::vector<CPoint> {CPoint (100, 50)}));
	EXPECT_EQ (host->messageTypes ().back (), "XdndLeave");

	// Back to the host and dropped there: the host takes the data from the
	// source itself and its answer reaches the source.
	source->position (kHostAreaX, kHostAreaY);
	ASSERT_TRUE (statusesReach (3));
	EXPECT_EQ (handler.leaves, 1);
	source->drop (777);
	ASSERT_TRUE (finished ());
	EXPECT_TRUE (source->finishes ()[0].accepted);
	EXPECT_EQ (source->finishes ()[0].target, topLevel);
	ASSERT_EQ (source->requests ().size (), 1u);
	EXPECT_EQ (source->requests ()[0].requestor, host->getWindow ());
	EXPECT_EQ (source->requests ()[0].time, 777u);
	EXPECT_EQ (host->droppedData (), (std::vector<std::string> {kCabUri}));
	EXPECT_TRUE (handler.drops.empty ());

	// A source that found the panel itself (looking into the window) names
	// it and gets it back, and the panel takes the files.
	host->clear ();
	source->clear ();
	source->enter (panel);
	source->position (kPanelX, kPanelY);
	ASSERT_TRUE (statusesReach (1));
	EXPECT_EQ (source->statuses ()[0].target, panel);
	source->drop ();
	ASSERT_TRUE (finished ());
	EXPECT_TRUE (source->finishes ()[0].accepted);
	EXPECT_EQ (source->finishes ()[0].target, panel);
	ASSERT_EQ (handler.drops.size (), 1u);
	EXPECT_EQ (handler.drops[0].paths, Paths {kCabPath});
	EXPECT_TRUE (host->messages ().empty ());

	// Closed: the host's window is its own target again.
	closeFrame ();
	EXPECT_EQ (host->getProxy (), 0u);
	EXPECT_EQ (source->findTarget (kHostAreaX, kHostAreaY), host->getWindow ());
}

TEST_F (X11Drop, TheProxyFollowsThePanelToAnotherHostWindow)
{
	open (false);
	X11DropHost other (kHostX, kHostY, kHostWidth, kHostHeight, true, server->displayName ().c_str ());
	ASSERT_TRUE (other.isValid ());
	other.adopt (panel);
	ASSERT_TRUE (pumpUntil ([&] { return other.getProxy () == panel; }));
	EXPECT_EQ (host->getProxy (), 0u);
	closeFrame ();
	EXPECT_EQ (other.getProxy (), 0u);
}

TEST_F (X11Drop, AProxyAlreadyOnTheHostWindowIsLeftAlone)
{
	const uint32_t someoneElse = 0x0123456;
	open (true, someoneElse);
	EXPECT_EQ (host->getProxy (), someoneElse);
	// Sources that look into the window still reach the panel directly.
	source->enter (panel);
	source->position (kPanelX, kPanelY);
	ASSERT_TRUE (statusesReach (1));
	EXPECT_TRUE (source->statuses ()[0].accepted);
	source->leave ();
	closeFrame ();
	EXPECT_EQ (host->getProxy (), someoneElse);
}

} // namespace
