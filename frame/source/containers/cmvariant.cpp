/*
 * Stores one tagged value and converts, compares and persists it. The type word selects the live
 * member of the value union, and its owned flag tells clear whether there is an array to delete or
 * a reference to drop. Setters clear first, then write kind and value, and raise the flag when the
 * variant holds a copy or reference of its own. Copies go through assign, which duplicates texts
 * and clones objects, while moves hand the pointer over in takeFrom. Conversions work from kind(),
 * which hides the flag.
 */
#include "containers/cmvariant.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "containers/cmdelegatingunknown.h"
#include "containers/cmstring.h"
#include "containers/cmtime.h"
#include "containers/fattributes.h"

namespace Kestrovan {

namespace {

const char* const kTypeKey = "type";
const char* const kFloatKey = "fValue";
const char* const kTextKey = "str";
const char* const kObjectKey = "obj";
const char* const kIntegerKey = "lValue";

template <class T>
size_t unitCount(const T* text) {
    // Counts units, not bytes, and leaves out the terminator. The text must not be null.
    size_t n = 0;
    while (text[n] != 0) n++;
    return n;
}

// An array of this variant's: the text and its terminator; null when memory
// runs out.
template <class T>
T* copyToArray(const T* text) {
    // For the 16-bit text "ab" this is 3 units, terminator included, so 6 bytes are copied. The
    // array has to come from new[] because clear frees it with delete[].
    size_t units = unitCount(text) + 1;
    T* copy = new (std::nothrow) T[units];
    if (copy)
        std::memcpy(copy, text, units * sizeof(T));
    return copy;
}

// A copy for a VariantValue, which frees its texts with free.
template <class T>
T* copyToHeap(const T* text) {
    size_t bytes = (unitCount(text) + 1) * sizeof(T);
    T* copy = static_cast<T*>(std::malloc(bytes));
    if (copy)
        std::memcpy(copy, text, bytes);
    return copy;
}

// Truncation toward zero; a number beyond the type's range gives its
// nearest limit, no number 0.
template <class T>
T truncated(double number) {
    if (std::isnan(number))
        return 0;
    // The limits are tested before the cast because casting a double outside the type's range is
    // undefined. For int64 the upper limit becomes 2^63 as a double, one above the real maximum,
    // so the test needs >= to keep 2^63 itself from reaching the cast. For int32, 3e9 gives
    // 2147483647 and -2.7 gives -2.
    if (number <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (number >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(number);
}

// The CmObject behind an interface pointer, or null when it is none; the
// reference the request adds is dropped at once.
CmObject* objectBehind(FUnknown* unknown) {
    FObject* object = FObject::unknownToObject(unknown);
    if (!object)
        return nullptr;
    // The caller gets the pointer without a reference, so the object lives only as long as someone
    // else holds it. A caller that wants to keep it adds a reference, as assignFrom does for an
    // object the holder owned.
    object->dropReference();
    return object->isOfClass(CmObject::kClassName, true) ? static_cast<CmObject*>(object) : nullptr;
}

// 1 when a null text sorts after b, -1 when b's null sorts after a, 0 when
// both are null; 2 when both are texts.
template <class T>
int32 compareNullTexts(const T* a, const T* b) {
    if (!a)
        return b ? 1 : 0;
    if (!b)
        return -1;
    // 2 lies outside the ordering results, so the caller can tell a pair still to be compared from
    // a final answer.
    return 2;
}

}  // namespace

MetaClass CmVariant::metaClass("CmVariant", &CmVariant::create, nullptr, &CmObject::metaClass);

FObject* CmVariant::create() {
    return new CmVariant;
}

CmVariant::CmVariant(const CmVariant& other) : CmObject() {
    assign(other);
}

CmVariant::CmVariant(CmVariant&& other) noexcept : CmObject() {
    takeFrom(other);
}

void CmVariant::takeFrom(CmVariant& other) {
    // Overwrites type and value without freeing them, so this variant must own nothing at the
    // call: the move constructor starts out empty, and assign clears first. Emptying the other
    // leaves a single owner, and its destructor then frees nothing.
    type = other.type;
    value = other.value;
    other.type = kEmpty;
    other.value.intValue = 0;
}

CmVariant& CmVariant::operator=(const CmVariant& other) {
    assign(other);
    return *this;
}

CmVariant::~CmVariant() {
    clear();
}

CmVariant* CmVariant::clone() const {
    auto* copy = new CmVariant;
    copy->assign(*this);
    return copy;
}

// --- Setting --------------------------------------------------------------------

void CmVariant::clear() {
    // The owned flag frees only what a text or object kind points to.
    if (type & kOwned) {
        switch (kind()) {
            case kString8:
                delete[] value.string8;
                break;
            case kString16:
                delete[] value.string16;
                break;
            case kObject:
                // loadAttributes sets the owned flag without testing the object it was given, so
                // an owned object kind may hold null here.
                if (value.object)
                    value.object->dropReference();
                break;
            default:
                break;
        }
    }
    // Resetting both keeps a later clear, such as the destructor's, from freeing the same text or
    // object twice.
    type = kEmpty;
    value.intValue = 0;
}

void CmVariant::setInt(int64 number) {
    clear();
    type = kInteger;
    value.intValue = number;
}

void CmVariant::setFloat(double number) {
    clear();
    type = kFloat;
    value.floatValue = number;
}

void CmVariant::setString(const char* text, bool copy) {
    clear();
    type = kString8;
    // The const is cast away only to fit the union member; the methods here do not write through
    // the pointer. Without copy the caller must keep the text alive for as long as the variant
    // refers to it.
    value.string8 = const_cast<char*>(text);
    if (copy)
        makeOwned();
}

void CmVariant::setWideString(const char16* text, bool copy) {
    clear();
    type = kString16;
    value.string16 = const_cast<char16*>(text);
    if (copy)
        makeOwned();
}

void CmVariant::setObject(FUnknown* unknown) {
    clear();
    type = kObject;
    if (!unknown)
        return;
    // A CmObject is kept as a bare pointer and type stays 2, so the caller must keep the object
    // alive. The wrapper below belongs to the variant; its type becomes 34, the object kind plus
    // the owned flag, and clear drops it.
    if (CmObject* object = objectBehind(unknown)) {
        value.object = object;
        return;
    }
    value.object = new CmDelegatingUnknown(unknown, nullptr);
    type |= kOwned;
}

void CmVariant::makeOwned() {
    // Comparing the whole type word instead of kind() skips a text that is already owned: a
    // borrowed 8-bit text has type 8, an owned one 40. When memory runs out the value becomes null
    // and the flag stays off, so the caller's text is never taken for an own one.
    if (type == kString8 && value.string8) {
        value.string8 = copyToArray(value.string8);
        if (value.string8)
            type |= kOwned;
    } else if (type == kString16 && value.string16) {
        value.string16 = copyToArray(value.string16);
        if (value.string16)
            type |= kOwned;
    }
}

void CmVariant::assign(const CmVariant& other) {
    if (&other == this) {
        // Clearing first would free the very value that is to be copied, so the copy is made
        // before. takeFrom then moves it in and leaves the local variant empty, so its destructor
        // frees nothing. A variant that borrowed its text or object owns a copy of it afterwards.
        CmVariant copy(other);
        clear();
        takeFrom(copy);
        return;
    }
    clear();
    // The other's owned flag is left out: at this point the pointer still belongs to the other
    // variant, and makeOwned copies only a text whose type lacks the flag. The flag is added once
    // a copy or clone exists.
    type = other.kind();
    value = other.value;
    if (type == kObject && value.object) {
        value.object = value.object->clone();
        if (value.object)
            type |= kOwned;
    } else {
        makeOwned();
    }
}

void CmVariant::assignFrom(const VariantValue& holder) {
    clear();
    switch (holder.kind()) {
        case VariantValue::kInteger:
            setInt(holder.intValue);
            break;
        case VariantValue::kFloat:
            setFloat(holder.floatValue);
            break;
        case VariantValue::kString8:
            setString(holder.string8, true);
            break;
        case VariantValue::kString16:
            setWideString(holder.string16, true);
            break;
        case VariantValue::kObject:
            setObject(holder.object);
            // A borrowed CmObject: the variant takes a reference of its own when
            // the holder owned one.
            if (holder.isOwner() && type == kObject && value.object) {
                // The test for exactly kObject lets only a bare CmObject through. A wrapper made
                // by setObject already carries the owned flag, type 34, and must not get a second
                // reference, which clear would never drop.
                value.object->addReference();
                type |= kOwned;
            }
            break;
        default:
            break;
    }
}

// --- Reading --------------------------------------------------------------------

CmObject* CmVariant::getObject(const char* className) const {
    if (kind() == kObject && value.object && value.object->isOfClass(className, true))
        return value.object;
    return nullptr;
}

int64 CmVariant::toInt64() const {
    int64 number = 0;
    switch (kind()) {
        case kInteger:
            return value.intValue;
        case kFloat:
            return truncated<int64>(value.floatValue);
        case kString8:
            if (value.string8)
                ConstString::readInt64Text(value.string8, &number, false);
            return number;
        case kString16:
            if (value.string16)
                ConstString(value.string16).readInt64At(&number, 0, true);
            return number;
        default:
            return 0;
    }
}

double CmVariant::toDouble() const {
    double number = 0;
    switch (kind()) {
        case kFloat:
            return value.floatValue;
        case kInteger:
            return static_cast<double>(value.intValue);
        case kString8:
            // sscanf takes the number at the start and ignores what follows, so "2.5 kg" gives
            // 2.5. A text that starts with no number, or an empty one, does not yield 1 and counts
            // as 0.
            if (value.string8 && std::sscanf(value.string8, "%lf", &number) != 1)
                number = 0;
            return number;
        case kString16:
            if (value.string16)
                ConstString(value.string16).readDoubleAt(&number, 0, true);
            return number;
        default:
            return 0;
    }
}

bool CmVariant::toString(String& text) const {
    switch (kind()) {
        case kString8:
            text.assignText8(value.string8 ? value.string8 : "");
            return true;
        case kString16:
            text.assignText16(value.string16 ? value.string16 : u"");
            return true;
        case kInteger:
            text.format16(u"%lld", static_cast<long long>(value.intValue));
            return true;
        case kFloat:
            // The two decimals are fixed, so 2.5 becomes "2.50" and 0.001 becomes "0.00"; the text
            // cannot always be read back to the same double.
            text.format16(u"%.2lf", value.floatValue);
            return true;
        case kObject:
            break;
        default:
            return false;
    }
    // Only the object kind gets here, as the other kinds have returned inside the switch. The text
    // has not been touched yet, so answering false leaves it as the caller passed it.
    if (!value.object)
        return false;
    if (value.object->isOfClass(CmString::kClassName, true)) {
        text.assignString(*static_cast<const CmString*>(value.object));
        return true;
    }
    if (value.object->isOfClass(CmTime::kClassName, true)) {
        const auto* time = static_cast<const CmTime*>(value.object);
        String date;
        String clock;
        time->getDate().toString(date, 0);
        time->toString(clock, 0);
        text.assignString(date);
        text.appendChar16(u' ');
        text.appendString(clock);
        return true;
    }
    return false;
}

VariantValue CmVariant::toVariantValue() const {
    // Texts are borrowed; an object gets a reference that the holder owns,
    // as a holder that asks for copies gets one.
    VariantValue holder;
    if (kind() == kObject && value.object)
        holder.type = VariantValue::kOwner;
    copyToVariantValue(holder);
    return holder;
}

void CmVariant::copyToVariantValue(VariantValue& holder) const {
    // Besides leaving the holder alone, this return guarantees the object case below a pointer
    // that is not null, which addReference needs.
    if (kind() == kObject && !value.object)
        return;
    // The flag is the caller's request for copies and has to be read before the holder is emptied.
    // Each case below sets it again only when the holder has received something of its own.
    bool copies = holder.isOwner();
    holder.empty();
    switch (kind()) {
        case kInteger:
            holder.setInt(value.intValue);
            break;
        case kFloat:
            holder.setFloat(value.floatValue);
            break;
        case kString8:
            // When the copy fails for lack of memory, the holder gets a null text and no owner
            // flag.
            holder.setString8(copies && value.string8 ? copyToHeap(value.string8) : value.string8);
            if (copies && holder.string8)
                holder.type |= VariantValue::kOwner;
            break;
        case kString16:
            holder.setString16(copies && value.string16 ? copyToHeap(value.string16)
                                                        : value.string16);
            if (copies && holder.string16)
                holder.type |= VariantValue::kOwner;
            break;
        case kObject:
            holder.setObject(value.object);
            if (copies) {
                value.object->addReference();
                holder.type |= VariantValue::kOwner;
            }
            break;
        default:
            break;
    }
}

// --- Comparing ------------------------------------------------------------------

int32 CmVariant::compareNumbers(const CmVariant& a, const CmVariant& b) {
    double x = a.toDouble();
    double y = b.toDouble();
    if (x == y)
        return 0;
    return x > y ? 1 : -1;
}

int32 CmVariant::compareValues(const CmVariant& a, const CmVariant& b) {
    uint16 kindA = a.kind();
    uint16 kindB = b.kind();
    if (kindA == kindB) {
        // Pairs of one kind with a null text or object on either side pass these three tests and
        // are compared as numbers, where the null side counts as 0. Two object variants of which
        // one has no object therefore compare as 0.
        if (kindA == kString8 && a.value.string8 && b.value.string8)
            return std::strcmp(a.value.string8, b.value.string8);
        if (kindA == kString16 && a.value.string16 && b.value.string16)
            return ConstString(a.value.string16).compareFrom(0, ConstString(b.value.string16));
        if (kindA == kObject && a.value.object && b.value.object)
            return a.value.object->compare(b.value.object);
        return compareNumbers(a, b);
    }
    if (isText(kindA) && isText(kindB)) {
        String textA;
        String textB;
        a.toString(textA);
        b.toString(textB);
        return textA.compareFrom(0, textB);
    }
    return compareNumbers(a, b);
}

bool CmVariant::equals(const CmVariant& a, const CmVariant& b) {
    if (b.type == kEmpty)
        return a.type == kEmpty;
    if (a.type == kEmpty)
        return false;
    uint16 kindA = a.kind();
    uint16 kindB = b.kind();
    if (kindA != kindB) {
        if (isText(kindA) && isText(kindB)) {
            String textA;
            String textB;
            a.toString(textA);
            b.toString(textB);
            return textA.compareFrom(0, textB) == 0;
        }
        return a.toDouble() == b.toDouble();
    }
    switch (kindA) {
        case kFloat:
            return a.value.floatValue == b.value.floatValue;
        case kString8:
            // A null text counts as an empty one, which also keeps null away from strcmp.
            return std::strcmp(a.value.string8 ? a.value.string8 : "",
                               b.value.string8 ? b.value.string8 : "") == 0;
        case kString16:
            return ConstString(a.value.string16).compareFrom(0, ConstString(b.value.string16)) == 0;
        case kObject:
            return a.value.object && b.value.object && a.value.object->isEqual(b.value.object);
        default:
            return a.value.intValue == b.value.intValue;
    }
}

int32 CmVariant::compareTyped(const VariantValue& a, const VariantValue& b) {
    // These are the holder's kind codes, not this class's. Holders of different kinds are ordered
    // by code alone, so an integer and a double are not compared by value here.
    uint16 kindA = a.kind();
    uint16 kindB = b.kind();
    if (kindA != kindB)
        return kindA > kindB ? 1 : -1;
    switch (kindA) {
        case VariantValue::kInteger:
            return a.intValue > b.intValue ? 1 : (a.intValue == b.intValue ? 0 : -1);
        case VariantValue::kFloat:
            return a.floatValue > b.floatValue ? 1 : (a.floatValue >= b.floatValue ? 0 : -1);
        case VariantValue::kString8: {
            int32 nulls = compareNullTexts(a.string8, b.string8);
            return nulls != 2 ? nulls : strcasecmp(a.string8, b.string8);
        }
        case VariantValue::kString16: {
            int32 nulls = compareNullTexts(a.string16, b.string16);
            return nulls != 2
                       ? nulls
                       : ConstString(a.string16).compareFrom(0, ConstString(b.string16), -1, true);
        }
        case VariantValue::kObject: {
            // A null object sorts before every other object, the opposite of a null text, which
            // sorts after every text.
            if (a.object == b.object)
                return 0;
            if (!b.object)
                return 1;
            if (!a.object)
                return -1;
            CmObject* objectA = objectBehind(a.object);
            CmObject* objectB = objectBehind(b.object);
            // Two different interface pointers can lead to the same object, which then counts as
            // equal. Two pointers with no CmObject behind them both give null and also count as
            // equal; if only one has none, it sorts after the other.
            if (objectA == objectB)
                return 0;
            if (!objectA)
                return 1;
            if (!objectB)
                return -1;
            return objectA->compare(objectB);
        }
        default:
            return 0;
    }
}

bool CmVariant::isEqual(const CmObject* other) const {
    if (other && other->isOfClass(kClassName, true))
        return equals(*this, *static_cast<const CmVariant*>(other));
    return CmObject::isEqual(other);
}

int32 CmVariant::compare(const CmObject* other) const {
    if (other && other->isOfClass(kClassName, true))
        return compareValues(*this, *static_cast<const CmVariant*>(other));
    return CmObject::compare(other);
}

// --- Control values -------------------------------------------------------------

void CmVariant::applyTo(UValue* target) const {
    if (!target || !valueSetter)
        return;
    switch (kind()) {
        case kFloat:
            // Both forms are passed because the setter, not this method, decides by the target
            // which one it uses. The integer form stops at the int32 limits, so 3e9 arrives as
            // 2147483647.
            valueSetter(target, kSetFloat, static_cast<float>(value.floatValue),
                        truncated<int32>(value.floatValue), nullptr);
            return;
        case kInteger:
            // Unlike the double above, an integer is cut to its low 32 bits and not held at the
            // limit: 4294967301, which is 2^32 + 5, arrives as 5.
            valueSetter(target, kSetInteger, 0, static_cast<int32>(value.intValue), nullptr);
            return;
        case kString16:
            valueSetter(target, kSetText, 0, 0, value.string16 ? value.string16 : u"");
            return;
        default:
            break;
    }
    // An 8-bit text widened, anything else as its text.
    String text(u"");
    // For an empty variant, or an object with no text form, toString leaves the text alone, so the
    // setter gets the empty text prepared above.
    if (kind() == kString8)
        text.assignText8(value.string8 ? value.string8 : "");
    else
        toString(text);
    valueSetter(target, kSetText, 0, 0, text.chars16());
}

// --- Attribute form -------------------------------------------------------------

bool CmVariant::saveAttributes(FAttributes& attributes) {
    // The word goes out with its owned flag, so an owned 8-bit text writes 40 and a borrowed one
    // 8. The flag says nothing about ownership after loading, which loadAttributes settles anew
    // for texts and objects.
    attributes.setInt64(kTypeKey, type);
    switch (kind()) {
        case kFloat:
            attributes.setFloat(kFloatKey, value.floatValue);
            break;
        case kString8:
            attributes.setString8(kTextKey, value.string8, true);
            break;
        case kString16:
            attributes.setString16(kTextKey, value.string16, true);
            break;
        case kObject:
            attributes.setOptionalObject(kObjectKey, value.object, FAttributes::kBorrow);
            break;
        default:
            attributes.setInt64(kIntegerKey, value.intValue);
            break;
    }
    return true;
}

bool CmVariant::loadAttributes(FAttributes& attributes) {
    clear();
    int16 word = 0;
    if (!attributes.getInt16(kTypeKey, word))
        return false;
    type = static_cast<uint16>(word);
    switch (kind()) {
        case kFloat:
            attributes.getFloat64(kFloatKey, value.floatValue);
            break;
        case kString8:
            // The stored word may carry the owned flag, while the pointer fetched next belongs to
            // the attributes. Reduced to the bare kind, the type tells makeOwned to copy the text;
            // with the flag left in, it would skip the copy and clear would delete an array that
            // is not the variant's.
            type = kString8;
            value.string8 = const_cast<char*>(attributes.getString8(kTextKey));
            makeOwned();
            break;
        case kString16:
            type = kString16;
            value.string16 = const_cast<char16*>(attributes.getString16(kTextKey));
            makeOwned();
            break;
        case kObject:
            value.object = attributes.getObject(kObjectKey, nullptr);
            // The reference that comes with the loaded object is treated as the variant's own, so
            // clear drops it, whatever flag was stored.
            type |= kOwned;
            break;
        default:
            attributes.getInt64(kIntegerKey, value.intValue);
            break;
    }
    return true;
}

}  // namespace Kestrovan
