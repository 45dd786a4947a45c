/*
 * Implements the push button, check box, radio button, scroll bar and progress bar as one
 * registered HIView class, each drawn through an AppKit-style view. The view's fields hold value,
 * range, title and enabled state; the drawing view is only a copy that is refreshed before it is
 * drawn, hit-tested or measured. Construct and destruct events create and free the data kept per
 * control, and draw and track events work on it. CarbonHandleControlMouse starts a press: it sends
 * the track event, then reports the outcome through value-changed, hit and command events. The
 * value, title, property and focus calls work on other views too.
 */
#include "carbon/carbonstandardcontrols.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "appkit/nsapplication.h"
#include "appkit/nsbutton.h"
#include "appkit/nsprogressindicator.h"
#include "appkit/nsscreen.h"
#include "appkit/nsscroller.h"
#include "appkit/nswindow.h"
#include "carbon/carbonobjects.h"

namespace {

// A kind chooses the hit-testing, the tracking and which data tags a control accepts.
// CarbonStandardControlKind answers these codes, and 0 stands for a view that is not one of these
// controls.
constexpr OSType kPushKind = CarbonFourCC("push");
constexpr OSType kCheckKind = CarbonFourCC("chbx");
constexpr OSType kRadioKind = CarbonFourCC("rdio");
constexpr OSType kScrollKind = CarbonFourCC("sbar");
constexpr OSType kProgressKind = CarbonFourCC("prgb");

// The instance data of a standard control: its kind, the stand-in view
// that draws it, and what only some kinds have.
struct StandardControl {
    // Points back to the view whose class instance this is. No reference is held, because this
    // data is deleted when the view is destructed.
    HIViewRef view = nullptr;
    OSType kind = 0;
    // One reference, released on destruct. It stays null from the construct event until
    // createControl fills it in, and the class handler declines control events until then.
    NSView* drawn = nullptr;
    // Kept as the raw value given through kControlSizeTag. Drawing tells just two cases apart:
    // small for kControlSizeSmall, regular for anything else.
    uint16_t size = kControlSizeNormal;
    bool isDefault = false;
    bool indeterminate = false;
    // For check boxes and radio buttons: a completed click changes the value without help from the
    // caller. The change is made in CarbonHandleControlMouse, not in track.
    bool autoToggle = false;
    // Called by track while a scroll bar is held. Null when the scroll bar was made without live
    // tracking.
    ControlActionUPP action = nullptr;
    // The part shown as pressed. It differs from kControlNoPart just while track runs and the
    // mouse is over the part first pressed.
    ControlPartCode pressed = kControlNoPart;
};

// Made on first use and kept for the life of the process. Registration, creation and the cast in
// controlOf must all use this one ID.
CFStringRef standardClassID() {
    static CFStringRef id =
        CFStringCreateWithCString(nullptr, "org.kestrovan.carbon.control", kCFStringEncodingUTF8);
    return id;
}

// Null for a view of another class. Several calls below depend on that to tell standard controls
// from other views.
StandardControl* controlOf(HIViewRef view) {
    return static_cast<StandardControl*>(HIObjectDynamicCast(view, standardClassID()));
}

// The view's own coordinates start at 0,0, while frame is placed in the parent, so only the size
// is taken over.
HIRect boundsOf(HIViewRef view) {
    return CGRectMake(0, 0, view->frame.size.width, view->frame.size.height);
}

// The stand-in view brought to the control's state and size.
void syncDrawn(StandardControl& c) {
    // State flows one way, from the HIView to the drawing view. Setters therefore change the
    // HIView's fields and ask for a redraw; code that reads geometry from the drawing view has to
    // come through here first.
    HIViewRef v = c.view;
    c.drawn->setFrame(boundsOf(v));
    const bool live = v->enabled && v->activated;
    if (auto* button = dynamic_cast<NSButton*>(c.drawn)) {
        button->cell()->setControlSize(c.size == kControlSizeSmall ? NSSmallControlSize
                                                                   : NSRegularControlSize);
        button->setTitle(v->title);
        button->setEnabled(live);
        if (c.kind == kPushKind) {
            // A carriage return as key equivalent is how an NSButton is marked as the default
            // button.
            button->setKeyEquivalent(c.isDefault ? u"\r" : u"");
            button->highlight(c.pressed == kControlButtonPart);
        } else {
            button->setState(v->value != 0 ? 1 : 0);
            button->highlight(c.pressed != kControlNoPart);
        }
    } else if (auto* scroller = dynamic_cast<NSScroller*>(c.drawn)) {
        const double range = double(v->maximum) - double(v->minimum);
        // With nothing to scroll, the bar is disabled whatever the control's own state, and the
        // knob fills the slot. Leaving here also avoids the division by a zero range below.
        if (range <= 0) {
            scroller->setEnabled(false);
            scroller->setFloatValue(0, 1);
        } else {
            scroller->setEnabled(live);
            const double page = std::max(0, v->viewSize);
            // The position is the value's share of the range, and the knob's length is the page's
            // share of the whole content. With a range of 0 to 100, a value of 30 and a view size
            // of 25, the position is 0.3 and the knob takes 25 / 125 = 0.2 of the slot. Range and
            // offset are computed as doubles, so extreme 32-bit limits do not overflow.
            scroller->setFloatValue(float((double(v->value) - v->minimum) / range),
                                    page / (range + page));
        }
    } else if (auto* progress = dynamic_cast<NSProgressIndicator*>(c.drawn)) {
        progress->setMinValue(v->minimum);
        progress->setMaxValue(v->maximum);
        progress->setDoubleValue(v->value);
        progress->setIndeterminate(c.indeterminate);
    }
}

void drawControl(StandardControl& c, CGContextRef context) {
    syncDrawn(c);
    // The drawing view finds its target through the current graphics context, so the event's
    // context is made current around the direct drawRect call. The pop must match the push, or
    // later drawing would land in this context.
    NSGraphicsContext::push(context, nullptr);
    c.drawn->drawRect(boundsOf(c.view));
    NSGraphicsContext::pop();
}

ControlPartCode scrollerPart(NSScrollerPart part) {
    switch (part) {
        case NSScrollerDecrementLine:
            return kControlUpButtonPart;
        case NSScrollerIncrementLine:
            return kControlDownButtonPart;
        case NSScrollerDecrementPage:
            return kControlPageUpPart;
        case NSScrollerIncrementPage:
            return kControlPageDownPart;
        case NSScrollerKnob:
            return kControlIndicatorPart;
        // The empty slot and points outside the scroller count as no part, so a press there starts
        // no tracking.
        default:
            return kControlNoPart;
    }
}

// The part of the control under a point of its own.
ControlPartCode partAt(StandardControl& c, HIPoint p) {
    HIRect b = boundsOf(c.view);
    // The right and bottom edges lie outside: in a control 100 wide, x = 99.5 hits and x = 100
    // misses.
    if (p.x < 0 || p.y < 0 || p.x >= b.size.width || p.y >= b.size.height)
        return kControlNoPart;
    switch (c.kind) {
        case kPushKind:
            return kControlButtonPart;
        case kCheckKind:
        case kRadioKind:
            return kControlCheckBoxPart;
        case kScrollKind: {
            // The part rectangles depend on size, value and range, so the scroller is refreshed
            // before the test. The cast below holds because createControl is given an NSScroller
            // for this kind. track also relies on this refresh when it reads the knob's rectangle
            // straight after.
            syncDrawn(c);
            return scrollerPart(static_cast<NSScroller*>(c.drawn)->testPart(p));
        }
        default:
            return kControlNoPart;
    }
}

void redraw(HIViewRef view) {
    // Marks the whole view for display and draws nothing itself; the new state shows when the draw
    // event arrives.
    HIRect all = boundsOf(view);
    HIViewSetNeedsDisplayInRect(view, &all, true);
}

// A point of a tracked event in the view's coordinates.
HIPoint viewPointOf(HIViewRef view, NSEvent* event) {
    WindowRef window = HIViewGetWindow(view);
    NSWindow* ns = window ? GetStandInWindow(window) : nullptr;
    NSPoint local = event->locationInWindow();
    NSRect f = ns ? ns->frame() : CGRectMake(0, 0, 0, 0);
    // Window points count upward from the bottom left, Carbon's global points downward from the
    // top of the primary screen. With a primary height of 900, a window origin of y = 200 and a
    // local y of 50, the global y is 900 - 250 = 650.
    HIPoint p{f.origin.x + local.x, NSScreen::primaryHeight() - (f.origin.y + local.y)};
    HIPointConvert(&p, kHICoordSpace72DPIGlobal, nullptr, kHICoordSpaceView, view);
    return p;
}

// The scroll bar's value for its thumb dragged to the point, the thumb
// grabbed offset pixels from its start.
SInt32 valueForThumb(StandardControl& c, HIPoint p, CGFloat offset) {
    auto* scroller = static_cast<NSScroller*>(c.drawn);
    NSRect slot = scroller->rectForPart(NSScrollerKnobSlot);
    NSRect knob = scroller->rectForPart(NSScrollerKnob);
    const bool vertical = scroller->isVertical();
    const CGFloat start = vertical ? slot.origin.y : slot.origin.x;
    const CGFloat travel =
        vertical ? slot.size.height - knob.size.height : slot.size.width - knob.size.width;
    // When the knob fills the slot there is no distance to divide by. Answering the current value
    // makes the caller see no change.
    if (travel <= 0)
        return c.view->value;
    // The grab offset is taken off so that the knob does not jump to put its start under the
    // mouse. With a slot starting at 16, a travel of 80, a grab of 4 and the mouse at 60, the knob
    // is at 40 of 80. That is a fraction of 0.5, which gives 5 in a range of 0 to 10. Points
    // beyond the slot's ends clamp to the minimum or maximum.
    const CGFloat at = (vertical ? p.y : p.x) - offset - start;
    const double fraction = std::clamp(double(at / travel), 0.0, 1.0);
    return SInt32(std::lround(c.view->minimum +
                              fraction * (double(c.view->maximum) - double(c.view->minimum))));
}

// The standard tracking: follows the mouse until the button goes up and
// answers the part released on (the thumb: the indicator part).
ControlPartCode track(StandardControl& c, HIPoint start) {
    // Runs its own event loop and does not return before the button is up. Arrow and page presses
    // do not change the value here; they call the action, which has to move the value itself.
    // Dragging the thumb sets the value directly.
    const ControlPartCode part = partAt(c, start);
    if (part == kControlNoPart || c.kind == kProgressKind)
        return kControlNoPart;
    HIViewRef view = c.view;
    // The action and any handlers run inside the loop may drop the last outside reference. Holding
    // one here keeps both the view and c alive until the end.
    HIObjectRetain(view);
    c.pressed = part;
    redraw(view);
    CGFloat grab = 0;
    if (part == kControlIndicatorPart) {
        // Remembers where inside the knob it was grabbed, along the scroll direction;
        // valueForThumb subtracts this on each move.
        NSRect knob = static_cast<NSScroller*>(c.drawn)->rectForPart(NSScrollerKnob);
        grab = static_cast<NSScroller*>(c.drawn)->isVertical() ? start.y - knob.origin.y
                                                               : start.x - knob.origin.x;
    } else if (c.kind == kScrollKind && c.action) {
        // The first step happens on the press itself, before any waiting, so a quick click still
        // scrolls once.
        c.action(view, part);
    }
    ControlPartCode over = part;
    for (;;) {
        // The short timeout is what drives auto-repeat: with no event for 0.05 seconds the call
        // answers null and the code at the end of the loop runs, at most about 20 times a second.
        NSEvent* event = NSApp->nextEventMatchingMask(NSLeftMouseUpMask | NSLeftMouseDraggedMask,
                                                      NSDate::dateWithTimeIntervalSinceNow(0.05),
                                                      NSEventTrackingRunLoopMode, true);
        if (event && event->type() == NSLeftMouseUp)
            break;
        if (event) {
            HIPoint p = viewPointOf(view, event);
            if (part == kControlIndicatorPart) {
                SInt32 value = valueForThumb(c, p, grab);
                // Moves that round to the same value are dropped, so the action is called once per
                // real change and not once per mouse event.
                if (value != view->value) {
                    HIViewSetValue(view, value);
                    if (c.action)
                        c.action(view, part);
                }
                continue;
            }
            // Sliding off the pressed part ends the highlight and sliding back restores it.
            // Another part of the same control counts as off, so a press on one arrow cannot turn
            // into a press on the other.
            over = partAt(c, p) == part ? part : ControlPartCode(kControlNoPart);
            if (c.pressed != over) {
                c.pressed = over;
                redraw(view);
            }
            continue;
        }
        // Leaves the loop when the button is already up but no mouse-up event arrived here, which
        // would otherwise keep the tracking going without end.
        if (!(GetCurrentButtonState() & 1))
            break;
        // Held on an arrow or the track: the action repeats.
        if (c.kind == kScrollKind && part != kControlIndicatorPart && over == part && c.action)
            c.action(view, part);
    }
    c.pressed = kControlNoPart;
    redraw(view);
    HIObjectRelease(view);
    // A thumb drag counts wherever the mouse is released. The other parts count only if the mouse
    // was last seen over them, so a press can be cancelled by moving away.
    return part == kControlIndicatorPart ? part : over;
}

OSStatus controlClassHandler(EventHandlerCallRef, EventRef event, void* data) {
    // Handles the events of the whole class. On construct the new instance data goes back through
    // the event's instance parameter; on later events it comes in as data.
    const OSType eventClass = GetEventClass(event);
    const UInt32 kind = GetEventKind(event);
    if (eventClass == kEventClassHIObject) {
        if (kind == kEventHIObjectConstruct) {
            HIViewRef view = nullptr;
            GetEventParameter(event, kEventParamHIObjectInstance, typeHIObjectRef, nullptr,
                              sizeof view, nullptr, &view);
            auto* control = new StandardControl;
            control->view = view;
            // Opts the view in to CarbonHandleControlMouse, which ignores views without this mark.
            view->tracksClicks = true;
            SetEventParameter(event, kEventParamHIObjectInstance, typeVoidPtr, sizeof control,
                              &control);
            return noErr;
        }
        if (kind == kEventHIObjectDestruct) {
            auto* control = static_cast<StandardControl*>(data);
            if (control && control->drawn)
                control->drawn->release();
            delete control;
            return noErr;
        }
        return eventNotHandledErr;
    }
    auto* control = static_cast<StandardControl*>(data);
    // Without a drawing view there is nothing to draw or track, so the event is passed on as
    // unhandled.
    if (!control || !control->drawn || eventClass != kEventClassControl)
        return eventNotHandledErr;
    switch (kind) {
        case kEventControlDraw: {
            CGContextRef context = nullptr;
            if (GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr,
                                  sizeof context, nullptr, &context) != noErr ||
                !context)
                return eventNotHandledErr;
            drawControl(*control, context);
            return noErr;
        }
        case kEventControlTrack: {
            HIPoint p{0, 0};
            GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof p,
                              nullptr, &p);
            ControlPartCode part = track(*control, p);
            SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part,
                              &part);
            return noErr;
        }
        case kEventControlGetClickActivation: {
            UInt32 activation = kActivateAndIgnoreClick;
            SetEventParameter(event, kEventParamClickActivation, typeClickActivationResult,
                              sizeof activation, &activation);
            return noErr;
        }
        case kEventControlHit:
            return noErr;
        default:
            return eventNotHandledErr;
    }
}

bool registerStandardControls() {
    // The static initializer registers the class once, on first use. A failure is remembered as
    // well, and creation then keeps answering errUnknownControl.
    static const bool registered = [] {
        static const EventTypeSpec kinds[] = {{kEventClassHIObject, kEventHIObjectConstruct},
                                              {kEventClassHIObject, kEventHIObjectDestruct},
                                              {kEventClassControl, kEventControlDraw},
                                              {kEventClassControl, kEventControlTrack},
                                              {kEventClassControl, kEventControlGetClickActivation},
                                              {kEventClassControl, kEventControlHit}};
        HIObjectClassRef ref = nullptr;
        // The count 6 has to match the entries in kinds; an event added to the table without
        // raising it would not be registered.
        return HIObjectRegisterSubclass(standardClassID(), kHIViewClassID, 0, controlClassHandler,
                                        6, kinds, nullptr, &ref) == noErr;
    }();
    return registered;
}

// A new control of the kind drawn by the stand-in view.
OSStatus createControl(WindowRef window, const QDRect* bounds, OSType kind, NSView* drawn,
                       ControlRef* outControl, StandardControl** outData) {
    // Takes over the caller's reference to drawn in every outcome: released here on failure, by
    // the destruct event after success. Callers therefore just return the status and must not
    // release it themselves.
    if (!outControl || !bounds) {
        if (drawn)
            drawn->release();
        return paramErr;
    }
    *outControl = nullptr;
    if (!registerStandardControls()) {
        drawn->release();
        return errUnknownControl;
    }
    HIViewRef view = nullptr;
    OSStatus status = HIObjectCreate(standardClassID(), nullptr, &view);
    if (status != noErr) {
        drawn->release();
        return status;
    }
    StandardControl* control = controlOf(view);
    // Set before the view gets its frame or joins a window, so that events those calls may cause
    // already find a complete control.
    control->kind = kind;
    control->drawn = drawn;
    HIRect frame{{double(bounds->left), double(bounds->top)},
                 {double(bounds->right - bounds->left), double(bounds->bottom - bounds->top)}};
    HIViewSetFrame(view, &frame);
    // Without a window, or with one that has no root view, the reference from creation is not
    // released here and stays with the caller.
    if (window && HIViewGetRoot(window)) {
        // A control made in a window belongs to the window, which keeps the
        // only reference; the caller's pointer is borrowed.
        HIViewAddSubview(HIViewGetRoot(window), view);
        HIObjectRelease(view);
    }
    *outControl = view;
    // Lets the makers fill in the fields special to their kind without looking the control up
    // again.
    if (outData)
        *outData = control;
    return noErr;
}

OSStatus createButton(WindowRef window, const QDRect* bounds, CFStringRef title, OSType kind,
                      SInt32 value, bool autoToggle, ControlRef* outControl) {
    // The 1 by 1 frame is a placeholder; syncDrawn sets the real size before the button is used.
    auto* button = new NSButton(CGRectMake(0, 0, 1, 1));
    if (kind == kCheckKind || kind == kRadioKind) {
        button->setButtonType(kind == kCheckKind ? NSSwitchButton : NSRadioButton);
        button->setBezelStyle(NSSmallSquareBezelStyle);
        button->setBordered(false);
    } else {
        button->setButtonType(NSMomentaryLightButton);
        button->setBezelStyle(NSRoundedBezelStyle);
        button->setBordered(true);
    }
    StandardControl* control = nullptr;
    OSStatus status = createControl(window, bounds, kind, button, outControl, &control);
    if (status != noErr)
        return status;
    control->autoToggle = autoToggle;
    HIViewRef view = *outControl;
    // Limits check boxes and radio buttons to 0 and 1, so an initial value of 2 becomes 1 and -3
    // becomes 0. A push button's range is 0 to 0, which keeps its value at 0.
    view->maximum = kind == kPushKind ? 0 : 1;
    view->value = std::clamp<SInt32>(value, 0, view->maximum);
    view->title = CarbonCharactersOf(title);
    return noErr;
}

}  // namespace

// --- Making the controls ------------------------------------------------------------------------

OSStatus CreatePushButtonControl(WindowRef window, const QDRect* bounds, CFStringRef title,
                                 ControlRef* outControl) {
    return createButton(window, bounds, title, kPushKind, 0, false, outControl);
}

OSStatus CreateCheckBoxControl(WindowRef window, const QDRect* bounds, CFStringRef title,
                               SInt32 initialValue, bool autoToggle, ControlRef* outControl) {
    return createButton(window, bounds, title, kCheckKind, initialValue, autoToggle, outControl);
}

OSStatus CreateRadioButtonControl(WindowRef window, const QDRect* bounds, CFStringRef title,
                                  SInt32 initialValue, bool autoToggle, ControlRef* outControl) {
    return createButton(window, bounds, title, kRadioKind, initialValue, autoToggle, outControl);
}

OSStatus CreateScrollBarControl(WindowRef window, const QDRect* bounds, SInt32 value,
                                SInt32 minimum, SInt32 maximum, SInt32 viewSize, bool liveTracking,
                                ControlActionUPP liveTrackingProc, ControlRef* outControl) {
    StandardControl* control = nullptr;
    OSStatus status = createControl(window, bounds, kScrollKind,
                                    new NSScroller(CGRectMake(0, 0, 1, 1)), outControl, &control);
    if (status != noErr)
        return status;
    HIViewRef view = *outControl;
    view->minimum = minimum;
    // A maximum below the minimum collapses the range to the minimum. The range must be in order
    // before the clamp below, because std::clamp is undefined when its lower bound exceeds the
    // upper.
    view->maximum = std::max(minimum, maximum);
    view->value = std::clamp(value, view->minimum, view->maximum);
    view->viewSize = viewSize;
    // Without live tracking the procedure is dropped, so neither the arrows nor the thumb call it.
    control->action = liveTracking ? liveTrackingProc : nullptr;
    return noErr;
}

OSStatus CreateProgressBarControl(WindowRef window, const QDRect* bounds, SInt32 value,
                                  SInt32 minimum, SInt32 maximum, bool indeterminate,
                                  ControlRef* outControl) {
    StandardControl* control = nullptr;
    OSStatus status =
        createControl(window, bounds, kProgressKind,
                      new NSProgressIndicator(CGRectMake(0, 0, 1, 1)), outControl, &control);
    if (status != noErr)
        return status;
    HIViewRef view = *outControl;
    view->minimum = minimum;
    view->maximum = std::max(minimum, maximum);
    view->value = std::clamp(value, view->minimum, view->maximum);
    control->indeterminate = indeterminate;
    return noErr;
}

OSType CarbonStandardControlKind(ControlRef control) {
    StandardControl* c = controlOf(control);
    return c ? c->kind : 0;
}

// --- Control data -------------------------------------------------------------------------------

OSStatus CarbonSetStandardControlData(ControlRef control, OSType tag, size_t size,
                                      const void* data) {
    StandardControl* c = controlOf(control);
    if (!control)
        return errUnknownControl;
    if (!data)
        return paramErr;
    switch (tag) {
        case kControlSizeTag: {
            if (size != sizeof(uint16_t))
                return errDataSizeMismatch;
            uint16_t value;
            std::memcpy(&value, data, sizeof value);
            // The size may be set on any view. A standard control keeps it in its own data; for
            // others it is stored as a property under creator 0, where the matching get looks for
            // it.
            if (c)
                c->size = value;
            else
                control->properties[{0, tag}].assign(static_cast<const uint8_t*>(data),
                                                     static_cast<const uint8_t*>(data) + size);
            redraw(control);
            return noErr;
        }
        case kControlPushButtonDefaultTag:
        case kControlProgressBarIndeterminateTag: {
            // Each of these flags belongs to one kind. Any other view, including a standard
            // control of the wrong kind, answers errDataNotSupported before the size is checked.
            const OSType wanted = tag == kControlPushButtonDefaultTag ? kPushKind : kProgressKind;
            if (!c || c->kind != wanted)
                return errDataNotSupported;
            if (size != 1)
                return errDataSizeMismatch;
            bool on = *static_cast<const uint8_t*>(data) != 0;
            (tag == kControlPushButtonDefaultTag ? c->isDefault : c->indeterminate) = on;
            redraw(control);
            return noErr;
        }
        default:
            return errDataNotSupported;
    }
}

OSStatus CarbonGetStandardControlData(ControlRef control, OSType tag, size_t bufferSize, void* data,
                                      size_t* actualSize) {
    StandardControl* c = controlOf(control);
    if (!control)
        return errUnknownControl;
    // Large enough for the biggest value answered below, the 16-bit size. A tag with a longer
    // value needs a larger buffer here.
    uint8_t bytes[2] = {0, 0};
    size_t size = 0;
    switch (tag) {
        case kControlSizeTag: {
            uint16_t value = kControlSizeNormal;
            if (c) {
                value = c->size;
            } else {
                auto found = control->properties.find({0, tag});
                // A view whose size was never set answers kControlSizeNormal, as does one whose
                // stored bytes have an unexpected length.
                if (found != control->properties.end() && found->second.size() == sizeof value)
                    std::memcpy(&value, found->second.data(), sizeof value);
            }
            std::memcpy(bytes, &value, sizeof value);
            size = sizeof value;
            break;
        }
        case kControlPushButtonDefaultTag:
            if (!c || c->kind != kPushKind)
                return errDataNotSupported;
            bytes[0] = c->isDefault;
            size = 1;
            break;
        case kControlProgressBarIndeterminateTag:
            if (!c || c->kind != kProgressKind)
                return errDataNotSupported;
            bytes[0] = c->indeterminate;
            size = 1;
            break;
        default:
            return errDataNotSupported;
    }
    // The size is reported before the buffer is looked at. A caller can pass null data to ask for
    // the size alone, and one whose buffer was too small learns what it needs.
    if (actualSize)
        *actualSize = size;
    if (!data)
        return noErr;
    if (bufferSize < size)
        return errDataSizeMismatch;
    std::memcpy(data, bytes, size);
    return noErr;
}

// --- The control part of every view
// ---------------------------------------------------------------

OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title) {
    if (!control)
        return errUnknownControl;
    control->title = CarbonCharactersOf(title);
    redraw(control);
    return noErr;
}

OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* outTitle) {
    // A missing control is reported ahead of a missing result pointer. On success the caller owns
    // the new string, following the Core Foundation copy rule.
    if (!control || !outTitle)
        return control ? OSStatus(paramErr) : OSStatus(errUnknownControl);
    *outTitle = CFStringCreateWithCharacters(
        nullptr, reinterpret_cast<const UniChar*>(control->title.data()),
        CFIndex(control->title.size()));
    return *outTitle ? OSStatus(noErr) : OSStatus(memFullErr);
}

OSStatus HIViewSetActivated(HIViewRef view, bool activated) {
    if (!view)
        return paramErr;
    // Redraws on a real change only, so repeating the same state costs nothing.
    if (view->activated != activated) {
        view->activated = activated;
        redraw(view);
    }
    return noErr;
}

bool HIViewIsActivated(HIViewRef view) {
    return view && view->activated;
}

OSStatus HIViewSetEnabled(HIViewRef view, bool enabled) {
    if (!view)
        return paramErr;
    if (view->enabled != enabled) {
        view->enabled = enabled;
        redraw(view);
    }
    return noErr;
}

bool HIViewIsEnabled(HIViewRef view, HIViewRef* outEnabledView) {
    if (outEnabledView)
        *outEnabledView = nullptr;
    // Walks up from the view itself: one disabled ancestor disables everything below it. The
    // nearest disabled view is handed back, and null when all are enabled. A null view counts as
    // not enabled.
    for (HIViewRef v = view; v; v = v->parent) {
        if (!v->enabled) {
            if (outEnabledView)
                *outEnabledView = v;
            return false;
        }
    }
    return view != nullptr;
}

OSStatus HIViewSetValue(HIViewRef view, SInt32 value) {
    if (!view)
        return paramErr;
    // The value is forced into the range, not rejected. A view whose range was never set has 0 to
    // 0, so setting 5 stores 0; set the range first. The inner max keeps the bounds in order for
    // std::clamp.
    value = std::clamp(value, view->minimum, std::max(view->minimum, view->maximum));
    if (view->value != value) {
        view->value = value;
        redraw(view);
    }
    return noErr;
}

SInt32 HIViewGetValue(HIViewRef view) {
    return view ? view->value : 0;
}

void SetControl32BitValue(ControlRef control, SInt32 value) {
    HIViewSetValue(control, value);
}

SInt32 GetControl32BitValue(ControlRef control) {
    return HIViewGetValue(control);
}

namespace {

// The range, the value kept inside it.
void setRange(ControlRef control, SInt32 minimum, SInt32 maximum) {
    if (!control)
        return;
    // Callers must pass a minimum no greater than the maximum, as std::clamp requires. The two
    // setters below ensure this by moving the other end along.
    control->minimum = minimum;
    control->maximum = maximum;
    control->value = std::clamp(control->value, control->minimum, control->maximum);
    redraw(control);
}

}  // namespace

void SetControl32BitMinimum(ControlRef control, SInt32 minimum) {
    // Raising the minimum past the maximum pulls the maximum up. A range of 0 to 10 given the
    // minimum 20 becomes 20 to 20, and the value becomes 20.
    if (control)
        setRange(control, minimum, std::max(control->maximum, minimum));
}

SInt32 GetControl32BitMinimum(ControlRef control) {
    return control ? control->minimum : 0;
}

void SetControl32BitMaximum(ControlRef control, SInt32 maximum) {
    // The mirror case: lowering the maximum below the minimum pulls the minimum down. A range of 5
    // to 10 given the maximum 3 becomes 3 to 3.
    if (control)
        setRange(control, std::min(control->minimum, maximum), maximum);
}

SInt32 GetControl32BitMaximum(ControlRef control) {
    return control ? control->maximum : 0;
}

void SetControlViewSize(ControlRef control, SInt32 viewSize) {
    if (!control)
        return;
    control->viewSize = viewSize;
    redraw(control);
}

SInt32 GetControlViewSize(ControlRef control) {
    return control ? control->viewSize : 0;
}

OSStatus HIViewSetCommandID(HIViewRef view, UInt32 commandID) {
    if (!view)
        return paramErr;
    // Sent in the command event that follows a completed click on a push button.
    view->commandID = commandID;
    return noErr;
}

OSStatus HIViewGetCommandID(HIViewRef view, UInt32* outCommandID) {
    if (!view || !outCommandID)
        return paramErr;
    *outCommandID = view->commandID;
    return noErr;
}

OSStatus SetControlProperty(ControlRef control, OSType creator, OSType tag, UInt32 size,
                            const void* data) {
    if (!control)
        return errUnknownControl;
    // Null data is accepted with size 0 and stores an empty property, which is later found with
    // length 0 and is not the same as a missing one.
    if (!data && size)
        return paramErr;
    auto* bytes = static_cast<const uint8_t*>(data);
    // Replaces the earlier value as a whole, including its length.
    control->properties[{creator, tag}].assign(bytes, bytes + size);
    return noErr;
}

OSStatus GetControlProperty(ControlRef control, OSType creator, OSType tag, UInt32 bufferSize,
                            UInt32* actualSize, void* buffer) {
    if (!control)
        return errUnknownControl;
    auto found = control->properties.find({creator, tag});
    if (found == control->properties.end())
        return errControlPropertyNotFoundErr;
    const std::vector<uint8_t>& bytes = found->second;
    // Set before the buffer checks, so that a call with a null buffer is a size query. A buffer
    // that is too small gets no partial copy.
    if (actualSize)
        *actualSize = UInt32(bytes.size());
    if (!buffer)
        return noErr;
    if (bufferSize < bytes.size())
        return errDataSizeMismatch;
    std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(buffer));
    return noErr;
}

OSStatus RemoveControlProperty(ControlRef control, OSType creator, OSType tag) {
    if (!control)
        return errUnknownControl;
    return control->properties.erase({creator, tag}) ? OSStatus(noErr)
                                                     : OSStatus(errControlPropertyNotFoundErr);
}

OSStatus HIViewSetFocus(HIViewRef view, HIViewPartCode part, HIViewFocusOptions) {
    if (!view)
        return paramErr;
    WindowRef window = HIViewGetWindow(view);
    if (!window)
        return errInvalidWindowRef;
    HIViewRef focus = nullptr;
    HIViewGetFocus(window, &focus);
    // Giving up focus clears it only if this view holds it, so a view cannot take focus away from
    // another. Any other part code focuses the view as a whole.
    if (part == kHIViewFocusNoPart) {
        if (focus == view)
            HIViewSetFocus(window, nullptr);
    } else {
        HIViewSetFocus(window, view);
    }
    redraw(view);
    return noErr;
}

OSStatus HIViewGetBounds(HIViewRef view, HIRect* outBounds) {
    if (!view || !outBounds)
        return paramErr;
    *outBounds = boundsOf(view);
    return noErr;
}

OSStatus HIViewGetOptimalBounds(HIViewRef view, HIRect* outBounds, float* outBaseline) {
    StandardControl* c = controlOf(view);
    if (!c || !outBounds)
        return c ? OSStatus(paramErr) : OSStatus(errUnknownControl);
    NSSize size = boundsOf(view).size;
    if (dynamic_cast<NSButton*>(c->drawn)) {
        // The cell measures its present title and control size, so both are brought up to date
        // first. Controls that are not buttons answer their current size.
        syncDrawn(*c);
        size = static_cast<NSButton*>(c->drawn)->cell()->cellSize();
    }
    *outBounds = CGRectMake(view->frame.origin.x, view->frame.origin.y, size.width, size.height);
    // The baseline is put 4 units above the bottom edge: a height of 20 gives 16.
    if (outBaseline)
        *outBaseline = float(size.height) - 4;
    return noErr;
}

// --- The toolbox's clicks
// -------------------------------------------------------------------------

bool CarbonHandleControlMouse(WindowRef window, EventRef event, bool windowWasActive) {
    // A press passes through up to three stages, each of which can end it: the activation question
    // when the window was inactive, the click event, then tracking. After a successful tracking
    // the value-changed, hit and command events follow in that order, so a hit handler already
    // sees the new value.
    HIViewRef view = nullptr;
    if (!window || HIViewGetViewForMouseEvent(HIViewGetRoot(window), event, &view) != noErr ||
        !view || !view->tracksClicks)
        return false;
    const UInt32 kind = GetEventKind(event);
    if (kind == kEventMouseWheelMoved)
        return SendEventToEventTarget(event, view->target) == noErr;
    if (kind != kEventMouseDown)
        return false;
    HIPoint global{0, 0};
    UInt32 modifiers = 0;
    GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof global, nullptr,
                      &global);
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                      nullptr, &modifiers);
    HIPoint local = global;
    HIPointConvert(&local, kHICoordSpace72DPIGlobal, nullptr, kHICoordSpaceView, view);
    // Handlers called below may remove the view, so a reference is held until the last use of it
    // and of its control data.
    HIObjectRetain(view);
    // Sends one event to the view and answers the status with the event itself, because handlers
    // return their results as parameters of it. The caller reads these and then releases the
    // event; it is null when it could not be created.
    auto send = [&](OSType eventClass, UInt32 eventKind, auto&& fill) {
        EventRef sent = nullptr;
        OSStatus status = eventNotHandledErr;
        if (CreateEvent(nullptr, eventClass, eventKind, GetCurrentEventTime(), 0, &sent) != noErr)
            return std::pair<OSStatus, EventRef>(status, nullptr);
        SetEventParameter(sent, kEventParamDirectObject, typeControlRef, sizeof view, &view);
        SetEventParameter(sent, kEventParamMouseLocation, typeHIPoint, sizeof local, &local);
        SetEventParameter(sent, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
        // Runs after the common parameters are set, so that a caller can replace one of them, as
        // the command event does with the direct object.
        fill(sent);
        status = SendEventToEventTarget(sent, view->target);
        return std::pair<OSStatus, EventRef>(status, sent);
    };
    auto none = [](EventRef) {};
    bool handle = true;
    if (!windowWasActive) {
        auto [status, sent] = send(kEventClassControl, kEventControlGetClickActivation, none);
        // This default stands when no handler fills in an answer. The press goes on only if the
        // question was handled and the low bit of the answer is set.
        UInt32 activation = kActivateAndIgnoreClick;
        if (sent) {
            GetEventParameter(sent, kEventParamClickActivation, typeClickActivationResult, nullptr,
                              sizeof activation, nullptr, &activation);
            ReleaseEvent(sent);
        }
        handle = status == noErr && (activation & 1) != 0;
    }
    if (handle) {
        auto [clickStatus, click] = send(kEventClassControl, kEventControlClick, none);
        if (click)
            ReleaseEvent(click);
        // A handler that takes the click event has dealt with the press itself; focus, tracking
        // and the events after it are then skipped.
        if (clickStatus != noErr) {
            if (HIViewGetFeatures(view) & kHIViewFeatureGetsFocusOnClick)
                HIViewSetFocus(view, kHIViewFocusNextPart, kHIViewFocusWithoutWrapping);
            // Null for other views that track clicks. They still get the track, value-changed and
            // hit events, but no automatic toggle and no command.
            StandardControl* c = controlOf(view);
            // Read before tracking, so a change made by the thumb, the action or the toggle is
            // noticed alike. A drag that ends on the starting value reports no change.
            const SInt32 before = view->value;
            auto [trackStatus, tracked] = send(kEventClassControl, kEventControlTrack, none);
            ControlPartCode part = kControlNoPart;
            if (tracked) {
                GetEventParameter(tracked, kEventParamControlPart, typeControlPartCode, nullptr,
                                  sizeof part, nullptr, &part);
                ReleaseEvent(tracked);
            }
            // No part means the mouse was released elsewhere, so the press has no effect beyond
            // what the action already did.
            if (trackStatus == noErr && part != kControlNoPart && view->target) {
                if (c && c->autoToggle && (c->kind == kCheckKind || c->kind == kRadioKind))
                    HIViewSetValue(view, c->kind == kRadioKind ? 1 : !view->value);
                if (view->value != before) {
                    auto [s, changed] =
                        send(kEventClassControl, kEventControlValueFieldChanged, none);
                    if (changed)
                        ReleaseEvent(changed);
                }
                auto [s2, hit] = send(kEventClassControl, kEventControlHit, [&](EventRef e) {
                    SetEventParameter(e, kEventParamControlPart, typeControlPartCode, sizeof part,
                                      &part);
                });
                if (hit)
                    ReleaseEvent(hit);
                if (c && c->kind == kPushKind) {
                    // Only push buttons send a command, and they do so after the hit event. The
                    // command record takes the place of the control as direct object.
                    HICommand command{kHICommandFromControl, view->commandID, {nullptr, 0}};
                    auto [s3, processed] =
                        send(kEventClassCommand, kEventCommandProcess, [&](EventRef e) {
                            SetEventParameter(e, kEventParamDirectObject, typeHICommand,
                                              sizeof command, &command);
                        });
                    if (processed)
                        ReleaseEvent(processed);
                }
            }
        }
    }
    HIObjectRelease(view);
    // The press counts as taken even if the control ignored it or the release was outside, so the
    // caller does not treat it as a press on the window behind.
    return true;
}
