// GKeyCommand: a key binding and its order.
#include "edit/commands/gkeycommand.h"

#include <cwctype>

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

}  // namespace Kestrovan
