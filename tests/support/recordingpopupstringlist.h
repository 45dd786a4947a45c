// A stand-in for the string lists an option menu pops up in list mode: a
// one-column matrix view whose definition keeps the texts, registered as the
// popup string list maker while the scope lives. It records the frame and
// style it was made with and its texts.
#pragma once

#include <string>
#include <vector>

#include "base/fstring.h"
#include "gui/lists/umatrixdef.h"
#include "gui/lists/umatrixview.h"
#include "gui/popups/upopupstringlist.h"

namespace KestrovanTest {

class RecordingPopupStringList : public Kestrovan::UPopupStringList {
public:
    RecordingPopupStringList(const Kestrovan::URect& frame, int32_t style)
        : view(new Kestrovan::UMatrixView(
              frame, Kestrovan::UMatrixView::kSelect | Kestrovan::UMatrixView::kExclusive,
              new Kestrovan::UMatrixDef, nullptr, 0)),
          style(style) {}
    ~RecordingPopupStringList() override { view->dropReference(); }

    Kestrovan::UMatrixView* getListView() override { return view; }
    void removeAll() override {
        texts.clear();
        view->setRowCount(0);
    }
    void addString(const char16* text) override {
        texts.push_back(Kestrovan::String(text).chars8());
        view->setRowCount(int32_t(texts.size()));
    }
    void selectRow(int32_t row) override {
        view->deselectAll();
        view->selectRow(row);
    }

    Kestrovan::UMatrixView* view;
    int32_t style;
    std::vector<std::string> texts;
};

// Registers the maker; the list made last stays reachable while it lives.
class ScopedPopupStringLists {
public:
    ScopedPopupStringLists() : previous(Kestrovan::UPopupStringList::maker) {
        current() = this;
        Kestrovan::UPopupStringList::maker = [](const Kestrovan::URect& frame,
                                                int32_t style) -> Kestrovan::UPopupStringList* {
            auto* made = new RecordingPopupStringList(frame, style);
            current()->last = made;
            current()->frames.push_back(frame);
            return made;
        };
    }
    ~ScopedPopupStringLists() {
        Kestrovan::UPopupStringList::maker = previous;
        current() = nullptr;
    }
    RecordingPopupStringList* last = nullptr;
    std::vector<Kestrovan::URect> frames;

private:
    static ScopedPopupStringLists*& current() {
        static ScopedPopupStringLists* scoped = nullptr;
        return scoped;
    }
    Kestrovan::UPopupStringList::Maker previous;
};

}  // namespace KestrovanTest
