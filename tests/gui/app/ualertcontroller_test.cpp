// Alert boxes: one to three buttons and their answers, the not-again check
// box and its writes, closing without a button, the conditions and views the
// template asks for, the service by interface ID, and a worker's alert that
// waits for the user's press.
#include "gui/app/ualertcontroller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsimage.h"
#include "base/classfactory.h"
#include "coregraphics/cgcolor.h"
#include "coregraphics/cgimage.h"
#include "gui/app/dialogfixture.h"
#include "gui/app/umodaldialog.h"
#include "gui/app/uthreadui.h"
#include "gui/controls/ucheckbox.h"
#include "gui/controls/utextview.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/uformatstring.h"
#include "gui/views/udesktop.h"
#include "gui/views/uimage.h"
#include "gui/views/uscheme.h"
#include "storage/fxmlarchive.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"
#include "support/fontconfigleaks.h"

using namespace Kestrovan;

namespace {

// Runs alert boxes for real, with a script taking the user's place inside the modal run. A test
// sets runs.script, calls showAlert or a related entry point, and the script finds controls by
// tag, checks them and presses one; the call then returns the answer of that button. Checks on the
// open box therefore sit in the script, and checks on the answer follow the call. The scheme
// pointers and the desktop frame are shared state: the fixture restores the first, and the test
// that changes the second restores it itself.
class AlertTest : public KestrovanTest::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        KestrovanTest::restoreAlertBox();
        // At start-up the check box registers itself as the schemes' kind 2.
        UCheckBoxBase::registerSchemeControls();
    }
    // The control whose value has the tag, in the running box.
    static UControl* control(UWindow* window, int32 tag) {
        // Tags used here: 101 to 103 are the buttons in argument order, 104 is the not-again box.
        // The result is null where the box lacks the control, and tests rely on that to show that
        // something is absent.
        return UModalDialog::findControlByTag(window, tag);
    }
    // A missing view and a view without a title both give "(none)", so absent buttons can be
    // compared like any other title.
    static std::u16string titleOf(UView* view) {
        return view && view->getTitle() ? std::u16string(view->getTitle()) : u"(none)";
    }
    // Sets the value to its maximum and performs it, as a press would. The ASSERT leaves only this
    // helper, not the script that called it.
    static void click(UControl* control) {
        ASSERT_NE(control, nullptr);
        control->getValue()->setValueAndPerform(control->getValue()->getMax());
    }
    // The box's one text view, the message; null (a failure) otherwise.
    static UTextView* messageOf(UWindow* window) {
        CmDLinkedList found;
        // The list merely points at the views; they still belong to the window when the list goes.
        found.setOwnership(CmContainer::kPointsOnly);
        window->collectChildrenOfClass("UTextView", found, true);
        EXPECT_EQ(found.getCount(), 1);
        return found.getCount() == 1 ? static_cast<UTextView*>(found.at(0)) : nullptr;
    }
    // The left edge of the control in window coordinates.
    static int32 leftOf(UControl* control) {
        // The frame is relative to the parent, so buttons with different parents could not be
        // compared without the conversion. Only the horizontal part is used, hence the 0.
        Point p(control->getFrame().left, 0);
        control->getParent()->localToWindowPoint(p);
        return p.h;
    }
};

// Button n has tag 100 + n and answers n. In the third case the titles are Yes, Later and Never,
// tag 103 is pressed and the call returns 3. Without a third button the first title is passed as
// null and the box falls back to "OK".
TEST_F(AlertTest, EachButtonAnswersItsNumber) {
    struct Case {
        const char16_t* button2;
        const char16_t* button3;
        int32 pressed;
    } cases[] = {{nullptr, nullptr, 1},
                 {u"Cancel", nullptr, 2},
                 {u"Later", u"Never", 3},
                 {u"Later", u"Never", 1}};
    for (const Case& c : cases) {
        std::vector<std::u16string> titles;
        runs.script = [&](UWindow* window) {
            // The titles are read before the press, while the box is still running.
            for (int32 tag = 101; tag <= 103; tag++)
                titles.push_back(titleOf(control(window, tag)));
            click(control(window, 100 + c.pressed));
        };
        EXPECT_EQ(showAlert(u"Replace the firmware?", 1, c.button3 ? u"Yes" : nullptr, c.button2,
                            c.button3),
                  c.pressed);
        // If the script did not run, the list is empty and indexing it below would be invalid.
        ASSERT_EQ(titles.size(), 3u);
        EXPECT_EQ(titles[0], c.button3 ? u"Yes" : u"OK");
        EXPECT_EQ(titles[1], c.button2 ? c.button2 : u"(none)");
        EXPECT_EQ(titles[2], c.button3 ? c.button3 : u"(none)");
    }
    EXPECT_EQ(runs.runs, 4);
}

TEST_F(AlertTest, ThreeButtonsPutTheSecondAtTheLeftAndTheFirstRightmostAsDefault) {
    runs.script = [&](UWindow* window) {
        UControl* first = control(window, 101);
        UControl* second = control(window, 102);
        UControl* third = control(window, 103);
        ASSERT_TRUE(first && second && third);
        // From left to right the order is second, third, first: Don't Save, Cancel, Save.
        EXPECT_LT(leftOf(second), leftOf(third));
        EXPECT_LT(leftOf(third), leftOf(first));
        EXPECT_EQ(static_cast<UModalDialog*>(window)->getDefaultButton(), first);
        // Return presses the default button.
        window->onKeyDown(UKeyCode(0, UModalDialog::kReturnKey));
    };
    EXPECT_EQ(showAlert(u"Save?", 1, u"Save", u"Don't Save", u"Cancel"), 1);
}

// The script checks the caller's variable while the box is still open, so a write made only on
// closing would fail here.
TEST_F(AlertTest, TheNotAgainBoxWritesAtEachChangeAndKeepsTheVariableWhenUntouched) {
    bool notAgain = false;
    std::u16string boxTitle;
    runs.script = [&](UWindow* window) {
        UControl* box = control(window, 104);
        ASSERT_NE(box, nullptr);
        boxTitle = titleOf(box);
        box->getValue()->setValueAndPerform(1);
        EXPECT_TRUE(notAgain) << "written at once";
        box->getValue()->setValueAndPerform(0);
        EXPECT_FALSE(notAgain);
        box->getValue()->setValueAndPerform(1);
        // The second button answers 2, and the variable keeps the last state of the check box
        // whichever button ends the run.
        click(control(window, 102));
    };
    EXPECT_EQ(showAlert(u"Upload now?", 1, u"Yes", u"No", nullptr, &notAgain), 2);
    EXPECT_TRUE(notAgain);
    EXPECT_EQ(boxTitle, u"Do not ask again");

    // Untouched, and the box closed by Escape: result 0, the variable as it was.
    struct Case {
        int32 kind;
        const char16_t* title;
    } kinds[] = {{0, u"Do not display this warning again"}, {2, u"Do not show this message again"}};
    for (const Case& c : kinds) {
        runs.script = [&](UWindow* window) {
            boxTitle = titleOf(control(window, 104));
            window->onKeyDown(UKeyCode(0, UModalDialog::kEscapeKey));
        };
        // The check box starts off even when the variable is true. Still finding true after Escape
        // shows that the unticked state was not written back on closing.
        notAgain = true;
        EXPECT_EQ(showAlert(u"Careful.", c.kind, nullptr, nullptr, nullptr, &notAgain), 0);
        EXPECT_TRUE(notAgain);
        EXPECT_EQ(boxTitle, c.title);
    }
}

TEST_F(AlertTest, TheMessageAndTheIconViews) {
    runs.script = [&](UWindow* window) {
        UTextView* message = messageOf(window);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(titleOf(message), u"Firmware Upload was successful.");
        EXPECT_EQ(message->getWrapWidth(), 800);
        CmDLinkedList found;
        found.setOwnership(CmContainer::kPointsOnly);
        window->collectChildrenOfClass("UImage", found, true);
        ASSERT_EQ(found.getCount(), 1) << "the application's icon, or the stop icon";
        // The icon view is 64 wide, the size the picture test below also expects of its bitmap.
        EXPECT_EQ(static_cast<UView*>(found.at(0))->getWidth(), 64);
        click(control(window, 101));
    };
    EXPECT_EQ(showAlert(u"Firmware Upload was successful.", 2), 1);

    // A view given in place of the text is shown as the message.
    auto* own = new UView(URect(0, 0, 150, 40), nullptr);
    // This title lies in a plain UView, so the search for a UTextView in the script must come back
    // empty.
    own->setTitle(u"Own view");
    runs.script = [&](UWindow* window) {
        CmDLinkedList found;
        found.setOwnership(CmContainer::kPointsOnly);
        window->collectChildrenOfClass("UTextView", found, true);
        EXPECT_EQ(found.getCount(), 0);
        EXPECT_TRUE(own->isDescendantOf(window));
        click(control(window, 101));
    };
    // The box uses up the reference the view was created with. The extra one takes the count to 2,
    // the box's end brings it back to 1, and the view can still be examined after the call.
    own->addReference();
    EXPECT_EQ(showAlertWithView(own, 0), 1);
    EXPECT_EQ(own->getReferenceCount(), 1) << "the box's reference went with it";
    own->dropReference();
}

// The message wraps to the screen the box is shown on, 800 pixels at the
// most; a word wider than that breaks after a path separator, or between
// characters where it has none, and only line breaks are added.
TEST_F(AlertTest, TheMessageWrapsToTheScreenAndBreaksLongWordsAtTheirSeparators) {
    std::u16string path;
    // Builds 26 parts from "/folder-aaa" to "/folder-zzz", 11 characters each, so 286 characters
    // without a space.
    for (char16_t c = u'a'; c <= u'z'; c++) path += std::u16string(u"/folder-") + c + c + c;
    // These 160 characters hold neither space nor separator, which forces a break between
    // characters.
    const std::u16string unbroken(160, u'x');
    const std::u16string text = u"The file \"" + path + u"\" and " + unbroken + u" end.";
    struct Case {
        int32 screenWidth;
        int32 wrapWidth;
    } cases[] = {{1440, 800}, {600, 400}};
    UDesktop* desktop = UDesktop::instance();
    // The desktop is a shared instance, so its frame is kept here and put back after the loop.
    const Rect before = desktop->getDesktopFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenWidth);
        // The arguments are edges: left, top, right, bottom. With left at 0 the right edge equals
        // the screen width. A width of 1440 gives the full 800 for wrapping, 600 gives 400.
        desktop->setDesktopFrame(0, 0, c.screenWidth, 700);
        runs.script = [&](UWindow* window) {
            UTextView* message = messageOf(window);
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->getWrapWidth(), c.wrapWidth);
            EXPECT_LE(message->getWidth(), c.wrapWidth);
            const std::u16string shown = titleOf(message);
            std::u16string joined;
            std::u16string breaksAfter;
            for (size_t i = 0; i < shown.size(); i++) {
                // The source text has no line breaks, so any found here was inserted. The loop
                // separates the shown text into the characters without breaks and the character
                // standing before each break.
                if (shown[i] == u'\n')
                    breaksAfter += shown[i - 1];
                else
                    joined += shown[i];
            }
            // Equality shows that wrapping neither dropped nor replaced a character, spaces
            // included.
            EXPECT_EQ(joined, text);
            EXPECT_NE(breaksAfter.find(u'/'), std::u16string::npos) << "the path broke";
            EXPECT_NE(breaksAfter.find(u'x'), std::u16string::npos) << "the long word broke";
            // No break was inserted after a space or a letter of a folder name; wrapping at spaces
            // leaves the title text unchanged.
            EXPECT_EQ(breaksAfter.find_first_not_of(u"/x"), std::u16string::npos);
            // Lays the shown title out again at the same width and font, to check that every
            // resulting line is narrower than the limit.
            UFormatString lines(message->getTitle(), URect(0, 0, c.wrapWidth, 10),
                                message->getFont());
            for (int32 i = 0; i < lines.getLineCount(); i++)
                EXPECT_LT(lines.measureWidth(lines.getLine(i)), c.wrapWidth) << i;
            click(control(window, 101));
        };
        EXPECT_EQ(showAlert(text.c_str(), 0), 1);
    }
    desktop->setDesktopFrame(before.left, before.top, before.right, before.bottom);
}

// The picture the program gave the window system is the box's icon, whatever
// the program's file is called, scaled to the icon's 64 pixels.
TEST_F(AlertTest, ThePictureTheProgramSetIsTheIcon) {
    // 16 x 16 opaque green, A, R, G, B.
    std::vector<uint8_t> bytes;
    // 256 pixels of 4 bytes. The provider gets a plain pointer to this vector, so the vector has
    // to outlive the picture.
    for (int i = 0; i < 16 * 16; i++) bytes.insert(bytes.end(), {0xff, 0x20, 0xc0, 0x40});
    CGDataProviderRef provider =
        CGDataProviderCreateWithData(nullptr, bytes.data(), bytes.size(), nullptr);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // 8 bits per component, 32 per pixel and 64 bytes per row, which is 16 pixels of 4 bytes.
    // Alpha comes first, and since it is 0xff the premultiplied colours equal the plain ones.
    CGImageRef picture = CGImageCreate(16, 16, 8, 32, 64, space, kCGImageAlphaPremultipliedFirst,
                                       provider, nullptr, false, kCGRenderingIntentDefault);
    // The image retains the colour space and the provider, so the test gives up its own references
    // at once.
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    ASSERT_NE(picture, nullptr);
    auto* image = new NSImage(picture, NSSize{0, 0});
    CGImageRelease(picture);
    NSApplication* platform = NSApplication::sharedApplication();
    platform->setApplicationIconImage(image);
    image->release();

    runs.script = [&](UWindow* window) {
        CmDLinkedList found;
        found.setOwnership(CmContainer::kPointsOnly);
        window->collectChildrenOfClass("UImage", found, true);
        ASSERT_EQ(found.getCount(), 1);
        UBitmap* icon = static_cast<UImage*>(found.at(0))->getBitmap();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getWidth(), 64);
        EXPECT_EQ(icon->getHeight(), 64);
        // Byte 32 * 4 = 128 of row 32 is the pixel at the middle of the 64 x 64 icon. The source
        // has one colour throughout, so scaling must leave these four bytes as they were.
        const uint8* middle = icon->getRow(32) + 32 * 4;
        EXPECT_EQ(std::vector<int>(middle, middle + 4), (std::vector<int>{0xff, 0x20, 0xc0, 0x40}));
        click(control(window, 101));
    };
    EXPECT_EQ(showAlert(u"Firmware Upload was successful.", 2), 1);
    // The application object is shared, so the picture is taken away again for the tests that
    // follow.
    platform->setApplicationIconImage(nullptr);
}

TEST_F(AlertTest, ConditionsAndValuesFollowTheCaller) {
    bool flag = true;
    // Only the second button has a title, and that is enough for hasOwnButtons. The names are
    // compared with their case: hasButton2 holds, hasbutton2 does not.
    auto* alert = new UAlertController(1, u"Text", nullptr, nullptr, u"Two", nullptr, &flag);
    struct Case {
        const char* condition;
        bool holds;
    } cases[] = {{"hasOwnButtons", true},     {"hasButton2", true},      {"hasButton3", false},
                 {"hasNotAgainOption", true}, {"hasMessageView", false}, {"isWarning", false},
                 {"isQuestion", true},        {"isInformation", false},  {"hasbutton2", false},
                 {"unknown", false}};
    for (const Case& c : cases)
        EXPECT_EQ(alert->testCondition(ConstString(c.condition)), c.holds) << c.condition;
    EXPECT_EQ(alert->getValue("notAgain")->getValue(), 0) << "starts off whatever the flag";
    UValue* message = alert->getValue("message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getTag(), 100);
    // Asking twice gives the same object, so the value is made once and kept by the controller.
    EXPECT_EQ(alert->getValue("message"), message);
    EXPECT_EQ(alert->getValue("button3"), nullptr);
    alert->dropReference();

    // Kind 7 is not treated as a warning, and a null text leaves the controller without a message
    // value.
    auto* untitled = new UAlertController(7, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(untitled->testCondition(ConstString("isWarning")));
    EXPECT_EQ(untitled->getValue("message"), nullptr) << "no text, no message value";
    untitled->dropReference();
}

TEST_F(AlertTest, TheServiceComesFromTheClassFactoryByItsInterfaceId) {
    // The interface's own ID serves as the class ID, so a caller needs to know only IAlert.
    FObject* made = ClassFactory::instance()->createByCID(IAlert::iid.bytes());
    ASSERT_NE(made, nullptr);
    IAlert* alert = nullptr;
    ASSERT_EQ(made->getInterface(IAlert::iid, reinterpret_cast<void**>(&alert)), kResultOk);
    // Starts true so that the false expected after the first box proves the script ran; the second
    // box must then turn it back to true.
    bool sawBox = true;
    runs.script = [&](UWindow* window) {
        sawBox = control(window, 104) != nullptr;
        click(control(window, 102));
    };
    EXPECT_EQ(alert->showWarning(u"Warned.", u"A", u"B", nullptr), 2);
    EXPECT_FALSE(sawBox);
    bool flag = false;
    EXPECT_EQ(alert->askQuestion(u"Asked?", u"A", u"B", nullptr, &flag), 2);
    EXPECT_TRUE(sawBox);
    // The interface pointer and the created object each carry a reference, so both are dropped.
    alert->dropReference();
    made->dropReference();
    // Points at something on purpose: a refused query has to set the pointer to null, not just
    // return an error.
    void* other = &flag;
    EXPECT_EQ(UAlertImp::instance().getInterface(IDependent::iid, &other), kNoInterface);
    EXPECT_EQ(other, nullptr);
}

// Before its scheme is made (early in the start, where the first settings
// file is read) a box would be built without its buttons, and nothing
// could close it: none is shown. A notice asked for while the start's
// notices are gathered waits for them and is shown whole with them; a
// question, a notice outside the start, and a box run directly go to the
// standard error output, answered 0.
TEST_F(AlertTest, OneAskedForBeforeItsSchemeWaitsForTheStartsNoticesOrGoesToStandardError) {
    std::vector<std::u16string> shown;
    runs.script = [&](UWindow* window) {
        shown.push_back(messageOf(window) ? messageOf(window)->getTitle() : u"(none)");
        click(control(window, 101));
    };
    // Puts the program in the state before its scheme exists. TearDown would restore the global
    // even if the test stopped early.
    UScheme::mainScheme = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(showAlert(u"Told alone."), 0);
    auto* direct =
        new UAlertController(0, u"Run directly.", nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(direct->run(), 0);
    direct->dropReference();
    {
        // While this object lives, notices are gathered; its end shows those that were held.
        FXmlArchive::RefusedLoads start;
        EXPECT_EQ(showAlert(u"Held for the start."), 0);
        // A question needs its answer at once and cannot wait, so it is written out and answered 0
        // even inside the scope.
        EXPECT_EQ(showAlert(u"Replace it?", 1, u"Replace", u"Cancel"), 0);
        EXPECT_EQ(runs.runs, 0) << "a box without its scheme";
        // The scheme must be set before the scope closes, since the held notice is shown at that
        // point and needs its buttons.
        UScheme::mainScheme = &mainScheme;
    }
    const std::string told = testing::internal::GetCapturedStderr();
    // The held notice is missing from this text and appears in the list of shown boxes instead, so
    // it was reported once.
    EXPECT_EQ(told, "Told alone.\nRun directly.\nReplace it?\n");
    EXPECT_EQ(shown, std::vector<std::u16string>{u"Held for the start."});
}

// Adds nothing to the fixture; it gives the threaded test a suite name of its own.
class AlertThreaded : public AlertTest {};

TEST_F(AlertThreaded, AWorkersAlertWaitsForThePressAndShowsAsAWarning) {
    std::atomic<bool> done{false};
    std::atomic<bool> shown{false};
    // Not an answer of any button, so a worker that never stored its result would be noticed.
    int32 answer = -1;
    bool warning = false;
    runs.script = [&](UWindow* window) {
        shown = true;
        warning = control(window, 101) != nullptr && !control(window, 104);
        click(control(window, 101));
    };
    std::thread worker([&] {
        answer = UThreadUI::alert(u"Software Upload failed.");
        done = true;
    });
    // The alert is asked for on the worker but answered on this thread, which has to keep making
    // passes until the worker is done. Joining first would leave the worker waiting for a press
    // that cannot come.
    for (int i = 0; i < 2000 && !done; i++) nextPass();
    // The answer is a plain variable, so it is read only after the join.
    worker.join();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(warning);
    EXPECT_EQ(answer, 1);
}

}  // namespace
