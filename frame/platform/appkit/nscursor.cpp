/*
 * Keeps three pieces of process-wide state: the current cursor, a count of hides not yet undone,
 * and a table of deferred performs. Changes to the first two are passed to the window back end.
 * System cursors are made when first asked for and then shared, while an image cursor holds a
 * reference on its picture. A deferred perform holds a reference on its target, given back either
 * after the action has run or by a cancel, whichever comes first.
 */
#include "appkit/nscursor.h"

#include <map>
#include <memory>

#include "appkit/nsbackend.h"
#include "appkit/nsrunloop.h"

namespace {

NSCursor*& current() {
    static NSCursor* cursor = nullptr;
    return cursor;
}

int& hides() {
    static int count = 0;
    return count;
}

// Deferred performs by target: their run-loop tokens.
std::multimap<NSObject*, uint64_t>& performs() {
    static std::multimap<NSObject*, uint64_t> pending;
    return pending;
}

}  // namespace

NSCursor::NSCursor(NSImage* image, NSPoint hotSpot) : picture(image), spot(hotSpot) {
    if (picture)
        picture->retain();
}

NSCursor::~NSCursor() {
    if (picture)
        picture->release();
}

NSCursor* NSCursor::shared(Shape shape) {
    // The shared cursors live as long as the process: the table is never
    // destroyed, so no exit handler frees a cursor still in use.
    static auto* cursors = new std::map<Shape, NSCursor*>;
    // The lookup inserts a null for a shape not seen before, and the reference lets the new cursor
    // go straight into the table.
    NSCursor*& cursor = (*cursors)[shape];
    if (!cursor)
        cursor = new NSCursor(shape);
    return cursor;
}

NSCursor* NSCursor::arrowCursor() {
    return shared(Shape::Arrow);
}
NSCursor* NSCursor::IBeamCursor() {
    return shared(Shape::IBeam);
}
NSCursor* NSCursor::crosshairCursor() {
    return shared(Shape::Crosshair);
}
NSCursor* NSCursor::pointingHandCursor() {
    return shared(Shape::PointingHand);
}
NSCursor* NSCursor::openHandCursor() {
    return shared(Shape::OpenHand);
}
NSCursor* NSCursor::resizeLeftRightCursor() {
    return shared(Shape::ResizeLeftRight);
}
NSCursor* NSCursor::resizeUpDownCursor() {
    return shared(Shape::ResizeUpDown);
}

void NSCursor::set() {
    // Retaining before the release keeps the cursor alive when it is already the current one.
    retain();
    if (current())
        current()->release();
    current() = this;
    NSGetWindowBackend()->cursorChanged(this);
}

NSCursor* NSCursor::currentCursor() {
    return current();
}

// Only the step from 0 to 1 reaches the back end: after two hides, one unhide leaves the count at
// 1 and the pointer stays hidden.
void NSCursor::hide() {
    if (hides()++ == 0)
        NSGetWindowBackend()->cursorVisibilityChanged(false);
}

void NSCursor::unhide() {
    // An unhide without a matching hide is ignored, so the count cannot go below 0 and swallow a
    // later hide.
    if (hides() == 0)
        return;
    if (--hides() == 0)
        NSGetWindowBackend()->cursorVisibilityChanged(true);
}

int NSCursor::hiddenCount() {
    return hides();
}

std::vector<uint32_t> NSCursor::imagePixels(int& width, int& height) const {
    width = height = 0;
    if (!picture || !picture->CGImage())
        return {};
    width = int(picture->size().width);
    height = int(picture->size().height);
    // A side under one point truncates to 0. It must stop here, because argbPixels takes a 0 as a
    // request for the picture's own size.
    if (width <= 0 || height <= 0)
        return {};
    return picture->argbPixels(width, height, true);
}

void NSPerformAfterDelay(NSObject* target, std::function<void()> action, NSTimeInterval delay) {
    if (!target)
        return;
    target->retain();
    // The token is known only once performAfterDelay returns, after the closure has been built, so
    // both share it through a pointer.
    auto token = std::make_shared<uint64_t>(0);
    *token = NSRunLoop::currentRunLoop()->performAfterDelay(
        [target, action = std::move(action), token] {
            // The entry leaves the table before the action runs, so a cancel made inside the
            // action does not find it and release the target a second time.
            auto range = performs().equal_range(target);
            for (auto it = range.first; it != range.second; ++it)
                if (it->second == *token) {
                    performs().erase(it);
                    break;
                }
            action();
            target->release();
        },
        delay, {NSDefaultRunLoopMode, NSModalPanelRunLoopMode, NSEventTrackingRunLoopMode});
    performs().emplace(target, *token);
}

void NSCancelPreviousPerformRequests(NSObject* target) {
    auto range = performs().equal_range(target);
    // The tokens are copied and the entries erased first, so nothing set off by a release can
    // disturb the range being walked.
    std::vector<uint64_t> tokens;
    for (auto it = range.first; it != range.second; ++it) tokens.push_back(it->second);
    performs().erase(range.first, range.second);
    for (uint64_t token : tokens) {
        NSRunLoop::currentRunLoop()->cancelPerform(token);
        target->release();
    }
}
