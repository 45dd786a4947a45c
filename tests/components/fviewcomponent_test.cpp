/*
 * Checks how the component registry picks a function to make a view for an object. Two classes,
 * one derived from the other, are registered with small functions whose views carry a maker's
 * name, so the name read back tells which registration was used. Lookup goes by the object's
 * class, then its base, and by view type.
 */
#include "components/fviewcomponent.h"

#include <gtest/gtest.h>

#include "base/classfactory.h"
#include "components/fcomponentregistry.h"

using namespace Kestrovan;

namespace {

class ViewedBase : public CmObject {
    FCLASS(ViewedBase, CmObject)
};

class ViewedDerived : public ViewedBase {
    FCLASS(ViewedDerived, ViewedBase)
};

// Views are plain objects named by the function that made them.
class MadeView : public FObject {
public:
    explicit MadeView(const char* maker) : maker(maker) {}
    const char* maker;
};

FObject* baseView(FObject*, void*) {
    return new MadeView("base");
}
FObject* derivedView(FObject*, void*) {
    return new MadeView("derived");
}
FObject* noView(FObject*, void*) {
    return nullptr;
}
// Names the view after the argument, which shows that createView hands it through unchanged.
FObject* argumentView(FObject*, void* argument) {
    return new MadeView(static_cast<const char*>(argument));
}

// Takes over the caller's reference. The name is copied before the drop, since the view may be
// gone after it; the cast requires that a non-null view is a MadeView.
std::string madeBy(FObject* view) {
    if (!view)
        return "<none>";
    std::string maker = static_cast<MadeView*>(view)->maker;
    view->dropReference();
    return maker;
}

}  // namespace

TEST(FViewComponent, PrefersTheObjectsOwnClassThenItsBases) {
    struct Case {
        FViewComponent::CreateFunction derived;
        bool baseFirst;
        const char* expected;
    };
    // The derived class wins whichever was registered first. If its function is null or makes
    // nothing, the search goes on to the base: {noView, true} gives "base".
    for (const Case& c :
         {Case{derivedView, false, "derived"}, Case{derivedView, true, "derived"},
          Case{noView, false, "base"}, Case{noView, true, "base"}, Case{nullptr, false, "base"}}) {
        FComponentRegistry registry;
        if (c.baseFirst)
            registry.registerViewComponent("ViewedBase", "Setup", baseView);
        registry.registerViewComponent("ViewedDerived", "Setup", c.derived);
        if (!c.baseFirst)
            registry.registerViewComponent("ViewedBase", "Setup", baseView);
        ViewedDerived object;
        EXPECT_EQ(madeBy(registry.createView(&object, nullptr, "Setup", 0)), c.expected);
        // Counts registrations for the class and its base, even one whose function is null or
        // yields no view.
        EXPECT_EQ(registry.countViews(&object, "Setup"), 2);
    }
}

TEST(FViewComponent, MatchesTheViewTypeAndClassWhole) {
    FComponentRegistry registry;
    registry.registerViewComponent("ViewedDerived", "Setup", derivedView);
    registry.registerViewComponent("ViewedBase", "Editor", argumentView);
    ViewedBase base;
    ViewedDerived derived;
    // Lookup goes from a class up to its bases, not down: a view for ViewedDerived is not offered
    // to a ViewedBase.
    EXPECT_EQ(registry.countViews(&base, "Setup"), 0);
    EXPECT_EQ(madeBy(registry.createView(&base, nullptr, "Setup", 0)), "<none>");
    // View types are compared with their case, so "setup" does not find "Setup".
    EXPECT_EQ(madeBy(registry.createView(&derived, nullptr, "setup", 0)), "<none>");
    // An array rather than a literal, because a const pointer does not convert to the void*
    // parameter.
    char argument[] = "passed";
    EXPECT_EQ(madeBy(registry.createView(&derived, argument, "Editor", 0)), "passed");
    EXPECT_EQ(registry.countViews(&derived, "Editor"), 1);

    registry.removeAllComponents();
    EXPECT_EQ(registry.countViews(&derived, "Editor"), 0);
}

TEST(FViewComponent, IsMadeByNameAndCopiesAllFields) {
    FObject* made = ClassFactory::instance()->createByName("FViewComponent");
    ASSERT_NE(made, nullptr);
    auto* empty = static_cast<FViewComponent*>(made);
    // The cast above is unchecked; the meta class confirms that the name gave the right type.
    EXPECT_EQ(empty->getMetaClass(), &FViewComponent::metaClass);
    EXPECT_TRUE(empty->className.empty());
    EXPECT_EQ(empty->createFunction, nullptr);
    empty->dropReference();

    FViewComponent original("ViewedBase", "Setup", baseView);
    auto* copy = static_cast<FViewComponent*>(original.clone());
    EXPECT_EQ(copy->className, "ViewedBase");
    EXPECT_EQ(copy->viewType, "Setup");
    EXPECT_EQ(copy->createFunction, &baseView);
    copy->dropReference();
}
