/*
 * Carries the attributes of text display elements between XML attribute lists, node fields and
 * binary streams. A derived class calls its base first, then reads the same "style" text with its
 * own word table and ORs the bits into the shared style field. Writing goes the same way, with the
 * derived words appended to what the base wrote. The order matters, because the base assigns both
 * the field and the attribute anew. In the binary form the style is one number, so the edit, value
 * box, option menu and toggle nodes need no stream code of their own.
 */
#include "gui/descriptions/ftextdisplaynodes.h"

#include <cstring>

#include "base/fstreamer.h"
#include "gui/descriptions/fstylewords.h"
#include "gui/descriptions/fxmlattributes.h"

namespace Kestrovan {

namespace {

// Gives the bits of one table. The callers OR them in, because words for the base class and for
// the derived class stand side by side in one "style" text.
uint32 flagsOf(CmContainer* attributes, const StyleWord* table) {
    return static_cast<uint32>(parseStyleFlags(getXmlAttribute(attributes, "style"), table));
}

// Works on a copy, since narrowing changes a string in place. Without words the attribute keeps
// its text: appendXmlAttribute puts the "|" in when both sides have text.
void appendWords(CmContainer* attributes, const String& words) {
    String text(words);
    text.narrow(0);
    appendXmlAttribute(attributes, "style", text.isEmpty() ? "" : text.chars8(), '|');
}

}  // namespace

// --- 'text' -----------------------------------------------------------------------

void FTextDisplayNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    enum { kStyle, kJust, kBgcolor, kDisplaywidth, kUnits, kCount };
    static const char* const kNames[kCount] = {"style", "just", "bgcolor", "displaywidth", "units"};
    const char* texts[kCount];
    getXmlAttributes(attributes, kNames, kCount, texts);
    // Assigned, not ORed, so that bits of an earlier read are dropped. Derived classes must
    // therefore add theirs after this call.
    style = parseTextStyle(texts[kStyle]);
    just = parseJustification(texts[kJust], getDefaultJustification());
    setXmlText(bgcolor, texts[kBgcolor]);
    parseXmlNumber(texts[kDisplaywidth], displaywidth);
    setXmlText(units, texts[kUnits]);
}

void FTextDisplayNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "style", styleFlagsToWords(0, style, StyleWords::textDisplay));
    String justText("");
    // The default is written as an empty text, which reads back as the default. Zero has no flag
    // that could become a word, hence "center": an option menu, whose default is 1, needs it to
    // keep a just of 0.
    if (just != getDefaultJustification())
        justText =
            just == 0 ? String("center") : styleFlagsToWords(0, just, StyleWords::justification);
    setXmlAttribute(attributes, "just", justText);
    setXmlAttribute(attributes, "bgcolor", bgcolor);
    setXmlIntAttribute(attributes, "displaywidth", displaywidth);
    setXmlAttribute(attributes, "units", units);
}

bool FTextDisplayNode::read(FStreamer& streamer) {
    // The order is the stream format and must match write. The chain stops at the first failure,
    // when earlier fields may already be replaced.
    return FViewNode::read(streamer) && streamer.readUInt32(style) && streamer.readUInt32(just) &&
           streamer.readInt32(displaywidth) && readTagString(streamer, units);
}

bool FTextDisplayNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && streamer.writeUInt32(style) &&
           streamer.writeUInt32(just) && streamer.writeInt32(displaywidth) &&
           writeTagString(streamer, units);
}

// --- 'edit', 'valuebox' -----------------------------------------------------------

void FEditNode::readAttributes(CmContainer* attributes) {
    FTextDisplayNode::readAttributes(attributes);
    style |= flagsOf(attributes, StyleWords::edit);
}

void FEditNode::writeAttributes(CmContainer* attributes) {
    FTextDisplayNode::writeAttributes(attributes);
    appendWords(attributes, styleFlagsToWords(0, style, StyleWords::edit));
}

void FValueBoxNode::readAttributes(CmContainer* attributes) {
    FEditNode::readAttributes(attributes);
    style |= flagsOf(attributes, StyleWords::valueBox);
}

void FValueBoxNode::writeAttributes(CmContainer* attributes) {
    FEditNode::writeAttributes(attributes);
    appendWords(attributes, styleFlagsToWords(0, style, StyleWords::valueBox));
}

// --- 'optmenu' --------------------------------------------------------------------

void FOptionMenuNode::readAttributes(CmContainer* attributes) {
    FTextDisplayNode::readAttributes(attributes);
    style |= flagsOf(attributes, StyleWords::optionMenuStyle);
    const char* text = getXmlAttribute(attributes, "style");
    // A missing style pops down. A style containing these letters, as "nopopdown" does, leaves the
    // bit as the word table set it.
    if (!text || !std::strstr(text, "popdown"))
        style |= kPopDown;
    // Cleared on failure, so that a second read does not keep the rectangle of the first.
    if (!getXmlSizeRectAttribute(attributes, "popup-size", popupSize))
        popupSize = Rect();
}

void FOptionMenuNode::writeAttributes(CmContainer* attributes) {
    FTextDisplayNode::writeAttributes(attributes);
    appendWords(attributes, styleFlagsToWords(0, style, StyleWords::optionMenuStyle));
    setXmlSizeRectAttribute(attributes, "popup-size", popupSize);
}

// --- 'opttoggle' ------------------------------------------------------------------

void FOptionToggleNode::readAttributes(CmContainer* attributes) {
    FTextDisplayNode::readAttributes(attributes);
    style |= flagsOf(attributes, StyleWords::optionToggleStyle);
}

void FOptionToggleNode::writeAttributes(CmContainer* attributes) {
    FTextDisplayNode::writeAttributes(attributes);
    appendWords(attributes, styleFlagsToWords(0, style, StyleWords::optionToggleStyle));
}

// --- 'bitmaptext' -----------------------------------------------------------------

void FBitmapTextDisplayNode::readAttributes(CmContainer* attributes) {
    FTextDisplayNode::readAttributes(attributes);
    // The rotation is one choice out of several words, so parseStyleWord is used here instead of
    // the flag parser.
    style |= static_cast<uint32>(
        parseStyleWord(getXmlAttribute(attributes, "style"), StyleWords::bitmapTextRotation));
    setXmlText(bitmapfont, getXmlAttribute(attributes, "bitmapfont"));
}

void FBitmapTextDisplayNode::writeAttributes(CmContainer* attributes) {
    FTextDisplayNode::writeAttributes(attributes);
    // The mask keeps the other style bits out of the choice. 0x78000 covers the four bits 0x8000,
    // 0x10000, 0x20000 and 0x40000.
    appendWords(attributes,
                styleFlagsToWord(0, style & kRotationMask, StyleWords::bitmapTextRotation));
    setXmlAttribute(attributes, "bitmapfont", bitmapfont);
}

bool FBitmapTextDisplayNode::read(FStreamer& streamer) {
    return FTextDisplayNode::read(streamer) && readTagString(streamer, bitmapfont);
}

bool FBitmapTextDisplayNode::write(FStreamer& streamer) {
    return FTextDisplayNode::write(streamer) && writeTagString(streamer, bitmapfont);
}

}  // namespace Kestrovan
