/*
 * Answers a plug-in's questions about one description node. Names and titles go through keep16,
 * attribute and property texts through keep8, and each call stores one more copy, so repeated
 * lookups make the wrapper grow until it is destroyed. The node is held as a plain pointer and
 * must outlive the wrapper; with a null node the getters give empty names, null texts, a count of
 * 0 or the caller's default.
 */
#include "frame/mac/plugin/fviewnodewrapper.h"

#include <cstdlib>
#include <cstring>

#include "containers/cmarray.h"
#include "gui/descriptions/fviewnode.h"
#include "storage/fxmlattribute.h"

namespace Kestrovan {

FViewNodeWrapper::FViewNodeWrapper(FViewNode* node) : node(node) {}

int32 FViewNodeWrapper::getInterface(const FUID& iid, void** obj) {
    if (iid == FUnknown::iid || iid == IViewNode::iid) {
        addReference();
        *obj = static_cast<IViewNode*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// A null text stays null while an empty one becomes "", so callers can tell a missing value from
// an empty one.
const char* FViewNodeWrapper::keep8(const String* text) {
    if (!text)
        return nullptr;
    String narrow(*text);
    narrow.narrow(65001);
    texts8.emplace_back(narrow.isEmpty() ? "" : narrow.chars8());
    return texts8.back().c_str();
}

const char16* FViewNodeWrapper::keep16(const String& text) {
    // Widening happens in the stored element, because the returned pointer refers to that
    // element's own characters.
    String& wide = texts16.emplace_back(text);
    wide.widen(65001);
    return wide.isEmpty() ? u"" : wide.chars16();
}

const char16* FViewNodeWrapper::getName() {
    return node ? keep16(node->name) : u"";
}

const char16* FViewNodeWrapper::getTitle() {
    return node ? keep16(node->title) : u"";
}

const char16* FViewNodeWrapper::getTooltip() {
    return node ? keep16(node->tip) : u"";
}

const char* FViewNodeWrapper::getAttribute(const char* name) {
    if (!node || !name)
        return nullptr;
    CmArray attributes(0, 10);
    // The array owns the attributes that the node writes into it and frees them on return, which
    // is why a match is copied with keep8 instead of being returned directly.
    attributes.setOwnership(CmContainer::kOwns);
    node->writeAttributes(&attributes);
    for (int32 i = 0; i < attributes.getCount(); i++) {
        auto* attribute = static_cast<FXmlAttribute*>(attributes.at(i));
        String key(attribute->name);
        key.narrow(65001);
        if (!key.isEmpty() && std::strcmp(key.chars8(), name) == 0)
            return keep8(&attribute->value);
    }
    return nullptr;
}

int32 FViewNodeWrapper::getIntAttribute(const char* name, int32 defaultValue) {
    const char* text = getAttribute(name);
    if (!text || !*text)
        return defaultValue;
    const bool hex = *text == '#';
    if (hex)
        text++;
    // Parsing in 64 bits lets "#FFFFFFFF" be read as 4294967295 and then become -1 in 32 bits.
    // Text without digits gives 0, not the default.
    return int32(std::strtoll(text, nullptr, hex ? 16 : 10));
}

int32 FViewNodeWrapper::countProperties() {
    return node ? node->countProperties(nullptr) : 0;
}

const char* FViewNodeWrapper::getPropertyName(int32 index) {
    return node ? keep8(node->getPropertyNameAt(index)) : nullptr;
}

const char* FViewNodeWrapper::getPropertyValue(int32 index) {
    return node ? keep8(node->getPropertyValueAt(index)) : nullptr;
}

const char* FViewNodeWrapper::getProperty(const char* name) {
    return node && name ? keep8(node->findProperty(name, 0)) : nullptr;
}

int32 FViewNodeWrapper::getIntProperty(const char* name, int32 defaultValue) {
    return node && name ? node->getIntProperty(name, defaultValue) : defaultValue;
}

bool FViewNodeWrapper::getBoolProperty(const char* name, bool defaultValue) {
    const char* text = getProperty(name);
    if (!text)
        return defaultValue;
    if (std::strcmp(text, "true") == 0)
        return true;
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    // The whole text must be the number: "1" and "01" are true, while "1x", "2" and an empty value
    // are false. The default is used just for a missing property.
    return end != text && *end == 0 && number == 1;
}

}  // namespace Kestrovan
