/*
 * Moves the fields of display, list and editor nodes between their members and two outside forms,
 * XML attributes and a binary stream. Each override lets FViewNode handle the common part first
 * and then adds its own fields, so those follow the common ones in the stream. The binary form
 * carries no field names here, so the read and write of a class must keep the same order and
 * types. The stream functions stop at the first failure, which leaves the fields read before it
 * already changed. Style words pass through the shared helpers at the top, which pair a StyleWord
 * table with a flag field. Some fields travel in XML only and do not come back from a stream.
 */
#include "gui/descriptions/fdisplaynodes.h"

#include "base/fstreamer.h"
#include "gui/descriptions/fstylewords.h"
#include "gui/descriptions/fxmlattributes.h"
#include "gui/graphics/ucolor.h"

namespace Kestrovan {

namespace {

// Keeps the low 32 bits of the parsed flags. The list box has a 64-bit style and therefore calls
// parseStyleFlags itself.
uint32 allWords(CmContainer* attributes, const StyleWord* table) {
    return static_cast<uint32>(parseStyleFlags(getXmlAttribute(attributes, "style"), table));
}

// Hands the flags over as a high and a low half: 0x0000000200000001 becomes 2 and 1. For callers
// with a 32-bit field the high half is 0.
String wordsOf(uint64 flags, const StyleWord* table) {
    return styleFlagsToWords(static_cast<uint32>(flags >> 32), static_cast<uint32>(flags), table);
}

// The value 1 is what the readers pass to parseJustification as the fallback, so it is written as
// an empty attribute. The value 0 has no bit set that a table lookup could name, so it needs its
// own word.
String justificationText(uint32 just) {
    if (just == 1)
        return String("");
    if (just == 0)
        return String("center");
    return wordsOf(just, StyleWords::justification);
}

// The background colour attribute and binary parts of the editors.
void readBackground(CmContainer* attributes, FHeldColor& held) {
    UColor color;
    // When no colour is obtained from the attribute, the held one stays as it was.
    if (getXmlColorAttribute(attributes, "bgcolor", color))
        held.set(color);
}

// Without a colour the attribute is set to an empty value, which the XML writer is told to skip,
// so no "bgcolor" appears in the file.
void writeBackground(CmContainer* attributes, const FHeldColor& held) {
    if (held.get())
        setXmlColorAttribute(attributes, "bgcolor", *held.get());
    else
        setXmlAttribute(attributes, "bgcolor", "");
}

// Reads the style, then an int32 marker, then a colour if the marker is not 0. A marker of 0
// leaves the held colour alone, so a fresh node stays without one. The colour goes into a local
// first, so a failed read never replaces the held one.
bool readStyleAndBackground(FStreamer& streamer, uint32& style, FHeldColor& held) {
    int32 present = 0;
    if (!streamer.readUInt32(style) || !streamer.readInt32(present))
        return false;
    if (present == 0)
        return true;
    UColor color;
    if (!readTagColor(streamer, color))
        return false;
    held.set(color);
    return true;
}

// Mirror of readStyleAndBackground: without a colour the record ends after the 0 marker. Both
// editor nodes use this layout, so a change here changes the stream of both.
bool writeStyleAndBackground(FStreamer& streamer, uint32 style, const FHeldColor& held) {
    if (!streamer.writeUInt32(style) || !streamer.writeInt32(held.get() ? 1 : 0))
        return false;
    return !held.get() || writeTagColor(streamer, *held.get());
}

}  // namespace

// Gives up this holder's reference instead of deleting the colour, since UColor is reference
// counted.
FHeldColor::~FHeldColor() {
    if (color)
        color->dropReference();
}

// The copy is made before the old colour is released, so the argument may be the held colour
// itself. A pointer taken from get() earlier may no longer be valid afterwards unless its user
// holds a reference.
void FHeldColor::set(const UColor& value) {
    auto* made = new UColor(value);
    if (color)
        color->dropReference();
    color = made;
}

// --- 'image' ----------------------------------------------------------------------

void FImageNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    setXmlText(bitmap, getXmlAttribute(attributes, "bitmap"));
    setXmlText(collection, getXmlAttribute(attributes, "collection"));
    style = allWords(attributes, StyleWords::backgroundStyle);
    getXmlRectAttribute(attributes, "margins", margins);
}

// Empty strings are set as well; the skipping of empty values is left to the XML writer.
void FImageNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "bitmap", bitmap);
    setXmlAttribute(attributes, "collection", collection);
    setXmlAttribute(attributes, "style", wordsOf(style, StyleWords::backgroundStyle));
    setXmlRectAttribute(attributes, "margins", margins);
}

// If the margins cannot be read, for example, style already has its new value while bitmap still
// has the old one. A node whose read returned false is thus only partly filled.
bool FImageNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && streamer.readUInt32(style) &&
           readTagRect(streamer, margins) && readTagString(streamer, bitmap);
}

bool FImageNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && streamer.writeUInt32(style) &&
           writeTagRect(streamer, margins) && writeTagString(streamer, bitmap);
}

// --- 'label' ----------------------------------------------------------------------

void FLabelNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    // The fallback 1 matches the value that justificationText writes as empty, so a default label
    // comes back unchanged.
    just = parseJustification(getXmlAttribute(attributes, "just"), 1);
    style = allWords(attributes, StyleWords::labelStyle);
}

void FLabelNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "just", justificationText(just));
    setXmlAttribute(attributes, "style", wordsOf(style, StyleWords::labelStyle));
}

bool FLabelNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && streamer.readUInt32(style) && streamer.readUInt32(just);
}

bool FLabelNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && streamer.writeUInt32(style) && streamer.writeUInt32(just);
}

// --- 'textview' -------------------------------------------------------------------

void FTextViewNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    just = parseJustification(getXmlAttribute(attributes, "just"), 1);
    // The style bits are added after the justification was assigned; the other way round the
    // assignment would wipe them. A justification of 1 and a style of 0x100 would give 0x101.
    just |= allWords(attributes, StyleWords::textViewStyle);
    getXmlNumberAttribute(attributes, "maxwidth", maxwidth);
}

void FTextViewNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "just", justificationText(just));
    // The same field is looked up in both tables, so the two must not share bits; otherwise a
    // style could turn up as a justification word, or the reverse.
    String words = wordsOf(just, StyleWords::textViewStyle);
    if (!words.isEmpty())
        setXmlAttribute(attributes, "style", words);
    // Both 0 and the initial -1 mean that no width is written.
    if (maxwidth > 0)
        setXmlIntAttribute(attributes, "maxwidth", maxwidth);
}

// One uint32 restores justification and style together, since both live in just.
bool FTextViewNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && streamer.readUInt32(just);
}

bool FTextViewNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && streamer.writeUInt32(just);
}

// --- 'bitmapscale' ----------------------------------------------------------------

void FBitmapScaleNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    setXmlText(maximum, getXmlAttribute(attributes, "maximum"));
    setXmlText(bitmap, getXmlAttribute(attributes, "bitmap"));
    setXmlText(background, getXmlAttribute(attributes, "background"));
    style = allWords(attributes, StyleWords::bitmapScaleStyle);
    getXmlNumberAttribute(attributes, "segmentsize", segmentsize);
    getXmlPointAttribute(attributes, "offset", offset);
}

void FBitmapScaleNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "maximum", maximum);
    setXmlAttribute(attributes, "bitmap", bitmap);
    setXmlAttribute(attributes, "background", background);
    setXmlAttribute(attributes, "style", wordsOf(style, StyleWords::bitmapScaleStyle));
    setXmlIntAttribute(attributes, "segmentsize", segmentsize);
    setXmlPointAttribute(attributes, "offset", offset);
}

// The three strings stand next to each other and have the same type, so swapping two of them on
// one side would not fail but silently exchange their values. Any change of order has to be made
// in write too.
bool FBitmapScaleNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && streamer.readUInt32(style) &&
           streamer.readInt32(segmentsize) && readTagString(streamer, maximum) &&
           readTagString(streamer, bitmap) && readTagString(streamer, background) &&
           readTagPoint(streamer, offset);
}

bool FBitmapScaleNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && streamer.writeUInt32(style) &&
           streamer.writeInt32(segmentsize) && writeTagString(streamer, maximum) &&
           writeTagString(streamer, bitmap) && writeTagString(streamer, background) &&
           writeTagPoint(streamer, offset);
}

// --- 'bitmapdisplay' --------------------------------------------------------------

void FBitmapDisplayNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    setXmlText(bitmap, getXmlAttribute(attributes, "bitmap"));
    style = allWords(attributes, StyleWords::bitmapDisplayStyle);
}

void FBitmapDisplayNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "bitmap", bitmap);
    setXmlAttribute(attributes, "style", wordsOf(style, StyleWords::bitmapDisplayStyle));
}

// The bitmap comes before the style here, the reverse of the image node, so the two layouts cannot
// be exchanged.
bool FBitmapDisplayNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && readTagString(streamer, bitmap) &&
           streamer.readUInt32(style);
}

bool FBitmapDisplayNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && writeTagString(streamer, bitmap) &&
           streamer.writeUInt32(style);
}

// --- 'listbox', 'matrix' ----------------------------------------------------------

void FListBoxNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    const char* text = getXmlAttribute(attributes, "style");
    // Both tables are applied to the same text and their flags merged. The result is added to the
    // bits already in style, so reading attributes into a used node keeps its earlier flags; a
    // fresh node starts from 0.
    style |= static_cast<uint64>(parseStyleFlags(text, StyleWords::scrollViewStyle) |
                                 parseStyleFlags(text, StyleWords::listBoxStyle));
}

void FListBoxNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    String words = wordsOf(style, StyleWords::scrollViewStyle);
    String listWords = wordsOf(style, StyleWords::listBoxStyle);
    // The separator goes in only between two non-empty parts: "a" and "b" give "a|b", while an
    // empty first part gives just "b".
    if (!words.isEmpty() && !listWords.isEmpty())
        words.appendText8("|");
    words.appendString(listWords);
    setXmlAttribute(attributes, "style", words);
}

bool FListBoxNode::read(FStreamer& streamer) {
    // Read into a local so that a failure leaves style untouched. On success the assignment
    // replaces all 64 bits and sets the upper half to 0.
    uint32 low = 0;
    if (!FViewNode::read(streamer) || !streamer.readUInt32(low))
        return false;
    style = low;
    return true;
}

// The cast drops the upper half: 0x0000000200000001 is stored as 1.
bool FListBoxNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && streamer.writeUInt32(static_cast<uint32>(style));
}

// --- 'progressbar' ----------------------------------------------------------------

void FProgressBarNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    style = allWords(attributes, StyleWords::progressBarStyle);
}

// The class overrides no stream functions, so this attribute is the only place where the style
// leaves the node.
void FProgressBarNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "style", wordsOf(style, StyleWords::progressBarStyle));
}

// --- 'graphics' -------------------------------------------------------------------

void FGraphicsViewNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    setXmlText(script, getXmlAttribute(attributes, "script"));
}

void FGraphicsViewNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "script", script);
}

bool FGraphicsViewNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && readTagString(streamer, script);
}

bool FGraphicsViewNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && writeTagString(streamer, script);
}

// --- 'a' --------------------------------------------------------------------------

void FLinkViewNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    href = readTitleText(getXmlAttribute(attributes, "href"));
}

// The text set here may be wide, as readTitleText produces it; narrowAttributes turns it into
// UTF-8 before it reaches the XML writer.
void FLinkViewNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "href", href);
}

bool FLinkViewNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && readTagString(streamer, href);
}

bool FLinkViewNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && writeTagString(streamer, href);
}

// --- 'scrolldisplay' --------------------------------------------------------------

void FScrollDisplayNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    setXmlText(bitmapfont, getXmlAttribute(attributes, "bitmapfont"));
    setXmlText(modeval, getXmlAttribute(attributes, "modeval"));
    // These calls always assign, with the last argument as the fallback. A node made in code
    // starts with a rate of 150, but one read from attributes without "rate" gets 0.
    step = getXmlIntAttribute(attributes, "step", 1);
    distance = getXmlIntAttribute(attributes, "distance", 0);
    rate = getXmlIntAttribute(attributes, "rate", 0);
}

void FScrollDisplayNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "bitmapfont", bitmapfont);
    setXmlAttribute(attributes, "modeval", modeval);
    // The three numbers are set even at their fallback values, so the written XML states them
    // explicitly.
    setXmlIntAttribute(attributes, "step", step);
    setXmlIntAttribute(attributes, "distance", distance);
    setXmlIntAttribute(attributes, "rate", rate);
}

// Three int32 values in a row: a changed order on one side would still read without an error but
// mix up step, distance and rate.
bool FScrollDisplayNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && streamer.readInt32(step) && streamer.readInt32(distance) &&
           streamer.readInt32(rate) && readTagString(streamer, modeval);
}

bool FScrollDisplayNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && streamer.writeInt32(step) &&
           streamer.writeInt32(distance) && streamer.writeInt32(rate) &&
           writeTagString(streamer, modeval);
}

// --- 'texteditor', 'pathselector' -------------------------------------------------

void FTextEditorNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    style = allWords(attributes, StyleWords::textEditorStyle);
    readBackground(attributes, bgcolor);
}

// An editor without a background colour still passes through writeBackground, which sets the empty
// value.
void FTextEditorNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "style", wordsOf(style, StyleWords::textEditorStyle));
    writeBackground(attributes, bgcolor);
}

// The fields after the common part are left to the shared helper, so this record has the same
// layout as that of the path selector.
bool FTextEditorNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && readStyleAndBackground(streamer, style, bgcolor);
}

bool FTextEditorNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && writeStyleAndBackground(streamer, style, bgcolor);
}

void FPathSelectorNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    // Apart from its own word table, this node is handled exactly like the text editor; the table
    // decides which words "style" may hold.
    style = allWords(attributes, StyleWords::pathSelectorStyle);
    readBackground(attributes, bgcolor);
}

void FPathSelectorNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "style", wordsOf(style, StyleWords::pathSelectorStyle));
    writeBackground(attributes, bgcolor);
}

bool FPathSelectorNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && readStyleAndBackground(streamer, style, bgcolor);
}

// A colour read from XML is stored here with marker 1, and a node without one stores 0.
bool FPathSelectorNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && writeStyleAndBackground(streamer, style, bgcolor);
}

}  // namespace Kestrovan
