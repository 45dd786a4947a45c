/*
 * Ties framework controls to native Carbon controls and keeps the two in step. The factory picks a
 * wrapper by the control's class, lets its create build the HIView and install the event handlers,
 * and then puts the view into the window. After that the setters and valueChanged push framework
 * state to the native side, while the event handlers and the scroll bar's tracking action bring
 * user input back through setValueAndPerform. The setters do nothing until create has stored a
 * native control. Measuring takes the same creation path on a temporary object that never enters a
 * window.
 */
#include "frame/mac/carbon/carboncontrol.h"

#include "base/fstring.h"
#include "components/fmessage.h"
#include "frame/mac/carbon/carbontexteditor.h"
#include "frame/mac/carbon/carbonwindow.h"
#include "frame/mac/carbon/ucarboneventhandler.h"
#include "gui/controls/uplatformcontrol.h"
#include "gui/controls/uscrollbar.h"
#include "gui/values/uvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// QuickDraw order is top, left, bottom, right, in 16 bits, so coordinates must stay within -32768
// to 32767.
QDRect quickDrawRect(const URect& r) {
    return QDRect{int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
}

// From edges to origin and size: left 10, right 110 becomes x 10, width 100.
HIRect hiRect(const URect& r) {
    return CGRectMake(float(r.left), float(r.top), float(r.right - r.left),
                      float(r.bottom - r.top));
}

bool isKind(UView* view, const char* name) {
    return view && view->isOfClass(name, true);
}

// Answers 0 when the theme query fails; a button of ordinary height then compares as not lower
// than normal and keeps the normal size.
SInt32 themeMetric(ThemeMetric metric) {
    SInt32 value = 0;
    GetThemeMetric(metric, &value);
    return value;
}

// The theme's scroll-bar width, read once.
SInt32 scrollBarWidth() {
    static const SInt32 width = themeMetric(kThemeMetricScrollBarWidth);
    return width;
}

void setSize(ControlRef native, uint16_t size) {
    SetControlData(native, kControlEntireControl, kControlSizeTag, sizeof size, &size);
}

// The three makers share one signature so that createButton can take any of them. The null window
// leaves the control unplaced; the factory adds it to a window later.
OSStatus makePushButton(const QDRect& r, ControlRef* out) {
    return CreatePushButtonControl(nullptr, &r, nullptr, out);
}

// Starts at value 0 with auto-toggle on: Carbon flips the value on a click, and the value-changed
// event then reports it.
OSStatus makeCheckBox(const QDRect& r, ControlRef* out) {
    return CreateCheckBoxControl(nullptr, &r, nullptr, 0, true, out);
}

OSStatus makeRadioButton(const QDRect& r, ControlRef* out) {
    return CreateRadioButtonControl(nullptr, &r, nullptr, 0, true, out);
}

// The length of each table is repeated as the count at its handleEvents call, so both must change
// together.
const EventTypeSpec kButtonEvents[] = {{kEventClassControl, kEventControlValueFieldChanged},
                                       {kEventClassControl, kEventControlDraw},
                                       {kEventClassControl, kEventControlHit}};
// A push button holds no toggled value, so its click arrives as a command instead of a value
// change.
const EventTypeSpec kPushButtonEvents[] = {{kEventClassCommand, kEventCommandProcess},
                                           {kEventClassControl, kEventControlDraw},
                                           {kEventClassControl, kEventControlHit}};
const EventTypeSpec kDrawEvent[] = {{kEventClassControl, kEventControlDraw}};

// A new object of the kind for the control by class, or null.
CarbonControl* makeKind(UPlatformControl* control) {
    // The first match wins, so the order of the tests decides for a class that answers to more
    // than one name.
    if (isKind(control, "UScrollBar"))
        return new CarbonScrollBar(control);
    if (isKind(control, "UPlatformProgressBar"))
        return new CarbonProgressBar(control);
    if (isKind(control, "UPlatformCheckBox"))
        return new CarbonCheckBox(control);
    if (isKind(control, "UTextButton"))
        return new CarbonTextButton(control);
    if (isKind(control, "UPlatformRadioButton"))
        return new CarbonRadioButton(control);
    return nullptr;
}

}  // namespace

// --- CarbonControl ---------------------------------------------------------------------------

CarbonControl::~CarbonControl() {
    // Takes the view out of its parent before giving up the reference held since create.
    if (nativeControl) {
        HIViewRemoveFromSuperview(nativeControl);
        HIObjectRelease(nativeControl);
        nativeControl = nullptr;
    }
}

int32 CarbonControl::getInterface(const FUID& iid, void** obj) {
    if (iid == IPlatformControl::iid) {
        // The caller gets a reference of its own to drop. The cast matters because the class has
        // two bases and the pointer handed out must be that of the IPlatformControl part.
        addReference();
        *obj = static_cast<IPlatformControl*>(this);
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

bool CarbonControl::getOptimalSize(URect& rect) {
    HIRect optimal;
    if (!nativeControl || HIViewGetOptimalBounds(nativeControl, &optimal, nullptr) != noErr)
        return false;
    // The sum is cut to a whole number: with left 10 and an optimal width of 61.5, 65.5 becomes 65
    // and right is 75. A failed query leaves rect as it was.
    rect.right = rect.left + int32(float(optimal.size.width) + 4.0f);
    rect.bottom = rect.top + int32(float(optimal.size.height) + 4.0f);
    return true;
}

ControlRef CarbonControl::createButton(const URect& frame, ThemeMetric normal, ThemeMetric small,
                                       OSStatus (*make)(const QDRect&, ControlRef*)) {
    QDRect r = quickDrawRect(frame);
    uint16_t size = kControlSizeNormal;
    // A frame exactly as high as the normal metric stays normal, and so does one without width.
    // With a normal height of 20, a frame 80 by 17 gets the small size, and one 0 by 17 the normal
    // size.
    if (frame.bottom - frame.top < themeMetric(normal) && frame.right - frame.left > 0) {
        size = kControlSizeSmall;
        // Only the creation rectangle changes; the caller's frame is untouched. With top 100 and a
        // small height of 16, bottom becomes 116 whatever the frame said.
        r.bottom = int16_t(r.top + themeMetric(small));
    }
    if (make(r, &nativeControl) != noErr)
        nativeControl = nullptr;
    if (!nativeControl)
        return nullptr;
    setSize(nativeControl, size);
    bool push = isKind(control, "UTextButton");
    if (push)
        handleEvents(kPushButtonEvents, 3);
    else
        handleEvents(kButtonEvents, 3);
    String title(control ? control->getTitle() : nullptr);
    title.widen(65001);
    // setTitle ignores a null pointer, so an empty text is passed in its place.
    setTitle(title.chars16() ? title.chars16() : u"");
    if (push) {
        // One byte, matching the data size of 1 passed with the tag. This is the first state;
        // defaultChanged sends later ones.
        uint8_t on = control && control->isDefault();
        SetControlData(nativeControl, kControlEntireControl, kControlPushButtonDefaultTag, 1, &on);
        // The command ID makes Carbon send a command event for a click, which controlEvents turns
        // into a value change. Tag 5 gives 0x21000005; a tag of -1 wraps to 0x20FFFFFF.
        if (control)
            HIViewSetCommandID(nativeControl,
                               CarbonTextButton::kCommandBase + UInt32(control->getValueTag()));
    }
    return nativeControl;
}

// Needs nativeControl to be set already. The object is passed as a plain pointer without a
// reference, so it has to live as long as events can reach the native control.
void CarbonControl::handleEvents(const EventTypeSpec* kinds, UInt32 count) {
    InstallEventHandler(HIViewGetEventTarget(nativeControl), controlEvents, count, kinds, this,
                        nullptr);
}

// Returning eventNotHandledErr lets Carbon go on to the next handler, while noErr ends the
// handling here.
OSStatus CarbonControl::controlEvents(EventHandlerCallRef next, EventRef event, void* data) {
    auto* self = static_cast<CarbonControl*>(data);
    UPlatformControl* control = self ? self->control : nullptr;
    if (!control)
        return eventNotHandledErr;
    const OSType eventClass = GetEventClass(event);
    const UInt32 kind = GetEventKind(event);
    // The command ID is not compared: a command reaching this control counts as its click. It is
    // reported as handled even without a value, so it travels no further.
    if (eventClass == kEventClassCommand && kind == kEventCommandProcess) {
        if (UValue* value = control->getValue())
            value->setValueAndPerform(value->getMax());
        return noErr;
    }
    if (eventClass != kEventClassControl)
        return eventNotHandledErr;
    switch (kind) {
        case kEventControlDraw: {
            // Only the part of the control its parent shows is drawn.
            CGContextRef context = nullptr;
            GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr,
                              sizeof context, nullptr, &context);
            UView* parent = control->getParent();
            // The parent's visible rectangle is moved from parent to window coordinates, then
            // converted to the control's own. A visible area of 0,0 to 100,50 in a parent at 30,40
            // becomes 30,40 to 130,90 before the conversion. Without a context or a parent,
            // drawing goes on unclipped.
            if (context && parent) {
                URect visible;
                parent->getVisibleRect(visible);
                Point corner(visible.left, visible.top);
                parent->localToWindowPoint(corner);
                visible.offset(corner.h - visible.left, corner.v - visible.top);
                HIRect clip = hiRect(visible);
                HIRectConvert(&clip, kHICoordSpaceView, HIViewGetSuperview(self->nativeControl),
                              kHICoordSpaceView, self->nativeControl);
                CGContextClipToRect(context, clip);
            }
            // The next handler does the painting, so the clip has to be set before this call.
            return CallNextEventHandler(next, event);
        }
        case kEventControlHit:
            // Framework focus follows the click; passing the event on keeps Carbon's own handling
            // of the hit.
            if (UDesktop* desktop = UDesktop::peekInstance())
                desktop->setFocusView(control);
            return CallNextEventHandler(next, event);
        case kEventControlValueFieldChanged:
            // Carbon has already changed the native value when this event comes, so it is read
            // back instead of computed. The event reports a change of the value whatever its
            // cause, not just a click.
            if (UValue* value = control->getValue())
                value->setValueAndPerform(HIViewGetValue(self->nativeControl));
            return noErr;
        default:
            return eventNotHandledErr;
    }
}

void CarbonControl::setTitle(const char16* title) {
    if (!nativeControl || !title)
        return;
    // The string is owned here and released once the control has taken the title. An empty title
    // clears the old one, a null title leaves it.
    CFStringRef string = String(title).toCFString();
    if (!string)
        return;
    SetControlTitleWithCFString(nativeControl, string);
    CFRelease(string);
}

// Sets the native active state, which is separate from the enabled state that valueChanged takes
// from the value.
void CarbonControl::setEnabled(bool enabled) {
    if (nativeControl)
        HIViewSetActivated(nativeControl, enabled);
}

void CarbonControl::setFrame(const URect& rect) {
    if (!nativeControl)
        return;
    // HIViewSetFrame counts from the parent view, here the window's root view, so rect is in
    // window coordinates.
    HIRect frame = hiRect(rect);
    HIViewSetFrame(nativeControl, &frame);
}

void CarbonControl::valueChanged(UValue* value) {
    // The framework passes the control's own value; without one the native
    // control keeps its state.
    if (!nativeControl || !value)
        return;
    // Used as it stands by the button kinds; scroll and progress bars override it because they
    // need a range as well.
    HIViewSetEnabled(nativeControl, value->isEnabled());
    HIViewSetValue(nativeControl, value->getValue());
}

void CarbonControl::invalidRect(const URect& rect) {
    if (!nativeControl)
        return;
    // Passed on without an offset, so rect counts from the control's own top left corner.
    HIRect r = hiRect(rect);
    HIViewSetNeedsDisplayInRect(nativeControl, &r, true);
}

void CarbonControl::takeFocus() {
    if (nativeControl)
        HIViewSetFocus(nativeControl, kHIViewFocusNextPart, kHIViewFocusWithoutWrapping);
}

void CarbonControl::releaseFocus() {
    if (nativeControl)
        HIViewSetFocus(nativeControl, kHIViewFocusNoPart, kHIViewFocusWithoutWrapping);
}

// --- Buttons -----------------------------------------------------------------------------------

ControlRef CarbonCheckBox::create(const URect& frame) {
    return createButton(frame, kThemeMetricCheckBoxHeight, kThemeMetricSmallCheckBoxHeight,
                        makeCheckBox);
}

ControlRef CarbonRadioButton::create(const URect& frame) {
    return createButton(frame, kThemeMetricRadioButtonHeight, kThemeMetricSmallRadioButtonHeight,
                        makeRadioButton);
}

ControlRef CarbonTextButton::create(const URect& frame) {
    return createButton(frame, kThemeMetricPushButtonHeight, kThemeMetricSmallPushButtonHeight,
                        makePushButton);
}

bool CarbonTextButton::getOptimalSize(URect& rect) {
    if (!CarbonControl::getOptimalSize(rect))
        return false;
    // Comes on top of the 4 the base adds: an optimal size of 70 by 20 ends as 80 by 30.
    rect.right += 6;
    rect.bottom += 6;
    return true;
}

void CarbonTextButton::defaultChanged() {
    if (!nativeControl || !control)
        return;
    uint8_t on = control->isDefault();
    SetControlData(nativeControl, kControlEntireControl, kControlPushButtonDefaultTag, 1, &on);
}

// --- Progress bar
// ---------------------------------------------------------------------------------

CarbonProgressBar::CarbonProgressBar(UPlatformControl* control)
    : CarbonControl(control),
      progressBar(isKind(control, "UPlatformProgressBar") ? control : nullptr) {}

ControlRef CarbonProgressBar::create(const URect& frame) {
    // Style bit 0x4 selects the indeterminate look; defaultChanged reads the same bit again later.
    const bool indeterminate = control && (control->getStyle() & 0x4);
    // Height is taken as thickness, so the bar is treated as horizontal. A frame exactly as high
    // as the large metric already gets the large size.
    const uint16_t size =
        frame.bottom - frame.top >= themeMetric(kThemeMetricLargeProgressBarThickness)
            ? kControlSizeLarge
            : kControlSizeNormal;
    QDRect r = quickDrawRect(frame);
    if (CreateProgressBarControl(nullptr, &r, 0, 0, 0, indeterminate, &nativeControl) != noErr)
        nativeControl = nullptr;
    if (!nativeControl)
        return nullptr;
    setSize(nativeControl, size);
    // The range must match the factor in valueChanged, which maps the normalized value to 0
    // through 32767.
    SetControl32BitMinimum(nativeControl, 0);
    SetControl32BitMaximum(nativeControl, 32767);
    handleEvents(kDrawEvent, 1);
    return nativeControl;
}

void CarbonProgressBar::valueChanged(UValue* value) {
    if (!nativeControl || !value)
        return;
    // The fraction is cut off: 0.5 gives 16383. Comparing first spares the native control a
    // needless update.
    SInt32 shown = SInt32(value->getNormalized() * 32767.0f);
    if (GetControl32BitValue(nativeControl) != shown)
        SetControl32BitValue(nativeControl, shown);
}

// A progress bar has no default state, so this notification serves to pass on a changed
// indeterminate style bit.
void CarbonProgressBar::defaultChanged() {
    if (!nativeControl || !control)
        return;
    uint8_t on = (control->getStyle() & 0x4) != 0;
    SetControlData(nativeControl, kControlEntireControl, kControlProgressBarIndeterminateTag, 1,
                   &on);
}

// --- Scroll bar
// ---------------------------------------------------------------------------------------

CarbonScrollBar::CarbonScrollBar(UPlatformControl* control)
    : CarbonControl(control),
      scrollBar(isKind(control, "UScrollBar") ? static_cast<UScrollBar*>(control) : nullptr) {}

uint16_t CarbonScrollBar::sizeFor(const URect& frame) const {
    // Style 0 means horizontal, as in the choice of scroll message during tracking. Without a
    // control the bar counts as horizontal.
    const bool vertical = control && control->getStyle() != 0;
    const int32 thickness = vertical ? frame.right - frame.left : frame.bottom - frame.top;
    return thickness < scrollBarWidth() ? kControlSizeSmall : kControlSizeNormal;
}

ControlRef CarbonScrollBar::create(const URect& frame) {
    QDRect r = quickDrawRect(frame);
    // Value, range and view size start at 0 and are filled in by valueChanged. Live tracking makes
    // Carbon call trackingAction repeatedly while a part is held.
    if (CreateScrollBarControl(nullptr, &r, 0, 0, 0, 0, true, trackingAction, &nativeControl) !=
        noErr)
        nativeControl = nullptr;
    if (!nativeControl)
        return nullptr;
    setSize(nativeControl, sizeFor(frame));
    // The action callback receives only the native control and a part code, so the framework
    // scroll bar is stored as a property for it to look up. The pointer itself is stored, hence
    // the size of a pointer.
    UScrollBar* bar = scrollBar;
    SetControlProperty(nativeControl, kPropertyCreator, kPropertyTag, sizeof bar, &bar);
    // The first set of features is switched on, the second off. A bar that is not opaque lets the
    // views behind it be drawn, which matters when clipping leaves some of it unpainted.
    HIViewChangeFeatures(nativeControl, kHIViewFeatureGetsFocusOnClick, kHIViewFeatureIsOpaque);
    static const EventTypeSpec scrollKinds[] = {
        {kEventClassControl, kEventControlTrack},
        {kEventClassControl, kEventControlGetClickActivation},
        {kEventClassMouse, kEventMouseWheelMoved}};
    // The user data here is the UScrollBar, unlike in handleEvents, which passes the wrapper. Each
    // callback must cast to its own type.
    InstallEventHandler(HIViewGetEventTarget(nativeControl), scrollBarEvents, 3, scrollKinds,
                        scrollBar, nullptr);
    handleEvents(kDrawEvent, 1);
    return nativeControl;
}

void CarbonScrollBar::setFrame(const URect& rect) {
    if (!nativeControl)
        return;
    // The size variant is chosen anew for each frame, as a resize can cross the theme width in
    // either direction; it is set only when it differs.
    uint16_t wanted = sizeFor(rect);
    uint16_t now = kControlSizeNormal;
    GetControlData(nativeControl, kControlEntireControl, kControlSizeTag, sizeof now, &now,
                   nullptr);
    if (now != wanted)
        setSize(nativeControl, wanted);
    CarbonControl::setFrame(rect);
}

void CarbonScrollBar::valueChanged(UValue*) {
    if (!nativeControl || !scrollBar)
        return;
    // The range goes first because Carbon holds the value within it. When the maximum grows from
    // 100 to 500 and the value is 300, setting the value first would leave it at 100. The numbers
    // come from the scroll bar, so the parameter is not used.
    if (GetControl32BitMinimum(nativeControl) != scrollBar->getMin())
        SetControl32BitMinimum(nativeControl, scrollBar->getMin());
    if (GetControl32BitMaximum(nativeControl) != scrollBar->getMax())
        SetControl32BitMaximum(nativeControl, scrollBar->getMax());
    if (GetControl32BitValue(nativeControl) != scrollBar->getIntValue())
        SetControl32BitValue(nativeControl, scrollBar->getIntValue());
    if (GetControlViewSize(nativeControl) != scrollBar->getPageSize())
        SetControlViewSize(nativeControl, scrollBar->getPageSize());
}

void CarbonScrollBar::trackingAction(ControlRef native, ControlPartCode part) {
    UScrollBar* bar = nullptr;
    if (GetControlProperty(native, kPropertyCreator, kPropertyTag, sizeof bar, nullptr, &bar) !=
            noErr ||
        !bar)
        return;
    UValue* value = bar->getValue();
    if (!value)
        return;
    // Steps start from the framework value, not the native one. From 40, a line step of 10 gives
    // 50 and a page step of 100 gives 140; the sum is passed on without a range check here.
    int32 position = value->getValue();
    switch (part) {
        case kControlUpButtonPart:
            position -= bar->getLineStep();
            break;
        case kControlDownButtonPart:
            position += bar->getLineStep();
            break;
        case kControlPageUpPart:
            position -= bar->getPageStep();
            break;
        case kControlPageDownPart:
            position += bar->getPageStep();
            break;
        // Carbon has already moved the thumb during live tracking, so its native value is the new
        // position.
        case kControlIndicatorPart:
            position = GetControl32BitValue(native);
            break;
        // Other part codes, such as no part when the pointer has left the pressed one, change
        // nothing.
        default:
            return;
    }
    value->setValueAndPerform(position);
}

OSStatus CarbonScrollBar::scrollBarEvents(EventHandlerCallRef next, EventRef event, void* data) {
    auto* bar = static_cast<UScrollBar*>(data);
    const OSType eventClass = GetEventClass(event);
    const UInt32 kind = GetEventKind(event);
    if (eventClass == kEventClassMouse && kind == kEventMouseWheelMoved) {
        // These defaults stand if a parameter is absent: a vertical turn of distance 0.
        uint16_t axis = kEventMouseWheelAxisY;
        int32_t delta = 0;
        GetEventParameter(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, nullptr,
                          sizeof axis, nullptr, &axis);
        GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof delta,
                          nullptr, &delta);
        // Horizontal turns change sign, so a delta of 3 is sent as -3; vertical ones keep theirs.
        if (axis == kEventMouseWheelAxisX)
            delta = -delta;
        FMessage message("Wheel");
        message.setInt("Distance", delta);
        message.setInt("Axis", axis == kEventMouseWheelAxisY ? 1 : 2);
        // Only an answer of 1 counts as handled. With another answer, or without a bar, Carbon
        // offers the event to the next handler.
        int32 answer = bar && bar->isOfClass("UView", true) ? bar->handleMessage(message) : 0;
        return answer == 1 ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
    }
    if (eventClass != kEventClassControl)
        return eventNotHandledErr;
    if (kind == kEventControlGetClickActivation) {
        // The next handler runs first so that the answer written afterwards is the one that
        // stands. A click on the bar in an inactive window then both activates the window and
        // works the bar.
        CallNextEventHandler(next, event);
        UInt32 activation = kActivateAndHandleClick;
        SetEventParameter(event, kEventParamClickActivation, typeClickActivationResult,
                          sizeof activation, &activation);
        return noErr;
    }
    if (kind != kEventControlTrack || !bar)
        return eventNotHandledErr;
    // Temporary focus is released before tracking starts, since the call below does not return
    // until the mouse button is up.
    UDesktop* desktop = UDesktop::peekInstance();
    if (desktop && desktop->getTemporaryFocusView())
        desktop->releaseTemporaryFocus();
    UWindow* window = bar->getWindow();
    if (window) {
        // Held across the whole tracking: trackingAction runs framework code meanwhile, which
        // might otherwise let the last reference to the window go.
        window->addReference();
        FMessage scroll(bar->getStyle() == 0 ? "HorizontalScroll" : "VerticalScroll");
        window->handleMessage(scroll);
    }
    OSStatus result;
    if (UCarbonEventHandler* handler = UCarbonEventHandler::fromPlatform()) {
        // The timer runs only around the blocking call, so that idle work goes on during tracking.
        // Start and stop must stay paired.
        handler->startIdleTimer();
        result = CallNextEventHandler(next, event);
        handler->stopIdleTimer();
    } else {
        result = CallNextEventHandler(next, event);
    }
    if (window) {
        // Closes the scroll message sent before tracking. The reference is dropped last because
        // the window may be destroyed with it, and neither window nor bar is touched afterwards.
        FMessage done("ScrollDone");
        window->handleMessage(done);
        window->dropReference();
    }
    return result;
}

// --- Factory and measurement
// ------------------------------------------------------------------------

IPlatformControl* createCarbonControl(UPlatformControl* control, const URect& frame) {
    if (!control)
        return nullptr;
    CarbonControl* made = makeKind(control);
    if (!made) {
        // The text editor takes the frame in its constructor and returns here, so it passes
        // through neither create nor the placing below.
        if (isKind(control, "UTextEditorView")) {
            auto* editor = new CarbonTextEditor(control, frame);
            return static_cast<IPlatformControl*>(editor);
        }
        return nullptr;
    }
    ControlRef native = made->create(frame);
    if (!native) {
        // Gives up the only reference, which destroys the wrapper.
        made->dropReference();
        return nullptr;
    }
    // For a window that is not a Carbon one the wrapper is still returned, with its native control
    // made but not placed.
    if (CarbonWindow* carbon = CarbonWindow::ofWindow(control->getWindow())) {
        carbon->addSubview(native);
        HIViewSetVisible(native, true);
    }
    return made;
}

bool getCarbonNaturalControlSize(UPlatformControl* control, URect* rect) {
    if (!control || !rect)
        return false;
    CarbonControl* made = nullptr;
    if (isKind(control, "UPlatformCheckBox"))
        made = new CarbonCheckBox(control);
    else if (isKind(control, "UTextButton"))
        made = new CarbonTextButton(control);
    else if (isKind(control, "UPlatformRadioButton"))
        made = new CarbonRadioButton(control);
    if (!made)
        return false;
    // Works on a copy, so a failure leaves the caller's rect alone. The incoming size counts: a
    // low rect with some width is measured as the small variant. create also sets the title, which
    // the optimal width depends on.
    URect measured(*rect);
    bool answered = made->create(measured) && made->getOptimalSize(measured);
    // Destroys the temporary wrapper and its native control, whether or not the measurement
    // succeeded.
    made->dropReference();
    if (answered)
        *rect = measured;
    return answered;
}

}  // namespace Kestrovan
