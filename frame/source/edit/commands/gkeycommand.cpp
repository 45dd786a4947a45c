// GKeyCommand: a key binding and its order.
#include "edit/commands/gkeycommand.h"

#include <cwctype>
#include <string>

#include "base/fstreamer.h"
#include "storage/farchive.h"
#include "storage/fstream.h"

namespace Kestrovan {

MetaClass GKeyCommand::metaClass("GKeyCommand", &GKeyCommand::create, nullptr,
                                 &CmObject::metaClass);

GKeyCommand::GKeyCommand(const char* category, const char* name, const UKeyCode& key)
    : key(key), normalized(normalizedValue(key)) {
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
    normalized = normalizedValue(key);
    return archive.getError() == 0;
}

UKeyCode GKeyCommand::parseKeyText(const char16* text) {
    UKeyCode key;
    std::u16string whole(text ? text : u"");
    if (whole.empty())
        return key;
    static const struct {
        const char16* name;
        uint8 bit;
    } modifierNames[] = {{u"Shift", UKeyCode::kShift},     {u"Alt", UKeyCode::kOption},
                         {u"Option", UKeyCode::kOption},   {u"Ctrl", UKeyCode::kCommand},
                         {u"Command", UKeyCode::kCommand}, {u"Meta", UKeyCode::kControl},
                         {u"Control", UKeyCode::kControl}};
    for (const auto& modifier : modifierNames)
        if (whole.find(modifier.name) != std::u16string::npos)
            key.modifiers |= modifier.bit;
    std::u16string keyText = whole;
    if (key.modifiers != 0) {
        size_t plus = whole.rfind(u'+');
        if (plus == std::u16string::npos)
            key.modifiers = 0;
        else {
            // "Command++": the key itself is the "+".
            if (plus == whole.size() - 1 && plus > 0) {
                size_t before = whole.rfind(u'+', plus - 1);
                plus = before == std::u16string::npos ? plus : before;
            }
            keyText = whole.substr(plus + 1);
        }
    }
    for (uint8 code = 1; code <= 67; code++) {
        const char* name = UKeyCode::getKeyName(code);
        if (keyText.size() == std::char_traits<char>::length(name) &&
            std::equal(keyText.begin(), keyText.end(), name,
                       [](char16 a, char b) { return a == char16(uint8(b)); })) {
            key.virtualKey = code;
            return key;
        }
    }
    if (!keyText.empty()) {
        key.character = keyText[0];
        char16 upper = toUpperChar16(key.character);
        if ((upper >= u'0' && upper <= u'9') || (upper >= u'A' && upper <= u'Z'))
            key.virtualKey = uint8(upper + 80);
    }
    return key;
}

}  // namespace Kestrovan
