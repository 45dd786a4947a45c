/*
 * Checks how a UEventHandler passes window, mouse and key events to a list of handlers and
 * combines their answers. Handlers that write to one shared log stand in for real ones, so the log
 * shows who was asked, in what order and with which arguments. A table of the five calls that
 * return a result lets the same checks run over each of them, while moves and sizes are checked
 * apart because they return nothing. The later tests cover changes to the list, also in the middle
 * of a call, then cloning and the global dispatcher.
 */
#include "gui/views/ueventhandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

// Writes each call with its arguments to a shared log and answers as told.
class LoggingHandler : public IEventHandler {
public:
    LoggingHandler(std::string name, std::vector<std::string>& log, bool consumes = false)
        : name(std::move(name)), log(log), consumes(consumes) {}

    bool onMouseDown(UWindow* window, int16 buttons) override {
        return note("mouseDown", window, buttons);
    }
    bool onMouseUp(UWindow* window, int16 buttons) override {
        return note("mouseUp", window, buttons);
    }
    bool onMouseMove(UWindow* window) override { return note("mouseMove", window, 0); }
    bool onKeyDown(UKeyCode key) override { return noteKey("keyDown", key); }
    bool onKeyUp(UKeyCode key) override { return noteKey("keyUp", key); }
    void onWindowMoved(UWindow* window) override { note("moved", window, 0); }
    void onWindowSized(UWindow* window) override { note("sized", window, 0); }

    // A null window and a zero button mask leave no trace in the entry: mouseMove(nullptr) on "a"
    // logs just "a mouseMove", while mouseDown with a window and 4 logs "a mouseDown window 4".
    bool note(const char* what, UWindow* window, int16 buttons) {
        log.push_back(name + " " + what + (window ? " window" : "") +
                      (buttons ? " " + std::to_string(buttons) : ""));
        // The hook runs after the entry is logged and before the answer goes back, so it can
        // change the dispatcher's list while the dispatcher is still walking it. Key calls go
        // through noteKey(), which has no hook.
        if (onCall)
            onCall();
        return consumes;
    }
    bool noteKey(const char* what, UKeyCode key) {
        log.push_back(name + " " + what + " " + std::to_string(key.toInt()));
        return consumes;
    }

    std::string name;
    // Held by reference, so the log must outlive the handler. Sharing one log between handlers is
    // what makes the order across them visible.
    std::vector<std::string>& log;
    bool consumes;
    std::function<void()> onCall;
};

// The five calls with a result, each made on a dispatcher.
struct Call {
    const char* name;
    std::function<bool(UEventHandler&, UWindow*)> make;
};
// The index matters: the expected logs in the order test are listed in the same sequence, so a
// call added or moved here needs its row there.
const Call kCalls[] = {
    {"mouseDown", [](UEventHandler& h, UWindow* w) { return h.onMouseDown(w, 4); }},
    {"mouseUp", [](UEventHandler& h, UWindow* w) { return h.onMouseUp(w, 1); }},
    {"mouseMove", [](UEventHandler& h, UWindow* w) { return h.onMouseMove(w); }},
    {"keyDown", [](UEventHandler& h, UWindow*) { return h.onKeyDown(UKeyCode(u'N', 0, 4)); }},
    {"keyUp", [](UEventHandler& h, UWindow*) { return h.onKeyUp(UKeyCode(0, 6, 0)); }},
};

}  // namespace

TEST(UEventHandler, AnEmptyDispatcherConsumesNothing) {
    UEventHandler dispatcher;
    UWindow window(URect(0, 0, 10, 10));
    for (const Call& call : kCalls) EXPECT_FALSE(call.make(dispatcher, &window)) << call.name;
    dispatcher.onWindowMoved(&window);
    dispatcher.onWindowSized(&window);
}

TEST(UEventHandler, AsksEveryHandlerInOrderAndAnswersWhetherAnyConsumed) {
    UWindow window(URect(0, 0, 10, 10));
    // The figures for keys are the packed form from toInt(): 'N' is 78 and modifier 4 sits 24 bits
    // up, so 67108864 + 78 = 67108942. Virtual key 6 sits 16 bits up, giving 393216.
    const std::vector<std::string> expected[] = {
        {"a mouseDown window 4", "b mouseDown window 4", "c mouseDown window 4"},
        {"a mouseUp window 1", "b mouseUp window 1", "c mouseUp window 1"},
        {"a mouseMove window", "b mouseMove window", "c mouseMove window"},
        {"a keyDown 67108942", "b keyDown 67108942", "c keyDown 67108942"},
        {"a keyUp 393216", "b keyUp 393216", "c keyUp 393216"},
    };
    // Which handler consumes: none, the first, the last.
    for (int consumer : {-1, 0, 2}) {
        for (size_t i = 0; i < std::size(kCalls); i++) {
            SCOPED_TRACE(std::string(kCalls[i].name) + " consumer " + std::to_string(consumer));
            std::vector<std::string> log;
            // Handlers, log and dispatcher are made anew for each combination, so no entry or
            // registration carries over to the next call.
            LoggingHandler a("a", log, consumer == 0);
            LoggingHandler b("b", log);
            LoggingHandler c("c", log, consumer == 2);
            UEventHandler dispatcher;
            EXPECT_EQ(1, dispatcher.addHandler(&a));
            dispatcher.addHandler(&b);
            dispatcher.addHandler(&c);
            // A result of true must not cut the round short: with consumer 0 the first handler
            // consumes and b and c still appear in the log.
            EXPECT_EQ(consumer >= 0, kCalls[i].make(dispatcher, &window));
            EXPECT_EQ(expected[i], log) << "every handler is asked, in the order added";
        }
    }
}

TEST(UEventHandler, WindowMovesAndSizesReachEveryHandler) {
    std::vector<std::string> log;
    // Both handlers consume, yet both get each notice, since these calls have no result that could
    // stop or change the round.
    LoggingHandler a("a", log, true);
    LoggingHandler b("b", log, true);
    UEventHandler dispatcher;
    dispatcher.addHandler(&a);
    dispatcher.addHandler(&b);
    UWindow window(URect(0, 0, 10, 10));
    dispatcher.onWindowMoved(&window);
    dispatcher.onWindowSized(&window);
    EXPECT_EQ((std::vector<std::string>{"a moved window", "b moved window", "a sized window",
                                        "b sized window"}),
              log);
}

TEST(UEventHandler, KeepsItsListAsAddedAndRemoved) {
    std::vector<std::string> log;
    LoggingHandler a("a", log);
    LoggingHandler b("b", log);
    LoggingHandler never("never", log);
    UEventHandler dispatcher;
    dispatcher.addHandler(&a);
    dispatcher.addHandler(&b);
    // The same handler may be listed twice and is then asked twice, which is why the count below
    // is 3 and "a" shows up at both ends of the log.
    dispatcher.addHandler(&a);
    EXPECT_EQ(0, dispatcher.addHandler(nullptr)) << "a null handler is not added";
    EXPECT_EQ(3, dispatcher.countHandlers());

    // The answer is 0 here and also for the successful removal of a further down, so only the
    // count and the log tell whether an entry went.
    EXPECT_EQ(0, dispatcher.removeHandler(&never));
    EXPECT_EQ(3, dispatcher.countHandlers());
    dispatcher.onMouseMove(nullptr);
    EXPECT_EQ((std::vector<std::string>{"a mouseMove", "b mouseMove", "a mouseMove"}), log);

    log.clear();
    EXPECT_EQ(0, dispatcher.removeHandler(&a));
    dispatcher.onMouseMove(nullptr);
    EXPECT_EQ((std::vector<std::string>{"b mouseMove", "a mouseMove"}), log)
        << "only the first entry goes";

    UEventHandler empty;
    empty.removeHandler(&a);
    EXPECT_EQ(0, empty.countHandlers());
}

TEST(UEventHandler, AHandlerAddedOrRemovedDuringACallIsTakenIntoAccount) {
    std::vector<std::string> log;
    UEventHandler dispatcher;
    LoggingHandler late("late", log, true);
    LoggingHandler first("first", log);
    LoggingHandler second("second", log);
    first.onCall = [&] {
        // The count guard makes the hook add late just once. In the later onMouseUp round the list
        // already holds three handlers when first is asked, so nothing is added again.
        if (dispatcher.countHandlers() == 2)
            dispatcher.addHandler(&late);
    };
    dispatcher.addHandler(&first);
    dispatcher.addHandler(&second);
    // Only late consumes, so true proves that a handler appended during the round is still asked
    // in that round and that its answer counts.
    EXPECT_TRUE(dispatcher.onMouseDown(nullptr, 1));
    EXPECT_EQ(
        (std::vector<std::string>{"first mouseDown 1", "second mouseDown 1", "late mouseDown 1"}),
        log);

    log.clear();
    // second is asked before late, so the removal happens just ahead of late's turn. With late
    // gone nobody consumes, and the result turns false.
    second.onCall = [&] { dispatcher.removeHandler(&late); };
    EXPECT_FALSE(dispatcher.onMouseUp(nullptr, 1)) << "the removed handler is not asked";
    EXPECT_EQ((std::vector<std::string>{"first mouseUp 1", "second mouseUp 1"}), log);
}

TEST(UEventHandler, CloneCopiesTheList) {
    std::vector<std::string> log;
    LoggingHandler a("a", log);
    UEventHandler dispatcher;
    dispatcher.addHandler(&a);
    UEventHandler* copy = dispatcher.clone();
    EXPECT_TRUE(copy->isExactClass("UEventHandler"));
    // The clone starts with a single reference that belongs to the caller, hence the
    // dropReference() at the end.
    EXPECT_EQ(1, copy->getReferenceCount());
    // Taking a out of the original must not reach the copy: the two lists are separate, though
    // both point to the same handler object.
    dispatcher.removeHandler(&a);
    copy->onMouseMove(nullptr);
    EXPECT_EQ(std::vector<std::string>{"a mouseMove"}, log);
    copy->dropReference();
}

TEST(UEventHandler, TheGlobalDispatcherIsForgottenWhenDeleted) {
    auto* dispatcher = new UEventHandler;
    UEventHandler::setGlobal(dispatcher);
    EXPECT_EQ(dispatcher, UEventHandler::getGlobal());
    // This is the last reference: setGlobal() does not keep the dispatcher alive, and its deletion
    // has to reset the global pointer so that nobody gets a dangling one.
    dispatcher->dropReference();
    EXPECT_EQ(nullptr, UEventHandler::getGlobal());
}
