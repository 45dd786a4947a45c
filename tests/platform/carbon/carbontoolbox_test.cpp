// The Carbon stand-in's toolbox (standard controls, text engine, scrap and menus) on
// their own, offscreen: the control part of every view, control data, the
// toolbox's click on a control in a window, scrap flavours next to each
// other, the text engine's data and search, and the Menu Manager's bar,
// items and popup answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nspasteboard.h"
#include "appkit/nswindow.h"
#include "carbon/carbonmenus.h"
#include "carbon/carbonstandardcontrols.h"
#include "carbon/carbontextengine.h"
#include "support/fontconfigleaks.h"

namespace {

// Every test runs on a fresh offscreen backend with one 1024 by 768 screen. Events are discarded
// both before and after a test, so a press or release left in the shared queue can't leak into the
// next one. TearDown releases views, then windows, and takes the backend out of use while the
// object still exists, since members are destroyed only after TearDown.
class CarbonStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1024, 768, 0)});
        NSSetWindowBackend(&backend);
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
    }
    void TearDown() override {
        for (HIViewRef view : views) HIObjectRelease(view);
        for (WindowRef window : windows) ReleaseWindow(window);
        NSApp->discardEventsMatchingMask(NSAnyEventMask);
        NSSetWindowBackend(nullptr);
    }
    // Hands the caller's reference to the fixture, which releases it once in TearDown, so a test
    // must not release a kept view itself.
    HIViewRef keep(HIViewRef view) {
        views.push_back(view);
        return view;
    }
    // Declared first and therefore destroyed last, after the backend and both lists.
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    std::vector<HIViewRef> views;
    std::vector<WindowRef> windows;
};

// Only the kind of an event is kept, not its class; command holds the ID from the latest command
// event and stays 0 until one arrives.
struct SeenCommands {
    std::vector<UInt32> kinds;
    UInt32 command = 0;
};

// Notes the event before passing it on, so an event stands in the list ahead of those raised while
// it is being handled. Returning the next handler's status keeps the control's own behaviour
// running; answering noErr here would end the dispatch at the recorder.
OSStatus recordCommand(EventHandlerCallRef next, EventRef event, void* data) {
    auto* seen = static_cast<SeenCommands*>(data);
    seen->kinds.push_back(GetEventKind(event));
    if (GetEventClass(event) == kEventClassCommand) {
        HICommand command{};
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                          nullptr, &command);
        seen->command = command.commandID;
    }
    return CallNextEventHandler(next, event);
}

TEST_F(CarbonStandInTest, ControlsKeepValuesInRangeAndTheirDataByTag) {
    // The order is top, left, bottom, right: a bar 15 wide and 200 tall.
    QDRect bounds{10, 10, 210, 25};
    ControlRef bar = nullptr;
    // The numbers after the bounds are value 50, minimum 0, maximum 100 and view size 10.
    ASSERT_EQ(CreateScrollBarControl(nullptr, &bounds, 50, 0, 100, 10, true, nullptr, &bar), noErr);
    keep(bar);
    // 500 is pinned to the maximum of 100. Lowering the maximum to 40 then pulls the stored value
    // down with it, without another call to set the value.
    SetControl32BitValue(bar, 500);
    EXPECT_EQ(GetControl32BitValue(bar), 100);
    SetControl32BitMaximum(bar, 40);
    EXPECT_EQ(GetControl32BitValue(bar), 40);

    // Nothing is stored under this creator and tag yet. The failed read must also leave the 7
    // alone, because the same variable is stored next and has to come back as 7.
    int32_t pointer = 7;
    EXPECT_EQ(
        GetControlProperty(bar, CarbonFourCC("Kvrn"), CarbonFourCC("CtRf"), 4, nullptr, &pointer),
        errControlPropertyNotFoundErr);
    EXPECT_EQ(SetControlProperty(bar, CarbonFourCC("Kvrn"), CarbonFourCC("CtRf"), 4, &pointer),
              noErr);
    int32_t back = 0;
    UInt32 size = 0;
    EXPECT_EQ(GetControlProperty(bar, CarbonFourCC("Kvrn"), CarbonFourCC("CtRf"), 4, &size, &back),
              noErr);
    EXPECT_EQ(back, 7);
    // A buffer of 2 bytes for a property of 4 is refused rather than filled with a cut-off value.
    EXPECT_EQ(
        GetControlProperty(bar, CarbonFourCC("Kvrn"), CarbonFourCC("CtRf"), 2, nullptr, &back),
        errDataSizeMismatch);

    // The size tag takes exactly 2 bytes, so the length is checked before the value is taken.
    uint16_t small = kControlSizeSmall;
    EXPECT_EQ(SetControlData(bar, 0, kControlSizeTag, 1, &small), errDataSizeMismatch);
    EXPECT_EQ(SetControlData(bar, 0, kControlSizeTag, 2, &small), noErr);
    uint8_t on = 1;
    EXPECT_EQ(SetControlData(bar, 0, kControlPushButtonDefaultTag, 1, &on), errDataNotSupported)
        << "a scroll bar is no push button";
    // With neither output given there is nothing to answer into, which counts as a parameter
    // error.
    EXPECT_EQ(HIViewGetOptimalBounds(bar, nullptr, nullptr), paramErr);
}

TEST_F(CarbonStandInTest, ThePressOnAControlIsTrackedAndHitOnItsRelease) {
    QDRect content{100, 100, 300, 400};
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &content, &window),
              noErr);
    windows.push_back(window);
    ShowWindow(window);
    // Check box and push button lie one above the other: 20 to 40 and 60 to 81 from the top, both
    // 20 to 140 across. The presses below at (30, 30) and (30, 70) each fall into just one of
    // them.
    QDRect bounds{20, 20, 40, 140};
    ControlRef check = nullptr, push = nullptr;
    // Starts at value 0 with auto-toggle on, so the control itself changes the value on a press
    // and no handler has to.
    ASSERT_EQ(CreateCheckBoxControl(window, &bounds, nullptr, 0, true, &check), noErr);
    QDRect pushBounds{60, 20, 81, 140};
    ASSERT_EQ(CreatePushButtonControl(window, &pushBounds, nullptr, &push), noErr);
    // The command ID makes a hit on the button go out as a command event as well, which
    // recordCommand reads back.
    HIViewSetCommandID(push, CarbonFourCC("upld"));
    SeenCommands checkSeen, pushSeen;
    static const EventTypeSpec kinds[] = {{kEventClassControl, kEventControlHit},
                                          {kEventClassControl, kEventControlValueFieldChanged},
                                          {kEventClassControl, kEventControlTrack},
                                          {kEventClassCommand, kEventCommandProcess}};
    InstallEventHandler(HIViewGetEventTarget(check), recordCommand, 4, kinds, &checkSeen, nullptr);
    InstallEventHandler(HIViewGetEventTarget(push), recordCommand, 4, kinds, &pushSeen, nullptr);

    NSWindow* ns = GetStandInWindow(window);
    // Takes a point counted from the window's top left and flips it, as window events are y-up: in
    // a frame 200 high, v 30 becomes y 170. The release is queued before the press is sent,
    // because tracking runs inside sendEvent and takes the release from the queue; posted
    // afterwards it would come too late to end the tracking.
    auto press = [&](double h, double v) {
        NSPoint at{h, ns->frame().size.height - v};
        NSApp->postEvent(
            NSEvent::mouseEventWithType(NSLeftMouseUp, at, 0, 0, ns->windowNumber(), 1), false);
        ns->sendEvent(
            NSEvent::mouseEventWithType(NSLeftMouseDown, at, 0, 0, ns->windowNumber(), 1));
    };
    press(30, 30);
    EXPECT_EQ(GetControl32BitValue(check), 1) << "auto-toggle";
    // The order matters to handlers: the value changes before the hit is reported, so code that
    // answers the hit already reads the new value.
    EXPECT_EQ(checkSeen.kinds,
              (std::vector<UInt32>{kEventControlTrack, kEventControlValueFieldChanged,
                                   kEventControlHit}));
    press(30, 70);
    EXPECT_EQ(pushSeen.command, UInt32(CarbonFourCC("upld")));
    // The command comes last, after whatever tracking and hit events the button recorded.
    EXPECT_EQ(pushSeen.kinds.back(), UInt32(kEventCommandProcess));
    EXPECT_EQ(HIViewSetFocus(check, kHIViewFocusNextPart, 0), noErr);
    HIViewRef focus = nullptr;
    HIViewGetFocus(window, &focus);
    EXPECT_EQ(focus, check);
    HIViewSetFocus(push, kHIViewFocusNoPart, 0);
    HIViewGetFocus(window, &focus);
    EXPECT_EQ(focus, check) << "only the holder gives the focus away";
}

TEST_F(CarbonStandInTest, ScrapFlavoursStandSideBySide) {
    ScrapRef scrap = nullptr;
    ASSERT_EQ(CarbonCreateScrap(&scrap), noErr);
    // Five UTF-16 units, so 10 bytes without the terminator; flavour sizes count bytes.
    const char16_t text[] = u"Grüße";
    ASSERT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeUnicode, 0, 10, text), noErr);
    ASSERT_EQ(PutScrapFlavor(scrap, CarbonFourCC("PICT"), 0, 3, "abc"), noErr);
    EXPECT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeUnicode, 0, 3, text), paramErr)
        << "half a character";
    // Read after the refused put of 3 bytes, so the 10 also shows that the refusal left the stored
    // flavour as it was.
    Size size = 0;
    ASSERT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeUnicode, &size), noErr);
    EXPECT_EQ(size, 10);
    char16_t back[5] = {};
    // Goes in as the room in the buffer and comes out as the bytes copied: 4 bytes are the two
    // characters "Gr".
    Size wanted = 4;
    ASSERT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypeUnicode, &wanted, back), noErr);
    EXPECT_EQ(wanted, 4) << "no more than asked";
    EXPECT_EQ(std::u16string(back, 2), u"Gr");
    EXPECT_EQ(GetScrapFlavorSize(scrap, CarbonFourCC("PICT"), &size), noErr);
    EXPECT_EQ(GetScrapFlavorSize(scrap, CarbonFourCC("snd "), &size), noTypeErr);
    CarbonReleaseScrap(scrap);

    Handle handle = NewHandle(6);
    EXPECT_EQ(GetHandleSize(handle), 6);
    DisposeHandle(handle);
    EXPECT_EQ(NewHandle(-1), nullptr);
}

TEST_F(CarbonStandInTest, TheTextEngineCountsBytesAndFindsWholeWords) {
    HIViewRef view = nullptr;
    ASSERT_EQ(HITextViewCreate(nullptr, 0, 0, &view), noErr);
    keep(view);
    TXNObject text = HITextViewGetTXNObject(view);
    // The words start at 0, 6 and 13, and the text ends at 18. Offsets count characters while the
    // data size counts bytes, here 36.
    const std::u16string all = u"brick bricks brick";
    TXNSetData(text, kTXNUnicodeTextData, all.data(), all.size() * 2, 0, kTXNEndOffset);
    EXPECT_EQ(TXNDataSize(text), all.size() * 2);
    const std::u16string what = u"BRICK";
    TXNMatchTextRecord match{what.data(), SInt32(what.size()), kTextEncodingUnicodeDefault};
    TXNOffset start = 0, end = 0;
    // The search starts at 1, which rules out the word at 0. At 6 the letters match but an "s"
    // follows, so the whole-word flag rejects it and the answer is 13 to 18.
    TXNFind(text, &match, kTXNUnicodeTextData, kTXNIgnoreCaseMask | kTXNEntireWordMask, 1,
            kTXNEndOffset, nullptr, 0, &start, &end);
    EXPECT_EQ(start, 13u) << "not the start of \"bricks\"";
    EXPECT_EQ(end, 18u);
    // Without flags the capitals match nowhere, and a start of kTXNUseCurrentSelection is how the
    // search says so.
    TXNFind(text, &match, kTXNUnicodeTextData, 0, 0, kTXNEndOffset, nullptr, 0, &start, &end);
    EXPECT_EQ(start, kTXNUseCurrentSelection) << "case counts";
    // Null data of length 0 over a range deletes it: 5 to 12 is " bricks" with its leading space,
    // leaving "brick brick".
    TXNSetData(text, kTXNUnicodeTextData, nullptr, 0, 5, 12);
    Handle out = nullptr;
    // The text comes back in a new handle that the caller disposes of; its size is in bytes, hence
    // the halving.
    ASSERT_EQ(TXNGetDataEncoded(text, 0, kTXNEndOffset, &out, kTXNUnicodeTextData), noErr);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(*out), size_t(GetHandleSize(out)) / 2),
              u"brick brick");
    DisposeHandle(out);
    EXPECT_EQ(TXNDataSize(nullptr), 0u);
    EXPECT_EQ(TXNSetSelection(nullptr, 0, 0), kTXNInvalidTXNObjectErr);
}

TEST_F(CarbonStandInTest, MenusJoinTheBarInOrderAndPopupsAnswerTheChoice) {
    MenuRef first = nullptr, second = nullptr, sub = nullptr;
    ASSERT_EQ(CreateNewMenu(300, 0, &first), noErr);
    ASSERT_EQ(CreateNewMenu(301, 0, &second), noErr);
    ASSERT_EQ(CreateNewMenu(302, 0, &sub), noErr);
    EXPECT_NE(Unique1ID(kMenuResourceType), 300);
    // A before-ID of 0 appends the menu; 301 puts the first menu in front of the second, although
    // it was inserted later. Only their relative places are compared, so other menus on the bar do
    // not matter.
    InsertMenu(second, 0);
    InsertMenu(first, 301);
    std::vector<MenuRef> bar = CarbonMenuBarMenus();
    auto at = [&](MenuRef menu) { return std::find(bar.begin(), bar.end(), menu) - bar.begin(); };
    EXPECT_EQ(at(first) + 1, at(second));
    EXPECT_EQ(GetMenuHandle(301), second);

    // The third argument is the item to insert after, 0 for the top. The first menu ends up with a
    // command, a separator and a third item that opens the submenu.
    InsertMenuItemTextWithCFString(first, nullptr, 0, 0, CarbonFourCC("one "));
    InsertMenuItemTextWithCFString(first, nullptr, 1, kMenuItemAttrSeparator, 0);
    InsertMenuItemTextWithCFString(first, nullptr, 2, 0, 0);
    SetMenuItemHierarchicalMenu(first, 3, sub);
    InsertMenuItemTextWithCFString(sub, nullptr, 0, 0, CarbonFourCC("deep"));
    CalcMenuSize(first);
    // Two ordinary items of 22, a separator of 9 and a fixed 8 make 61. Hiding item 1 takes off
    // its 22 and leaves 39, once CalcMenuSize has run again.
    EXPECT_EQ(GetMenuHeight(first), 8 + 2 * 22 + 9);
    ChangeMenuItemAttributes(first, 1, kMenuItemAttrHidden, 0);
    CalcMenuSize(first);
    EXPECT_EQ(GetMenuHeight(first), 8 + 22 + 9);

    MenuRef shown = nullptr;
    // The script stands for the user's choice. The answer packs the menu's ID into the high word
    // and the item into the low one: 302 and 1 give 0x012E0001. The cast to uint16_t keeps a
    // negative ID from spreading its sign over the upper bits.
    CarbonPopUpMenuScript() = [&](MenuRef menu, QDPoint) {
        shown = menu;
        return long(uint16_t(GetMenuID(sub))) << 16 | 1;
    };
    long chosen = PopUpMenuSelect(first, 100, 100, 1);
    // The script captures locals by reference and would outlive them if it stayed set.
    CarbonPopUpMenuScript() = nullptr;
    EXPECT_EQ(shown, first);
    EXPECT_EQ(int16_t(chosen >> 16), 302);
    MenuCommand command = 0;
    GetMenuItemCommandID(sub, MenuItemIndex(chosen & 0xFFFF), &command);
    EXPECT_EQ(command, MenuCommand(CarbonFourCC("deep")));

    // Takes the menu off the bar, where GetMenuHandle looks, without disposing of it; that still
    // happens at the end.
    DeleteMenu(301);
    EXPECT_EQ(GetMenuHandle(301), nullptr);
    DisposeMenu(sub);
    // Preset to a real menu, so the null below must have been written by the call.
    MenuRef gone = first;
    GetMenuItemHierarchicalMenu(first, 3, &gone);
    EXPECT_EQ(gone, nullptr) << "a disposed menu leaves its parents";
    DisposeMenu(first);
    DisposeMenu(second);
    // The disposed reference is used only as a value to look up; a popup on it answers 0, no
    // choice.
    EXPECT_FALSE(CarbonIsValidMenu(first));
    EXPECT_EQ(PopUpMenuSelect(first, 0, 0, 1), 0);
}

}  // namespace
