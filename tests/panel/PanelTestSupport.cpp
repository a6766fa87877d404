/*
 * Gives the panel tests the panel's resources and description: bytes found by resource name, the
 * description parsed once and kept, the "Editor" template's tree built once from it, and helpers
 * for reading an attribute and listing a tree's views.
 */
#include "PanelTestSupport.h"

#include "resources/panel/PanelResources.h"

#include <cstring>

using namespace VSTGUI;

// Searches the compiled resources by exact name; an unknown name gives an empty vector.
std::vector<uint8_t> panelBytes(const std::string& name)
{
    for (const auto& resource : zelvar::panelResources())
        if (name == resource.name)
            return std::vector<uint8_t>(resource.data, resource.data + resource.size);
    return {};
}

const UIDescription& panelDescription()
{
    // Static local, so it is parsed on the first call only.
    static const UIDescription description = [] {
        UIDescription d;
        d.parse(panelBytes(zelvar::kPanelDescriptionResource));
        return d;
    }();
    return description;
}

const UIViewNode& panelEditorTree()
{
    // With no "Editor" template the tree is an empty node.
    static const UIViewNode tree = panelDescription().createTree("Editor").value_or(UIViewNode{});
    return tree;
}

std::string attributeOf(const UIViewNode& view, const std::string& key)
{
    const auto* value = view.attribute(key);
    return value ? *value : "<absent>";
}

namespace {

// Pre-order: each child comes before its own children, and the root is left out.
void collect(const UIViewNode& node, std::vector<const UIViewNode*>& out)
{
    for (const auto& child : node.children)
    {
        out.push_back(&child);
        collect(child, out);
    }
}

} // namespace

std::vector<const UIViewNode*> descendantsOf(const UIViewNode& root)
{
    std::vector<const UIViewNode*> views;
    collect(root, views);
    return views;
}
