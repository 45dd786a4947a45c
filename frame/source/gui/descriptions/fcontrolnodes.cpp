/*
 * Moves the settings of control elements between XML attribute lists, the nodes' fields and a
 * binary stream. The methods that load or store a node run the FViewNode part first and then add
 * their own values; the exception is the custom control's attribute writing, which lays down its
 * kept list before the common attributes. Style texts pass through the StyleWords tables by way of
 * the small helpers at the top. The binary form carries no field names, so a node's read and write
 * must handle the same fields in the same order. The custom control keeps a whole attribute list
 * instead of fields and answers questions about it through accessors.
 */
#include "gui/descriptions/fcontrolnodes.h"

#include <cstring>

#include "base/fstreamer.h"
#include "containers/cmarray.h"
#include "gui/core/uknobmode.h"
#include "gui/descriptions/fstylewords.h"
#include "gui/descriptions/fxmlattributes.h"

namespace Kestrovan {

namespace {

// Use this for texts whose words combine; the result is cut to 32 bits, so a parsed 0x100000002
// would come back as 2.
uint32 flagsOf(const char* text, const StyleWord* table) {
    return static_cast<uint32>(parseStyleFlags(text, table));
}

// Counterpart of flagsOf for a table where one word stands for one value. A node whose "style"
// mixes a kind with options runs both over the same text and ORs the results.
uint32 choiceOf(const char* text, const StyleWord* table) {
    return static_cast<uint32>(parseStyleWord(text, table));
}

String wordsOf(uint32 flags, const StyleWord* table) {
    return styleFlagsToWords(0, flags, table);
}

// Looks up one word for the whole value, so a caller whose value also holds option bits must mask
// them off first, as the switch does with kKindMask.
String wordOf(uint32 value, const StyleWord* table) {
    return styleFlagsToWord(0, value, table);
}

// Adds words to the "style" already on the element, joined with '|'. Call it after the kind has
// been set: a later setXmlAttribute on "style" would replace what was appended.
void appendWords(CmContainer* attributes, const String& words) {
    // The narrowing changes the string it is called on, so it works on a copy and leaves the
    // caller's words alone.
    String text(words);
    text.narrow(0);
    appendXmlAttribute(attributes, "style", text.isEmpty() ? "" : text.chars8(), '|');
}

}  // namespace

// --- 'control' --------------------------------------------------------------------

FControlNode::~FControlNode() {
    // The node holds one reference to the list, or null as long as nothing has been read. Copying
    // the node is deleted in the class, since two nodes with the same pointer would each drop that
    // one reference.
    if (keptAttributes)
        keptAttributes->dropReference();
}

void FControlNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    // A node can be read more than once; the earlier list has to be released before the pointer is
    // overwritten, or its reference would be lost.
    if (keptAttributes)
        keptAttributes->dropReference();
    // A clone is kept, not the caller's list, so the node does not depend on what happens to that
    // list after the call.
    keptAttributes = cloneXmlAttributes(attributes);
}

void FControlNode::writeAttributes(CmContainer* attributes) {
    // The kept attributes must go in first. They may hold old values of the common view
    // attributes, and the FViewNode call that follows replaces those with the node's current ones;
    // in the reverse order the old values would win.
    if (keptAttributes)
        copyXmlAttributes(attributes, keptAttributes);
    FViewNode::writeAttributes(attributes);
    // Only a missing "class" is filled in; an empty one that was kept stays as it is.
    if (!getXmlAttribute(attributes, "class"))
        setXmlAttribute(attributes, "class", "");
}

// Asks the list directly instead of using getAttribute, because that turns an absent attribute
// into "" and the two cases must differ here: class="" is valid, no "class" at all is not.
bool FControlNode::isValid() const {
    return keptAttributes && getXmlAttribute(keptAttributes, "class") != nullptr;
}

bool FControlNode::read(FStreamer& streamer) {
    // A failure in the common part returns before the kept list is touched, so the node still has
    // its earlier attributes.
    if (!FViewNode::read(streamer))
        return false;
    if (keptAttributes)
        keptAttributes->dropReference();
    // From here on the node has a list even if the stream holds a count of 0, so a node written
    // without attributes comes back with an empty list instead of null. If reading fails part way,
    // the new list stays in place and the old one is gone.
    keptAttributes = newXmlAttributeList();
    return readXmlAttributes(keptAttributes, streamer);
}

bool FControlNode::write(FStreamer& streamer) {
    if (!FViewNode::write(streamer))
        return false;
    // The 0 takes the place of the attribute count, so the reader finds an empty list and the
    // stream stays aligned for whatever follows.
    if (!keptAttributes)
        return streamer.writeInt32(0);
    return writeXmlAttributes(keptAttributes, streamer);
}

// Never returns null, which lets callers test the first character or compare the text without a
// check. Absent and empty cannot be told apart through it.
const char* FControlNode::getAttribute(const char* name) const {
    const char* value = keptAttributes ? getXmlAttribute(keptAttributes, name) : nullptr;
    return value ? value : "";
}

// Unlike getIntAttribute, this overwrites out even when it returns false, so a default placed
// there beforehand is lost.
bool FControlNode::getAttributeString(const char* name, String& out) const {
    out.assignText8(getAttribute(name));
    return !out.isEmpty();
}

bool FControlNode::getControlClassName(String& out) const {
    return getAttributeString("class", out);
}

// The null test comes first so that a node without a list answers false and leaves the caller's
// default in out.
bool FControlNode::getIntAttribute(const char* name, int32& out) const {
    return keptAttributes && getXmlNumberAttribute(keptAttributes, name, out);
}

bool FControlNode::getJustification(uint32& out) const {
    const char* text = getAttribute("just");
    // Returns before out is assigned, so a caller can preset its own default justification.
    if (!*text)
        return false;
    // "center" is compared as the whole text and gives 0, meaning no justification flag is set.
    // Any other text, including one that combines "center" with further words, goes through the
    // table.
    out = std::strcmp(text, "center") == 0 ? 0u : flagsOf(text, StyleWords::justification);
    return true;
}

// Folds absent and empty into null, so the style accessors need a single test both for their
// result and for clearing out.
const char* FControlNode::styleText() const {
    const char* text = getAttribute("style");
    return *text ? text : nullptr;
}

bool FControlNode::getStyleFlags(uint32& out) const {
    return getStyleFlagsByTable(StyleWords::textDisplay, out);
}

// Parses the same text once per table and merges the bits: 0x1 from the display words and 0x400
// from the edit words would give 0x401.
bool FControlNode::getEditStyleFlags(uint32& out) const {
    const char* text = styleText();
    out = text ? flagsOf(text, StyleWords::textDisplay) | flagsOf(text, StyleWords::edit) : 0u;
    return text != nullptr;
}

// Combines kind and options just as FSwitchNode::readAttributes does, so a custom control and a
// switch element get the same value from the same "style" text. Without a style the result here is
// 0, whereas a new FSwitchNode starts at 1.
bool FControlNode::getSwitchStyleFlags(uint32& out) const {
    const char* text = styleText();
    out = text ? choiceOf(text, StyleWords::switchKind) | flagsOf(text, StyleWords::switchOption)
               : 0u;
    return text != nullptr;
}

bool FControlNode::getStyleFlagsByTable(const StyleWord* table, uint32& out) const {
    const char* text = styleText();
    out = text ? flagsOf(text, table) : 0u;
    return text != nullptr;
}

bool FControlNode::getStyleChoice(const StyleWord* table, uint32& out) const {
    const char* text = styleText();
    out = text ? choiceOf(text, table) : 0u;
    return text != nullptr;
}

// Tests bit 0 of the button style, the same bit FButtonNode reads, and a missing style counts as
// not default.
bool FControlNode::hasDefaultStyle() const {
    const char* style = styleText();
    return style && (flagsOf(style, StyleWords::buttonStyle) & 1) != 0;
}

// --- 'button' ---------------------------------------------------------------------

void FButtonNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    // Only bit 0 is kept, stored as 0 or 1; other button style words are not remembered and so are
    // not written back.
    defaultButton =
        (flagsOf(getXmlAttribute(attributes, "style"), StyleWords::buttonStyle) & 1) ? 1 : 0;
}

void FButtonNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    // Nothing is written for an ordinary button, so a "style" already on the element is left as it
    // is.
    if (defaultButton)
        setXmlAttribute(attributes, "style", "default");
}

// --- 'helpbutton' -----------------------------------------------------------------

void FHelpButtonNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    setXmlText(locator, getXmlAttribute(attributes, "locator"));
}

void FHelpButtonNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "locator", locator);
}

bool FHelpButtonNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && readTagString(streamer, locator);
}

bool FHelpButtonNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && writeTagString(streamer, locator);
}

// --- 'switch' ---------------------------------------------------------------------

bool FSwitchNode::hasEventScripts() const {
    // One script with text is enough; write uses this answer to decide whether the block of six
    // goes into the stream.
    for (const String& script : eventScripts)
        if (!script.isEmpty())
            return true;
    return false;
}

void FSwitchNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    // Without a "style" attribute the field keeps its value, which is 1 on a new node. With one,
    // the kind and the options replace the old value together.
    if (const char* text = getXmlAttribute(attributes, "style"))
        style = choiceOf(text, StyleWords::switchKind) | flagsOf(text, StyleWords::switchOption);
    just = parseJustification(getXmlAttribute(attributes, "just"), 0);
    setXmlText(bitmap, getXmlAttribute(attributes, "bitmap"));
    setXmlText(icon, getXmlAttribute(attributes, "icon"));
    setXmlText(blink, getXmlAttribute(attributes, "blink"));
    // The loop relies on kEventNames and eventScripts having the same six positions; the binary
    // form stores no names, so changing the order would also attach stored scripts to other
    // events.
    for (int32 i = 0; i < 6; i++)
        setXmlText(eventScripts[i], getXmlAttribute(attributes, kEventNames[i]));
    getXmlPointAttribute(attributes, "offset", offset);
    opacity = static_cast<int16>(getXmlIntAttribute(attributes, "opacity", -1));
}

void FSwitchNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    // The kind is set first and the options are appended to it. With a style of 0x201 the kind
    // lookup sees only 0x01, while the option lookup gets the whole 0x201.
    setXmlAttribute(attributes, "style", wordOf(style & kKindMask, StyleWords::switchKind));
    appendWords(attributes, wordsOf(style, StyleWords::switchOption));
    // 0 carries no flag that a word could name, so it is written as empty text without consulting
    // the table.
    setXmlAttribute(attributes, "just",
                    just == 0 ? String("") : wordsOf(just, StyleWords::justification));
    setXmlAttribute(attributes, "bitmap", bitmap);
    setXmlAttribute(attributes, "icon", icon);
    setXmlAttribute(attributes, "blink", blink);
    for (int32 i = 0; i < 6; i++) setXmlAttribute(attributes, kEventNames[i], eventScripts[i]);
    setXmlPointAttribute(attributes, "offset", offset);
    setXmlNumberAttribute(attributes, "opacity", opacity, false);
}

bool FSwitchNode::read(FStreamer& streamer) {
    int32 hasHandlers = 0;
    // The chain stops at the first failure, and fields read before it keep their new values, so
    // after false the node may be partly changed.
    if (!FViewNode::read(streamer) || !streamer.readUInt32(style) || !streamer.readUInt32(just) ||
        !readTagString(streamer, bitmap) || !readTagString(streamer, icon) ||
        !readTagString(streamer, blink) || !streamer.readInt32(hasHandlers))
        return false;
    // Without the block the scripts are not cleared: a new node has empty ones, a reused node
    // keeps those it had. Any value other than 0 means that six strings follow.
    if (hasHandlers == 0)
        return true;
    for (String& script : eventScripts)
        if (!readTagString(streamer, script))
            return false;
    return true;
}

bool FSwitchNode::write(FStreamer& streamer) {
    // Taken once, so that the number written and the decision to write the scripts cannot
    // disagree.
    bool handlers = hasEventScripts();
    if (!FViewNode::write(streamer) || !streamer.writeUInt32(style) ||
        !streamer.writeUInt32(just) || !writeTagString(streamer, bitmap) ||
        !writeTagString(streamer, icon) || !writeTagString(streamer, blink) ||
        !streamer.writeInt32(handlers ? 1 : 0))
        return false;
    if (!handlers)
        return true;
    // All six are written, empty ones included, because the reader expects exactly six and matches
    // them by position.
    for (const String& script : eventScripts)
        if (!writeTagString(streamer, script))
            return false;
    return true;
}

// --- 'checkbox' -------------------------------------------------------------------

void FCheckBoxNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    // As with the switch, a missing "style" leaves the field unchanged, while a present one
    // replaces both kind and options.
    if (const char* text = getXmlAttribute(attributes, "style"))
        style =
            choiceOf(text, StyleWords::checkBoxKind) | flagsOf(text, StyleWords::checkBoxOption);
    setXmlText(bitmap, getXmlAttribute(attributes, "bitmap"));
}

void FCheckBoxNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    // The kind is held in bit 0: 1 gives "cross", 0 gives empty text. This has to come before the
    // option words are appended to the same attribute.
    setXmlAttribute(attributes, "style", (style & 1) ? "cross" : "");
    appendWords(attributes, wordsOf(style, StyleWords::checkBoxOption));
    setXmlAttribute(attributes, "bitmap", bitmap);
}

bool FCheckBoxNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && streamer.readUInt32(style) &&
           readTagString(streamer, bitmap);
}

bool FCheckBoxNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && streamer.writeUInt32(style) &&
           writeTagString(streamer, bitmap);
}

// --- 'radiogroup' -----------------------------------------------------------------

void FRadioGroupNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    // Alignment and style are assigned on every read, so earlier values do not survive; spacing
    // differs and keeps its value when the attribute is missing.
    align = choiceOf(getXmlAttribute(attributes, "align"), StyleWords::radioGroupAlign);
    style = flagsOf(getXmlAttribute(attributes, "style"), StyleWords::radioGroupStyle);
    setXmlText(bitmaps, getXmlAttribute(attributes, "bitmaps"));
    getXmlNumberAttribute(attributes, "spacing", spacing);
}

void FRadioGroupNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "align", wordOf(align, StyleWords::radioGroupAlign));
    setXmlAttribute(attributes, "style", wordsOf(style, StyleWords::radioGroupStyle));
    setXmlAttribute(attributes, "bitmaps", bitmaps);
    setXmlIntAttribute(attributes, "spacing", spacing);
}

bool FRadioGroupNode::read(FStreamer& streamer) {
    // Spacing comes between align and style in the stream, which is not the order of the fields in
    // the class; write follows the same sequence.
    return FViewNode::read(streamer) && streamer.readUInt32(align) && streamer.readInt32(spacing) &&
           streamer.readUInt32(style) && readTagString(streamer, bitmaps);
}

bool FRadioGroupNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && streamer.writeUInt32(align) &&
           streamer.writeInt32(spacing) && streamer.writeUInt32(style) &&
           writeTagString(streamer, bitmaps);
}

// --- 'scrollbar' ------------------------------------------------------------------

void FScrollBarNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    // The style is one choice, not a set of flags, so it is written back with wordOf as a single
    // word.
    style = choiceOf(getXmlAttribute(attributes, "style"), StyleWords::scrollBarStyle);
    setXmlText(bitmaps, getXmlAttribute(attributes, "bitmaps"));
}

void FScrollBarNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "style", wordOf(style, StyleWords::scrollBarStyle));
    setXmlAttribute(attributes, "bitmaps", bitmaps);
}

bool FScrollBarNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && streamer.readUInt32(style) &&
           readTagString(streamer, bitmaps);
}

bool FScrollBarNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && streamer.writeUInt32(style) &&
           writeTagString(streamer, bitmaps);
}

// --- 'slider' ---------------------------------------------------------------------

void FSliderNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    const char* text = getXmlAttribute(attributes, "style");
    // Both tables are read as flags here, so several kind words can be combined, unlike the
    // switch, where the kind is one choice. The assignment is unconditional, so the initial 8 is
    // replaced on every attribute read.
    style = flagsOf(text, StyleWords::sliderKind) | flagsOf(text, StyleWords::sliderOption);
    setXmlText(handle, getXmlAttribute(attributes, "handle"));
    setXmlText(background, getXmlAttribute(attributes, "background"));
    setXmlText(bitmap, getXmlAttribute(attributes, "bitmap"));
    rotaryMultiplier = getXmlIntAttribute(attributes, "rotary-multiplier", 0);
    getXmlPointAttribute(attributes, "offset", offset);
    getXmlColorAttribute(attributes, "stripcolor", stripcolor);
}

void FSliderNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "style", wordsOf(style, StyleWords::sliderKind));
    // Both lookups get the unmasked style, so each table has to pick out its own bits; the option
    // words must follow the kind words already set.
    appendWords(attributes, wordsOf(style, StyleWords::sliderOption));
    setXmlAttribute(attributes, "bitmap", bitmap);
    setXmlAttribute(attributes, "handle", handle);
    setXmlAttribute(attributes, "background", background);
    setXmlPointAttribute(attributes, "offset", offset);
    setXmlColorAttribute(attributes, "stripcolor", stripcolor);
    setXmlIntAttribute(attributes, "rotary-multiplier", rotaryMultiplier);
}

bool FSliderNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && streamer.readUInt32(style) &&
           readTagString(streamer, handle) && readTagString(streamer, background) &&
           readTagPoint(streamer, offset) && readTagColor(streamer, stripcolor);
}

bool FSliderNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && streamer.writeUInt32(style) &&
           writeTagString(streamer, handle) && writeTagString(streamer, background) &&
           writeTagPoint(streamer, offset) && writeTagColor(streamer, stripcolor);
}

// --- 'knob' -----------------------------------------------------------------------

void FKnobNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    // This changes shared state, not the node: when several knobs carry a "knobmode", the last one
    // read decides. The mode is not stored in the node, so neither the attributes nor the stream
    // written from it contain it.
    if (const char* mode = getXmlAttribute(attributes, "knobmode"))
        KnobGlobals::knobMode = static_cast<int16>(choiceOf(mode, StyleWords::knobMode));
    setXmlText(bitmap, getXmlAttribute(attributes, "bitmap"));
    // A bitmap takes precedence, and the three other attributes are then not even looked at. The
    // test runs on the text just read, so "bitmap" has to be handled before them.
    if (bitmap.isEmpty()) {
        setXmlText(handle, getXmlAttribute(attributes, "handle"));
        setXmlText(background, getXmlAttribute(attributes, "background"));
        getXmlPointAttribute(attributes, "offset", offset);
    }
    style = flagsOf(getXmlAttribute(attributes, "style"), StyleWords::knobStyle);
}

void FKnobNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    // All four values are written whether or not a bitmap is set; when they are read back, a
    // bitmap again makes the reader pass over the handle, background and offset.
    setXmlAttribute(attributes, "bitmap", bitmap);
    setXmlAttribute(attributes, "handle", handle);
    setXmlAttribute(attributes, "background", background);
    setXmlPointAttribute(attributes, "offset", offset);
    setXmlAttribute(attributes, "style", wordsOf(style, StyleWords::knobStyle));
}

bool FKnobNode::read(FStreamer& streamer) {
    // The stream form has no such precedence: handle, background, bitmap and offset are all read,
    // even when the bitmap is not empty.
    return FViewNode::read(streamer) && streamer.readUInt32(style) &&
           readTagString(streamer, handle) && readTagString(streamer, background) &&
           readTagString(streamer, bitmap) && readTagPoint(streamer, offset);
}

bool FKnobNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && streamer.writeUInt32(style) &&
           writeTagString(streamer, handle) && writeTagString(streamer, background) &&
           writeTagString(streamer, bitmap) && writeTagPoint(streamer, offset);
}

// --- 'updownbox' ------------------------------------------------------------------

void FUpDownBoxNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    // The box has no kind, only flags, so a single table covers the whole style and nothing needs
    // to be appended when writing.
    style = flagsOf(getXmlAttribute(attributes, "style"), StyleWords::upDownBoxStyle);
}

void FUpDownBoxNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "style", wordsOf(style, StyleWords::upDownBoxStyle));
}

bool FUpDownBoxNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && streamer.readUInt32(style);
}

bool FUpDownBoxNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && streamer.writeUInt32(style);
}

}  // namespace Kestrovan
