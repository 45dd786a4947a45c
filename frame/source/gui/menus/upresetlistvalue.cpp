/*
 * Maps one integer onto a tree of preset lists and the hook entries behind them, and moves state
 * between presets and the watched object or state store. Counting, locating and base indices rest
 * on one breadth-first walk, so they agree with each other. A choice comes in through setValue(),
 * which sets the current index before recallCurrent() reads it. Storing goes the other way:
 * checkPresetName() settles the name, an object is made, and addOrReplace() puts it into a list.
 * Changes to the watched object come back through objectUpdated(), which looks for an equal
 * preset.
 */
#include "gui/menus/upresetlistvalue.h"

#include <deque>
#include <string_view>

#include "base/classfactory.h"
#include "base/ilist.h"
#include "components/fmessage.h"
#include "containers/cmarray.h"
#include "containers/cmstring.h"
#include "containers/iptr.h"
#include "containers/translatedstring.h"
#include "gui/core/utranslator.h"
#include "storage/ualert.h"
#include "storage/ucommondialog.h"

namespace Kestrovan {

MetaClass UPresetListValue::metaClass("UPresetListValue", &UPresetListValue::create, nullptr,
                                      &UValue::metaClass);

namespace PresetTexts {
TranslatedString nameDialogTitle{u"Type In Preset Name", nullptr};
TranslatedString namePrompt{u"Name", nullptr};
TranslatedString presets{u"Presets", nullptr};
}  // namespace PresetTexts

namespace {

TranslatedString presetNumberText{u"Preset %d", nullptr};
TranslatedString invalidPresetText{u"Preset is invalid!", nullptr};
TranslatedString overwriteText{
    u"There already is a preset named\n\"%s\"!\nDo you want to overwrite it?", nullptr};
TranslatedString readOnlyText{
    u"There already is a preset named\n\"%s\"!\nIt is read only. You can not overwrite it!",
    nullptr};
TranslatedString overwriteButton{u"Overwrite", nullptr};

constexpr const char16* kSubListJoint = u" - ";
// Stands for a preset that was given a temporary name while it replaces one
// of the name it will have.
constexpr const char16* kReplacingSuffix = u" (saving)";

// Null and empty text count as the same name.
bool sameText(const char16* a, const char16* b) {
    return std::u16string_view(a ? a : u"") == std::u16string_view(b ? b : u"");
}

String textOf(const char16* text) {
    return String(text ? text : u"");
}

// Asks for a name with the name dialog; false when cancelled.
bool askName(const char16* title, const char16* initial, String& name) {
    // The dialog writes into a local text, so that the caller's name stays as it was after a
    // cancel.
    String answer;
    if (CommonDialogGlobals::runInputDialog(title, TranslatedString::get(PresetTexts::namePrompt),
                                            initial, answer, false) == 0)
        return false;
    name = answer;
    return true;
}

}  // namespace

// --- Construction ---------------------------------------------------------------------

UPresetListValue::UPresetListValue()
    : current(-1),
      mode(0),
      owner(nullptr),
      noneText(u"-"),
      list(nullptr),
      storage(nullptr),
      hooks(nullptr),
      nameCallback(nullptr) {}

// Only the list is retained. The owner and the state store are kept as plain pointers and must
// outlive their use here.
UPresetListValue::UPresetListValue(CmObject* owner, FPresetList* presetList,
                                   IPresetStorage* presetStorage)
    : current(-1),
      mode(2),
      owner(owner),
      noneText(u"-"),
      list(presetList),
      storage(presetStorage),
      hooks(createHooksList()),
      nameCallback(nullptr) {
    if (list)
        list->retain();
}

UPresetListValue::UPresetListValue(CmObject* watched, FPresetList* presetList, int16 presetMode)
    : current(-1),
      mode(presetMode),
      owner(nullptr),
      noneText(u"-"),
      list(presetList),
      storage(nullptr),
      hooks(createHooksList()),
      nameCallback(nullptr) {
    if (list)
        list->retain();
    if (watched)
        pointer.set(watched, this);
    // Notification is off around the first lookup, so that finding the starting index is not
    // announced as a change. Without a watched object, with mode bit 0x1 or with a list of kind 2
    // the lookup is skipped.
    enableNotification(false);
    objectUpdated(watched, kChanged);
    enableNotification(true);
}

UPresetListValue::UPresetListValue(const UPresetListValue& other)
    : UValue(other),
      current(other.current),
      mode(other.mode),
      owner(other.owner),
      noneText(other.noneText),
      list(other.list),
      storage(other.storage),
      hooks(nullptr),
      nameCallback(other.nameCallback) {
    if (list)
        list->retain();
    if (other.pointer.getTarget())
        pointer.set(other.pointer.getTarget(), this);
    // A list of its own with the same hooks (unless the registry's list
    // comes with them).
    if (other.hooks && (hooks = createHooksList()) != nullptr && hooks->getCount() == 0)
        for (int32 i = 0; i < other.hooks->getCount(); i++) hooks->add(other.hooks->at(i));
}

UPresetListValue::~UPresetListValue() {
    // Cleared before the list is released, because objectUpdated() may walk the list while the
    // pointer has a target.
    pointer.set(nullptr, nullptr);
    if (hooks) {
        // Entries go from the last to the first, so the positions of those still to be removed do
        // not shift.
        for (int32 count = hooks->getCount(); count > 0; count--)
            hooks->remove(hooks->at(count - 1));
        hooks->dropReference();
    }
    if (list)
        list->release();
}

FObject* UPresetListValue::create() {
    return new UPresetListValue;
}

UPresetListValue* UPresetListValue::clone() const {
    return new UPresetListValue(*this);
}

// The result may be null, so code using the hooks has to check for that. The destructor drops the
// reference received here.
IList* UPresetListValue::createHooksList() {
    ClassFactory* factory = ClassFactory::instance();
    return factory ? factory->createInstance<IList>(IList::iid.bytes()) : nullptr;
}

// --- The flat index -------------------------------------------------------------------

namespace {

// Visits the lists of the tree breadth first, each list's sub-lists queued
// after those already queued, with the flat index of its first preset;
// stops when visit answers true.
template <class Visit>
void walkPresetLists(FPresetList* root, Visit visit) {
    if (!root)
        return;
    std::deque<FPresetList*> queue{root};
    // The base grows by each visited list's own presets. A root with 3 presets and sub-lists A (2)
    // and B (4) gives the bases 0, 3 and 5; a sub-list of A comes after B and starts at 9.
    // createPresetMenu() numbers its entries in the same order, so the two must change together.
    int32 base = 0;
    while (!queue.empty()) {
        FPresetList* each = queue.front();
        queue.pop_front();
        if (visit(each, base))
            return;
        base += each->countPresets();
        for (int32 i = 0; i < each->countSubLists(); i++)
            if (FPresetList* sub = each->getSubList(i))
                queue.push_back(sub);
    }
}

}  // namespace

bool locatePresetIndex(FPresetList* root, int32& index, FPresetList*& found) {
    if (index < 0 || !root)
        return false;
    found = root;
    // Shortcut without a walk: the root's presets come first, so their flat index is already the
    // index in the list. Without sub-lists an index from 0 up is not compared with the count;
    // toString() does that itself beforehand.
    if (root->countSubLists() == 0 || index < root->countPresets())
        return true;
    bool located = false;
    walkPresetLists(root, [&](FPresetList* each, int32 base) {
        // With bases 0, 3 and 5, index 6 falls into the third list and becomes 1. An empty list
        // never matches, as its upper bound lies below its base. The walk must stop here, because
        // index no longer holds the flat value the later bases are compared with.
        if (index >= base && index <= base + each->countPresets() - 1) {
            found = each;
            index -= base;
            located = true;
        }
        return located;
    });
    return located;
}

bool UPresetListValue::locate(int32& index, FPresetList*& found) const {
    return locatePresetIndex(list, index, found);
}

// Walks the whole tree at each call; nothing is cached, so presets added to or removed from the
// lists count at once.
int32 UPresetListValue::getPresetCount() const {
    int32 total = 0;
    walkPresetLists(list, [&](FPresetList* each, int32) {
        total += each->countPresets();
        return false;
    });
    return total;
}

int32 UPresetListValue::getBaseIndex(FPresetList* subList) const {
    int32 found = -1;
    walkPresetLists(list, [&](FPresetList* each, int32 base) {
        if (each == subList)
            found = base;
        return found >= 0;
    });
    return found;
}

// Each hook takes one place for its separator and one per action. With 5 presets and a first hook
// of 3 actions, index 5 is the separator (action -1), 6 to 8 are the actions 0 to 2, and 9 is the
// next hook's separator.
bool UPresetListValue::locateHookEntry(int32 index, IPresetValueHook*& hook, int32& action) const {
    int32 entry = index - getPresetCount();
    if (entry < 0 || !hooks)
        return false;
    for (int32 i = 0; i < hooks->getCount(); i++) {
        IPresetValueHook* each = queryInterface<IPresetValueHook>(hooks->at(i));
        if (!each)
            continue;
        const int32 actions = each->getActionCount();
        // The query's reference is given back at once, so the hook handed to the caller is
        // borrowed and must not be released there.
        each->dropReference();
        if (entry <= actions) {
            hook = each;
            action = entry - 1;
            return true;
        }
        entry -= 1 + actions;
    }
    return false;
}

// --- The value ------------------------------------------------------------------------

int32 UPresetListValue::getMin() const {
    // The lower bound of -1 lets setValue() accept "no preset", which removeCurrentPreset() relies
    // on.
    return hasFlag(kNotificationOff) ? 0 : -1;
}

int32 UPresetListValue::getMax() const {
    int32 last = getPresetCount() - 1;
    if (hooks)
        for (int32 i = 0; i < hooks->getCount(); i++)
            if (IPresetValueHook* hook = queryInterface<IPresetValueHook>(hooks->at(i))) {
                // Must count as locateHookEntry() does, separator included: 5 presets and one hook
                // of 3 actions make 8 the last index.
                last += 1 + hook->getActionCount();
                hook->dropReference();
            }
    return last;
}

void UPresetListValue::setCurrent(int32 index, bool signal) {
    const bool changed = index != current;
    current = index;
    if (changed && signal)
        signalChange(kChanged);
}

void UPresetListValue::setValue(int32 value) {
    // The index is taken as it is, without constraining it to the range.
    if (hasFlag(kNotificationOff)) {
        current = value;
        return;
    }
    value = constrain(value);
    if (value < getPresetCount()) {
        // Choosing the current preset again still recalls it, which brings back the stored state
        // after edits. An index of -1 also comes through this branch; recallCurrent() then finds
        // no list and leaves the watched object alone.
        if (value == current) {
            recallCurrent();
            return;
        }
        // Set before the recall, since recallCurrent() takes no index and works from this field.
        current = value;
        recallCurrent();
        signalChange(kChanged);
        return;
    }
    IPresetValueHook* hook = nullptr;
    int32 action = -1;
    // A separator has action -1 and does nothing. The current index is not moved to the action
    // entry, so the value stays on its preset unless the action itself changes it.
    if (locateHookEntry(value, hook, action) && action >= 0)
        hook->performAction(action, owner ? owner : this, storage);
}

int32 UPresetListValue::handleMessage(FMessage& message) {
    if (message.isMessage("MenuSelect"))
        setValue(static_cast<int32>(message.getInt("Tag")));
    return 1;
}

void UPresetListValue::toString(String& text) {
    if (current < 0) {
        text = noneText;
        return;
    }
    int32 index = current;
    FPresetList* holder = nullptr;
    // The count is compared first because locate() alone would accept an index past the end of a
    // list without sub-lists.
    if (current < getPresetCount() && locate(index, holder)) {
        const char16* name = holder->getPresetName(index);
        String shown;
        if (name && *name)
            shown = String(name);
        else
            shown.format16(TranslatedString::get(presetNumberText), current + 1);
        if (holder != list) {
            text = String(holder->getID());
            text.appendString(String(kSubListJoint));
            text.appendString(shown);
        } else {
            text = shown;
        }
        return;
    }
    IPresetValueHook* hook = nullptr;
    int32 action = -1;
    if (locateHookEntry(current, hook, action))
        text = action < 0 ? String(kSeparatorText) : textOf(hook->getActionTitle(action));
    else
        text = noneText;
}

void UPresetListValue::fromString(const char16* text) {
    int32 index = current;
    FPresetList* holder = nullptr;
    // With no current preset the index is -1 and locate() fails, so nothing is renamed. The index
    // stays the same after a rename, but the shown text does not, hence the signal.
    if (text && locate(index, holder) && holder->renamePreset(index, text))
        signalChange(kChanged);
}

void UPresetListValue::setNoneText(const char16* text) {
    noneText = textOf(text);
}

// --- Following the watched object -----------------------------------------------------

int32 UPresetListValue::findWatchedObject() const {
    CmObject* watched = pointer.getTarget();
    int32 found = -1;
    if (!watched)
        return found;
    walkPresetLists(list, [&](FPresetList* each, int32 base) {
        for (int32 i = 0; i < each->countPresets() && found < 0; i++) {
            CmObject* object = each->getPresetObject(i);
            // Presets are compared by content, not identity. The first match ends the search, so
            // among equal presets the lowest flat index wins.
            if (object && object->isEqual(watched))
                found = base + i;
        }
        return found >= 0;
    });
    return found;
}

void UPresetListValue::objectUpdated(CmObject* changed, int32 message) {
    // An edit that leaves the object equal to no preset makes the current index -1, and one that
    // matches a preset again selects it. With mode bit 0x1 the index is left alone here, so
    // loading attributes into the object does not disturb it.
    if (changed && changed == pointer.getTarget() && list && list->getKind() != 2 && !(mode & 1)) {
        setCurrent(findWatchedObject(), true);
        return;
    }
    UValue::objectUpdated(changed, message);
}

// --- Recall ---------------------------------------------------------------------------

bool UPresetListValue::recallCurrent() {
    int32 index = current;
    FPresetList* holder = nullptr;
    if (!locate(index, holder))
        return false;
    // A list of kind 2 hands out its object together with a reference that has to be given back;
    // other lists lend theirs.
    const bool ownReference = holder->getKind() == 2;
    CmObject* object = holder->getPresetObject(index);
    if (!object) {
        showAlert(TranslatedString::get(invalidPresetText), 0,
                  TranslatedString::get(StandardTexts::ok));
        setCurrent(-1, true);
        return false;
    }
    Held<CmObject> handedOut(ownReference ? object : nullptr);
    CmObject* watched = pointer.getTarget();
    if (storage) {
        // An object that is not an attribute tree reaches the state store as null instead of being
        // cast.
        FAttributes* state = object->isOfClass(FAttributes::kClassName, true)
                                 ? static_cast<FAttributes*>(object)
                                 : nullptr;
        storage->restorePresetState(owner, state);
        return true;
    }
    if (!watched)
        return true;
    // In attribute mode the watched object stays the same one and only its contents are loaded, so
    // everyone pointing at it sees the recalled state.
    if (mode & 1) {
        // Only an attribute tree can be loaded.
        if (!object->isOfClass(FAttributes::kClassName, true))
            return false;
        watched->loadAttributes(*static_cast<FAttributes*>(object));
        watched->signalChange(kChanged);
        return true;
    }
    // The reference of a kind 2 list moves from handedOut to recalled; without the release it
    // would be dropped twice. Objects of other lists are cloned, so that later edits do not reach
    // the stored preset.
    Held<CmObject> recalled(ownReference ? (handedOut.release(), object) : object->clone());
    if (!recalled)
        return false;
    // Only this value's pointer takes the recalled object: other pointers
    // at the object it watched keep theirs. The value knows the index
    // already and does not look it up again.
    pointer.set(recalled.get(), this);
    return true;
}

// --- Store, rename, remove ------------------------------------------------------------

int32 UPresetListValue::checkPresetName(FPresetList* target, const String& name,
                                        bool mayOverwrite) {
    if (name.isEmpty())
        return -3;
    String wanted(name);
    const char16* text = wanted.chars16();
    int32 found = -1;
    // Only the target list is searched, so a preset of the same name in another sub-list is no
    // conflict. A null target has no conflicts either and gives -1.
    for (int32 i = 0; target && i < target->countPresets() && found < 0; i++)
        if (sameText(target->getPresetName(i), text))
            found = i;
    if (found < 0)
        return -1;
    // With a name callback no alert is shown: a name already taken counts as a cancel.
    if (nameCallback)
        return -2;
    String message;
    if (mayOverwrite && target->isPresetModifiable(found)) {
        message.format16(TranslatedString::get(overwriteText), text);
        const int32 button = showAlert(message.chars16(), 1, TranslatedString::get(overwriteButton),
                                       TranslatedString::get(StandardTexts::cancel));
        return button == 1 ? found : -2;
    }
    // Renaming passes mayOverwrite as false, so a name already taken ends here too. OK gives -3,
    // which makes the callers ask for another name; cancel gives -2, which ends the operation.
    message.format16(TranslatedString::get(readOnlyText), text);
    const int32 button = showAlert(message.chars16(), 0, TranslatedString::get(StandardTexts::ok),
                                   TranslatedString::get(StandardTexts::cancel));
    return button == 1 ? -3 : -2;
}

int32 UPresetListValue::addOrReplace(FPresetList* target, CmObject* object, const String& name,
                                     int32 r) {
    String text(name);
    if (r < 0)
        return target->addPreset(object, text.chars16(), true, -1);
    // The new preset goes in before the old one is removed, so that a failed
    // add leaves the old preset in place. A list that refuses a second
    // preset of the name (a folder of preset files) takes it under a
    // temporary name until the old one is gone.
    FPreset* old = target->getPreset(r);
    // Takes over the reference that came with the object and keeps it alive for a second try. Each
    // addPreset() call below is given a reference of its own, also after a failed first one.
    Held<CmObject> spare(object);
    if (object)
        object->addReference();
    String temporary;
    int32 added = target->addPreset(object, text.chars16(), true, r);
    if (added < 0) {
        temporary = text;
        temporary.appendString(String(kReplacingSuffix));
        if (object)
            object->addReference();
        added = target->addPreset(object, temporary.chars16(), true, r);
        if (added < 0)
            return -1;
    }
    // Adding and removing shift positions, so both presets are followed by identity. If the new
    // one goes in at 2, the old one moves to 3 and must be removed there, not at r.
    FPreset* made = target->getPreset(added);
    const int32 oldIndex = target->getPresets().indexOfIdentical(old);
    if (oldIndex >= 0)
        target->removePreset(oldIndex);
    const int32 index = target->getPresets().indexOfIdentical(made);
    if (!temporary.isEmpty() && index >= 0)
        target->renamePreset(index, text.chars16());
    return index;
}

bool UPresetListValue::storePreset(const char16* title) {
    if (!list)
        return false;
    CmObject* watched = pointer.getTarget();
    if (!storage && !watched)
        return false;
    Held<FAttributes> state;
    // Unless deferred, the state is made before the name is asked for, so a failure ends the
    // operation before any dialog appears.
    const bool deferred = storage && !owner && hasFlag(kDeferredState);
    if (storage && !deferred) {
        state.reset(storage->createPresetState(owner));
        if (!state)
            return false;
    }

    int32 inner = current;
    FPresetList* target = nullptr;
    const bool located = locate(inner, target);
    // Without a current preset the new one goes into the root list, otherwise into the list that
    // holds the current one.
    if (!located)
        target = list;

    String name;
    int32 r = -1;
    for (;;) {
        if (nameCallback) {
            if (!nameCallback->getPresetName(watched ? watched : owner, name))
                return false;
        } else {
            // The current name is offered only when that preset may be changed; otherwise the
            // field starts without a suggestion.
            const char16* initial = located && target->isPresetModifiable(inner)
                                        ? target->getPresetName(inner)
                                        : nullptr;
            if (!askName(title ? title : TranslatedString::get(PresetTexts::nameDialogTitle),
                         initial, name))
                return false;
        }
        r = checkPresetName(target, name, true);
        if (r == -2)
            return false;
        // The user is asked again after an empty or refused name. A callback is not, since the
        // same answer each time would keep the loop running forever.
        if (r == -3) {
            if (nameCallback)
                return false;
            continue;
        }
        break;
    }

    // Each branch leaves exactly one reference in object, which addOrReplace() then takes over; a
    // new branch has to do the same.
    CmObject* object = nullptr;
    if (storage) {
        if (deferred) {
            Held<CmString> named(new CmString(name));
            state.reset(storage->createPresetState(named.get()));
            if (!state)
                return false;
        }
        object = state.release();
    } else if (mode & 1) {
        Held<FAttributes> tree(FAttributes::newTree());
        if (!tree || !watched->saveAttributes(*tree))
            return false;
        object = tree.release();
    } else if (list->getKind() == 2) {
        // A kind 2 list receives the watched object itself, the others a clone that later edits do
        // not touch.
        watched->addReference();
        object = watched;
    } else {
        object = watched->clone();
    }

    const int32 index = addOrReplace(target, object, name, r);
    if (index < 0)
        return false;
    // Set directly instead of through setValue(), which would recall the preset although the state
    // just came from there. A sub-list with base 3 and index 1 gives 4. The signal is sent even if
    // the index is unchanged, as after an overwrite.
    current = getBaseIndex(target) + index;
    signalChange(kChanged);
    return true;
}

bool UPresetListValue::removeCurrentPreset() {
    int32 index = current;
    FPresetList* holder = nullptr;
    if (current < 0 || !locate(index, holder))
        return false;
    holder->removePreset(index);
    // Without this the old index would now mean the preset that followed the removed one. The
    // watched object keeps its state.
    setValue(-1);
    return true;
}

bool UPresetListValue::renameCurrentPreset() {
    int32 index = current;
    FPresetList* holder = nullptr;
    if (current < 0 || !locate(index, holder) || !holder->isPresetModifiable(index))
        return false;
    const String old = textOf(holder->getPresetName(index));
    for (;;) {
        String name;
        if (!askName(TranslatedString::get(PresetTexts::nameDialogTitle), old.chars16(), name))
            return false;
        // Must come before the name check, which would find this very preset and report its own
        // name as taken.
        if (sameText(name.chars16(), old.chars16()))
            return true;
        const int32 answer = checkPresetName(holder, name, false);
        if (answer == -1) {
            if (!holder->renamePreset(index, name.chars16()))
                return false;
            signalChange(kChanged);
            return true;
        }
        // Only -3 is left after this, and it opens the dialog again with the old name.
        if (answer == -2)
            return false;
    }
}

bool UPresetListValue::canModifyCurrent() {
    int32 index = current;
    FPresetList* holder = nullptr;
    return current >= 0 && locate(index, holder) && holder->isPresetModifiable(index);
}

}  // namespace Kestrovan
