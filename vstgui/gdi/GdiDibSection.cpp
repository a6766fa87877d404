/*
 * Creates a zeroed 32-bit top-down DIB section and selects it into a new memory DC; if any step
 * fails, the object is left invalid with no DC. The destructor selects the DC's original object
 * back before deleting the DC and then the section.
 */
#include "GdiDibSection.h"

#include <cstring>

namespace VSTGUI {

GdiDibSection::GdiDibSection (int32_t w, int32_t h)
{
	if (w < 1 || h < 1 || w > kMaxDimension || h > kMaxDimension ||
	    static_cast<int64_t> (w) * h > (int64_t (1) << 28))
		return;
	BITMAPINFO info {};
	info.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
	info.bmiHeader.biWidth = w;
	info.bmiHeader.biHeight = -h; // negative: rows top-down
	info.bmiHeader.biPlanes = 1;
	info.bmiHeader.biBitCount = 32;
	info.bmiHeader.biCompression = BI_RGB;
	void* bits = nullptr;
	HBITMAP bm = CreateDIBSection (nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
	if (!bm || !bits)
	{
		if (bm)
			DeleteObject (bm);
		return;
	}
	HDC memory = CreateCompatibleDC (nullptr);
	if (!memory)
	{
		DeleteObject (bm);
		return;
	}
	// Transparent black from the start, whatever the allocator gave.
	std::memset (bits, 0, static_cast<size_t> (w) * static_cast<size_t> (h) * 4);
	// The DC's original object is kept so the destructor can deselect the section, which GDI will
	// not delete while it is selected.
	previous = SelectObject (memory, bm);
	dc = memory;
	bitmap = bm;
	pixels = static_cast<uint32_t*> (bits);
	width = w;
	height = h;
}

GdiDibSection::~GdiDibSection ()
{
	if (dc)
	{
		SelectObject (dc, previous);
		DeleteDC (dc);
	}
	if (bitmap)
		DeleteObject (bitmap);
}

} // namespace VSTGUI
