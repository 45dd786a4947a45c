/*
 * Answers questions about a node's 'property' children and moves the logic nodes between XML
 * attributes and their fields. A property keeps its value in the data text, and the typed look-ups
 * go through findProperty to reach that text and then convert it. Several node types skip the base
 * attribute reader because they store another attribute in the name or data. Just the 'define'
 * node has stream methods here; its integer follows the two strings.
 */
#include "gui/descriptions/flogicnodes.h"

#include <cstdlib>
#include <cstring>

#include "base/fstreamer.h"
#include "gui/descriptions/fstylewords.h"
#include "gui/descriptions/fxmlattributes.h"

namespace Kestrovan {

namespace {

// A null name matches every property child. A property with an empty name matches only that null,
// so asking for "" finds nothing.
bool isPropertyNamed(const FTagNode* node, const char* wanted) {
    if (node->getTagId() != FTagNode::kProperty)
        return false;
    if (!wanted)
        return true;
    return !node->name.isEmpty() && node->name.compareFrom(0, ConstString(wanted)) == 0;
}

}  // namespace

// --- property look-ups of every node -----------------------------------------

int32 FTagNode::countProperties(const char* wanted) const {
    // Looks at direct children only, not at deeper levels. With null it counts all properties,
    // whatever their names.
    int32 count = 0;
    for (FTagNode* child : children)
        if (isPropertyNamed(child, wanted))
            count++;
    return count;
}

// The index counts matches, not children: with properties a, b, a, index 1 for "a" gives the third
// child. A null name, a negative index or one past the last match gives null. The result points
// into the child's own data, so it must not be used after that child is gone.
const String* FTagNode::findProperty(const char* wanted, int32 index) const {
    if (!wanted)
        return nullptr;
    int32 seen = 0;
    for (FTagNode* child : children) {
        if (!isPropertyNamed(child, wanted))
            continue;
        if (seen == index)
            return &child->data;
        seen++;
    }
    return nullptr;
}

// The default stands in for a missing property only. A property that is there but has no leading
// digits gives 0, whatever the default is.
int32 FTagNode::getIntProperty(const char* wanted, int32 defaultValue) const {
    const String* value = findProperty(wanted, 0);
    if (!value)
        return defaultValue;
    // The conversion works on a copy, because narrow changes the string it is called on and the
    // child's text must stay as it is.
    String text(*value);
    text.narrow(65001);
    const char* at = text.isEmpty() ? "" : text.chars8();
    // "%lld": white space, an optional sign, then the digits.
    while (*at == ' ' || (*at >= '\t' && *at <= '\r')) at++;
    bool negative = *at == '-';
    if (*at == '-' || *at == '+')
        at++;
    // The number is kept modulo 2^32 at each digit, so long input wraps instead of overflowing:
    // "4294967297" gives 1. A minus sign negates in the same range, so "-1" becomes 0xFFFFFFFF and
    // then -1. Reading stops at the first other character: "12px" gives 12.
    uint64 number = 0;
    for (; *at >= '0' && *at <= '9'; at++)
        number = (number * 10 + static_cast<uint64>(*at - '0')) & 0xFFFFFFFFull;
    if (negative)
        number = (0 - number) & 0xFFFFFFFFull;
    return static_cast<int32>(static_cast<uint32>(number));
}

// As with the integer look-up, the default is for a missing property only; an empty value goes to
// the parser as "".
bool FTagNode::getBoolProperty(const char* wanted, bool defaultValue) const {
    const String* value = findProperty(wanted, 0);
    if (!value)
        return defaultValue;
    String text(*value);
    text.narrow(65001);
    return parseXmlBool(text.isEmpty() ? "" : text.chars8());
}

// --- 'variant', 'set', 'property' ---------------------------------------------

void FVariantNode::readAttributes(CmContainer* attributes) {
    setXmlText(name, getXmlAttribute(attributes, "condition"));
}

void FVariantNode::writeAttributes(CmContainer* attributes) {
    setXmlAttribute(attributes, "condition", name);
}

void FConditionNode::readAttributes(CmContainer* attributes) {
    setXmlText(name, getXmlAttribute(attributes, "condition"));
}

void FConditionNode::writeAttributes(CmContainer* attributes) {
    setXmlAttribute(attributes, "condition", name);
}

// The value goes into data because findProperty hands out a pointer to that field.
void FPropertyNode::readAttributes(CmContainer* attributes) {
    setXmlText(name, getXmlAttribute(attributes, "name"));
    setXmlText(data, getXmlAttribute(attributes, "value"));
}

void FPropertyNode::writeAttributes(CmContainer* attributes) {
    setXmlAttribute(attributes, "name", name);
    setXmlAttribute(attributes, "value", data);
}

// --- 'for' --------------------------------------------------------------------

void FForLoopNode::readAttributes(CmContainer* attributes) {
    // A second read on the same node is not a full reset: a missing step goes back to 1, while a
    // missing range or offset keeps its earlier value.
    setXmlText(name, getXmlAttribute(attributes, "variable"));
    getXmlPointAttribute(attributes, "range", range);
    getXmlPointAttribute(attributes, "offset", offset);
    step = getXmlIntAttribute(attributes, "step", 1);
    setXmlText(condition, getXmlAttribute(attributes, "condition"));
    style = static_cast<uint32>(
        parseStyleFlags(getXmlAttribute(attributes, "style"), StyleWords::forLoopStyle));
}

void FForLoopNode::writeAttributes(CmContainer* attributes) {
    setXmlAttribute(attributes, "variable", name);
    setXmlPointAttribute(attributes, "range", range);
    setXmlPointAttribute(attributes, "offset", offset);
    setXmlIntAttribute(attributes, "step", step);
    setXmlAttribute(attributes, "condition", condition);
}

// --- 'mutable' ------------------------------------------------------------------

void FMutableNode::readAttributes(CmContainer* attributes) {
    // These texts have fields of their own, so the base reader is not called. Here child is the
    // node's text field, not an entry of the list of children.
    setXmlText(variable, getXmlAttribute(attributes, "variable"));
    setXmlText(setting, getXmlAttribute(attributes, "setting"));
    setXmlText(impose, getXmlAttribute(attributes, "impose"));
    setXmlText(condition, getXmlAttribute(attributes, "condition"));
    setXmlText(child, getXmlAttribute(attributes, "child"));
}

void FMutableNode::writeAttributes(CmContainer* attributes) {
    setXmlAttribute(attributes, "variable", variable);
    setXmlAttribute(attributes, "setting", setting);
    setXmlAttribute(attributes, "impose", impose);
    setXmlAttribute(attributes, "condition", condition);
    setXmlAttribute(attributes, "child", child);
}

// --- 'define' -------------------------------------------------------------------

void FDefinitionNode::readAttributes(CmContainer* attributes) {
    FTagNode::readAttributes(attributes);
    value = getXmlIntAttribute(attributes, "value", 0);
}

void FDefinitionNode::writeAttributes(CmContainer* attributes) {
    FTagNode::writeAttributes(attributes);
    setXmlIntAttribute(attributes, "value", value);
}

// The value is read even when a string failed, and this depends on readInt32 standing left of the
// &&. With complete first, a failed string would skip the integer and leave its four bytes unread
// in the stream.
bool FDefinitionNode::read(FStreamer& streamer) {
    bool complete = readTagString(streamer, name) && readTagString(streamer, data);
    return streamer.readInt32(value) && complete;
}

// The integer is written even after a failed string, which mirrors the way read goes on.
bool FDefinitionNode::write(FStreamer& streamer) {
    bool complete = writeTagString(streamer, name) && writeTagString(streamer, data);
    return streamer.writeInt32(value) && complete;
}

}  // namespace Kestrovan
