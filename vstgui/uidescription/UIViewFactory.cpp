/*
 * Turns an expanded view tree from a panel description into real views, depth first and in child
 * order. Each public entry point uses a fresh Build to collect warnings and the sub-controllers
 * made on the way. Nothing else is shared between builds except the resolver, whose bitmaps serve
 * every build. The recursion passes the controller in charge down the tree, so a sub-controller
 * made for one node serves that node and all of its descendants.
 */
#include "vstgui/uidescription/UIViewFactory.h"

#include "vstgui/lib/CViewContainer.h"

namespace VSTGUI {

// The state of one createView call: a bounded log and the sub-controllers it owns. Both are handed
// over to the Result when the build ends.
struct UIViewFactory::Build
{
    UIBuildLog log;
    std::vector<std::unique_ptr<IController>> subControllers;
};

UIViewFactory::UIViewFactory(const UIDescription& d) : description(d), resources(d) {}

UIViewFactory::Result UIViewFactory::createView(const std::string& templateName, IController* controller)
{
    std::vector<std::string> expansionWarnings;
    // A missing template gives a null tree, so the result has no view and carries only the
    // expansion warnings.
    const auto tree = description.createTree(templateName, &expansionWarnings);
    Result result;
    if (tree)
        result = createView(*tree, controller);
    // The expansion warnings come first, then the build's own warnings.
    expansionWarnings.insert(expansionWarnings.end(), result.warnings.begin(), result.warnings.end());
    result.warnings = std::move(expansionWarnings);
    return result;
}

UIViewFactory::Result UIViewFactory::createView(const UIViewNode& node, IController* controller)
{
    Build b;
    Result result;
    result.view = build(node, controller, b, 0);
    // Moving the unique_ptrs hands ownership to the caller, so the sub-controllers live as long as
    // the Result keeps them.
    result.subControllers = std::move(b.subControllers);
    result.warnings = b.log.take();
    return result;
}

void UIViewFactory::applyAttributes(CView* view, const std::string& className, const UIAttributeMap& attributes,
                                    IController* controller, std::vector<std::string>* warnings)
{
    // Uses a log of its own. Its messages are dropped when the caller passes no warnings vector.
    UIBuildLog log;
    UIViewBuildContext context {resources, controller, log};
    UIViewCreators::applyAttributes(view, className, attributes, context);
    if (warnings)
    {
        auto messages = log.take();
        warnings->insert(warnings->end(), messages.begin(), messages.end());
    }
}

SharedPointer<CView> UIViewFactory::build(const UIViewNode& node, IController* controller, Build& b, int depth)
{
    // The root is at depth 0, so a node at depth kMaxViewDepth + 1 is dropped along with its whole
    // subtree. The null return makes the parent skip it.
    if (depth > UIDescription::kMaxViewDepth)
    {
        b.log.warn("views nested deeper than " + std::to_string(UIDescription::kMaxViewDepth) + " levels were left out");
        return {};
    }

    IController* viewController = controller;
    const std::string subControllerName = node.subControllerName();
    // Without a controller, a sub-controller name is ignored and no warning is given.
    if (!subControllerName.empty() && controller)
    {
        if (IController* sub = controller->createSubController(subControllerName, &description))
        {
            // The vector takes over the raw pointer, so the sub-controller is deleted with the
            // Result.
            b.subControllers.emplace_back(sub);
            viewController = sub;
        }
        else
        {
            b.log.warn("sub-controller \"" + subControllerName.substr(0, 64) + "\" was not created");
        }
    }

    SharedPointer<CView> view;
    // The controller is asked first. owned() adopts the reference that createView returns.
    if (!node.customViewName().empty() && viewController)
        view = owned(viewController->createView(node.attributes, &description));
    if (!view)
    {
        view = owned(UIViewCreators::create(node.className));
        if (!view)
        {
            b.log.warn("class \"" + node.className.substr(0, 64) + "\" is unknown; the view and its children were left out");
            return {};
        }
    }

    UIViewBuildContext context {resources, viewController, b.log};
    // The declared class is applied even to a controller's view. UIViewCreators skips the
    // attributes of classes the view does not belong to.
    UIViewCreators::applyAttributes(view.get(), node.className, node.attributes, context);

    if (auto container = dynamic_cast<CViewContainer*>(view.get()))
    {
        for (const auto& childNode : node.children)
        {
            if (auto child = build(childNode, viewController, b, depth + 1))
            {
                // The SharedPointer here drops its reference at the end of the scope, so this
                // extra reference is the one the container keeps.
                child->remember(); // addView takes over one reference
                container->addView(child.get());
            }
        }
    }
    else if (!node.children.empty())
    {
        b.log.warn("a \"" + node.className.substr(0, 64) + "\" holds no views; its children were left out");
    }

    if (viewController)
    {
        // Called after the children are added, so the controller sees the complete subtree.
        CView* verified = viewController->verifyView(view.get(), node.attributes, &description);
        // Assigning the replacement drops the factory's reference to the original view.
        if (verified != view.get())
        {
            // A replacement comes with the reference it was made with.
            view = owned(verified);
        }
    }
    return view;
}

} // namespace VSTGUI
