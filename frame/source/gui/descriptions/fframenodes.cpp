/*
 * Moves template and frame nodes between three forms: XML attributes, a binary stream and the
 * typed fields of the node. On the XML side each style text is parsed through a word table into
 * flag bits, and the writer turns the bits back into words through the same table. The binary form
 * is a plain sequence without field names, so each read and write pair has to handle the same
 * fields in the same order. Both classes hand part of the work to their base class, whose data
 * comes first in the stream. A template also shares ownership of a window shape through a
 * reference count.
 */
#include "gui/descriptions/fframenodes.h"

#include "base/fstreamer.h"
#include "containers/cmobject.h"
#include "gui/descriptions/fstylewords.h"
#include "gui/descriptions/fxmlattributes.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

// The full combination has a word of its own, so it is tested before the table is asked to spell
// out the flags one by one.
String attachWords(uint32 attach) {
    return attach == FViewNode::kAttachAll ? String("all")
                                           : styleFlagsToWords(0, attach, StyleWords::attach);
}

// The default scheme's margin, which frames take for margin and spacing
// alike (a scheme has no spacing of its own); 0 without a scheme.
int32 defaultMargin() {
    // findMetric is asked for the index whether or not a scheme exists; the scheme pointer is
    // tested only where the metric is fetched. An unknown metric name gives a negative index and
    // so a margin of 0.
    UScheme* scheme = UScheme::mainScheme;
    int32 index = UScheme::findMetric("margin");
    return scheme && index >= 0 ? scheme->getMetric(index) : 0;
}

}  // namespace

// --- FTemplateNode ------------------------------------------------------------

FTemplateNode::~FTemplateNode() {
    // Setting null gives back the reference held on the shape, if there is one.
    setShapeObject(nullptr);
}

// The new reference is taken before the old one is dropped. Setting the object already held takes
// a count of 1 to 2 and back to 1; in the other order it would reach 0 and the object could be
// gone before it is stored.
void FTemplateNode::setShapeObject(CmObject* object) {
    if (object)
        object->addReference();
    if (shapeObject)
        shapeObject->dropReference();
    shapeObject = object;
}

void FTemplateNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    setXmlText(background, getXmlAttribute(attributes, "background"));
    setXmlText(shape, getXmlAttribute(attributes, "shape"));
    setXmlText(scheme, getXmlAttribute(attributes, "scheme"));
    // The field is one byte, as in the stream, so higher flags are cut off: 0x104 would become
    // 0x04.
    buttons = static_cast<uint8>(
        parseStyleFlags(getXmlAttribute(attributes, "buttons"), StyleWords::templateButtons) &
        0xFF);
    // One text feeds two look-ups, one for the window kind and one for the options. The kind is
    // kept apart in windowKind as well as ORed into style, because writeAttributes looks up the
    // kind word from windowKind alone.
    const char* styleText = getXmlAttribute(attributes, "style");
    windowKind = static_cast<uint32>(parseStyleWord(styleText, StyleWords::windowKind));
    style = windowKind | static_cast<uint32>(parseStyleFlags(styleText, StyleWords::windowOption));
    backgroundStyle = static_cast<uint32>(parseStyleFlags(
        getXmlAttribute(attributes, "background-style"), StyleWords::backgroundStyle));
    viewStyle = static_cast<uint32>(
        parseStyleFlags(getXmlAttribute(attributes, "view-style"), StyleWords::templateViewStyle));
    getXmlRectAttribute(attributes, "sizelimit", sizelimit);
    setXmlText(help, getXmlAttribute(attributes, "help"));
}

void FTemplateNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "background", background);
    setXmlAttribute(attributes, "shape", shape);
    setXmlAttribute(attributes, "scheme", scheme);
    setXmlAttribute(attributes, "buttons",
                    styleFlagsToWords(0, buttons, StyleWords::templateButtons));
    // The kind word comes first, then the options. The "|" goes in only when both parts have text,
    // so a style with just one of them has no stray separator.
    String styleText = styleFlagsToWord(0, windowKind, StyleWords::windowKind);
    String options = styleFlagsToWords(0, style, StyleWords::windowOption);
    if (!styleText.isEmpty() && !options.isEmpty())
        styleText.appendText8("|");
    styleText.appendString(options);
    setXmlAttribute(attributes, "style", styleText);
    setXmlAttribute(attributes, "background-style",
                    styleFlagsToWords(0, backgroundStyle, StyleWords::backgroundStyle));
    setXmlAttribute(attributes, "view-style",
                    styleFlagsToWords(0, viewStyle, StyleWords::templateViewStyle));
    setXmlRectAttribute(attributes, "sizelimit", sizelimit);
    setXmlAttribute(attributes, "help", help);
}

// The chain stops at the first part that fails, leaving the later fields as they were. The order
// has to stay the same as in write, since a changed order would put one field's bytes into
// another.
bool FTemplateNode::read(FStreamer& streamer) {
    if (!FViewNode::read(streamer) || !readTagString(streamer, background) ||
        !readTagString(streamer, shape) || !readTagString(streamer, scheme))
        return false;
    streamer.readByte(buttons);
    streamer.readUInt32(style);
    readTagString(streamer, help);
    return true;
}

bool FTemplateNode::write(FStreamer& streamer) {
    if (!FViewNode::write(streamer) || !writeTagString(streamer, background) ||
        !writeTagString(streamer, shape) || !writeTagString(streamer, scheme))
        return false;
    streamer.writeByte(buttons);
    streamer.writeUInt32(style);
    writeTagString(streamer, help);
    return true;
}

// --- FFrameNode -----------------------------------------------------------------

void FFrameNode::readAttributes(CmContainer* attributes) {
    // The attributes in one pass over the list.
    enum { kName, kData, kWidth, kHeight, kMargin, kSpacing, kAttach, kStyle, kTitle, kCount };
    // The enum and this table must keep the same order: texts is filled by position in kNames and
    // read back by enum value. A new attribute needs an entry at the same place in both, before
    // kCount.
    static const char* const kNames[kCount] = {"name",    "data",   "width", "height", "margin",
                                               "spacing", "attach", "style", "title"};
    const char* texts[kCount];
    getXmlAttributes(attributes, kNames, kCount, texts);
    setXmlText(name, texts[kName]);
    setXmlText(data, texts[kData]);
    parseXmlNumber(texts[kWidth], width);
    parseXmlNumber(texts[kHeight], height);
    // The scheme is asked only when the text gives no number, so a frame with its own margin does
    // not depend on it. Margin and spacing fall back separately: setting one does not change the
    // other.
    if (!parseXmlNumber(texts[kMargin], margin))
        margin = defaultMargin();
    if (!parseXmlNumber(texts[kSpacing], spacing))
        spacing = defaultMargin();
    // Without the attribute the present attachment stays, instead of being replaced by what an
    // empty text would parse to.
    if (texts[kAttach])
        attach = parseAttachment(texts[kAttach]);
    // The two lowest bits are masked out, so flags of 0x7 are stored as 0x4 and a style text
    // cannot turn a row into a column.
    style = static_cast<uint32>(parseStyleFlags(texts[kStyle], StyleWords::frameStyle)) &
            ~kOrientationBits;
    assignTitleText(title, texts[kTitle]);
}

void FFrameNode::writeAttributes(CmContainer* attributes) {
    FTagNode::writeAttributes(attributes);
    setXmlIntAttribute(attributes, "width", width);
    setXmlIntAttribute(attributes, "height", height);
    setXmlIntAttribute(attributes, "margin", margin);
    setXmlIntAttribute(attributes, "spacing", spacing);
    setXmlAttribute(attributes, "attach", attachWords(attach));
    // This changes the node itself, not just the text. It is needed because read stores the style
    // from the stream unmasked, and the field can also be set directly.
    style &= ~kOrientationBits;
    setXmlAttribute(attributes, "style", styleFlagsToWords(0, style, StyleWords::frameStyle));
    setXmlAttribute(attributes, "title", title);
}

// Name and data come from the base class and decide the result. The five numbers follow in the
// order in which write puts them out.
bool FFrameNode::read(FStreamer& streamer) {
    if (!FTagNode::read(streamer))
        return false;
    streamer.readInt32(width);
    streamer.readInt32(height);
    streamer.readInt32(margin);
    streamer.readInt32(spacing);
    streamer.readUInt32(style);
    return true;
}

bool FFrameNode::write(FStreamer& streamer) {
    if (!FTagNode::write(streamer))
        return false;
    streamer.writeInt32(width);
    streamer.writeInt32(height);
    streamer.writeInt32(margin);
    streamer.writeInt32(spacing);
    streamer.writeUInt32(style);
    return true;
}

}  // namespace Kestrovan
