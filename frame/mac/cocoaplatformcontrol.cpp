/*
 * Gives framework buttons, check boxes, scroll bars and progress bars a native AppKit control and
 * keeps the two in step. The factory makes a CocoaPlatformControl, which puts a container view
 * into the window's content view; a create method then builds the native control, and connect ties
 * it to a target object. User actions run through the target's action methods into the bound
 * UValue; changes of the value come back through valueChanged and the target's update methods.
 * setFrame clips the container to the parent's visible area, and buttons share their control size
 * through a window attribute.
 */
#include "frame/mac/cocoaplatformcontrol.h"

#include <algorithm>
#include <cmath>

#include "appkit/nsbutton.h"
#include "appkit/nsexception.h"
#include "appkit/nsfont.h"
#include "appkit/nsprogressindicator.h"
#include "appkit/nsscroller.h"
#include "appkit/nsthread.h"
#include "appkit/nswindow.h"
#include "frame/mac/autoreleasepool.h"
#include "frame/mac/carbon/carboncontrol.h"
#include "frame/mac/carbon/carbonwindow.h"
#include "frame/mac/cocoabasewindow.h"
#include "frame/mac/cocoaconversions.h"
#include "frame/mac/cocoatexteditor.h"
#include "frame/mac/cocoawindow.h"
#include "gui/controls/uscrollbar.h"
#include "gui/graphics/udibitmap.h"
#include "gui/values/uvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

using Target = DWQLCocoa1250611512_ControlTarget;

// The platform window of the control's window when it is a Cocoa window
// ("CocoaWindow") with a content view, else null.
CocoaBaseWindow* cocoaWindowOf(UView* control) {
    // A null control, or one outside a window, passes null on to ofWindow. The content view is
    // required because the container is added to it.
    CocoaWindow* cocoa = CocoaWindow::ofWindow(control ? control->getWindow() : nullptr);
    return cocoa && cocoa->getContentView() ? cocoa : nullptr;
}

// The title is widened to 16-bit characters before it is read; a null result becomes an empty
// string, so callers can pass c_str() on without a test.
std::u16string titleOf(UView* view) {
    String title(view->getTitle());
    title.widen(65001);
    const char16* chars = title.chars16();
    return chars ? std::u16string(chars) : std::u16string();
}

// The font size follows the control size, so the two must change together; setCellSize does that
// for a cell.
NSFont* fontForSize(NSUInteger size) {
    return NSFont::controlContentFontOfSize(NSFont::systemFontSizeForControlSize(size));
}

// The cell's control size and its font.
void setCellSize(NSCell* cell, NSUInteger size) {
    cell->setControlSize(size);
    cell->setFont(fontForSize(size));
}

// A null view is of no class, so the callers below need no null test of their own.
bool isKind(UView* view, const char* name) {
    return view && view->isOfClass(name, true);
}

// The framework control with its bound value, when it is of the class.
UValue* boundValue(UPlatformControl* control, const char* className) {
    // The class test also guards the static_cast to UScrollBar that the scroller methods make
    // afterwards. The value itself may be null, which those methods test.
    if (!isKind(control, className))
        return nullptr;
    return control->getValue();
}

}  // namespace

}  // namespace Kestrovan

using namespace Kestrovan;

// --- Control target ------------------------------------------------------------------

bool DWQLCocoa1250611512_ControlTarget::respondsToSelector(SEL selector) const {
    // These are the same seven selectors that tryToPerform dispatches; one added there must be
    // added here too.
    for (SEL known : {kButtonAction, kCheckboxAction, kScrollerAction, kProgressAction,
                      kButtonUpdate, kScrollerUpdate, kProgressUpdate})
        if (NSEqualSelectors(selector, known))
            return true;
    return false;
}

// Serves both directions: the action selectors are set on native controls, the update selectors
// are performed by connect and valueChanged. True means that the selector is known, even if its
// method returned early for want of a value or a matching sender.
bool DWQLCocoa1250611512_ControlTarget::tryToPerform(SEL selector, NSObject* sender) {
    if (NSEqualSelectors(selector, kButtonAction))
        buttonAction(sender);
    else if (NSEqualSelectors(selector, kCheckboxAction))
        checkboxAction(sender);
    else if (NSEqualSelectors(selector, kScrollerAction))
        scrollerAction(sender);
    else if (NSEqualSelectors(selector, kProgressAction))
        progressAction(sender);
    else if (NSEqualSelectors(selector, kButtonUpdate))
        buttonUpdate(sender);
    else if (NSEqualSelectors(selector, kScrollerUpdate))
        scrollerUpdate(sender);
    else if (NSEqualSelectors(selector, kProgressUpdate))
        progressUpdate(sender);
    else
        return false;
    return true;
}

// Used for push buttons, check boxes and radio buttons alike. Any value other than 0 shows as on.
// The Return key is set here as well, which is why a change of the default button runs the same
// update.
void DWQLCocoa1250611512_ControlTarget::buttonUpdate(NSObject* sender) {
    UValue* value = boundValue(target, "UPlatformControl");
    auto* button = dynamic_cast<NSButton*>(sender);
    if (!value || !button)
        return;
    button->setState(value->getValue() != 0 ? 1 : 0);
    button->setKeyEquivalent(target->isDefault() ? u"\r" : u"");
}

void DWQLCocoa1250611512_ControlTarget::scrollerUpdate(NSObject* sender) {
    UValue* value = boundValue(target, "UScrollBar");
    auto* scroller = dynamic_cast<NSScroller*>(sender);
    if (!value || !scroller)
        return;
    auto* bar = static_cast<UScrollBar*>(target);
    // In 64 bits: a range may span most of the int32 numbers.
    const int64 pos = value->getValue();
    // Both numbers below are fractions. With minimum 0, span 100, page size 25 and value 50, the
    // knob stands at 50 / 100 = 0.5 and covers 25 / 125 = 0.2 of the track.
    const int64 minimum = value->getMin();
    const int64 range = value->getSpan();
    const int64 size = bar->getPageSize();
    // A span of 0 leaves nothing to scroll and would divide by zero, so the scroller is only
    // disabled and keeps its old knob.
    if (range == 0) {
        scroller->setEnabled(false);
    } else {
        scroller->setFloatValue(float(double(pos - minimum) / double(range)),
                                float(double(size) / double(range + size)));
        scroller->setEnabled(true);
    }
    scroller->setNeedsDisplay(true);
}

void DWQLCocoa1250611512_ControlTarget::progressUpdate(NSObject* sender) {
    UValue* value = boundValue(target, "UPlatformProgressBar");
    auto* indicator = dynamic_cast<NSProgressIndicator*>(sender);
    if (!value || !indicator)
        return;
    // Style bit 4 selects the indeterminate bar, which is animated; without it the bar shows the
    // value. The style is read at each update, so a changed style takes effect with the next one.
    if (target->getStyle() & 4) {
        indicator->startAnimation(nullptr);
        indicator->setIndeterminate(true);
    } else {
        indicator->stopAnimation(nullptr);
        indicator->setIndeterminate(false);
    }
    // An empty range counts as 0 instead of being normalised. The result fits the 0 to 1 limits
    // set in createProgressBar.
    double normalised = value->getMax() == value->getMin() ? 0.0 : value->getNormalized();
    indicator->setDoubleValue(normalised);
    indicator->setNeedsDisplay(true);
}

void DWQLCocoa1250611512_ControlTarget::buttonAction(NSObject*) {
    UValue* value = boundValue(target, "UPlatformControl");
    if (!value)
        return;
    // Focus moves to the control before the value is performed, so whatever the value triggers
    // already finds this control focused.
    UDesktop::instance()->setFocusView(target);
    value->setValueAndPerform(value->getMax());
}

void DWQLCocoa1250611512_ControlTarget::checkboxAction(NSObject* sender) {
    UValue* value = boundValue(target, "UPlatformControl");
    auto* button = dynamic_cast<NSButton*>(sender);
    if (!value || !button)
        return;
    UDesktop::instance()->setFocusView(target);
    // AppKit has already switched the button's state when the action arrives, so the new state is
    // read from the button. On gives the maximum; off or mixed gives the minimum.
    value->setValueAndPerform(button->integerValue() == 1 ? value->getMax() : value->getMin());
}

void DWQLCocoa1250611512_ControlTarget::scrollerAction(NSObject* sender) {
    UValue* value = boundValue(target, "UScrollBar");
    auto* scroller = dynamic_cast<NSScroller*>(sender);
    if (!value || !scroller)
        return;
    auto* bar = static_cast<UScrollBar*>(target);
    // In 64 bits: a step beyond the int32 numbers stops at their end, and
    // the value keeps itself within its range.
    const int32 old = value->getValue();
    // Works from the value held by the framework, not from the knob: page and line clicks are
    // steps from it, and only a knob drag reads the scroller's own position.
    int64 pos = old;
    switch (scroller->hitPart()) {
        case NSScrollerDecrementPage:
            pos -= bar->getPageStep();
            break;
        case NSScrollerIncrementPage:
            pos += bar->getPageStep();
            break;
        case NSScrollerDecrementLine:
            pos -= bar->getLineStep();
            break;
        case NSScrollerIncrementLine:
            pos += bar->getLineStep();
            break;
        case NSScrollerKnob: {
            // The knob's place over the range from the minimum, in 32-bit
            // floats, cut towards zero.
            const float knob =
                scroller->floatValue() * float(value->getSpan()) + float(value->getMin());
            // Converting a NaN or an infinity to an integer is undefined, so such a knob position
            // leaves the value as it was.
            if (std::isfinite(knob))
                pos = int64(knob);
            break;
        }
        default:
            break;
    }
    // Clamped before the narrowing to int32: an old value of 2147483640 with a page step of 100
    // ends at 2147483647 instead of wrapping to a negative number.
    pos = std::clamp<int64>(pos, INT32_MIN, INT32_MAX);
    if (pos != old)
        value->setValueAndPerform(int32(pos));
    // Runs even when the value did not change, to put the knob where the value is. With minimum 10
    // and span 100, a knob dragged to 0.456 gives 55.6, cut to 55, and the knob then moves to
    // 0.45.
    scrollerUpdate(scroller);
}

// --- Button container ----------------------------------------------------------------

DWQLCocoa1250611512_ButtonWrapView::DWQLCocoa1250611512_ButtonWrapView(NSRect frame,
                                                                       UPlatformControl* button)
    : NSView(frame), button(button) {}

DWQLCocoa1250611512_ButtonWrapView::~DWQLCocoa1250611512_ButtonWrapView() {
    // The lock keeps the bitmap from being dropped while drawSnapshot on another thread is still
    // using it.
    std::lock_guard<std::mutex> hold(snapshotLock);
    if (background)
        background->dropReference();
    background = nullptr;
}

void DWQLCocoa1250611512_ButtonWrapView::takeSnapshot() {
    // The new picture is made before the lock is taken, so a thread that draws waits only for the
    // exchange of the pointers. Without a button the old picture is simply cleared.
    UBitmap* made = button ? button->createSnapshot(true, 1.0f, 1.0f) : nullptr;
    UBitmap* old = nullptr;
    {
        std::lock_guard<std::mutex> hold(snapshotLock);
        old = background;
        background = made;
    }
    // This view owns one reference to its picture. The old one is given up outside the lock, when
    // no drawing can reach it any more.
    if (old)
        old->dropReference();
}

bool DWQLCocoa1250611512_ButtonWrapView::hasSnapshot() {
    std::lock_guard<std::mutex> hold(snapshotLock);
    return background != nullptr;
}

void DWQLCocoa1250611512_ButtonWrapView::drawSnapshot(CGContextRef context) {
    if (!context || !button)
        return;
    // Held during the whole drawing, not just while the pointer is read: takeSnapshot could
    // otherwise drop the bitmap in the middle of it.
    std::lock_guard<std::mutex> hold(snapshotLock);
    if (!background)
        return;
    if (CGImageRef image = background->getCGImage()) {
        CGContextDrawImage(context, CGRectMake(0, 0, button->getWidth(), button->getHeight()),
                           image);
        // The image reference obtained above belongs to this method; the bitmap stays with the
        // view.
        CGImageRelease(image);
    }
}

void DWQLCocoa1250611512_ButtonWrapView::drawRect(NSRect) {
    // The main thread paints nothing here, it only renews the picture. Drawing on another thread
    // paints the last picture taken, or nothing if there is none yet, and so does not call into
    // the framework control to render it.
    if (NSThread::isMainThread()) {
        takeSnapshot();
        return;
    }
    NSGraphicsContext* current = NSGraphicsContext::currentContext();
    drawSnapshot(current ? current->graphicsPort() : nullptr);
}

namespace Kestrovan {

// --- The native control object ---------------------------------------------------------

CocoaPlatformControl::CocoaPlatformControl(UPlatformControl* control, const URect& rect)
    : control(control) {
    // Without a Cocoa window there is no container. The create methods can still build a native
    // control then, but connect leaves it unattached and without a target.
    CocoaBaseWindow* window = cocoaWindowOf(control);
    if (!window)
        return;
    NSRect frame = CGRectMake(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    // Buttons get the container that can draw a snapshot of the framework control behind them; the
    // other kinds need only a plain view.
    if (isKind(control, "UTextButton"))
        container = new DWQLCocoa1250611512_ButtonWrapView(frame, control);
    else
        container = new NSView(frame);
    // The superview keeps its own reference. The one from new stays with this object until the
    // destructor.
    window->getContentView()->addSubview(container);
}

CocoaPlatformControl::~CocoaPlatformControl() {
    // Children go first, then the container, then the target. A native control does not retain its
    // target, so the target has to outlive it.
    AutoreleasePool pool;
    if (nativeControl) {
        nativeControl->removeFromSuperview();
        nativeControl->release();
        nativeControl = nullptr;
    }
    if (container) {
        container->removeFromSuperview();
        container->release();
        container = nullptr;
    }
    if (controlTarget) {
        controlTarget->release();
        controlTarget = nullptr;
    }
}

int32 CocoaPlatformControl::getInterface(const FUID& iid, void** obj) {
    if (iid == IPlatformControl::iid) {
        // The caller receives a reference of its own and has to drop it.
        addReference();
        *obj = static_cast<IPlatformControl*>(this);
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

// The control's own origin mapped to the window, which is the coordinate system of the container.
// The control must not be null; the create methods make sure of that with their class test.
Point CocoaPlatformControl::topLeftInWindow() const {
    Point p(0, 0);
    control->localToWindowPoint(p);
    return p;
}

void CocoaPlatformControl::placeContainer(const Point& p, int32 w, int32 h) {
    NSSend(container, &NSView::setFrame, CGRectMake(p.h, p.v, w, h));
}

void CocoaPlatformControl::applyCellSize(NSUInteger size) {
    if (auto* button = dynamic_cast<NSButton*>(nativeControl))
        setCellSize(button->cell(), size);
}

void CocoaPlatformControl::createCheckBox(bool radio) {
    if (!isKind(control, radio ? "UPlatformRadioButton" : "UPlatformCheckBox"))
        return;
    // The steps shared by the create methods: build the native control at the container's origin,
    // place the container in the window, set the frame, and connect last, so that the first update
    // meets a finished control.
    Point p = topLeftInWindow();
    int32 w = control->getWidth(), h = control->getHeight();
    auto* button = new NSButton(CGRectMake(0, 0, w, h));
    nativeControl = button;
    applyCellSize(NSSmallControlSize);
    setTitle(titleOf(control).c_str());
    if (container)
        placeContainer(p, w, h);
    button->setEnabled(true);
    setFrame(URect(p.h, p.v, p.h + w, p.v + h));
    button->setButtonType(radio ? NSRadioButton : NSSwitchButton);
    button->setBezelStyle(NSSmallSquareBezelStyle);
    button->setBordered(false);
    connect(Target::kCheckboxAction, Target::kButtonUpdate);
}

void CocoaPlatformControl::createPushButton() {
    if (!isKind(control, "UTextButton"))
        return;
    Point p = topLeftInWindow();
    int32 w = control->getWidth(), h = control->getHeight();
    // A help button is also a UTextButton, so it comes through here. It has a fixed size of 25 by
    // 25 and no title, whatever the framework control says.
    bool help = isKind(control, "UHelpButton");
    auto* button = new NSButton(help ? CGRectMake(0, 0, 25, 25) : CGRectMake(0, 0, w, h));
    nativeControl = button;
    if (container)
        placeContainer(p, w, h);
    button->setEnabled(true);
    if (help) {
        button->setTitle(u"");
        button->setButtonType(NSMomentaryPushInButton);
        button->setBezelStyle(NSHelpButtonBezelStyle);
        setFrame(URect(p.h, p.v, p.h + 25, p.v + 25));
    } else {
        setTitle(titleOf(control).c_str());
        setFrame(URect(p.h, p.v, p.h + w, p.v + h));
        button->setButtonType(NSMomentaryLightButton);
        UWindow* window = control->getWindow();
        // Without a window the type is -1, which matches neither kind and gives the rounded style.
        int32 type = window ? window->getWindowType() : -1;
        button->setBezelStyle(type == UWindow::kPanel || type == UWindow::kPopup
                                  ? NSTexturedRoundedBezelStyle
                                  : NSRoundedBezelStyle);
        applyCellSize(NSSmallControlSize);
    }
    button->setBordered(true);
    connect(Target::kButtonAction, Target::kButtonUpdate);
}

void CocoaPlatformControl::createScrollBar() {
    if (!isKind(control, "UScrollBar"))
        return;
    Point p = topLeftInWindow();
    int32 w = control->getWidth(), h = control->getHeight();
    auto* scroller = new NSScroller(CGRectMake(0, 0, w, h));
    nativeControl = scroller;
    if (container)
        placeContainer(p, w, h);
    // Only a starting state: the update run by connect disables the scroller again when the
    // value's span is 0.
    scroller->setEnabled(true);
    setFrame(URect(p.h, p.v, p.h + w, p.v + h));
    connect(Target::kScrollerAction, Target::kScrollerUpdate);
}

void CocoaPlatformControl::createProgressBar() {
    if (!isKind(control, "UPlatformProgressBar"))
        return;
    Point p = topLeftInWindow();
    int32 w = control->getWidth(), h = control->getHeight();
    auto* indicator = new NSProgressIndicator(CGRectMake(0, 0, w, h));
    nativeControl = indicator;
    setTitle(titleOf(control).c_str());
    if (container)
        placeContainer(p, w, h);
    setFrame(URect(p.h, p.v, p.h + w, p.v + h));
    indicator->setMinValue(0.0);
    indicator->setMaxValue(1.0);
    indicator->setIndeterminate((control->getStyle() & 4) != 0);
    // No action, since the bar only displays. Progress reaches it through valueChanged.
    connect(nullptr, Target::kProgressUpdate);
}

void CocoaPlatformControl::connect(SEL action, SEL update) {
    if (!nativeControl || !container || !control)
        return;
    // One target per native control, owned here. Each create method calls connect once; a second
    // call would lose the first target without releasing it.
    controlTarget = new DWQLCocoa1250611512_ControlTarget(control);
    updateSelector = update;
    if (action) {
        if (auto* native = dynamic_cast<NSControl*>(nativeControl)) {
            native->setAction(action);
            native->setTarget(controlTarget);
        }
    }
    container->addSubview(nativeControl);
    // Shows the present value at once; otherwise the control would keep its native defaults until
    // the value next changed.
    if (updateSelector)
        controlTarget->tryToPerform(updateSelector, nativeControl);
}

void CocoaPlatformControl::setTitle(const char16* title) {
    if (!title)
        return;
    if (auto* button = dynamic_cast<NSButton*>(nativeControl))
        button->setTitle(title);
}

void CocoaPlatformControl::setEnabled(bool enabled) {
    // A progress indicator is not an NSControl, so it is passed over here.
    if (auto* native = dynamic_cast<NSControl*>(nativeControl))
        native->setEnabled(enabled);
}

// The argument is not used: the update method reads the value bound to the control. Before connect
// has run, or when it gave up, nothing happens.
void CocoaPlatformControl::valueChanged(UValue*) {
    if (controlTarget && updateSelector)
        controlTarget->tryToPerform(updateSelector, nativeControl);
}

void CocoaPlatformControl::defaultChanged() {
    valueChanged(nullptr);
}

void CocoaPlatformControl::setFrame(const URect& rect) {
    if (!control || !container)
        return;
    URect r(rect);
    // Forces the fixed help button size here too, so that a later layout cannot stretch it.
    if (isKind(control, "UHelpButton")) {
        r.right = r.left + 25;
        r.bottom = r.top + 25;
    }
    URect visible;
    UView* parent = control->getParent();
    // The rectangle arrives in window coordinates, the visible rectangle in the parent's own. The
    // corner is the visible area's top left in the window and links the two.
    Point corner(0, 0);
    if (parent) {
        parent->getVisibleRect(visible);
        corner = Point(visible.left, visible.top);
        parent->localToWindowPoint(corner);
    } else {
        // With no parent the rectangle is its own visible area, so the steps below leave it uncut.
        visible = r;
        visible.offset(-r.left, -r.top);
        corner = Point(r.left, r.top);
    }
    // For example, a parent at (20, 30) in the window shows 0, 0 to 100, 100. A control at 100, 40
    // to 140, 60 becomes 80, 10 to 120, 30, is cut to 80, 10 to 100, 30 and moves back to 100, 40
    // to 120, 60: 20 of its 40 units remain.
    URect q(r);
    q.offset(-corner.h, -corner.v);
    q.intersect(visible);
    q.offset(corner.h, corner.v);
    // A control wholly outside the visible area can leave a reversed rectangle; it becomes an
    // empty container, not one of negative size.
    int32 qw = std::max<int32>(0, q.right - q.left), qh = std::max<int32>(0, q.bottom - q.top);
    NSRect wanted = CGRectMake(q.left, q.top, qw, qh);
    NSRect now = container->frame();
    // Compared as 32-bit floats, so that tiny rounding differences do not count as a move. An
    // unchanged container ends the method here, with the native control's frame and control size
    // left alone.
    if (float(now.origin.x) == float(wanted.origin.x) &&
        float(now.origin.y) == float(wanted.origin.y) &&
        float(now.size.width) == float(wanted.size.width) &&
        float(now.size.height) == float(wanted.size.height))
        return;
    container->setFrame(wanted);
    int32 rw = r.right - r.left, rh = r.bottom - r.top;
    // The native control keeps its full size inside the cut container. A control 20 high in a
    // container of 15 gets y = 15 - 20 = -5, which lines up the top edges where y runs upwards.
    NSSend(nativeControl, &NSView::setFrame, CGRectMake(0, qh - rh, rw, rh));
    chooseControlSize();
}

void CocoaPlatformControl::invalidRect(const URect& rect) {
    NSSend(container, &NSView::setNeedsDisplayInRect,
           CGRectMake(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
}

void CocoaPlatformControl::takeFocus() {
    auto* native = dynamic_cast<NSControl*>(nativeControl);
    if (!native)
        return;
    // The focus look is set on the cell first, even if the control then refuses to become first
    // responder.
    if (NSCell* cell = native->cell())
        cell->setShowsFirstResponder(true);
    if (native->acceptsFirstResponder())
        NSSend(native->window(), &NSWindow::makeFirstResponder, native);
}

void CocoaPlatformControl::releaseFocus() {
    // Focus goes to the content view, so key events reach the framework's window again instead of
    // the native control.
    NSWindow* window = nativeControl ? nativeControl->window() : nullptr;
    NSView* content = window ? window->contentView() : nullptr;
    if (content && content->acceptsFirstResponder())
        window->makeFirstResponder(content);
}

void CocoaPlatformControl::chooseControlSize() {
    if (!nativeControl)
        return;
    auto* native = dynamic_cast<NSControl*>(nativeControl);
    NSCell* cell = native ? native->cell() : nullptr;
    UWindow* window = control ? control->getWindow() : nullptr;
    if (cell) {
        // The size recorded by an earlier control of the window wins, without measuring, so that
        // its buttons look alike. A later control is therefore not shrunk further, even if its
        // title does not fit.
        if (window && window->indexOf(kControlSizeAttribute) >= 0) {
            auto* record = window->find(kControlSizeAttribute);
            setCellSize(cell, NSUInteger(record->getInt64()));
            return;
        }
        // Larger numbers mean smaller controls. The size goes down one step at a time until the
        // cell fits its frame, and stops at the mini size even if it still does not fit.
        for (;;) {
            NSSize wanted = cell->cellSize();
            NSSize have = nativeControl->frame().size;
            if ((wanted.width > have.width || wanted.height > have.height) &&
                cell->controlSize() < NSMiniControlSize) {
                setCellSize(cell, cell->controlSize() + 1);
                continue;
            }
            break;
        }
        // The first measured control settles the size for the whole window. A help button is left
        // out because its fixed frame says nothing about the others.
        if (window && !isKind(control, "UHelpButton"))
            window->setInt(kControlSizeAttribute, int64(cell->controlSize()));
        return;
    }
    // Without a cell the thickness decides, that is the shorter side. If the regular scroller
    // width were 15 and the small one 11, a bar 12 thick would become small and one 10 thick mini;
    // from 15 up the size is left as it is.
    NSSize have = nativeControl->frame().size;
    CGFloat t = std::min(have.width, have.height);
    NSUInteger size = NSRegularControlSize;
    if (t < NSScroller::scrollerWidthForControlSize(NSSmallControlSize))
        size = NSMiniControlSize;
    else if (t < NSScroller::scrollerWidthForControlSize(NSRegularControlSize))
        size = NSSmallControlSize;
    else
        return;
    if (native)
        native->setControlSize(size);
    else if (auto* indicator = dynamic_cast<NSProgressIndicator*>(nativeControl))
        indicator->setControlSize(size);
}

// --- Factory and natural size -------------------------------------------------------------

IPlatformControl* createPlatformControlByClass(UPlatformControl* control, const URect* rect) {
    if (!control || !rect)
        return nullptr;
    AutoreleasePool pool;
    CocoaPlatformControl* made = nullptr;
    try {
        // The multi-line text editor places itself from the control.
        if (isKind(control, "UTextEditorView"))
            return static_cast<IPlatformControl*>(new CocoaTextEditor(control));
        bool scroll = isKind(control, "UScrollBar");
        bool push = isKind(control, "UTextButton");
        bool check = isKind(control, "UPlatformCheckBox");
        bool progress = isKind(control, "UPlatformProgressBar");
        bool radio = isKind(control, "UPlatformRadioButton");
        // A control of none of these classes still yields an object, with a container but no
        // native control.
        made = new CocoaPlatformControl(control, *rect);
        if (scroll)
            made->createScrollBar();
        else if (push)
            made->createPushButton();
        else if (check)
            made->createCheckBox(false);
        else if (progress)
            made->createProgressBar();
        else if (radio)
            made->createCheckBox(true);
        // Needed although setFrame does it too: the create methods have already placed the
        // container, so setFrame often finds nothing to change and returns early.
        made->chooseControlSize();
    } catch (const NSException& exception) {
        logCocoaException(exception);
        // An exception can come after the object was made, with its views already in the window;
        // dropping the only reference takes them out again. The caller sees null, as for a missing
        // argument.
        if (made)
            made->dropReference();
        return nullptr;
    }
    return made;
}

IPlatformControl* createNativeControl(UPlatformControl* control, const URect* rect) {
    // A control of a Carbon window gets the Carbon twin.
    if (control && rect && CarbonWindow::ofWindow(control->getWindow()))
        return createCarbonControl(control, *rect);
    // Null arguments also end up here and are turned into a null result.
    return createPlatformControlByClass(control, rect);
}

bool getNaturalControlSize(UPlatformControl* control, URect* rect) {
    if (!control || !rect)
        return false;
    if (CarbonWindow::ofWindow(control->getWindow()))
        return getCarbonNaturalControlSize(control, rect);
    bool push = isKind(control, "UTextButton");
    bool help = isKind(control, "UHelpButton");
    bool check = isKind(control, "UPlatformCheckBox");
    bool radio = isKind(control, "UPlatformRadioButton");
    // Scroll bars and progress bars have no natural size: the answer is false and the rectangle
    // stays as it was.
    if (!push && !check && !radio)
        return false;
    AutoreleasePool pool;
    // A throwaway button, never added to a window. Its 100 by 100 frame does not matter, since
    // sizeToFit replaces it.
    auto* button = new NSButton(CGRectMake(0, 0, 100, 100));
    button->setTitle(titleOf(control));
    if (check || radio) {
        button->setButtonType(check ? NSSwitchButton : NSRadioButton);
        button->setBezelStyle(NSSmallSquareBezelStyle);
        button->setBordered(false);
    } else if (help) {
        button->setBezelStyle(NSHelpButtonBezelStyle);
        button->setTitle(u"");
        button->setBordered(true);
    } else {
        UWindow* window = control->getWindow();
        button->setBezelStyle(window && window->isOfClass("UPanel", true)
                                  ? NSTexturedRoundedBezelStyle
                                  : NSRoundedBezelStyle);
        button->setButtonType(NSMomentaryLightButton);
        button->setBordered(true);
    }
    // Measured at the small size, whatever size the window has recorded for its controls.
    setCellSize(button->cell(), NSSmallControlSize);
    button->sizeToFit();
    NSSize size = button->frame().size;
    // Left and top are kept and fractions are cut off. With left 10 and a fitted width of 63.7 the
    // right edge is 73, and a push button's extra 26 makes it 99.
    rect->right = rect->left + int32(size.width);
    rect->bottom = rect->top + int32(size.height);
    if (push && !help)
        rect->right += 26;
    button->release();
    return true;
}

namespace {

// Framework platform controls get these native controls while the platform
// layer is loaded.
const bool registered = [] {
    // Runs while static objects are initialised; the constant exists only to make that happen.
    // Both functions take the rectangle by reference, so the pointer handed on is not null.
    UPlatformControlMakers::maker = [](UPlatformControl* control, const URect& rect) {
        return createNativeControl(control, &rect);
    };
    UPlatformControlMakers::naturalSize = [](UPlatformControl* control, URect& rect) {
        return getNaturalControlSize(control, &rect);
    };
    return true;
}();

}  // namespace

}  // namespace Kestrovan
