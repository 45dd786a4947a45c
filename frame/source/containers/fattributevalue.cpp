/*
 * Keeps one attribute value as a number or pointer in a single slot, with a flag word that tells
 * its kind, who owns it and how wide its text is. The flags decide how the slot is read, copied,
 * saved and released, so slot and flags must change together: setters release by the old flags,
 * then write the new ones. Reading a text can change the value, since a getter may take over
 * borrowed characters or convert the string. The two keyed classes add a text or number key, which
 * alone decides equality and order and precedes the value in an archive.
 */
#include "containers/fattributevalue.h"

#include <bit>

#include "base/icloneable.h"
#include "containers/cmdelegatingunknown.h"
#include "containers/farchive.h"
#include "containers/fstream.h"

namespace Kestrovan {

MetaClass FAttributeValue::metaClass("FAttributeValue", &FAttributeValue::create, nullptr,
                                     &CmObject::metaClass);
MetaClass FStringIDAttribute::metaClass("FStringIDAttribute", &FStringIDAttribute::create, nullptr,
                                        &FAttributeValue::metaClass);
MetaClass FIntIDAttribute::metaClass("FIntIDAttribute", &FIntIDAttribute::create, nullptr,
                                     &FAttributeValue::metaClass);

// The mask keeps kind and ownership out of reach of the caller's options: a new value has no kind
// until a setter or load gives it one.
FAttributeValue::FAttributeValue(uint16 options) : value{0}, flags(options & kOptionMask) {}

// What the copy holds, by the source's kind (the source's flag word is kept
// unless said otherwise):
//   numbers, raw pointers, borrowed text, borrowed objects and interfaces:
//       the same number or pointer;
//   shared objects and interfaces: the same pointer with a reference added;
//   owned object: the object's clone;
//   owned interface: the copy its ICloneable makes; without one the same
//       interface, shared (kOwned becomes kShared);
//   owned text: a new CmString from the source's text in the source's set
//       width (taking that width converts the source's string in place).
FAttributeValue::FAttributeValue(const FAttributeValue& other)
    : CmObject(), value(other.value), flags(other.flags) {
    // The slot and flags are already copied bit by bit at this point. The switch only corrects the
    // kinds where two values with the same pointer would otherwise release one reference twice.
    switch (getKind()) {
        case kObject:
            if (!value.pointer)
                break;
            if (flags & kOwned)
                value.pointer = static_cast<CmObject*>(other.value.pointer)->clone();
            else if (flags & kShared)
                static_cast<CmObject*>(value.pointer)->addReference();
            break;
        case kInterface: {
            auto* unknown = static_cast<FUnknown*>(value.pointer);
            if (!unknown)
                break;
            if (flags & kOwned) {
                FUnknown* copy = nullptr;
                if (ICloneable* cloneable = queryInterface<ICloneable>(unknown)) {
                    copy = cloneable->clone();
                    cloneable->dropReference();
                }
                if (copy) {
                    value.pointer = copy;
                    break;
                }
                // Without a clone both values use the same interface. The switch to kShared leads
                // into the test below, which adds the reference this copy will drop in release.
                flags = (flags & ~kOwned) | kShared;
            }
            if (flags & kShared)
                unknown->addReference();
            break;
        }
        case kText:
            if (!(flags & kBorrowed) && value.pointer) {
                CmString* source = other.textString();
                value.pointer = (flags & kWide) ? new CmString(source->chars16())
                                                : new CmString(source->chars8());
            }
            break;
        default:
            break;
    }
}

FAttributeValue::~FAttributeValue() {
    release();
}

FObject* FAttributeValue::create() {
    return new FAttributeValue;
}

FAttributeValue* FAttributeValue::clone() const {
    return new FAttributeValue(*this);
}

// Gives up what the slot holds but leaves slot and flags as they are. Outside the destructor clear
// must be used, or the dead pointer would be released again.
void FAttributeValue::release() {
    // This also lets nonzero numbers through, as they share the slot's bits; the switch on the
    // kind then leaves them alone.
    if (!value.pointer)
        return;
    switch (getKind()) {
        case kObject:
            // Owned and shared objects each account for one reference, so both are dropped the
            // same way. The two modes differ in setHeld, where only kShared adds one, and in
            // copying.
            if (flags & kOwnershipMask)
                static_cast<CmObject*>(value.pointer)->dropReference();
            break;
        case kInterface:
            if (flags & kOwnershipMask)
                static_cast<FUnknown*>(value.pointer)->dropReference();
            break;
        case kText:
            if (!(flags & kBorrowed))
                static_cast<CmString*>(value.pointer)->dropReference();
            break;
        default:
            break;
    }
}

// Leaves the flags for the caller to replace. The old kind with an empty slot does no harm in
// between, because release stops at a null pointer.
void FAttributeValue::clear() {
    release();
    value.integer = 0;
}

void FAttributeValue::setInt64(int64 number) {
    clear();
    value.integer = number;
    // Written after clear, which needs the old flags: had kInt been set first, an object held
    // until now would never be dropped.
    flags = withOptions(kInt);
}

void FAttributeValue::setFloat(double number) {
    clear();
    value.number = number;
    flags = withOptions(kFloat);
}

void FAttributeValue::setPointer(void* pointer) {
    clear();
    value.pointer = pointer;
    flags = withOptions(kPointer);
}

// kOwned takes over the caller's reference, kShared adds one, and with neither the pointer is just
// borrowed. The object comes in twice because the slot keeps the exact address that is cast back
// later, while counting goes through FUnknown.
void FAttributeValue::setHeld(void* pointer, FUnknown* counted, uint16 kind, uint16 ownership) {
    // Setting the same pointer again must not reach clear: if this value had the last reference,
    // the object would be destroyed and then stored. The ownership argument has no effect in this
    // case, so a borrowed object stays borrowed.
    if (getKind() == kind && value.pointer == pointer)
        return;
    clear();
    value.pointer = pointer;
    flags = withOptions(kind | (ownership & kOwnershipMask));
    if (counted && (flags & kShared))
        counted->addReference();
}

void FAttributeValue::setObject(CmObject* object, uint16 ownership) {
    setHeld(object, object, kObject, ownership);
}

void FAttributeValue::setUnknown(FUnknown* unknown, uint16 ownership) {
    setHeld(unknown, unknown, kInterface, ownership);
}

// Borrowing stores the caller's pointer, which must stay valid as long as the value uses it.
// Otherwise a string the value already owns is refilled in place, and a new CmString is made only
// when there is none.
void FAttributeValue::setString8(const char* text, bool borrow) {
    if (borrow) {
        clear();
        value.pointer = const_cast<char*>(text);
        flags = withOptions(kText | kBorrowed);
    } else if (CmString* owned =
                   getKind() == kText && !(flags & kBorrowed) ? textString() : nullptr) {
        owned->assignText8(text);
        // Setting the flags anew also removes kWide, which the previous text may have left.
        flags = withOptions(kText);
    } else {
        clear();
        value.pointer = new CmString(text);
        flags = withOptions(kText);
    }
}

// Works like setString8, with kWide set on each way so that borrowed characters are read back as
// char16.
void FAttributeValue::setString16(const char16* text, bool borrow) {
    if (borrow) {
        clear();
        value.pointer = const_cast<char16*>(text);
        flags = withOptions(kText | kBorrowed | kWide);
    } else if (CmString* owned =
                   getKind() == kText && !(flags & kBorrowed) ? textString() : nullptr) {
        owned->assignText16(text);
        flags = withOptions(kText | kWide);
    } else {
        clear();
        value.pointer = new CmString(text);
        flags = withOptions(kText | kWide);
    }
}

// Passes the borrowed pointer back to a setter with borrow off. As kBorrowed is still set, the
// setter skips the refill branch and builds a new CmString from the characters.
void FAttributeValue::makeTextOwned() {
    if (getKind() != kText || !(flags & kBorrowed))
        return;
    // The borrowed characters outlive the release, which frees nothing.
    if (flags & kWide)
        setString16(static_cast<const char16*>(value.pointer), false);
    else
        setString8(static_cast<const char*>(value.pointer), false);
}

// Also finds a CmString held as an object, so the text and number getters can read such entries.
// Borrowed text gives null, as its slot holds bare characters and not a CmString; callers must
// deal with that case first.
CmString* FAttributeValue::textString() const {
    if (!value.pointer)
        return nullptr;
    if (getKind() == kText)
        return (flags & kBorrowed) ? nullptr : static_cast<CmString*>(value.pointer);
    if (getKind() == kObject) {
        auto* object = static_cast<CmObject*>(value.pointer);
        if (object->isOfClass(CmString::kClassName, true))
            return static_cast<CmString*>(object);
    }
    return nullptr;
}

const char16* FAttributeValue::getString16() {
    if (getKind() == kText && (flags & kBorrowed)) {
        if (flags & kWide)
            return static_cast<const char16*>(value.pointer);
        // Borrowed narrow text can't be returned as char16, so the value takes its own copy, which
        // chars16 then converts. From here on the value is no longer borrowed.
        makeTextOwned();
    }
    CmString* string = textString();
    return string ? string->chars16() : nullptr;
}

// The counterpart of getString16. Both may convert the same string in place, so a pointer taken in
// one width should not be used after the text was asked for in the other.
const char* FAttributeValue::getString8() {
    if (getKind() == kText && (flags & kBorrowed)) {
        if (!(flags & kWide))
            return static_cast<const char*>(value.pointer);
        makeTextOwned();
    }
    CmString* string = textString();
    return string ? string->chars8() : nullptr;
}

bool FAttributeValue::isWide() const {
    if (getKind() == kText && (flags & kBorrowed))
        return (flags & kWide) != 0;
    CmString* string = textString();
    // The string itself is asked, because a getter may convert it without updating kWide. A text
    // set by setString8 and then read by getString16 can be wide while the flag is still clear.
    return string && string->isWideText();
}

// Any other kind is read as text, so "12" gives 12. A float has no text form here: 2.5 gives 0,
// the same answer as for a missing or unreadable text.
int64 FAttributeValue::getInt64() {
    if (getKind() == kInt)
        return value.integer;
    int64 number = 0;
    const char16* text = getString16();
    if (!text || !ConstString::readInt64Text16(text, &number, true))
        return 0;
    return number;
}

// Mirrors getInt64, down to the kinds without text: an integer 3 gives 0.0, not 3.0.
double FAttributeValue::getFloat() {
    if (getKind() == kFloat)
        return value.number;
    double number = 0.0;
    const char16* text = getString16();
    if (!text || !ConstString(text).readDoubleAt(&number, 0, true))
        return 0.0;
    return number;
}

bool FAttributeValue::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    // The flag word goes out before the kind is looked at. Borrowed text, raw pointers and empty
    // values fail only after it, so false can mean that the stream already has part of the record.
    if (!stream->writeUInt16(flags))
        return false;
    bool written = false;
    switch (getKind()) {
        case kObject:
            written = archive.writeObject(static_cast<CmObject*>(value.pointer));
            break;
        case kInterface: {
            // The holder writes the class UID and the instance's own data
            // itself: no class record, and nothing the archive tracks, for
            // the next holder may get the same address.
            auto* holder = new CmDelegatingUnknown(static_cast<FUnknown*>(value.pointer));
            written = holder->save(archive);
            holder->dropReference();
            break;
        }
        case kText:
            if (flags & kBorrowed)
                return false;
            written = archive.writeObject(static_cast<CmString*>(value.pointer));
            break;
        case kInt:
            written = stream->writeInt64(value.integer);
            break;
        case kFloat:
            written = stream->writeDouble(value.number);
            break;
        default:
            // Raw pointers and empty values.
            return false;
    }
    // The archive's error is tested as well, so a problem it noted while writing fails the save
    // even if the last write succeeded.
    return written && archive.getError() == 0;
}

bool FAttributeValue::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    // Must come before the flags are replaced, since release reads the old ones to know what to
    // drop.
    clear();
    uint16 stored = 0;
    if (!stream->readUInt16(stored) || archive.getError() != 0)
        return false;
    flags = stored;
    uint16 kind = getKind();
    // A flag word of more than one kind would be released as each of them.
    if (!std::has_single_bit(kind)) {
        flags &= ~kKindMask;
        return false;
    }
    switch (kind) {
        case kObject:
        case kInterface:
            // The value holds the reference the archive hands over, so it
            // must release it.
            if (!(flags & kOwnershipMask))
                flags |= kOwned;
            if (kind == kObject) {
                value.pointer = archive.readObject(CmObject::kClassName);
            } else {
                // The form save wrote: the holder reads it and makes the
                // instance; the holder itself is not kept anywhere.
                auto* holder = new CmDelegatingUnknown;
                FUnknown* instance = holder->load(archive) ? holder->getInstance() : nullptr;
                if (instance)
                    instance->addReference();
                value.pointer = instance;
                holder->dropReference();
                if (!value.pointer)
                    return false;
            }
            return archive.getError() == 0;
        case kText:
            // Characters borrowed from another owner can't come from an archive. The slot is still
            // zero here, so nothing needs to be released.
            if (flags & kBorrowed)
                return false;
            value.pointer = archive.readObject(CmString::kClassName);
            return archive.getError() == 0;
        case kInt:
            return stream->readInt64(value.integer) && archive.getError() == 0;
        case kFloat:
            return stream->readDouble(value.number) && archive.getError() == 0;
        default:
            // Raw pointers and empty values have no stored form.
            return false;
    }
}

// FStringIDAttribute

FObject* FStringIDAttribute::create() {
    return new FStringIDAttribute;
}

FStringIDAttribute* FStringIDAttribute::clone() const {
    return new FStringIDAttribute(*this);
}

// Null for a missing object or one of another class; isEqual and compare then leave the answer to
// CmObject.
const FStringIDAttribute* FStringIDAttribute::asKeyed(const CmObject* other) {
    return other && other->isOfClass(kClassName, true)
               ? static_cast<const FStringIDAttribute*>(other)
               : nullptr;
}

// Only the keys count, so two entries with one key are equal even if their values differ. A change
// of key therefore also changes an entry's place in a sorted list.
bool FStringIDAttribute::isEqual(const CmObject* other) const {
    const FStringIDAttribute* keyed = asKeyed(other);
    return keyed ? key.compareFrom(0, keyed->key) == 0 : CmObject::isEqual(other);
}

int32 FStringIDAttribute::compare(const CmObject* other) const {
    const FStringIDAttribute* keyed = asKeyed(other);
    if (!keyed)
        return CmObject::compare(other);
    int32 order = key.compareFrom(0, keyed->key);
    // Reduces the string comparison to -1, 0 or 1, so callers see the same three answers as from
    // FIntIDAttribute.
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// The key comes first and load reads in the same order; changing one alone would make stored
// entries unreadable. If the key fails, the value is not attempted.
bool FStringIDAttribute::save(FArchive& archive) {
    return key.writeToArchive(archive) && FAttributeValue::save(archive);
}

bool FStringIDAttribute::load(FArchive& archive) {
    return key.readFromArchive(archive) && FAttributeValue::load(archive);
}

// FIntIDAttribute

FObject* FIntIDAttribute::create() {
    return new FIntIDAttribute;
}

FIntIDAttribute* FIntIDAttribute::clone() const {
    return new FIntIDAttribute(*this);
}

const FIntIDAttribute* FIntIDAttribute::asKeyed(const CmObject* other) {
    return other && other->isOfClass(kClassName, true) ? static_cast<const FIntIDAttribute*>(other)
                                                       : nullptr;
}

bool FIntIDAttribute::isEqual(const CmObject* other) const {
    const FIntIDAttribute* keyed = asKeyed(other);
    return keyed ? id == keyed->id : CmObject::isEqual(other);
}

int32 FIntIDAttribute::compare(const CmObject* other) const {
    const FIntIDAttribute* keyed = asKeyed(other);
    if (!keyed)
        return CmObject::compare(other);
    // Compares instead of subtracting, because ids are unsigned 32-bit numbers: 1 - 3000000000
    // wraps to 1294967297, which would put 1 after the larger id.
    return id > keyed->id ? 1 : id < keyed->id ? -1 : 0;
}

bool FIntIDAttribute::save(FArchive& archive) {
    return archive.getStream()->writeUInt32(id) && FAttributeValue::save(archive);
}

// Reads the 4-byte id and then the value's flag word and data. A failure in the value leaves the
// new id in place, so a record that did not load should be discarded.
bool FIntIDAttribute::load(FArchive& archive) {
    return archive.getStream()->readUInt32(id) && FAttributeValue::load(archive);
}

}  // namespace Kestrovan
