/*
 * Moves node fields between XML attributes, the binary stream and memory, and hands out the
 * sections of a skin. An attribute that is missing empties the field read here, so nothing of an
 * earlier text stays behind. FInfoNode lets its base class go first when reading and when writing,
 * which keeps "value" last in the stream both ways.
 */
#include "gui/descriptions/fstructurenodes.h"

#include "gui/descriptions/fxmlattributes.h"

namespace Kestrovan {

namespace {

void assignAttribute(String& field, CmContainer* attributes, const char* key) {
    const char* text = getXmlAttribute(attributes, key);
    field.assignText8(text ? text : "");
}

}  // namespace

void FCommentNode::readAttributes(CmContainer* attributes) {
    assignAttribute(name, attributes, "comment");
}

void FCommentNode::writeAttributes(CmContainer* attributes) {
    setXmlAttribute(attributes, "comment", name);
}

void FInfoNode::readAttributes(CmContainer* attributes) {
    FTagNode::readAttributes(attributes);
    assignAttribute(value, attributes, "value");
}

void FInfoNode::writeAttributes(CmContainer* attributes) {
    FTagNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "value", value);
}

bool FInfoNode::read(FStreamer& streamer) {
    return FTagNode::read(streamer) && readTagString(streamer, value);
}

bool FInfoNode::write(FStreamer& streamer) {
    return FTagNode::write(streamer) && writeTagString(streamer, value);
}

void FIncludeNode::readAttributes(CmContainer* attributes) {
    const char* file = getXmlAttribute(attributes, "file");
    name.assignText8(file ? file : "");
    // The separators are replaced by a 16-bit search, so the UTF-8 text has to be widened first.
    name.widen(65001);
    name.replaceOccurrences16(u"\\", u"/", true);
    assignAttribute(condition, attributes, "condition");
}

void FIncludeNode::writeAttributes(CmContainer* attributes) {
    // Works on a copy, so that name keeps its "/" form.
    String file(name);
    file.widen(0);
    file.replaceOccurrences16(u"/", u"\\", true);
    file.narrow(65001);
    setXmlAttribute(attributes, "file", file);
    setXmlAttribute(attributes, "condition", condition);
}

FTagNode* FSkinNode::peekSection(int32 tagId) const {
    FTagNode* const caches[] = {header, resources, scheme, templates, scripts, definitions};
    for (FTagNode* cached : caches)
        if (cached && cached->getTagId() == tagId)
            return cached;
    for (FTagNode* child : children)
        if (child->getTagId() == tagId)
            return child;
    return nullptr;
}

FTagNode* FSkinNode::section(FTagNode*& cache, int32 tagId) {
    if (cache)
        return cache;
    // A section that is already a child is adopted before a new one is made, which avoids a second
    // section of the same tag.
    for (FTagNode* child : children)
        if (child->getTagId() == tagId)
            return cache = child;
    cache = createByTagId(tagId);
    addChild(cache);
    return cache;
}

void FSkinNode::replaceSection(FTagNode*& cache, FTagNode* node) {
    // The cached node passed again must be left alone, or it would be deleted and then added back.
    if (!node || node == cache)
        return;
    if (cache) {
        removeChild(cache);
        delete cache;
    }
    cache = node;
    addChild(node);
}

}  // namespace Kestrovan
