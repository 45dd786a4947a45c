// What the window-layout tests share: the dialog fixture (schemes, the
// controller, scripted modal runs over recording platform windows, the
// user's folders in a fresh temporary folder), a fresh desktop of a known
// size, a defaults pool of their own, and a fresh window manager (the global
// one) that goes at the end with the windows still open.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessenger.h"
#include "gui/app/dialogfixture.h"
#include "gui/app/uwindowlayout.h"
#include "gui/app/uwindowmanager.h"
#include "storage/fdefaults.h"
#include "support/scopeddesktop.h"
#include "support/windowfactorydouble.h"

namespace KestrovanTest {

class WindowLayoutFixture : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        previousPool = Kestrovan::FDefaultPool::instance();
        Kestrovan::FDefaultPool::setInstance(&pool);
        Kestrovan::UWindowManager::releaseInstance();
        desktop->setDesktopFrame(0, 0, 1280, 1024);
        manager = Kestrovan::UWindowManager::instance();
    }
    void TearDown() override {
        // One at a time: a parent takes its children with it.
        for (int i = 0; i < 100 && !desktop->getWindows().empty(); i++) {
            Kestrovan::UWindow* window = desktop->getWindows().front();
            window->addReference();
            window->closeWindow();
            window->dropReference();
        }
        if (Kestrovan::FMessenger* messenger = Kestrovan::FMessenger::instance())
            messenger->dispatchPosted();
        Kestrovan::UWindowManager::releaseInstance();
        for (TestWindowFactory* factory : factories) factory->dropReference();
        Kestrovan::FDefaultPool::setInstance(previousPool);
        DialogFixture::TearDown();
    }

    // A registered factory (the test and the manager hold it).
    TestWindowFactory* factory(const char* id, int32_t type = Kestrovan::UWindow::kPanel) {
        auto* made = new TestWindowFactory(id, type);
        factories.push_back(made);
        return made;
    }
    // An open window of the identifier and type at the frame; its own
    // closing drops the reference it was made with.
    LayoutWindow* open(const char* id, int32_t type, const Kestrovan::URect& frame) {
        auto* window = new LayoutWindow(id, type, frame);
        window->panelClass = type == Kestrovan::UWindow::kPanel;
        window->open();
        return window;
    }
    // The identifiers of the open windows, front first.
    std::string order() {
        std::string names;
        for (Kestrovan::UWindow* window : desktop->getWindows()) {
            if (!names.empty())
                names += " ";
            names += window->getIdentifier();
        }
        return names;
    }

    ScopedDesktop desktop;
    Kestrovan::FDefaultPool pool;
    Kestrovan::FDefaultPool* previousPool = nullptr;
    Kestrovan::UWindowManager* manager = nullptr;
    std::vector<TestWindowFactory*> factories;
};

}  // namespace KestrovanTest
