/*
 * Turns a DROPFILES block into UTF-8 paths and serves as an OLE drop target that asks the frame,
 * as the pointer moves, whether it wants the files. DragEnter notes whether the data offers
 * CF_HDROP. DragOver asks the frame and grants copy or link. Drop fetches the block through
 * GetData and readDroppedFiles, then hands the paths over. DragLeave, or a drop with no names,
 * tells the frame the drag left, but only when it was asked. After disconnect, every call answers
 * with no effect and leaves the frame alone.
 */
#include "Win32DropTarget.h"

#include "../lib/Utf8.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

namespace VSTGUI {

namespace {

// UTF-8 of a UTF-16 name; false when it holds an unpaired surrogate.
bool toUtf8 (const std::u16string& name, std::string& out)
{
	out.clear ();
	for (size_t i = 0; i < name.size (); ++i)
	{
		uint32_t c = name[i];
		if (c >= 0xD800 && c <= 0xDBFF)
		{
			if (i + 1 >= name.size () || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF)
				return false;
			// Combines a surrogate pair. For example, D83D DE00 gives 0x10000 + (0x3D << 10) +
			// 0x200 = 0x1F600.
			c = 0x10000 + ((c - 0xD800) << 10) + (name[i + 1] - 0xDC00);
			++i;
		}
		else if (c >= 0xDC00 && c <= 0xDFFF)
		{
			return false;
		}
		appendUtf8 (out, c);
	}
	return true;
}

// A name in the ANSI code page as UTF-16.
std::u16string fromAnsi (const std::string& name)
{
	// The first call only measures the UTF-16 length. Zero, for an empty or unconvertible name,
	// gives an empty result.
	const int length = MultiByteToWideChar (CP_ACP, 0, name.data (), static_cast<int> (name.size ()), nullptr, 0);
	if (length <= 0)
		return {};
	std::wstring wide (static_cast<size_t> (length), L'\0');
	MultiByteToWideChar (CP_ACP, 0, name.data (), static_cast<int> (name.size ()), &wide[0], length);
	// wchar_t is 16 bits on Windows, so each unit carries over into char16_t unchanged.
	return std::u16string (wide.begin (), wide.end ());
}

// What the frame may do with the files, of what the source allows: copy,
// else link, never move.
DWORD harmlessEffect (DWORD allowed)
{
	if (allowed & DROPEFFECT_COPY)
		return DROPEFFECT_COPY;
	if (allowed & DROPEFFECT_LINK)
		return DROPEFFECT_LINK;
	return DROPEFFECT_NONE;
}

FORMATETC fileListFormat ()
{
	FORMATETC format {};
	format.cfFormat = CF_HDROP;
	format.dwAspect = DVASPECT_CONTENT;
	format.lindex = -1;
	format.tymed = TYMED_HGLOBAL;
	return format;
}

} // namespace

bool readDroppedFiles (HGLOBAL block, DroppedFiles& files)
{
	// Reset first, so a failed read leaves no names or point from an earlier block.
	files = DroppedFiles ();
	// GlobalSize checks the handle before anything is read through it.
	const SIZE_T size = block ? GlobalSize (block) : 0;
	if (size < sizeof (DROPFILES))
		return false;
	const auto bytes = static_cast<const unsigned char*> (GlobalLock (block));
	if (!bytes)
		return false;
	DROPFILES header;
	std::memcpy (&header, bytes, sizeof (header));
	files.where = header.pt;
	files.nonClient = header.fNC != FALSE;
	// The names follow at pFiles, each ended by a NUL, the list by an empty
	// name. A name the block cuts off is left out.
	if (header.pFiles < size)
	{
		if (header.fWide)
		{
			std::u16string name;
			// at + 1 < size keeps both bytes of each unit inside the block, and an odd last byte
			// is never read. memcpy allows an odd pFiles. A name with no NUL before the end is
			// never added.
			for (SIZE_T at = header.pFiles; at + 1 < size; at += 2)
			{
				char16_t c;
				std::memcpy (&c, bytes + at, sizeof (c));
				if (c != 0)
				{
					name += c;
					continue;
				}
				if (name.empty ())
					break;
				std::string path;
				if (toUtf8 (name, path))
					files.paths.push_back (std::move (path));
				name.clear ();
			}
		}
		else
		{
			std::string name;
			for (SIZE_T at = header.pFiles; at < size; ++at)
			{
				const char c = static_cast<char> (bytes[at]);
				if (c != 0)
				{
					name += c;
					continue;
				}
				if (name.empty ())
					break;
				std::string path;
				// An empty path, from a failed code page conversion, is left out.
				if (toUtf8 (fromAnsi (name), path) && !path.empty ())
					files.paths.push_back (std::move (path));
				name.clear ();
			}
		}
	}
	// Reached only after a successful GlobalLock; the early returns come before it.
	GlobalUnlock (block);
	return true;
}

Win32DropTarget::Win32DropTarget (HWND w, IPlatformFrameCallback* c) : window (w), callback (c) {}

void Win32DropTarget::disconnect ()
{
	callback = nullptr;
	window = nullptr;
}

HRESULT STDMETHODCALLTYPE Win32DropTarget::QueryInterface (REFIID iid, void** object)
{
	if (!object)
		return E_POINTER;
	if (IsEqualIID (iid, IID_IUnknown) || IsEqualIID (iid, IID_IDropTarget))
	{
		*object = static_cast<IDropTarget*> (this);
		AddRef ();
		return S_OK;
	}
	*object = nullptr;
	return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE Win32DropTarget::AddRef ()
{
	return ++references;
}

ULONG STDMETHODCALLTYPE Win32DropTarget::Release ()
{
	const ULONG left = --references;
	// The destructor is private, so this is the only place the object is freed.
	if (left == 0)
		delete this;
	return left;
}

CPoint Win32DropTarget::toClient (POINTL where) const
{
	POINT p {where.x, where.y};
	if (window)
		ScreenToClient (window, &p);
	return CPoint (p.x, p.y);
}

HRESULT STDMETHODCALLTYPE Win32DropTarget::DragEnter (IDataObject* data, DWORD keys, POINTL where, DWORD* effect)
{
	FORMATETC format = fileListFormat ();
	// Checked once per drag. DragOver gets no data object and relies on this flag.
	offersFiles = data && data->QueryGetData (&format) == S_OK;
	asked = false;
	return DragOver (keys, where, effect);
}

HRESULT STDMETHODCALLTYPE Win32DropTarget::DragOver (DWORD, POINTL where, DWORD* effect)
{
	if (!effect)
		return E_INVALIDARG;
	const DWORD allowed = *effect;
	*effect = DROPEFFECT_NONE;
	if (!offersFiles || !callback)
		return S_OK;
	// The frame may close itself in its answer; we stay alive until the
	// call ends.
	AddRef ();
	asked = true;
	const bool wanted = callback->platformOnDragFilesOver (toClient (where));
	// callback is tested again because the frame may call disconnect while answering.
	if (wanted && callback)
		*effect = harmlessEffect (allowed);
	Release ();
	return S_OK;
}

HRESULT STDMETHODCALLTYPE Win32DropTarget::DragLeave ()
{
	AddRef ();
	leave ();
	offersFiles = false;
	Release ();
	return S_OK;
}

HRESULT STDMETHODCALLTYPE Win32DropTarget::Drop (IDataObject* data, DWORD, POINTL where, DWORD* effect)
{
	if (!effect)
		return E_INVALIDARG;
	const DWORD allowed = *effect;
	*effect = DROPEFFECT_NONE;
	AddRef ();
	DroppedFiles files;
	FORMATETC format = fileListFormat ();
	STGMEDIUM medium {};
	// The medium GetData fills belongs to us, and ReleaseStgMedium frees it whatever its tymed.
	if (offersFiles && callback && data && data->GetData (&format, &medium) == S_OK)
	{
		if (medium.tymed == TYMED_HGLOBAL)
			readDroppedFiles (medium.hGlobal, files);
		ReleaseStgMedium (&medium);
	}
	offersFiles = false;
	if (files.paths.empty ())
	{
		// No usable names: the frame hears the drag left, as it would on DragLeave.
		leave ();
	}
	else if (callback)
	{
		// Cleared before the drop call, so no leave notice follows a drop the frame was told of.
		asked = false;
		if (callback->platformOnDropFiles (toClient (where), files.paths))
			*effect = harmlessEffect (allowed);
	}
	Release ();
	return S_OK;
}

void Win32DropTarget::leave ()
{
	// The frame is told of a leave only if DragOver asked it during this drag.
	if (!asked)
		return;
	asked = false;
	if (callback)
		callback->platformOnDragLeave ();
}

} // namespace VSTGUI
