/*
 * Lets the user give modifier keys to the actions of the edit modifier pool, working on a clone
 * that apply reads into the global pool. createView clones the pool and builds the view over it;
 * choosing a set in the list hands that set to the table model, and the button writes the last
 * polled keys into the selected row. Pools are copied by saving one to an attribute tree and
 * loading the tree into the other. The preference owns the clone, while view and model hold plain
 * pointers into it, so the view must forget the pool before the clone is released.
 */
#include "edit/preferences/geditmodifierpreference.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/onetimeprocedure.h"
#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "containers/itranslator.h"
#include "containers/translatedstring.h"
#include "edit/preferences/gpreferencemanager.h"
#include "edit/modifiers/geditmodifiers.h"
#include "edit/preferences/gpreferencesupport.h"
#include "gui/controls/ucontrol.h"
#include "gui/controls/ulabel.h"
#include "gui/controls/utextdisplay.h"
#include "gui/core/ucontroller.h"
#include "gui/core/ukeycode.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/umatrixview.h"
#include "gui/lists/ustringlist.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uframe.h"
#include "gui/views/uscheme.h"
#include "gui/views/useparatorview.h"
#include "gui/views/uwindow.h"
#include "storage/fxmlarchive.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

TranslatedString pageTitle{u"Tool Modifiers", {}};
TranslatedString editingText{u"Editing", {}};
TranslatedString categoriesText{u"Categories", {}};
TranslatedString assignText{u"Assign", {}};
TranslatedString hintText{u"Click the 'Assign' Button while Holding Down Modifier Keys", {}};
TranslatedString noneText{u"(none)", {}};
TranslatedString conflictText{
    u"This modifier combination is used by %s.\nDo you want to overwrite it?", {}};
TranslatedString overwriteText{u"Overwrite", {}};
TranslatedString cancelText{u"Cancel", {}};
TranslatedString actionColumn{u"Action", {}};
TranslatedString modifiersColumn{u"Modifiers", {}};

// The words the clients registered, taken before the first restore.
GEditModifierPool* defaultsSnapshot = nullptr;

// Clearing the pointer after the drop makes a second call do nothing.
bool releaseSnapshot(OneTimeProcedure*) {
    if (defaultsSnapshot)
        defaultsSnapshot->dropReference();
    defaultsSnapshot = nullptr;
    return true;
}

OneTimeProcedure snapshotProcedure(false, &releaseSnapshot, "GEditModifierPreference", 50);

// The constructor runs during static initialisation and only stores a function pointer, so neither
// a pool nor a manager has to exist yet.
struct Registration {
    Registration() { GEditModifierPool::registerPage = &GEditModifierPreference::registerPage; }
} registration;

// Clones only while there is no snapshot. A later load would otherwise replace the registered
// words with words already restored from the settings.
void takeSnapshot() {
    if (!defaultsSnapshot)
        defaultsSnapshot = GEditModifierPool::global().clone();
}

// Reads one pool's attribute form into the other.
void copyWords(GEditModifierPool& from, GEditModifierPool& into) {
    // The target pool object stays the same and only its contents are loaded, so the view's
    // pointer to it remains valid. Held releases the tree on return.
    Held<FAttributes> tree(FAttributes::newTree());
    from.saveAttributes(*tree);
    into.loadAttributes(*tree);
}

}  // namespace

// --- GEditModifierPreference ---------------------------------------------------------------

GEditModifierPreference::GEditModifierPreference()
    : GPreference(TranslatedString::get(pageTitle)) {}

// The clone takes its own copy of an open edit but no page: pageView stays null, so it never drops
// a view that it did not create.
GEditModifierPreference::GEditModifierPreference(const GEditModifierPreference& other)
    : GPreference(other) {
    if (other.workingCopy)
        workingCopy = other.workingCopy->clone();
}

GEditModifierPreference::~GEditModifierPreference() {
    // A parent may keep the view alive longer than this object. It must let go of the pool first,
    // or its destructor would later detach from a pool that is gone.
    if (pageView) {
        pageView->forgetPool();
        pageView->dropReference();
    }
    if (workingCopy)
        workingCopy->dropReference();
}

GEditModifierPreference* GEditModifierPreference::clone() const {
    return new GEditModifierPreference(*this);
}

void GEditModifierPreference::registerPage() {
    GPreferenceManager* manager = GPreferenceManager::instance();
    if (!manager)
        return;
    // A list of folder names from the outside in, ended by null; here the page sits one level
    // deep.
    const char16* path[] = {TranslatedString::get(editingText), nullptr};
    manager->addPreference(new GEditModifierPreference, path, nullptr);
}

GEditModifierPool* GEditModifierPreference::getDefaultsSnapshot() {
    return defaultsSnapshot;
}

UView* GEditModifierPreference::createView(const URect& frame) {
    // An existing working copy is kept, so asking for the view again during an edit goes on with
    // the unapplied words.
    if (!workingCopy)
        workingCopy = GEditModifierPool::global().clone();
    URect wide(frame);
    // A frame 200 wide gets right = left + 350; a wider one stays as given. The left edge does not
    // move.
    if (wide.getWidth() < kMinimumWidth)
        wide.right = wide.left + kMinimumWidth;
    if (pageView)
        pageView->dropReference();
    // The first reference passes to the caller with the returned view, which is why this object
    // takes one of its own.
    pageView = new GEditModifierView(wide, workingCopy);
    pageView->addReference();  // until the edit ends, whoever lets the page go first
    return pageView;
}

void GEditModifierPreference::endEdit() {
    // The editor ends the edit before it lets its pages go.
    if (pageView) {
        // Has to come before the working copy is dropped: it detaches the view from that pool and
        // clears the model's pointer to one of its sets.
        pageView->forgetPool();
        pageView->dropReference();
    }
    if (workingCopy)
        workingCopy->dropReference();
    workingCopy = nullptr;
    pageView = nullptr;
}

// The working copy stays in place, so editing can go on after an apply and be applied again.
void GEditModifierPreference::apply() {
    if (workingCopy)
        copyWords(*workingCopy, GEditModifierPool::global());
}

void GEditModifierPreference::resetToDefault() {
    if (!defaultsSnapshot || !workingCopy)
        return;
    // Changes only the working copy; the global pool keeps its words until apply.
    copyWords(*defaultsSnapshot, *workingCopy);
    // Called directly, so that the table redraws with the new words; the chosen set stays chosen.
    if (pageView)
        pageView->objectUpdated(workingCopy, 1);
}

bool GEditModifierPreference::saveAttributes(FAttributes& attributes) {
    // While the page is open this writes the unapplied edits too, so anything saved at that moment
    // can differ from the words in force.
    GEditModifierPool& pool = workingCopy ? *workingCopy : GEditModifierPool::global();
    return pool.saveAttributes(attributes);
}

bool GEditModifierPreference::loadAttributes(FAttributes& attributes) {
    // Must precede the load. Without an open page the load overwrites the global pool, and
    // resetToDefault would have no registered words to go back to.
    takeSnapshot();
    GEditModifierPool& pool = workingCopy ? *workingCopy : GEditModifierPool::global();
    pool.loadAttributes(attributes);
    // createView sets the page and the working copy together and endEdit clears both, so
    // workingCopy is not null here.
    if (pageView)
        pageView->objectUpdated(workingCopy, 1);
    return true;
}

bool GEditModifierPreference::getDefaultsPath(String& out) const {
    out.assignText8(GEditModifierPool::kFileName);
    return true;
}

void GEditModifierPreference::storeToDefaults() {
    FXmlArchive::saveObject(String(GEditModifierPool::kFileName), GEditModifierPool::kRootName,
                            this, false);
}

void GEditModifierPreference::loadFromDefaults() {
    FXmlArchive::loadObject(String(GEditModifierPool::kFileName), GEditModifierPool::kRootName,
                            this);
}

// --- PToolActionDef -------------------------------------------------------------------

String PToolActionDef::modifierText(int32 word) {
    if (word == 0)
        return String(TranslatedString::get(noneText));
    String text;
    // The mask keeps the low four bits, the same range onIdle reads: a stored 0x15 is shown as 5.
    UKeyCode(0, 0, uint8(word & 0xF)).toString(text, true, true);
    return text;
}

bool PToolActionDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) {
    if (!modifiers)
        return false;
    String text;
    if (column == 0)
        text = translatedKey(modifiers->getActionName(row));
    else if (column == 1)
        text = modifierText(modifiers->getModifiersAt(row));
    // Columns other than 0 and 1 leave the text empty, and a null text pointer is replaced by an
    // empty literal before drawing.
    port.drawStringInRect(text.chars16() ? text.chars16() : u"", cell, 0, 2);
    return true;
}

// Example: row 2 is selected, the word is 3 and row 0 already holds 3. If the user agrees, row 0
// becomes 0 and row 2 becomes 3; with any other answer both rows keep their words.
void PToolActionDef::assignModifiers(int32 word) {
    if (!modifiers || !matrixView)
        return;
    const int32 row = matrixView->getFirstSelectedRow();
    if (row < 0 || row >= modifiers->countActions())
        return;
    // Word 0 stands for no modifiers, which several actions may have at once, so it is never a
    // conflict.
    if (word != 0) {
        for (int32 other = 0; other < modifiers->countActions(); other++) {
            // Skipping the selected row lets the user assign the word it already has without being
            // asked.
            if (other == row || modifiers->getModifiersAt(other) != word)
                continue;
            std::u16string question = TranslatedString::get(conflictText);
            String name = translatedKey(modifiers->getActionName(other));
            // The two characters of the marker are replaced in place rather than by a format
            // function, so a translation that lacks the marker is still shown, just without the
            // action's name.
            const size_t at = question.find(u"%s");
            if (at != std::u16string::npos)
                question.replace(at, 2, name.chars16() ? name.chars16() : u"");
            const int32 answer =
                showAlert(question.c_str(), 1, TranslatedString::get(overwriteText),
                          TranslatedString::get(cancelText));
            // Nothing has been written up to here, so leaving now changes neither action.
            if (answer != 1)
                return;
            modifiers->setModifiersAt(other, 0);
            matrixView->redrawRow(other);
            // The search ends at the first other holder. If the set had no repeated non-zero word
            // before, it has none afterwards.
            break;
        }
    }
    modifiers->setModifiersAt(row, word);
    matrixView->redrawRow(row);
}

// --- GEditModifierView -------------------------------------------------------------------

GEditModifierView::GEditModifierView(const URect& frame, GEditModifierPool* pool)
    : UView(frame, nullptr), pool(pool) {
    // With m = 4, W = 350 and H = 200 the list covers 4 to 154 across and 4 to 150 down, and the
    // table 158 to 346 across. The quarter below holds the key field, the button and the hint.
    const int32 m = preferenceMetric("margin", 4);
    const int32 d = preferenceMetric("datafieldheight", 16);
    const int32 b = preferenceMetric("buttonheight", 20);
    const int32 W = frame.getWidth(), H = frame.getHeight();

    setList = new UStringList(URect(m, m, m + 150, 3 * H / 4), 0, 0x12, 0,
                              TranslatedString::get(categoriesText));
    setList->setAttachFlags(kAttachLeft | kAttachTop | kAttachBottom);
    addView(setList);

    auto* columns = new UColumnList(0);
    columns->addColumn(150, TranslatedString::get(actionColumn), 20, 0, nullptr);
    columns->addColumn(80, TranslatedString::get(modifiersColumn), 20, 0, nullptr);
    actions = new PToolActionDef;
    auto* table = new UMatrixView(URect(m + 150 + m, m, W - m, 3 * H / 4), 0, actions, columns);
    actions->addReference();  // the table took over the first one, and the columns
    table->setAttachFlags(kAttachAll);
    addView(table);

    auto* separator = new USeparatorView(setList, table, 0x100, nullptr);
    // The width shared by list and table sets the limits of the separator: W = 350 and m = 4 give
    // 342, so the list keeps at least 85 and the table at least 114.
    const int32 area = W - 2 * m;
    separator->setMinimumTopLeft(area / 4);
    separator->setMinimumBottomRight(area / 3);
    addView(separator);

    const int32 fieldTop = 3 * H / 4 + m;
    modifierField =
        new UTextDisplay(URect(m, fieldTop, m + 150, fieldTop + d), 1, nullptr, nullptr, 0);
    modifierField->setAttachFlags(kAttachLeft | kAttachBottom);
    addView(modifierField);

    const int32 buttonTop = fieldTop + d + m;
    UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme);
    // Without a scheme, or when it makes no control, the page simply has no button. The class
    // check guards the cast; a view of another class is still added but gets no target.
    if (UView* made = scheme ? scheme->createControl(0, URect(m, buttonTop, m + 150, buttonTop + b),
                                                     0, nullptr, TranslatedString::get(assignText))
                             : nullptr) {
        if (made->isOfClass(UControl::kClassName, true))
            static_cast<UControl*>(made)->setValueTarget(this, kAssignTag);
        made->setAttachFlags(kAttachLeft | kAttachBottom);
        addView(made);
    }

    // Covers the height of the field row and the button row, to the right of both. The label's
    // rectangle is relative to this frame, so it starts again at the margin.
    auto* hintFrame = new UFrame(URect(m + 150 + m, fieldTop, W - m, buttonTop + b), 2);
    hintFrame->setAttachFlags(kAttachLeft | kAttachRight | kAttachBottom);
    auto* hint = new ULabel(URect(m, m, hintFrame->getWidth() - m, hintFrame->getHeight() - m),
                            TranslatedString::get(hintText), ULabel::kLeft | ULabel::kTop, 0);
    if (scheme)
        hint->setFont(scheme->getFont(0));
    hint->setAttachFlags(kAttachAll);
    hintFrame->addView(hint);
    addView(hintFrame);

    if (UIntValue* selection = setList->getSelectionValue())
        selection->setTarget(this, kSetListTag, false);
    if (pool)
        pool->attachDependent(this);
    // The list is filled first, as showSelectedSet reads its selection. Calling that directly
    // means the first filling of the table does not depend on a change notification.
    updateSetList();
    showSelectedSet();
}

GEditModifierView::~GEditModifierView() {
    if (pool)
        pool->detachDependent(this);
    // The target is cleared only if it is still this view, so a target set by someone else
    // meanwhile is left alone.
    if (UIntValue* selection = setList ? setList->getSelectionValue() : nullptr)
        if (selection->getTarget() == this)
            selection->setTarget(nullptr, 0, false);
    if (actions)
        actions->dropReference();
}

// Must run while the pool is alive, because it detaches from it. Afterwards pool is null, so a
// second call or the destructor does not touch the pool again.
void GEditModifierView::forgetPool() {
    if (pool)
        pool->detachDependent(this);
    pool = nullptr;
    if (actions)
        actions->setModifiers(nullptr);
}

void GEditModifierView::updateSetList() {
    setList->removeAll();
    std::vector<std::string> names;
    for (int32 i = 0; pool && i < pool->countModifiers(); i++)
        names.emplace_back(pool->getModifiersAt(i)->getName());
    // Sorting means that a row number in the list is not an index into the pool, which is why
    // showSelectedSet looks the set up by name.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) setList->addString(String(name.c_str()).chars16());
    if (!names.empty())
        setList->getSelectionValue()->setValue(0);
}

void GEditModifierView::showSelectedSet() {
    const int32 index = setList->getSelectionValue()->getValue();
    if (index < 0)
        return;
    String name(setList->getString(index));
    GEditModifiers* set = pool ? pool->findModifiers(name.chars8()) : nullptr;
    // The model gets the new set before the row count changes, so that rows are not counted for
    // one set and drawn from another.
    actions->setModifiers(set);
    UMatrixView* table = actions->getMatrixView();
    if (!table)
        return;
    UWindow* window = getWindow();
    // The former state is put back at the end, so a caller that had already deferred updates does
    // not find them switched on early.
    const bool deferred = window && window->isUpdateDeferred();
    if (window)
        window->setUpdateDeferred(true);
    table->invalidateFrame();
    // A set that is not found, as after forgetPool, gives 0 rows and so empties the table.
    // Otherwise the first row is selected, which gives the button an action to work on at once.
    table->setRowCount(set ? set->countActions() : 0);
    if (set && set->countActions() > 0)
        table->selectRow(0);
    if (window)
        window->setUpdateDeferred(deferred);
}

void GEditModifierView::objectUpdated(CmObject* changed, int32 message) {
    // The null test has to come first: after forgetPool the pool is null too, and a null sender
    // would pass for it below.
    if (!changed)
        return;
    if (changed == setList->getSelectionValue()) {
        showSelectedSet();
    } else if (changed == pool) {
        if (UMatrixView* table = actions->getMatrixView())
            table->invalidateFrame();
    } else if (changed->isOfClass(UValue::kClassName, true) &&
               static_cast<UValue*>(changed)->getTag() == kAssignTag) {
        // The word assigned is the last one onIdle saw, not the keys read at the moment of the
        // click.
        if (static_cast<UValue*>(changed)->getValue() >= 0)
            actions->assignModifiers(lastModifiers);
    } else {
        UView::objectUpdated(changed, message);
    }
}

void GEditModifierView::onIdle() {
    // The mask limits the word to 0 to 15. Comparing it with the last word keeps the field from
    // being rewritten on each idle call.
    const int32 word = int32(UController::getKeyModifiers() & 0xF);
    if (word == lastModifiers)
        return;
    lastModifiers = word;
    String text;
    // With no key held the text stays empty, and setting it clears the field.
    if (word)
        UKeyCode(0, 0, uint8(word)).toString(text, true, true);
    if (UValue* value = modifierField->getValue();
        value && value->isOfClass(UStringValue::kClassName, true))
        static_cast<UStringValue*>(value)->setString(text.chars16() ? text.chars16() : u"");
}

void GEditModifierView::attached(UView* parent) {
    UView::attached(parent);
    // Idle calls are wanted only while the view has a parent; removed switches them off before the
    // base class lets go.
    setWantsIdle(true);
}

void GEditModifierView::removed(UView* parent) {
    setWantsIdle(false);
    UView::removed(parent);
}

}  // namespace Kestrovan
