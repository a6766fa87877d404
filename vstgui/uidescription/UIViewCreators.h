// What the view factory knows about each view class of panel descriptions:
// how to make an empty view of the class, and how the class reads its
// attributes. A class reads its base classes' attributes first, as VSTGUI's
// own view creators do, so a CTextLabel also reads every CParamDisplay,
// CControl and CView attribute. An attribute a view does not carry leaves
// its default alone, an empty value means "the default" too, and a value
// that cannot be read is skipped with a warning. Attributes of a class the
// view does not belong to are skipped, which is how a delegate's own view
// of another class survives the declared class's attributes.
#pragma once

#include "vstgui/lib/CView.h"
#include "vstgui/lib/IController.h"
#include "vstgui/uidescription/UIResourceResolver.h"

#include <string>
#include <vector>

namespace VSTGUI {

// Messages about what a build skipped, kept to a bounded number: a hostile
// description may carry millions of unreadable attributes.
class UIBuildLog
{
public:
    static constexpr size_t kMaxMessages = 64;

    void warn(std::string message);
    // The messages, with a closing note when some were dropped.
    std::vector<std::string> take();

private:
    std::vector<std::string> messages;
    size_t dropped = 0;
};

// What the attribute readers need besides the attributes themselves.
struct UIViewBuildContext
{
    UIResourceResolver& resources;
    // Answers control-tag names and gives the controls their listener; may
    // be null, which leaves controls without tag and listener.
    IController* controller;
    UIBuildLog& log;
};

namespace UIViewCreators {

bool isKnownClass(const std::string& className);

// A new view of the class with its defaults (the caller owns the one
// reference it starts with), or null for an unknown or abstract class.
CView* create(const std::string& className);

// Applies the attributes the class and its base classes read. Unknown
// classes apply nothing.
void applyAttributes(CView* view, const std::string& className, const UIAttributeMap& attributes,
                     UIViewBuildContext& context);

} // namespace UIViewCreators
} // namespace VSTGUI
