/*
 * Keeps the named values of an attribute tree in a record list that several trees can share, and
 * converts between numbers and texts on reading. Whole numbers are read through getInt64 and
 * floating ones through getFloat64, which choose the conversion by the record's kind. Subtrees,
 * lists and binary data are all stored as object values and told apart by class tests. Trees can
 * contain themselves, so cloning and rewinding each keep a per-thread stack of the trees they are
 * inside and stop at one met again.
 */
#include "containers/fattributes.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "containers/cmbuffer.h"
#include "containers/cmdelegatingunknown.h"
#include "containers/cmstring.h"
#include "containers/farchive.h"
#include "containers/fattrlist.h"
#include "containers/fbinarchive.h"
#include "containers/fmemorystream.h"
#include "containers/fxmlobject.h"
#include "containers/iptr.h"

namespace Kestrovan {

MetaClass FAttributes::metaClass("FAttributes", &FAttributes::create, nullptr,
                                 &CmObject::metaClass);

namespace {

// "Attributes" is the name the class is stored under, and creates it too.
MetaClass gAttributesAlias(FAttributes::metaClass, "Attributes");
// Components create trees by the class ID, which is IAttributes' ID.
MetaClass gAttributesByID(nullptr, &FAttributes::create, IAttributes::iid.bytes());

// The trees being cloned on this thread, outermost first, and whether one of
// them met itself.
struct CloneWalk {
    // Holds just the path from the outermost tree to the current one. A tree that appears twice
    // side by side is therefore copied twice and not taken for a cycle.
    std::vector<const FAttributes*> trees;
    // Needed besides the null that the inner clone returns, so that every tree on the path learns
    // of the cycle and gives up its copy.
    bool cycle = false;
};
// One per thread, so that two threads cloning the same tree do not take each other's entry for a
// cycle.
thread_local CloneWalk cloneWalk;

// The trees being rewound on this thread.
thread_local std::vector<const FAttributes*> rewindWalk;

bool isWalking(const std::vector<const FAttributes*>& walk, const FAttributes* tree) {
    for (const FAttributes* entered : walk) {
        if (entered == tree)
            return true;
    }
    return false;
}

// The double truncated toward zero, held within int64 (NaN gives 0).
int64 truncated(double number) {
    if (std::isnan(number))
        return 0;
    // As a double this literal is 2^63, one more than int64 can hold, so the test needs >=.
    // Casting a number outside the range would be undefined; what passes both tests is cut, 2.9 to
    // 2 and -2.9 to -2.
    if (number >= 9223372036854775807.0)
        return std::numeric_limits<int64>::max();
    if (number <= -9223372036854775808.0)
        return std::numeric_limits<int64>::min();
    return static_cast<int64>(number);
}

// The text of a text value in its own width, as a view.
ConstString textOf(FStringIDAttribute* record) {
    if (record->isWide())
        return ConstString(record->getString16());
    return ConstString(record->getString8());
}

// Whether the record's text (in its own width) is there at all.
bool hasText(FStringIDAttribute* record) {
    // Tested before textOf, so that no view is built over a null text.
    return record->getKind() == FAttributeValue::kText &&
           (record->isWide() ? record->getString16() != nullptr : record->getString8() != nullptr);
}

}  // namespace

FAttributes::FAttributes() : face(*this) {}

FAttributes::FAttributes(const FAttributes& other)
    : CmObject(), entries(other.entries), face(*this) {}

FAttributes::~FAttributes() = default;

FObject* FAttributes::create() {
    return new FAttributes;
}

int32 FAttributes::getInterface(const FUID& id, void** obj) {
    if (id == IAttributes::iid) {
        // The interface is a member and not a base, so the reference is taken on the tree that
        // contains it.
        addReference();
        *obj = &face;
        return kResultOk;
    }
    return CmObject::getInterface(id, obj);
}

int32 FAttributes::Face::setBinary(const char* key, const void* data, uint32 size, bool copy) {
    tree.setBinary(key, data, size, copy);
    return kResultOk;
}

int32 FAttributes::Face::getBinary(const char* key, void* data, uint32 size) {
    return tree.getBinary(key, data, size) ? kResultOk : kResultFalse;
}

// --- Identity --------------------------------------------------------------------

bool FAttributes::saveAttributes(FAttributes& target) {
    // Nothing is copied: the target drops its own container and uses this one. From then on a
    // value set or removed through either tree shows in both.
    target.entries.shareList(entries);
    return true;
}

bool FAttributes::loadAttributes(FAttributes& source) {
    // The same sharing the other way round: the records this tree had are given up, not merged
    // with the source's.
    entries.shareList(source.entries);
    return true;
}

FAttributes* FAttributes::clone() const {
    // This tree is already being copied further up the call chain. If A holds B and B holds A,
    // cloning A enters A and B, meets A again here, and both unfinished copies are dropped on the
    // way back.
    if (isWalking(cloneWalk.trees, this)) {
        cloneWalk.cycle = true;
        return nullptr;
    }
    // Only the outermost call resets the flag. A nested one must leave it alone, or a cycle found
    // earlier in the walk would be forgotten.
    if (cloneWalk.trees.empty())
        cloneWalk.cycle = false;
    cloneWalk.trees.push_back(this);
    // Copying the records can lead back into clone for the trees among them, so this tree has to
    // be on the stack before and off it after.
    auto* copy = new FAttributes(*this);
    cloneWalk.trees.pop_back();
    // A copy that met a cycle lacks a part, so it is discarded and the caller gets a whole tree or
    // null.
    if (cloneWalk.cycle) {
        copy->dropReference();
        return nullptr;
    }
    return copy;
}

bool FAttributes::load(FArchive& archive) {
    // The tree has the binary archive's own format inside the outer archive's stream, so load and
    // save each put a short-lived FBinArchive on that stream.
    FBinArchive reader(archive.getStream(), FBinArchive::kReading, &archive);
    return reader.read(this);
}

bool FAttributes::save(FArchive& archive) {
    FBinArchive writer(archive.getStream(), FBinArchive::kWriting, nullptr);
    return writer.write(this);
}

// --- Setting -------------------------------------------------------------------------

bool FAttributes::setInt64(const char* key, int64 value) {
    // The list's setters do not test the key themselves, so null has to be turned away before
    // them.
    if (!key)
        return false;
    entries.setInt(key, value);
    return true;
}

bool FAttributes::setFloat(const char* key, double value) {
    if (!key)
        return false;
    entries.setFloat(key, value);
    return true;
}

bool FAttributes::setString8(const char* key, const char* text, bool copy) {
    if (!key)
        return false;
    // A null text deletes the value, so false does not mean that the tree is unchanged.
    if (!text) {
        remove(key);
        return false;
    }
    // The list's parameter means borrow, the opposite of copy. Without a copy the caller's text
    // must outlive the record.
    entries.setString8(key, text, !copy);
    return true;
}

bool FAttributes::setString16(const char* key, const char16* text, bool copy) {
    if (!key)
        return false;
    if (!text) {
        remove(key);
        return false;
    }
    entries.setString16(key, text, !copy);
    return true;
}

bool FAttributes::setStringObject(const char* key, const ConstString& string, bool copy) {
    // The text is stored in the width it has, without conversion. A null text removes the key
    // through either setter.
    if (string.isWideText())
        return setString16(key, string.chars16(), copy);
    return setString8(key, string.chars8(), copy);
}

bool FAttributes::setObject(const char* key, CmObject* object, int32 mode) {
    if (!key)
        return false;
    // A null object removes the record and still answers true. The mode passes through unchanged,
    // so its values must agree with those of FAttributeList.
    entries.setObject(key, object, mode);
    return true;
}

bool FAttributes::setOptionalObject(const char* key, CmObject* object, int32 mode) {
    // Null is a success that leaves an earlier value under the key in place, whereas setObject
    // would remove it.
    return !object || setObject(key, object, mode);
}

bool FAttributes::setObjectAttributes(const char* key, CmObject* object) {
    if (!key || !object)
        return false;
    auto* tree = new FAttributes;
    // The object fills a fresh tree first. If it refuses, the tree is dropped and the key keeps
    // its earlier value; otherwise the tree's one reference passes to the list.
    if (!object->saveAttributes(*tree)) {
        tree->dropReference();
        return false;
    }
    return setObject(key, tree, kOwn);
}

bool FAttributes::setBinary(const char* key, const void* data, uint32 size, bool copy) {
    // Null data is accepted only for an empty value.
    if (!key || (!data && size > 0))
        return false;
    CmObject* value;
    if (copy) {
        // Capacity and fill size both the byte count; a size beyond int32
        // cannot be had.
        auto* buffer = new CmBuffer(data, static_cast<int32>(size));
        // A count such as 3000000000 does not survive the cast to int32, so the capacity cannot
        // match it. The buffer is then dropped before the key is touched.
        if (buffer->getCapacity() != size) {
            buffer->dropReference();
            return false;
        }
        value = buffer;
    } else {
        value = new FAttrBuffer(data, size);
    }
    return setObject(key, value, kOwn);
}

// --- Reading -------------------------------------------------------------------------

bool FAttributes::getInt64(const char* key, int64& value) {
    // The output is written only on success. getIntValue depends on this to answer its preset 0
    // for a missing or unreadable value.
    FStringIDAttribute* record = find(key);
    if (!record)
        return false;
    switch (record->getKind()) {
        case FAttributeValue::kInt:
            value = record->getInt64();
            return true;
        case FAttributeValue::kFloat:
            value = truncated(record->getFloat());
            return true;
        case FAttributeValue::kText: {
            if (!hasText(record))
                return false;
            // Parsed into a local, so that a text that is no number leaves the caller's value
            // alone.
            int64 number = 0;
            if (!textOf(record).readInt64At(&number, 0, true))
                return false;
            value = number;
            return true;
        }
        default:
            return false;
    }
}

int64 FAttributes::getIntValue(const char* key) {
    int64 value = 0;
    getInt64(key, value);
    return value;
}

bool FAttributes::getInt32(const char* key, int32& value) {
    return getLowBits(key, value);
}

bool FAttributes::getUInt32(const char* key, uint32& value) {
    return getLowBits(key, value);
}

bool FAttributes::getInt16(const char* key, int16& value) {
    return getLowBits(key, value);
}

bool FAttributes::getUInt16(const char* key, uint16& value) {
    return getLowBits(key, value);
}

bool FAttributes::getInt8(const char* key, int8& value) {
    return getLowBits(key, value);
}

bool FAttributes::getUInt8(const char* key, uint8& value) {
    return getLowBits(key, value);
}

bool FAttributes::getBool(const char* key, int32& value) {
    int64 wide = 0;
    if (!getInt64(key, wide))
        return false;
    // Only positive numbers count as true: -1 gives 0, and so does a stored 0.5, which getInt64
    // has already cut to 0.
    value = wide > 0 ? 1 : 0;
    return true;
}

bool FAttributes::getFloat64(const char* key, double& value) {
    FStringIDAttribute* record = find(key);
    if (!record)
        return false;
    switch (record->getKind()) {
        case FAttributeValue::kInt:
            // Whole numbers beyond 2^53 can lose their last digits: 9007199254740993 becomes
            // 9007199254740992.
            value = static_cast<double>(record->getInt64());
            return true;
        case FAttributeValue::kFloat:
            value = record->getFloat();
            return true;
        case FAttributeValue::kText: {
            if (!hasText(record))
                return false;
            double number = 0;
            if (!textOf(record).readDoubleAt(&number, 0, true))
                return false;
            value = number;
            return true;
        }
        default:
            return false;
    }
}

bool FAttributes::getFloat32(const char* key, float& value) {
    double wide = 0;
    if (!getFloat64(key, wide))
        return false;
    value = static_cast<float>(wide);
    return true;
}

double FAttributes::getFloatValue(const char* key) {
    double value = 0;
    getFloat64(key, value);
    return value;
}

const char16* FAttributes::getString16(const char* key) {
    FStringIDAttribute* record = find(key);
    // The kind is not tested here, unlike in getStringObject; what a record of another kind
    // answers is left to the record.
    return record ? record->getString16() : nullptr;
}

const char* FAttributes::getString8(const char* key) {
    FStringIDAttribute* record = find(key);
    return record ? record->getString8() : nullptr;
}

bool FAttributes::getStringObject(const char* key, String& string) {
    FStringIDAttribute* record = find(key);
    if (!record || record->getKind() != FAttributeValue::kText)
        return false;
    if (record->isWide()) {
        // A text record without text gives an empty string and true, where the number getters fail
        // on it.
        const char16* text = record->getString16();
        string.assignText16(text ? text : u"");
    } else {
        const char* text = record->getString8();
        string.assignText8(text ? text : "");
    }
    return true;
}

CmObject* FAttributes::resolved(CmObject* object) {
    // An FXmlObject stands in the tree for an object of the class it names, and resolve answers
    // that object. Other values, null included, pass through.
    if (object && object->isOfClass(FXmlObject::kClassName, true))
        return static_cast<FXmlObject*>(object)->resolve();
    return object;
}

CmObject* FAttributes::getObject(const char* key, const char* className) {
    // A record naming a class of another kind than the one asked for is not
    // resolved: that class is never made.
    CmObject* object = FXmlObject::asObjectOf(objectAt(key), className);
    if (!object)
        return nullptr;
    // The caller receives a reference of its own and must drop it, unlike with getAttributes,
    // which only lends the tree.
    object->addReference();
    return object;
}

FAttributes* FAttributes::getAttributes(const char* key) {
    return static_cast<FAttributes*>(objectAt(key, kClassName));
}

bool FAttributes::loadObject(const char* key, CmObject* object) {
    // The reverse of setObjectAttributes: the subtree under the key goes to the object's
    // loadAttributes, whose answer is the result.
    FAttributes* tree = getAttributes(key);
    return tree && object && object->loadAttributes(*tree);
}

FAttributes* FAttributes::getRecordAttributes(const char* key) {
    // Reads the record as it stands and does not resolve it, so the object it describes is not
    // made.
    auto* record = static_cast<FXmlObject*>(objectAt(key, FXmlObject::kClassName));
    return record ? record->getAttributes() : nullptr;
}

const void* FAttributes::getBinaryData(const char* key) {
    CmObject* object = objectAt(key);
    if (!object)
        return nullptr;
    // The classes are tested because a plain object can sit under the key as well; it has no bytes
    // to offer and gives null.
    if (object->isOfClass(FMemoryStream::kClassName, true))
        return static_cast<FMemoryStream*>(object)->getData();
    if (object->isOfClass(CmBuffer::kClassName, true))
        return static_cast<CmBuffer*>(object)->getData();
    if (object->isOfClass(FAttrBuffer::kClassName, true))
        return static_cast<FAttrBuffer*>(object)->getData();
    return nullptr;
}

uint32 FAttributes::getBinarySize(const char* key) {
    CmObject* object = objectAt(key);
    if (!object)
        return 0;
    if (object->isOfClass(FMemoryStream::kClassName, true)) {
        int64 size = static_cast<FMemoryStream*>(object)->getSize();
        // Held within uint32: a negative size counts as 0, and a stream of 5000000000 bytes
        // reports 4294967295.
        return size < 0 ? 0 : size > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32>(size);
    }
    // This is the capacity and not the used size. The two agree for buffers made by setBinary, but
    // a buffer stored through setObject may have room beyond its content.
    if (object->isOfClass(CmBuffer::kClassName, true))
        return static_cast<CmBuffer*>(object)->getCapacity();
    if (object->isOfClass(FAttrBuffer::kClassName, true))
        return static_cast<FAttrBuffer*>(object)->getSize();
    return 0;
}

bool FAttributes::getBinary(const char* key, void* data, uint32 count) {
    const void* bytes = getBinaryData(key);
    // The value may be longer than asked for: one of 8 bytes serves a count of 4 with its first 4
    // bytes, while a count of 9 fails and leaves data untouched.
    if (!bytes || !data || getBinarySize(key) < count)
        return false;
    if (count > 0)
        std::memcpy(data, bytes, count);
    return true;
}

// --- Entries -------------------------------------------------------------------------

bool FAttributes::contains(const char* key) {
    return find(key) != nullptr;
}

bool FAttributes::remove(const char* key) {
    int32 index = key ? entries.indexOf(key) : -1;
    return index >= 0 && entries.getList()->removeAt(index);
}

bool FAttributes::removeAll() {
    // The container itself stays, so trees that share it through saveAttributes or loadAttributes
    // become empty too.
    if (CmArray* list = entries.getList())
        list->removeAll();
    return true;
}

void FAttributes::rewindLists() {
    CmArray* list = entries.getList();
    // Only a tree on the current path ends the descent. One reached by two separate paths is
    // rewound twice, with the same result.
    if (!list || isWalking(rewindWalk, this))
        return;
    rewindWalk.push_back(this);
    for (int32 i = 0; i < list->getCount(); i++) {
        auto* record = static_cast<FStringIDAttribute*>(list->at(i));
        CmObject* object = record->getObject();
        if (!object)
            continue;
        if (object->isOfClass(kClassName, true)) {
            static_cast<FAttributes*>(object)->rewindLists();
        } else if (object->isOfClass(FSubList::kClassName, true)) {
            auto* trees = static_cast<FSubList*>(object);
            // The list's own cursor goes back to the start, and then each tree in it is searched
            // for further lists.
            trees->setCursor(0);
            for (int32 j = 0; j < trees->getCount(); j++) {
                IPtr<FAttributes> tree(trees->at(j));
                tree->rewindLists();
            }
        } else if (object->isOfClass(FAttrList::kClassName, true)) {
            // Only the cursor is reset; the elements of such a list are not entered.
            static_cast<FAttrList*>(object)->setCursor(0);
        }
    }
    // Each way out after the push must pass here. A tree left on the stack would be skipped by
    // later rewinds on this thread.
    rewindWalk.pop_back();
}

}  // namespace Kestrovan
