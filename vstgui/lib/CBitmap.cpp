#include "CBitmap.h"

#include "../platform/IPlatformBitmap.h"
#include "../platform/ResourceLookup.h"

namespace VSTGUI {

CBitmap::CBitmap (const std::string& name) : resourceName (name)
{
	if (auto bytes = lookupResource (name))
	{
		if (!bytes->empty ())
			platformBitmap = IPlatformBitmap::createFromPNG (bytes->data (), bytes->size ());
	}
}

CBitmap::CBitmap (const uint8_t* pngData, size_t size)
{
	if (pngData && size)
		platformBitmap = IPlatformBitmap::createFromPNG (pngData, size);
}

CBitmap::CBitmap (std::unique_ptr<IPlatformBitmap> pb) : platformBitmap (std::move (pb)) {}

CBitmap::~CBitmap () = default;

SharedPointer<CBitmap> CBitmap::createFromPixels (int32_t width, int32_t height, const uint32_t* argb)
{
	return owned (new CBitmap (IPlatformBitmap::createFromPixels (width, height, argb)));
}

CCoord CBitmap::getWidth () const
{
	return platformBitmap ? platformBitmap->getSize ().x : 0;
}

CCoord CBitmap::getHeight () const
{
	return platformBitmap ? platformBitmap->getSize ().y : 0;
}

void CBitmap::draw (CDrawContext* context, const CRect& dest, const CPoint& offset, float alpha)
{
	if (context && platformBitmap)
		context->drawBitmap (this, dest, offset, alpha);
}

} // namespace VSTGUI
