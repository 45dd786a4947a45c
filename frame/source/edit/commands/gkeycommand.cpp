// GKeyCommand: a key binding and its order.
#include "edit/commands/gkeycommand.h"

#include <cwctype>
#include <string>

#include "base/fstreamer.h"
#include "containers/farchive.h"
#include "containers/fstream.h"

namespace Kestrovan {

// Ties a key to a command's category and name, and stores that binding in a compact binary record.
// The key is kept twice: as a readable key and as a normalised number for comparing keys. Whatever
// sets the key must set the number too, as the constructor and load do. Equality and order look at
// the texts alone, so two bindings of one command with different keys count as equal.
MetaClass GKeyCommand::metaClass("GKeyCommand", &GKeyCommand::create, nullptr,
                                 &CmObject::metaClass);

GKeyCommand::GKeyCommand(const char* category, const char* name, const UKeyCode& key)
    : key(key), normalized(normalizedValue(key)) {
    // Inside the constructor the plain name means the parameter, so only the member changes. Given
    // 'S', the member keeps 's' while the normalised value was already computed from 'S'.
    if (std::iswupper(wint_t(key.character)))
        this->key.character = toLowerChar16(key.character);
    this->category.assignText8(category ? category : "");
    this->name.assignText8(name ? name : "");
}

GKeyCommand::GKeyCommand(const GKeyCommand& other)
    : CmObject(),
      key(other.key),
      normalized(other.normalized),
      category(other.category),
      name(other.name) {}

FObject* GKeyCommand::create() {
    return new GKeyCommand;
}

int32 GKeyCommand::normalizedValue(const UKeyCode& key) {
    UKeyCode copy = key;
    copy.normalize();
    return int32(copy.toInt());
}

bool GKeyCommand::isCommand(const ConstString& otherCategory, const ConstString& otherName) const {
    return category.compareFrom(0, otherCategory) == 0 && name.compareFrom(0, otherName) == 0;
}

bool GKeyCommand::isEqual(const CmObject* other) const {
    if (!other || !other->isOfClass(kClassName, true))
        return false;
    auto* binding = static_cast<const GKeyCommand*>(other);
    return isCommand(binding->category, binding->name);
}

int32 GKeyCommand::compare(const CmObject* other) const {
    if (!other || !other->isOfClass(kClassName, true))
        return CmObject::compare(other);
    auto* binding = static_cast<const GKeyCommand*>(other);
    int32 order = category.compareFrom(0, binding->category);
    if (order == 0)
        order = name.compareFrom(0, binding->name);
    // The text comparison may give any positive or negative number; callers get just -1, 0 or 1.
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

bool GKeyCommand::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    // Nothing the reader would refuse is written.
    for (const FString* text : {&category, &name})
        if (text->length() + 1 > FString::kMaxStreamCount)
            return false;
    if (!stream || !category.writeToArchive(archive) || !name.writeToArchive(archive))
        return false;
    uint8 bytes[3];
    // A character above 255 needs two bytes and takes the place of the virtual key, which then
    // loads as 0. Character 0x20AC with modifiers 1 is written as AC 20 81; load sees the 0x80
    // bit, joins 0x20 and 0xAC, and masks the modifiers back to 1.
    if (key.character > 255) {
        bytes[0] = uint8(key.character & 0xFF);
        bytes[1] = uint8(key.character >> 8);
        bytes[2] = uint8(key.modifiers | 0x80);
    } else {
        bytes[0] = uint8(key.character);
        bytes[1] = key.virtualKey;
        bytes[2] = key.modifiers;
    }
    for (uint8 byte : bytes)
        if (!stream->writeByte(byte))
            return false;
    return archive.getError() == 0;
}

bool GKeyCommand::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !category.readFromArchive(archive) || !name.readFromArchive(archive))
        return false;
    // Bindings hold 8-bit texts (a marked UTF-8 text is narrowed now, so that
    // its place in the sorted table never changes later).
    category.narrow(0);
    name.narrow(0);
    uint8 bytes[3];
    for (uint8& byte : bytes)
        if (!stream->readByte(byte))
            return false;
    if (bytes[2] & 0x80)
        key = UKeyCode(char16(bytes[1] << 8 | bytes[0]), 0, uint8(bytes[2] & 0x7F));
    else
        key = UKeyCode(bytes[0], bytes[1], bytes[2]);
    // The normalised value is not part of the record, so it has to be rebuilt from the key just
    // read.
    normalized = normalizedValue(key);
    return archive.getError() == 0;
}

}  // namespace Kestrovan
