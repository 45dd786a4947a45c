/*
 * Stands between one action processor and the Edit History dialog: it creates the dialog's views
 * and values, carries out what the user changes there and tells the views what happened. Both
 * directions meet in objectUpdated, where processor changes become the controller's own signals
 * and value changes become processor calls. The selected branch is shared by the views and kept as
 * -1 while it follows the active one. Each change of it is followed by updateEnabling and then a
 * signal, so that listeners find the values up to date. A controller is opened through
 * showEditHistory, which first looks for a window already showing the processor.
 */
#include "edit/history/gactionprocessorcontroller.h"

#include <cstring>

#include "components/fmessage.h"
#include "containers/cmarray.h"
#include "containers/cmobjectfilter.h"
#include "containers/translatedstring.h"
#include "edit/commands/gactionprocessor.h"
#include "edit/history/gactionbranchview.h"
#include "edit/history/gactionprocessordef.h"
#include "edit/history/gedithistorytexts.h"
#include "edit/history/gundoredodialogtext.h"
#include "gui/app/ubaseview.h"
#include "gui/controls/uscrollview.h"
#include "gui/core/utranslator.h"
#include "gui/descriptions/fdisplaynodes.h"
#include "gui/descriptions/fviewnode.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/umatrixview.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "gui/views/uwindowfilters.h"
#include "storage/ualert.h"

namespace Kestrovan {

// --- Texts ---------------------------------------------------------------------------

namespace EditHistoryTexts {
namespace {
TranslatedString editHistoryText{u"Edit History", nullptr};
TranslatedString actionText{u"Action", nullptr};
TranslatedString detailsText{u"Details", nullptr};
TranslatedString timeText{u"Time", nullptr};
TranslatedString stateText{u"State", nullptr};
TranslatedString executedText{u"Executed", nullptr};
TranslatedString undoneText{u"Undone", nullptr};
TranslatedString goOnText{u"Go on", nullptr};
TranslatedString questionText{
    u"This will remove all inactive redo branches.\n\nDo you want to go on?", nullptr};
}  // namespace

const char16* editHistory() {
    return TranslatedString::get(editHistoryText);
}
const char16* action() {
    return TranslatedString::get(actionText);
}
const char16* details() {
    return TranslatedString::get(detailsText);
}
const char16* time() {
    return TranslatedString::get(timeText);
}
const char16* state() {
    return TranslatedString::get(stateText);
}
const char16* executed() {
    return TranslatedString::get(executedText);
}
const char16* undone() {
    return TranslatedString::get(undoneText);
}
const char16* goOn() {
    return TranslatedString::get(goOnText);
}
const char16* removeQuestion() {
    return TranslatedString::get(questionText);
}
const char16* cancel() {
    return TranslatedString::get(StandardTexts::cancel);
}

}  // namespace EditHistoryTexts

namespace {

// Works on a copy, because narrow changes the string it is called on. A name without 8-bit text
// compares as an empty one, since strcmp must not get null.
bool nameIs(const String& name, const char* text) {
    String narrow(name);
    narrow.narrow(0);
    return std::strcmp(narrow.chars8() ? narrow.chars8() : "", text) == 0;
}

// The list background of the current scheme.
constexpr int32 kListBackground = 28;
// The styles of the two views when their element gives none.
constexpr uint64 kMatrixStyle = 0x400018017ull;
constexpr uint64 kBranchesStyle = 0x18013ull;
constexpr int32 kHeaderHeight = 16;

// The style the element gives (a list element carries the scroll-view and
// list words), else the fallback.
uint64 styleOf(FTagNode* element, uint64 fallback) {
    // Only a list box node has the style member, so the tag is tested before the cast. A style of
    // 0 counts as not given.
    if (element->isTag(FListBoxNode::kTagId))
        if (uint64 given = static_cast<FListBoxNode*>(element)->style)
            return given;
    return fallback;
}

// The window whose controller answers "ModelCompare" for the processor with
// 1; unlike the window model filter it also asks when there is no model.
class ModelWindowFilter : public CmObjectFilter {
public:
    explicit ModelWindowFilter(GActionProcessor* processor)
        : message(UWindowModelFilter::kMessageID) {
        // The message only borrows the processor, so the filter must not outlive it.
        // showEditHistory keeps the filter on the stack for the length of one search.
        if (processor)
            message.setObject(UWindowModelFilter::kModel, processor, FMessage::kBorrow);
    }
    // The class is tested before the cast to UWindow, so other objects may be passed in and are
    // refused.
    bool accept(CmObject* object) override {
        if (!object || !object->isOfClass(UWindow::kClassName, true))
            return false;
        return static_cast<UWindow*>(object)->handleMessage(message) == 1;
    }

private:
    FMessage message;
};

}  // namespace

// --- Registered filters ------------------------------------------------------------

GActionFilterItem::GActionFilterItem(CmObjectFilter* filter, bool ownsFilter, const char16* title)
    : filter(filter), ownsFilter(ownsFilter) {
    this->title.assignText16(title ? title : u"");
}

GActionFilterItem::~GActionFilterItem() {
    if (ownsFilter)
        delete filter;
}

CmObject* GActionFilterItem::clone() const {
    // The copy uses the same filter but never owns it, otherwise two items would delete it. The
    // filter therefore has to live as long as the copy is used.
    return new GActionFilterItem(filter, false, title.chars16());
}

CmArray& GActionFilterItem::getFilters() {
    static CmArray filters(0, 10);
    // This static is initialized once, on the first call, so ownership is set before addFilter can
    // put an item into the list.
    static const bool owning = (filters.setOwnership(CmContainer::kOwns), true);
    (void)owning;
    return filters;
}

void GActionFilterItem::addFilter(CmObjectFilter* filter, bool ownsFilter, const char16* title) {
    // With ownsFilter set, the filter passes to the registered item, and the caller must not
    // delete it.
    getFilters().add(new GActionFilterItem(filter, ownsFilter, title));
}

// --- The controller ------------------------------------------------------------------

GActionProcessorController::GActionProcessorController(GActionProcessor* processor,
                                                       CmObjectFilter* filter)
    : filter(filter) {
    // No signal is wanted yet, and updateEnabling has to wait for the end of the constructor, when
    // the values it sets have been added.
    setProcessor(processor, false);
    if (hasFilterMenu()) {
        auto* list = static_cast<UStringListValue*>(
            values.addStringListValue(this, kFilterListTag, "filterList"));
        // The first entry stands for no filter and shifts the registered ones by one, which
        // getFilter takes back. Entries of another class get an empty title instead of being left
        // out, so that the positions still match.
        list->addString(u"-");
        CmArray& registered = GActionFilterItem::getFilters();
        for (int32 i = 0; i < registered.getCount(); i++) {
            CmObject* item = registered.at(i);
            list->addString(item && item->isOfClass(GActionFilterItem::kClassName, true)
                                ? static_cast<GActionFilterItem*>(item)->getTitle().chars16()
                                : u"");
        }
        list->setValue(0, false);
    }
    values.addBoolValue(this, kActivateSelectedTag, "activateSelected");
    values.addBoolValue(this, kRemoveInactiveTag, "removeInactive");
    values.addBoolValue(this, kBranchesEnabledTag, "branchesEnabled");
    values.addBoolValue(this, kPerformUndoTag, "performUndo");
    values.addBoolValue(this, kPerformRedoTag, "performRedo");
    updateEnabling();
}

GActionProcessorController::~GActionProcessorController() {
    // Leaves the processor first, so that it no longer reports to a controller that is being
    // destroyed. The filter given to the constructor belongs to the controller and is deleted with
    // it.
    setProcessor(nullptr, false);
    delete filter;
    filter = nullptr;
    values.removeAllValues();
}

const char* GActionProcessorController::getDescriptionText() {
    return kUndoRedoDialogText;
}

// A fixed filter from the constructor rules out the menu, so the user cannot choose against it.
bool GActionProcessorController::hasFilterMenu() const {
    return !filter && GActionFilterItem::getFilters().getCount() > 0;
}

bool GActionProcessorController::setProcessor(GActionProcessor* newProcessor, bool notify) {
    // The early return also protects the order below: the old processor is released before the new
    // one is referenced, which could end the object if both were the same.
    if (newProcessor == processor)
        return false;
    if (processor) {
        processor->detachDependent(this);
        processor->dropReference();
    }
    processor = newProcessor;
    if (processor) {
        processor->addReference();
        processor->attachDependent(this);
    }
    if (notify) {
        updateEnabling();
        signalChange(kProcessorChanged);
    }
    return true;
}

// The constructor's filter comes first, then the user's choice in the list; null means that every
// action is shown.
CmObjectFilter* GActionProcessorController::getFilter() {
    if (filter)
        return filter;
    CmArray& registered = GActionFilterItem::getFilters();
    if (registered.getCount() == 0)
        return nullptr;
    // The list value exists only if filters were registered when the controller was created, so it
    // can be missing even though the registry has entries by now.
    UValue* list = values.getValueByTag(kFilterListTag);
    if (!list)
        return nullptr;
    // List value 2 gives index 1, the second registered filter; value 0 gives -1 and so no filter.
    int32 i = list->getValue() - 1;
    if (i < 0 || i >= registered.getCount())
        return nullptr;
    CmObject* item = registered.at(i);
    if (!item || !item->isOfClass(GActionFilterItem::kClassName, true))
        return nullptr;
    return static_cast<GActionFilterItem*>(item)->getFilter();
}

bool GActionProcessorController::setSelectedBranch(int32 branch) {
    // The active branch is stored as -1, not by its number. With branch 2 active, selecting 2
    // while the selection is already -1 changes nothing and returns false without a signal.
    if (processor && branch == processor->getActiveBranch())
        branch = -1;
    if (branch == selectedBranch)
        return false;
    selectedBranch = branch;
    updateEnabling();
    signalChange(kSelectionChanged);
    return true;
}

bool GActionProcessorController::isActiveBranchShown() {
    if (!processor)
        return false;
    return selectedBranch == -1 || selectedBranch == processor->getActiveBranch();
}

// Derives the state of the dialog's controls: activating needs a selected branch other than the
// active one, and removing needs at least two branches. Call it after each change of the
// selection, the processor or the branches setting.
void GActionProcessorController::updateEnabling() {
    int32 count = processor ? processor->getBranchCount() : 0;
    int32 active = processor ? processor->getActiveBranch() : 0;
    int32 shown = selectedBranch == -1 ? active : selectedBranch;
    values.setEnabledOf(kActivateSelectedTag, shown != active);
    values.setEnabledOf(kRemoveInactiveTag, count >= 2);
    values.setIntOf(kBranchesEnabledTag, GActionProcessor::isUndoBranchesEnabled() ? 1 : 0);
}

// Both callers take the answer 2 as Cancel and leave the branches as they are.
int32 GActionProcessorController::askToGoOn() {
    return showAlert(EditHistoryTexts::removeQuestion(), 0, EditHistoryTexts::goOn(),
                     EditHistoryTexts::cancel());
}

void GActionProcessorController::objectUpdated(CmObject* changed, int32 message) {
    if (!changed)
        return;
    if (processor && changed == processor) {
        // The steps of a batch are not shown one by one.
        if (processor->getFlags() & GActionProcessor::kBatch)
            return;
        // A newly recorded action brings the selection back to the active branch. This is
        // signalled on its own, ahead of the general change below.
        if (message == GActionProcessor::kRecorded && selectedBranch != -1) {
            selectedBranch = -1;
            updateEnabling();
            signalChange(kSelectionChanged);
        }
        updateEnabling();
        // The structure flag decides how much work the views do: on kProcessorChanged the branch
        // view places its whole tree anew, on kChanged it keeps the tree and only looks for the
        // current box.
        signalChange((processor->getFlags() & GActionProcessor::kStructureChanged)
                         ? kProcessorChanged
                         : kChanged);
        return;
    }
    if (!changed->isOfClass(UValue::kClassName, true))
        return;
    auto* value = static_cast<UValue*>(changed);
    // Values from elsewhere may use the same tags, so only values of this controller's own list
    // are acted on.
    if (values.indexOfValue(value) < 0)
        return;
    switch (value->getTag()) {
        case kFilterListTag:
            signalChange(kFilterChanged);
            return;
        case kActivateSelectedTag:
            // The selection is tested again after selectBranch, because the processor may report
            // back to objectUpdated during the call and the selection may already be reset there.
            // A second signal would then be needless.
            if (value->getValue() != 0 && selectedBranch != -1 && processor)
                if (processor->selectBranch(selectedBranch) && selectedBranch != -1) {
                    selectedBranch = -1;
                    updateEnabling();
                    signalChange(kSelectionChanged);
                }
            return;
        case kRemoveInactiveTag:
            if (!processor || value->getValue() == 0)
                return;
            // With a single branch there is nothing to lose, so no question is asked.
            if (processor->getBranchCount() > 1 && askToGoOn() == 2)
                return;
            processor->removeInactiveBranches();
            return;
        case kBranchesEnabledTag: {
            int32 on = value->getValue();
            // Only switching off asks, and only if branches exist. On Cancel the value goes back
            // to 1; should that change be reported here again, the value is no longer 0 and no
            // second question follows.
            if (on == 0 && GActionProcessor::hasBranches() && askToGoOn() == 2) {
                value->setValue(1);
                return;
            }
            GActionProcessor::setUndoBranchesEnabled(on > 0);
            // Without a processor no processor change can arrive to run updateEnabling, so it is
            // run here.
            if (!processor)
                updateEnabling();
            return;
        }
        case kPerformUndoTag:
        case kPerformRedoTag: {
            if (value->getValue() <= 0 || !processor)
                return;
            bool undo = value->getTag() == kPerformUndoTag;
            // With a filter in force the step goes to undoUntil or redoUntil along with that
            // filter, otherwise it is a plain undo or redo. Values of 0 or less have already been
            // turned away above.
            if (CmObjectFilter* chosen = getFilter()) {
                if (undo)
                    processor->undoUntil(*chosen);
                else
                    processor->redoUntil(*chosen);
            } else if (undo) {
                processor->undo();
            } else {
                processor->redo();
            }
            return;
        }
        default:
            return;
    }
}

// Answers 1 when the message names this controller's processor. ModelWindowFilter relies on that
// answer to find the window that already shows a processor.
int32 GActionProcessorController::handleMessage(FMessage& message) {
    if (message.isMessage(UWindowModelFilter::kMessageID))
        if (message.getObject(UWindowModelFilter::kModel) == static_cast<CmObject*>(processor))
            return 1;
    return CmObject::handleMessage(message);
}

UValue* GActionProcessorController::getValue(const char* name) {
    return values.getValue(name);
}

// Knows two element names, "matrix" for the action list and "branches" for the branch tree; any
// other name gives null.
UView* GActionProcessorController::createView(FTagNode* element) {
    if (!element)
        return nullptr;
    bool matrix = nameIs(element->name, "matrix");
    if (!matrix && !nameIs(element->name, "branches"))
        return nullptr;
    // The default width of 580 is the sum of the five column widths below: 20, 150, 80, 80 and
    // 250.
    URect rect(0, 0, 580, matrix ? 300 : 176);
    if (element->getTagId() >= FTagNode::kView)
        if (URect* given = static_cast<FViewNode*>(element)->getRect()) {
            // The rectangle is copied, and the reference that getRect handed out is then given
            // back.
            rect = *given;
            given->dropReference();
        }
    if (matrix) {
        auto* columns = new UColumnList(UColumnList::kSize);
        columns->addColumn(20, u"#", 10, 0, nullptr);
        columns->addColumn(150, EditHistoryTexts::action(), 10, 0, nullptr);
        columns->addColumn(80, EditHistoryTexts::time(), 10, 0, nullptr);
        columns->addColumn(80, EditHistoryTexts::state(), 10, 0, nullptr);
        columns->addColumn(250, EditHistoryTexts::details(), 100, 0, nullptr);
        return new UMatrixView(rect, styleOf(element, kMatrixStyle), new GActionProcessorDef(this),
                               columns, kHeaderHeight, 0);
    }
    // The branch view starts without a size of its own here; it takes one from its tree when it is
    // attached.
    auto* scroll = new UScrollView(rect, styleOf(element, kBranchesStyle),
                                   new GActionBranchView(this), kHeaderHeight);
    if (UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme))
        scroll->setBackgroundBrush(scheme->getBrush(kListBackground));
    return scroll;
}

// Answers the conditions "hasFilters" and "showBranches"; unknown or missing text counts as false.
bool GActionProcessorController::testCondition(const ConstString& condition) {
    const char* text = condition.chars8();
    if (!text)
        return false;
    if (std::strcmp(text, "hasFilters") == 0)
        return hasFilterMenu();
    if (std::strcmp(text, "showBranches") == 0)
        return GActionProcessor::isUndoBranchesEnabled();
    return false;
}

bool GActionProcessorController::openDialog(UWindow* parent, const char* templateName) {
    UIWizard* wizard = UIWizard::getDefault();
    if (!wizard)
        return false;
    const char* name = templateName ? templateName : kTemplateName;
    if (!templateName) {
        // The built-in description is added only if the wizard does not know the template yet, so
        // opening the dialog again adds no duplicate. A caller with its own template name has to
        // supply that description beforehand.
        UIDescription* description = wizard->peekDescription();
        if (!description || !description->findTemplate(kTemplateName))
            wizard->addDescription(kUndoRedoDialogText);
    }
    UView* view = wizard->createView(name, this, nullptr);
    if (!view)
        return false;
    UWindow* window = nullptr;
    if (view->isOfClass(UBaseView::kClassName, true))
        window =
            static_cast<UBaseView*>(view)->openWindow(UBaseView::kPanelKind, false, true, nullptr);
    // Reached when the view is no UBaseView or its window did not open. The view still belongs to
    // this method then and is released here.
    if (!window) {
        view->dropReference();
        return false;
    }
    if (parent)
        parent->addChildWindow(window);
    else if (UDesktop* desktop = UDesktop::peekInstance())
        desktop->addChildWindow(window);
    return true;
}

bool GActionProcessorController::showEditHistory(GActionProcessor* processor, UWindow* parent) {
    if (UDesktop* desktop = UDesktop::peekInstance()) {
        // A window already open for this processor is brought to the front, so a second call does
        // not create a second dialog.
        ModelWindowFilter filter(processor);
        if (UWindow* open = desktop->findWindow(filter)) {
            open->toFront();
            return true;
        }
    }
    auto* controller = new GActionProcessorController(processor, nullptr);
    bool opened = controller->openDialog(parent, nullptr);
    // Gives up the reference from new. The controller lives on through those who took a reference
    // while the dialog was built, as GActionBranchView does; if nobody did, it ends here.
    controller->dropReference();
    return opened;
}

}  // namespace Kestrovan
