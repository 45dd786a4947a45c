// The native controls of Carbon windows offscreen: the clicks that set the
// framework value as the Cocoa controls do (both run), then what only the
// Carbon controls do: the kinds in the root view, the theme sizes, the
// progress bar's scale, the scroll bar's live tracking, wheel and click
// activation, the natural sizes and the drawing clipped to the parent.
#include "frame/mac/carbon/carboncontrol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nswindow.h"
#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "coregraphics/cgimage.h"
#include "frame/mac/carbon/carbontexteditor.h"
#include "frame/mac/carbon/carbonwindow.h"
#include "frame/mac/cocoaplatformcontrol.h"
#include "gui/controls/uplatformcheckbox.h"
#include "gui/controls/uscrollbar.h"
#include "gui/controls/utextbutton.h"
#include "gui/controls/utexteditorview.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/uwindow.h"
#include "support/carbonwindowstyle.h"
#include "support/platformcontrolkinds.h"
#include "support/updaterecorders.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Records the messages the window receives.
class RecordingWindow : public UWindow {
public:
    RecordingWindow(const URect& frame, uint32 style) : UWindow(frame, "controls", style) {}
    // The ID is stored before the base class sees the message, so the list keeps the order of
    // arrival even if handling one message brings on another. The base's result is passed back
    // unchanged, so recording does not alter how the window behaves.
    int32 handleMessage(FMessage& message) override {
        messages.push_back(message.getMessageID());
        return UWindow::handleMessage(message);
    }
    // Grows from the window's opening on and is not cleared, so a test that compares the whole
    // list also fails on a message it did not expect.
    std::vector<std::string> messages;
};

// A scroll bar that records the "Wheel" messages it gets.
class WheelScrollBar : public UScrollBar {
public:
    using UScrollBar::UScrollBar;
    // The message still goes to UScrollBar after its numbers are read, so the bar acts on the
    // wheel as an unrecorded one would.
    int32 handleMessage(FMessage& message) override {
        if (message.isMessage("Wheel")) {
            int64 distance = 0, axis = 0;
            message.getInt("Distance", distance);
            message.getInt("Axis", axis);
            wheels.push_back({distance, axis});
        }
        return UScrollBar::handleMessage(message);
    }
    std::vector<std::pair<int64, int64>> wheels;
};

// Shared fixture: open() and value() enter what they make in the two lists, and TearDown closes
// and drops it from there, so a test that stops at a failed ASSERT still cleans up. Tests must not
// close these windows or drop these values themselves.
class NativeControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1024, 768, 0)});
        NSSetWindowBackend(&backend);
        // The event queue belongs to the application and outlives a test. A mouse-up left by an
        // earlier one would be taken by a tracking loop, or by the loop at the end of click(), as
        // if it belonged to the new press.
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        UpdateHandler::instance(true);
    }
    // Windows close first because the controls in them were built on the values, whose references
    // are dropped next. The backend is unset last: it is a member of the fixture, and the global
    // pointer to it must not outlast it.
    void TearDown() override {
        for (UWindow* window : windows) window->closeWindow();
        for (UValue* made : values) made->dropReference();
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        NSSetWindowBackend(nullptr);
    }
    // The window is listed before it is opened, so TearDown closes it even when open() fails.
    // EXPECT_TRUE lets the function go on, and the caller gets the window in either case. The
    // frame runs from (100, 100) to (500, 400), thus 400 by 300.
    RecordingWindow* open(uint32 style = kCarbonStyle) {
        auto* window = new RecordingWindow(URect(100, 100, 500, 400), style);
        windows.push_back(window);
        EXPECT_TRUE(window->open());
        return window;
    }
    // The fixture keeps the reference that new gives and drops it in TearDown. All values report
    // to the one target, so target.performed is a sum over every value of the test.
    UValue* value(int32 min = 0, int32 max = 1) {
        auto* made = new UIntValue(min, max);
        made->setTarget(&target, 0, false);
        values.push_back(made);
        return made;
    }
    // getNativeWindow gives an untyped pointer whose real type depends on the window's kind: a
    // WindowRef when a CarbonWindow belongs to it, else an NSWindow. The kind has to be asked
    // before the cast, as the pointer itself does not tell.
    static NSWindow* nsWindowOf(UWindow* window) {
        void* native = window->getNativeWindow();
        if (CarbonWindow::ofWindow(window))
            return GetStandInWindow(static_cast<WindowRef>(native));
        return static_cast<NSWindow*>(native);
    }
    // A press at a point of the window's content (window coordinates) and a
    // release at another: the release waits in the queue for a tracking
    // loop, else it is sent after the press.
    static void click(UWindow* window, Point at, Point releaseAt) {
        NSWindow* ns = nsWindowOf(window);
        NSView* content = ns->contentView();
        auto event = [&](NSEventType type, Point p) {
            // The tests count points down from the top, while a view that is not flipped counts up
            // from the bottom. In such a view 300 high, v = 110 becomes y = 190. The event then
            // needs the point in the window's base coordinates, hence the conversion after it.
            NSPoint inContent{CGFloat(p.h), content->isFlipped()
                                                ? CGFloat(p.v)
                                                : content->bounds().size.height - p.v};
            return NSEvent::mouseEventWithType(type, content->convertPointToBase(inContent), 0, 0,
                                               ns->windowNumber(), 1);
        };
        // A drag is posted just when the pointer moves, and ahead of the release, so a tracking
        // loop sees the pointer at its new place before the button goes up.
        if (releaseAt.h != at.h || releaseAt.v != at.v)
            NSApp->postEvent(event(NSLeftMouseDragged, releaseAt), false);
        // The release must be in the queue before the press is sent: sendEvent may enter a
        // tracking loop that returns when it gets the mouse-up, and nothing else would post one
        // while it runs.
        NSApp->postEvent(event(NSLeftMouseUp, releaseAt), false);
        ns->sendEvent(event(NSLeftMouseDown, at));
        // Takes what no tracking loop has used. The null date means no waiting, so the loop ends
        // as soon as no drag or release is queued, and nothing is left for the next click.
        while (NSEvent* rest = NSApp->nextEventMatchingMask(
                   NSLeftMouseUpMask | NSLeftMouseDraggedMask, nullptr, NSDefaultRunLoopMode, true))
            ns->sendEvent(rest);
    }
    static void click(UWindow* window, Point at) { click(window, at, at); }
    // unknownToObject hands over a reference, which is dropped here at once. The result is
    // therefore borrowed and good while the platform control keeps its native control. It is null
    // when there is no native control or when that is not a Carbon one.
    static CarbonControl* carbon(UPlatformControl* control) {
        IPlatformControl* made = control->getNativeControl();
        FObject* object = made ? FObject::unknownToObject(made) : nullptr;
        if (object)
            object->dropReference();
        return dynamic_cast<CarbonControl*>(object);
    }
    static uint16_t sizeOf(ControlRef native) {
        // Starts at a value that is no control size: kControlSizeNormal is 0, so a query that
        // wrote nothing into a zeroed variable would look like a normal control.
        uint16_t size = 99;
        GetControlData(native, kControlEntireControl, kControlSizeTag, sizeof size, &size, nullptr);
        return size;
    }
    // Frames in the tests are built from the theme's own measures, a few pixels above or below
    // them, so the size checks do not hang on fixed numbers.
    static SInt32 metric(ThemeMetric which) {
        SInt32 value = 0;
        GetThemeMetric(which, &value);
        return value;
    }

    // Members are destroyed in reverse order, so the pool, declared first, goes last and what was
    // autoreleased during a test lives until the other members are gone.
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    PerformedTarget target;
    std::vector<UWindow*> windows;
    std::vector<UValue*> values;
};

// --- Both platforms -----------------------------------------------------------------------

class NativeControlContract : public NativeControlTest,
                              public ::testing::WithParamInterface<uint32> {};

// A button writes its value's maximum: the range 0 to 5 gives 5, and the check box's range 0 to 1
// gives 1. The two values share a target, so the count of 2 stands for one report from each.
TEST_P(NativeControlContract, ClicksSetTheFrameworkValueAndTellItsTarget) {
    UWindow* window = open(GetParam());
    UValue* checked = value();
    UValue* pushed = value(0, 5);
    window->addView(new UPlatformCheckBox(URect(10, 100, 150, 120), checked, u"Verify"));
    window->addView(new UTextButton(URect(10, 10, 110, 40), pushed, u"Upload", 0));

    click(window, Point(20, 110));
    EXPECT_EQ(checked->getValue(), 1);
    click(window, Point(60, 25));
    EXPECT_EQ(pushed->getValue(), 5);
    EXPECT_EQ(target.performed, 2);
    // A press that leaves the button before the release does nothing.
    click(window, Point(20, 110), Point(300, 300));
    EXPECT_EQ(checked->getValue(), 1);
}

INSTANTIATE_TEST_SUITE_P(CocoaAndCarbon, NativeControlContract,
                         ::testing::Values(uint32(UWindow::kFrame), kCarbonStyle),
                         [](const ::testing::TestParamInfo<uint32>& info) {
                             // The returned word ends the test's name. GoogleTest wants these
                             // names unique within the suite and made of letters, digits and
                             // underscores.
                             return std::string(info.param == kCarbonStyle ? "Carbon" : "Cocoa");
                         });

// --- The Carbon controls
// --------------------------------------------------------------------------

using CarbonControlTest = NativeControlTest;

// Each row pairs a framework control with the class name and the control kind its native side must
// have. The rows share one window, and the native control is looked up after addView has put the
// view there.
TEST_F(CarbonControlTest, TheFactoryChoosesTheKindByClassInTheRootView) {
    UWindow* window = open();
    struct Case {
        UPlatformControl* control;
        const char* className;
        OSType kind;
    } cases[] = {
        {new UTextButton(URect(10, 10, 110, 40), value(), u"Upload", 0), "CarbonTextButton",
         CarbonFourCC("push")},
        {new UPlatformCheckBox(URect(10, 50, 150, 70), value(), u"Verify"), "CarbonCheckBox",
         CarbonFourCC("chbx")},
        {new UPlatformRadioButton(URect(10, 80, 150, 100), value(), u"Fast"), "CarbonRadioButton",
         CarbonFourCC("rdio")},
        {new UScrollBar(URect(300, 10, 315, 200), UScrollBar::kVertical, value(0, 100)),
         "CarbonScrollBar", CarbonFourCC("sbar")},
        {makeProgressBar(URect(10, 160, 210, 180), value(0, 10), 0), "CarbonProgressBar",
         CarbonFourCC("prgb")},
    };
    HIViewRef root = CarbonWindow::ofWindow(window)->getRootView();
    for (const Case& c : cases) {
        window->addView(c.control);
        CarbonControl* made = carbon(c.control);
        ASSERT_NE(made, nullptr) << c.className;
        EXPECT_STREQ(made->getClassName(), c.className);
        // The class names follow the framework's own chain, not the C++ one: carbon() has just
        // cast the object to CarbonControl, yet isOfClass must not know that name, while CmObject
        // and FObject must answer.
        EXPECT_TRUE(made->isOfClass("CmObject", true) && made->isOfClass("FObject", true));
        EXPECT_FALSE(made->isOfClass("CarbonControl", true)) << c.className;
        ControlRef native = made->getNativeControl();
        EXPECT_EQ(CarbonStandardControlKind(native), c.kind) << c.className;
        EXPECT_EQ(HIViewGetSuperview(native), root);
        EXPECT_TRUE(HIViewIsVisible(native));
    }
    // The title reaches the button; the push button carries its command.
    CFStringRef title = nullptr;
    // A Copy function hands its caller a reference, so the string is released below. The expected
    // length of 6 is that of "Upload".
    CopyControlTitleAsCFString(carbon(cases[0].control)->getNativeControl(), &title);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(CFStringGetLength(title), 6);
    CFRelease(title);
    UInt32 command = 0;
    HIViewGetCommandID(carbon(cases[0].control)->getNativeControl(), &command);
    // The command is the base plus the value tag of the button, so a handler that gets just the
    // command can work the tag out again by subtraction.
    EXPECT_EQ(command, CarbonTextButton::kCommandBase + UInt32(cases[0].control->getValueTag()));

    // The multi-line editor is the Carbon editor; a plain platform control
    // gets nothing.
    auto* editor = new UTextEditorView(URect(10, 200, 200, 300), 0);
    window->addView(editor);
    // As in carbon(), the reference from unknownToObject is given back at once, and the editor
    // view keeps the object alive for the name check that follows.
    FObject* object = FObject::unknownToObject(editor->getNativeControl());
    ASSERT_NE(object, nullptr);
    object->dropReference();
    EXPECT_STREQ(object->getClassName(), "CarbonTextEditor");
    auto* plain = new UPlatformControl(URect(300, 250, 340, 270), u"", value(), 0);
    window->addView(plain);
    EXPECT_EQ(plain->getNativeControl(), nullptr);
}

TEST_F(CarbonControlTest, ButtonsLowerThanTheThemeHeightAreSmall) {
    const SInt32 normal = metric(kThemeMetricPushButtonHeight);
    const SInt32 small = metric(kThemeMetricSmallPushButtonHeight);
    // Were the two heights equal, the frame check below could not tell a small button from a
    // normal one.
    ASSERT_GT(normal, small);
    UWindow* window = open();
    auto* button = new UTextButton(URect(0, 0, 100, 20), value(), u"Upload", 0);
    window->addView(button);

    // The native button is made directly and not through the factory, so the test can choose the
    // frame for create(). The view merely serves as its owner and keeps its own native control.
    auto* low = new CarbonTextButton(button);
    // Five pixels under the normal height is enough to switch the size. The frame then takes the
    // theme's small height and not the height asked for, as the check on frame.size.height shows.
    ControlRef native = low->create(URect(10, 10, 110, 10 + normal - 5));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(sizeOf(native), kControlSizeSmall);
    HIRect frame;
    HIViewGetFrame(native, &frame);
    EXPECT_EQ(frame.size.height, small);

    // Without width the height does not count.
    auto* narrow = new CarbonTextButton(button);
    // Left and right are both 10, so the width is 0. The same low height now neither makes the
    // button small nor gets replaced: the frame stays normal - 5 high.
    native = narrow->create(URect(10, 10, 10, 10 + normal - 5));
    EXPECT_EQ(sizeOf(native), kControlSizeNormal);
    HIViewGetFrame(native, &frame);
    EXPECT_EQ(frame.size.height, normal - 5);
    // Both objects came straight from new and are in no list of the fixture, so the test drops
    // them itself.
    low->dropReference();
    narrow->dropReference();
}

TEST_F(CarbonControlTest, AScrollBarIsSmallWhenThinnerThanTheTheme) {
    const SInt32 width = metric(kThemeMetricScrollBarWidth);
    UWindow* window = open();
    // The vertical bar is 4 pixels thinner than the theme's width, the horizontal one exactly as
    // thick. The second must stay normal, so the limit itself does not count as thin. Each bar is
    // 190 long, and that side must not matter.
    auto* vertical =
        new UScrollBar(URect(300, 10, 300 + width - 4, 200), UScrollBar::kVertical, value(0, 100));
    auto* horizontal =
        new UScrollBar(URect(10, 300, 200, 300 + width), UScrollBar::kHorizontal, value(0, 100));
    window->addView(vertical);
    window->addView(horizontal);
    ControlRef v = carbon(vertical)->getNativeControl();
    EXPECT_EQ(sizeOf(v), kControlSizeSmall) << "its width decides";
    EXPECT_EQ(sizeOf(carbon(horizontal)->getNativeControl()), kControlSizeNormal)
        << "its height decides";
    // Same native control, new frame: now of full width but just 30 long. It must turn normal
    // again, which shows that the size is chosen anew on a frame change and still by the width.
    carbon(vertical)->setFrame(URect(300, 10, 300 + width, 40));
    EXPECT_EQ(sizeOf(v), kControlSizeNormal);

    // The native control carries a pointer to its framework scroll bar as a property, so code that
    // holds nothing but the ControlRef can get back to the bar.
    UScrollBar* held = nullptr;
    GetControlProperty(v, CarbonScrollBar::kPropertyCreator, CarbonScrollBar::kPropertyTag,
                       sizeof held, nullptr, &held);
    EXPECT_EQ(held, vertical);
    EXPECT_TRUE(HIViewGetFeatures(v) & kHIViewFeatureGetsFocusOnClick);
    EXPECT_FALSE(HIViewGetFeatures(v) & kHIViewFeatureIsOpaque);
}

TEST_F(CarbonControlTest, AProgressBarShowsTheNormalisedValueOnItsOwnScale) {
    // The heights below rely on this number: a bar 20 high reaches the large thickness of 18, and
    // one 10 high does not.
    ASSERT_EQ(metric(kThemeMetricLargeProgressBarThickness), 18);
    UWindow* window = open();
    UValue* progress = value(0, 10);
    UPlatformControl* bar = makeProgressBar(URect(10, 160, 210, 180), progress, 0x4);
    window->addView(bar);
    ControlRef native = carbon(bar)->getNativeControl();
    EXPECT_EQ(sizeOf(native), kControlSizeLarge);
    // The native range does not follow the value's range of 0 to 10. The value is normalised to 0
    // to 1 and then spread over 32767 steps.
    EXPECT_EQ(GetControl32BitMaximum(native), 32767);
    uint8_t indeterminate = 0;
    GetControlData(native, 0, kControlProgressBarIndeterminateTag, 1, &indeterminate, nullptr);
    EXPECT_EQ(indeterminate, 1);

    progress->setValue(5);
    // The control is told by hand, so the check does not depend on when a change notice would be
    // delivered. The value 5 of 0 to 10 is 0.5, and 0.5 * 32767 = 16383.5 is cut to 16383.
    carbon(bar)->valueChanged(progress);
    EXPECT_EQ(GetControl32BitValue(native), 16383);
    UPlatformControl* thin = makeProgressBar(URect(10, 200, 210, 210), value(), 0);
    window->addView(thin);
    EXPECT_EQ(sizeOf(carbon(thin)->getNativeControl()), kControlSizeNormal);
}

TEST_F(CarbonControlTest, TheScrollBarSetsTheValueWhileItsPartsAreHeld) {
    RecordingWindow* window = open();
    UValue* position = value(0, 100);
    // Set before the bar exists, so the native control has to pick up the 10 when it is made.
    position->setValue(10);
    auto* bar = new UScrollBar(URect(300, 10, 315, 210), UScrollBar::kVertical, position);
    window->addView(bar);
    ControlRef native = carbon(bar)->getNativeControl();
    // The arrow clicks below rely on this step: 10 goes to 11 and back to 10.
    ASSERT_EQ(bar->getLineStep(), 1);
    EXPECT_EQ(GetControl32BitValue(native), 10) << "the native value follows";

    click(window, Point(307, 205));  // the down arrow
    EXPECT_EQ(position->getValue(), 11);
    // The count is 1 although the value was also set to 10 above: the click reports to the target,
    // the plain setValue does not.
    EXPECT_EQ(target.performed, 1);
    // The whole list is compared, so one click must bring one scroll message and one closing
    // message, in that order. The check has to come before the next click adds its own.
    EXPECT_EQ(window->messages, (std::vector<std::string>{"VerticalScroll", "ScrollDone"}));
    click(window, Point(307, 15));  // the up arrow
    EXPECT_EQ(position->getValue(), 10);

    // Dragging the thumb to the bottom copies the native value.
    int32 before = position->getValue();
    // The release at 400 lies far below the bar, which ends at 210, and even below the 300 high
    // window, so the drag runs past the end of the track. The value must still match the native
    // one afterwards.
    click(window, Point(307, 48), Point(307, 400));
    EXPECT_GT(position->getValue(), before);
    EXPECT_EQ(position->getValue(), GetControl32BitValue(native));
}

TEST_F(CarbonControlTest, AWheelTurnedSidewaysReachesTheScrollBarNegated) {
    UWindow* window = open();
    auto* bar =
        new WheelScrollBar(URect(10, 300, 200, 315), UScrollBar::kHorizontal, value(0, 100));
    window->addView(bar);
    ControlRef native = carbon(bar)->getNativeControl();
    // The event is built by hand and sent straight to the control's target, so no window or
    // pointer position takes part. CreateEvent gives a reference, which ReleaseEvent returns.
    EventRef wheel = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, kEventClassMouse, kEventMouseWheelMoved, 0, 0, &wheel), noErr);
    uint16_t axis = kEventMouseWheelAxisX;
    int32_t delta = 3;
    SetEventParameter(wheel, kEventParamMouseWheelAxis, typeMouseWheelAxis, sizeof axis, &axis);
    SetEventParameter(wheel, kEventParamMouseWheelDelta, typeSInt32, sizeof delta, &delta);
    EXPECT_EQ(SendEventToEventTarget(wheel, HIViewGetEventTarget(native)), noErr);
    ReleaseEvent(wheel);
    // A delta of 3 on the X axis arrives as distance -3 with axis 2. Comparing the whole list also
    // proves that one event gives one message.
    EXPECT_EQ(bar->wheels, (std::vector<std::pair<int64, int64>>{{-3, 2}}));
}

TEST_F(CarbonControlTest, AClickInABackgroundWindowActsOnTheScrollBarAtOnce) {
    UWindow* window = open();
    auto* bar = new UScrollBar(URect(300, 10, 315, 210), UScrollBar::kVertical, value(0, 100));
    auto* button = new UTextButton(URect(10, 10, 110, 40), value(), u"Upload", 0);
    window->addView(bar);
    window->addView(button);
    // The handler writes its answer into the event itself, so it has to be read before the event
    // is released. The 0 it starts with equals neither expected result, so a missing answer fails
    // the test.
    auto activation = [](ControlRef native) {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassControl, kEventControlGetClickActivation, 0, 0, &event);
        SendEventToEventTarget(event, HIViewGetEventTarget(native));
        UInt32 answer = 0;
        GetEventParameter(event, kEventParamClickActivation, typeClickActivationResult, nullptr,
                          sizeof answer, nullptr, &answer);
        ReleaseEvent(event);
        return answer;
    };
    EXPECT_EQ(activation(carbon(bar)->getNativeControl()), kActivateAndHandleClick);
    // The contrast to the scroll bar: for a button the first click just brings the window forward.
    EXPECT_EQ(activation(carbon(button)->getNativeControl()), kActivateAndIgnoreClick);
}

TEST_F(CarbonControlTest, NaturalSizesAreTheOptimalSizePlusTenOrFour) {
    UWindow* window = open();
    // Frames of the normal height, as a measurement's (no width) gets.
    auto* button = new UTextButton(URect(10, 10, 200, 40), value(), u"Upload", 0);
    auto* check = new UPlatformCheckBox(URect(10, 50, 200, 80), value(), u"Verify");
    window->addView(button);
    window->addView(check);
    // The casts give both entries one type, which the braced list needs.
    for (UPlatformControl* control :
         {static_cast<UPlatformControl*>(button), static_cast<UPlatformControl*>(check)}) {
        HIRect optimal;
        ASSERT_EQ(HIViewGetOptimalBounds(carbon(control)->getNativeControl(), &optimal, nullptr),
                  noErr);
        const int32 extra = control == button ? 10 : 4;
        // An empty rectangle at (40, 60) shows that the corner stays and that right and bottom are
        // counted from it. With an optimal width of 80, a button would end at 40 + 80 + 10 = 130
        // and a check box at 124.
        URect natural(40, 60, 40, 60);
        ASSERT_TRUE(getNaturalControlSize(control, &natural));
        EXPECT_EQ(natural.right, 40 + int32(optimal.size.width) + extra);
        EXPECT_EQ(natural.bottom, 60 + int32(optimal.size.height) + extra);
    }
    auto* bar = new UScrollBar(URect(300, 10, 315, 210), UScrollBar::kVertical, value(0, 100));
    window->addView(bar);
    // Four different numbers, so a write to any side would show. A scroll bar has no natural size:
    // the call must say false and leave the rectangle alone.
    URect unchanged(1, 2, 3, 4);
    EXPECT_FALSE(getNaturalControlSize(bar, &unchanged));
    EXPECT_EQ(unchanged, URect(1, 2, 3, 4));
}

TEST_F(CarbonControlTest, DrawingStaysInThePartOfTheParentThatShows) {
    UWindow* window = open();
    auto* parent = new UView(URect(20, 20, 220, 120), "parent");
    window->addView(parent);
    // The box reaches from 80 to 110 inside a parent that is 100 high, so its last 10 rows lie
    // outside the parent.
    auto* check = new UPlatformCheckBox(URect(10, 80, 150, 110), value(), u"Half");
    parent->addView(check);
    ControlRef native = carbon(check)->getNativeControl();
    ASSERT_NE(native, nullptr);

    std::vector<uint8_t> pixels(400 * 300 * 4);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(pixels.data(), 400, 300, 8, 400 * 4, space,
                                                 kCGImageAlphaPremultipliedFirst);
    // The context holds its own reference to the colour space, so this one can go now.
    CGColorSpaceRelease(space);
    EventRef draw = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlDraw, 0, 0, &draw);
    SetEventParameter(draw, kEventParamCGContextRef, typeCGContextRef, sizeof context, &context);
    SendEventToEventTarget(draw, HIViewGetEventTarget(native));
    // The parent shows the check box's top 20 of its 30 rows.
    CGRect clip = CGContextGetClipBoundingBox(context);
    EXPECT_EQ(clip.origin.y + clip.size.height, 20);
    EXPECT_LE(clip.origin.x, 0);
    ReleaseEvent(draw);
    CGContextRelease(context);
}

}  // namespace
