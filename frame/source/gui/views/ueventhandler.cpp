/*
 * Passes window, mouse and key events on to a list of registered handlers. Every event goes
 * through askEveryHandler, which calls the handlers in list order and merges their answers, so a
 * handler that consumes an event does not keep it from those after it. The list holds plain
 * pointers and never deletes the handlers.
 */
#include "gui/views/ueventhandler.h"

namespace Kestrovan {

namespace {

// Calls the operation on every handler of the dispatcher, reading the count
// again before each step; true when any handler answered true.
template <class Call>
bool askEveryHandler(TArray<IEventHandler*>& handlers, Call call) {
    bool consumed = false;
    for (int32 i = 0; i < handlers.getCount(); i++) {
        if (IEventHandler* handler = *handlers.at(i))
            consumed = call(handler) || consumed;
    }
    return consumed;
}

}  // namespace

UEventHandler::UEventHandler() : handlers(0, 10) {}

UEventHandler::~UEventHandler() {
    // Only the dispatcher that is the global one clears the pointer, so the end of a clone leaves
    // it valid.
    if (global == this)
        global = nullptr;
}

UEventHandler* UEventHandler::clone() const {
    auto* copy = new UEventHandler;
    // Copies the pointers, not the handlers: both dispatchers then call the same objects, while
    // later additions and removals affect only one list.
    copy->handlers.addAll(handlers);
    return copy;
}

// Answers 1 when the handler was passed to the list and 0 for null. No reference is added, so a
// handler must be removed before it ends.
int32 UEventHandler::addHandler(IEventHandler* handler) {
    if (!handler)
        return 0;
    handlers.add(handler);
    return 1;
}

int32 UEventHandler::removeHandler(IEventHandler* handler) {
    // The answer is 0 whether or not the handler was in the list.
    handlers.remove(handler);
    return 0;
}

bool UEventHandler::onMouseDown(UWindow* window, int16 buttons) {
    return askEveryHandler(handlers,
                           [&](IEventHandler* h) { return h->onMouseDown(window, buttons); });
}

bool UEventHandler::onMouseUp(UWindow* window, int16 buttons) {
    return askEveryHandler(handlers,
                           [&](IEventHandler* h) { return h->onMouseUp(window, buttons); });
}

bool UEventHandler::onMouseMove(UWindow* window) {
    return askEveryHandler(handlers, [&](IEventHandler* h) { return h->onMouseMove(window); });
}

bool UEventHandler::onKeyDown(UKeyCode key) {
    return askEveryHandler(handlers, [&](IEventHandler* h) { return h->onKeyDown(key); });
}

bool UEventHandler::onKeyUp(UKeyCode key) {
    return askEveryHandler(handlers, [&](IEventHandler* h) { return h->onKeyUp(key); });
}

void UEventHandler::onWindowMoved(UWindow* window) {
    // The lambda returns false only because askEveryHandler needs a bool to merge; the result is
    // dropped.
    askEveryHandler(handlers, [&](IEventHandler* h) {
        h->onWindowMoved(window);
        return false;
    });
}

void UEventHandler::onWindowSized(UWindow* window) {
    askEveryHandler(handlers, [&](IEventHandler* h) {
        h->onWindowSized(window);
        return false;
    });
}

}  // namespace Kestrovan
