// Builds real views from a panel description. For each view of an expanded
// template, in description order:
//   1. a "sub-controller" name is offered to the current controller; the
//      sub-controller it returns takes charge of the view and everything
//      below it;
//   2. a non-empty "custom-view-name" is offered to the controller first
//      (createView); only when it returns nothing is the declared class
//      made, and an unknown class is left out with its children;
//   3. the declared class's attributes are applied, to the controller's view
//      too (its own class keeps whatever the declared class cannot set);
//   4. a container gets its children built the same way;
//   5. the controller sees the finished view (verifyView) and may replace it.
// Everything that was skipped is reported as a warning; nothing in a
// description can make the factory crash or build without bound (the
// expanded tree is already bounded by UIDescription).
#pragma once

#include "vstgui/lib/CView.h"
#include "vstgui/lib/IController.h"
#include "vstgui/uidescription/UIDescription.h"
#include "vstgui/uidescription/UIResourceResolver.h"
#include "vstgui/uidescription/UIViewCreators.h"

#include <memory>
#include <string>
#include <vector>

namespace VSTGUI {

class UIViewFactory
{
public:
    struct Result
    {
        // The sub-controllers made on the way, in creation order. Views keep
        // plain pointers to them (as listeners), so they must outlive the
        // views' last event; releasing the views first and then these is
        // always safe.
        std::vector<std::unique_ptr<IController>> subControllers;
        // The view tree; null when the template is missing or its root
        // could not be built.
        SharedPointer<CView> view;
        std::vector<std::string> warnings;
    };

    // The description must outlive the factory; bitmaps are cached in it
    // for the views of every build.
    explicit UIViewFactory(const UIDescription& description);

    // Builds a template. The controller may be null.
    Result createView(const std::string& templateName, IController* controller);
    // Builds an expanded node (as UIDescription::createTree makes them).
    Result createView(const UIViewNode& node, IController* controller);

    // Applies a class's attributes to a view made elsewhere.
    void applyAttributes(CView* view, const std::string& className, const UIAttributeMap& attributes,
                         IController* controller, std::vector<std::string>* warnings = nullptr);

    const UIDescription& getDescription() const { return description; }
    UIResourceResolver& getResources() { return resources; }

private:
    struct Build;
    SharedPointer<CView> build(const UIViewNode& node, IController* controller, Build& b, int depth);

    const UIDescription& description;
    UIResourceResolver resources;
};

} // namespace VSTGUI
