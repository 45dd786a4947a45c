// The binary form of an attribute tree: writer, reader and the tying of
// references to their instances.
#include "containers/fbinarchive.h"

#include "base/classfactory.h"
#include "containers/cmbuffer.h"
#include "containers/cmstring.h"
#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fattrlist.h"
#include "containers/fmemorystream.h"
#include "containers/fstream.h"
#include "containers/fxmlobject.h"
#include "containers/iptr.h"

namespace Kestrovan {

namespace {

// The value kinds the form stores: the kind bits of the flag word.
constexpr uint16 kStoredKindMask = 0x030F;

// The object kinds of the form.
enum ObjectKind : uint16 {
    // These numbers are stored in the stream, so changing one makes existing data unreadable. The
    // writer below emits 2 to 7, 20, 21 and 201; the kinds 1, 8, 41, 101 and 108 are only read.
    kArchiveList = 1,
    kIntList = 2,
    kFloatList = 3,
    kStringList = 4,
    kSubList = 5,
    kTree = 6,
    kBytes = 7,
    kArchiveObject = 8,
    kInstance = 20,
    kReference = 21,
    kUtf8StringList = 41,
    kNamedList = 101,
    kNamedObject = 108,
    kObjectList = 201
};

// The fewest bytes an entry takes (an empty key and the type), and an item
// of each list kind.
constexpr int64 kMinEntrySize = 6;
constexpr int64 kMinTextSize = 4;
constexpr int64 kMinTreeSize = 4;
// A reference is the smallest object item: 2 bytes of kind and 8 bytes of ID.
constexpr int64 kMinObjectItemSize = 10;
// An empty name takes its 4-byte count, and an empty tree its 4-byte entry count.
constexpr int64 kMinNamedPairSize = 8;
constexpr int64 kMinArchiveRecordSize = 4;

// Holds the new object with the reference it was made with.
template <class T>
IPtr<T> adopt(T* object) {
    // The smart pointer takes its own reference before the creation reference is dropped. In the
    // other order the count would reach zero and the object would be gone before it was held.
    IPtr<T> held(object);
    object->dropReference();
    return held;
}

// An object made by its class name that loads its state from the tree, or
// null (nothing made, or it would not load).
CmObject* createLoaded(const char* className, FAttributes& state) {
    ClassFactory* factory = ClassFactory::instance();
    FObject* made = factory && className ? factory->createByName(className) : nullptr;
    if (!made)
        return nullptr;
    // The name comes from the stream and may make an object of another family, so the class is
    // tested before the cast. On success the creation reference passes to the caller, who hands it
    // to an owning list or entry.
    if (!made->isOfClass(CmObject::kClassName, true) ||
        !static_cast<CmObject*>(made)->loadAttributes(state)) {
        made->dropReference();
        return nullptr;
    }
    return static_cast<CmObject*>(made);
}

}  // namespace

// --- FAttributeArchiveBase ---------------------------------------------------------

FAttributeArchiveBase::FAttributeArchiveBase(FStream* stream, int32 mode)
    : referencedRoots(nullptr), inlineRoots(nullptr), stream(stream), mode(mode) {}

FAttributeArchiveBase::~FAttributeArchiveBase() {
    // The base holds one reference of each root set that was assigned; both start as null.
    if (referencedRoots)
        referencedRoots->dropReference();
    if (inlineRoots)
        inlineRoots->dropReference();
}

// --- FBinArchive ----------------------------------------------------------------------

FBinArchive::FBinArchive(FStream* stream, int32 mode, FArchive* owner)
    : FAttributeArchiveBase(stream, mode), owner(owner), end(-1), depth(0) {}

// The end is measured by read and is -1 until then, which gives 0 here, as does a failing tell.
// With the end at 100 and the position at 60 the answer is 40. Readers take this value before they
// read a count, because the count's own 4 bytes are part of it.
int64 FBinArchive::bytesLeft() {
    int64 here = stream->tell();
    return here >= 0 && end >= here ? end - here : 0;
}

// --- Writing ------------------------------------------------------------------------------

bool FBinArchive::write(FAttributes* tree) {
    if (!stream || !tree)
        return false;
    // The table lives for one call, so a reference names an object written earlier in the same
    // call. An object written by a previous call is written in full again.
    FXmlObjectTable table;
    depth = 0;
    return writeAttributes(tree, table);
}

// Counts the levels below the root tree, which itself runs at depth 0. Plain trees are not entered
// in the table, so for a tree that contains itself this limit is what ends the recursion. The
// depth is restored on failure too.
bool FBinArchive::writeNested(FAttributes* tree, FXmlObjectTable& table) {
    if (depth >= kMaxDepth)
        return false;
    depth++;
    bool written = writeAttributes(tree, table);
    depth--;
    return written;
}

// Writes an int32 entry count, then for each entry the key, a uint16 type and the value. A null
// tree is written as an empty one, with a count of 0. On false the bytes written so far stay in
// the stream.
bool FBinArchive::writeAttributes(FAttributes* tree, FXmlObjectTable& table) {
    CmArray* list = tree ? tree->getEntries() : nullptr;
    int32 count = list ? list->getCount() : 0;
    stream->writeInt32(count);
    for (int32 i = 0; i < count; i++) {
        auto* record = static_cast<FStringIDAttribute*>(list->at(i));
        record->getKey().writeToStream(stream);
        // Ownership, option and width bits are masked off: an owned 16-bit text with flags 0x0408
        // is stored as type 0x0008. Interfaces and raw pointers keep their type bit but get no
        // value after it, which the reader's default case matches.
        uint16 type = record->getFlags() & kStoredKindMask;
        stream->writeUInt16(type);
        switch (type) {
            case FAttributeValue::kInt:
                stream->writeInt64(record->getInt64());
                break;
            case FAttributeValue::kFloat:
                stream->writeDouble(record->getFloat());
                break;
            case FAttributeValue::kText:
                // Asking for the width the text has now avoids converting the record's text in
                // place. The width is not in the type word, so the reader learns it from the
                // stored text itself.
                if (record->isWide())
                    FString::writeWideToStream(stream, record->getString16(), -1);
                else
                    FString::writeText8ToStream(stream, record->getString8(), -1);
                break;
            case FAttributeValue::kObject:
                if (!writeObjectValue(record->getObject(), table))
                    return false;
                break;
            default:
                break;
        }
    }
    return true;
}

// Tests from the special forms to the general one: an exact attribute tree, a list, a block of
// bytes, and last any other object as an instance or reference. A null object passes all the tests
// and fails in writeInstance, after its kind word has been written.
bool FBinArchive::writeObjectValue(CmObject* object, FXmlObjectTable& table) {
    if (object && object->isExactClass(FAttributes::kClassName)) {
        stream->writeUInt16(kTree);
        return writeNested(static_cast<FAttributes*>(object), table);
    }
    if (object && object->isOfClass(FAttrList::kClassName, true)) {
        auto* list = static_cast<FAttrList*>(object);
        // Items are fetched by index, not through the cursor. Writing still leaves the cursor at
        // 0, so a caller that was reading item by item starts again from the first.
        list->setCursor(0);
        int32 count = list->getCount();
        bool written = true;
        if (object->isExactClass(FObjectList::kClassName)) {
            auto* objects = static_cast<FObjectList*>(object);
            stream->writeUInt16(kObjectList);
            stream->writeInt32(count);
            for (int32 i = 0; written && i < count; i++)
                written = writeObjectItem(objects->at(i), table);
        } else if (object->isExactClass(FSubList::kClassName)) {
            auto* trees = static_cast<FSubList*>(object);
            stream->writeUInt16(kSubList);
            stream->writeInt32(count);
            for (int32 i = 0; written && i < count; i++) {
                IPtr<FAttributes> tree(trees->at(i));
                written = writeNested(tree, table);
            }
        } else if (object->isExactClass(FIntList::kClassName)) {
            auto* values = static_cast<FIntList*>(object);
            stream->writeUInt16(kIntList);
            stream->writeInt32(count);
            for (int32 i = 0; i < count; i++) stream->writeInt64(values->at(i));
        } else if (object->isExactClass(FFloatList::kClassName)) {
            auto* values = static_cast<FFloatList*>(object);
            stream->writeUInt16(kFloatList);
            stream->writeInt32(count);
            for (int32 i = 0; i < count; i++) stream->writeDouble(values->at(i));
        } else if (object->isExactClass(FStringList::kClassName)) {
            auto* texts = static_cast<FStringList*>(object);
            stream->writeUInt16(kStringList);
            stream->writeInt32(count);
            for (int32 i = 0; i < count; i++) FString::writeWideToStream(stream, texts->at(i), -1);
        }
        list->setCursor(0);
        return written;
    }
    if (object && (object->isExactClass(CmBuffer::kClassName) ||
                   object->isExactClass(FAttrBuffer::kClassName) ||
                   object->isExactClass(FMemoryStream::kClassName))) {
        // All three classes share one stored kind, and the reader gives back an FMemoryStream
        // whichever of them was written.
        const void* data = nullptr;
        int64 size = 0;
        if (object->isExactClass(CmBuffer::kClassName)) {
            data = static_cast<CmBuffer*>(object)->getData();
            size = static_cast<CmBuffer*>(object)->getUsedSize();
        } else if (object->isExactClass(FAttrBuffer::kClassName)) {
            data = static_cast<FAttrBuffer*>(object)->getData();
            size = static_cast<FAttrBuffer*>(object)->getSize();
        } else {
            data = static_cast<FMemoryStream*>(object)->getData();
            size = static_cast<FMemoryStream*>(object)->getSize();
        }
        // Without data the size counts as 0, so that the stored length agrees with the bytes that
        // follow it.
        if (!data)
            size = 0;
        stream->writeUInt16(kBytes);
        stream->writeInt32(static_cast<int32>(size));
        if (size > 0)
            stream->writeRaw(data, size);
        return true;
    }
    return writeObjectItem(object, table);
}

// Writes the first meeting with an object in full and each later one as a reference by ID. Used
// for single objects as well as for the items of an object list, so both share the table of
// objects already written.
bool FBinArchive::writeObjectItem(CmObject* object, FXmlObjectTable& table) {
    if (object && object->isOfClass(FXmlReference::kClassName, true)) {
        auto* reference = static_cast<FXmlReference*>(object);
        if (!reference->getInstance()) {
            stream->writeUInt16(kReference);
            stream->writeUInt64(reference->getID());
            return true;
        }
        // A reference that was tied to its instance is treated as that instance. If the instance
        // is not in the table yet, its full state is written here and later uses become
        // references. An untied reference has just its ID to write.
        object = reference->getInstance();
    }
    if (object && table.containsIdentical(object)) {
        stream->writeUInt16(kReference);
        // A record with an ID of its own is named by that ID, any other object by identityOf, the
        // same value writeInstance stores for a plain object. The reader ties the two by comparing
        // these numbers.
        stream->writeUInt64(object->isOfClass(FXmlObject::kClassName, true)
                                ? static_cast<FXmlObject*>(object)->getID()
                                : FXmlObject::identityOf(object));
        return true;
    }
    stream->writeUInt16(kInstance);
    return writeInstance(object, table);
}

bool FBinArchive::writeInstance(CmObject* object, FXmlObjectTable& table) {
    if (!object)
        return false;
    // Entered before the state is written, so that an object met again inside its own state
    // becomes a reference instead of being written without end.
    table.add(object);
    if (object->isOfClass(FXmlInstance::kClassName, true)) {
        auto* instance = static_cast<FXmlInstance*>(object);
        // A record that still has its stored state is written straight from it, under its old
        // class name and ID. No object has to be made, so data of a class the factory does not
        // know can pass through unchanged in kind.
        if (FAttributes* state = instance->getAttributes()) {
            FString name(instance->getInstanceClassName());
            if (name.isWideText())
                name.narrow(0);
            // The narrow form is needed for chars8, so a name that is empty or stays 16-bit after
            // narrowing is passed as null.
            stream->writeLengthPrefixed(name.isWideText() || name.length() == 0 ? nullptr
                                                                                : name.chars8());
            stream->writeUInt64(instance->getID());
            return writeNested(state, table);
        }
        // Without a stored state the record stands for an object, which is saved in its place.
        // That object goes into the table as well, so that meeting it directly later gives a
        // reference rather than a second copy.
        object = instance->resolve();
        if (!object)
            return false;
        if (!table.containsIdentical(object))
            table.add(object);
    }
    // The state is collected before the class name and ID go out, so an object that refuses to
    // save leaves just its kind word behind in the stream.
    IPtr<FAttributes> state = adopt(new FAttributes);
    if (!object->saveAttributes(*state))
        return false;
    stream->writeLengthPrefixed(FXmlObject::storedClassName(object));
    stream->writeUInt64(FXmlObject::identityOf(object));
    return writeNested(state, table);
}

// --- Reading ------------------------------------------------------------------------------

namespace {

// A text of the form's stream string form. A count larger than the bytes
// left fails without reading further.
bool readText(FStreamer* stream, int64 left, FString& text) {
    // The count is read once to be checked and then read again by readFromStream, hence the seek
    // back by 4 bytes below. A zero or negative count is an empty text and needs no seek, since
    // nothing follows it.
    int32 n = 0;
    if (!stream->readInt32(n))
        return false;
    if (n <= 0) {
        text = FString();
        return true;
    }
    // The bytes left were measured before the count, so its 4 bytes are taken off. With 10 bytes
    // left a count of 6 passes and 7 fails; with 0 left any positive count fails.
    if (n > left - 4)
        return false;
    stream->seek(-4, FStreamer::kSeekCurrent);
    return text.readFromStream(stream);
}

// A key or class name: names are 8-bit, a 16-bit one is made so.
bool readName(FStreamer* stream, int64 left, FString& name) {
    if (!readText(stream, left, name))
        return false;
    if (name.isWideText())
        name.narrow(0);
    return true;
}

// After an object the owner archive could not read: the errors of an object
// it skipped are forgotten (true), any other error stays (false).
bool clearSkippedError(FArchive& owner) {
    int32 error = owner.getError();
    if (error == FArchive::kBadRecord || error == FArchive::kObjectFailed) {
        owner.clearError();
        return true;
    }
    // No object and no error also lets the caller go on.
    return error == 0;
}

// Appends the held list under the key, owned by the tree.
bool appendHeld(FAttributeEntryList& entries, const char* key, FObjectList* list) {
    // The caller's smart pointer gives its reference back on return, while the entry takes over a
    // reference of its own. Without this one the tree would be left with a freed list.
    list->addReference();
    entries.setObject(key, list, FAttributeEntryList::kOwn, FAttributeEntryList::kAppend);
    return true;
}

}  // namespace

// The reference comes back with two counts: the creation one for the entry or list that takes it
// over, and one for the vector, which read drops at the end. The vector and the ties must grow
// together, because read uses the same index for both.
FXmlReference* FBinArchive::readReference(std::vector<FXmlReference*>& references) {
    uint64 id = 0;
    if (!stream->readUInt64(id))
        return nullptr;
    auto* reference = new FXmlReference(id);
    reference->addReference();
    references.push_back(reference);
    ties.addReference();
    return reference;
}

// Reads in two passes: first the whole tree, collecting instances and references, then the tying
// of each reference to its instance. A reference may therefore stand before the instance it names.
// An ID that no instance carries fails the read. On false the tree keeps whatever entries were
// added before the failure.
bool FBinArchive::read(FAttributes* tree) {
    if (!stream || !tree)
        return false;
    int64 start = stream->tell();
    // The end of the stream bounds the counts checked during the read. The position is put back to
    // where the tree starts, which need not be 0.
    end = stream->seek(0, FStreamer::kSeekEnd);
    stream->seek(start, FStreamer::kSeekSet);
    if (start < 0 || end < start)
        return false;
    depth = 0;
    ties.clear();
    // The table and the list keep what they hold alive: a tree that fails to
    // read is dropped, and with it the records read into it.
    FXmlObjectTable table;
    table.setOwnership(CmContainer::kShares);
    std::vector<FXmlReference*> references;
    bool read = readAttributes(tree, table, references);
    // A reference inside the state of the instance it names (directly or
    // through other instances) fails the read: tied, the records would hold
    // each other forever.
    for (size_t i = 0; read && i < references.size(); i++) {
        FXmlReference* reference = references[i];
        FXmlObject* found = table.findRecord(reference->getID());
        if (!found || !found->isOfClass(FXmlInstance::kClassName, true) ||
            !ties.tieReference(i, reference->getID())) {
            read = false;
            break;
        }
        reference->setInstance(static_cast<FXmlInstance*>(found));
    }
    // Drops the vector's own counts, after a failed read as well. References placed in the tree
    // live on through their entries.
    for (FXmlReference* reference : references) reference->dropReference();
    return read;
}

// Keeps the same limit as writeNested and counts the same levels: sub-trees, sub-lists' trees and
// instance states. When the limit is reached nothing of the nested tree is read.
bool FBinArchive::readNested(FAttributes* tree, FXmlObjectTable& table,
                             std::vector<FXmlReference*>& references) {
    if (depth >= kMaxDepth)
        return false;
    depth++;
    bool read = readAttributes(tree, table, references);
    depth--;
    return read;
}

bool FBinArchive::readAttributes(FAttributes* tree, FXmlObjectTable& table,
                                 std::vector<FXmlReference*>& references) {
    int32 count = 0;
    if (!stream->readInt32(count))
        return false;
    if (count <= 0)
        return true;
    // Checked before anything is appended, so a damaged count cannot start a long loop. With 100
    // bytes left at most 16 entries of 6 bytes could follow.
    if (!fits(count, kMinEntrySize))
        return false;
    auto& entries = tree->entries;
    constexpr int32 kAppend = FAttributeEntryList::kAppend;
    for (int32 i = 0; i < count; i++) {
        FString key;
        readName(stream, bytesLeft(), key);
        // Points into key, so it is valid for this pass of the loop and as long as key is not
        // changed.
        const char* name = key.chars8();
        uint16 type = 0;
        stream->readUInt16(type);
        switch (type) {
            case FAttributeValue::kInt: {
                int64 value = 0;
                stream->readInt64(value);
                entries.setInt(name, value, kAppend);
                break;
            }
            case FAttributeValue::kFloat: {
                double value = 0;
                stream->readDouble(value);
                entries.setFloat(name, value, kAppend);
                break;
            }
            case FAttributeValue::kText: {
                FString text;
                if (!readText(stream, bytesLeft(), text))
                    return false;
                // An empty text leaves no entry, so after reading it looks the same as a missing
                // key. Empty items of a string list, in contrast, are kept.
                if (text.length() == 0)
                    break;
                if (text.isWideText())
                    entries.setString16(name, text.chars16(), false, kAppend);
                else
                    entries.setString8(name, text.chars8(), false, kAppend);
                break;
            }
            case FAttributeValue::kObject: {
                uint16 kind = 0;
                stream->readUInt16(kind);
                if (!readObjectValue(tree, name, kind, table, references))
                    return false;
                break;
            }
            // Interfaces, raw pointers and empty values were written as a bare type word, so there
            // is nothing to skip.
            default:
                break;
        }
    }
    return true;
}

bool FBinArchive::readObjectValue(FAttributes* tree, const char* key, uint16 kind,
                                  FXmlObjectTable& table, std::vector<FXmlReference*>& references) {
    auto& entries = tree->entries;
    constexpr int32 kAppend = FAttributeEntryList::kAppend;
    constexpr int32 kOwn = FAttributeEntryList::kOwn;
    int32 count = 0;
    switch (kind) {
        case kBytes: {
            stream->readInt32(count);
            if (!fits(count, 1))
                return false;
            auto* bytes = new FMemoryStream;
            // An empty block skips the sizing and reading and is still stored, as an empty stream.
            // On a short read the stream has no other holder yet and is dropped here.
            if (count > 0 &&
                (!bytes->setSize(count) || stream->readRaw(bytes->getData(), count) != count)) {
                bytes->dropReference();
                return false;
            }
            entries.setObject(key, bytes, kOwn, kAppend);
            return true;
        }
        case kIntList:
        case kFloatList:
            stream->readInt32(count);
            // Integers and doubles both take 8 bytes, so one check serves the two kinds.
            if (!fits(count, 8))
                return false;
            // The values go one by one through the tree's append methods. With a count of 0
            // neither is called and the key gets no entry, whereas an empty string list is stored
            // as a list without items.
            for (int32 i = 0; i < count; i++) {
                if (kind == kIntList) {
                    int64 value = 0;
                    if (!stream->readInt64(value))
                        return false;
                    tree->appendInt(key, value);
                } else {
                    double value = 0;
                    if (!stream->readDouble(value))
                        return false;
                    tree->appendFloat(key, value);
                }
            }
            return true;
        case kStringList:
        case kUtf8StringList: {
            stream->readInt32(count);
            if (!fits(count, kMinTextSize))
                return false;
            auto* list = new FStringList(true);
            for (int32 i = 0; i < count; i++) {
                FString text;
                // A text that cannot be read ends the list, and the items before it are kept under
                // the key.
                if (!readText(stream, bytesLeft(), text))
                    break;
                // The two kinds differ just in how 8-bit items are widened: 65001 is the UTF-8
                // code page, and 0 is used for the plain list.
                if (!text.isWideText() && text.length() > 0)
                    text.widen(kind == kUtf8StringList ? 65001 : 0);
                // An empty item, or one that could not be widened, is added as an empty text so
                // that the items after it keep their index. The list owns its texts and copies
                // what it is given, so passing characters of the local text is enough.
                static const char16 empty[1] = {0};
                list->add(text.isWideText() && text.length() > 0 ? text.chars16() : empty);
            }
            entries.setObject(key, list, kOwn, kAppend);
            return true;
        }
        case kSubList: {
            stream->readInt32(count);
            if (!fits(count, kMinTreeSize))
                return false;
            auto* list = new FSubList;
            for (int32 i = 0; i < count; i++) {
                auto* sub = new FAttributes;
                if (!readNested(sub, table, references)) {
                    // The failed tree is not in the list yet, so each needs its own drop; dropping
                    // the list also releases the trees already added.
                    sub->dropReference();
                    list->dropReference();
                    return false;
                }
                list->add(sub);
            }
            entries.setObject(key, list, kOwn, kAppend);
            return true;
        }
        case kTree: {
            auto* sub = new FAttributes;
            if (readNested(sub, table, references))
                entries.setObject(key, sub, kOwn);
            else
                sub->dropReference();
            return true;
        }
        case kInstance: {
            FXmlInstance* instance = readInstance(table, references);
            if (!instance)
                return false;
            entries.setObject(key, instance, kOwn, kAppend);
            return true;
        }
        case kReference: {
            FXmlReference* reference = readReference(references);
            if (!reference)
                return false;
            entries.setObject(key, reference, kOwn, kAppend);
            return true;
        }
        case kObjectList: {
            stream->readInt32(count);
            if (!fits(count, kMinObjectItemSize))
                return false;
            // The smart pointer frees the list, with the items it owns, on each early return
            // below. The list takes over the creation reference of every record added, and
            // appendHeld gives the tree its own count at the end.
            IPtr<FObjectList> list = adopt(new FObjectList(true));
            for (int32 i = 0; i < count; i++) {
                uint16 itemKind = 0;
                if (!stream->readUInt16(itemKind))
                    return false;
                if (itemKind == kInstance) {
                    FXmlInstance* instance = readInstance(table, references);
                    if (!instance)
                        return false;
                    list->add(instance);
                } else if (itemKind == kReference) {
                    FXmlReference* reference = readReference(references);
                    if (!reference)
                        return false;
                    list->add(reference);
                }
            }
            return appendHeld(entries, key, list);
        }
        case kArchiveList: {
            // The items are records of the owning archive, which alone can decode them, so a
            // reader made without an owner fails here.
            if (!owner)
                return false;
            stream->readInt32(count);
            if (!fits(count, kMinArchiveRecordSize))
                return false;
            IPtr<FObjectList> list = adopt(new FObjectList(true));
            for (int32 i = 0; i < count; i++) {
                // An object the owner skipped is left out, so the list may end up shorter than the
                // stored count. Any error other than the two skippable ones ends the read.
                if (CmObject* object = owner->loadObject(nullptr, true)) {
                    list->add(object);
                    continue;
                }
                if (!clearSkippedError(*owner))
                    return false;
            }
            return appendHeld(entries, key, list);
        }
        case kArchiveObject: {
            if (!owner)
                return false;
            if (CmObject* object = owner->loadObject(nullptr, true)) {
                entries.setObject(key, object, kOwn);
            } else {
                clearSkippedError(*owner);
            }
            return true;
        }
        case kNamedList: {
            stream->readInt32(count);
            if (!fits(count, kMinNamedPairSize))
                return false;
            IPtr<FObjectList> list = adopt(new FObjectList(true));
            for (int32 i = 0; i < count; i++) {
                FString name;
                if (!readName(stream, bytesLeft(), name))
                    return false;
                // A temporary tree for one item: createLoaded fills the new object from it, and it
                // is released at the end of the pass. Unlike an instance, which stays a record
                // with its state, a named item becomes a real object at once.
                IPtr<FAttributes> state = adopt(new FAttributes);
                if (!readNested(state, table, references))
                    continue;
                // A class that cannot be made, or an object that refuses the state, leaves no item
                // in the list.
                if (CmObject* object = createLoaded(name.chars8(), *state))
                    list->add(object);
            }
            return appendHeld(entries, key, list);
        }
        case kNamedObject: {
            FString name;
            if (!readName(stream, bytesLeft(), name))
                return true;
            IPtr<FAttributes> state = adopt(new FAttributes);
            if (readNested(state, table, references)) {
                if (CmObject* object = createLoaded(name.chars8(), *state))
                    entries.setObject(key, object, kOwn, kAppend);
            }
            return true;
        }
        default:
            return true;
    }
}

// Reads what writeInstance wrote after the kind word: class name, ID and state. The object itself
// is not made here; the record keeps the three parts, and the caller takes over its creation
// reference.
FXmlInstance* FBinArchive::readInstance(FXmlObjectTable& table,
                                        std::vector<FXmlReference*>& references) {
    FString name;
    if (!readName(stream, bytesLeft(), name))
        return nullptr;
    uint64 id = 0;
    if (!stream->readUInt64(id))
        return nullptr;
    auto* state = new FAttributes;
    // References read between the open and the close lie inside this instance's state, which is
    // how read can refuse one that leads back to its own instance. The close comes before the
    // failure check so that the pair stays matched on both paths.
    ties.openInstance(id);
    bool read = readNested(state, table, references);
    ties.closeInstance();
    if (!read) {
        state->dropReference();
        return nullptr;
    }
    // The record takes the state over, so its reference is dropped on the failure path alone. An
    // empty class name is passed as null, as writeInstance does.
    auto* instance = new FXmlInstance(id, state, name.length() > 0 ? name.chars8() : nullptr);
    // The table shares ownership and adds its own count beside the caller's. Instances nested in
    // the state were entered earlier, and since tying waits for the whole tree, this order does
    // not matter.
    table.add(instance);
    return instance;
}

}  // namespace Kestrovan
