// The popup overlay gadget over an edit controller's window: its listener
// is one of the controller's edit units while the gadget is attached.
#include <gtest/gtest.h>

#include "edit/controller/geditcontroller.h"
#include "gui/popups/popupfixture.h"
#include "gui/popups/upopupoverlaygadget.h"

using namespace Kestrovan;

namespace {

// Attaches a popup overlay gadget to a window that has an edit controller and checks that the
// gadget's listener is the controller's single edit unit until the gadget is removed. The
// controller is set on the window before the gadget is added. A clone made in between gets a
// listener of its own, keeps the template name and is released without joining a window.
class GadgetTest : public KestrovanTest::PopupFixture {
protected:
    UPopupOverlayGadget* addGadget(const char* templateName) {
        auto* gadget = new UPopupOverlayGadget(URect(5, 5, 25, 25), 0, nullptr, nullptr, nullptr,
                                               templateName, UColor(uint32(0x102030)));
        owner.addView(gadget);
        return gadget;
    }
};

TEST_F(GadgetTest, TheListenerIsAnEditUnitOfTheWindowsEditControllerWhileAttached) {
    auto* edit = new GEditController;
    owner.setController(edit);
    UPopupOverlayGadget* gadget = addGadget("Panel");
    ASSERT_EQ(edit->countEditUnits(), 1);
    EXPECT_EQ(edit->getEditUnit(0), gadget->getListener());
    auto* copy = static_cast<UPopupOverlayGadget*>(gadget->clone());
    EXPECT_NE(copy->getListener(), gadget->getListener());
    EXPECT_EQ(copy->getListener()->getGadget(), copy);
    EXPECT_STREQ(copy->getTemplateName().chars8(), "Panel");
    copy->dropReference();
    owner.removeView(gadget);
    EXPECT_EQ(edit->countEditUnits(), 0);
    // The test still holds the reference from new after removeView, so it is released here.
    gadget->dropReference();
    owner.setController(nullptr);
    edit->dropReference();
}

}  // namespace
