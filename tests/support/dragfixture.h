// What the drag tests of viewers share: a window whose mouse the test sets,
// on recording platform windows (or, given another maker, on the platform
// layer's windows over the offscreen window system), and in it a viewer
// with one selection rectangle, a snapping grid, an optional label, a
// rectangle for foreign packs, the objects it accepts, and a log of the
// "Interpret" messages it gets.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "components/fmessage.h"
#include "containers/cmstring.h"
#include "edit/commands/gaction.h"
#include "edit/viewers/gviewer.h"
#include "gui/core/ucontroller.h"
#include "gui/views/overlaytesting.h"
#include "gui/views/udesktop.h"
#include "gui/views/udragpack.h"
#include "support/mousewindow.h"
#include "support/offscreenwindows.h"

namespace KestrovanTest {

using namespace Kestrovan;

class DragViewer : public GViewer {
public:
    DragViewer() : GViewer(URect(20, 30, 220, 180), "viewer") {}
    bool getSelectionRect(GSelection*, URect& out) override {
        out = selectionRect;
        return true;
    }
    bool getObjectRect(CmObject* object, URect& out) override {
        if (!object || !object->isOfClass(UDragPack::kClassName, true) || !sizesForeignPacks)
            return false;
        out = URect(0, 0, 30, 12);
        return true;
    }
    bool snapPoint(UPoint& point, CmObject*) override {
        point.h -= point.h % grid;
        point.v -= point.v % grid;
        return true;
    }
    bool getDragText(const UPoint&, UDragPack*, String& out) override {
        if (label.isEmpty())
            return false;
        out = label;
        return true;
    }
    bool acceptDropObject(const UPoint&, CmObject* object) override {
        offered.push_back(object);
        return accepted.count(object) > 0;
    }
    CmObject* getDragObject(GSelection*) override {
        if (dragObject)
            dragObject->addReference();
        return dragObject;
    }
    // Records the action of each "Interpret" and answers as told.
    int32 handleMessage(FMessage& message) override {
        if (message.isMessage("Interpret"))
            if (auto* action = static_cast<GAction*>(message.getObject("Action"))) {
                Interpreted seen;
                seen.name = action->getName().chars8();
                seen.lightCopy = action->getInt64("LightCopy");
                if (auto* origin = static_cast<UPoint*>(action->getObject("Origin")))
                    seen.origin = *origin;
                if (auto* destination = static_cast<UPoint*>(action->getObject("Destination")))
                    seen.destination = *destination;
                if (auto* size = static_cast<URect*>(action->getObject("Pack Size")))
                    seen.packSize = *size;
                interpreted.push_back(seen);
            }
        return answer;
    }

    struct Interpreted {
        std::string name;
        int64 lightCopy = 0;
        Point origin, destination;
        Rect packSize;
    };
    URect selectionRect{40, 30, 80, 50};
    int32 grid = 1;
    String label;
    bool sizesForeignPacks = true;
    std::set<CmObject*> accepted;
    std::vector<CmObject*> offered;
    CmObject* dragObject = nullptr;
    int32 answer = 1;
    std::vector<Interpreted> interpreted;
};

class DragFixture : public ::testing::Test {
protected:
    explicit DragFixture(PlatformWindowMaker maker = &makeRecordingPlatformWindow)
        : windows(maker) {}
    void SetUp() override {
        UpdateHandler::instance();
        window = new MouseWindow;
        window->setBackgroundColor(UBrush(UColor(uint32(0xffffff))));
        viewer = new DragViewer;
        window->addView(viewer);
        ASSERT_TRUE(window->open());
        window->updateNow();
        UDesktop::instance()->setMouseWindow(window);
        UController::setKeyModifiers(0);
    }
    void TearDown() override {
        if (pack)
            pack->dropReference();
        UDesktop::instance()->setMouseWindow(nullptr);
        window->closeWindow();
        FMessenger::instance()->dispatchPosted();
        UController::setKeyModifiers(0);
    }
    // The viewer's point in screen coordinates; the window's mouse goes there.
    Point at(int32 h, int32 v) { return window->putMouseAt(viewer, h, v); }
    // A pack of the object (a text when none) from the source (or from
    // nowhere), started at the viewer's point.
    UDragPack* startAt(UView* source, int32 h, int32 v, uint16 options = 0,
                       CmObject* object = nullptr) {
        at(h, v);
        CmObject* dragged = object ? object : new CmString("dragged");
        pack = new UDragPack(static_cast<FObject*>(dragged), source, options);
        if (!object)
            dragged->dropReference();
        return pack;
    }

    OffscreenWindows windows;
    MouseWindow* window = nullptr;
    DragViewer* viewer = nullptr;
    UDragPack* pack = nullptr;
};

}  // namespace KestrovanTest
