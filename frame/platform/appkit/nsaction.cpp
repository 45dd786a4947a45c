/*
 * Finds the object that should receive an action and has it perform the action. NSSendAction gets
 * the receiver from NSTargetForAction, which either tests the given target alone or searches the
 * key window, the main window and the application in that order. Both window searches share one
 * list of visited objects, so an object met in the first is not asked again in the second.
 */
#include "appkit/nsaction.h"

#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"

namespace {

NSActionTarget* answering(NSActionTarget* candidate, SEL action) {
    return candidate && candidate->respondsToSelector(action) ? candidate : nullptr;
}

// The responder chain of a window: its first responder and the responders
// after it, then the window itself and its delegate.
NSActionTarget* alongWindow(NSWindow* window, SEL action, std::vector<const void*>& seen) {
    if (!window)
        return nullptr;
    // An object is recorded even when it does not answer. Meeting it again only skips it; the walk
    // goes on to the next responder.
    auto visit = [&](const void* object, NSActionTarget* candidate) -> NSActionTarget* {
        for (const void* earlier : seen)
            if (earlier == object)
                return nullptr;
        seen.push_back(object);
        return answering(candidate, action);
    };
    for (NSResponder* responder = window->firstResponder(); responder;
         responder = responder->nextResponder()) {
        if (NSActionTarget* found = visit(responder, dynamic_cast<NSActionTarget*>(responder)))
            return found;
    }
    if (NSActionTarget* found = visit(window, dynamic_cast<NSActionTarget*>(window)))
        return found;
    if (NSWindowDelegate* delegate = window->delegate())
        if (NSActionTarget* found = visit(delegate, dynamic_cast<NSActionTarget*>(delegate)))
            return found;
    return nullptr;
}

}  // namespace

NSActionTarget* NSTargetForAction(SEL action, NSObject* target) {
    if (!action)
        return nullptr;
    // An explicit target decides alone: if it does not answer, the action does not fall back to
    // the responder chain.
    if (target)
        return answering(dynamic_cast<NSActionTarget*>(target), action);
    std::vector<const void*> seen;
    NSApplication* application = NSApp;
    if (NSActionTarget* found = alongWindow(application->keyWindow(), action, seen))
        return found;
    // When the main window is also the key window, its objects are already in seen and are passed
    // over.
    if (NSActionTarget* found = alongWindow(application->mainWindow(), action, seen))
        return found;
    if (NSActionTarget* found = answering(dynamic_cast<NSActionTarget*>(application), action))
        return found;
    if (NSApplicationDelegate* delegate = application->delegate())
        return answering(dynamic_cast<NSActionTarget*>(delegate), action);
    return nullptr;
}

bool NSSendAction(SEL action, NSObject* target, NSObject* sender) {
    NSActionTarget* receiver = NSTargetForAction(action, target);
    return receiver && receiver->tryToPerform(action, sender);
}
