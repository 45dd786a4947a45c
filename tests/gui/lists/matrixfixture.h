// The matrix tests' fixture: a window of the offscreen stand-in with the
// main scheme, into which a matrix view is put and opened, and a definition
// that records what the view and grid ask of it and draws each cell's
// row number as a coloured block.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appkit/nsobject.h"
#include "appkit/nsoffscreenbackend.h"
#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "gui/graphics/ubrush.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/umatrixclient.h"
#include "gui/lists/umatrixdef.h"
#include "gui/lists/umatrixview.h"
#include "gui/standinwindow.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"

namespace KestrovanTest {

using namespace Kestrovan;

// Drawing requests are logged in drawn and focused as "column/row", so column 2 of row 5 reads
// "2/5"; most other requests go to calls in the order they arrive. The answers come from public
// fields that a test sets beforehand. isRowSelected, canFocusCell and getRowText answer without
// leaving a record.
class RecordingMatrixDef : public UMatrixDef {
public:
    // The flag is written by the destructor, so it has to outlive the definition; null means that
    // nobody wants to know.
    explicit RecordingMatrixDef(bool* destroyed = nullptr) : destroyed(destroyed) {}
    ~RecordingMatrixDef() override {
        if (destroyed)
            *destroyed = true;
    }
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override {
        drawn.push_back(std::to_string(column) + "/" + std::to_string(row));
        // Zero draws nothing, so a block of colour value 0 cannot be asked for. A cell at left 10,
        // top 20 gets its block from 12,22 to 14,24.
        if (cellColour) {
            port.setBrush(UBrush(UColor(cellColour)));
            port.paintRect(URect(cell.left + 2, cell.top + 2, cell.left + 4, cell.top + 4));
        }
        return true;
    }
    bool drawFocusCell(UDrawPort&, const URect&, int32 column, int32 row) override {
        focused.push_back(std::to_string(column) + "/" + std::to_string(row));
        return ownFocus;
    }
    bool selectRow(int32 row) override {
        calls.push_back("select " + std::to_string(row));
        return true;
    }
    bool deselectRow(int32 row) override {
        calls.push_back("deselect " + std::to_string(row));
        return true;
    }
    bool isRowSelected(int32 row) override { return row == selectedByDefinition; }
    // Columns number from 0, so the default refusedColumn of -1 refuses none and focusable alone
    // decides.
    bool canFocusCell(int32 column, int32) override { return focusable && column != refusedColumn; }
    bool editCell(const URect&, int32 column, int32 row, bool byKeyboard) override {
        calls.push_back(std::string(byKeyboard ? "key-edit " : "edit ") + std::to_string(column) +
                        "/" + std::to_string(row));
        return editAnswer;
    }
    bool getRowText(int32 row, String& text) override {
        // With rowTexts left empty each row is answered with false and text stays untouched.
        if (row < 0 || row >= int32(rowTexts.size()))
            return false;
        text = String(rowTexts[size_t(row)].c_str());
        return true;
    }
    int32 handleMessage(FMessage& message) override {
        calls.push_back(std::string("message ") + message.getMessageID());
        lastMessageColumn = int32(message.getInt("Column"));
        lastMessageRow = int32(message.getInt("Row"));
        return 5;
    }
    void willSelectRow(int32 row) override { calls.push_back("will " + std::to_string(row)); }
    void setMatrixView(UMatrixView* view) override {
        calls.push_back(view ? "view" : "no view");
        // The one override that also passes its call on; without this the base class would not
        // learn of its view.
        UMatrixDef::setMatrixView(view);
    }
    void beginDraw() override { calls.push_back("begin"); }
    void endDraw() override { calls.push_back("end"); }
    void nextRow() override { rowsPassed++; }

    bool* destroyed;
    std::vector<std::string> drawn, focused, calls;
    uint32 cellColour = 0;
    bool ownFocus = false;
    bool focusable = true;
    int32 selectedByDefinition = -1;
    int32 refusedColumn = -1;
    bool editAnswer = false;
    std::vector<std::string> rowTexts;
    int32 lastMessageColumn = -1, lastMessageRow = -1;
    int32 rowsPassed = 0;
};

class MatrixFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 120;

    void SetUp() override {
        UpdateHandler::instance();
        NSSetWindowBackend(&backend);
        scheme.initColors();
        scheme.initFonts();
        // Kept so that TearDown can put it back: scheme is a member and dies with the fixture, and
        // mainScheme must not go on pointing at it.
        previous = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        window.setNativeObject(&native);
        window.attachHeadless();
    }
    void TearDown() override {
        // Null when the test never called open. The view leaves the window before its reference is
        // dropped, so the window does not hold a freed view.
        if (view) {
            window.removeView(view);
            view->dropReference();
        }
        UScheme::mainScheme = previous;
        NSSetWindowBackend(nullptr);
    }
    // A view over the whole window; the fixture keeps and frees it.
    UMatrixView* open(uint64 style, UColumnList* columns, uint32 flags, int32 rows) {
        // Kept for reading the records; the fixture never deletes it. Call open once per test,
        // since view has room for a single view to release.
        definition = new RecordingMatrixDef;
        view = new UMatrixView(URect(0, 0, kWidth, kHeight), style, definition, columns, 0, flags);
        window.addView(view);
        view->setRowCount(rows);
        return view;
    }
    // Draws the grid's whole area as the window's display pass would.
    void drawGrid() {
        UMatrixClient* grid = view->getGrid();
        grid->drawRect(grid->getLocalRect());
    }
    // The mask keeps the low 24 bits, so 0xff102030 and 0x00102030 compare as the same colour.
    uint32_t pixel(int x, int y) { return native.window->pixelAt(x, y) & 0xffffff; }
    static uint32_t rgb(const UColor& colour) { return colour.getRGB(); }

    // Members are destroyed in reverse order: the pool goes last, and window goes before native,
    // whose address it was given.
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    StandInNativeWindow native{CGRectMake(0, 0, kWidth, kHeight)};
    UWindow window{URect(0, 0, kWidth, kHeight)};
    UScheme scheme;
    UScheme* previous = nullptr;
    UMatrixView* view = nullptr;
    RecordingMatrixDef* definition = nullptr;
};

}  // namespace KestrovanTest
