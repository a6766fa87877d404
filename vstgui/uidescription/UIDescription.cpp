/*
 * Reads a UI description's XML into a model of named bitmaps, fonts, colours, control tags,
 * variables, custom entries and view templates, and expands a template into a tree of views on
 * request. parse builds into a fresh object and move-assigns it over this one, so a failed parse
 * leaves an empty model holding only the error message and a successful one replaces everything.
 * Problems inside a well-formed document never fail the parse: Builder skips the entry and records
 * a warning, and the list of warnings is capped with a final count of the rest. createTree
 * resolves "template" references through Expansion, which stops self-inclusion and limits nesting,
 * view count and attribute bytes.
 */
#include "vstgui/uidescription/UIDescription.h"

#include "vstgui/lib/Utf8.h"
#include "vstgui/uidescription/XmlReader.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace VSTGUI {

namespace {

constexpr const char* kRootElement = "vstgui-ui-description";

// The text with every byte that does not belong to valid UTF-8 replaced by
// U+FFFD.
std::string validUtf8(std::string_view text)
{
    // Names, attribute texts and document text echoed in warnings pass through here, so the
    // model's strings are valid UTF-8.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    std::string result;
    result.reserve(size);
    for (size_t i = 0; i < size;)
    {
        // A length of 0 is taken as invalid at i: only that one byte is replaced and scanning
        // resumes at the next, so "A", one stray byte, "B" becomes A, U+FFFD, B.
        const size_t length = utf8SequenceLength(bytes, i, size);
        if (length == 0)
        {
            result += "\xEF\xBF\xBD";
            ++i;
        }
        else
        {
            result.append(text.data() + i, length);
            i += length;
        }
    }
    return result;
}

bool named(const XmlElement& element, std::string_view name)
{
    return element.name() == name;
}

// The attribute's value, empty when the element does not carry it.
std::string_view valueOf(const XmlElement& element, std::string_view name)
{
    // A missing attribute and one with an empty value look the same to callers, so both count as
    // absent for names and paths.
    return element.attribute(name).value_or(std::string_view());
}

UIAttributeMap readAttributes(const XmlElement& element)
{
    UIAttributeMap attributes;
    // A repeated attribute is not well-formed XML, but the reader lets it
    // through; the first one counts.
    for (const auto attribute : element.attributes())
        attributes.emplace(validUtf8(attribute.name), validUtf8(attribute.value));
    return attributes;
}

size_t textBytes(const UIAttributeMap& attributes)
{
    size_t bytes = 0;
    for (const auto& [key, value] : attributes)
        bytes += key.size() + value.size();
    return bytes;
}

void appendWarning(std::vector<std::string>& list, size_t& dropped, std::string message)
{
    // The list holds at most kMaxWarnings messages from here; closeWarnings may add one more line
    // with the count of the rest.
    if (list.size() < UIDescription::kMaxWarnings)
        list.push_back(std::move(message));
    else
        ++dropped;
}

void closeWarnings(std::vector<std::string>& list, size_t dropped)
{
    if (dropped > 0)
        list.push_back(std::to_string(dropped) + " further warnings suppressed");
}

} // namespace

// Reads one parsed document into a fresh model.
struct UIDescription::Builder
{
    UIDescription& model;
    size_t droppedWarnings = 0;

    // The dropped count lives in the Builder, so each parse starts counting at zero.
    void warn(std::string message) { appendWarning(model.warnings, droppedWarnings, std::move(message)); }

    // The entry's "name", or nothing (with a warning) when it has none.
    std::optional<std::string> entryName(const XmlElement& entry, const char* section)
    {
        // A missing name and name="" are both skipped.
        const auto name = valueOf(entry, "name");
        if (name.empty())
        {
            warn("a <" + validUtf8(entry.name()) + "> entry in <" + section + "> has no name and was skipped");
            return std::nullopt;
        }
        return validUtf8(name);
    }

    template <typename Map>
    bool isDuplicate(const Map& map, const std::string& name, const char* what)
    {
        // The definition already in the map wins; later ones are only reported.
        if (map.count(name) == 0)
            return false;
        warn(std::string(what) + " \"" + name + "\" is defined twice; the first definition is kept");
        return true;
    }

    // Every child element of a section that is not the entry element it
    // holds is skipped.
    template <typename ReadEntry>
    void readSection(const XmlElement& section, const char* entryElement, ReadEntry readEntry)
    {
        for (const auto& child : section.children())
        {
            if (!named(child, entryElement))
            {
                warn("unknown element <" + validUtf8(child.name()) + "> in <" + validUtf8(section.name()) +
                     "> was skipped");
                continue;
            }
            readEntry(child);
        }
    }

    void readBitmap(const XmlElement& entry)
    {
        const auto name = entryName(entry, "bitmaps");
        if (!name || isDuplicate(model.bitmaps, *name, "bitmap"))
            return;
        const auto path = valueOf(entry, "path");
        if (path.empty())
        {
            warn("bitmap \"" + *name + "\" has no path and was skipped");
            return;
        }
        model.bitmaps.emplace(*name, UIBitmapEntry{validUtf8(path), readAttributes(entry)});
    }

    void readFont(const XmlElement& entry)
    {
        const auto name = entryName(entry, "fonts");
        if (!name || isDuplicate(model.fonts, *name, "font"))
            return;
        UIFontEntry font;
        font.attributes = readAttributes(entry);
        font.fontName = validUtf8(valueOf(entry, "font-name"));
        // Without a "size" attribute font.size keeps its default and no warning is given. With
        // one, "0" parses but is rejected as not positive, and a value above 1000 as out of range.
        if (const auto size = entry.attribute("size"))
        {
            // Text taller than a window is of no use and only costs the
            // font renderer.
            const auto parsed = parseNumber(*size, 0.0, 1000.0);
            if (parsed && parsed.value > 0.0)
                font.size = parsed.value;
            else
                warn("font \"" + *name + "\" has an unusable size (" +
                     (parsed ? std::string("not positive") : toString(parsed.status)) + "); 12 is used");
        }
        // A missing or unreadable flag counts as false, without a warning.
        const auto flag = [&entry](const char* attribute) {
            return parseBool(valueOf(entry, attribute)).valueOr(false);
        };
        font.bold = flag("bold");
        font.italic = flag("italic");
        font.underline = flag("underline");
        font.strikeThrough = flag("strike-through");
        model.fonts.emplace(*name, std::move(font));
    }

    void readColor(const XmlElement& entry)
    {
        const auto name = entryName(entry, "colors");
        if (!name || isDuplicate(model.colors, *name, "colour"))
            return;
        // "rgba" is tried first and "rgb" only when rgba is absent; either may hold six or eight
        // digits, and with neither the status is empty.
        auto value = entry.attribute("rgba");
        if (!value)
            value = entry.attribute("rgb");
        const auto color = parseColorLiteral(value.value_or(std::string_view()));
        if (!color)
        {
            warn("colour \"" + *name + "\" has no readable \"rgba\" or \"rgb\" value (" + toString(color.status) +
                 ") and was skipped");
            return;
        }
        model.colors.emplace(*name, color.value);
    }

    void readControlTag(const XmlElement& entry)
    {
        const auto name = entryName(entry, "control-tags");
        if (!name || isDuplicate(model.controlTags, *name, "control tag"))
            return;
        // -1 is the answer for "no such tag", so tags start at 0.
        const auto tag = parseInteger(valueOf(entry, "tag"), 0);
        // A missing tag reports empty and "-1" reports out of range.
        if (!tag)
        {
            warn("control tag \"" + *name + "\" has no usable tag (" + toString(tag.status) + ") and was skipped");
            return;
        }
        model.controlTags.emplace(*name, tag.value);
    }

    void readNamedAttributes(const XmlElement& entry, std::map<std::string, UIAttributeMap>& target,
                             const char* section)
    {
        const auto name = entryName(entry, section);
        if (!name || isDuplicate(target, *name, section))
            return;
        // Variables and custom entries share this path, each section in its own map.
        target.emplace(*name, readAttributes(entry));
    }

    // The custom section holds one element per entry, of any name.
    void readCustom(const XmlElement& section)
    {
        // Unlike readSection, no element name is checked, so every child becomes an entry.
        for (const auto& child : section.children())
            readNamedAttributes(child, model.customEntries, "custom");
    }

    // A view and its child views. The depth counts from the template (0).
    UIViewNode readView(const XmlElement& element, int depth, const std::string& templateName)
    {
        UIViewNode node;
        node.attributes = readAttributes(element);
        node.className = node.attributeOr("class");
        bool depthWarned = false;
        for (const auto& child : element.children())
        {
            if (!named(child, "view"))
            {
                warn("unknown element <" + validUtf8(child.name()) + "> in template \"" + templateName +
                     "\" was skipped");
                continue;
            }
            // The template element is depth 0 and its views depth 1; a view that would pass
            // kMaxViewDepth is dropped with its whole subtree, and each parent warns once.
            if (depth + 1 > kMaxViewDepth)
            {
                if (!depthWarned)
                    warn("views nested deeper than " + std::to_string(kMaxViewDepth) + " levels in template \"" +
                         templateName + "\" were skipped");
                depthWarned = true;
                continue;
            }
            // The test is for presence, so class="" passes here and is left out later by
            // createTree.
            if (!child.attribute("class") && !child.attribute("template"))
            {
                warn("a view without \"class\" or \"template\" in template \"" + templateName + "\" was skipped");
                continue;
            }
            node.children.push_back(readView(child, depth + 1, templateName));
        }
        return node;
    }

    void readTemplate(const XmlElement& element)
    {
        const auto name = entryName(element, "templates");
        if (!name || isDuplicate(model.templates, *name, "template"))
            return;
        // templateNames keeps the templates in document order for callers that list them.
        model.templates.emplace(*name, readView(element, 0, *name));
        model.templateNames.push_back(*name);
    }

    void readRoot(const XmlElement& root)
    {
        for (const auto& section : root.children())
        {
            // Templates may stand directly under the root or inside a templates section; both go
            // through readTemplate and share one set of names.
            if (named(section, "bitmaps"))
                readSection(section, "bitmap", [this](const XmlElement& e) { readBitmap(e); });
            else if (named(section, "fonts"))
                readSection(section, "font", [this](const XmlElement& e) { readFont(e); });
            else if (named(section, "colors"))
                readSection(section, "color", [this](const XmlElement& e) { readColor(e); });
            else if (named(section, "control-tags"))
                readSection(section, "control-tag", [this](const XmlElement& e) { readControlTag(e); });
            else if (named(section, "variables"))
                readSection(section, "var",
                            [this](const XmlElement& e) { readNamedAttributes(e, model.variables, "variables"); });
            else if (named(section, "custom"))
                readCustom(section);
            else if (named(section, "template"))
                readTemplate(section);
            else if (named(section, "templates"))
                readSection(section, "template", [this](const XmlElement& e) { readTemplate(e); });
            else
                warn("unknown element <" + validUtf8(section.name()) + "> was skipped");
        }
        // Runs once at the end, so the suppressed-count line is the last warning.
        closeWarnings(model.warnings, droppedWarnings);
    }
};

bool UIDescription::parse(const void* data, size_t size)
{
    UIDescription fresh;
    // Every failure goes through here: the fresh, empty model replaces this one, so nothing from
    // an earlier parse survives next to an error message.
    const auto fail = [this, &fresh](std::string message) {
        fresh.errorMessage = std::move(message);
        *this = std::move(fresh);
        return false;
    };

    if (data == nullptr || size == 0)
        return fail("the UI description is empty");
    // The size limit is checked before any XML is read.
    if (size > kMaxDescriptionBytes)
        return fail("the UI description has " + std::to_string(size) + " bytes; at most " +
                    std::to_string(kMaxDescriptionBytes) + " are accepted");

    // The format is UTF-8 by definition; the reader takes it as such, so
    // stray bytes are never taken for a byte-order mark of another encoding.
    XmlDocument document;
    if (!document.parse(data, size))
    {
        const auto* bytes = static_cast<const char*>(data);
        const auto offset = std::min(document.errorOffset(), size);
        const auto line = 1 + std::count(bytes, bytes + offset, '\n');
        const auto lineStart = std::find(std::make_reverse_iterator(bytes + offset),
                                         std::make_reverse_iterator(bytes), '\n')
                                   .base();
        const auto column = 1 + (bytes + offset - lineStart);
        return fail("the UI description is not well-formed XML (line " + std::to_string(line) + ", column " +
                    std::to_string(column) + "): " + document.errorDescription());
    }

    const auto root = document.root();
    // A document without a root element fails the same way.
    if (!root || !named(root, kRootElement))
        return fail(std::string("the UI description's root element is not <") + kRootElement + ">");
    const auto version = root.attribute("version");
    if (!version)
        return fail("the UI description has no version");
    // The version must be exactly the text "1"; "1.0" or " 1" fails.
    if (*version != "1")
        return fail("the UI description has version \"" + validUtf8(*version) +
                    "\"; only version 1 is understood");

    Builder{fresh}.readRoot(root);
    // valid is set only here, so every fail() path leaves it as a freshly built model has it.
    fresh.valid = true;
    *this = std::move(fresh);
    return true;
}

bool UIDescription::parseResource(const std::string& resourceName, const ResourceProvider& provider)
{
    std::optional<std::vector<uint8_t>> bytes;
    if (provider)
        bytes = provider(resourceName);
    // A missing provider and a provider that returns nothing are reported alike, after the model
    // is cleared.
    if (!bytes)
    {
        *this = UIDescription();
        errorMessage = "the UI description resource \"" + resourceName + "\" was not found";
        return false;
    }
    if (parse(*bytes))
        return true;
    // The resource name goes in front, e.g. "panel.uidesc: the UI description is empty".
    errorMessage = resourceName + ": " + errorMessage;
    return false;
}

const UIBitmapEntry* UIDescription::getBitmap(const std::string& name) const
{
    const auto it = bitmaps.find(name);
    // The pointer leads into the model and is only good until the next parse replaces it.
    return it == bitmaps.end() ? nullptr : &it->second;
}

const std::string* UIDescription::getBitmapPath(const std::string& name) const
{
    const auto* bitmap = getBitmap(name);
    return bitmap ? &bitmap->path : nullptr;
}

const UIAttributeMap* UIDescription::getBitmapAttributes(const std::string& name) const
{
    const auto* bitmap = getBitmap(name);
    return bitmap ? &bitmap->attributes : nullptr;
}

std::vector<std::string> UIDescription::getBitmapNames() const
{
    std::vector<std::string> names;
    names.reserve(bitmaps.size());
    for (const auto& entry : bitmaps)
        names.push_back(entry.first);
    return names;
}

const UIFontEntry* UIDescription::getFont(const std::string& name) const
{
    const auto it = fonts.find(name);
    return it == fonts.end() ? nullptr : &it->second;
}

// A defined name is looked up before the text is read as a literal, so a colour named like a
// literal shadows it.
std::optional<UIColorValue> UIDescription::getColor(const std::string& nameOrLiteral) const
{
    const auto it = colors.find(nameOrLiteral);
    if (it != colors.end())
        return it->second;
    if (const auto literal = parseColorLiteral(nameOrLiteral))
        return literal.value;
    return std::nullopt;
}

int32_t UIDescription::getTagForName(const std::string& name) const
{
    const auto it = controlTags.find(name);
    // -1 means no such tag; readControlTag never stores a negative one.
    return it == controlTags.end() ? -1 : it->second;
}

const UIAttributeMap* UIDescription::getCustomAttributes(const std::string& name) const
{
    const auto it = customEntries.find(name);
    return it == customEntries.end() ? nullptr : &it->second;
}

const UIAttributeMap* UIDescription::getVariable(const std::string& name) const
{
    const auto it = variables.find(name);
    return it == variables.end() ? nullptr : &it->second;
}

const UIViewNode* UIDescription::getTemplate(const std::string& name) const
{
    const auto it = templates.find(name);
    return it == templates.end() ? nullptr : &it->second;
}

// One run of createTree: the templates being expanded (innermost last) and
// what the tree has used of its limits so far.
struct UIDescription::Expansion
{
    const UIDescription& model;
    std::vector<std::string>* warnings;
    // Holds pointers to the model's keys; the model is const during createTree, so they stay
    // valid.
    std::vector<const std::string*> templateStack;
    size_t views = 0;
    size_t bytes = 0;
    int depth = 0;
    bool limitReported = false;
    bool depthReported = false;
    size_t droppedWarnings = 0;

    void warn(std::string message)
    {
        if (warnings)
            appendWarning(*warnings, droppedWarnings, std::move(message));
    }

    bool onStack(const std::string& name) const
    {
        return std::any_of(templateStack.begin(), templateStack.end(),
                           [&name](const std::string* entry) { return *entry == name; });
    }

    // Counts one more view against the tree's limits.
    bool charge(const UIViewNode& source)
    {
        // Every view charged counts, also one left out afterwards for another reason, and a view
        // naming a template is charged once for itself and once for the template's root.
        ++views;
        bytes += textBytes(source.attributes) + source.className.size();
        // The counters only grow, so once a limit is passed every later charge fails too.
        if (views <= kMaxTreeViews && bytes <= kMaxTreeBytes)
            return true;
        if (!limitReported)
            warn("the view tree exceeds " + std::to_string(kMaxTreeViews) + " views or " +
                 std::to_string(kMaxTreeBytes) + " bytes of attributes; the rest was left out");
        limitReported = true;
        return false;
    }

    // Templates placed inside templates could stack their nesting; the
    // whole tree keeps to the depth one template may have.
    void expandChildren(const UIViewNode& source, UIViewNode& target)
    {
        if (source.children.empty())
            return;
        // depth is shared across template boundaries, so views inside an included template
        // continue from the naming view's depth instead of starting again at 0 as in readView.
        if (depth >= kMaxViewDepth)
        {
            if (!depthReported)
                warn("the view tree nests deeper than " + std::to_string(kMaxViewDepth) +
                     " levels; the deeper views were left out");
            depthReported = true;
            return;
        }
        ++depth;
        for (const auto& child : source.children)
        {
            // After the view or byte limit is hit, the remaining siblings are not even tried.
            if (limitReported)
                break;
            UIViewNode built;
            if (expand(child, built))
                target.children.push_back(std::move(built));
        }
        --depth;
    }

    // Builds a template's own view, before any naming view's attributes go
    // over it. The template decides what is built; the naming view's class
    // only stands in when the template declares none.
    bool buildTemplate(const std::string& name, const UIViewNode& templateRoot, const std::string& fallbackClass,
                       UIViewNode& target)
    {
        templateStack.push_back(&name);
        bool built = false;
        // A template root that itself names a template is expanded like any view naming it, with
        // this template already on the stack.
        if (templateRoot.hasAttribute("template"))
            built = expand(templateRoot, target); // a template made from another template
        else if (templateRoot.className.empty() && fallbackClass.empty())
            warn("template \"" + name + "\" has no class and was left out");
        else if (charge(templateRoot))
        {
            target.className = templateRoot.className.empty() ? fallbackClass : templateRoot.className;
            target.attributes = templateRoot.attributes;
            expandChildren(templateRoot, target);
            built = true;
        }
        templateStack.pop_back();
        return built;
    }

    // Builds the view `source` into `target`; false when it is left out.
    bool expand(const UIViewNode& source, UIViewNode& target)
    {
        if (!charge(source))
            return false;
        const auto* templateName = source.attribute("template");
        if (!templateName)
        {
            if (source.className.empty())
            {
                warn("a view without a class was left out");
                return false;
            }
            target.className = source.className;
            target.attributes = source.attributes;
            expandChildren(source, target);
            return true;
        }

        const auto found = model.templates.find(*templateName);
        if (found == model.templates.end())
        {
            warn("a view names the unknown template \"" + *templateName + "\" and was left out");
            return false;
        }
        // Only the current chain is checked, so one template used twice side by side is fine,
        // while A including B including A is cut at the inner A.
        if (onStack(found->first))
        {
            warn("template \"" + found->first + "\" includes itself; the inner copy was left out");
            return false;
        }
        if (templateStack.size() >= static_cast<size_t>(kMaxTemplateDepth))
        {
            warn("templates nest deeper than " + std::to_string(kMaxTemplateDepth) + " levels at \"" +
                 found->first + "\"; the view was left out");
            return false;
        }

        if (!buildTemplate(found->first, found->second, source.className, target))
            return false;

        // The naming view's attributes override the template's key by key, then "class" is
        // rewritten to the resolved class so it matches className even if the naming view gave
        // another. The naming view's own children follow the template's.
        for (const auto& [key, value] : source.attributes)
            target.attributes[key] = value;
        target.attributes["class"] = target.className;
        expandChildren(source, target);
        return true;
    }
};

std::optional<UIViewNode> UIDescription::createTree(const std::string& templateName,
                                                    std::vector<std::string>* expansionWarnings) const
{
    const auto found = templates.find(templateName);
    if (found == templates.end())
    {
        if (expansionWarnings)
            expansionWarnings->push_back("there is no template \"" + templateName + "\"");
        return std::nullopt;
    }

    Expansion expansion{*this, expansionWarnings, {}};
    UIViewNode root;
    // The root template gets no fallback class, so it must declare one or name a template that
    // does.
    const bool built = expansion.buildTemplate(found->first, found->second, {}, root);
    // Warnings are capped per call; with a null list they are dropped without counting.
    if (expansionWarnings)
        closeWarnings(*expansionWarnings, expansion.droppedWarnings);
    if (!built)
        return std::nullopt;
    return root;
}

} // namespace VSTGUI
