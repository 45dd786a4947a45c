/*
 * Holds a text guarded by a mutex, a list of owned strings whose integer value selects an entry,
 * and a list of recent strings with the newest first. Text edits go through replaceText, which
 * reports whether anything changed, and the signal follows once the lock is released. In the
 * lists, value minus min is the place of the selected string, so the range has to follow the
 * count. Saving and loading come in pairs that must agree on keys and order.
 */
#include "gui/values/ustringvalue.h"

#include <algorithm>

#include "components/ustringlistmaker.h"
#include "containers/cmstring.h"
#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"

namespace Kestrovan {

namespace {

// Saving and loading share these keys; changing one makes attributes stored earlier unreadable.
const char* const kStringKey = "String";
const char* const kStringsKey = "Strings";
const char* const kMaxRecentKey = "Max Recent";

// Null is taken as the empty text, so the two compare equal.
bool sameText(const ConstString& stored, const char16* text) {
    return stored.compareFrom(0, ConstString(text ? text : u"")) == 0;
}

// The libraries below this one make their string lists through the maker.
const bool makerInstalled = [] {
    // The constant exists for the effect of its initializer, which installs the maker during
    // static initialization.
    StringListMaker::install(
        [](const char16* const* texts) { return new UStringListValue(texts); });
    return true;
}();

}  // namespace

MetaClass UStringValue::metaClass("UStringValue", &UStringValue::create, nullptr,
                                  &UValue::metaClass);
MetaClass UStringListValue::metaClass("UStringListValue", &UStringListValue::create, nullptr,
                                      &UIntDefValue::metaClass);
MetaClass URecentStringListValue::metaClass("URecentStringListValue",
                                            &URecentStringListValue::create, nullptr,
                                            &UStringListValue::metaClass);

// --- UStringValue ------------------------------------------------------------------

FObject* UStringValue::create() {
    return static_cast<UValue*>(new UStringValue);
}

UStringValue::UStringValue(const char16* initial) : text(initial ? initial : u"") {}

// Reads the other text through getString and so under its lock; a mutex cannot be copied, and the
// new value has its own.
UStringValue::UStringValue(const UStringValue& other) : UValue(other), text(other.getString()) {}

String UStringValue::getString() const {
    std::lock_guard<std::mutex> guard(textLock);
    return String(text);
}

// Comparison and assignment share one lock, so no other thread can change the text between them.
// Signalling is left to the callers: a listener that calls getString would lock the same
// non-recursive mutex again and hang.
bool UStringValue::replaceText(const char16* newText) {
    std::lock_guard<std::mutex> guard(textLock);
    if (sameText(text, newText))
        return false;
    text.assignText16(newText ? newText : u"");
    return true;
}

void UStringValue::setString(const char16* newText) {
    if (replaceText(newText))
        signalChange(kChanged);
}

void UStringValue::setStringAndPerform(const char16* newText) {
    // Signals only when the text differs, while the performing below happens in either case.
    setString(newText);
    performed();
}

int32 UStringValue::getValue() const {
    std::lock_guard<std::mutex> guard(textLock);
    return text.isEmpty() ? 0 : 1;
}

void UStringValue::toString(String& out) {
    if (representationToString(out))
        return;
    out.assignString(getString());
}

void UStringValue::fromString(const char16* newText) {
    if (representationFromString(newText))
        return;
    setStringAndPerform(newText);
}

void UStringValue::assignValue(UValue* other) {
    // The temporary copy lives until the call returns, which keeps the character pointer valid,
    // even when other is this value.
    if (other && other->isOfClass(UStringValue::kClassName, true))
        setStringAndPerform(static_cast<UStringValue*>(other)->getString().chars16());
}

bool UStringValue::saveAttributes(FAttributes& attributes) {
    String copy = getString();
    return attributes.setString(kStringKey, copy.chars16(), true);
}

bool UStringValue::loadAttributes(FAttributes& attributes) {
    String read;
    bool found = attributes.getStringObject(kStringKey, read);
    if (found)
        replaceText(read.chars16());
    // Signalled even without a stored text, in which case the old one stays.
    signalChange(kChanged);
    return found;
}

bool UStringValue::save(FArchive& archive) {
    FString copy;
    copy.assignString(getString());
    bool written = copy.writeToArchive(archive);
    return written && archive.getError() == 0;
}

bool UStringValue::load(FArchive& archive) {
    FString read;
    // A failed read returns before the text is touched, with nothing performed or signalled.
    if (!read.readFromArchive(archive) || archive.getError() != 0)
        return false;
    replaceText(read.chars16());
    performed();
    signalChange(kChanged);
    return true;
}

// --- UStringListValue ---------------------------------------------------------------

FObject* UStringListValue::create() {
    return static_cast<UValue*>(new UStringListValue);
}

UStringListValue::UStringListValue(const char16* const* texts) : UIntDefValue(-1, -1, 0) {
    value = -1;
    strings.setOwnership(CmContainer::kOwns);
    // Called from a constructor, this runs the addString of this class even when a derived object
    // is being built.
    addStrings(texts);
    setFlagWord(kListKind | kEnabled);
}

UStringListValue::UStringListValue(const UStringListValue& other)
    : UIntDefValue(other), IStringList() {
    strings.setOwnership(CmContainer::kOwns);
    // Both lists own their strings, so each entry is cloned instead of shared.
    for (int32 i = 0; i < other.strings.getCount(); i++)
        strings.append(static_cast<CmString*>(other.strings.at(i))->clone());
}

int32 UStringListValue::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IStringList>(this, iid, obj))
        return kResultOk;
    return UIntDefValue::getInterface(iid, obj);
}

void UStringListValue::updateRange() {
    // Three strings give the range 0 to 2.
    setMin(0);
    setMax(strings.getCount() - 1);
    signalChange(kChanged);
}

void UStringListValue::addString(const char16* text) {
    strings.append(new CmString(text ? text : u""));
    updateRange();
}

// Inserts before the first greater string, so an equal one lands after those already there: adding
// "b" to "a", "b", "c" puts it at index 2. The list must already be sorted, because the search
// stops at the first greater entry.
void UStringListValue::addStringSorted(const char16* text) {
    CmString* added = new CmString(text ? text : u"");
    int32 count = strings.getCount();
    int32 index = 0;
    for (; index < count; index++) {
        CmString* stored = static_cast<CmString*>(strings.at(index));
        if (stored->compareFrom(0, *added) > 0)
            break;
    }
    if (!strings.insertAt(index, added))
        added->dropReference();
    updateRange();
}

void UStringListValue::addStrings(const char16* const* texts) {
    // The array ends with a null pointer, and a null array adds nothing.
    for (int32 i = 0; texts && texts[i]; i++) addString(texts[i]);
}

bool UStringListValue::replaceString(int32 index, const char16* text) {
    if (index < 0 || index >= strings.getCount())
        return false;
    CmString* stored = static_cast<CmString*>(strings.at(index));
    if (!sameText(*stored, text)) {
        strings.replaceAt(index, new CmString(text ? text : u""));
        signalChange(kChanged);
    }
    return true;
}

void UStringListValue::prependString(const char16* text) {
    strings.prepend(new CmString(text ? text : u""));
    // Keeps the same string selected, as each one moves up by a place: value 2 becomes 3. It is
    // written directly because the maximum still fits the old count until updateRange runs.
    value = value + 1;
    updateRange();
}

bool UStringListValue::insertString(int32 index, const char16* text) {
    CmString* added = new CmString(text ? text : u"");
    bool inserted = strings.insertAt(index, added);
    if (!inserted)
        added->dropReference();
    updateRange();
    return inserted;
}

void UStringListValue::removeAll() {
    strings.removeAll();
    // Back to the empty range that the constructor starts with.
    setMin(-1);
    setMax(-1);
    signalChange(kChanged);
}

bool UStringListValue::removeAt(int32 index) {
    if (index < 0 || index >= strings.getCount() || !strings.removeAt(index))
        return false;
    setMax(strings.getCount() - 1);
    return true;
}

// The pointer leads into the stored string and is good only while that entry stays in the list
// unchanged.
const char16* UStringListValue::getString(int32 index) {
    if (index < 0 || index >= strings.getCount())
        return nullptr;
    return static_cast<CmString*>(strings.at(index))->chars16();
}

int32 UStringListValue::indexOf(const char16* text) {
    int32 count = strings.getCount();
    for (int32 i = 0; i < count; i++) {
        if (sameText(*static_cast<CmString*>(strings.at(i)), text))
            return i;
    }
    return -1;
}

void UStringListValue::selectString(const char16* text) {
    int32 index = indexOf(text);
    // The place in the list is offset by min to give the value; an unknown text or the current
    // selection performs nothing.
    if (index >= 0 && index + min != value)
        setValueAndPerform(index + min);
}

void UStringListValue::copyStrings(CmContainer& container) {
    // An owning container gets copies, as its addAll would make.
    bool copies = container.getOwnership() == CmContainer::kOwns;
    for (int32 i = 0; i < strings.getCount(); i++) {
        CmObject* element = strings.at(i);
        if (copies)
            element = static_cast<CmString*>(element)->clone();
        // Only a copy made here is dropped on failure; a shared element still belongs to this
        // list.
        if (!container.add(element) && copies)
            element->dropReference();
    }
}

void UStringListValue::toString(String& text) {
    if (representationToString(text))
        return;
    // A value below min means no selection and shows as empty text.
    const char16* shown = value >= min ? getString(value - min) : nullptr;
    text.assignText16(shown ? shown : u"");
}

void UStringListValue::fromString(const char16* text) {
    if (representationFromString(text))
        return;
    if (strings.getCount() == 0)
        return;
    int32 index = indexOf(text);
    if (index >= 0)
        setValueAndPerform(index + min);
}

bool UStringListValue::saveAttributes(FAttributes& attributes) {
    UValue::saveAttributes(attributes);
    // The strings are appended under one key in list order, and loadAttributes reads them back
    // with getNextString until none is left.
    for (int32 i = 0; i < strings.getCount(); i++)
        attributes.appendString(kStringsKey, static_cast<CmString*>(strings.at(i))->chars16(),
                                true);
    return true;
}

bool UStringListValue::loadAttributes(FAttributes& attributes) {
    UValue::loadAttributes(attributes);
    strings.removeAll();
    String text;
    while (attributes.getNextString(kStringsKey, text))
        strings.append(new CmString(text.chars16()));
    return true;
}

bool UStringListValue::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    // The count goes first, since load needs it to know how many strings follow.
    int32 count = strings.getCount();
    if (!stream || !stream->writeInt32(count))
        return false;
    for (int32 i = 0; i < count; i++) {
        if (!static_cast<CmString*>(strings.at(i))->save(archive))
            return false;
    }
    return archive.getError() == 0;
}

// A failure inside the list keeps the strings read so far, sets the range to cover them and still
// performs and signals, but returns false. A missing stream or unreadable count returns before
// anything changes.
bool UStringListValue::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    int32 count = 0;
    if (!stream || !stream->readInt32(count) || archive.getError() != 0)
        return false;
    // The count is not trusted: reading stops at the first string that
    // cannot be read.
    bool complete = true;
    for (int32 i = 0; i < count; i++) {
        CmString* read = new CmString;
        if (!read->load(archive) || archive.getError() != 0) {
            // This string never reached the list, so its reference has to be dropped here.
            read->dropReference();
            complete = false;
            break;
        }
        strings.append(read);
    }
    if (strings.getCount() > 0) {
        setMin(0);
        setMax(strings.getCount() - 1);
    }
    performed();
    signalChange(kChanged);
    return complete;
}

// --- URecentStringListValue -----------------------------------------------------------

FObject* URecentStringListValue::create() {
    return static_cast<UValue*>(new URecentStringListValue(5));
}

// Moves a known text to the front and makes room for a new one by removing from the end. With a
// limit of 3 and "a", "b", "c", adding "b" gives "b", "a", "c", and then adding "d" gives "d",
// "b", "a". The limit is at least 1: with 0 the trimming loop would go on forever, as an empty
// list still meets count >= 0.
void URecentStringListValue::addString(const char16* text) {
    int32 known = indexOf(text);
    if (known >= 0)
        removeAt(known);
    // A list loaded longer than its limit is trimmed here as well.
    int32 limit = std::max(maxRecent, 1);
    while (strings.getCount() >= limit) removeAt(strings.getCount() - 1);
    insertString(0, text);
}

// Removes from the end, where the oldest strings are. A negative count empties the list like 0 and
// is stored as given; addString then still keeps one string.
void URecentStringListValue::setMaxRecent(int32 count) {
    while (strings.getCount() > std::max(count, 0)) removeAt(strings.getCount() - 1);
    maxRecent = count;
}

bool URecentStringListValue::saveAttributes(FAttributes& attributes) {
    UStringListValue::saveAttributes(attributes);
    attributes.setInt64(kMaxRecentKey, maxRecent);
    return true;
}

bool URecentStringListValue::loadAttributes(FAttributes& attributes) {
    UStringListValue::loadAttributes(attributes);
    // Read after the strings, so a list longer than the limit is kept whole until the next
    // addString.
    attributes.getInt32(kMaxRecentKey, maxRecent);
    return true;
}

}  // namespace Kestrovan
