// Native text in a condensed font on a real X server: a text field the user
// clicks into and a multi-line editor show the same words narrower in the
// condensed font than in the plain one. Kept as
// "x11_condensed_text_plain.png" and "x11_condensed_text.png" in the build
// folder (the plain field edited, then the condensed one) and measured on
// the files' pixels.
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

TEST_F(CondensedTextX11Test, FieldsAndEditorsShowCondensedWordsNarrower) {
    const UFont plain(0, u"Geneva", 14, 0);
    const UFont condensed(0, u"Geneva", 14, UFont::kCondense);
    window = new UWindow(URect(120, 140, 580, 380), "fonts", UWindow::kPanelStyle);
    window->setBackgroundColor(UBrush(UColor(uint32(0xffffff))));
    UTextEdit* fields[2];
    UTextEditorView* editors[2];
    for (int i = 0; i < 2; i++) {
        auto* words = new UStringValue(kWords);
        fields[i] = new UTextEdit(URect(20, 20 + 40 * i, 440, 44 + 40 * i), 0, words, nullptr, 0);
        fields[i]->setFont(i ? condensed : plain);
        window->addView(fields[i]);
        words->dropReference();
        editors[i] = new UTextEditorView(URect(20, 110 + 50 * i, 440, 150 + 50 * i),
                                         UTextEditorView::kWordWrap);
        window->addView(editors[i]);
    }
    ASSERT_TRUE(window->open());
    for (int i = 0; i < 2; i++) {
        editors[i]->setFont(i ? condensed : plain);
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

    edit(fields[0]);
    cairo_surface_t* first = shoot("x11_condensed_text_plain.png");
    ASSERT_NE(first, nullptr);
    const int plainField = inkWidth(first, fieldInside(0));
    cairo_surface_destroy(first);

    edit(fields[1]);
    auto* native = KestrovanTest::objectOf<CocoaTextEdit>(fields[1]->getEditor());
    ASSERT_NE(native, nullptr);
    ASSERT_NE(native->getTextField()->font(), nullptr);
    EXPECT_TRUE(native->getTextField()->font()->traits() & NSCondensedFontMask);
    cairo_surface_t* shot = shoot("x11_condensed_text.png");
    ASSERT_NE(shot, nullptr);
    const int condensedField = inkWidth(shot, fieldInside(1));
    const int plainEditor = inkWidth(shot, editorLine(0));
    const int condensedEditor = inkWidth(shot, editorLine(1));
    cairo_surface_destroy(shot);

    // The same words, narrower in the condensed font.
    ASSERT_GT(plainField, 100) << "the plain field shows its words";
    ASSERT_GT(plainEditor, 100) << "the plain editor shows its words";
    EXPECT_GT(condensedField, plainField / 2);
    EXPECT_LT(condensedField, plainField * 19 / 20);
    EXPECT_GT(condensedEditor, plainEditor / 2);
    EXPECT_LT(condensedEditor, plainEditor * 19 / 20);
}

}  // namespace
}  // namespace Kestrovan
