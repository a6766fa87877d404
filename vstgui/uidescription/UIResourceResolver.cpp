#include "vstgui/uidescription/UIResourceResolver.h"

namespace VSTGUI {

UIResourceResolver::UIResourceResolver(const UIDescription& d) : description(d) {}

CBitmap* UIResourceResolver::getBitmap(const std::string& name)
{
    if (name.empty())
        return nullptr;
    const auto cached = bitmaps.find(name);
    if (cached != bitmaps.end())
        return cached->second.get();

    SharedPointer<CBitmap> bitmap;
    if (const auto* path = description.getBitmapPath(name); path && !path->empty())
    {
        auto loaded = owned(new CBitmap(*path));
        if (loaded->isLoaded())
            bitmap = loaded;
    }
    return bitmaps.emplace(name, bitmap).first->second.get();
}

std::optional<CColor> UIResourceResolver::getColor(const std::string& nameOrLiteral) const
{
    if (const auto value = description.getColor(nameOrLiteral))
        return CColor(value->red, value->green, value->blue, value->alpha);
    CColor builtIn;
    if (CColor::fromBuiltInName(nameOrLiteral, builtIn))
        return builtIn;
    return std::nullopt;
}

std::optional<CFontDesc> UIResourceResolver::getFont(const std::string& name) const
{
    if (const auto* entry = description.getFont(name))
    {
        CFontDesc font;
        if (!entry->fontName.empty())
            font.setName(entry->fontName);
        font.setSize(entry->size);
        int32 style = kNormalFace;
        if (entry->bold)
            style |= kBoldFace;
        if (entry->italic)
            style |= kItalicFace;
        if (entry->underline)
            style |= kUnderlineFace;
        if (entry->strikeThrough)
            style |= kStrikethroughFace;
        font.setStyle(style);
        return font;
    }
    CFontDesc builtIn;
    if (CFontDesc::fromBuiltInName(name, builtIn))
        return builtIn;
    return std::nullopt;
}

} // namespace VSTGUI
