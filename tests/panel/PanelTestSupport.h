// Shared access to the compiled-in panel for the tests: resource bytes by
// name, the description parsed once, its "Editor" tree expanded once, and
// small readers for view attributes.
#pragma once

#include "vstgui/uidescription/UIDescription.h"

#include <cstdint>
#include <string>
#include <vector>

// The bytes of a compiled-in panel resource; empty when there is none.
std::vector<uint8_t> panelBytes(const std::string& name);

// The compiled-in description, parsed on first use.
const VSTGUI::UIDescription& panelDescription();

// The "Editor" template expanded; an empty node when it cannot be built.
const VSTGUI::UIViewNode& panelEditorTree();

// The attribute's text, or "<absent>" so a missing attribute reads plainly
// in a failed comparison.
std::string attributeOf(const VSTGUI::UIViewNode& view, const std::string& key);

// Every view below `root` (not root itself), depth first in description
// order.
std::vector<const VSTGUI::UIViewNode*> descendantsOf(const VSTGUI::UIViewNode& root);
