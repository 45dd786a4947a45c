// The column chooser on X, run modally: each row's check box is the scheme's
// check-box frame, with a mark while its column shows; a click through XTest
// on the second row's box hides that column and takes the mark away, the
// frame stays. "x11_columns_chooser.png" keeps the dialog after the click.
#include <gtest/gtest.h>

#include <string>

#include "gui/app/ucolumnschooser.h"
#include "gui/app/umodaldialog.h"
#include "gui/controls/ucontrol.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/umatrixclient.h"
#include "gui/lists/umatrixview.h"
#include "gui/values/uvalue.h"
#include "modaldialogfixture.h"
#include "x11pixels.h"

namespace Kestrovan {
namespace {

class ColumnsChooserX11Test : public ModalDialogX11Fixture {
protected:
    void TearDown() override {
        UScheme::overrideScheme = nullptr;
        ModalDialogX11Fixture::TearDown();
    }
};

TEST_F(ColumnsChooserX11Test, EachRowShowsItsCheckBoxAndAClickOnOneHidesItsColumn) {
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(backend->display(), &event, &error, &major, &minor));
    auto* list = new UColumnList(UColumnList::kMove | UColumnList::kHideMenu);
    for (const char16* title : {u"Port", u"Name", u"State"})
        list->addColumn(60, title, 30, 0, nullptr);
    for (int32 i = 0; i < 3; i++)
        list->getColumnAt(i)->setFlags(UColumn::kMovable | UColumn::kVisible | UColumn::kHideable);

    cairo_surface_t* shot = nullptr;
    Rect boxes[3];
    Point backgrounds[3];
    whileRunning([&](UWindow* dialog) {
        UView* ok = UModalDialog::findControlByTag(dialog, UColumnsController::kOkTag);
        ASSERT_NE(ok, nullptr);
        auto* chooser =
            static_cast<UColumnsController*>(static_cast<UControl*>(ok)->getValue()->getTarget());
        UMatrixView* view = chooser->getMatrixView();
        ASSERT_NE(view, nullptr);
        UMatrixClient* grid = view->getGrid();
        for (int32 row = 0; row < 3; row++) {
            URect cell;
            ASSERT_TRUE(grid->calcCellRect(0, row, cell));
            Point corner(cell.left + (cell.getWidth() - 13) / 2,
                         cell.top + (cell.getHeight() - 13) / 2);
            grid->localToWindowPoint(corner);
            boxes[row] = Rect(corner.h, corner.v, corner.h + 13, corner.v + 13);
            // The far end of the row's title cell: the row's background.
            URect title;
            ASSERT_TRUE(grid->calcCellRect(1, row, title));
            backgrounds[row] = Point(title.right - 3, title.top + title.getHeight() / 2);
            grid->localToWindowPoint(backgrounds[row]);
        }

        clickAt(dialog, Point(boxes[1].left + 6, boxes[1].top + 6));
        EXPECT_TRUE(pumpX11EventsUntil(app, backend.get(),
                                       [&] { return !list->getColumnAt(1)->isVisible(); }));
        auto* native = static_cast<NSWindow*>(dialog->getNativeWindow());
        settleX11Window(app, backend.get(), native);
        shot = backend->screenshot(native);
        static_cast<UControl*>(ok)->getValue()->setValueAndPerform(1);
    });
    {
        UColumnsController chooser(list, true);
        chooser.run();
    }
    EXPECT_TRUE(list->getColumnAt(0)->isVisible());
    EXPECT_FALSE(list->getColumnAt(1)->isVisible()) << "the click on its box hid it";
    EXPECT_TRUE(list->getColumnAt(2)->isVisible());
    list->dropReference();

    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_columns_chooser.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    // The pixels of a row's box that stand out of the row's background: all
    // of the box with its frame, or only the inside, where the mark goes.
    auto marked = [&](int row, int inset) {
        const uint32_t back = pixelAt(shot, backgrounds[row].h, backgrounds[row].v);
        const Rect& box = boxes[row];
        int count = 0;
        for (int y = box.top + inset; y < box.bottom - inset; y++)
            for (int x = box.left + inset; x < box.right - inset; x++)
                count += near(pixelAt(shot, x, y), back, 24) ? 0 : 1;
        return count;
    };
    for (int row : {0, 2}) {
        SCOPED_TRACE(row);
        EXPECT_GT(marked(row, -2), 20) << "a frame and a mark";
        EXPECT_GT(marked(row, 4), 2) << "the mark";
    }
    EXPECT_GT(marked(1, -2), 12) << "the frame stays";
    EXPECT_EQ(marked(1, 4), 0) << "no mark";
    cairo_surface_destroy(shot);
}

}  // namespace
}  // namespace Kestrovan
