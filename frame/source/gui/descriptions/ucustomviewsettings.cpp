/*
 * Keeps lists of named items and variants and turns the current choice into views inside an
 * attached view. Menu commands arrive through handleMessage and runCommand, change hidden flags,
 * item order or currentVariant, and normally end in rebuild, which reports the choice to the held
 * controller, empties the view and fills it again. A currentVariant of -1 means that the items are
 * shown. saveState writes flags and positions into an attribute tree and restoreState applies one,
 * for the defaults, for presets and for the default command alike. Without a view the state can
 * still change, but rebuild does nothing.
 */
#include "gui/descriptions/ucustomviewsettings.h"

#include <cstring>
#include <map>

#include "components/fmessage.h"
#include "components/fpresetpool.h"
#include "containers/cmstring.h"
#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "containers/translatedstring.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/menus/umenu.h"
#include "gui/views/udeferredupdates.h"
#include "gui/views/uview.h"
#include "gui/views/uviewlayouter.h"
#include "gui/views/uwindow.h"
#include "storage/fdefaults.h"

namespace Kestrovan {

namespace {

// Signalled by restorePresetState once the new state is applied and the view rebuilt.
constexpr int32 kStateChanged = 1;

TranslatedString customizeViewText{u"Customize View", nullptr};
TranslatedString showAllText{u"Show All", nullptr};
TranslatedString defaultText{u"Default", nullptr};
TranslatedString setupText{u"Setup...", nullptr};

// An empty string is answered with a literal, so callers such as strcmp in findItem get a
// terminated text without asking the String.
const char* text8(const String& text) {
    return text.isEmpty() ? "" : text.chars8();
}

const char16* text16(const String& text) {
    return text.isEmpty() ? u"" : text.chars16();
}

}  // namespace

// --- UCustomSettingsItem -------------------------------------------------------------

UCustomSettingsItem::UCustomSettingsItem(const char* itemName, const char16* itemTitle,
                                         const char* itemCondition, uint16 itemStyle)
    : style(itemStyle) {
    // Null texts become empty ones, which the rest of the code tests with isEmpty.
    name.assignText8(itemName ? itemName : "");
    title.assignText16(itemTitle ? itemTitle : u"");
    condition.assignText8(itemCondition ? itemCondition : "");
}

CmObject* UCustomSettingsItem::clone() const {
    auto* copy = new UCustomSettingsItem(text8(name), text16(title), text8(condition), style);
    // The String members are assigned again over the texts that went through the constructor's
    // character pointers; the fields below it are not constructor arguments at all.
    copy->name = name;
    copy->title = title;
    copy->condition = condition;
    copy->controllerName = controllerName;
    copy->group = group;
    copy->alternative = alternative;
    copy->order = order;
    return copy;
}

// --- UCustomViewSettings -------------------------------------------------------------

UCustomViewSettings::UCustomViewSettings(const char* settingsName, const char16* settingsTitle)
    : items(0, 10), variants(0, 10) {
    name.assignText8(settingsName ? settingsName : "");
    title.assignText16(settingsTitle ? settingsTitle : u"");
    // The lists own their entries, so code that takes entries out to put them back must first
    // switch the ownership off, as moveItems and restoreState do.
    items.setOwnership(CmContainer::kOwns);
    variants.setOwnership(CmContainer::kOwns);
}

UCustomViewSettings::~UCustomViewSettings() = default;

int32 UCustomViewSettings::getInterface(const FUID& iid, void** obj) {
    // Asked first, so that a caller wanting a controller gets the settings, which forward, and not
    // the held controller. The cast picks the IController base, whose address may differ from that
    // of the object.
    if (iid == IController::iid) {
        addReference();
        *obj = static_cast<IController*>(this);
        return kResultOk;
    }
    if (CmObject::getInterface(iid, obj) == kResultOk)
        return kResultOk;
    // The answer now comes from another object, the held controller, which also does its own
    // reference counting for it.
    if (IController* held = getHeldController())
        return held->getInterface(iid, obj);
    *obj = nullptr;
    return kNoInterface;
}

CmObject* UCustomViewSettings::clone() const {
    auto* copy = new UCustomViewSettings(nullptr, nullptr);
    copy->name = name;
    copy->title = title;
    // Added directly and not through addItem, which would overwrite each clone's order with its
    // present index.
    for (int32 i = 0; i < items.getCount(); i++)
        copy->items.add(static_cast<CmObject*>(items.at(i)->clone()));
    for (int32 i = 0; i < variants.getCount(); i++)
        copy->variants.add(static_cast<CmObject*>(variants.at(i)->clone()));
    copy->style = style;
    copy->currentVariant = currentVariant;
    copy->completed = completed;
    copy->setController(getHeldController());
    return copy;
}

void UCustomViewSettings::addItem(UCustomSettingsItem* item) {
    if (!item)
        return;
    // The first item gets 0, the third 2. Later moves leave this number alone; saveState writes
    // the list index instead.
    item->order = static_cast<int16>(items.getCount());
    items.add(item);
}

// An index outside the list gives null, so runCommand can pass on a tag without checking it first.
UCustomSettingsItem* UCustomViewSettings::getItem(int32 index) const {
    return index >= 0 && index < items.getCount()
               ? static_cast<UCustomSettingsItem*>(items.at(index))
               : nullptr;
}

// Callers rely on null for an index out of range, because currentVariant may be -1 or a stored
// number with no variant behind it.
UCustomSettingsItem* UCustomViewSettings::getVariant(int32 index) const {
    return index >= 0 && index < variants.getCount()
               ? static_cast<UCustomSettingsItem*>(variants.at(index))
               : nullptr;
}

UCustomSettingsItem* UCustomViewSettings::findItem(const char* itemName) const {
    if (!itemName)
        return nullptr;
    for (const CmArray* list : {&items, &variants})
        for (int32 i = 0; i < list->getCount(); i++) {
            auto* item = static_cast<UCustomSettingsItem*>(list->at(i));
            // The comparison is exact, case included. Items are searched before variants, so an
            // item hides a variant of the same name.
            if (std::strcmp(text8(item->name), itemName) == 0)
                return item;
        }
    return nullptr;
}

// --- Items and their views -------------------------------------------------------------

bool UCustomViewSettings::testItemCondition(UCustomSettingsItem* item) {
    if (!item)
        return false;
    if (item->condition.isEmpty())
        return true;
    return UIWizard::getDefault()->evaluateCondition(item->condition,
                                                     static_cast<IController*>(this));
}

bool UCustomViewSettings::getItemShortcut(UCustomSettingsItem*, UKeyCode&) {
    return false;
}

// Settles the controller first, then tries the item's own template and after it the alternative.
UView* UCustomViewSettings::createItemView(UCustomSettingsItem* item, IController* controller) {
    if (!item)
        return nullptr;
    if (controller && !item->controllerName.isEmpty()) {
        // A copy is narrowed, so the item keeps its controller name unchanged.
        String sub(item->controllerName);
        sub.narrow(65001);
        // When no sub-controller answers to the name, the controller passed in stays in use.
        if (IController* named = controller->getController(text8(sub)))
            controller = named;
    }
    UIWizard* wizard = UIWizard::getDefault();
    UView* made = wizard->createView(text8(item->name), controller, nullptr);
    if (!made && !item->alternative.isEmpty())
        made = wizard->createView(text8(item->alternative), controller, nullptr);
    return made;
}

// Hook for subclasses. rebuild calls it after every attempt to show a variant, with null when no
// view could be made.
void UCustomViewSettings::variantViewCreated(UView*) {}

void UCustomViewSettings::setItemVisible(UCustomSettingsItem* item, bool visible) {
    if (!item)
        return;
    if (visible) {
        // Showing needs none of the checks below and rebuilds even if the item was visible
        // already.
        item->setHidden(false);
        rebuild();
        return;
    }
    // A fixed item is always shown, and the last shown item stays.
    if (item->isFixed() || item->isHidden())
        return;
    // Counts hidden flags only, without evaluating conditions. With three items of which two are
    // hidden, shown is 1 and the request to hide the third is dropped without a rebuild.
    int32 shown = 0;
    for (int32 i = 0; i < items.getCount(); i++)
        if (!getItem(i)->isHidden())
            shown++;
    if (shown <= 1)
        return;
    item->setHidden(true);
    rebuild();
}

// Sends the names of what is chosen: one name for a variant, otherwise the name of each item not
// flagged hidden, in list order. An index without a variant gives an empty list.
void UCustomViewSettings::notifyStateChanged() {
    IController* held = getHeldController();
    if (!UIWizard::peekDefault() || !held)
        return;
    auto* names = new CmArray(0, 10);
    names->setOwnership(CmContainer::kOwns);
    if (currentVariant >= 0) {
        if (UCustomSettingsItem* variant = getVariant(currentVariant))
            names->add(new CmString(variant->name));
    } else {
        for (int32 i = 0; i < items.getCount(); i++)
            if (!getItem(i)->isHidden())
                names->add(new CmString(getItem(i)->name));
    }
    FMessage message("Reset State");
    message.setObject("Parent", view, FMessage::kBorrow);
    // The message takes over the list, and the list owns its strings, so nothing is released here;
    // the view is only lent.
    message.setObject("Current Custom Item Names", names, FMessage::kOwn);
    held->notify(message);
}

void UCustomViewSettings::sendCloseState() {
    if (IController* held = getHeldController()) {
        FMessage message("Close State");
        held->notify(message);
    }
}

// Keeps the view's top left corner and takes over the content's size: a view at (10, 20) with
// content 200 wide and 50 high asks for (10, 20, 210, 70). The view must be set, which rebuild has
// checked.
void UCustomViewSettings::sizeViewTo(UView* content) {
    const URect& frame = view->getFrame();
    URect wanted(frame.left, frame.top, frame.left + content->getFrame().getWidth(),
                 frame.top + content->getFrame().getHeight());
    if (wanted == frame)
        return;
    // A parent is asked and decides about the new frame itself; only a view without a parent is
    // resized directly.
    if (UView* parent = view->getParent())
        parent->onChildSizeRequest(view, wanted, true);
    else
        view->setFrame(wanted, false);
}

void UCustomViewSettings::rebuild() {
    if (!view)
        return;
    // Sent before the old content is removed, and not at all without a view.
    notifyStateChanged();
    {
        // The block keeps this object alive until the window has been sized, so removing, building
        // and sizing all fall within its lifetime.
        UDeferredUpdates held(view, true);
        view->removeAllViews();
        // Settings without items fall back to their first variant, as there is nothing else to
        // show.
        if (items.getCount() == 0 && currentVariant < 0)
            currentVariant = 0;
        if (currentVariant >= 0) {
            UView* made = nullptr;
            if (UCustomSettingsItem* variant = getVariant(currentVariant))
                made = createItemView(variant, getHeldController());
            if (made) {
                // Sized before the content is added, so the content enters a view that has already
                // asked for its size.
                sizeViewTo(made);
                view->addView(made);
            }
            variantViewCreated(made);
        } else {
            buildItemViews();
        }
        view->invalidate();
        // Must follow the building, since the window is fitted to the new content.
        if (hasStyle(kSizeWindow))
            if (UWindow* window = view->getWindow())
                window->sizeToFit(0, 0);
    }
}

// Places the views edge to edge from the origin. In a row, widths 100 and 50 with height 20 give
// (0, 0, 100, 20) and (100, 0, 150, 20); vertically the second starts at top 20. Items without a
// view leave no gap.
void UCustomViewSettings::buildItemViews() {
    if (!view)
        return;
    bool vertical = hasStyle(kVertical);
    bool placed = false;
    URect all;
    for (int32 i = 0; i < items.getCount(); i++) {
        UCustomSettingsItem* item = getItem(i);
        if (item->isHidden() || !testItemCondition(item))
            continue;
        UView* made = createItemView(item, getHeldController());
        if (!made)
            continue;
        // Only the size the template gave is kept; its position is replaced below.
        int32 width = made->getFrame().getWidth(), height = made->getFrame().getHeight();
        Point at(0, 0);
        if (placed)
            at = vertical ? Point(all.left, all.bottom) : Point(all.right, all.top);
        URect frame(at.h, at.v, at.h + width, at.v + height);
        made->setFrame(frame, false);
        // The first frame is assigned and not joined, because all holds no item's frame before
        // that.
        if (placed)
            all.join(frame);
        else
            all = frame;
        placed = true;
        view->addView(made);
    }
    // Runs once all children are in place, so the layouter may still change the frames set above.
    if (layouter)
        layouter->layout(view);
}

// --- The menu ------------------------------------------------------------------------

FPresetList* UCustomViewSettings::findPresetList() const {
    if (name.isEmpty())
        return nullptr;
    FPresetPool* pool = FPresetPool::instance();
    // A copy is widened for the lookup; name itself stays as it is for the defaults and the GUI
    // description.
    String wide(name);
    wide.widen(65001);
    return pool ? pool->findList(wide) : nullptr;
}

UMenu* UCustomViewSettings::buildMenu() {
    auto* menu = new UMenu(TranslatedString::get(customizeViewText), UMenuItem::kFixedMnemonic);
    CmObject* handler = this;
    bool hasHidden = false;
    for (int32 i = 0; i < items.getCount(); i++) {
        UCustomSettingsItem* item = getItem(i);
        if (item->isFixed() || !testItemCondition(item))
            continue;
        // The tag is the list position plus 1, not a count of the entries listed, because
        // runCommand looks up getItem(tag - 1). If item 0 is fixed and skipped, item 1 still gets
        // tag 2.
        UMenuItem* entry = menu->addCommandItem(text16(item->title), i + 1, handler);
        if (!entry)
            continue;
        UKeyCode key;
        if (getItemShortcut(item, key))
            entry->setKey(key);
        // While a variant is shown no item is checked, whatever its hidden flag says.
        entry->setChecked(currentVariant < 0 && !item->isHidden());
        hasHidden = hasHidden || item->isHidden();
    }
    if (items.getCount() > 0) {
        menu->addSeparator();
        // Enabled when it would change something: a variant is current or a listed item is hidden.
        if (UMenuItem* entry =
                menu->addCommandItem(TranslatedString::get(showAllText), kShowAllTag, handler))
            entry->setEnabled(currentVariant >= 0 || hasHidden);
        menu->addCommandItem(TranslatedString::get(defaultText), kDefaultTag, handler);
    }
    if (variants.getCount() > 0) {
        if (menu->getItemCount() > 0)
            menu->addSeparator();
        // The tag range 1002 to 2000 has room for 999 variants; further ones are not listed, so
        // their tags cannot run into kDefaultTag.
        for (int32 i = 0; i < variants.getCount() && kFirstVariantTag + i <= kLastVariantTag; i++)
            if (UMenuItem* entry = menu->addCommandItem(text16(getVariant(i)->title),
                                                        kFirstVariantTag + i, handler))
                entry->setChecked(currentVariant == i);
    }
    if (FPresetList* list = findPresetList()) {
        int32 count = list->countPresets();
        if (count > 0) {
            menu->addSeparator();
            // Lists at most 21 presets, the tags 2002 to 2022, which keeps them clear of
            // kSetupTag.
            for (int32 i = 0; i < count && i < kMenuPresets; i++) {
                const char16* presetName = list->getPresetName(i);
                menu->addCommandItem(presetName ? presetName : u"", kFirstPresetTag + i, handler);
            }
        }
    }
    // Depends on the template alone; whether a dialog is registered is checked only when the
    // command runs.
    if (UIDescription* description = UIWizard::getDefault()->getDescription())
        if (description->findTemplate(kSetupTemplate)) {
            menu->addSeparator();
            menu->addCommandItem(TranslatedString::get(setupText), kSetupTag, handler);
        }
    return menu;
}

bool UCustomViewSettings::popupMenu(const Point& where) {
    if (!view || !getHeldController())
        return false;
    // Held takes over a reference without adding one, hence the addReference next to it. It keeps
    // the view alive while the menu is open, even if a command removes it from its window.
    Held<UView> keep(view);
    view->addReference();
    Held<UMenu> menu(buildMenu());
    menu->popup(where, -1, nullptr, UMenu::kNoPreselection, nullptr, view);
    return true;
}

int32 UCustomViewSettings::handleMessage(FMessage& message) {
    if (message.isMessage("MenuCanSelect"))
        return 100;
    if (!message.isMessage("MenuSelect") || !message.getObject("MenuItem"))
        return 0;
    int64 tag = 0;
    // The range is tested on the 64-bit value, before the cast could cut it. A tag outside it is
    // ignored, yet the message still counts as handled.
    if (message.getInt("Tag", tag) == kResultOk && tag >= 0 && tag <= kSetupTag)
        runCommand(static_cast<int32>(tag));
    return 1;
}

void UCustomViewSettings::runCommand(int32 tag) {
    if (tag >= 1 && tag <= kLastItemTag) {
        UCustomSettingsItem* item = getItem(tag - 1);
        if (!item)
            return;
        // Set before the rebuild inside setItemVisible, which then builds the items and not the
        // variant.
        currentVariant = -1;
        // Passing the hidden flag as the wish to be visible toggles the item.
        setItemVisible(item, item->isHidden());
    } else if (tag == kShowAllTag) {
        currentVariant = -1;
        for (int32 i = 0; i < items.getCount(); i++) getItem(i)->setHidden(false);
        rebuild();
    } else if (tag >= kFirstVariantTag && tag <= kLastVariantTag) {
        if (getVariant(tag - kFirstVariantTag))
            currentVariant = static_cast<int16>(tag - kFirstVariantTag);
        rebuild();
    } else if (tag == kDefaultTag) {
        restoreDefault();
    } else if (tag >= kFirstPresetTag && tag <= kLastPresetTag) {
        FPresetList* list = findPresetList();
        int32 index = tag - kFirstPresetTag;
        // Checked again because the list may have changed since the menu was built.
        if (!list || index >= list->countPresets())
            return;
        CmObject* object = list->getPresetObject(index);
        // Objects from a folder list come with a reference for the caller, which is dropped after
        // use; those of other lists are only borrowed.
        bool handed = list->getKind() == FPresetList::kFolderList;
        if (object && object->isOfClass(FAttributes::kClassName, true))
            restorePresetState(this, static_cast<FAttributes*>(object));
        if (handed && object)
            object->dropReference();
    } else if (tag == kSetupTag) {
        if (setupDialog) {
            // Keeps the settings alive until the dialog function returns.
            Held<UCustomViewSettings> keep(this);
            addReference();
            setupDialog(this);
        }
    }
}

// Has the description supply settings of the same name, saves their state into a temporary tree
// and applies it here. Items are matched by name; titles, style and variants stay untouched.
void UCustomViewSettings::restoreDefault() {
    UIDescription* description = UIWizard::getDefault()->getDescription();
    if (!description || name.isEmpty())
        return;
    Held<UCustomViewSettings> fresh(description->getCustomSettings(text8(name)));
    if (!fresh)
        return;
    Held<FAttributes> state(new FAttributes);
    fresh->saveState(*state);
    restorePresetState(this, state.get());
}

// Changes the list only: the caller must rebuild to see the result. An anchor that is not among
// the items, such as a variant, makes the call do nothing.
void UCustomViewSettings::moveItems(UCustomSettingsItem* anchor, const CmContainer& moved,
                                    bool after) {
    if (!anchor || items.indexOf(anchor) < 0)
        return;
    int16 mode = items.getOwnership();
    // Without ownership, remove cannot release an item that is about to be inserted again. The old
    // mode must be restored on every way out.
    items.setOwnership(CmContainer::kPointsOnly);
    for (int32 i = 0; i < moved.getCount(); i++) {
        CmObject* item = moved.at(i);
        if (!item || item == anchor || items.indexOf(item) < 0)
            continue;
        items.remove(item);
        // Each one directly beside the anchor: before it the list keeps its
        // order; after it the last one listed comes first (moving down
        // lists from the bottom).
        int32 at = items.indexOf(anchor);
        // The anchor's index is read after the removal, which may have shifted it. With A B C D,
        // moving A and B before D gives C A B D; moving C and D after A gives A D C B.
        items.insertAt(after ? at + 1 : at, item);
    }
    items.setOwnership(mode);
}

void UCustomViewSettings::moveItemsBefore(UCustomSettingsItem* anchor, const CmContainer& moved) {
    moveItems(anchor, moved, false);
}

void UCustomViewSettings::moveItemsAfter(UCustomSettingsItem* anchor, const CmContainer& moved) {
    moveItems(anchor, moved, true);
}

// --- State ---------------------------------------------------------------------------

void UCustomViewSettings::saveState(FAttributes& state) {
    for (int32 i = 0; i < items.getCount(); i++) {
        UCustomSettingsItem* item = getItem(i);
        // Entries are keyed by name, so an unnamed item cannot be stored, and restoreState will
        // then leave the order as it is.
        if (item->name.isEmpty())
            continue;
        auto* entry = new FAttributes;
        // The key is written only for hidden items; restoreState reads a missing one as shown.
        if (item->isHidden())
            entry->setInt64(kHiddenKey, 1);
        entry->setInt64(kOrderKey, i);
        state.setObject(text8(item->name), entry, FAttributes::kOwn);
    }
}

// Applies hidden flags item by item, but collects the order in slots first and uses it only if
// every item has a usable place.
bool UCustomViewSettings::restoreState(FAttributes& state) {
    bool complete = true, changed = false;
    // Slots come from stored numbers: any value is kept in order, holes
    // skipped.
    std::map<int64, UCustomSettingsItem*> slots;
    for (int32 i = 0; i < items.getCount(); i++) {
        UCustomSettingsItem* item = getItem(i);
        FAttributes* entry =
            item->name.isEmpty() ? nullptr : state.getAttributes(text8(item->name));
        if (!entry) {
            complete = false;
            continue;
        }
        int64 hidden = 0;
        entry->getInt64(kHiddenKey, hidden);
        // A fixed item stays visible even if the stored state says otherwise.
        item->setHidden(hidden > 0 && !item->isFixed());
        int64 order = 0;
        if (!entry->getInt64(kOrderKey, order)) {
            complete = false;
            continue;
        }
        int64 slot = order < 0 ? 0 : order;
        // Two items with one slot would lose the second when the list is refilled, so the whole
        // order is given up.
        if (!slots.emplace(slot, item).second)
            complete = false;
        // Stored orders 5, 2, 9 for A, B, C differ from 0, 1, 2 and give B A C. A fixed item must
        // be stored at its present index, or the order is rejected.
        if (order != i) {
            changed = true;
            if (item->isFixed())
                complete = false;
        }
    }
    if (complete && changed) {
        int16 mode = items.getOwnership();
        // complete guarantees that slots holds every item, so the list can be emptied and
        // refilled; without ownership the emptying does not release them.
        items.setOwnership(CmContainer::kPointsOnly);
        while (items.getCount() > 0) items.removeAt(items.getCount() - 1);
        for (auto& [slot, item] : slots) items.add(item);
        items.setOwnership(mode);
    }
    // Item states carry no variant; restore sets it afterwards from its own key.
    currentVariant = -1;
    return complete;
}

FAttributes* UCustomViewSettings::createPresetState(CmObject*) {
    auto* state = new FAttributes;
    saveState(*state);
    return state;
}

// A null or foreign object changes nothing. An incomplete state still counts as applied, since its
// hidden flags took effect, so the view is rebuilt and the change signalled all the same.
bool UCustomViewSettings::restorePresetState(CmObject*, FAttributes* state) {
    if (!state || !state->isOfClass(FAttributes::kClassName, true))
        return false;
    restoreState(*state);
    rebuild();
    signalChange(kStateChanged);
    return true;
}

void UCustomViewSettings::store() {
    FDefaultPool* pool = FDefaultPool::instance();
    // The name is the key in the defaults, so unnamed settings are not stored.
    if (name.isEmpty() || !pool)
        return;
    auto* state = new FAttributes;
    saveState(*state);
    // Sits in the same tree beside the item entries, where restore looks for it.
    state->setInt64(kVariantKey, currentVariant);
    // The pool takes over the tree's reference.
    pool->setObject(text8(name), kSetupKey, state, kSetupVersion);
}

// Changes the state without rebuilding; the caller does that afterwards.
void UCustomViewSettings::restore() {
    FDefaultPool* pool = FDefaultPool::instance();
    if (name.isEmpty() || !pool)
        return;
    CmObject* stored = pool->getObject(text8(name), kSetupKey, nullptr, kSetupVersion);
    if (!stored || !stored->isOfClass(FAttributes::kClassName, true))
        return;
    auto* state = static_cast<FAttributes*>(stored);
    // Must come before the variant is read, because it resets currentVariant to -1.
    restoreState(*state);
    int16 variant = -1;
    if (state->getInt16(kVariantKey, variant))
        currentVariant = variant < -1 ? int16(-1) : variant;
}

}  // namespace Kestrovan
