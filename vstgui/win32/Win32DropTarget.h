#pragma once
// Files dropped on a frame's Win32 window. They come in one of two ways:
//
// - OLE drag and drop: the frame registers this IDropTarget on its window
//   (RegisterDragDrop). That is how Explorer's drags reach a window, and it
//   lets the frame answer as the pointer moves, which the drag's cursor
//   shows. OLE looks for a target from the window under the pointer up
//   through its parents, so ours, on the child window, answers over the
//   panel before any target the host registered on its own window, and the
//   host's keeps working everywhere else. Registering needs OLE initialised
//   on the thread, which a host that does drag and drop itself has done. We
//   never initialise it ourselves: that would choose the apartment of the
//   host's thread for it.
// - WM_DROPFILES: the window also accepts files the old way
//   (DragAcceptFiles). Where the thread has no OLE, the shell drops files
//   on such windows without asking where (no cursor answer); there no OLE
//   target of the host competes either.
//
// Only files are taken (CF_HDROP), and only ever copied or linked: a move
// would have Explorer delete the original. The names come as UTF-16 (or in
// the ANSI code page from old sources) and go on as UTF-8; a name that is
// no valid UTF-16 (an unpaired surrogate) cannot be said in UTF-8 and is
// left out. The DROPFILES block is read within its bounds, so a malformed
// one gives no names, never a crash.

#include "../platform/IPlatformFrame.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <ole2.h>

#include <atomic>
#include <string>
#include <vector>

namespace VSTGUI {

// The files of a DROPFILES block (the HDROP of WM_DROPFILES, the CF_HDROP
// of a drag) and the point it was dropped at. False when the block is not
// one.
struct DroppedFiles
{
	std::vector<std::string> paths;
	POINT where {0, 0};
	// 'where' is in screen coordinates (a drop on a window's frame), not
	// the client area's.
	bool nonClient {false};
};
bool readDroppedFiles (HGLOBAL block, DroppedFiles& files);

class Win32DropTarget : public IDropTarget
{
public:
	// Calls back into 'callback' with points in 'window''s client
	// coordinates. Starts with one reference.
	Win32DropTarget (HWND window, IPlatformFrameCallback* callback);
	// The frame is going: no more callbacks. OLE (or a source) may hold the
	// object a while longer.
	void disconnect ();

	// IUnknown
	HRESULT STDMETHODCALLTYPE QueryInterface (REFIID iid, void** object) override;
	ULONG STDMETHODCALLTYPE AddRef () override;
	ULONG STDMETHODCALLTYPE Release () override;
	// IDropTarget
	HRESULT STDMETHODCALLTYPE DragEnter (IDataObject* data, DWORD keys, POINTL where, DWORD* effect) override;
	HRESULT STDMETHODCALLTYPE DragOver (DWORD keys, POINTL where, DWORD* effect) override;
	HRESULT STDMETHODCALLTYPE DragLeave () override;
	HRESULT STDMETHODCALLTYPE Drop (IDataObject* data, DWORD keys, POINTL where, DWORD* effect) override;

private:
	virtual ~Win32DropTarget () = default;
	CPoint toClient (POINTL where) const;
	// Tells the frame the drag left, when it was asked.
	void leave ();

	std::atomic<ULONG> references {1};
	HWND window;
	IPlatformFrameCallback* callback;
	// The drag in progress carries files; the frame was asked about it.
	bool offersFiles {false};
	bool asked {false};
};

} // namespace VSTGUI
