// The UI description reader: a panel description in VSTGUI's XML format
// (version 1) read into plain tables (bitmaps, fonts, colours, control tags,
// custom attributes, variables) and view templates, and the templates
// expanded into view trees on request.
//
// Descriptions come from resources that anyone can edit, so the reader
// treats them as untrusted: a document that is not well-formed XML or not a
// version 1 description is refused with a message; inside a good document,
// unknown elements, entries without a name, unreadable values and
// duplicates are skipped with a warning (the first entry of a name wins);
// view nesting, template chains and the size of an expanded tree are
// bounded, so no input can make it recurse without end or grow without
// limit. Every text in the model is valid UTF-8 (invalid bytes become
// U+FFFD), so the drawing code can hand titles to its text renderer as
// they are.
#pragma once

#include "vstgui/uidescription/UIAttributeValues.h"
#include "vstgui/uidescription/UIViewNode.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace VSTGUI {

struct UIBitmapEntry
{
    std::string path;
    // Every attribute of the entry ("name", "path", "height-of-one-image",
    // "nineparttiled-offsets", tool-specific ones ...).
    UIAttributeMap attributes;
};

struct UIFontEntry
{
    std::string fontName; // the family; empty when the entry names none
    double size = 12.0;   // 12 when missing or unreadable
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeThrough = false;
    UIAttributeMap attributes;
};

class UIDescription
{
public:
    // Looks a resource up by name and returns its bytes, or nothing.
    using ResourceProvider = std::function<std::optional<std::vector<uint8_t>>(const std::string& name)>;

    // A description larger than this is refused before it is parsed; the
    // real panel is about a hundred kilobytes.
    static constexpr size_t kMaxDescriptionBytes = 8u << 20;
    // Views nested deeper than this, inside one template or in an expanded
    // tree, are left out.
    static constexpr int kMaxViewDepth = 64;
    // Longest chain of templates that name further templates.
    static constexpr int kMaxTemplateDepth = 16;
    // Limits of one expanded tree: its views, and the texts of their
    // attributes in bytes. Templates used many times over can otherwise
    // multiply a small document into an enormous tree.
    static constexpr size_t kMaxTreeViews = 20000;
    static constexpr size_t kMaxTreeBytes = 16u << 20;
    // Warnings kept per parse or expansion; a hostile document may hold
    // millions of unknown elements.
    static constexpr size_t kMaxWarnings = 64;

    // Each parse replaces the whole model; after a failure the model is
    // empty and getErrorMessage says why.
    bool parse(const void* data, size_t size);
    bool parse(const std::vector<uint8_t>& bytes) { return parse(bytes.data(), bytes.size()); }
    bool parseResource(const std::string& resourceName, const ResourceProvider& provider);

    bool isValid() const { return valid; }
    const std::string& getErrorMessage() const { return errorMessage; }
    // Things the last parse skipped, one sentence each.
    const std::vector<std::string>& getWarnings() const { return warnings; }

    const UIBitmapEntry* getBitmap(const std::string& name) const;
    const std::string* getBitmapPath(const std::string& name) const;
    const UIAttributeMap* getBitmapAttributes(const std::string& name) const;
    std::vector<std::string> getBitmapNames() const;

    const UIFontEntry* getFont(const std::string& name) const;

    // A colour of the colour table, else a "#RRGGBB[AA]" literal. VSTGUI's
    // built-in names ("~ BlackCColor" ...) are not the description's: the
    // GUI layer resolves them, so they give nothing here, like unknown names.
    std::optional<UIColorValue> getColor(const std::string& nameOrLiteral) const;

    // The tag of a control-tag name, matched exactly (spaces and case
    // count); -1 when the description has no such name.
    int32_t getTagForName(const std::string& name) const;

    // The attributes of a "custom" section entry or of a variable.
    const UIAttributeMap* getCustomAttributes(const std::string& name) const;
    const UIAttributeMap* getVariable(const std::string& name) const;

    // A template as written (views naming templates not yet expanded).
    const UIViewNode* getTemplate(const std::string& name) const;
    // Template names in description order.
    const std::vector<std::string>& getTemplateNames() const { return templateNames; }

    // The template's view tree with every view that names a template built
    // from it: the template's class, attributes and children, then the
    // naming view's own attributes over the template's and its own children
    // after the template's. A template reached again through its own
    // expansion, a chain deeper than kMaxTemplateDepth, an unknown template
    // and a view without a class are left out with a warning, as are views
    // beyond the tree limits. Nothing when the template does not exist or
    // cannot be built.
    std::optional<UIViewNode> createTree(const std::string& templateName,
                                         std::vector<std::string>* expansionWarnings = nullptr) const;

private:
    struct Builder;
    struct Expansion;

    bool valid = false;
    std::string errorMessage;
    std::vector<std::string> warnings;

    std::map<std::string, UIBitmapEntry> bitmaps;
    std::map<std::string, UIFontEntry> fonts;
    std::map<std::string, UIColorValue> colors;
    std::map<std::string, int32_t> controlTags;
    std::map<std::string, UIAttributeMap> customEntries;
    std::map<std::string, UIAttributeMap> variables;
    std::map<std::string, UIViewNode> templates;
    std::vector<std::string> templateNames;
};

} // namespace VSTGUI
