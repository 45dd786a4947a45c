// The description service of plug-ins: its interfaces, its loads and their
// answers, the views it builds and the windows it keeps.
#include "gui/descriptions/uguidescription.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/classfactory.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/values/fcontroller.h"
#include "gui/views/uwindow.h"
#include "nodesupport.h"
#include "skinfixture.h"
#include "storage/fnpath.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"
#include "support/recordedalerts.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// CountedView objects now alive. A count above zero after the last expected release means that
// someone still holds a view.
int gLiveViews = 0;
// Names of the tracked windows in the order they were closed.
std::vector<std::string> gClosed;
// Windows in the order they were opened, as plain pointers that hold no reference.
std::vector<UWindow*> gOpened;

// The root view that the wizard makes in these tests. It exists to count its own creation and
// destruction.
class CountedView : public UView {
public:
    CountedView(const URect& frame) : UView(frame, nullptr) { gLiveViews++; }
    ~CountedView() override { gLiveViews--; }
};

// Stands for a plug-in view: it holds the view it shows.
class ViewHolder : public FController {
public:
    explicit ViewHolder(UView* shown) : shown(shown) { shown->addReference(); }
    ~ViewHolder() override { shown->dropReference(); }
    UView* shown;
};

// Notes its name when it closes. The state is read before the base class closes the window, so a
// second call adds no second name.
class TrackedWindow : public UWindow {
public:
    TrackedWindow(const char* name) : UWindow(URect(0, 0, 50, 50)), name(name) {}
    void closeWindow() override {
        if (!(getWindowState() & kClosed))
            gClosed.push_back(name);
        UWindow::closeWindow();
    }
    std::string name;
};

// Replaces the static hooks through which the wizard and the service make root views, windows and
// controllers, and builds a service with two templates, "A" and "B". The hooks are shared by the
// whole program, so TearDown has to put them back.
class UGuiDescriptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        gAlerts8.clear();
        gClosed.clear();
        gOpened.clear();
        recordAlerts();
        previousRoots = UIWizard::baseViewMaker;
        previousOpener = UIWizard::viewWindowOpener;
        UIWizard::baseViewMaker = [](const URect& frame, const char16*) -> UView* {
            return new CountedView(frame);
        };
        UIWizard::viewWindowOpener = [](UView* view, const char* name, int32) -> UWindow* {
            auto* window = new TrackedWindow(name);
            // The view goes into the window, which is what the service hands out and keeps on its
            // list.
            window->addView(view);
            gOpened.push_back(window);
            return window;
        };
        UGuiDescription::controllerWrapper = [](FUnknown*) -> IController* {
            return new FController;
        };
        service = new UGuiDescription;
        service->addDescription(
            "<skin><templates><template name=\"A\" size=\"0,0,40,20\"/>"
            "<template name=\"B\" size=\"0,0,40,20\"/></templates></skin>");
    }
    // A test that has dropped the service itself sets the pointer to null, so it is not released
    // twice here.
    void TearDown() override {
        if (service)
            service->dropReference();
        UIWizard::baseViewMaker = previousRoots;
        UIWizard::viewWindowOpener = previousOpener;
        UGuiDescription::controllerWrapper = nullptr;
        KestrovanTest::restoreAlertBox();
    }

    // The plug-in object as the service receives it. It is a member of the fixture and not created
    // on the heap, so the tests give up no reference to it.
    FUnknown* plug() { return static_cast<IController*>(&plugin); }

    UGuiDescription* service = nullptr;
    FController plugin;
    UIWizard::BaseViewMaker previousRoots = nullptr;
    UIWizard::ViewWindowOpener previousOpener = nullptr;
};

TEST_F(UGuiDescriptionTest, IsMadeByEachInterfaceIDAndAnswersItsFace) {
    for (const FUID* iid :
         {&IGuiDescription::iid, &IGuiDescription2::iid, &IGuiDescription3::iid}) {
        FObject* made = ClassFactory::instance()->createByCID(iid->bytes());
        ASSERT_NE(made, nullptr);
        void* face = nullptr;
        ASSERT_EQ(made->getInterface(*iid, &face), 0);
        EXPECT_NE(face, nullptr);
        // getInterface() added a reference of its own. The one from createByCID() is dropped
        // separately in the next line.
        static_cast<IGuiDescription3*>(face)->dropReference();
        made->dropReference();
    }
    void* wizard = nullptr;
    // Asked for FObject, the service answers with its wizard and not with itself. The added
    // reference therefore has to be dropped on the wizard.
    ASSERT_EQ(service->getInterface(FObject::iid, &wizard), 0);
    EXPECT_EQ(wizard, static_cast<FObject*>(service->getWizard()));
    service->getWizard()->dropReference();
}

TEST_F(UGuiDescriptionTest, CreateViewHandsTheViewOutOrReleasesIt) {
    UView* view = nullptr;
    EXPECT_EQ(service->createView("A", plug(), &view), 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(gLiveViews, 1);
    view->dropReference();
    EXPECT_EQ(gLiveViews, 0);
    // Without an output the view is built, reported as 1 and not kept.
    EXPECT_EQ(service->createView("A", plug(), nullptr), 1);
    EXPECT_EQ(gLiveViews, 0);
    // A non-null address that is not followed. It shows that a failed call sets the output to null
    // and does not just leave it alone.
    view = reinterpret_cast<UView*>(&plugin);
    EXPECT_EQ(service->createView("none", plug(), &view), 1);
    EXPECT_EQ(view, nullptr);
}

TEST_F(UGuiDescriptionTest, PlugViewsWrapTheBuiltView) {
    // The platform layer's own wrapper, when loaded, is put back at the end.
    const UGuiDescription::PlugViewWrapper installed = UGuiDescription::plugViewWrapper;
    UGuiDescription::plugViewWrapper = nullptr;
    FUnknown* out = nullptr;
    EXPECT_EQ(service->createPlugView("A", plug(), &out), 1) << "no wrapper, no plug-in view";
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(gLiveViews, 0);
    // Static, so that the lambda below can write to it without capturing it.
    static bool lastObsolete = false;
    UGuiDescription::plugViewWrapper = [](UView* view, bool obsolete) -> FUnknown* {
        lastObsolete = obsolete;
        return static_cast<IController*>(new ViewHolder(view));
    };
    EXPECT_EQ(service->createPlugViewObsolete("A", plug(), &out), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(lastObsolete);
    EXPECT_EQ(gLiveViews, 1) << "the plug-in view keeps the view";
    // The holder had the last reference: the count falls to zero, so the service has not kept the
    // view.
    out->dropReference();
    EXPECT_EQ(gLiveViews, 0);
    EXPECT_EQ(service->createPlugView("none", plug(), &out), 1);
    UGuiDescription::plugViewWrapper = installed;
}

TEST_F(UGuiDescriptionTest, LoadsAnswerTwoForNoPathAndOneWithTheAlert) {
    EXPECT_EQ(service->loadSkin(nullptr), 2);
    // An object that is no path is answered like null, with 2. A path whose load fails gives 1.
    EXPECT_EQ(service->loadSkin(plug()), 2);
    SkinFixture skins;
    ASSERT_TRUE(skins.folder.write("x.txt", "no skin"));
    PathPtr notASkin = nativePath(skins.folder / "x.txt");
    EXPECT_EQ(service->loadSkin(static_cast<FObject*>(notASkin.get())), 1);
    ASSERT_EQ(gAlerts8.size(), 1u);
    EXPECT_EQ(gAlerts8[0], "Skin validation failed: Invalid Skin File!\n");
    // The flag is expected even though the load has failed.
    EXPECT_TRUE(guiFlags & kResetSchemeOnLoad);

    ASSERT_TRUE(skins.writeSkin("skin"));
    PathPtr skin = nativePath(skins.folder / "skin", FPath::kFolder);
    EXPECT_EQ(service->loadSkin(static_cast<FObject*>(skin.get())), 0);
    UBitmap* knob = nullptr;
    EXPECT_EQ(service->getBitmap("knob", &knob), 0);
    EXPECT_NE(knob, nullptr);
    EXPECT_EQ(service->getBitmap("none", &knob), 1);
}

// The service lists the windows it has opened. One closed from outside drops off the list, and the
// rest are closed when the service goes.
TEST_F(UGuiDescriptionTest, ClosesTheWindowsItOpenedWhenItGoes) {
    IWindow* first = nullptr;
    IWindow* second = nullptr;
    EXPECT_EQ(service->openWindow("A", plug(), &first), 0);
    EXPECT_EQ(service->openPanel("B", plug(), &second), 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(service->countWindows(), 2);
    ASSERT_EQ(gOpened.size(), 2u);
    EXPECT_EQ(first, gOpened[0]->asIWindow());
    // A window closed meanwhile leaves the list.
    gOpened[0]->closeWindow();
    EXPECT_EQ(service->countWindows(), 1);
    service->dropReference();
    // Keeps TearDown from dropping the service a second time.
    service = nullptr;
    // "A" was closed by hand and "B" by the service. "A" appears once, so the service did not
    // close it again.
    EXPECT_EQ(gClosed, (std::vector<std::string>{"A", "B"}));
}

}  // namespace
