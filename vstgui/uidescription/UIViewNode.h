// One view of a UI description as plain data: its class name, every
// attribute as the description wrote it, and its child views in
// description order (which is also drawing order). The view factory turns
// these into real views; nothing here knows any view class.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace VSTGUI {

using UIAttributeMap = std::map<std::string, std::string>;

struct UIViewNode
{
    std::string className;
    // Every attribute, "class", "template" and "custom-view-name" included.
    UIAttributeMap attributes;
    std::vector<UIViewNode> children;

    // The attribute's text, or null when the view does not carry it.
    const std::string* attribute(const std::string& key) const
    {
        const auto it = attributes.find(key);
        return it == attributes.end() ? nullptr : &it->second;
    }
    bool hasAttribute(const std::string& key) const { return attributes.count(key) != 0; }
    std::string attributeOr(const std::string& key, const std::string& fallback = {}) const
    {
        const auto* value = attribute(key);
        return value ? *value : fallback;
    }

    // The names the view factory offers to the editor's delegate before it
    // builds the declared class itself. Empty when absent: the panel writes
    // an empty "custom-view-name" on ordinary views, and an empty name asks
    // the delegate for nothing.
    std::string customViewName() const { return attributeOr("custom-view-name"); }
    std::string subControllerName() const { return attributeOr("sub-controller"); }
    bool isCustom() const { return !customViewName().empty() || !subControllerName().empty(); }
};

} // namespace VSTGUI
