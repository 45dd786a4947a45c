/*
 * Keeps the columns of a list in display order, together with flags, the sorting column and
 * several stored forms. A column's number is its identity and is separate from its position:
 * moving a column changes only the position, and lookups by number search the list. Changes made
 * through the setters are announced with deferChange or signalChange, and signalWith adds flag
 * bits that tell receivers what changed. Archives and attribute trees rebuild whole columns, while
 * a setup only rearranges and adjusts columns that already exist.
 */
#include "gui/lists/ucolumnlist.h"

#include <algorithm>
#include <vector>

#include "base/bitset.h"
#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"
#include "containers/iptr.h"
#include "containers/itranslator.h"
#include "gui/core/translatedtext.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/views/uscheme.h"
#include "storage/fdefaults.h"

namespace Kestrovan {

MetaClass UColumn::metaClass("UColumn", &UColumn::create, nullptr, &CmObject::metaClass, 2);
MetaClass UColumnList::metaClass("UColumnList", &UColumnList::create, nullptr, &CmObject::metaClass,
                                 1);

namespace {

constexpr int32 kChanged = 1;
// The room a title needs beside its text in the header.
constexpr int32 kTitleMargin = 11;
// The scheme's "column" font.
constexpr int32 kColumnFont = 11;

// Column keys of the attribute form.
constexpr const char* kWidth = "Width";
constexpr const char* kMinWidth = "MinWidth";
constexpr const char* kNumber = "Number";
constexpr const char* kFlagsKey = "Flags";
constexpr const char* kName = "Name";
constexpr const char* kTip = "Tip";
constexpr const char* kAttributes = "attributes";
// List keys.
constexpr const char* kColumns = "Columns";
constexpr const char* kSortingCol = "SortingCol";
// Setup keys.
constexpr const char* kSetupColumns = "columns";
constexpr const char* kSetupWidth = "width";
constexpr const char* kSetupNumber = "number";
constexpr const char* kSetupVisible = "visible";

// Both archive widths must pass this; -1 is the lowest value let through.
bool storableWidth(int32 width) {
    return width >= -1 && width <= UColumn::kMaxStoredWidth;
}

// Measures with the main scheme's column font, or with a default font while there is no scheme.
int32 titleWidth(const char16* title) {
    UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme);
    if (scheme)
        return measureStringWidth(scheme->getFont(kColumnFont), title);
    UFont font;
    return measureStringWidth(font, title);
}

}  // namespace

// --- UColumn ---------------------------------------------------------------------

UColumn::UColumn(int32 width, const char16* name, int32 minWidth, bool translate,
                 const char16* tooltip)
    : attributes(new FAttributes),
      width(width),
      minWidth(minWidth == -1 ? width : minWidth),
      name(name ? name : u""),
      tooltip(tooltip ? tooltip : u""),
      flags(translate ? 0x03 : 0x13) {
    // Needs the name and the flags in place, since the title depends on both.
    rebuildTitle();
}

// A minimum of -1 takes over the width, so both are 0 here; the null name becomes an empty one.
UColumn::UColumn() : UColumn(0, nullptr, -1, false, nullptr) {}

UColumn::UColumn(const UColumn& other)
    : CmObject(),
      attributes(other.attributes->clone()),
      width(other.width),
      minWidth(other.minWidth),
      name(other.name),
      title(other.title),
      tooltip(other.tooltip),
      number(other.number),
      flags(other.flags) {
    // The attribute tree must never be null: the destructor and the save methods use it unchecked.
    if (!attributes)
        attributes = new FAttributes;
}

UColumn::~UColumn() {
    attributes->dropReference();
}

FObject* UColumn::create() {
    return new UColumn;
}

CmObject* UColumn::clone() const {
    return new UColumn(*this);
}

// The title is derived from the name and is not stored, so whatever changes the name or the
// untranslated flag has to call this again.
void UColumn::rebuildTitle() {
    if (hasFlag(kUntranslated) || name.isEmpty()) {
        title = name;
        return;
    }
    const char16* text = translatedText(name.chars16());
    // A translator that has nothing for the name leaves the name itself as the title.
    if (text && *text)
        title = FString(text);
    else
        title = name;
}

bool UColumn::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // load reads the fields back in this same order. The tooltip is not among them; it travels in
    // the attribute form.
    stream->writeInt32(width);
    stream->writeInt32(minWidth);
    name.writeToArchive(archive);
    stream->writeInt32(number);
    stream->writeUInt32(flags);
    // A tree holding an object with no stored form cannot be written: the
    // column is not either, or the reader would find a cut tree.
    if (!attributes->save(archive))
        return false;
    return archive.getError() == 0;
}

bool UColumn::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    int32 version = archive.getVersion();
    // Everything is read into locals first, so a read that fails midway leaves the column as it
    // was.
    int32 newWidth = 0, newMinWidth = 0, newNumber = 0;
    uint32 newFlags = 0;
    FString newName;
    if (!stream->readInt32(newWidth) || !stream->readInt32(newMinWidth) ||
        !newName.readFromArchive(archive) || !stream->readInt32(newNumber))
        return false;
    if (version >= 1) {
        if (!stream->readUInt32(newFlags))
            return false;
    } else {
        // Version 0 has a 16-bit movable mark where later versions have the flags. Such a column
        // becomes visible, and movable when the mark is not 0.
        int16 movable = 0;
        if (!stream->readInt16(movable))
            return false;
        newFlags = uint32(kVisible) | (movable ? uint32(kMovable) : 0u);
    }
    // Widths come from user files: refuse what no view could show.
    if (!storableWidth(newWidth) || !storableWidth(newMinWidth))
        return false;
    if (version >= 2) {
        // Held drops the new tree on the early return; release passes its reference on to the
        // column.
        Held<FAttributes> tree(new FAttributes);
        if (!tree->load(archive))
            return false;
        attributes->dropReference();
        attributes = tree.release();
    }
    width = newWidth;
    minWidth = newMinWidth;
    name = newName;
    number = newNumber;
    flags = newFlags;
    rebuildTitle();
    return archive.getError() == 0;
}

bool UColumn::saveAttributes(FAttributes& tree) {
    tree.setInt64(kWidth, width);
    tree.setInt64(kMinWidth, minWidth);
    tree.setInt64(kNumber, number);
    tree.setInt64(kFlagsKey, flags);
    tree.setStringObject(kName, name, true);
    tree.setStringObject(kTip, tooltip, true);
    // An empty tree is left out; loadAttributes makes an empty one when the entry is missing.
    if (attributes->getEntries() && attributes->getEntries()->getCount() > 0) {
        // The receiving tree owns the clone, so the column keeps its own attributes to itself.
        Held<FAttributes> copy(attributes->clone());
        if (copy)
            tree.setObject(kAttributes, copy.release(), FAttributes::kOwn);
    }
    return true;
}

bool UColumn::loadAttributes(FAttributes& tree) {
    // These widths apply when the entries are missing.
    int64 newWidth = 100, newMinWidth = 50;
    tree.getInt64(kWidth, newWidth);
    tree.getInt64(kMinWidth, newMinWidth);
    // Checked while still 64 bits wide: 4294967396 would turn into a harmless-looking 100 once
    // cast to int32.
    if (newWidth < -1 || newWidth > kMaxStoredWidth || newMinWidth < -1 ||
        newMinWidth > kMaxStoredWidth)
        return false;
    width = int32(newWidth);
    minWidth = int32(newMinWidth);
    tree.getInt32(kNumber, number);
    tree.getUInt32(kFlagsKey, flags);
    tree.getStringObject(kName, name);
    tree.getStringObject(kTip, tooltip);
    rebuildTitle();
    FAttributes* stored = tree.getAttributes(kAttributes);
    // The column takes a clone, so it does not depend on the tree it was loaded from.
    FAttributes* fresh = stored ? stored->clone() : nullptr;
    attributes->dropReference();
    attributes = fresh ? fresh : new FAttributes;
    return true;
}

// --- UColumnList ---------------------------------------------------------------------

UColumnList::UColumnList(uint16 flags) : flags(flags) {
    // The list owns its columns: removing one drops its reference, and pointers handed out earlier
    // may then be stale.
    columns.setOwnership(CmContainer::kOwns);
}

UColumnList::UColumnList() : UColumnList(0x003) {}

UColumnList::UColumnList(const UColumnList& other)
    : CmObject(), flags(other.flags), sortingColumn(other.sortingColumn) {
    columns.setOwnership(CmContainer::kOwns);
    for (int32 i = 0; i < other.getCount(); i++) columns.append(other.getColumnAt(i)->clone());
}

UColumnList::~UColumnList() = default;

FObject* UColumnList::create() {
    return new UColumnList(0x003);
}

CmObject* UColumnList::clone() const {
    return new UColumnList(*this);
}

void UColumnList::assign(const UColumnList& other) {
    // Without this check, assigning a list to itself would empty it before the copying starts.
    if (&other == this)
        return;
    removeAllColumns();
    for (int32 i = 0; i < other.getCount(); i++) columns.append(other.getColumnAt(i)->clone());
    flags = other.flags;
    sortingColumn = other.sortingColumn;
    widthSource = other.widthSource;
}

// Takes over the caller's reference. Any position outside 0 to count - 1 appends.
UColumn* UColumnList::adopt(UColumn* column, int32 position) {
    if (position < 0 || position >= getCount())
        columns.append(column);
    else
        columns.insertAt(position, column);
    return column;
}

UColumn* UColumnList::addColumn(int32 width, const char16* title, int32 minWidth, uint32 addFlags,
                                const char16* tooltip) {
    if (width == 0)
        return nullptr;
    // A negative width asks for one that fits the title: a text measuring 60 gives 60 + 11 = 71.
    // Without a title there is nothing to measure.
    if (width < 0) {
        if (!title || !*title)
            return nullptr;
        width = titleWidth(title) + kTitleMargin;
    }
    bool translate = hasFlag(kTranslate) && !(addFlags & kNotTranslated);
    auto* column = new UColumn(width, title, minWidth, translate, tooltip);
    column->setNumber(getCount());
    // A column gets each of these abilities only if the list has it and addFlags does not take it
    // away.
    column->setFlag(UColumn::kMovable, hasFlag(kMove) && !(addFlags & kNotMovable));
    column->setFlag(UColumn::kSortable, hasFlag(kSort) && !(addFlags & kNotSortable));
    column->setFlag(UColumn::kHideable, hasFlag(kHideable) && !(addFlags & kNotHideable));
    if (addFlags & kFixed)
        column->setFlag(UColumn::kFixedWidth, true);
    return adopt(column, -1);
}

UColumn* UColumnList::insertColumn(int32 position, int32 width, const char16* name, int32 minWidth,
                                   uint32 addFlags, const char16* tooltip) {
    // Unlike addColumn, this wants a real width and does not measure the title. A position equal
    // to the count inserts at the end.
    if (width < 1 || position < 0 || position > getCount())
        return nullptr;
    bool translate = hasFlag(kTranslate) && !(addFlags & kNotTranslated);
    auto* column = new UColumn(width, name, minWidth, translate, tooltip);
    // The new number must be free whatever the position: numbers 0, 2 and 5 give 6, and an empty
    // list gives 0.
    int32 highest = -1;
    for (int32 i = 0; i < getCount(); i++) highest = std::max(highest, getColumnAt(i)->getNumber());
    column->setNumber(highest + 1);
    column->setFlag(UColumn::kMovable, hasFlag(kMove) && !(addFlags & kNotMovable));
    column->setFlag(UColumn::kSortable, hasFlag(kSort) && !(addFlags & kNotSortable));
    column->setFlag(UColumn::kHideable, hasFlag(kHideable) && !(addFlags & kNotHideable));
    columns.insertAt(position, column);
    return column;
}

void UColumnList::removeAllColumns() {
    columns.removeAll();
}

// Numbers of the remaining columns stay as they are, unlike in removeVisibleColumnAt. A column
// that is not in this list gives false.
bool UColumnList::removeColumn(UColumn* column) {
    return column && columns.containsIdentical(column) && columns.removeElement(column);
}

int32 UColumnList::removeVisibleColumnAt(int32 n) {
    if (n < 0 || n >= getCount())
        return 0;
    UColumn* column = getVisibleColumn(n);
    if (!column)
        return 0;
    // Read before the removal, which may delete the column.
    int32 removed = column->getNumber();
    columns.removeElement(column);
    // Closes the gap in the numbers: with 0, 1, 2, 3 and 1 removed, 2 and 3 become 1 and 2.
    for (int32 i = 0; i < getCount(); i++) {
        UColumn* other = getColumnAt(i);
        if (other->getNumber() > removed)
            other->setNumber(other->getNumber() - 1);
    }
    return 1;
}

UColumn* UColumnList::getColumnAt(int32 position) const {
    if (position < 0 || position >= getCount())
        return nullptr;
    return static_cast<UColumn*>(columns.at(position));
}

int32 UColumnList::countVisibleColumns() const {
    int32 count = 0;
    for (int32 i = 0; i < getCount(); i++)
        if (getColumnAt(i)->isVisible())
            count++;
    return count;
}

int32 UColumnList::getVisibleWidth() const {
    int32 width = 0;
    for (int32 i = 0; i < getCount(); i++)
        if (getColumnAt(i)->isVisible())
            width += getColumnAt(i)->getWidth();
    return width;
}

UColumn* UColumnList::findColumn(int32 number) const {
    for (int32 i = 0; i < getCount(); i++)
        if (getColumnAt(i)->getNumber() == number)
            return getColumnAt(i);
    return nullptr;
}

UColumn* UColumnList::findColumnByName(const ConstString& name) const {
    for (int32 i = 0; i < getCount(); i++)
        if (getColumnAt(i)->getName().compareFrom(0, name) == 0)
            return getColumnAt(i);
    return nullptr;
}

UColumn* UColumnList::getVisibleColumn(int32 n) const {
    if (n < 0)
        return nullptr;
    for (int32 i = 0; i < getCount(); i++) {
        UColumn* column = getColumnAt(i);
        // n counts down on visible columns only. With the middle one of three hidden, n = 1 finds
        // the third.
        if (column->isVisible() && n-- == 0)
            return column;
    }
    return nullptr;
}

int32 UColumnList::getVisibleColumnNumber(int32 n) const {
    UColumn* column = getVisibleColumn(n);
    return column ? column->getNumber() : -1;
}

// The reverse of getVisibleColumnNumber; a hidden or unknown column gives -1.
int32 UColumnList::getVisibleIndex(int32 number) const {
    int32 index = 0;
    for (int32 i = 0; i < getCount(); i++) {
        UColumn* column = getColumnAt(i);
        if (!column->isVisible())
            continue;
        if (column->getNumber() == number)
            return index;
        index++;
    }
    return -1;
}

int32 UColumnList::getColumnNumberAt(int32 x) const {
    int32 right = 0;
    for (int32 i = 0; i < getCount(); i++) {
        UColumn* column = getColumnAt(i);
        if (!column->isVisible())
            continue;
        right += column->getWidth();
        // The right edge belongs to the next column. With widths 50 and 30, x = 49 hits the first,
        // 50 the second, and 80 gives -1. A negative x hits the first visible column.
        if (right > x)
            return column->getNumber();
    }
    return -1;
}

int32 UColumnList::getVisibleIndexAt(int32 x) const {
    int32 right = 0, index = 0;
    for (int32 i = 0; i < getCount(); i++) {
        UColumn* column = getColumnAt(i);
        if (!column->isVisible())
            continue;
        right += column->getWidth();
        if (right > x)
            return index;
        index++;
    }
    return -1;
}

// Hidden columns before the position take no room, but the column itself gets its width even when
// hidden. On 0 the outputs are left untouched.
int32 UColumnList::getColumnExtentAt(int32 position, int32& left, int32& right) const {
    if (position < 0 || position >= getCount())
        return 0;
    int32 x = 0;
    for (int32 i = 0; i < position; i++)
        if (getColumnAt(i)->isVisible())
            x += getColumnAt(i)->getWidth();
    left = x;
    right = x + getColumnAt(position)->getWidth();
    return 1;
}

int32 UColumnList::getColumnExtent(int32 number, int32& left, int32& right) const {
    for (int32 i = 0; i < getCount(); i++)
        if (getColumnAt(i)->getNumber() == number)
            return getColumnExtentAt(i, left, right);
    return 0;
}

int32 UColumnList::setColumnWidth(int32 number, int32 width) {
    UColumn* column = findColumn(number);
    // A width below the minimum is refused, not raised to it.
    if (!column || width < column->getMinWidth())
        return 0;
    column->setWidth(width);
    deferChange(kChanged);
    return 1;
}

int32 UColumnList::setColumnMinWidth(int32 number, int32 minimum) {
    UColumn* column = findColumn(number);
    if (!column)
        return 0;
    column->setMinWidth(minimum);
    // Raising the minimum to 60 widens a column of 40 to 60 and signals; if the width already
    // suffices, nothing is signalled.
    if (column->getWidth() < minimum) {
        column->setWidth(minimum);
        signalChange(kChanged);
    }
    return 1;
}

// The given bits are set only while signalChange runs, so receivers must read them during the
// signal.
void UColumnList::signalWith(uint16 transient) {
    flags |= transient;
    signalChange(kChanged);
    flags &= uint16(~transient);
}

int32 UColumnList::setColumnVisible(int32 number, bool visible) {
    UColumn* column = findColumn(number);
    if (!column)
        return 0;
    // Hiding a column that is not hideable turns into showing it, which changes nothing and gives
    // 0 if it is visible already.
    if (!column->hasFlag(UColumn::kHideable))
        visible = true;
    if (column->isVisible() == visible)
        return 0;
    column->setFlag(UColumn::kVisible, visible);
    // Sorting cannot stay on a hidden column and falls back to column 0. The bit is set before the
    // signal, so one signal reports both changes.
    if (!visible && number == sortingColumn) {
        sortingColumn = 0;
        flags |= kSortingChanged;
    }
    signalWith(kVisibilityChanged);
    // signalWith clears only the bit it was given, so this one has to be cleared here.
    flags &= uint16(~kSortingChanged);
    return 1;
}

int32 UColumnList::setVisibleColumns(const BitSet& bits) {
    bool changed = false;
    for (int32 i = 0; i < getCount(); i++) {
        UColumn* column = getColumnAt(i);
        // Bits are indexed by column number, not by position; columns that are not hideable count
        // as wanted whatever their bit says.
        bool wanted = column->hasFlag(UColumn::kHideable) ? bits.test(column->getNumber()) : true;
        if (wanted == column->isVisible())
            continue;
        column->setFlag(UColumn::kVisible, wanted);
        changed = true;
        if (!wanted && column->getNumber() == sortingColumn) {
            sortingColumn = 0;
            flags |= kSortingChanged;
        }
    }
    // One signal covers the whole set, however many columns changed.
    if (changed)
        signalWith(kVisibilityChanged);
    flags &= uint16(~kSortingChanged);
    return 1;
}

int32 UColumnList::getVisibleColumns(BitSet& bits) const {
    // An empty list leaves the caller's bits as they were.
    if (getCount() == 0)
        return 0;
    bits.setBitCount(uint32(getCount()));
    bits.clearAll();
    for (int32 i = 0; i < getCount(); i++)
        if (getColumnAt(i)->isVisible())
            bits.setBit(getColumnAt(i)->getNumber());
    return 1;
}

int32 UColumnList::moveColumn(int32 from, int32 to) {
    int32 count = getCount();
    if (from == to || count < 2 || from < 0 || from >= count || to < 0 || to >= count)
        return 0;
    // Each column between the two positions shifts by one place, so a single fixed one in the
    // range blocks the move.
    for (int32 i = std::min(from, to); i <= std::max(from, to); i++)
        if (!getColumnAt(i)->hasFlag(UColumn::kMovable))
            return 0;
    UColumn* column = getColumnAt(from);
    // While the list owns its columns, removeElement would drop the column being moved. Ownership
    // is therefore suspended until it is back in.
    columns.setOwnership(CmContainer::kPointsOnly);
    columns.removeElement(column);
    // The position counts after the removal: moving A from 0 to 2 in A B C D leaves B C D, and
    // then gives B C A D.
    columns.insertAt(to, column);
    columns.setOwnership(CmContainer::kOwns);
    signalChange(kChanged);
    return 1;
}

void UColumnList::changeSorting(int32 number, bool descending) {
    uint16 transient = kSortingChanged;
    // Must be worked out before the fields below are overwritten. Choosing another column is no
    // toggle, even if the direction differs.
    if (number == sortingColumn && descending != hasFlag(kDescending))
        transient |= kDirectionToggled;
    sortingColumn = int16(number);
    flags = descending ? flags | kDescending : flags & uint16(~kDescending);
    signalWith(transient);
}

// --- Stored forms ---------------------------------------------------------------------

bool UColumnList::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !columns.save(archive))
        return false;
    stream->writeInt16(int16(flags));
    stream->writeInt16(sortingColumn);
    return archive.getError() == 0;
}

bool UColumnList::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    int32 version = archive.getVersion();
    removeAllColumns();
    // Read into a list of its own, so that only columns reach this one.
    CmLinkedList read;
    bool loaded = read.load(archive);
    // removeFirst hands over the reference, so an object is either kept in this list or dropped
    // here. A refused one makes the result false, but the rest is still read.
    while (CmObject* object = read.removeFirst()) {
        // An archive may hand out one column twice: the list keeps it once.
        bool ours = object->isOfClass(UColumn::kClassName, true) &&
                    getCount() < kMaxStoredColumns && !columns.containsIdentical(object);
        if (ours)
            columns.append(object);
        else {
            object->dropReference();
            loaded = false;
        }
    }
    if (version >= 1) {
        int16 storedFlags = 0, sorting = 0;
        if (!stream->readInt16(storedFlags) || !stream->readInt16(sorting))
            loaded = false;
        flags = uint16(storedFlags);
        sortingColumn = sorting;
    } else {
        // Version 0 stores the flags in 32 bits and has no sorting column.
        int32 storedFlags = 0;
        if (!stream->readInt32(storedFlags))
            loaded = false;
        flags = uint16(storedFlags);
    }
    // A list read from an archive translates the titles of columns added later, whatever its
    // stored flags say.
    flags |= kTranslate;
    return loaded && archive.getError() == 0;
}

bool UColumnList::saveAttributes(FAttributes& tree) {
    for (int32 i = 0; i < getCount(); i++)
        if (!tree.appendObject(kColumns, getColumnAt(i), false))
            return false;
    tree.setInt64(kFlagsKey, flags);
    tree.setInt64(kSortingCol, sortingColumn);
    return true;
}

bool UColumnList::loadAttributes(FAttributes& tree) {
    removeAllColumns();
    bool loaded = true;
    int32 items = tree.getListCount(kColumns);
    // The tree keeps the reading position of the list, so it is reset before the loop and again
    // after it for the next reader.
    tree.resetList(kColumns);
    for (int32 i = 0; i < items; i++) {
        CmObject* object = tree.getNextObject(kColumns, nullptr);
        // An entry that yields no object is passed over without making the load fail, unlike an
        // object that is refused.
        if (!object)
            continue;
        if (object->isOfClass(UColumn::kClassName, true) && getCount() < kMaxStoredColumns &&
            !columns.containsIdentical(object))
            columns.append(object);
        else {
            object->dropReference();
            loaded = false;
        }
    }
    tree.resetList(kColumns);
    // Missing entries give flags 0 and sorting column 0, not the former values.
    uint16 storedFlags = 0;
    int16 sorting = 0;
    tree.getUInt16(kFlagsKey, storedFlags);
    tree.getInt16(kSortingCol, sorting);
    flags = storedFlags;
    sortingColumn = sorting;
    return loaded;
}

// The order of the entries is itself stored information: applySetup puts the columns back in that
// order. The new tree belongs to the caller.
FAttributes* UColumnList::createSetup() const {
    auto* setup = new FAttributes;
    for (int32 i = 0; i < getCount(); i++) {
        UColumn* column = getColumnAt(i);
        auto* entry = new FAttributes;
        entry->setInt64(kSetupWidth, column->getWidth());
        entry->setInt64(kSetupNumber, column->getNumber());
        entry->setInt64(kSetupVisible, column->isVisible() ? 1 : 0);
        setup->appendSubAttributes(kSetupColumns, entry);
    }
    return setup;
}

bool UColumnList::applySetup(CmObject* stored) {
    if (!stored || !stored->isOfClass(FAttributes::kClassName, true))
        return false;
    auto* setup = static_cast<FAttributes*>(stored);
    setup->rewindLists();
    // Columns move out of the list with their references and must all be appended again, or they
    // would leak. Columns 0, 1, 2, 3 with a setup naming 2 and 0 end as 2, 0, 1, 3.
    std::vector<UColumn*> kept;
    while (CmObject* object = columns.removeFirst()) kept.push_back(static_cast<UColumn*>(object));
    int32 entries = std::min(setup->getListCount(kSetupColumns), kMaxStoredColumns);
    for (int32 i = 0; i < entries; i++) {
        Held<FAttributes> entry(setup->getNextSubAttributes(kSetupColumns));
        int64 number = 0;
        // A damaged entry is skipped; its column then stays among the kept ones.
        if (!entry || !entry->getInt64(kSetupNumber, number))
            continue;
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            UColumn* column = *it;
            if (column->getNumber() != number)
                continue;
            int64 width = 0, visible = 0;
            // A stored width no view could show is left out.
            if (entry->getInt64(kSetupWidth, width) && width >= 0 &&
                width <= UColumn::kMaxStoredWidth)
                column->setWidth(int32(width));
            // Set directly, without the hideable check of setColumnVisible and without a signal.
            if (entry->getInt64(kSetupVisible, visible))
                column->setFlag(UColumn::kVisible, visible != 0);
            columns.append(column);
            // Once taken out, a column cannot match a second entry with the same number. The erase
            // invalidates the iterator, so the loop must end here.
            kept.erase(it);
            break;
        }
    }
    // Columns the setup does not mention follow at the end in their former order, with width and
    // visibility unchanged.
    for (UColumn* column : kept) columns.append(column);
    setup->rewindLists();
    return true;
}

bool UColumnList::storeSetup(const char* setupName) const {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool || !setupName || !*setupName)
        return false;
    // The pool takes over the new tree's reference.
    return pool->setObject(setupName, kSetupKey, createSetup(), kSetupVersion) != 0;
}

bool UColumnList::restoreSetup(const char* setupName) {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool || !setupName || !*setupName)
        return false;
    // A null or an object of another class from the pool is turned down by applySetup, which
    // leaves the columns untouched and gives false.
    return applySetup(pool->getObject(setupName, kSetupKey, nullptr, kSetupVersion));
}

}  // namespace Kestrovan
