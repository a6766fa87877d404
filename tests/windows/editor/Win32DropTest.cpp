// Files dropped on the GUI layer's Win32 window: a WM_DROPFILES with a real
// HDROP (a DROPFILES block in global memory, as the shell makes it), and
// the OLE drop target driven through its interface as OLE drives it during
// a drag. The names are UTF-16 (or ANSI) and reach the handler as UTF-8.
#include "vstgui/lib/CFrame.h"
#include "vstgui/win32/Win32HostWindow.h"
#include "vstgui/win32/Win32PlatformFrame.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace VSTGUI;
using namespace std::chrono_literals;
using Paths = std::vector<std::string>;

// What the frame hands on; wants files left of 'wantsLeftOf'.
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
		return true;
	}
	void dragLeft () override { ++leaves; }

	CCoord wantsLeftOf {1e9};
	std::vector<CPoint> asked;
	std::vector<Drop> drops;
	int leaves {0};
};

// A DROPFILES block: wide names (or ANSI ones), each with its NUL, and the
// list's closing NUL; 'cut' bytes taken off the end.
HGLOBAL makeDropBlock (const std::vector<std::u16string>& names, POINT where, size_t cut = 0)
{
	std::vector<unsigned char> list;
	for (const auto& name : names)
	{
		for (char16_t c : name)
		{
			list.push_back (static_cast<unsigned char> (c & 0xFF));
			list.push_back (static_cast<unsigned char> (c >> 8));
		}
		list.insert (list.end (), {0, 0});
	}
	list.insert (list.end (), {0, 0});
	list.resize (list.size () - std::min (cut, list.size ()));
	HGLOBAL block = GlobalAlloc (GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof (DROPFILES) + list.size ());
	auto bytes = static_cast<unsigned char*> (GlobalLock (block));
	DROPFILES header {};
	header.pFiles = sizeof (DROPFILES);
	header.pt = where;
	header.fWide = TRUE;
	std::memcpy (bytes, &header, sizeof (header));
	if (!list.empty ())
		std::memcpy (bytes + sizeof (header), list.data (), list.size ());
	GlobalUnlock (block);
	return block;
}

HGLOBAL makeAnsiDropBlock (const std::string& name, POINT where)
{
	HGLOBAL block = GlobalAlloc (GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof (DROPFILES) + name.size () + 2);
	auto bytes = static_cast<unsigned char*> (GlobalLock (block));
	DROPFILES header {};
	header.pFiles = sizeof (DROPFILES);
	header.pt = where;
	std::memcpy (bytes, &header, sizeof (header));
	std::memcpy (bytes + sizeof (header), name.data (), name.size ());
	GlobalUnlock (block);
	return block;
}

// The smallest data object a drag could carry: files (CF_HDROP) or only
// text.
class DataObject : public IDataObject
{
public:
	DataObject (std::vector<std::u16string> n, bool files) : names (std::move (n)), offersFiles (files) {}

	HRESULT STDMETHODCALLTYPE QueryInterface (REFIID iid, void** object) override
	{
		if (IsEqualIID (iid, IID_IUnknown) || IsEqualIID (iid, IID_IDataObject))
		{
			*object = static_cast<IDataObject*> (this);
			return S_OK;
		}
		*object = nullptr;
		return E_NOINTERFACE;
	}
	ULONG STDMETHODCALLTYPE AddRef () override { return 1; }
	ULONG STDMETHODCALLTYPE Release () override { return 1; }

	HRESULT STDMETHODCALLTYPE GetData (FORMATETC* format, STGMEDIUM* medium) override
	{
		if (QueryGetData (format) != S_OK)
			return DV_E_FORMATETC;
		medium->tymed = TYMED_HGLOBAL;
		medium->hGlobal = makeDropBlock (names, POINT {0, 0});
		medium->pUnkForRelease = nullptr;
		++dataRequests;
		return S_OK;
	}
	HRESULT STDMETHODCALLTYPE QueryGetData (FORMATETC* format) override
	{
		const bool files = format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL);
		const bool text = format->cfFormat == CF_UNICODETEXT && (format->tymed & TYMED_HGLOBAL);
		return (files && offersFiles) || (text && !offersFiles) ? S_OK : DV_E_FORMATETC;
	}
	HRESULT STDMETHODCALLTYPE GetDataHere (FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
	HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc (FORMATETC*, FORMATETC* out) override
	{
		out->ptd = nullptr;
		return E_NOTIMPL;
	}
	HRESULT STDMETHODCALLTYPE SetData (FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
	HRESULT STDMETHODCALLTYPE EnumFormatEtc (DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
	HRESULT STDMETHODCALLTYPE DAdvise (FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
	{
		return OLE_E_ADVISENOTSUPPORTED;
	}
	HRESULT STDMETHODCALLTYPE DUnadvise (DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
	HRESULT STDMETHODCALLTYPE EnumDAdvise (IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

	int dataRequests {0};

private:
	std::vector<std::u16string> names;
	bool offersFiles;
};

const std::u16string kCab = u"C:\\IRs\\Cab 1.wav";
const std::u16string kAccented = u"C:\\IRs\\Zélvar → 4x12.wav";
const std::u16string kGuitar = u"C:\\IRs\\\U0001F3B8.aiff";
const std::string kAccentedUtf8 = "C:\\IRs\\Z\xC3\xA9lvar \xE2\x86\x92 4x12.wav";
const std::string kGuitarUtf8 = "C:\\IRs\\\xF0\x9F\x8E\xB8.aiff";

class Win32Drop : public ::testing::Test
{
protected:
	void SetUp () override
	{
		ASSERT_TRUE (host.isValid ());
		frame = new CFrame (CRect (0, 0, 240, 140));
		frame->setFileDropHandler (&handler);
	}

	void TearDown () override
	{
		if (frame)
			frame->close ();
		host.pumpFor (20ms);
		EXPECT_EQ (Win32PlatformFrame::liveWindowCount (), 0);
	}

	void open ()
	{
		ASSERT_TRUE (frame->open (host.getParentHandle (), PlatformType::kHWND));
		host.pumpFor (50ms);
	}

	Win32PlatformFrame* platform () const { return static_cast<Win32PlatformFrame*> (frame->getPlatformFrame ()); }
	HWND child () const { return static_cast<HWND> (platform ()->getPlatformRepresentation ()); }

	Win32HostWindow host {300, 200};
	RecordingDropHandler handler;
	CFrame* frame {nullptr};
};

TEST_F (Win32Drop, DroppedFilesMessageBringsTheNamesAsUtf8)
{
	// Files also come the old way, which needs no OLE on the thread.
	open ();
	EXPECT_TRUE (GetWindowLongW (child (), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);

	struct Case
	{
		HGLOBAL block;
		Paths expected;
	};
	const Case cases[] = {
	    {makeDropBlock ({kCab}, POINT {30, 40}), {"C:\\IRs\\Cab 1.wav"}},
	    // Several files, names outside Latin-1 and outside the basic plane.
	    {makeDropBlock ({kCab, kAccented, kGuitar}, POINT {30, 40}), {"C:\\IRs\\Cab 1.wav", kAccentedUtf8, kGuitarUtf8}},
	    // An old source's ANSI names.
	    {makeAnsiDropBlock ("C:\\IRs\\old.wav", POINT {30, 40}), {"C:\\IRs\\old.wav"}},
	    // A name with a lone surrogate cannot be UTF-8: left out.
	    {makeDropBlock ({u"C:\\bad\xD800.wav", kCab}, POINT {30, 40}), {"C:\\IRs\\Cab 1.wav"}},
	    // A block cut off inside its last name keeps the whole ones.
	    {makeDropBlock ({kCab, kAccented}, POINT {30, 40}, 6), {"C:\\IRs\\Cab 1.wav"}},
	    {makeDropBlock ({}, POINT {30, 40}), {}},
	};
	for (const auto& c : cases)
	{
		handler.drops.clear ();
		PostMessageW (child (), WM_DROPFILES, reinterpret_cast<WPARAM> (c.block), 0);
		host.pumpFor (20ms);
		if (c.expected.empty ())
		{
			EXPECT_TRUE (handler.drops.empty ());
			continue;
		}
		ASSERT_EQ (handler.drops.size (), 1u) << c.expected[0];
		EXPECT_EQ (handler.drops[0].paths, c.expected);
		EXPECT_EQ (handler.drops[0].where, CPoint (30, 40));
	}

	// Not a block at all: nothing happens.
	handler.drops.clear ();
	SendMessageW (child (), WM_DROPFILES, 0, 0);
	SendMessageW (child (), WM_DROPFILES, 0x12345678, 0);
	EXPECT_TRUE (handler.drops.empty ());
}

TEST_F (Win32Drop, OleDropTargetTakesFilesWhereTheHandlerWantsThem)
{
	ASSERT_EQ (OleInitialize (nullptr), S_OK);
	// The host away from the screen's corner, so screen and frame
	// coordinates differ.
	SetWindowPos (static_cast<HWND> (host.getParentHandle ()), nullptr, 50, 40, 0, 0,
	              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
	open ();
	IDropTarget* target = platform ()->getDropTarget ();
	ASSERT_NE (target, nullptr);
	// It is the window's: OLE will not take another.
	EXPECT_EQ (RegisterDragDrop (child (), target), DRAGDROP_E_ALREADYREGISTERED);
	target->AddRef ();

	handler.wantsLeftOf = 120;
	DataObject files ({kCab, kAccented}, true);
	const DWORD all = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
	struct Move
	{
		LONG x, y;
		DWORD allowed;
		DWORD expected;
	};
	// Copied where wanted, else linked, never moved (Explorer would delete
	// the file); nothing where the handler does not want files.
	const Move moves[] = {{60, 50, all, DROPEFFECT_COPY},
	                      {60, 50, DROPEFFECT_MOVE | DROPEFFECT_LINK, DROPEFFECT_LINK},
	                      {60, 50, DROPEFFECT_MOVE, DROPEFFECT_NONE},
	                      {250, 50, all, DROPEFFECT_NONE}};
	DWORD effect = all;
	ASSERT_EQ (target->DragEnter (&files, 0, POINTL {60, 50}, &effect), S_OK);
	EXPECT_EQ (effect, DROPEFFECT_COPY);
	for (const auto& m : moves)
	{
		effect = m.allowed;
		ASSERT_EQ (target->DragOver (0, POINTL {m.x, m.y}, &effect), S_OK);
		EXPECT_EQ (effect, m.expected) << m.x << " " << m.allowed;
	}
	EXPECT_EQ (handler.asked.front (), CPoint (10, 10));
	EXPECT_EQ (handler.asked.back (), CPoint (200, 10));
	target->DragLeave ();
	EXPECT_EQ (handler.leaves, 1);
	EXPECT_TRUE (handler.drops.empty ());

	// Dropped: the names as UTF-8, at frame coordinates.
	effect = all;
	target->DragEnter (&files, 0, POINTL {80, 90}, &effect);
	effect = all;
	ASSERT_EQ (target->Drop (&files, 0, POINTL {80, 90}, &effect), S_OK);
	EXPECT_EQ (effect, DROPEFFECT_COPY);
	ASSERT_EQ (handler.drops.size (), 1u);
	EXPECT_EQ (handler.drops[0].paths, (Paths {"C:\\IRs\\Cab 1.wav", kAccentedUtf8}));
	EXPECT_EQ (handler.drops[0].where, CPoint (30, 50));
	EXPECT_EQ (handler.leaves, 1);

	// A drag of text only: refused, the handler never asked.
	DataObject text ({}, false);
	handler.asked.clear ();
	effect = all;
	target->DragEnter (&text, 0, POINTL {60, 50}, &effect);
	EXPECT_EQ (effect, DROPEFFECT_NONE);
	effect = all;
	target->Drop (&text, 0, POINTL {60, 50}, &effect);
	EXPECT_EQ (effect, DROPEFFECT_NONE);
	EXPECT_TRUE (handler.asked.empty ());
	EXPECT_EQ (text.dataRequests, 0);
	EXPECT_EQ (handler.drops.size (), 1u);

	// The frame closes in the middle of a drag: OLE still holds the target,
	// which then calls nobody.
	effect = all;
	target->DragEnter (&files, 0, POINTL {60, 50}, &effect);
	frame->close ();
	frame = nullptr;
	effect = all;
	EXPECT_EQ (target->DragOver (0, POINTL {60, 50}, &effect), S_OK);
	EXPECT_EQ (effect, DROPEFFECT_NONE);
	target->DragLeave ();
	EXPECT_EQ (handler.leaves, 1);
	target->Release ();
	OleUninitialize ();
}

} // namespace
