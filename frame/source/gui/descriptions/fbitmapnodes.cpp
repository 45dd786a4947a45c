#include "gui/descriptions/fbitmapnodes.h"

#include "base/fstreamer.h"
#include "containers/cmobject.h"
#include "gui/descriptions/fstylewords.h"
#include "gui/descriptions/fxmlattributes.h"

namespace Kestrovan {

void FResNode::readAttributes(CmContainer* attributes) {
    FTagNode::readAttributes(attributes);
    const char* text = getXmlAttribute(attributes, "path");
    path.assignText8(text ? text : "");
    path.widen(65001);
    path.replaceOccurrences16(u"\\", u"/", true);
}

void FResNode::writeAttributes(CmContainer* attributes) {
    FTagNode::writeAttributes(attributes);
    String text(path);
    text.widen(0);
    text.replaceOccurrences16(u"/", u"\\", true);
    // UTF-8, as it is read, so that every path reads back as it was.
    text.narrow(65001);
    setXmlAttribute(attributes, "path", text);
}

bool FResNode::read(FStreamer& streamer) {
    return FTagNode::read(streamer) && readTagString(streamer, path);
}

bool FResNode::write(FStreamer& streamer) {
    return FTagNode::write(streamer) && writeTagString(streamer, path);
}

FBitmapNode::~FBitmapNode() {
    setBitmapObject(nullptr);
}

void FBitmapNode::setBitmapObject(CmObject* object) {
    if (object)
        object->addReference();
    if (bitmapObject)
        bitmapObject->dropReference();
    bitmapObject = object;
}

void FPresetNode::readAttributes(CmContainer* attributes) {
    FResNode::readAttributes(attributes);
    flags = static_cast<uint32>(
        parseStyleFlags(getXmlAttribute(attributes, "flags"), StyleWords::presetFlags));
}

void FPresetNode::writeAttributes(CmContainer* attributes) {
    FResNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "flags", styleFlagsToWords(0, flags, StyleWords::presetFlags));
}

bool FPresetNode::read(FStreamer& streamer) {
    return FResNode::read(streamer) && streamer.readUInt32(flags);
}

bool FPresetNode::write(FStreamer& streamer) {
    return FResNode::write(streamer) && streamer.writeUInt32(flags);
}

}  // namespace Kestrovan
