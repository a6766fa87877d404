// Turns the names a panel description uses into drawing resources: bitmap
// names into decoded bitmaps, colour names and literals into colours, font
// names into font descriptions. The description's own tables come first,
// then VSTGUI's built-in "~ ..." names.
//
// Bitmaps are decoded once per name and shared by every view that shows
// them; a name whose resource is missing or not a PNG is remembered as
// missing, so a panel that uses it forty times looks it up once.
#pragma once

#include "vstgui/lib/CBitmap.h"
#include "vstgui/lib/CColor.h"
#include "vstgui/lib/CFontDesc.h"
#include "vstgui/uidescription/UIDescription.h"

#include <map>
#include <optional>
#include <string>

namespace VSTGUI {

class UIResourceResolver
{
public:
    // The description must outlive the resolver.
    explicit UIResourceResolver(const UIDescription& description);

    // The bitmap of a bitmap-table name, loaded from the resource its path
    // names; null when the table has no such name or the resource cannot be
    // decoded. The resolver keeps a reference; callers that keep the bitmap
    // take their own (views do).
    CBitmap* getBitmap(const std::string& name);

    // Decodes, before the panel is first drawn, the images of every bitmap
    // loaded so far that a device of 'deviceScale' shows: side by side on a
    // few threads, which matters most for the large images of the higher
    // scales. Returns when all are decoded. User-interface thread.
    void prepareBitmaps(double deviceScale);

    // A colour-table name, a "#RRGGBB[AA]" literal or a built-in name.
    std::optional<CColor> getColor(const std::string& nameOrLiteral) const;

    // A font-table name or a built-in name.
    std::optional<CFontDesc> getFont(const std::string& name) const;

    const UIDescription& getDescription() const { return description; }

private:
    const UIDescription& description;
    // Null entries stand for names that could not be loaded.
    std::map<std::string, SharedPointer<CBitmap>> bitmaps;
};

} // namespace VSTGUI
