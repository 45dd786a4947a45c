// The "Edit History" dialog of one action processor. Its upper part lists
// the actions of the branch being shown (GActionProcessorDef), its lower
// part, while undo branches are enabled, draws the tree of branches
// (GActionBranchView) with the buttons "Activate Selected" and "Remove
// Inactive"; with registered filters a "Filter" menu narrows both to the
// actions a filter accepts.
//
// GActionProcessorController is the dialog's controller: it holds the
// processor, an optional filter of its own, the branch the user selected in
// the tree and the dialog's values; it answers the template's values,
// conditions and the two content views, turns the processor's changes into
// its own messages for the two views and carries out the buttons.
// GActionFilterItem records one registered filter. Main thread only.
#pragma once

#include "base/fstring.h"
#include "gui/values/fcontroller.h"
#include "gui/values/uvaluecontainer.h"

namespace Kestrovan {

class CmArray;
class CmObjectFilter;
class GActionProcessor;
class UWindow;

class GActionFilterItem : public CmObject {
    FCLASS(GActionFilterItem, CmObject)

public:
    GActionFilterItem(CmObjectFilter* filter, bool ownsFilter, const char16* title);
    ~GActionFilterItem() override;
    GActionFilterItem(const GActionFilterItem&) = delete;
    GActionFilterItem& operator=(const GActionFilterItem&) = delete;

    // The same filter and title; the original keeps deleting the filter.
    CmObject* clone() const override;

    CmObjectFilter* getFilter() const { return filter; }
    const String& getTitle() const { return title; }

    // Appends an item to the registered filters. Controllers made earlier
    // keep the menu they were built with.
    static void addFilter(CmObjectFilter* filter, bool ownsFilter, const char16* title);
    // The registered filters in registration order (owned by the array).
    static CmArray& getFilters();

private:
    CmObjectFilter* filter;
    bool ownsFilter;
    String title;
};

class GActionProcessorController : public FController {
    FCLASS(GActionProcessorController, FController)

public:
    enum Tag : int32 {
        kFilterListTag = 100,
        kActivateSelectedTag = 101,
        kRemoveInactiveTag = 102,
        kBranchesEnabledTag = 103,
        kPerformUndoTag = 104,
        kPerformRedoTag = 105
    };
    // The messages to the list and the branch view.
    enum Message : int32 {
        kChanged = 1,
        kSelectionChanged = 1000,
        kProcessorChanged = 1001,
        kFilterChanged = 1002,
        // Heard by the branch view only: Down and Up Arrow.
        kSelectNext = 1003,
        kSelectPrevious = 1004
    };
    static constexpr const char* kTemplateName = "UndoRedoDialog";

    // Takes over the filter (deleted by the destructor), then holds the
    // processor.
    GActionProcessorController(GActionProcessor* processor, CmObjectFilter* filter);
    ~GActionProcessorController() override;
    GActionProcessorController(const GActionProcessorController&) = delete;
    GActionProcessorController& operator=(const GActionProcessorController&) = delete;
    // Not cloned: a copy would share the dialog's views and filter.
    FController* clone() const override { return nullptr; }

    // False when it is the current one; with notify the buttons follow and
    // 1001 is sent.
    bool setProcessor(GActionProcessor* processor, bool notify);
    GActionProcessor* getProcessor() const { return processor; }
    // The own filter, else the registered filter chosen in "filterList",
    // else null.
    CmObjectFilter* getFilter();
    // The active branch is stored as -1; false when nothing changed.
    bool setSelectedBranch(int32 branch);
    int32 getSelectedBranch() const { return selectedBranch; }
    bool isActiveBranchShown();
    void updateEnabling();
    UValueContainer& getValues() { return values; }

    // Builds the template (the compiled-in "UndoRedoDialog" without a name)
    // and opens it in a panel, a child window of the parent or the desktop.
    bool openDialog(UWindow* parent, const char* templateName);
    // Brings the open dialog of the processor to the front, else opens one.
    static bool showEditHistory(GActionProcessor* processor, UWindow* parent);
    // The compiled-in description of the three templates.
    static const char* getDescriptionText();

    // --- Overrides ------------------------------------------------------------

    void objectUpdated(CmObject* changed, int32 message) override;
    // "ModelCompare" with this processor as "Model" answers 1.
    int32 handleMessage(FMessage& message) override;
    UValue* getValue(const char* name) override;
    // "matrix": the list; "branches": the branch view in a scroll view. Each
    // takes the style its element gives (a list element's), else its own.
    UView* createView(FTagNode* element) override;
    // "hasFilters" and "showBranches".
    bool testCondition(const ConstString& condition) override;

private:
    bool hasFilterMenu() const;
    int32 askToGoOn();

    UValueContainer values;
    GActionProcessor* processor = nullptr;
    CmObjectFilter* filter;
    int32 selectedBranch = -1;
};

}  // namespace Kestrovan
