// Native text in condensed and extended fonts on a real X server: text
// fields the user clicks into and multi-line editors show the same words
// narrower in the condensed font and wider in the extended one than in the
// plain one. The machine has no expanded face of its own: the test activates
// one (support/expandedfont.h). Kept as "x11_condensed_text_plain.png",
// "x11_condensed_text.png" and "x11_extended_text.png" in the build folder
// (each field edited in turn) and measured on the files' pixels.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "appkit/nsfont.h"
#include "appkit/nstextfield.h"
#include "clickedwindowfixture.h"
#include "frame/mac/cocoatextedit.h"
#include "gui/controls/utextedit.h"
#include "gui/controls/utexteditorview.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ufont.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/uwindow.h"
#include "support/expandedfont.h"
#include "support/unknownobject.h"
#include "x11pixels.h"
#include "x11pump.h"

namespace Kestrovan {
namespace {

constexpr const char16* kWords = u"Pulsarbrick firmware uploader";

class CondensedTextX11Test : public ClickedWindowX11Test {
protected:
    // The width of the dark pixels inside the rectangle, from the leftmost
    // column that has one to the rightmost; 0 for none.
    static int inkWidth(cairo_surface_t* shot, const URect& area) {
        int left = area.right, right = area.left - 1;
        for (int x = area.left; x < area.right; x++)
            for (int y = area.top; y < area.bottom; y++)
                if (dark(pixelAt(shot, x, y))) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return std::max(0, right - left + 1);
    }
    // The field clicked into until it edits, the caret put at the start.
    void edit(UTextEdit* field) {
        const URect at = field->getFrame();
        clickAt(Point((at.left + at.right) / 2, (at.top + at.bottom) / 2));
        ASSERT_TRUE(pumpX11EventsUntil(app, backend.get(), [&] { return field->isEditing(); }));
        field->getEditor()->setSelection(0, 0);
    }
};

TEST_F(CondensedTextX11Test, FieldsAndEditorsShowCondensedWordsNarrowerAndExtendedWider) {
    ASSERT_TRUE(KestrovanTest::activateExpandedDejaVuSans());
    const struct Width {
        int16 style;
        NSUInteger trait;
        const char* shot;
    } widths[] = {
        {0, 0, "x11_condensed_text_plain.png"},
        {UFont::kCondense, NSCondensedFontMask, "x11_condensed_text.png"},
        {UFont::kExtend, NSExpandedFontMask, "x11_extended_text.png"},
    };
    window = new UWindow(URect(120, 140, 580, 480), "fonts", UWindow::kPanelStyle);
    window->setBackgroundColor(UBrush(UColor(uint32(0xffffff))));
    UTextEdit* fields[3];
    UTextEditorView* editors[3];
    for (int i = 0; i < 3; i++) {
        const UFont font(0, u"Geneva", 14, widths[i].style);
        auto* words = new UStringValue(kWords);
        fields[i] = new UTextEdit(URect(20, 20 + 40 * i, 440, 44 + 40 * i), 0, words, nullptr, 0);
        fields[i]->setFont(font);
        window->addView(fields[i]);
        words->dropReference();
        editors[i] = new UTextEditorView(URect(20, 150 + 50 * i, 440, 190 + 50 * i),
                                         UTextEditorView::kWordWrap);
        window->addView(editors[i]);
    }
    ASSERT_TRUE(window->open());
    for (int i = 0; i < 3; i++) {
        editors[i]->setFont(UFont(0, u"Geneva", 14, widths[i].style));
        editors[i]->setNativeText(kWords, true);
    }

    // The first line of each editor, left of its scroller, and the inside of
    // each field.
    auto editorLine = [&](int i) {
        URect r = editors[i]->getFrame();
        return URect(r.left + 2, r.top + 2, r.right - 24, r.top + 20);
    };
    auto fieldInside = [&](int i) {
        URect r = fields[i]->getFrame();
        return URect(r.left + 3, r.top + 3, r.right - 3, r.bottom - 3);
    };

    // Each field edited in turn: its words in the native field; the editors
    // measured on the last picture.
    int field[3] = {}, editor[3] = {};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(widths[i].shot);
        edit(fields[i]);
        auto* native = KestrovanTest::objectOf<CocoaTextEdit>(fields[i]->getEditor());
        ASSERT_NE(native, nullptr);
        ASSERT_NE(native->getTextField()->font(), nullptr);
        EXPECT_EQ(
            native->getTextField()->font()->traits() & (NSCondensedFontMask | NSExpandedFontMask),
            widths[i].trait);
        cairo_surface_t* shot = shoot(widths[i].shot);
        ASSERT_NE(shot, nullptr);
        field[i] = inkWidth(shot, fieldInside(i));
        if (i == 2)
            for (int j = 0; j < 3; j++) editor[j] = inkWidth(shot, editorLine(j));
        cairo_surface_destroy(shot);
    }

    // The same words, narrower in the condensed font, wider in the extended.
    ASSERT_GT(field[0], 100) << "the plain field shows its words";
    ASSERT_GT(editor[0], 100) << "the plain editor shows its words";
    for (const int* widthsOf : {field, editor}) {
        SCOPED_TRACE(widthsOf == field ? "fields" : "editors");
        EXPECT_GT(widthsOf[1], widthsOf[0] / 2);
        EXPECT_LT(widthsOf[1], widthsOf[0] * 19 / 20);
        EXPECT_GT(widthsOf[2], widthsOf[0] * 21 / 20);
        EXPECT_LT(widthsOf[2], widthsOf[0] * 2);
    }
}

}  // namespace
}  // namespace Kestrovan
