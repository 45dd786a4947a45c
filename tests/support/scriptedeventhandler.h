// ScriptedEventHandler: a platform event handler for the tests of the user
// interface. It is the process's handler while it lives; it answers what
// the test scripts (pending events, mouse and keyboard state, the answers of
// initialize, isDoubleClick and detectDrag), counts every call, keeps the
// wait given to each tracking pass, and runs the test's code for a
// dispatched event or a tracking pass. Its run and quit return at once (the
// real quit ends the process).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gui/core/iplatformeventhandler.h"

namespace KestrovanTest {

class ScriptedEventHandler : public Kestrovan::IPlatformEventHandler {
public:
    ScriptedEventHandler() : previous(Kestrovan::peekPlatformEventHandler()) {
        Kestrovan::setPlatformEventHandler(this);
    }
    ~ScriptedEventHandler() { Kestrovan::setPlatformEventHandler(previous); }

    ScriptedEventHandler(const ScriptedEventHandler&) = delete;
    ScriptedEventHandler& operator=(const ScriptedEventHandler&) = delete;

    // Calls of each operation by name.
    int count(const std::string& operation) const {
        auto found = calls.find(operation);
        return found == calls.end() ? 0 : found->second;
    }

    // FUnknown: not counted.
    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override {
        if (iid == Kestrovan::FUnknown::iid || iid == IPlatformEventHandler::iid) {
            *obj = this;
            return Kestrovan::kResultOk;
        }
        *obj = nullptr;
        return Kestrovan::kNoInterface;
    }
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }

    bool initialize(int32 mode) override {
        note("initialize");
        initializedMode = mode;
        return initializeAnswer;
    }
    bool terminate(bool startupFailed) override {
        note("terminate");
        terminatedWithFailure = startupFailed;
        return true;
    }
    void applicationStarted(Kestrovan::UApplication* application) override {
        note("applicationStarted");
        startedApplication = application;
    }
    void run() override {
        note("run");
        if (onRun)
            onRun();
    }
    void quit() override { note("quit"); }
    void trackEvents(double wait) override {
        note("trackEvents");
        trackWaits.push_back(wait);
        if (onTrack)
            onTrack();
    }
    // Takes one pending event (when there is one) and runs onDispatch.
    void dispatchPendingEvents() override {
        note("dispatchPendingEvents");
        if (pendingEvents > 0)
            pendingEvents--;
        if (onDispatch)
            onDispatch();
    }
    int32 countPendingEvents() override {
        note("countPendingEvents");
        return pendingEvents;
    }
    bool waitForKeyRelease(uint32 key) override {
        note("waitForKeyRelease");
        releasedKey = key;
        return true;
    }
    bool isDoubleClick() override {
        note("isDoubleClick");
        return doubleClickAnswer;
    }
    bool detectDrag() override {
        note("detectDrag");
        return dragAnswer;
    }
    bool getMouseLocation(Kestrovan::Point& point) override {
        note("getMouseLocation");
        point = mouse;
        return true;
    }
    int32 setMouseLocation(const Kestrovan::Point& point) override {
        note("setMouseLocation");
        mouse = point;
        return 0;
    }
    int32 getMouseButtons() override {
        note("getMouseButtons");
        return buttons;
    }
    int32 getModifiers() override {
        note("getModifiers");
        return modifiers;
    }
    bool isUserCancelPending() override { return cancelPending; }
    bool preventDisplaySleep(bool prevent) override { return prevent; }
    void reserved() override { note("reserved"); }
    void nestIdleTimer(bool push) override {
        note(push ? "nestIdleTimer(true)" : "nestIdleTimer(false)");
        nested += push ? 1 : -1;
    }

    // The script.
    int32 pendingEvents = 0;
    int32 buttons = 0;
    int32 modifiers = 0;
    bool initializeAnswer = true;
    bool doubleClickAnswer = false;
    bool dragAnswer = false;
    bool cancelPending = false;
    Kestrovan::Point mouse;
    std::function<void()> onDispatch;
    std::function<void()> onTrack;
    std::function<void()> onRun;

    // What was seen.
    std::map<std::string, int> calls;
    std::vector<std::string> order;
    // The wait given to each tracking pass, in order.
    std::vector<double> trackWaits;
    int32 initializedMode = -1;
    bool terminatedWithFailure = false;
    Kestrovan::UApplication* startedApplication = nullptr;
    uint32 releasedKey = 0;
    int nested = 0;

private:
    void note(const std::string& operation) {
        calls[operation]++;
        order.push_back(operation);
    }

    Kestrovan::IPlatformEventHandler* previous;
};

}  // namespace KestrovanTest
