// The text view: sizing to its wrapped text, the bound value, redrawing only
// for new texts, and the interactive "Copy" and editor.
#include "gui/controls/utextview.h"

#include <gtest/gtest.h>

#include "components/fmessage.h"
#include "gui/app/controllerfixture.h"
#include "gui/graphics/uformatstring.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenuitem.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/valuetesting.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;
using KestrovanTest::deliverChanges;
using KestrovanTest::Owned;
using KestrovanTest::RecordingTarget;

namespace {

// Counts the redraw requests and passes them on, so the view behaves as usual while a test watches
// it.
class CountingTextView : public UTextView {
public:
    using UTextView::UTextView;
    bool redrawRect(const URect& rect) override {
        redraws++;
        return UTextView::redrawRect(rect);
    }
    int redraws = 0;
};

// Installs the clipboard and editor services for one test.
struct ServicesScope {
    // The recorded state is static and shared by all scopes, so each scope starts by resetting
    // what the tests compare.
    ServicesScope() {
        copied.clear();
        editAnswer = false;
        editCalls = 0;
        UTextViewServices::copyText = [](const char16* text) {
            copied = std::u16string(text);
            return true;
        };
        UTextViewServices::editText = [](UView*, const URect& rect, const char16* title,
                                         const UFont&, String& text) {
            editCalls++;
            editRect = rect;
            editTitle = title;
            editSeen = std::u16string(text.chars16());
            // Written even when the answer is a cancel. A view that took the text without looking
            // at the answer would therefore be caught.
            text = String(u"edited text");
            return editAnswer;
        };
    }
    ~ServicesScope() {
        UTextViewServices::copyText = nullptr;
        UTextViewServices::editText = nullptr;
    }
    static inline std::u16string copied;
    static inline bool editAnswer = false;
    static inline int editCalls = 0;
    static inline URect editRect;
    static inline std::u16string editTitle;
    static inline std::u16string editSeen;
};

class TextViewTest : public KestrovanTest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        window.attachHeadless();
    }
    UWindow window{URect(0, 0, 600, 400)};
};

TEST_F(TextViewTest, AutoSizeWrapsToTheWrapWidthAndKeepsTheConstructionSize) {
    const char16* longLine =
        u"a long line of words that is much wider than two hundred pixels in any font";
    Owned<UTextView> probe(new UTextView(URect(0, 0, 10, 10), longLine, 0, nullptr, 0));
    // Guards the checks below: a line wider than 400 pixels needs at least three lines when
    // wrapped at 200, whatever the font.
    ASSERT_GT(measureStringWidth(probe->getFont(), longLine), 400);

    Owned<UTextView> view(
        new UTextView(URect(5, 6, 50, 20), longLine, UTextView::kAutoSize, nullptr, 200));
    const UFont& font = view->getFont();
    const int32 lineHeight = UFormatString::getLineHeight(font);
    // The frame may be one pixel wider than the wrap width. The unwrapped case below shows the
    // same extra pixel.
    EXPECT_LE(view->getFrame().getWidth(), 200 + 1);
    EXPECT_GT(view->getFrame().getWidth(), 150);
    EXPECT_EQ(view->getFrame().left, 5);
    EXPECT_EQ(view->getFrame().top, 6);
    EXPECT_EQ(view->getFrame().getHeight(), UFormatString::getTextHeight(longLine, 200, font));
    EXPECT_GE(view->getFrame().getHeight(), 3 * lineHeight);

    // A short text stays at the construction size.
    Owned<UTextView> small(
        new UTextView(URect(0, 0, 120, 40), u"hi", UTextView::kAutoSize, nullptr, 200));
    // The construction size acts as a minimum, so auto-sizing grows the view but does not shrink
    // it around a short text.
    EXPECT_EQ(small->getFrame(), URect(0, 0, 120, 40));

    // Without wrapping the view takes the whole line.
    Owned<UTextView> unwrapped(
        new UTextView(URect(0, 0, 10, 10), longLine, UTextView::kAutoSize, nullptr, 0));
    // A wrap width of 0 turns wrapping off, leaving one line at its full measured width.
    EXPECT_EQ(unwrapped->getFrame().getWidth(), measureStringWidth(font, longLine) + 1);
    EXPECT_EQ(unwrapped->getFrame().getHeight(), lineHeight);

    // A narrower frame makes the auto-sized view taller.
    view->setFrame(URect(5, 6, 105, 26), false);
    EXPECT_EQ(view->getFrame().getHeight(), UFormatString::getTextHeight(longLine, 100, font));
    EXPECT_EQ(view->getFrame().getWidth(), 100);
}

TEST_F(TextViewTest, ShowsItsValueAndRedrawsOnlyForNewTexts) {
    Owned<UStringValue> value(new UStringValue(u"first"));
    auto* view = new CountingTextView(URect(0, 0, 200, 40), u"title", 0, value.get(), 0);
    window.addView(view);
    // The value's text wins over the title passed to the constructor.
    EXPECT_EQ(std::u16string(view->getTitle()), u"first");
    // One reference is the test's and one is the view's.
    EXPECT_EQ(value->getReferenceCount(), 2);

    // Adding the view to the window may already have redrawn it, so counting starts afresh here.
    view->redraws = 0;
    view->setTitle(u"first");
    EXPECT_EQ(view->redraws, 0);
    value->fromString(u"second");
    // Value changes are deferred. The view takes the new text only once they are delivered.
    deliverChanges();
    EXPECT_EQ(std::u16string(view->getTitle()), u"second");
    EXPECT_EQ(view->redraws, 1);

    // A copy observes the value as well.
    auto* copy = static_cast<UTextView*>(view->clone());
    // The clone holds a reference of its own, so it keeps following the value after the original
    // view is gone.
    EXPECT_EQ(value->getReferenceCount(), 3);
    window.removeView(view);
    view->dropReference();
    value->fromString(u"third");
    deliverChanges();
    EXPECT_EQ(std::u16string(copy->getTitle()), u"third");
    copy->dropReference();
    // Both views have given back their references, leaving only the test's.
    EXPECT_EQ(value->getReferenceCount(), 1);
}

TEST_F(TextViewTest, InteractiveViewsCopyAndEdit) {
    ServicesScope services;
    RecordingTarget target;
    auto* plain = new UTextView(URect(0, 0, 100, 30), u"plain", 0, nullptr, 0);
    auto* interactive =
        new UTextView(URect(0, 40, 100, 70), u"words", UTextView::kInteractive, nullptr, 0);
    window.addView(plain);
    window.addView(interactive);
    interactive->setEditTarget(&target);

    // The context menu.
    Owned<UMenu> menu(new UMenu(u"Context"));
    FMessage context("ContextMenu");
    // The message only borrows the menu, which stays owned by the test.
    context.setObject("Menu", menu.get(), FMessage::kBorrow);
    EXPECT_EQ(plain->handleMessage(context), 0);
    EXPECT_EQ(menu->getItemCount(), 0);
    EXPECT_EQ(interactive->handleMessage(context), 2);
    ASSERT_EQ(menu->getItemCount(), 1);
    UMenuItem* item = menu->getItem(0);
    EXPECT_EQ(std::u16string(item->getTitle()), u"Copy");
    // The tag ties the two messages together: "MenuSelect" below sends 1 to choose this item, and
    // tag 2 is left unhandled.
    EXPECT_EQ(item->getTag(), 1);
    EXPECT_EQ(item->getHandler(), interactive);

    FMessage select("MenuSelect");
    select.setInt("Tag", 1);
    EXPECT_EQ(plain->handleMessage(select), 0);
    EXPECT_TRUE(ServicesScope::copied.empty());
    EXPECT_EQ(interactive->handleMessage(select), 1);
    EXPECT_EQ(ServicesScope::copied, u"words");
    select.setInt("Tag", 2);
    EXPECT_EQ(interactive->handleMessage(select), 0);

    // A click: the plain view opens no editor.
    plain->onMouseDown(Point(1, 1));
    EXPECT_EQ(ServicesScope::editCalls, 0);

    // Cancelled: nothing changes, nothing is sent.
    EXPECT_TRUE(interactive->onMouseDown(Point(1, 1)));
    EXPECT_EQ(ServicesScope::editCalls, 1);
    EXPECT_EQ(ServicesScope::editSeen, u"words");
    EXPECT_EQ(ServicesScope::editTitle, u"Edit");
    // Without an editor rectangle of its own, the view passes its size moved to the origin: the
    // frame (0, 40, 100, 70) becomes (0, 0, 100, 30).
    EXPECT_EQ(ServicesScope::editRect, URect(0, 0, 100, 30));
    EXPECT_EQ(std::u16string(interactive->getTitle()), u"words");
    EXPECT_TRUE(target.calls.empty());

    // OK: the text is taken and the target hears of it.
    ServicesScope::editAnswer = true;
    interactive->setEditorRect(URect(10, 10, 300, 200));
    EXPECT_TRUE(interactive->onMouseDown(Point(1, 1)));
    EXPECT_EQ(ServicesScope::editRect, URect(10, 10, 300, 200));
    EXPECT_EQ(std::u16string(interactive->getTitle()), u"edited text");
    // One call in all, so the earlier cancelled click sent nothing.
    EXPECT_EQ(target.calls, std::vector<std::string>{"Text Edit"});
    window.removeView(plain);
    window.removeView(interactive);
    plain->dropReference();
    interactive->dropReference();
}

}  // namespace
