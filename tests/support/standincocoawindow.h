// StandInCocoaWindow: the platform window of a framework window as the event
// pumps see it: a "CocoaWindow" behind which stands a window of the
// window-system stand-in whose events (and content view's mouse-downs) are
// recorded in one shared log, so that a test sees where the pumps route an
// event.
#pragma once

#include <string>
#include <vector>

#include "appkit/nsview.h"
#include "appkit/nswindow.h"
#include "frame/mac/cocoawindowflush.h"
#include "gui/views/uwindow.h"

namespace KestrovanTest {

class LoggingNSWindow : public NSWindow {
public:
    LoggingNSWindow(NSRect frame, std::string name, std::vector<std::string>& log)
        : NSWindow(frame, NSTitledWindowMask), name(std::move(name)), log(log) {}
    void sendEvent(NSEvent* event) override {
        log.push_back(name + " " + std::to_string(event->type()));
        NSWindow::sendEvent(event);
    }
    std::string name;
    std::vector<std::string>& log;
};

class LoggingContentView : public NSView {
public:
    LoggingContentView(std::string name, std::vector<std::string>& log)
        : NSView(CGRectMake(0, 0, 10, 10)), name(std::move(name)), log(log) {}
    void mouseDown(NSEvent*) override { log.push_back(name + " content mouseDown"); }
    std::string name;
    std::vector<std::string>& log;
};

// A Cocoa window without a framework window whose native window is the
// logging one.
class StandInCocoaWindow : public Kestrovan::CocoaWindow {
public:
    StandInCocoaWindow(NSRect frame, const std::string& name, std::vector<std::string>& log)
        : Kestrovan::CocoaWindow(nullptr, nullptr), native(new LoggingNSWindow(frame, name, log)) {
        auto* content = new LoggingContentView(name, log);
        native->setContentView(content);
        content->release();
        nativeWindow = native;
        contentView = content;
    }
    ~StandInCocoaWindow() override {
        nativeWindow = nullptr;
        contentView = nullptr;
        native->orderOut();
        native->release();
    }
    bool flushGraphics() override { return true; }

    LoggingNSWindow* native;
};

}  // namespace KestrovanTest
