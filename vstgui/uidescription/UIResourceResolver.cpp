/*
 * Resolves names against the description first and VSTGUI's built-in names second. getBitmap fills
 * a per-name cache, and prepareBitmaps later walks that cache to decode images for one device
 * scale on up to four threads. As a result, only bitmaps already requested through getBitmap get
 * prepared.
 */
#include "vstgui/uidescription/UIResourceResolver.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace VSTGUI {

UIResourceResolver::UIResourceResolver(const UIDescription& d) : description(d) {}

CBitmap* UIResourceResolver::getBitmap(const std::string& name)
{
    if (name.empty())
        return nullptr;
    // A cached null entry also returns here, so a name that failed once is not looked up or loaded
    // again.
    const auto cached = bitmaps.find(name);
    if (cached != bitmaps.end())
        return cached->second.get();

    SharedPointer<CBitmap> bitmap;
    if (const auto* path = description.getBitmapPath(name); path && !path->empty())
    {
        auto loaded = owned(new CBitmap(*path));
        // A bitmap that did not load is dropped, and the name is still stored below with a null
        // pointer.
        if (loaded->isLoaded())
            bitmap = loaded;
    }
    return bitmaps.emplace(name, bitmap).first->second.get();
}

void UIResourceResolver::prepareBitmaps(double deviceScale)
{
    // The bytes are looked up here, on this thread; only the decoding
    // runs elsewhere, each bitmap on one thread.
    std::vector<CBitmap*> work;
    for (auto& entry : bitmaps)
        if (entry.second && entry.second->fetchForScale(deviceScale))
            work.push_back(entry.second.get());
    // Largest first, so that the threads finish together.
    std::sort(work.begin(), work.end(),
              [](const CBitmap* a, const CBitmap* b) { return a->getWidth() * a->getHeight() > b->getWidth() * b->getHeight(); });
    // Each thread takes its next index with an atomic increment, so every bitmap is decoded by
    // exactly one thread.
    std::atomic<size_t> next{0};
    auto decodeSome = [&work, &next] {
        for (size_t i = next++; i < work.size(); i = next++)
            work[i]->decodeFetched();
    };
    // At most three helpers beside this thread: eight hardware threads give min(8, 4) - 1 = 3.
    // When hardware_concurrency reports 0, max turns it into 1 and no helper starts.
    const unsigned helpers =
        std::min<unsigned>(std::max(1u, std::thread::hardware_concurrency()), 4u) - 1;
    std::vector<std::thread> threads;
    // No more helpers than items beyond the one this thread takes: two bitmaps start one helper,
    // one bitmap starts none.
    for (unsigned t = 0; t < helpers && t + 1 < work.size(); ++t)
    {
        try
        {
            threads.emplace_back(decodeSome);
        }
        catch (const std::system_error&)
        {
            break; // no thread to be had: this one does it all
        }
    }
    // The calling thread decodes too, and returns only after every helper has been joined.
    decodeSome();
    for (std::thread& t : threads)
        t.join();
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
        // An empty family keeps CFontDesc's default name; the style flags are ORed onto
        // kNormalFace.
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
