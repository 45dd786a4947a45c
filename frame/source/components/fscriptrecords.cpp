/*
 * Converts script argument values into C++ numbers, texts and objects, and empties the holders an
 * engine fills. Both integer readings first turn the value into a double through one helper, then
 * truncate and limit it. The 8-bit text and the object lookup hand out borrowed pointers, good
 * only while the argument keeps what they point to.
 */
#include "components/fscriptrecords.h"

#include <cmath>
#include <cstring>

#include "components/fscriptbinding.h"

namespace Kestrovan {

namespace {

// The value as a double, or false for a value that is no number.
bool numberOf(const VariantValue* value, double& number) {
    if (!value)
        return false;
    switch (value->kind()) {
        case VariantValue::kInteger:
            number = static_cast<double>(value->intValue);
            return true;
        case VariantValue::kFloat:
            number = value->floatValue;
            return true;
        default:
            return false;
    }
}

}  // namespace

// The type bits decide who releases: marked text of either width goes to the allocator, or is left
// alone when there is none; a script function is only a handle and is just cleared; the rest goes
// to VariantValue::empty once the mark is off.
void emptyEngineValue(VariantValue& holder, IMemoryAllocator* allocator) {
    uint16 kind =
        static_cast<uint16>(holder.type & ~(VariantValue::kOwner | kScriptEngineAllocated));
    bool text = kind == VariantValue::kString8 || kind == VariantValue::kString16;
    if (text && (holder.type & kScriptEngineAllocated)) {
        if (allocator)
            allocator->free(holder.string8);
        holder.type = VariantValue::kEmpty;
        holder.intValue = 0;
        return;
    }
    if (kind == kScriptFunction) {
        holder.type = VariantValue::kEmpty;
        holder.intValue = 0;
        return;
    }
    holder.type = static_cast<uint16>(holder.type & ~kScriptEngineAllocated);
    holder.empty();
}

void ScriptValue::empty() {
    emptyEngineValue(value, allocator);
}

int32 scriptInt32(const VariantValue* value) {
    double number = 0.0;
    if (!numberOf(value, number) || std::isnan(number))
        return 0;
    number = std::trunc(number);
    // The limits are tested before the cast, because converting an out-of-range double is
    // undefined: 3e9 gives 2147483647, -2.9 gives -2.
    if (number >= 2147483647.0)
        return 2147483647;
    if (number <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int32>(number);
}

bool scriptUInt32(const VariantValue* value, uint32& count) {
    double number = 0.0;
    if (!numberOf(value, number))
        return false;
    // NaN has a number's type, so it succeeds with 0 instead of being refused.
    if (std::isnan(number)) {
        count = 0;
        return true;
    }
    // Negative values pass through int32 to keep their bit pattern: -1.5 becomes -1 and then
    // 0xFFFFFFFF, while -3e9 stops at 0x80000000.
    number = std::trunc(number);
    if (number >= 4294967295.0)
        count = 0xFFFFFFFFu;
    else if (number >= 0.0)
        count = static_cast<uint32>(number);
    else if (number <= -2147483648.0)
        count = 0x80000000u;
    else
        count = static_cast<uint32>(static_cast<int32>(number));
    return true;
}

String scriptText(const VariantValue* value) {
    String text;
    if (value)
        text.setFromValue(*value);
    return text;
}

const char* scriptText8(const VariantValue* value) {
    if (!value || value->kind() != VariantValue::kString8)
        return nullptr;
    return value->string8;
}

IScriptObject* scriptObjectOfClass(const VariantValue* value, const char* className) {
    if (!value || value->kind() != VariantValue::kObject || !value->object)
        return nullptr;
    IScriptObject* object = nullptr;
    if (value->object->getInterface(IScriptObject::iid, reinterpret_cast<void**>(&object)) !=
            kResultOk ||
        !object)
        return nullptr;
    // The interface answered carries a reference; the argument holds the object.
    object->dropReference();
    // The name must match exactly, an object without a class record is refused, and className must
    // not be null.
    const ScriptClassInfo* info = object->getClassInfo();
    if (!info || std::strcmp(info->name, className) != 0)
        return nullptr;
    return object;
}

}  // namespace Kestrovan
