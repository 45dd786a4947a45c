/*
 * Shows a device node's preset banks as a tree on the left and an editor for the focused preset on
 * the right. The controller is a dependent of the tree's informer and the target of the edit
 * switch, the undo button and the preset editor's modified value, so their changes all meet in
 * objectUpdated. A change from the informer rebuilds the commands menu and swaps the preset
 * editor. Menu commands arrive as messages and act on the bank of the single selected entry, after
 * which the tree is refreshed. Those values can be held by views too, so their targets are cleared
 * before the controller goes.
 */
#include "devices/ppresetbankeditor.h"

#include "components/fmessage.h"
#include "containers/cmlinkedlist.h"
#include "containers/translatedstring.h"
#include "devices/pdevice.h"
#include "devices/ppresetbank.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeentry.h"
#include "edit/treeviewer/gtreeview.h"
#include "edit/treeviewer/gtreeviewerbase.h"
#include "edit/viewers/geditframe.h"
#include "gui/app/ucommondialog.h"
#include "gui/controls/utransparentbutton.h"
#include "gui/graphics/ubrush.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenuitem.h"
#include "gui/popups/uoptionmenu.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/uframe.h"
#include "gui/views/uscheme.h"
#include "gui/views/useparatorview.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

TranslatedString titleText{u"Patch Bank Editor", nullptr};
TranslatedString commandsText{u"Commands", nullptr};
TranslatedString createBankText{u"Create Bank", nullptr};
TranslatedString newFolderText{u"New Folder", nullptr};
TranslatedString newPresetText{u"New Preset", nullptr};
TranslatedString addMultipleText{u"Add Multiple Presets", nullptr};
TranslatedString enableEditText{u"Enable Edit", nullptr};
TranslatedString undoText{u"Undo", nullptr};
TranslatedString folderTitleText{u"Enter Folder Name", nullptr};
TranslatedString folderPromptText{u"Name", nullptr};

// The class is checked by its name, so its declaration is not needed here.
const char* kRomBankClass = "Midi::Device::RomBank";

// The bank's tree's top bank: the bank itself when it has no parent bank.
PPresetBank* topBankOf(PPresetBank* bank) {
    while (PPresetBank* parent = PPresetInformerBase::asBank(bank->getParent())) bank = parent;
    return bank;
}

}  // namespace

// --- PDeviceBankInformer --------------------------------------------------------------------

PDeviceBankInformer::PDeviceBankInformer(PDeviceNode* node) : PPresetInformerBase(node, 0) {
    // One bank that is not editable turns editing off for the whole tree: with three banks of
    // which the second refuses, the loop stops at index 1. Null banks are ignored, and a node
    // without banks leaves editing on.
    bool allEditable = true;
    if (node && node->isOfClass(PDeviceNode::kClassName, true))
        for (int32 i = 0; i < node->countPresetBanks(); i++) {
            PPresetBank* bank = node->getPresetBank(i);
            if (bank && !bank->isEditable()) {
                allEditable = false;
                break;
            }
        }
    setEditEnabled(allEditable);
}

// The same state is held twice, as the member that deleteEntries tests and as an inverted flag of
// the informer. Change it through this method so that the two agree.
void PDeviceBankInformer::setEditEnabled(bool enabled) {
    editEnabled = enabled;
    setFlags(enabled ? getFlags() & ~kEditingOff : getFlags() | kEditingOff);
}

// The controller, attached as a dependent, receives this change in objectUpdated and there
// replaces the menu and the preset editor.
void PDeviceBankInformer::selectionChanged(ITreeViewer*) {
    deferChange(1);
}

// Handles bank entries and preset entries; other data is refused. Failure leaves the tree
// untouched and sends no signal.
bool PDeviceBankInformer::rename(GTreeEntry* entry, const char16* name) {
    if (!entry || !entry->getData() || !name)
        return false;
    PPresetBank* renamed = nullptr;
    if (PPresetBank* bank = asBank(entry->getData())) {
        if (!bank->rename(name))
            return false;
        renamed = bank;
    } else if (PBrowsePreset* preset = asPreset(entry->getData())) {
        // The bank is taken from the entry above in the tree, so a preset entry that does not sit
        // directly under a bank cannot be renamed.
        GTreeEntry* parent = entry->getParentEntry();
        PPresetBank* bank = parent ? asBank(parent->getData()) : nullptr;
        if (!bank || !bank->renamePreset(name, preset->getIndex()))
            return false;
        // The bank has taken the new name, but the browse object and the tree entry hold names of
        // their own and must follow.
        preset->setName(name);
        entry->setName(name);
        renamed = bank;
    } else {
        return false;
    }
    // Sent from the top bank, where dependents of the whole tree listen. No shift is set, since a
    // rename moves no preset.
    topBankOf(renamed)->signalChange(1);
    return true;
}

// Answers 1 when the presets were removed and -1 otherwise. It first collects the presets' data
// and then removes by content: with presets 2 and 3 selected, removing 2 would move 3 down to 2
// and make its stored index wrong.
int32 PDeviceBankInformer::deleteEntries(CmContainer& entries) {
    if (!editEnabled)
        return -1;
    CmLinkedList data;
    // getPresetData hands out one reference per preset; as owner, the list gives them back on each
    // way out.
    data.setOwnership(CmContainer::kOwns);
    GTreeEntry* parent = nullptr;
    PPresetBank* bank = nullptr;
    bool first = true;
    CmIterator* walk = entries.newIterator();
    while (walk && !walk->done()) {
        auto* entry = static_cast<GTreeEntry*>(walk->next());
        if (!entry)
            continue;
        GTreeEntry* up = entry->getParentEntry();
        // A flag is used and not a null parent, because the first entry may itself have no parent.
        if (first) {
            parent = up;
            first = false;
        } else if (up && up != parent) {
            // Entries under different parents are refused as a whole, before anything is removed,
            // since the removal below goes to a single bank.
            delete walk;
            return -1;
        }
        PBrowsePreset* preset = asPreset(entry->getData());
        // An entry that is no preset, or whose bank forbids removal, is left out without stopping
        // the others.
        if (!preset || !preset->getBank() ||
            !preset->getBank()->canRemovePreset(preset->getIndex()))
            continue;
        if (CmObject* presetData = preset->getBank()->getPresetData(preset->getIndex())) {
            data.add(presetData);
            bank = preset->getBank();
        }
    }
    delete walk;
    // With nothing collected there is no bank to ask, so the selection counts as refused.
    if (data.isEmpty() || !bank || !bank->removePresets(&data))
        return -1;
    if (parent)
        refreshObject(parent, true, true);
    return 1;
}

// --- PPresetEditController ---------------------------------------------------------------

PPresetEditController::PPresetEditController() : modified(new UIntValue(0, 1)) {}

PPresetEditController::~PPresetEditController() {
    modified->dropReference();
}

// Turning editing off discards unsaved changes. The revert comes first; the modified value is then
// cleared with a perform so that its target hears of it and can disable Undo.
bool PPresetEditController::setEditEnabled(bool enabled) {
    if (!enabled && modified->getValue() != 0) {
        revertChanges();
        modified->setValueAndPerform(0);
    }
    editEnabled = enabled;
    return true;
}

// --- PPresetBankEditController ----------------------------------------------------------

PPresetBankEditController::PPresetBankEditController(PDeviceNode* node) : node(node) {}

// The preset editor goes first, as its modified value targets this controller. The switch and the
// undo value may live on in their views, so their targets are cleared before the references are
// dropped.
PPresetBankEditController::~PPresetBankEditController() {
    releasePresetEditor();
    if (informer) {
        informer->detachDependent(this);
        informer->dropReference();
    }
    if (editEnable) {
        editEnable->setTarget(nullptr, 0, false);
        editEnable->dropReference();
    }
    if (undo) {
        undo->setTarget(nullptr, 0, false);
        undo->dropReference();
    }
}

bool PPresetBankEditController::getWindowTitle(String& title) {
    title.assignText16(TranslatedString::get(titleText));
    return true;
}

// Works once per controller: a second call returns null, because the informer already serves a
// view.
GTreeView* PPresetBankEditController::createTreeView(const URect& rect) {
    if (informer)
        return nullptr;
    informer = new PDeviceBankInformer(node);
    informer->attachDependent(this);
    auto* view = new GTreeView(rect, informer, 0x16, 0x13, 16);
    informer->setTreeView(view);
    return view;
}

// The items' enabled state is fixed when the menu is built, so the menu is made anew after each
// selection change. The caller gets one reference and drops it after handing the menu on.
UMenu* PPresetBankEditController::buildCommandsMenu() {
    auto* menu = new UMenu(TranslatedString::get(commandsText));
    menu->addCommandItem(TranslatedString::get(createBankText), kCreateBank, this);
    menu->addSeparator();
    GTreeEntry* entry = getSelectedEntry();
    // False without a selection, with several entries selected, or for an entry that belongs to no
    // bank.
    bool inBank = entry && informer && informer->getBankOfEntry(entry);
    const std::pair<TranslatedString*, int32> needBank[] = {
        {&newFolderText, kNewFolder},
        {&newPresetText, kNewPreset},
        {&addMultipleText, kAddMultiplePresets}};
    for (const auto& [text, tag] : needBank)
        if (UMenuItem* item = menu->addCommandItem(TranslatedString::get(*text), tag, this))
            item->setEnabled(inBank);
    return menu;
}

// Null unless exactly one entry is selected, so commands do nothing on a multiple selection. The
// entry belongs to the tree; no reference is taken for the caller.
GTreeEntry* PPresetBankEditController::getSelectedEntry() {
    if (!informer)
        return nullptr;
    CmLinkedList selected;
    informer->collectSelection(selected, false, nullptr);
    return selected.getSize() == 1 ? static_cast<GTreeEntry*>(selected.at(0)) : nullptr;
}

UView* PPresetBankEditController::makeHeader(int32 width) {
    auto* header = new UFrame(URect(0, 0, width, kHeaderHeight), 3);
    // Attached left, top and right but not at the bottom, so the header follows the width and
    // keeps its height.
    header->setAttachFlags(UView::kAttachLeft | UView::kAttachTop | UView::kAttachRight);
    auto* inner = new UFrame(URect(0, 0, width, kHeaderHeight), -1);
    inner->setAttachFlags(UView::kAttachAll);
    UColor colour;
    if (UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme))
        scheme->getNamedColor("presetBankHeader", 7, colour);
    else
        colour = UColor(int32(7));
    inner->setBrush(UBrush(colour));
    header->addView(inner);
    return header;
}

UView* PPresetBankEditController::createFrame(const URect& rect) {
    // The left side takes a third and the right side the rest: at a width of 900 the tree gets 0
    // to 300 and the editor 300 to 900.
    const int32 width = rect.getWidth(), height = rect.getHeight(), third = width / 3;
    auto* editFrame = new GEditFrame(rect, this);

    auto* left = new UView(URect(0, 0, third, height), nullptr);
    UView* header = makeHeader(third);
    // Centres a control 16 high in the header; a header 24 high would give 4.
    const int32 popupTop = (kHeaderHeight - 16) / 2;
    UMenu* menu = buildCommandsMenu();
    commandsPopup =
        new UOptionMenu(URect(5, popupTop + 1, 105, popupTop + 17), 0x30023, menu, u"", 0, false);
    // The popup holds the menu from here on; this drops the reference that came with building it.
    menu->dropReference();
    header->addView(commandsPopup);

    editEnable = new UIntValue(0, 1);
    editEnable->setTarget(this, 0, false);
    if (UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme))
        if (UView* box = scheme->createControl(2, URect(110, popupTop, 120, popupTop + 16), 0,
                                               editEnable, TranslatedString::get(enableEditText))) {
            box->sizeToFit(0, 0);
            header->addView(box);
        }
    left->addView(header);

    GTreeView* treeView = createTreeView(URect(0, kHeaderHeight, third, height));
    if (treeView) {
        treeView->setAttachFlags(UView::kAttachAll);
        left->addView(treeView);
    }
    // Editing starts switched off, and the commands popup is disabled to match. objectUpdated
    // enables it when the switch is turned on.
    editEnable->setValue(0);
    commandsPopup->setEnabled(false);
    editFrame->addView(left);

    auto* right = new UView(URect(third, 0, width, height), nullptr);
    UView* rightHeader = makeHeader(2 * width / 3);
    auto* undoButton = new UTransparentButton(URect(1, 1, 81, kHeaderHeight - 1),
                                              TranslatedString::get(undoText), 0);
    undo = undoButton->getValue();
    // The value belongs to the button. A reference of our own keeps it valid until the destructor
    // has cleared its target, even if the button is gone by then.
    undo->addReference();
    undo->setTarget(this, 0, false);
    undo->setEnabled(false);
    rightHeader->addView(undoButton);
    right->addView(rightHeader);
    auto* area = new UFrame(URect(0, kHeaderHeight, 2 * width / 3, height), 3);
    area->setAttachFlags(UView::kAttachAll);
    // Kept so that replacePresetEditor can empty and refill this area while the frame around it
    // stays.
    editArea = area;
    right->addView(area);
    editFrame->addView(right);

    editFrame->addView(new USeparatorView(left, right, 0, nullptr));
    return editFrame;
}

// Before createFrame has made the switch there is nothing to forbid editing, so the answer is
// true.
bool PPresetBankEditController::editingAllowed() const {
    return !editEnable || editEnable->getValue() != 0;
}

void PPresetBankEditController::installCommandsMenu() {
    if (!commandsPopup)
        return;
    UMenu* menu = buildCommandsMenu();
    commandsPopup->setMenu(menu);
    menu->dropReference();
}

// Does nothing without an editor, so it can be called at any time. The target is cleared before
// detaching, so a change of the modified value during teardown no longer reaches this controller.
void PPresetBankEditController::releasePresetEditor() {
    if (!presetEditor)
        return;
    presetEditor->getModifiedValue()->setTarget(nullptr, 0, false);
    presetEditor->detach();
    presetEditor->dropReference();
    presetEditor = nullptr;
}

// False means that there is no edit area or viewer yet and nothing was touched. True says that the
// area was renewed, even if it is now empty because the focused entry is no preset or its bank
// offers no editor.
bool PPresetBankEditController::replacePresetEditor() {
    auto* viewer = informer ? dynamic_cast<GTreeViewerBase*>(informer->getViewer(0)) : nullptr;
    if (!editArea || !viewer)
        return false;
    releasePresetEditor();
    editArea->removeAllViews();
    // Follows the focus entry and not the selection, so an editor can show while several entries
    // are selected.
    GTreeEntry* current = viewer->getFocusEntry();
    PBrowsePreset* preset = current ? PPresetInformerBase::asPreset(current->getData()) : nullptr;
    if (preset && preset->getBank()) {
        // The call hands over a reference: it is kept in presetEditor when the class fits and
        // dropped at once when it does not.
        CmObject* made = preset->getBank()->createPresetEditor(preset->getIndex());
        if (made && made->isOfClass(PPresetEditController::kClassName, true))
            presetEditor = static_cast<PPresetEditController*>(made);
        else if (made)
            made->dropReference();
    }
    if (presetEditor) {
        presetEditor->getModifiedValue()->setTarget(this, 0, false);
        // A new editor has to be told the state of the switch, since objectUpdated passes on later
        // changes and not the present one.
        presetEditor->setEditEnabled(editEnable && editEnable->getValue() != 0);
        if (UView* view = presetEditor->createView(editArea->getLocalRect())) {
            view->setAttachFlags(UView::kAttachAll);
            editArea->addView(view);
        }
    }
    return true;
}

// Undo is on exactly while an editor exists and its modified value is not 0. Call this after
// either may have changed.
void PPresetBankEditController::updateUndo() {
    if (undo)
        undo->setEnabled(presetEditor && presetEditor->getModifiedValue()->getValue() != 0);
}

// Tells its senders apart by address. A change from the informer with a viewer, or from the
// modified value, ends here; undo, the edit switch and everything else also go on to the base
// class.
void PPresetBankEditController::objectUpdated(CmObject* changed, int32 message) {
    if (changed && changed == informer) {
        installCommandsMenu();
        auto* viewer = dynamic_cast<GTreeViewerBase*>(informer->getViewer(0));
        if (viewer) {
            UWindow* window = viewer->getWindow();
            // Redrawing is held back so that the old editor's removal and the new one's arrival
            // show as one step. The former state is restored, so a deferral begun further out is
            // not ended early.
            bool wasDeferred = window && window->isUpdateDeferred();
            if (window)
                window->setUpdateDeferred(true);
            bool replaced = replacePresetEditor();
            if (replaced)
                updateUndo();
            if (window) {
                window->setUpdateDeferred(wasDeferred);
                // Draws at once only when this call began the deferral and the area was really
                // renewed.
                if (!wasDeferred && replaced)
                    window->updateNow();
            }
            return;
        }
    } else if (changed && presetEditor && changed == presetEditor->getModifiedValue()) {
        updateUndo();
        return;
    } else if (changed && changed == undo) {
        if (presetEditor)
            presetEditor->revertChanges();
    } else if (changed && changed == editEnable) {
        // Passes the switch on to the popup, the preset editor and the tree. Turning it off makes
        // the preset editor throw away unsaved changes, see PPresetEditController::setEditEnabled.
        bool on = editEnable->getValue() != 0;
        if (commandsPopup)
            commandsPopup->setEnabled(on);
        if (presetEditor)
            presetEditor->setEditEnabled(on);
        if (informer)
            informer->setEditEnabled(on);
    }
    GEditUnitController::objectUpdated(changed, message);
}

// A cancelled dialog or an empty name ends it quietly. A null bank is accepted, so the menu
// handler can pass on whatever it found.
void PPresetBankEditController::newFolder(PPresetBank* bank) {
    if (!bank)
        return;
    String name;
    if (UCommonDialog::runInputDialog(TranslatedString::get(folderTitleText),
                                      TranslatedString::get(folderPromptText), u"", name,
                                      false) != 1 ||
        name.isEmpty())
        return;
    name.widen(0);
    // Null comes back when the bank refuses the name or has no sub-banks to offer; the tree is
    // then left as it is.
    if (bank->createSubBank(name.chars16()) && informer)
        informer->refreshObject(bank, true, true);
}

int32 PPresetBankEditController::handleMessage(FMessage& message) {
    if (message.isMessage("ContextMenu")) {
        if (!informer)
            return GEditUnitController::handleMessage(message);
        // With editing off, or unless exactly one entry is selected, the menu gets no additions
        // and the answer is 0.
        if (editEnable && editEnable->getValue() == 0)
            return 0;
        CmLinkedList selected;
        informer->collectSelection(selected, false, nullptr);
        if (selected.getSize() != 1)
            return 0;
        auto* entry = static_cast<GTreeEntry*>(selected.at(0));
        CmObject* object = entry ? entry->getData() : nullptr;
        auto* menu = static_cast<UMenu*>(message.getObject("Menu"));
        if (menu && informer->getBankOfEntry(entry)) {
            PPresetBank* bank = PPresetInformerBase::asBank(object);
            // Starts out true for an empty menu, so no separator stands at the top. The first
            // added item sets it, so these items get one separator at most: a menu that already
            // has 2 items gets a separator and then the new ones.
            bool separated = menu->getItemCount() == 0;
            auto separate = [&] {
                if (!separated)
                    menu->addSeparator();
                separated = true;
            };
            if (bank) {
                separate();
                menu->addCommandItem(TranslatedString::get(newPresetText), kNewPreset, this);
            }
            if (object && object->isOfClass(kRomBankClass, true)) {
                separate();
                menu->addCommandItem(TranslatedString::get(addMultipleText), kAddMultiplePresets,
                                     this);
            }
            // Needs no separator of its own, because a bank has already gone through the New
            // Preset step above.
            if (bank && bank->canCreateSubBanks())
                menu->addCommandItem(TranslatedString::get(newFolderText), kNewFolder, this);
        }
        return 1;
    }
    if (message.isMessage("MenuSelect")) {
        if (!editingAllowed())
            return 0;
        // Stays 0 when the message carries no tag.
        int64 tag = 0;
        message.getInt("Tag", tag);
        GTreeEntry* entry = getSelectedEntry();
        // Both stay null without a single selected entry. newFolder copes with that itself, and
        // the new preset command checks for it.
        PPresetBank* bank = entry && informer ? informer->getBankOfEntry(entry) : nullptr;
        PDeviceNode* owner = entry && informer ? informer->getDeviceNode(entry) : nullptr;
        if (tag == kNewFolder) {
            newFolder(bank);
        } else if (tag == kNewPreset) {
            // No name is passed, which leaves the naming to the user. The tree is refreshed when
            // the bank answers true, which for PHostPresets means that the store was tried.
            if (bank && owner && bank->storePreset(owner, nullptr))
                informer->refreshObject(bank, true, true);
        } else if (tag == kCreateBank) {
            installCommandsMenu();
        }
        return 1;
    }
    return GEditUnitController::handleMessage(message);
}
