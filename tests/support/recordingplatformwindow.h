// RecordingPlatformWindow: a platform window that records every call it
// gets (as "name" or "name args" lines) and behaves as the contract asks:
// sizes and moves report the frame back to the window, the modal state
// follows runModal, and a blocking modal run (mode 0) runs a hook in place
// of the loop, which returns once the hook is done or the window ended the
// run. ScopedRecordingWindows installs a maker of them for a test.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/graphics/ucolor.h"
#include "gui/views/iplatformwindow.h"
#include "gui/views/uwindow.h"

namespace KestrovanTest {

class RecordingPlatformWindow : public Kestrovan::CmObject,
                                public Kestrovan::IPlatformWindow,
                                public Kestrovan::IPlatformWindow2 {
public:
    explicit RecordingPlatformWindow(Kestrovan::UWindow* window) : window(window) {}

    int32_t getInterface(const Kestrovan::FUID& iid, void** obj) override {
        if (iid == IPlatformWindow::iid) {
            addReference();
            *obj = static_cast<IPlatformWindow*>(this);
            return Kestrovan::kResultOk;
        }
        if (iid == IPlatformWindow2::iid) {
            addReference();
            *obj = static_cast<IPlatformWindow2*>(this);
            return Kestrovan::kResultOk;
        }
        return CmObject::getInterface(iid, obj);
    }
    int32_t addReference() override { return CmObject::addReference(); }
    int32_t dropReference() override { return CmObject::dropReference(); }

    void setVisible(bool on) override {
        visible = on;
        note(on ? "show" : "hide");
    }
    void setTitle(const char16_t*) override { note("title"); }
    void moveTo(const Kestrovan::Point& p) override {
        note("moveTo " + std::to_string(p.h) + "," + std::to_string(p.v));
        Kestrovan::URect frame(window->getFrame());
        frame.moveTo(p);
        window->updateFrameFromPlatform(frame, window->getBounds());
    }
    void setSize(const Kestrovan::Point& size) override {
        note("setSize " + std::to_string(size.h) + "," + std::to_string(size.v));
        const Kestrovan::Rect& f = window->getFrame();
        window->updateFrameFromPlatform(
            Kestrovan::URect(f.left, f.top, f.left + size.h, f.top + size.v),
            Kestrovan::URect(0, 0, size.h, size.v));
    }
    void updateNow() override {
        note("updateNow");
        updates++;
    }
    void center() override { note("center"); }
    void activate() override { note("activate"); }
    void updateEnabled() override { note("updateEnabled"); }
    void invalidateRect(const Kestrovan::Rect& r) override { invalid.push_back(r); }
    void clearRect(const Kestrovan::Rect&) override { note("clearRect"); }
    void setWindowState(int32_t s) override { note("setWindowState " + std::to_string(s)); }
    void* getNativeWindow() override { return this; }
    void localToScreen(Kestrovan::Point& p) override {
        p.h += window->getFrame().left;
        p.v += window->getFrame().top;
    }
    void updateStyle() override { note("updateStyle"); }
    void setBackground(const Kestrovan::UBrush&) override { note("setBackground"); }
    void setPlatformBackgroundColor(const Kestrovan::UColor& colour) override {
        char text[8];
        std::snprintf(text, sizeof text, "#%06X", unsigned(colour.getRGB()));
        note(std::string("platformBackground ") + text);
    }
    void setTransparency(float alpha) override {
        note("setTransparency " + std::to_string(int(alpha * 100)));
    }
    void scrollRect(const Kestrovan::Rect& r, const Kestrovan::Point& delta) override {
        note("scroll");
        scrolls.push_back({r, delta});
    }
    void getFrameBorders(int32_t, Kestrovan::Point&) override {}
    void runModal(int32_t mode) override {
        note("runModal " + std::to_string(mode));
        modalState = mode == 0 || mode == 1 ? mode : 2;
        if (mode == 0 && duringModalRun)
            duringModalRun();
    }
    int32_t getState() override { return modalState; }
    bool setMouseCapture(bool) override { return true; }
    bool updateToolTips(Kestrovan::UView*, const char16_t*) override { return true; }
    bool removeToolTips() override { return true; }

    void note(const std::string& line) { log.push_back(line); }

    Kestrovan::UWindow* window;
    std::vector<std::string> log;
    std::vector<Kestrovan::Rect> invalid;
    // The rectangles scrolled (window coordinates) and their deltas.
    std::vector<std::pair<Kestrovan::Rect, Kestrovan::Point>> scrolls;
    std::function<void()> duringModalRun;
    int32_t modalState = 2;
    int updates = 0;
    bool visible = false;
};

// A maker of plain recording platform windows, for fixtures that install
// their maker themselves.
inline Kestrovan::IPlatformWindow* makeRecordingPlatformWindow(Kestrovan::UWindow* window, void*) {
    return new RecordingPlatformWindow(window);
}

// Installs a maker of recording platform windows (the last one made is
// kept, without a reference); the maker before is put back at the end.
class ScopedRecordingWindows {
public:
    ScopedRecordingWindows() : previous(Kestrovan::getPlatformWindowMaker()) {
        current() = this;
        Kestrovan::setPlatformWindowMaker(
            [](Kestrovan::UWindow* window, void*) -> Kestrovan::IPlatformWindow* {
                ScopedRecordingWindows* self = current();
                if (!self || self->refuse)
                    return nullptr;
                auto* made = new RecordingPlatformWindow(window);
                self->last = made;
                self->made++;
                return made;
            });
    }
    ~ScopedRecordingWindows() {
        Kestrovan::setPlatformWindowMaker(previous);
        current() = nullptr;
    }
    RecordingPlatformWindow* last = nullptr;
    int made = 0;
    bool refuse = false;

private:
    static ScopedRecordingWindows*& current() {
        static ScopedRecordingWindows* scoped = nullptr;
        return scoped;
    }
    Kestrovan::PlatformWindowMaker previous;
};

}  // namespace KestrovanTest
