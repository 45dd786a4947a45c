/*
 * Runs one drag from its start to the drop or to leaving the window. The starting code builds a
 * pack, which makes itself current; startDrag finds that pack or makes an external one, then
 * dragMove, leaveWindow and trackDrop advance it. The state bits link the steps: askOver records
 * the target's latest answer in kDropAllowed, which the copy decision and trackDrop read, while
 * kFeedbackOn pairs each show of the feedback with one hide. The pack is a dependent of its
 * target, so a target destroyed inside a handler becomes null, and code after such calls tests it
 * again.
 */
#include "gui/views/udragpack.h"

#include "containers/cmdlinkedlist.h"
#include "gui/core/iplatformeventhandler.h"
#include "gui/core/ucontroller.h"
#include "gui/values/uconverter.h"
#include "gui/values/udataconverter.h"
#include "gui/values/ustddatapackage.h"
#include "gui/views/iplatformpasteboard.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

constexpr int32 kDestroyed = 2;
// Views with this flag are not scrolled automatically while a drag is
// over them.
constexpr uint32 kNoAutoScroll = 0x2000;

// Options and state bits have different values, so each is mapped by hand: options 0x9
// (kAllowConstraint and kAllowCopy) give state 0x2 | 0x80 = 0x82. kExternal has no option, so a
// pack set up by start never carries it.
uint32 stateOfOptions(uint16 options) {
    uint32 state = 0;
    if (options & UDragPack::kAllowConstraint)
        state |= UDragPack::kConstraintAllowed;
    if (options & UDragPack::kAllowConstraint2)
        state |= UDragPack::kConstraintAllowed2;
    if (options & UDragPack::kAlwaysConstrain)
        state |= UDragPack::kConstrainAlways;
    if (options & UDragPack::kAllowCopy)
        state |= UDragPack::kCopyAllowed;
    return state;
}

int32 abs32(int32 v) {
    return v < 0 ? -v : v;
}

}  // namespace

UDragPack::UDragPack(FUnknown* object, UView* source, uint16 options) {
    IDataPackage* package = UStdDataPackage::create();
    package->addObject(object);
    // Stored without a further addReference; the destructor drops one reference on it.
    data = package;
    start(source, options);
}

UDragPack::UDragPack(IDataSource* newData, UView* source, uint16 options) : data(newData) {
    start(source, options);
}

// A pack for a drag without a source view here: sourceView stays null and the start points keep
// their defaults. kExternal makes dragMove count each permitted drop as a copy, whatever the
// modifiers.
UDragPack::UDragPack(IDataSource* newData) : data(newData) {
    current = this;
    state = kExternal;
    scroller.setMargin(20);
}

void UDragPack::start(UView* source, uint16 options) {
    current = this;
    sourceView = source;
    state = stateOfOptions(options);
    // Where the press that began the drag was, not where the mouse is now;
    // without the application core's controller no press is known, and the
    // mouse's place stands for it.
    Point mouse;
    if (UController* controller = UController::peekInstance())
        controller->getMouseEventPosition(mouse);
    else if (!UDesktop::instance()->getMousePosition(mouse))
        mouse = Point();
    startScreen = mouse;
    position = UPoint(mouse.h, mouse.v);
    startLocal = mouse;
    // Without a source view startLocal stays in screen coordinates.
    if (sourceView)
        sourceView->screenToLocalPoint(startLocal);
    // imageRect is still its default here, with its corner at 0,0, so the offset equals startLocal
    // until setImageRect works it out again.
    grabOffset = Point(startLocal.h - imageRect.left, startLocal.v - imageRect.top);
    scroller.setMargin(25);
}

UDragPack::~UDragPack() {
    // Detached first, so that the target does not keep a dependent that no longer exists.
    forgetTarget();
    delete viewFeedback;
    viewFeedback = nullptr;
    if (data)
        data->dropReference();
    delete modifierCallback;
    // A later pack may have made itself current in the meantime; it must stay so.
    if (current == this)
        current = nullptr;
}

void UDragPack::objectUpdated(CmObject* changed, int32 message) {
    if (message == kDestroyed && changed && changed == target)
        forgetTarget();
    CmObject::objectUpdated(changed, message);
}

// --- Data ---------------------------------------------------------------------------------

void UDragPack::setSource(IDataSource* newData) {
    if (newData == data) {
        if (newData)
            newData->dropReference();  // the surplus reference
        return;
    }
    // The member is switched before the old data is released, so the pack does not point at
    // released data while dropReference runs.
    IDataSource* old = data;
    data = newData;
    if (old)
        old->dropReference();
}

int32 UDragPack::countObjects() {
    return data ? data->countObjects() : 0;
}

FUnknown* UDragPack::getDataAs(int32 index, const char* className) {
    FUnknown* object = data ? data->getObject(index) : nullptr;
    // With no class named, the object is returned whatever it is; getDataAsConverted answers null
    // in that case.
    if (!object || !className)
        return object;
    return objectOfClass(object, className) ? object : nullptr;
}

FUnknown* UDragPack::getDataAsConverted(int32 index, const char* className) {
    FUnknown* object = data ? data->getObject(index) : nullptr;
    if (!object || !className)
        return nullptr;
    if (FObject* own = objectOfClass(object, className)) {
        // Added so that the caller can drop the result in the same way whether it is the object
        // itself or a conversion.
        own->addReference();
        return own;
    }
    return Converter::instance()->convert(object, className);
}

bool UDragPack::setImageRect(const URect& rect) {
    imageRect = rect;
    // A press at local 30,12 with a rectangle whose corner is at 10,5 gives a grab offset of 20,7.
    grabOffset = Point(startLocal.h - rect.left, startLocal.v - rect.top);
    return true;
}

bool UDragPack::wantsCopy(int32 modifiers) {
    if (!(state & kCopyAllowed))
        return false;
    // An installed callback decides alone; kOption counts only without one. Modifiers 3 (kShift
    // and kOption) then give 3 & 2 = 2, a copy. Neither is asked when the source did not allow
    // copies.
    return modifierCallback ? modifierCallback->isCopy(modifiers) : (modifiers & kOption) != 0;
}

void UDragPack::setModifierCallback(IModifierCallback* callback) {
    // Setting the same callback again must not delete it.
    if (callback == modifierCallback)
        return;
    delete modifierCallback;
    modifierCallback = callback;
}

void UDragPack::forgetTarget() {
    if (target)
        target->detachDependent(this);
    target = nullptr;
}

void UDragPack::setTargetView(UView* view) {
    // Returning early keeps the pack from being attached twice to one view, as forgetTarget
    // detaches once.
    if (view == target)
        return;
    forgetTarget();
    target = view;
    if (target)
        target->attachDependent(this);
}

// --- Feedback -----------------------------------------------------------------------------

void UDragPack::setViewFeedback(IDragFeedback* feedback) {
    if (feedback == viewFeedback)
        return;
    IDragFeedback* old = viewFeedback;
    // The bit stays set through the exchange, even when the new feedback is null. It says that
    // feedback is wanted, not that some is installed, so one set later is shown at once.
    if (state & kFeedbackOn) {
        if (old)
            old->hide(this, target);
        delete old;
        viewFeedback = feedback;
        if (feedback)
            feedback->show(this, target);
        return;
    }
    delete old;
    viewFeedback = feedback;
}

void UDragPack::removeViewFeedback() {
    if (!viewFeedback)
        return;
    // Hides but leaves kFeedbackOn as it was. dragMove and leaveWindow clear the bit before
    // calling, so the feedback is not hidden twice.
    if (state & kFeedbackOn)
        viewFeedback->hide(this, target);
    delete viewFeedback;
    viewFeedback = nullptr;
}

void UDragPack::showViewFeedback() {
    if (state & kFeedbackOn)
        return;
    state |= kFeedbackOn;
    if (viewFeedback)
        viewFeedback->show(this, target);
}

void UDragPack::hideViewFeedback() {
    if (!(state & kFeedbackOn))
        return;
    state &= ~uint32(kFeedbackOn);
    if (viewFeedback)
        viewFeedback->hide(this, target);
}

void UDragPack::updateViewFeedback(bool show, bool scrolling) {
    if (!viewFeedback)
        return;
    // A feedback that stays visible while scrolling is only moved, after the step; the call before
    // the step does nothing for it. Other feedback is really hidden and shown again.
    if (scrolling && !viewFeedback->hidesWhileScrolling()) {
        if (show)
            viewFeedback->move(this, target, position);
        return;
    }
    if (show)
        showViewFeedback();
    else
        hideViewFeedback();
}

// --- Driving ------------------------------------------------------------------------------

void UDragPack::setModifiers(int32 modifiers) {
    // Without a platform handler the modifiers stored earlier stay in force. They are kept by
    // UController, not in the pack, and storedModifiers reads them back.
    if (modifiers == -1) {
        if (IPlatformEventHandler* handler = getPlatformEventHandler())
            UController::setKeyModifiers(uint32(handler->getModifiers()));
    } else {
        UController::setKeyModifiers(uint32(modifiers));
    }
}

int32 UDragPack::storedModifiers() {
    return int32(UController::getKeyModifiers());
}

Point UDragPack::toTarget(const Point& p) const {
    Point q(p);
    if (target)
        target->screenToLocalPoint(q);
    return q;
}

// Without a target the answer is no, and the bit is cleared like after a refusal.
bool UDragPack::askOver(const Point& p) {
    bool allowed = target && target->onDragOver(toTarget(p), this);
    if (allowed)
        state |= kDropAllowed;
    else
        state &= ~uint32(kDropAllowed);
    return allowed;
}

UDragPack* UDragPack::startDrag(IDataSource* newData, UWindow* window) {
    UDragPack* pack = current;
    if (!pack) {
        pack = new UDragPack(newData);
    } else {
        // A new pack starts with its own reference and a reused one gets another, so leaveWindow
        // has one to drop in both cases. A pack made by its starter keeps its source view, options
        // and state.
        pack->addReference();
        pack->setSource(newData);
    }
    pack->window = window;
    return pack;
}

void UDragPack::dragMove(const Point& screenPoint, int32 modifiers, bool keepScrolling) {
    setModifiers(modifiers);
    Point p(screenPoint);
    if (window) {
        // A target is kept while the point lies in its visible rectangle and it is still in this
        // window. Views are searched only when there is no target or it has just been left.
        bool search = !target;
        if (target) {
            Point local = toTarget(p);
            URect visible;
            bool inside = target->getVisibleRect(visible) && visible.containsPoint(local);
            if (!inside || target->getWindow() != window) {
                target->onDragLeave(local, this);
                updateViewFeedback(false, false);
                // updateViewFeedback returns early when no feedback is installed, so the bit can
                // still be set here; the next target must begin with it cleared.
                if (state & kFeedbackOn) {
                    if (viewFeedback)
                        viewFeedback->hide(this, target);
                    state &= ~uint32(kFeedbackOn);
                }
                removeViewFeedback();
                state &= ~uint32(kDropAllowed);
                // Comes after the hiding, which passes the target to the feedback.
                forgetTarget();
                // The held axis belongs to the movement over the source view; coming back there
                // chooses it afresh.
                state &= ~uint32(kHoldHorizontal | kHoldVertical);
                search = true;
            }
        }
        if (!search) {
            // The axis constraint, over the source view only.
            if ((state & (kConstraintAllowed | kConstraintAllowed2)) && target == sourceView) {
                bool workOut = false;
                // With kConstrainAlways the axis is chosen again at each movement. Otherwise it is
                // chosen once when the constraint begins and kept until the modifiers no longer
                // ask for it.
                if (state & kConstrainAlways) {
                    state &= ~uint32(kHoldHorizontal | kHoldVertical);
                    workOut = true;
                } else {
                    int32 held = storedModifiers();
                    bool constrained = modifierCallback ? modifierCallback->isConstrained(held)
                                                        : (held & kCommand) != 0;
                    if (!constrained)
                        state &= ~uint32(kHoldHorizontal | kHoldVertical);
                    else
                        workOut = !(state & (kHoldHorizontal | kHoldVertical));
                }
                if (workOut) {
                    UPoint mouse;
                    if (!sourceView->getMousePosition(mouse)) {
                        Point local(p);
                        sourceView->screenToLocalPoint(local);
                        mouse = UPoint(local.h, local.v);
                    }
                    int32 dx = startLocal.h - mouse.h, dy = startLocal.v - mouse.v;
                    // The larger distance from the press stays free. From 100,50 to 130,60 the
                    // distances are 30 and 10, so kHoldVertical is set and v is held. Equal
                    // distances, also no movement at all, set kHoldHorizontal.
                    state |= abs32(dx) > abs32(dy) ? kHoldVertical : kHoldHorizontal;
                }
                if (state & (kHoldHorizontal | kHoldVertical)) {
                    // Converted from the local start at each movement instead of using
                    // startScreen, so the held line follows the present place of the view's
                    // coordinates.
                    Point start(startLocal);
                    sourceView->localToScreenPoint(start);
                    if (state & kHoldHorizontal)
                        p.h = start.h;
                    else
                        p.v = start.v;
                }
            }
            // Ask the target.
            bool allowed = askOver(p);
            if (allowed) {
                if (viewFeedback && !(state & kFeedbackOn)) {
                    // Set before show, so that a feedback asking the pack for its position gets
                    // the new one.
                    position = UPoint(p.h, p.v);
                    viewFeedback->show(this, target);
                    state |= kFeedbackOn;
                } else if (viewFeedback && (p.h != position.h || p.v != position.v)) {
                    viewFeedback->move(this, target, p);
                }
            } else {
                updateViewFeedback(false, false);
            }
            // Updated only now, because the test above compares the point with the previous
            // position.
            position = UPoint(p.h, p.v);
            // Automatic scrolling.
            if (target && !(target->getFlags() & kNoAutoScroll)) {
                IPlatformEventHandler* handler = getPlatformEventHandler();
                // The target is tested on each pass, since the calls in the loop may lead to its
                // end, which objectUpdated turns into null.
                while (target && UScroller::autoScroll(scroller, target)) {
                    if (state & kDropAllowed)
                        updateViewFeedback(false, true);
                    scroller.scrollStep();
                    if (state & kDropAllowed)
                        updateViewFeedback(true, true);
                    else
                        updateViewFeedback(false, false);
                    // Without keepScrolling a call makes at most one step. Otherwise the loop goes
                    // on while a button is down and the mouse rests at the same point.
                    if (!keepScrolling || !handler || handler->getMouseButtons() == 0)
                        break;
                    position = UPoint(p.h, p.v);
                    Point now;
                    if (!handler->getMouseLocation(now) || now.h != p.h || now.v != p.v)
                        break;
                    bool was = (state & kDropAllowed) != 0;
                    // After a step other content may lie under the unmoved point, so the target is
                    // asked again and the feedback follows a changed answer.
                    bool answer = askOver(p);
                    if (answer != was)
                        updateViewFeedback(answer, false);
                    if (UController* controller = UController::peekInstance())
                        controller->processPendingEvents();
                }
            }
        } else {
            // Search a new target, the deepest view under the point first.
            Point inWindow(p);
            window->screenToLocalPoint(inWindow);
            CmDLinkedList found;
            found.setOwnership(CmContainer::kPointsOnly);
            window->collectViewsAt(inWindow, found, true, nullptr);
            position = UPoint(p.h, p.v);
            for (int32 i = found.getCount() - 1; i >= 0; i--) {
                auto* view = static_cast<UView*>(found.at(i));
                if (!view || (view->getFlags() & UView::kDisabled))
                    continue;
                // Set before onDragEnter, because toTarget converts through the target; a view
                // that declines is forgotten again and the next one is tried.
                setTargetView(view);
                if (view->onDragEnter(toTarget(p), this)) {
                    if (askOver(p))
                        updateViewFeedback(true, false);
                    // The first view to accept the entering stays the target even if it refuses a
                    // drop at this point; later movements ask it again.
                    break;
                }
                forgetTarget();
            }
        }
    }
    // The copy decision.
    if (!(state & kDropAllowed))
        return;
    if ((state & kExternal) || !target) {
        state |= kCopy;
        return;
    }
    int32 held = storedModifiers();
    bool copy = wantsCopy(held);
    // Pressing a key can change the decision without a mouse movement: modifiers going from 0 to 2
    // set kCopy by default where copies are allowed. The feedback is then moved to the same
    // position, which gives it a chance to show the difference.
    if (copy == ((state & kCopy) != 0) && held == lastModifiers)
        return;
    if (copy)
        state |= kCopy;
    else
        state &= ~uint32(kCopy);
    lastModifiers = held;
    if (viewFeedback)
        viewFeedback->move(this, target, position);
}

void UDragPack::leaveWindow(const Point& screenPoint) {
    if (target) {
        target->onDragLeave(toTarget(screenPoint), this);
        if (state & kDropAllowed)
            updateViewFeedback(false, false);
        if (state & kFeedbackOn) {
            if (viewFeedback)
                viewFeedback->hide(this, target);
            state &= ~uint32(kFeedbackOn);
        }
        removeViewFeedback();
        forgetTarget();
    }
    // A pack that others still hold remains current with its data, and startDrag can take it into
    // another window.
    window = nullptr;
    scroller.reset();
    state &= ~uint32(kDropAllowed);
    dropReference();  // may be the last: nothing of the pack is used after it
}

int32 UDragPack::trackDrop(const Point& screenPoint, int32 modifiers) {
    setModifiers(modifiers);
    int32 result = 0;
    if ((state & kDropAllowed) && target) {
        // The feedback is taken off before the target handles the drop, while the view it was
        // shown for is still known.
        updateViewFeedback(false, false);
        result = target->onDrop(toTarget(screenPoint), this);
        dropResult = result;
        // onDrop may have ended the target, for example by closing its window, so it is tested
        // again.
        if (result && target)
            if (UWindow* targetWindow = target->getWindow())
                targetWindow->toFront();
    }
    // A target still there gets onDragLeave after its onDrop. The result is returned from the
    // local variable, because this call may release the pack.
    leaveWindow(screenPoint);
    return result;
}

bool UDragPack::startPlatformDrag(UBitmap* image, const UPoint* imageOffset) {
    if (!data || !sourceView)
        return false;
    auto* converter = new UDataConverter(data, true);
    // Released only after the converter has been built on it.
    data->dropReference();
    data = converter;  // the converter's first reference is the pack's
    // The data is already wrapped at this point, so the pack keeps the converter even when false
    // is returned.
    if (!PlatformPasteboard::startPasteboardDrag)
        return false;
    // A missing offset is passed on as null, not as 0,0, so the platform side can tell the two
    // apart.
    Point offset = imageOffset ? Point(imageOffset->h, imageOffset->v) : Point();
    return PlatformPasteboard::startPasteboardDrag(sourceView, data, image,
                                                   imageOffset ? &offset : nullptr) != 0;
}

}  // namespace Kestrovan
