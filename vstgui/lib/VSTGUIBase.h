#pragma once
// Basic types of the GUI layer: coordinates, the reference-counted base object
// that views and bitmaps share, and a small owning pointer for it.

#include <cstdint>
#include <utility>

namespace VSTGUI {

using CCoord = double;
using int32 = int32_t;
using uint32 = uint32_t;
using IdStringPtr = const char*;

enum CMessageResult
{
	kMessageUnknown = 0,
	kMessageNotified = 1
};

// Views, bitmaps and controllers are shared between containers, controls and
// the editor, so they are reference counted the way VSTGUI does it: an object
// starts with one reference, remember() adds one, forget() drops one and the
// last forget() deletes the object. Everything here runs on the UI thread, so
// the count is a plain integer.
class CBaseObject
{
public:
	CBaseObject () = default;
	CBaseObject (const CBaseObject&) : refCount (1) {}
	CBaseObject& operator= (const CBaseObject&) { return *this; }
	virtual ~CBaseObject () = default;

	void remember () { ++refCount; }
	void forget ()
	{
		if (--refCount == 0)
			delete this;
	}
	int32 getNbReference () const { return refCount; }

	// Messages between objects (timer ticks, edit notifications); the
	// default knows none.
	virtual CMessageResult notify (CBaseObject* sender, IdStringPtr message)
	{
		return kMessageUnknown;
	}

private:
	int32 refCount {1};
};

// Holds one reference to a CBaseObject-derived object.
template <class T>
class SharedPointer
{
public:
	SharedPointer () = default;
	SharedPointer (T* p, bool remember = true) : ptr (p)
	{
		if (ptr && remember)
			ptr->remember ();
	}
	SharedPointer (const SharedPointer& o) : SharedPointer (o.ptr) {}
	SharedPointer (SharedPointer&& o) noexcept : ptr (o.ptr) { o.ptr = nullptr; }
	~SharedPointer ()
	{
		if (ptr)
			ptr->forget ();
	}
	SharedPointer& operator= (const SharedPointer& o)
	{
		reset (o.ptr);
		return *this;
	}
	SharedPointer& operator= (SharedPointer&& o) noexcept
	{
		if (this != &o)
		{
			if (ptr)
				ptr->forget ();
			ptr = o.ptr;
			o.ptr = nullptr;
		}
		return *this;
	}
	void reset (T* p = nullptr)
	{
		if (p == ptr)
			return;
		if (p)
			p->remember ();
		if (ptr)
			ptr->forget ();
		ptr = p;
	}
	T* get () const { return ptr; }
	T* operator-> () const { return ptr; }
	T& operator* () const { return *ptr; }
	explicit operator bool () const { return ptr != nullptr; }

private:
	T* ptr {nullptr};
};

// Adopts the reference a freshly constructed object starts with.
template <class T>
SharedPointer<T> owned (T* p)
{
	return SharedPointer<T> (p, false);
}

} // namespace VSTGUI
