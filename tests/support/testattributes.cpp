/*
 * Keeps attribute values by key in separate maps for integers, floats, texts, single objects,
 * object lists and binaries, so one key can hold a value of several kinds and setting one leaves
 * the others alone. Objects and lists carry an owned flag that decides whether their references
 * are dropped in the end. Only integers and texts pass through save and load. A second class takes
 * the registry's place for the FAttributes class name while it lives and puts the earlier class
 * back afterwards.
 */
#include "support/testattributes.h"

#include <cstdlib>
#include <cstring>

#include "containers/farchive.h"
#include "containers/fstream.h"

namespace KestrovanTest {

using Kestrovan::CmObject;
using Kestrovan::FString;

TestAttributes::~TestAttributes() {
    for (auto& entry : lists) {
        if (entry.second.owned) {
            for (CmObject* object : entry.second.objects) object->dropReference();
        }
    }
    for (auto& entry : objects) {
        if (entry.second.owned)
            entry.second.object->dropReference();
    }
}

// Integer variants alone are taken; other kinds give kResultFalse, and a null key with an integer
// gives kInvalidArgument.
int32 TestAttributes::set(const char* key, Kestrovan::VariantValue& value) {
    if (value.kind() != Kestrovan::VariantValue::kInteger)
        return Kestrovan::kResultFalse;
    return setInt64(key, value.intValue) ? Kestrovan::kResultOk : Kestrovan::kInvalidArgument;
}

// Looks among the integers only, so a float or text under the key counts as not found and the
// variant is left as it was.
int32 TestAttributes::get(const char* key, Kestrovan::VariantValue& value) {
    auto found = key ? integers.find(key) : integers.end();
    if (found == integers.end())
        return Kestrovan::kResultFalse;
    value.empty();
    value.setInt(found->second);
    return Kestrovan::kResultOk;
}

bool TestAttributes::setInt64(const char* key, int64 value) {
    if (!key)
        return false;
    integers[key] = value;
    return true;
}

bool TestAttributes::getUInt16(const char* key, uint16& value) {
    return getLowBits(key, value);
}

bool TestAttributes::getUInt32(const char* key, uint32& value) {
    return getLowBits(key, value);
}

bool TestAttributes::getInt32(const char* key, int32& value) {
    return getLowBits(key, value);
}

bool TestAttributes::setFloat(const char* key, double value) {
    if (!key)
        return false;
    floats[key] = value;
    return true;
}

bool TestAttributes::getInt64(const char* key, int64& value) {
    return readNumber(key, value,
                      [](const FString& text, int64& number) { return text.readInt64At(&number); });
}

bool TestAttributes::getFloat64(const char* key, double& value) {
    return readNumber(
        key, value, [](const FString& text, double& number) { return text.readDoubleAt(&number); });
}

bool TestAttributes::getInt16(const char* key, int16& value) {
    int64 wide = 0;
    if (!getInt64(key, wide))
        return false;
    // Keeps the low 16 bits without a range check: 65537 reads as 1 and 40000 as -25536.
    value = static_cast<int16>(wide);
    return true;
}

template <class T>
bool TestAttributes::storeText(const char* key, const T* text) {
    if (!key)
        return false;
    // A null text removes the key's text and still counts as success.
    if (!text)
        texts.erase(key);
    else
        texts[key] = FString(text);
    return true;
}

bool TestAttributes::setString8(const char* key, const char* text, bool) {
    return storeText(key, text);
}

bool TestAttributes::setString16(const char* key, const char16* text, bool) {
    return storeText(key, text);
}

const char* TestAttributes::getString8(const char* key) {
    auto found = key ? texts.find(key) : texts.end();
    return found == texts.end() ? nullptr : found->second.chars8();
}

const char16* TestAttributes::getString16(const char* key) {
    auto found = key ? texts.find(key) : texts.end();
    return found == texts.end() ? nullptr : found->second.chars16();
}

// No reference is added. An owned list takes over the caller's reference, while a refused object
// stays the caller's to drop. The append limit counts successful appends over all lists together:
// with a limit of 2 the third is refused, whatever its key.
bool TestAttributes::appendObject(const char* key, CmObject* object, bool owned) {
    if (!key || !object || (appendLimit >= 0 && appended >= appendLimit))
        return false;
    auto found = lists.find(key);
    if (found == lists.end()) {
        found = lists.emplace(key, ObjectList()).first;
        // The first append settles ownership for the whole list, because the destructor drops
        // either all of its objects or none; a later append with the other setting is refused.
        found->second.owned = owned;
    } else if (found->second.owned != owned) {
        return false;
    }
    found->second.objects.push_back(object);
    appended++;
    return true;
}

// Walks the list one object per call, each returned with a reference added for the caller. The end
// gives null once and rewinds, so a list of A and B yields A, B, null, A.
CmObject* TestAttributes::getNextObject(const char* key, const char* className) {
    auto found = key ? lists.find(key) : lists.end();
    if (found == lists.end())
        return nullptr;
    ObjectList& list = found->second;
    if (list.readPosition >= list.objects.size()) {
        list.readPosition = 0;
        return nullptr;
    }
    CmObject* object = list.objects[list.readPosition++];
    // The position has already moved on, so an object of another class gives null here and the
    // next call continues behind it.
    if (className && !object->isOfClass(className, true))
        return nullptr;
    object->addReference();
    return object;
}

bool TestAttributes::setObject(const char* key, CmObject* object, int32 mode) {
    bool owned = mode == kOwn;
    if (!key || !object)
        return false;
    HeldObject& held = objects[key];
    // The old reference goes before the new object is stored. Setting the same object again as
    // owned therefore needs a further reference from the caller.
    if (held.owned)
        held.object->dropReference();
    held.object = object;
    held.owned = owned;
    return true;
}

// The result is borrowed: unlike getObject, no reference is added. The class check must come
// before the cast.
Kestrovan::FAttributes* TestAttributes::getAttributes(const char* key) {
    CmObject* object = key ? objectAt(key) : nullptr;
    return object && object->isOfClass(FAttributes::kClassName, true)
               ? static_cast<Kestrovan::FAttributes*>(object)
               : nullptr;
}

bool TestAttributes::setStringObject(const char* key, const Kestrovan::ConstString& string, bool) {
    if (!key)
        return false;
    texts[key] = string;
    return true;
}

bool TestAttributes::getStringObject(const char* key, Kestrovan::String& string) {
    const FString* text = key ? textAt(key) : nullptr;
    if (!text)
        return false;
    string = *text;
    return true;
}

// Each section is a count followed by that many key and value pairs, integers first and then
// texts; load relies on this order.
bool TestAttributes::save(Kestrovan::FArchive& archive) {
    Kestrovan::FStream* stream = archive.getStream();
    if (!stream->writeInt32(static_cast<int32>(integers.size())))
        return false;
    for (auto& entry : integers) {
        if (!stream->writeLengthPrefixed(entry.first.c_str()) || !stream->writeInt64(entry.second))
            return false;
    }
    if (!stream->writeInt32(static_cast<int32>(texts.size())))
        return false;
    for (auto& entry : texts) {
        if (!stream->writeLengthPrefixed(entry.first.c_str()) ||
            !entry.second.writeToStream(stream))
            return false;
    }
    return true;
}

// Entries are merged into those already present, replacing equal keys. A failure part way leaves
// what was read until then in place.
bool TestAttributes::load(Kestrovan::FArchive& archive) {
    Kestrovan::FStream* stream = archive.getStream();
    auto readKey = [stream](std::string& key) {
        char* text = stream->readLengthPrefixed();
        if (!text)
            return false;
        // The key is copied out first because the stream's buffer is freed right after.
        key = text;
        std::free(text);
        return true;
    };
    int32 count = 0;
    if (!stream->readInt32(count) || count < 0)
        return false;
    for (int32 i = 0; i < count; i++) {
        std::string key;
        int64 value = 0;
        if (!readKey(key) || !stream->readInt64(value))
            return false;
        integers[key] = value;
    }
    if (!stream->readInt32(count) || count < 0)
        return false;
    for (int32 i = 0; i < count; i++) {
        std::string key;
        FString text;
        if (!readKey(key) || !text.readFromStream(stream))
            return false;
        texts[key] = text;
    }
    return true;
}

// An entry counts even when its value is empty, such as a binary of size 0.
bool TestAttributes::hasKey(const char* key) const {
    return integers.count(key) != 0 || floats.count(key) != 0 || lists.count(key) != 0 ||
           texts.count(key) != 0 || objects.count(key) != 0 || binaries.count(key) != 0;
}

// The key must not be null here; getStringObject checks it before calling.
const FString* TestAttributes::textAt(const char* key) const {
    auto found = texts.find(key);
    return found == texts.end() ? nullptr : &found->second;
}

CmObject* TestAttributes::objectAt(const char* key) const {
    auto found = objects.find(key);
    return found == objects.end() ? nullptr : found->second.object;
}

// Without copy only the pointer is kept, so the caller's bytes must outlive their use here. Null
// bytes are accepted when the size is 0.
bool TestAttributes::setBinary(const char* key, const void* bytes, uint32 size, bool copy) {
    if (!key || (size > 0 && !bytes))
        return false;
    Binary& binary = binaries[key];
    const uint8* first = static_cast<const uint8*>(bytes);
    binary.size = size;
    binary.borrowed = copy ? nullptr : first;
    // The range is empty when borrowing or when the size is 0, which also clears a copy left from
    // an earlier call.
    binary.copy.assign(first, copy && size > 0 ? first + size : first);
    return true;
}

uint32 TestAttributes::getBinarySize(const char* key) {
    auto found = key ? binaries.find(key) : binaries.end();
    return found == binaries.end() ? 0 : found->second.size;
}

// Asking for less than is stored copies the leading part: of 8 bytes, a size of 4 gives the first
// four, while 16 fails and leaves the buffer alone.
bool TestAttributes::getBinary(const char* key, void* buffer, uint32 size) {
    auto found = key ? binaries.find(key) : binaries.end();
    if (found == binaries.end() || found->second.size < size)
        return false;
    if (size > 0)
        std::memcpy(buffer, found->second.bytes(), static_cast<size_t>(size));
    return true;
}

std::vector<uint8> TestAttributes::binaryAt(const char* key) const {
    auto found = binaries.find(key);
    if (found == binaries.end() || found->second.size == 0)
        return {};
    const uint8* bytes = found->second.bytes();
    return std::vector<uint8>(bytes, bytes + found->second.size);
}

// An entry set without copy from a null pointer does not count as borrowed.
bool TestAttributes::binaryIsBorrowed(const char* key) const {
    auto found = binaries.find(key);
    return found != binaries.end() && found->second.borrowed != nullptr;
}

// A missing key gives 0 just as a stored 0 does; hasKey can tell them apart.
int64 TestAttributes::intAt(const char* key) const {
    auto found = integers.find(key);
    return found == integers.end() ? 0 : found->second;
}

double TestAttributes::floatAt(const char* key) const {
    auto found = floats.find(key);
    return found == floats.end() ? 0 : found->second;
}

// Returns a copy of the list without adding references or moving the position of getNextObject.
std::vector<CmObject*> TestAttributes::objectsAt(const char* key) const {
    auto found = lists.find(key);
    return found == lists.end() ? std::vector<CmObject*>() : found->second.objects;
}

namespace {

Kestrovan::FObject* createTestAttributes() {
    return new TestAttributes;
}

}  // namespace

// The class already registered under the name is looked up and taken out before the new record is
// made with that same name. Its pointer is kept for the destructor.
TestAttributesClass::TestAttributesClass() {
    Kestrovan::ClassFactory* factory = Kestrovan::ClassFactory::instance();
    displaced = factory->findByName(Kestrovan::FAttributes::kClassName);
    if (displaced)
        factory->unregisterClass(displaced);
    record = std::make_unique<Kestrovan::MetaClass>(Kestrovan::FAttributes::kClassName,
                                                    &createTestAttributes);
}

TestAttributesClass::~TestAttributesClass() {
    Kestrovan::ClassFactory* factory = Kestrovan::ClassFactory::instance();
    // The own record leaves first, so that the name is free when the earlier class returns; if
    // there was none, nothing is put back.
    factory->unregisterClass(record.get());
    if (displaced)
        factory->registerClass(displaced);
}

// A null class name skips the class check. The caller receives a reference of its own and has to
// drop it.
CmObject* TestAttributes::getObject(const char* key, const char* className) {
    CmObject* object = objectAt(key);
    if (!object || (className && !object->isOfClass(className, true)))
        return nullptr;
    object->addReference();
    return object;
}

}  // namespace KestrovanTest
