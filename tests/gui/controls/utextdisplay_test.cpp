// The text display: the data field beside its title, what it draws (text,
// units, colours and margins by style), and its answers to the wheel,
// clicks and drops.
#include "gui/controls/utextdisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "containers/iptr.h"
#include "gui/controls/utexttruncation.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/values/ustddatapackage.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/uvalue.h"
#include "gui/values/valuetesting.h"
#include "gui/views/udesktop.h"
#include "gui/views/udragpack.h"
#include "gui/views/uscheme.h"
#include "support/fontconfigleaks.h"
#include "support/mousewindow.h"
#include "support/offscreenwindows.h"
#include "support/recordingdrawport.h"

using namespace Kestrovan;
using KestrovanTest::Owned;
using KestrovanTest::RecordingDrawPort;

namespace {

// Builds text displays over values and checks their layout, drawing and answers to input without a
// real screen. For drawing, drawn() sends drawText into a recording port and returns its lines;
// last() picks the final line of a kind and endsWith() compares its tail, where a font line
// carries the colour and a text line the inset. Expected colours come from the same scheme through
// colour(), so they follow the scheme that SetUp makes global. TearDown must put the earlier
// scheme back, as the fixture's own ends with the test.
class TextDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        scheme.initColors();
        scheme.initFonts();
        // Pure green makes the default colour easy to tell from "datafieldfore" in the recorded
        // lines.
        scheme.setSkinColor("datafielddefault", UColor(0x00FF00u));
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
    }
    void TearDown() override { UScheme::mainScheme = saved; }

    // Gives a scheme colour in the port's own notation, so it can be compared with the end of a
    // font line.
    std::string colour(const char* name) {
        return RecordingDrawPort::colourText(scheme.getColor(UScheme::findColor(name)));
    }
    // The lines of drawing the text into the field.
    std::vector<std::string> drawn(UTextDisplay& display) {
        RecordingDrawPort port(&display);
        display.drawText(port, display.getLocalRect());
        return port.take();
    }
    static std::string last(const std::vector<std::string>& lines, const char* prefix) {
        // Searches from the back because a later line of the same kind overrides an earlier one.
        // Without a match the result is empty, which fails the comparisons instead of passing
        // unnoticed.
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->rfind(prefix, 0) == 0)
                return *it;
        return "";
    }
    static bool endsWith(const std::string& text, const std::string& suffix) {
        // The length is tested first: for a shorter text the subtraction would wrap around and
        // compare would throw.
        return text.size() >= suffix.size() &&
               text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    }

    USystemScheme scheme;
    UScheme* saved = nullptr;
};

TEST_F(TextDisplayTest, TheFieldIsLaidOutByDisplayWidthTitleAndBorder) {
    int32 border = scheme.getMetric(UScheme::findMetric("datafieldborder"));
    int32 titleWidth = measureStringWidth(scheme.getFont(UScheme::findFont("label")), u"Port");
    struct Case {
        int32 width, style, displayWidth;
        const char16* title;
        URect field;
        uint8 justification;
    } cases[] = {
        // A title and no display width: 100 wide, left-justified.
        {200, 0, -1, u"Port", URect(0, 0, 100, 20), UTextDisplay::kLeft},
        // ... but at most the view's width less 20.
        {90, 0, -1, u"Port", URect(0, 0, 70, 20), UTextDisplay::kLeft},
        // No title: the field fills the view.
        {200, 0, 0, nullptr, URect(0, 0, 200, 20), 0},
        {200, UTextDisplay::kBorder, 50, nullptr, URect(border, border, border + 50, 20 - border),
         0},
        {200, UTextDisplay::kTitleRight, 50, u"Port", URect(150, 0, 200, 20), 0},
        {200, UTextDisplay::kTitleRight, 0, u"Port", URect(titleWidth + 6, 0, 200, 20), 0},
        {200, UTextDisplay::kSizeDisplay, -1, u"Port", URect(0, 0, 200 - titleWidth - 6, 20),
         UTextDisplay::kLeft},
        {200, UTextDisplay::kLed | UTextDisplay::kBorder, 0, nullptr, URect(0, 0, 199, 19), 0},
    };
    // Traced for a view 200 wide: a right title with display width 50 puts the field at 200 - 50 =
    // 150, while with width 0 the field starts 6 after the title's measured width. "led" with a
    // border gives up one pixel at the right and bottom instead of the scheme's border on all
    // sides. Only the -1 cases turn the justification to left.
    for (const Case& c : cases) {
        Owned<UTextDisplay> display(
            new UTextDisplay(URect(0, 0, c.width, 20), c.style, nullptr, c.title, c.displayWidth));
        // The bounds are those of the data field, not of the whole view, which also holds the
        // title.
        EXPECT_EQ(display->getBounds(), c.field) << c.style << " " << c.displayWidth;
        EXPECT_EQ(display->getJustification(), c.justification) << c.style;
    }
}

TEST_F(TextDisplayTest, TheTextCarriesUnitsAndHidesWhileDisabled) {
    auto* value = new UIntValue(0, 100);
    value->setValue(20);
    Owned<UTextDisplay> display(
        new UTextDisplay(URect(0, 0, 100, 20), UTextDisplay::kHideInactive, value, nullptr, 0));
    value->dropReference();
    display->setUnits(u"ms");
    EXPECT_EQ(last(drawn(*display.get()), "text"), "text 20 ms 0,0,100,20 align 0 inset 1");
    display->setUnits(u"");
    // Empty units leave no trailing space after the number.
    EXPECT_EQ(last(drawn(*display.get()), "text"), "text 20 0,0,100,20 align 0 inset 1");

    value->setEnabled(false);
    display->setUnits(u"ms");
    // The two spaces enclose an empty text: the units vanish along with the number, though they
    // are set again just before.
    EXPECT_EQ(last(drawn(*display.get()), "text"), "text  0,0,100,20 align 0 inset 1");
    // A disabled value refuses text as well, and its 20 survives behind the blank field.
    EXPECT_FALSE(display->setText(u"30"));
    EXPECT_EQ(value->getValue(), 20);
    value->setEnabled(true);
    EXPECT_TRUE(display->setText(u"30"));
    EXPECT_EQ(value->getValue(), 30);
}

TEST_F(TextDisplayTest, StylesChooseTheTextColourAndMargin) {
    Owned<UStringValue> value(new UStringValue(u"v1.2"));
    Owned<UTextDisplay> plain(new UTextDisplay(URect(0, 0, 100, 20), 0, value.get(), nullptr, 0));
    EXPECT_TRUE(endsWith(last(drawn(*plain.get()), "font"), colour("datafieldfore")));

    // "transparent" without "border": the label colour and no margin.
    Owned<UTextDisplay> transparent(new UTextDisplay(
        URect(0, 0, 100, 20), UTextDisplay::kTransparent, value.get(), nullptr, 0));
    std::vector<std::string> lines = drawn(*transparent.get());
    EXPECT_TRUE(endsWith(last(lines, "font"), colour("labelcolor")));
    EXPECT_TRUE(endsWith(last(lines, "text"), "inset 0"));

    // "transparent" with "led" and an own font: the own font's colour.
    Owned<UTextDisplay> led(new UTextDisplay(URect(0, 0, 100, 20),
                                             UTextDisplay::kTransparent | UTextDisplay::kLed,
                                             value.get(), nullptr, 0));
    UFont own(scheme.getFont(UScheme::findFont("smalllabel")));
    own.setColor(UColor(0xD0784Au));
    led->setFont(own);
    lines = drawn(*led.get());
    // The last seven characters are the colour, "#" and six hex digits; cutting them out lets a
    // failure print the colour found.
    EXPECT_EQ(last(lines, "font").substr(last(lines, "font").size() - 7), "#D0784A");
    EXPECT_TRUE(endsWith(last(lines, "text"), "inset 0"));
}

TEST_F(TextDisplayTest, AValueAtItsDefaultIsShownInTheDefaultColour) {
    // The range is 0 to 10 with 4 as the default, so 4 is drawn in green and 5 in the normal
    // colour.
    auto* value = new UIntDefValue(0, 10, 4);
    value->setValue(4);
    Owned<UTextDisplay> display(
        new UTextDisplay(URect(0, 0, 100, 20), UTextDisplay::kShowDefault, value, nullptr, 0));
    value->dropReference();
    EXPECT_TRUE(endsWith(last(drawn(*display.get()), "font"), "#00FF00"));
    value->setValue(5);
    EXPECT_TRUE(endsWith(last(drawn(*display.get()), "font"), colour("datafieldfore")));
}

TEST_F(TextDisplayTest, ALongTextIsShortenedToFitTheField) {
    Owned<UStringValue> value(new UStringValue(u"A rather long firmware status text"));
    Owned<UTextDisplay> display(
        new UTextDisplay(URect(0, 0, 40, 20), UTextDisplay::kFitString, value.get(), nullptr, 0));
    std::string text = last(drawn(*display.get()), "text");
    // The dots directly before the rectangle show that the text was cut at its end while the field
    // kept its size.
    EXPECT_NE(text.find("... 0,0,40,20"), std::string::npos) << text;
    String shortened(u"A rather long firmware status text");
    // Repeats the shortening by hand with the display's own font: true reports that something was
    // cut, and the measured result, dots included, must stay within the limit.
    EXPECT_TRUE(truncateTextToWidth(shortened, display->getTextFont(), 39));
    EXPECT_LE(measureStringWidth(display->getTextFont(), shortened.chars16()), 39);
}

TEST_F(TextDisplayTest, ClicksGoToTheTargetAndTheWheelPassesThrough) {
    // Stands in for a controller: notes the tag of a mouse-down message and returns a result the
    // test can choose. Other messages get 0.
    class Target : public CmObject {
    public:
        int32 handleMessage(FMessage& message) override {
            if (!message.isMessage("TD Mouse Down"))
                return 0;
            tag = message.getInt("Tag");
            return answer;
        }
        int32 answer = 1;
        int64 tag = 0;
    } target;
    auto* value = new UIntValue(0, 10);
    value->setTarget(&target, 7, false);
    Owned<UTextDisplay> display(new UTextDisplay(URect(0, 0, 100, 20), 0, value, nullptr, 0));
    value->dropReference();
    EXPECT_TRUE(display->onMouseDown(Point(3, 3)));
    // The tag given to setTarget travels in the message. The target's answer decides the click's
    // result, 1 becoming true and 0 false.
    EXPECT_EQ(target.tag, 7);
    target.answer = 0;
    EXPECT_FALSE(display->onMouseDown(Point(3, 3)));

    FMessage wheel("Wheel");
    wheel.setInt("Axis", 1);
    wheel.setInt("Distance", 1);
    // An answer of 0 leaves the message to others, and the value stays 0 although a step to 1
    // would be in range.
    EXPECT_EQ(display->handleMessage(wheel), 0);
    EXPECT_EQ(value->getValue(), 0);
    // The target is a local object, so the value lets go of it before the scope ends.
    value->setTarget(nullptr, 0, false);
}

TEST_F(TextDisplayTest, OnlyADisplayThatAcceptsDropsTakesDroppedText) {
    Owned<UStringValue> value(new UStringValue(u"old"));
    Owned<UTextDisplay> display(new UTextDisplay(URect(0, 0, 100, 20), 0, value.get(), nullptr, 0));
    auto* data = new UStdDataPackage;
    data->setText(ConstString(u"new"));
    Held<UDragPack> pack(new UDragPack(static_cast<IDataSource*>(data), nullptr, 0));
    Point where(1, 1);
    // The pack does carry text, so the missing style alone causes the refusal. The same pack is
    // accepted below once the style is added.
    EXPECT_FALSE(display->onDragOver(where, pack.get()));
    EXPECT_EQ(display->onDrop(where, pack.get()), 0);
    display->addStyle(UTextDisplay::kAcceptsDrop);
    EXPECT_TRUE(display->onDragOver(where, pack.get()));
    // A taken drop is answered with 2, a refused one with 0.
    EXPECT_EQ(display->onDrop(where, pack.get()), 2);
    String text;
    display->getText(text);
    EXPECT_STREQ(text.chars8(), "new");
    // A drag without text leaves the text alone.
    Held<UDragPack> empty(
        new UDragPack(static_cast<IDataSource*>(new UStdDataPackage), nullptr, 0));
    EXPECT_EQ(display->onDrop(where, empty.get()), 0);
}

TEST_F(TextDisplayTest, ADragEntersADisplayThatAcceptsDropsOnlyWithText) {
    // Must exist before the window is opened, so that opening needs no real screen.
    KestrovanTest::OffscreenWindows windows;
    auto* window = new KestrovanTest::MouseWindow;
    Owned<UStringValue> value(new UStringValue(u"old"));
    auto* display = new UTextDisplay(URect(20, 20, 120, 40), UTextDisplay::kAcceptsDrop,
                                     value.get(), nullptr, 0);
    window->addView(display);
    ASSERT_TRUE(window->open());
    UDesktop::instance()->setMouseWindow(window);
    auto* text = new UStdDataPackage;
    text->setText(ConstString(u"new"));
    // A picture from another program carries no text.
    auto* picture = new UStdDataPackage;
    picture->setBitmap(new UDIBitmap(Point(4, 4), 32));  // taken over
    struct Case {
        IDataSource* data;
        UView* target;
    };
    // Both drags go to the same point in the display, so only their content can decide the target.
    for (const Case& c : {Case{text, display}, Case{picture, nullptr}}) {
        // A drag from another program entering the window (the pack takes
        // the data over and ends as it leaves).
        UDragPack* pack = UDragPack::startDrag(c.data, window);
        pack->dragMove(window->putMouseAt(display, 10, 10), 0, false);
        // Checked before leaveWindow, as the pack ends there and must not be used afterwards.
        EXPECT_EQ(pack->getTarget(), c.target);
        EXPECT_EQ(pack->isDropAllowed(), c.target != nullptr);
        pack->leaveWindow(window->putMouseAt(display, 10, 10));
    }
    // Cleared before the window closes, so that the desktop is not left pointing at it.
    UDesktop::instance()->setMouseWindow(nullptr);
    window->closeWindow();
}

TEST_F(TextDisplayTest, ACopySharesTheValueAndKeepsTheLook) {
    Owned<UStringValue> value(new UStringValue(u"x"));
    auto* display =
        new UTextDisplay(URect(0, 0, 100, 20), UTextDisplay::kLed, value.get(), u"Title", -1);
    display->setUnits(u"ms");
    Owned<UTextDisplay> copy(static_cast<UTextDisplay*>(display->clone()));
    // The original goes first, so the checks below read only what the copy holds itself.
    display->dropReference();
    EXPECT_EQ(copy->getValue(), value.get());
    // The -1 was resolved when the original was built: the view's 100 less 20 gives 80, and the
    // copy carries that result.
    EXPECT_EQ(copy->getDisplayWidth(), 80);
    EXPECT_STREQ(copy->getUnits().chars8(), "ms");
    EXPECT_EQ(copy->getStyle(), UTextDisplay::kLed);
}

}  // namespace
