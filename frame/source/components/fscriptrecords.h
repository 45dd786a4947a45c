// The records that pass between the framework and a script engine when a
// script class is made available: the class record with its property and
// method tables, the argument block of a method call, and the shared
// conversions of argument values.
#pragma once

#include "base/fstring.h"
#include "base/variantvalue.h"

namespace Kestrovan {

class IScriptObject;
class IScriptRuntime;

// A script function's handle; the handle is in the low 32 bits of intValue.
constexpr uint16 kScriptFunction = 0x200;

// Entry id of the single placeholder of a class without properties or methods.
constexpr uint8 kScriptPlaceholderId = 0x80;

struct ScriptPropertyInfo {
    uint8 id;
    uint8 reserved[3];
    const char* name;  // null for the nameless scheme ranges
    int32 zero;
};

struct ScriptMethodInfo {
    uint8 id;
    uint8 reserved[3];
    const char* name;
    int32 argumentCount;
    int32 zero;
};

struct ScriptArgs;

// Answers a new object's interface with its creation reference, or null.
using ScriptCreateFunction = IScriptObject* (*)(ScriptArgs* arguments);

// Field order as the engine reads it; pointers are the platform's width, so
// only the order and the non-pointer widths are fixed.
struct ScriptClassInfo {
    char name[100];
    ScriptCreateFunction create;
    int32 propertyCount;
    const ScriptPropertyInfo* properties;
    int32 methodCount;
    const ScriptMethodInfo* methods;
};

struct ScriptArgs {
    int32 count;
    VariantValue* values;
    IScriptRuntime* engine;  // the calling engine, or null

    // The argument at index, or null past the end.
    const VariantValue* at(int32 index) const {
        return values && index >= 0 && index < count ? values + index : nullptr;
    }
};

class IMemoryAllocator;

// A result the engine fills: text it flags kScriptEngineAllocated goes back to
// allocator.
struct ScriptValue {
    VariantValue value;
    IMemoryAllocator* allocator = nullptr;

    // Gives engine text back to the allocator, then empties the value.
    void empty();
};

// Empties a holder an engine filled: text flagged kScriptEngineAllocated goes
// back to allocator (never freed here); anything else as VariantValue::empty.
void emptyEngineValue(VariantValue& holder, IMemoryAllocator* allocator);

// An argument read as a number: integers go through double, doubles are
// truncated toward zero and saturate at the 32-bit limits, anything else 0.
int32 scriptInt32(const VariantValue* value);
// The unsigned reading: values from 2^31 up are taken as unsigned up to the
// top of the 32-bit range, negative ones give their truncation's pattern.
// False (and count untouched) for a value that is no number.
bool scriptUInt32(const VariantValue* value, uint32& count);
// An argument read as text (String::setFromValue); empty for other types.
String scriptText(const VariantValue* value);
// The 8-bit text of an argument, or null when it is not 8-bit text.
const char* scriptText8(const VariantValue* value);

// The script object behind an object argument whose class record is named
// className, or null.
IScriptObject* scriptObjectOfClass(const VariantValue* value, const char* className);

}  // namespace Kestrovan
