// An informer for folder viewer tests: three columns (0 the tree column),
// a cell editor "opened" for every cell except those of refused columns
// (each call recorded), and a refresh that hands the focus to a chosen
// object's new entry.
#pragma once

#include <utility>
#include <vector>

#include "edit/trees/gtree.h"
#include "gui/lists/ucolumnlist.h"
#include "support/treedoubles.h"

namespace KestrovanTest {

class ColumnTreeInformer : public ScriptedTreeInformer {
public:
    using ScriptedTreeInformer::ScriptedTreeInformer;

    bool setupColumns(Kestrovan::CmObject*, Kestrovan::UColumnList* columns, int32_t) override {
        if (columns->getCount() > 0)
            return false;
        for (const char16_t* title : {u"Name", u"Size", u"Kind"})
            columns->addColumn(50, title, -1, 0, nullptr);
        columns->setFlags(columns->getFlags() | Kestrovan::UColumnList::kSort);
        return true;
    }
    int32_t getTreeColumn() override { return 0; }
    bool onEntryClick(Kestrovan::GTreeEntry* entry, const Kestrovan::URect&, int32_t column,
                      Kestrovan::ITreeViewer*, int32_t) override {
        clicks.emplace_back(entry, column);
        return column != refusedColumn;
    }
    Kestrovan::CmObject* folderRefreshObject(Kestrovan::CmObject* focus) override {
        return focus ? static_cast<Kestrovan::GTreeEntry*>(focus)->getData() : nullptr;
    }
    Kestrovan::GTreeEntry* getFocusAfterRefresh(Kestrovan::GTreeEntry*) override {
        return focusAfterRefresh ? tree->findEntryByData(focusAfterRefresh) : nullptr;
    }

    std::vector<std::pair<Kestrovan::GTreeEntry*, int32_t>> clicks;
    int32_t refusedColumn = 0;
    Kestrovan::CmObject* focusAfterRefresh = nullptr;
};

}  // namespace KestrovanTest
