/*
 * Checks the reference a window holds on its controller and the way it picks its identifier. The
 * controller tests read reference counts before and after setController and after the window's
 * destruction. The identifier tests combine content views with controllers and compare what
 * getIdentifier returns, using small helper classes whose only job is to report particular class
 * names. Controllers made with new start with one reference that belongs to the test, so each test
 * has to drop it itself.
 */
#include "gui/views/uwindow.h"

#include <gtest/gtest.h>

#include <string>

#include "gui/values/fcontroller.h"

using namespace Kestrovan;

namespace {

class AlertController : public FController {
    FCLASS(AlertController, FController)
};

// Stands for the root view of a built template: a view of class "UBaseView".
class BaseViewStandIn : public UView {
public:
    BaseViewStandIn() : UView(URect(0, 0, 10, 10), "") {}
    const char* getClassName() const override { return "UBaseView"; }
    // Passing false for bases leaves only the name "UBaseView" to match, so a base class name is
    // not an exact match.
    bool isExactClass(const char* name) const override { return isOfClass(name, false); }
    bool isOfClass(const char* name, bool bases) const override {
        // The null test comes first because building a std::string from a null pointer is
        // undefined.
        return (name && std::string(name) == "UBaseView") ||
               (bases && UView::isOfClass(name, true));
    }
};

class AlertView : public BaseViewStandIn {
    FCLASS(AlertView, BaseViewStandIn)
};

// A window that is its own controller.
class SelfControlledWindow : public UWindow, public IController {
    FCLASS(SelfControlledWindow, UWindow)

public:
    SelfControlledWindow() : UWindow(URect(0, 0, 10, 10)) {}
    // Asks for IController are answered here, and other interfaces fall through to UWindow.
    int32 getInterface(const FUID& iid, void** obj) override {
        if (supplyInterface<IController>(this, iid, obj))
            return kResultOk;
        return UWindow::getInterface(iid, obj);
    }
    // Forwarding both count calls to UWindow gives the object one count, whichever base the caller
    // holds it by.
    int32 addReference() override { return UWindow::addReference(); }
    int32 dropReference() override { return UWindow::dropReference(); }
    int32 notify(FMessage&) override { return 0; }
    UValue* getValue(const char*) override { return nullptr; }
};

}  // namespace

TEST(UWindow, HoldsOneReferenceToItsController) {
    auto* first = new FController;
    auto* second = new FController;
    {
        UWindow window(URect(0, 0, 10, 10));
        window.setController(first);
        EXPECT_EQ(2, first->getReferenceCount());
        window.setController(first);
        // Setting the same controller again leaves the count at 2: one for the test, one for the
        // window.
        EXPECT_EQ(2, first->getReferenceCount());
        window.setController(second);
        EXPECT_EQ(1, first->getReferenceCount());
        EXPECT_EQ(static_cast<IController*>(second), window.getController());
        EXPECT_EQ(2, second->getReferenceCount());
    }
    EXPECT_EQ(1, second->getReferenceCount()) << "the window drops it when it goes";
    first->dropReference();
    second->dropReference();
}

TEST(UWindow, DoesNotStoreItselfAsItsController) {
    SelfControlledWindow window;
    window.setController(&window);
    EXPECT_EQ(nullptr, window.UWindow::getController());
    // A window holding a reference to itself would show 2 here and could not reach zero through
    // its owner's drop alone.
    EXPECT_EQ(1, window.getReferenceCount());
}

TEST(UWindow, IdentifierComesFromTheContentTheControllerOrTheWindow) {
    struct Case {
        const char* name;
        UView* content;
        bool controlled;
        const char* identifier;
    };
    const Case cases[] = {
        {"a view derived from the base view", new AlertView, true, "AlertView"},
        {"a plain base view", new BaseViewStandIn, true, "AlertController"},
        {"no content", nullptr, true, "AlertController"},
        {"other content, no controller", new UView(URect(0, 0, 1, 1), ""), false, "UWindow"},
    };
    for (const Case& c : cases) {
        UWindow window(URect(0, 0, 10, 10));
        if (c.content)
            window.addView(c.content);
        auto* controller = new AlertController;
        if (c.controlled)
            window.setController(controller);
        EXPECT_STREQ(c.identifier, window.getIdentifier()) << c.name;
        // The window keeps its own reference where it was given the controller; in the
        // uncontrolled case this drop releases the last one.
        controller->dropReference();
    }
}

TEST(UWindow, IdentifierIsKeptOnceMade) {
    UWindow window(URect(0, 0, 10, 10));
    EXPECT_STREQ("UWindow", window.getIdentifier());
    auto* controller = new AlertController;
    window.setController(controller);
    controller->dropReference();
    // The first call fixed the name, so the controller set since then does not turn it into
    // "AlertController".
    EXPECT_STREQ("UWindow", window.getIdentifier());
    window.setIdentifier("Setup");
    EXPECT_STREQ("Setup", window.getIdentifier());
}
