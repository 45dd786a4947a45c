/*
 * Lets the user pick a device's preset from a value box, through a plain menu or a popup tree
 * browser. A click goes to doPresetChoice, which shows a small flat bank as a menu and hands the
 * rest to the browser. The browser's views come from a template whose builder calls back into the
 * box, so the informer that feeds the tree must exist before the build. The filter is applied once
 * the viewers exist and before the window opens. One filter text is shared by all informers in the
 * process, so it carries over from one opening to the next.
 */
#include "devices/ppresetchoice.h"

#include <cstring>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/cmlinkedlist.h"
#include "containers/translatedstring.h"
#include "devices/pdevice.h"
#include "devices/ppresetbank.h"
#include "devices/ppresetchoicevalue.h"
#include "edit/trees/gtree.h"
#include "edit/treeviewer/gtreeview.h"
#include "edit/treeviewer/gtreeviewerbase.h"
#include "gui/app/utimer.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/core/utemplateviewbuilder.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/fviewnode.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenuitem.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/upopupwindow.h"

using namespace Kestrovan;

namespace {

const char* kUsageCategory = "DevicePresetChoice";

// Compares a narrowed copy of the element's name, exactly and with case. A null element never
// matches, and a name without characters counts as "".
bool elementNamed(FTagNode* element, const char* text) {
    if (!element)
        return false;
    String narrow(element->name);
    narrow.narrow(0);
    return std::strcmp(narrow.chars8() ? narrow.chars8() : "", text) == 0;
}

// Does nothing while there is no application object, so callers need no check of their own.
void recordUsage(const char* action) {
    if (UApplication* application = getApplication())
        application->recordUsage(kUsageCategory, action, 1);
}

}  // namespace

// --- PPresetChoiceInformer --------------------------------------------------------------

String& PPresetChoiceInformer::filterText() {
    static String* text = new String;  // lives until the process ends
    return *text;
}

// The tree's root data is the node's bank 0. A null node gives a null root instead of a crash.
PPresetChoiceInformer::PPresetChoiceInformer(PDeviceNode* node)
    : PPresetInformerBase(node ? node->getPresetBank(0) : nullptr, 3), node(node) {}

PPresetChoiceInformer::~PPresetChoiceInformer() {
    // applyFilter may have posted "WantFocus" to this object. Cancelling it keeps the messenger
    // from delivering to a destroyed informer, and the timer must go for the same reason, as it
    // targets this object too.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(static_cast<CmObject*>(this));
    dropSelectionTimer();
}

void PPresetChoiceInformer::dropSelectionTimer() {
    if (selectionTimer) {
        UTimer::destroy(selectionTimer);
        selectionTimer = nullptr;
    }
}

// Preset entries get one of two icons, depending on whether they are active; everything else keeps
// the base class's icon. Each bitmap is fetched at its first use and then kept in a member.
bool PPresetChoiceInformer::getEntryIcon(GTreeEntry* entry, bool opened, UBitmap*& icon) {
    if (!entry || !asPreset(entry->getData()))
        return PPresetInformerBase::getEntryIcon(entry, opened, icon);
    if (isActivePreset(entry)) {
        if (!activeIcon)
            activeIcon = descriptionBitmap("bmPresetSelectIcon");
        icon = activeIcon;
    } else {
        if (!normalIcon)
            normalIcon = descriptionBitmap("bmPresetNormalIcon");
        icon = normalIcon;
    }
    return true;
}

// A click on the active preset just closes the browser, while a click on another preset recalls
// it. After a recall the browser closes if bit 0x1 is set in the flags; otherwise it stays open
// and is redrawn to move the active icon. Any other entry toggles between expanded and collapsed.
// False means that nothing was changed.
bool PPresetChoiceInformer::onEntryClick(GTreeEntry* entry, const URect&, int32, ITreeViewer*,
                                         int32 flags) {
    if (entry && asPreset(entry->getData())) {
        if (isActivePreset(entry)) {
            closeBrowser();
            return true;
        }
        if (!recallEntry(entry))
            return false;
        if (flags & 0x1)
            closeBrowser();
        else
            redrawViewers(false);
        return true;
    }
    if (!tree || !entry)
        return false;
    if (!tree->setExpanded(entry, !entry->hasFlag(GTreeEntry::kExpanded)))
        return false;
    redrawViewers(true);
    return true;
}

// The root's data is reported as a parent whatever the base class thinks of it, so the tree can be
// expanded even when the bank is empty.
bool PPresetChoiceInformer::mayHaveChildren(CmObject* object, GTreeEntry* parent) {
    if (tree && tree->getRoot() && object && object == tree->getRoot()->getData())
        return true;
    return PPresetInformerBase::mayHaveChildren(object, parent);
}

// While a filter is set, a bank claims children without searching for matches. The actual matches
// are worked out in getChildren, so an expanded bank can still turn out empty.
int32 PPresetChoiceInformer::hasChildren(CmObject* object, bool foldersOnly) {
    if (tree && tree->getRoot() && object && object == tree->getRoot()->getData())
        return 1;
    if (asBank(object) && !filterText().isEmpty())
        return 1;
    return PPresetInformerBase::hasChildren(object, foldersOnly);
}

// A bank is at the top when its parent is not a bank itself. The argument must not be null.
bool PPresetChoiceInformer::isTopBank(PPresetBank* bank) {
    return !PPresetInformerBase::asBank(bank->getParent());
}

bool PPresetChoiceInformer::containsFilter(const ConstString& text) {
    return text.searchForward(0, filterText(), -1, true) >= 0;
}

// True when the bank or a bank above it has the filter text in its name, in which case all presets
// of the bank count as matches. It climbs by the tree's parent entries and stops before the top
// bank, whose own name is never tested; otherwise a match there would let every preset through.
bool PPresetChoiceInformer::bankMatchesThroughAncestors(PPresetBank* bank) {
    while (bank && !isTopBank(bank)) {
        if (containsFilter(bank->getBankName()))
            return true;
        GTreeEntry* parent = tree ? tree->findParentEntryMatching(bank) : nullptr;
        bank = parent ? asBank(parent->getData()) : nullptr;
    }
    return false;
}

// Returns the n-th matching preset as a new object the caller must release, or null past the last
// match. n counts matches, while the object stores the index in the bank: if presets 2 and 5
// match, n = 0 gives index 2, n = 1 gives index 5 and n = 2 gives null.
PBrowsePreset* PPresetChoiceInformer::makeBrowsePreset(PPresetBank* bank, int32 n) {
    if (!bank)
        return nullptr;
    bool bankMatches = bankMatchesThroughAncestors(bank);
    int32 found = 0;
    for (int32 i = 0; i < bank->countPresets(); i++) {
        const char16* name = bank->getPresetName(i);
        // A preset without a name can match only through its bank.
        if (!bankMatches && !(name && containsFilter(String(name))))
            continue;
        if (found++ == n)
            return new PBrowsePreset(bank, name, i);
    }
    return nullptr;
}

// Counts the matches by making and releasing probes until one is null, then makes them again for
// the list. Two matches take three probes and two final calls, each scanning the bank from its
// start. The objects' creation references pass to the list.
void PPresetChoiceInformer::appendMatchingPresets(CmContainer& list, PPresetBank* bank) {
    int32 count = 0;
    while (PBrowsePreset* probe = makeBrowsePreset(bank, count)) {
        probe->dropReference();
        count++;
    }
    for (int32 k = 0; k < count; k++)
        if (PBrowsePreset* entry = makeBrowsePreset(bank, k))
            list.add(entry);
}

// Walks the sub-banks depth first and puts each match into one flat list, a parent ahead of its
// sub-banks. A bank matches by its own name or by having at least one matching preset. The top
// bank is searched but not listed.
void PPresetChoiceInformer::collectMatchingBanks(CmContainer& list, PPresetBank* bank) {
    if (!bank)
        return;
    if (!isTopBank(bank)) {
        PBrowsePreset* first = nullptr;
        bool matches =
            containsFilter(bank->getBankName()) || (first = makeBrowsePreset(bank, 0)) != nullptr;
        if (first)
            first->dropReference();
        if (matches) {
            // The list takes over a reference, and this bank already belongs to its parent, so it
            // needs one more.
            bank->addReference();
            list.add(bank);
        }
    }
    for (int32 i = 0; i < bank->countSubBanks(); i++)
        collectMatchingBanks(list, asBank(bank->getSubBank(i)));
}

// With no filter the base class answers. With one, a node yields its bank 0, the top bank yields
// the matching banks of all levels as a flat list, and a lower bank yields its direct sub-banks
// unfiltered. Matching presets follow the banks in both cases.
bool PPresetChoiceInformer::getChildren(CmObject* object, CmContainer& list, int32& options) {
    if (filterText().isEmpty())
        return PPresetInformerBase::getChildren(object, list, options);
    if (PDeviceNode* owner = asNode(object)) {
        if (PPresetBank* bank = owner->getPresetBank(0)) {
            bank->addReference();
            list.add(bank);
        }
        return true;
    }
    PPresetBank* bank = asBank(object);
    if (!bank)
        return false;
    if (isTopBank(bank)) {
        collectMatchingBanks(list, bank);
    } else {
        for (int32 i = 0; i < bank->countSubBanks(); i++)
            if (FNode* sub = bank->getSubBank(i)) {
                sub->addReference();
                list.add(sub);
            }
    }
    appendMatchingPresets(list, bank);
    return true;
}

// Recalling is delayed: each change of selection replaces the running timer, so moving quickly
// through the list loads just the entry where the selection comes to rest. The pending flag tells
// handleMessage that there is work to do when the timer fires.
void PPresetChoiceInformer::selectionChanged(ITreeViewer*) {
    dropSelectionTimer();
    selectionTimer = new UTimer(this, 0, kSelectionDelay);
    setFlags(getFlags() | kSelectionPending);
}

// Falls back to the informer's own node when the entry leads to none.
PDeviceNode* PPresetChoiceInformer::getDeviceNode(GTreeEntry* entry) {
    if (PDeviceNode* found = PPresetInformerBase::getDeviceNode(entry))
        return found;
    return node;
}

// A changed string value is taken to be the filter field, which viewCreated ties to this informer,
// and its text becomes the filter. Other changes go to the base class.
void PPresetChoiceInformer::objectUpdated(CmObject* changed, int32 message) {
    if (changed && changed->isOfClass(UStringValue::kClassName, true)) {
        String text;
        static_cast<UValue*>(changed)->toString(text);
        text.widen(0);
        setFilter(text.chars16() ? text.chars16() : u"");
        return;
    }
    PPresetInformerBase::objectUpdated(changed, message);
}

void PPresetChoiceInformer::takeFocusInViewers() {
    for (int32 i = 0; i < countViewers(); i++)
        if (auto* viewer = dynamic_cast<GTreeViewerBase*>(getViewer(i)))
            viewer->takeFocus();
}

int32 PPresetChoiceInformer::handleMessage(FMessage& message) {
    if (message.isMessage("WantFocus")) {
        takeFocusInViewers();
        return 1;
    }
    // The sender is compared with the current timer, so a message from a timer that was already
    // replaced is ignored.
    if (message.isMessage("Timer") && selectionTimer &&
        message.getObject("Timer") == selectionTimer) {
        // Acts on the first selected entry: a preset is recalled unless it is active already,
        // which avoids loading it again after a click, and another entry is expanded. The flag is
        // cleared in either case, even when nothing is selected.
        if (getFlags() & kSelectionPending) {
            CmLinkedList selection;
            collectSelection(selection, false, nullptr);
            auto* entry = static_cast<GTreeEntry*>(selection.at(0));
            if (entry && asPreset(entry->getData())) {
                if (!isActivePreset(entry) && recallEntry(entry))
                    redrawViewers(false);
            } else if (entry && tree && tree->setExpanded(entry, true)) {
                redrawViewers(true);
            }
            setFlags(getFlags() & ~kSelectionPending);
        }
        dropSelectionTimer();
    }
    return PPresetInformerBase::handleMessage(message);
}

// Null counts as empty text. An unchanged text returns early, which spares a rebuild of the tree
// and a second usage record.
void PPresetChoiceInformer::setFilter(const char16* text) {
    String& filter = filterText();
    String given(text ? text : u"");
    if (given.findMismatch(filter) < 0)
        return;
    recordUsage("Set filter");
    // The new text must be stored before the refresh, because getChildren and hasChildren read the
    // shared filter while the tree is rebuilt.
    filter.assignString(given);
    if (tree && tree->getRoot() && tree->getRoot()->getData())
        refreshObject(tree->getRoot()->getData(), true, true);
    applyFilter(false);
    redrawViewers(true);
}

// Expands the tree so that all matches show, or just the root when there is no filter. Then it
// moves the focus to the active preset, or to the root's first child if the active one isn't in
// the tree. It does nothing before there is a tree with a root and a controller.
void PPresetChoiceInformer::applyFilter(bool postFocus) {
    if (!tree || !tree->getRoot() || !UController::peekInstance())
        return;
    tree->setAllExpanded(true);
    if (filterText().isEmpty()) {
        tree->setAllExpanded(false);
        tree->setExpanded(tree->getRoot(), true);
    }
    CmLinkedList found;
    ActivePresetFilter filter(this);
    tree->collectEntries(filter, found);
    auto* target = static_cast<GTreeEntry*>(found.at(0));
    if (!target)
        target = tree->getRoot()->getFirstChild();
    if (target) {
        for (int32 i = 0; i < countViewers(); i++)
            if (auto* viewer = dynamic_cast<GTreeViewerBase*>(getViewer(i))) {
                if (viewer->isOfClass("GTreeViewer", true))
                    viewer->revealEntry(target, false);
                viewer->setFocusEntry(target, false, true, true);
            }
    }
    // The browser calls this before its window is open, too early to take the focus. The posted
    // message comes back through handleMessage later and takes it then.
    if (postFocus)
        if (FMessenger* messenger = FMessenger::instance())
            messenger->post(static_cast<CmObject*>(this), new FMessage("WantFocus"));
}

// Posts the request instead of closing at once, because this runs inside a click handler of a
// viewer in that very window.
void PPresetChoiceInformer::closeBrowser() {
    ITreeViewer* first = getViewer(0);
    UWindow* window = first ? first->getViewerWindow() : nullptr;
    if (window)
        if (FMessenger* messenger = FMessenger::instance())
            messenger->post(static_cast<CmObject*>(window), new FMessage("closeWindow"));
}

// --- PPresetChoice -------------------------------------------------------------------------

PPresetChoice::PPresetChoice(const URect& frame, int32 style, PDeviceNode* node)
    : UValueBox(frame, nullptr, nullptr, style), node(node) {
    // The base class starts with no value, so one is bound here. The box refuses the focus until a
    // double click starts renaming, and onLooseFocus restores that state.
    updateValue();
    setWantsFocus(false);
}

PPresetChoice::~PPresetChoice() {
    dropInformer();
}

// The viewer belongs to the browser's view and is merely forgotten here, while the informer's
// reference is released.
void PPresetChoice::dropInformer() {
    if (informer) {
        informer->dropReference();
        informer = nullptr;
    }
    browserViewer = nullptr;
}

// Offers the box as IController, so that the template builder can reach createView and
// viewCreated.
int32 PPresetChoice::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IController>(this, iid, obj))
        return kResultOk;
    return UValueBox::getInterface(iid, obj);
}

// The copy gets its own value from the node first, then takes this box's value if the two differ.
// The informer isn't shared; the copy makes one when needed.
CmObject* PPresetChoice::clone() const {
    auto* copy = new PPresetChoice(frame, style, node);
    if (getValue() && copy->getValue() != getValue())
        copy->setValue(getValue());
    return copy;
}

// The node that supplies the presets may be another than the box's own; without such a node the
// box's node serves. Null only when the box has no node.
PDeviceNode* PPresetChoice::presetOwner() const {
    if (!node)
        return nullptr;
    PDeviceNode* owner = node->getPresetNode(0);
    return owner ? owner : node;
}

// Binds the owner's preset choice if there is one. Otherwise a string value already bound is kept,
// or an empty one is made, so that the box has something to display.
void PPresetChoice::updateValue() {
    if (PDeviceNode* owner = presetOwner()) {
        if (UValue* choice = owner->getPresetChoice()) {
            if (choice != getValue()) {
                setValue(choice);
                // The informer was built for the former owner, so it is dropped and getInformer
                // makes a new one on demand.
                dropInformer();
            }
            return;
        }
    }
    if (getValue() && getValue()->isOfClass(UStringValue::kClassName, true))
        return;
    auto* empty = new UStringValue;
    setValue(empty);
    empty->dropReference();
}

// Returns false while the box has the focus, leaving the click to the text being edited. A double
// click starts renaming if the style, the bank and the value all permit it; any other click inside
// opens the choice. A disabled value swallows the click.
bool PPresetChoice::onMouseDown(const Point& where) {
    UDesktop* desktop = UDesktop::peekInstance();
    if (desktop && desktop->getFocusView() == this)
        return false;
    if (!where.isInside(getLocalRect()))
        return UValueBox::onMouseDown(where);
    bool enabled = true;
    UValue* bound = getValue();
    PPresetChoiceValue* choice = nullptr;
    if (bound && bound->isOfClass(PPresetChoiceValue::kClassName, true)) {
        choice = static_cast<PPresetChoiceValue*>(bound);
        enabled = bound->isEnabled();
    }
    if ((style & kRenameOnDoubleClick) && choice && choice->getBank() && enabled &&
        choice->getBank()->canRenamePresets()) {
        UController* controller = UController::peekInstance();
        if (controller && controller->isDoubleClick()) {
            setWantsFocus(true);
            takeFocus();
            return true;
        }
    }
    if (enabled)
        doPresetChoice();
    return true;
}

void PPresetChoice::onLooseFocus() {
    UValueBox::onLooseFocus();
    setWantsFocus(false);
}

// The browser is used for several preset sources, for sub-banks or for more than kMaxMenuPresets
// presets; otherwise a menu appears below the box. True means that the browser was requested or a
// preset was chosen, false that there was no bank or the menu was dismissed.
bool PPresetChoice::doPresetChoice() {
    if (!node)
        return false;
    PDeviceNode* owner = presetOwner();
    PPresetBank* bank = owner->getPresetBank(0);
    if (!bank)
        return false;
    recordUsage("doPresetChoice");
    if (node->countPresetSources() > 1 || bank->countSubBanks() > 0 ||
        bank->countPresets() > kMaxMenuPresets) {
        Point anchor(0, getHeight());
        localToScreenPoint(anchor);
        popupPresetBrowser(anchor);
        return true;
    }
    updateValue();
    Point anchor(0, getHeight());
    localToScreenPoint(anchor);
    auto* menu = new UMenu;
    int32 counter = 1;
    int32 checked = UMenu::kNoPreselection;
    buildPresetMenu(menu, bank, &counter, -1, owner, &checked);
    int32 tag = -1;
    int32 chosen = menu->popup(anchor, -1, &tag, checked);
    menu->dropReference();
    if (chosen < 0 || tag < 0)
        return false;
    // The second pass must start from the same number as the first, since a tag is just a preset's
    // position in the walk.
    counter = 1;
    return buildPresetMenu(nullptr, bank, &counter, tag, nullptr, nullptr);
}

// Runs in two modes over the same walk: with a menu it adds items, without one it performs the
// preset whose number is the target. Sub-banks come first: with two presets in a sub-bank and two
// in the bank itself, the sub-bank has tags 1 and 2 and the bank 3 and 4, so target 3 picks the
// bank's first preset. Any change to the order or the skipping must hold for both modes.
bool PPresetChoice::buildPresetMenu(UMenu* menu, PPresetBank* bank, int32* counter, int32 target,
                                    PDeviceNode* owner, int32* checkedTag) {
    if (!bank)
        return false;
    for (int32 i = 0; i < bank->countSubBanks(); i++) {
        PPresetBank* sub = PPresetInformerBase::asBank(bank->getSubBank(i));
        if (!sub)
            continue;
        UMenu* submenu = nullptr;
        if (menu) {
            String title(sub->getBankName());
            title.widen(0);
            submenu = new UMenu(title.chars16());
        }
        if (buildPresetMenu(submenu, sub, counter, target, owner, checkedTag)) {
            if (submenu)
                submenu->dropReference();
            return true;
        }
        if (submenu) {
            // An added submenu passes to the parent menu; one without items is released, so no
            // empty submenu appears.
            if (submenu->getItemCount() > 0)
                menu->addItem(submenu);
            else
                submenu->dropReference();
        }
    }
    for (int32 i = 0; i < bank->countPresets(); i++) {
        if (menu) {
            UMenuItem* item = menu->addCommandItem(bank->getPresetName(i), *counter);
            if (item && owner && checkedTag) {
                int32 current = PPresetInformerBase::currentPresetOf(owner, bank);
                // The current preset is a global index, so the local i must be converted before
                // comparing.
                if (current == bank->globalIndexOf(i)) {
                    item->setChecked(true);
                    *checkedTag = *counter;
                }
            }
            *counter += 1;
        } else if (*counter == target) {
            // The value does the actual recall. True reports that the tag was found, even if no
            // value is bound, and ends the search on all levels.
            if (UValue* bound = getValue())
                bound->setValueAndPerform(bank->globalIndexOf(i));
            return true;
        } else {
            *counter += 1;
        }
    }
    return false;
}

// Made at first use and kept for later openings; null without a node. The box owns the reference
// and callers must not release it.
PPresetChoiceInformer* PPresetChoice::getInformer() {
    if (!informer && node)
        informer = new PPresetChoiceInformer(presetOwner());
    return informer;
}

// Takes half the desktop's height or the room below the anchor, whichever is less, and moves above
// the anchor if that is under 30% of the desktop. With a height of 1000, an anchor at 600 gives
// top 600 and height 400; an anchor at 800 leaves just 200, so the height becomes 500 and the top
// 800 - 500 - 18 = 282.
void PPresetChoice::placeBrowser(int32 desktopHeight, const Point& anchor, int32& top,
                                 int32& height) {
    int32 half = static_cast<int32>(desktopHeight * 0.5);
    int32 below = desktopHeight - anchor.v;
    height = half < below ? half : below;
    top = anchor.v;
    if (static_cast<int32>(desktopHeight * 0.3) > height) {
        height = half;
        top = anchor.v - height - 18;
    }
}

void PPresetChoice::popupPresetBrowser(const Point& anchor) {
    if (!node)
        return;
    PPresetChoiceInformer* browserInformer = getInformer();
    // The informer outlives the window, so entries from the last opening are discarded and read
    // from the banks again.
    if (GTree* browserTree = browserInformer->getTree())
        browserTree->discardChildren(browserTree->getRoot());
    UWindow* window = getWindow();
    // The builder calls createView and viewCreated during this call, which sets browserViewer and
    // fills in the filter field.
    UView* view = UTemplateViewBuilder::build(kBrowserTemplate, this);
    if (!view)
        return;
    UDesktop* desktop = UDesktop::instance();
    const Rect& screen = desktop->getDesktopFrame();
    int32 top = 0, height = 0;
    placeBrowser(screen.getHeight(), anchor, top, height);
    view->setFrame(URect(0, 0, kBrowserWidth, height), false);
    URect where(anchor.h, top, anchor.h + kBrowserWidth, top + height);
    auto* popup = new UPopupWindow(where, 0x400);
    if (browserViewer)
        popup->setFocusView(browserViewer);
    popup->setWindowState(UPopupWindow::kCloseOnDeactivate, true);
    popup->addView(view);
    view->dropReference();
    browserInformer->applyFilter(true);
    // An open window keeps its creation reference until it closes (on
    // "closeWindow", or when it is deactivated).
    if (!popup->open()) {
        popup->dropReference();
        return;
    }
    if (browserViewer)
        browserViewer->takeFocus();
    if (window)
        window->addChildWindow(popup);
}

// Supplies just the element named "tree"; null for other names.
UView* PPresetChoice::createView(FTagNode* element) {
    if (!elementNamed(element, "tree") || !getInformer())
        return nullptr;
    URect rect;
    // Only elements from kView upwards may be cast to a view node. The rectangle comes with a
    // reference that is released after copying; without one the view starts with an empty
    // rectangle.
    if (element->getTagId() >= FTagNode::kView)
        if (URect* given = static_cast<FViewNode*>(element)->getRect()) {
            rect = *given;
            given->dropReference();
        }
    auto* view = new GTreeView(rect, informer, 2, 0x802, 16);
    browserViewer = view->getViewer();
    return view;
}

// Fills the template's "filter" text field with the shared filter, so the field agrees with what
// the tree shows, and directs its edits to the informer. Views are returned unchanged otherwise.
UView* PPresetChoice::viewCreated(UView* view, FTagNode* element) {
    if (view && elementNamed(element, "filter") && view->isOfClass(UTextEdit::kClassName, true) &&
        getInformer()) {
        auto* field = static_cast<UTextEdit*>(view);
        String& filter = PPresetChoiceInformer::filterText();
        String text(filter);
        text.widen(0);
        field->setText(text.chars16() ? text.chars16() : u"");
        field->setValueTarget(informer, 0);
    }
    return view;
}
