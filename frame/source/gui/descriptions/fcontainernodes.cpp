/*
 * Moves the settings of container view nodes between XML attributes, typed fields and a binary
 * stream. The overrides call their FViewNode counterpart first, so the base fields come first in
 * the stream and this node's fields follow in a fixed order shared by read and write. Style
 * attributes are translated between words and bits through the StyleWords tables, while the stream
 * holds the bits. Margins may arrive as an expression, which stays text until prepare() turns it
 * into numbers; only the numbers are written, so prepare() has to come before writing.
 */
#include "gui/descriptions/fcontainernodes.h"

#include <cstdio>

#include "base/fstreamer.h"
#include "gui/descriptions/fstylewords.h"
#include "gui/descriptions/fxmlattributes.h"
#include "gui/graphics/ucolor.h"

namespace Kestrovan {

namespace {

// Keeps the low 32 bits of the parsed flags, which is the width of the style fields here.
uint32 allWords(CmContainer* attributes, const StyleWord* table) {
    return static_cast<uint32>(parseStyleFlags(getXmlAttribute(attributes, "style"), table));
}

// The 0 is the upper half of the flags, since these styles have 32 bits.
String wordsOf(uint32 flags, const StyleWord* table) {
    return styleFlagsToWords(0, flags, table);
}

// The two texts joined by "|", the bar only when both are not empty.
String joined(String first, const String& second) {
    if (!first.isEmpty() && !second.isEmpty())
        first.appendText8("|");
    first.appendString(second);
    return first;
}

// Reduces modulo 2^32 by way of unsigned types, where subtracting in 32 bits could overflow. A
// right edge of 2147483647 and a left edge of -1 differ by 2147483648, which becomes -2147483648.
int32 wrap32(int64 value) {
    return static_cast<int32>(static_cast<uint32>(static_cast<uint64>(value)));
}

}  // namespace

// --- margins ------------------------------------------------------------------

void FViewSpacing::read(CmContainer* attributes) {
    Point position;
    int32 right = 0, bottom = 0;
    // Plain numbers take effect at once and clear an expression left from an earlier read. Other
    // text is kept for resolve(), and the margins keep their present values until then.
    if (getXmlSizeAttribute(attributes, "spacing", position, right, bottom)) {
        leftTop = position;
        rightBottom = Point(right, bottom);
        expression = String();
    } else {
        setXmlText(expression, getXmlAttribute(attributes, "spacing"));
    }
}

// Gives the margins in the order left, top, right, bottom, so 4, 2, 6 and 8 become "4,2,6,8". An
// expression still waiting for resolve() does not show up here.
String FViewSpacing::getText() const {
    // Large enough for the extremes: four numbers of up to 11 characters, three commas and the
    // terminator make 48.
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", leftTop.h, leftTop.v, rightBottom.h,
                  rightBottom.v);
    return String(text);
}

// The node is the context in which the expression is evaluated. Without a pending expression
// nothing changes, so repeated calls are harmless.
void FViewSpacing::resolve(FViewNode* node) {
    if (expression.isEmpty())
        return;
    // Works on a copy, because narrow() converts the string in place.
    String text(expression);
    text.narrow(0);
    Rect rect;
    if (FViewNode::evaluateSizeExpression(node, text.isEmpty() ? "" : text.chars8(), rect, 0)) {
        // The rectangle holds edges, while the third and fourth margins are distances from the
        // first two. Left 4, top 2, right 10 and bottom 10 give the margins 4, 2, 6 and 8.
        leftTop = Point(rect.left, rect.top);
        rightBottom =
            Point(wrap32(int64(rect.right) - rect.left), wrap32(int64(rect.bottom) - rect.top));
    }
    // Cleared even when the evaluation fails; the margins then keep their earlier values and the
    // expression is not tried again.
    expression = String();
}

// --- 'separated' ------------------------------------------------------------------

void FSeparatorViewNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    style = allWords(attributes, StyleWords::separatorStyle);
    // The bitmap is kept by name as text; nothing is looked up while the attributes are read.
    setXmlText(bitmap, getXmlAttribute(attributes, "bitmap"));
    getXmlNumberAttribute(attributes, "min-topleft", minTopLeft);
    getXmlNumberAttribute(attributes, "min-bottomright", minBottomRight);
}

void FSeparatorViewNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "style", wordsOf(style, StyleWords::separatorStyle));
    setXmlAttribute(attributes, "bitmap", bitmap);
    setXmlIntAttribute(attributes, "min-topleft", minTopLeft);
    setXmlIntAttribute(attributes, "min-bottomright", minBottomRight);
}

// The chain stops at the first field that fails, so the fields after it keep their values and the
// caller learns of it from the result.
bool FSeparatorViewNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && streamer.readUInt32(style) &&
           streamer.readInt32(minTopLeft) && streamer.readInt32(minBottomRight) &&
           readTagString(streamer, bitmap);
}

// The bitmap name comes last here, although it precedes the two minimums among the attributes. The
// order has to match read(), not the XML.
bool FSeparatorViewNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && streamer.writeUInt32(style) &&
           streamer.writeInt32(minTopLeft) && streamer.writeInt32(minBottomRight) &&
           writeTagString(streamer, bitmap);
}

// --- 'align' ----------------------------------------------------------------------

void FAlignViewNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    setXmlText(group, getXmlAttribute(attributes, "group"));
    style = allWords(attributes, StyleWords::alignStyle);
    // Without a recognised word the two lowest bits are set, so a node read from XML does not end
    // up with style 0. writeAttributes then writes the words of those bits even if the XML had
    // none.
    if (style == 0)
        style = 3;
}

void FAlignViewNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "group", group);
    setXmlAttribute(attributes, "style", wordsOf(style, StyleWords::alignStyle));
}

// The stored style is taken as it is. The default of 3 was already applied when the XML was read,
// so it is part of the stored value.
bool FAlignViewNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && readTagString(streamer, group) &&
           streamer.readUInt32(style);
}

bool FAlignViewNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && writeTagString(streamer, group) &&
           streamer.writeUInt32(style);
}

// --- 'alternative' -----------------------------------------------------------------

void FAlternateViewNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    style = allWords(attributes, StyleWords::alternativeStyle);
}

void FAlternateViewNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "style", wordsOf(style, StyleWords::alternativeStyle));
}

// Stores the bits and not the words, so reading needs no table. A word that moves to another bit
// changes the meaning of styles already stored.
bool FAlternateViewNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && streamer.readUInt32(style);
}

bool FAlternateViewNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && streamer.writeUInt32(style);
}

// --- 'expandable' ------------------------------------------------------------------

void FExpandViewNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    style = allWords(attributes, StyleWords::expandableStyle);
    // Both texts are stored as given; reading the attributes does not check that such a template
    // exists.
    setXmlText(expandtemplate, getXmlAttribute(attributes, "expandtemplate"));
    setXmlText(id, getXmlAttribute(attributes, "id"));
}

void FExpandViewNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "style", wordsOf(style, StyleWords::expandableStyle));
    setXmlAttribute(attributes, "expandtemplate", expandtemplate);
    setXmlAttribute(attributes, "id", id);
}

// Two strings follow each other, so exchanging them on one side only would still read without an
// error but swap the template and the id.
bool FExpandViewNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && streamer.readUInt32(style) &&
           readTagString(streamer, expandtemplate) && readTagString(streamer, id);
}

bool FExpandViewNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && streamer.writeUInt32(style) &&
           writeTagString(streamer, expandtemplate) && writeTagString(streamer, id);
}

// --- 'rowcol', 'rack' ---------------------------------------------------------------

void FRowColumnNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    style = allWords(attributes, StyleWords::frameStyle);
    spacing.read(attributes);
    // The style has to be parsed before this line, as it selects the attribute: a vertical node
    // reads "rowheight", any other "colwidth". Both end in the one field rowheight.
    getXmlNumberAttribute(attributes, style & kVertical ? "rowheight" : "colwidth", rowheight);
}

void FRowColumnNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "style", wordsOf(style, StyleWords::frameStyle));
    setXmlAttribute(attributes, "spacing", spacing.getText());
    // Chooses the name by the same bit as readAttributes, so the value returns under the attribute
    // it came from.
    setXmlIntAttribute(attributes, style & kVertical ? "rowheight" : "colwidth", rowheight);
}

// The margins are resolved first, so they are already numbers when the base class prepares the
// node.
void FRowColumnNode::prepare() {
    spacing.resolve(this);
    FViewNode::prepare();
}

bool FRowColumnNode::read(FStreamer& streamer) {
    // Receives the word that write() fills with 0 ahead of the style. Its value is not used, but
    // it has to be consumed or each later field would be read four bytes too early.
    uint32 high = 0;
    return FViewNode::read(streamer) && streamer.readUInt32(high) && streamer.readUInt32(style) &&
           readTagPoint(streamer, spacing.leftTop) && readTagPoint(streamer, spacing.rightBottom) &&
           streamer.readInt32(rowheight);
}

// The margins go out as numbers without the expression text, so an expression not yet resolved by
// prepare() would be lost here.
bool FRowColumnNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && streamer.writeUInt32(0) && streamer.writeUInt32(style) &&
           writeTagPoint(streamer, spacing.leftTop) &&
           writeTagPoint(streamer, spacing.rightBottom) && streamer.writeInt32(rowheight);
}

// --- 'decor' ----------------------------------------------------------------------

void FFrameDecorNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    // Exactly one word is looked up here, not a combination of flags, and the result is kept
    // signed.
    style = static_cast<int32>(
        parseStyleWord(getXmlAttribute(attributes, "style"), StyleWords::decorStyle));
    setXmlText(bgcolor, getXmlAttribute(attributes, "bgcolor"));
}

void FFrameDecorNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    // Extends the sign into the upper 32 bits, as the lookup takes the value in two halves: -1 is
    // passed as 0xFFFFFFFF twice, while 2 is passed as 0 and 2.
    setXmlAttribute(attributes, "style",
                    styleFlagsToWord(style < 0 ? 0xFFFFFFFFu : 0u, static_cast<uint32>(style),
                                     StyleWords::decorStyle));
    setXmlAttribute(attributes, "bgcolor", bgcolor);
}

// The style travels as a signed number, so a negative value comes back negative and
// writeAttributes can extend its sign again.
bool FFrameDecorNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && streamer.readInt32(style);
}

bool FFrameDecorNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && streamer.writeInt32(style);
}

// --- 'multipane' --------------------------------------------------------------------

void FMultiPaneNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    style = allWords(attributes, StyleWords::multiPaneStyle);
    getXmlNumberAttribute(attributes, "tabwidth", tabwidth);
}

void FMultiPaneNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "style", styleFlagsToWord(0, style, StyleWords::multiPaneStyle));
    setXmlIntAttribute(attributes, "tabwidth", tabwidth);
}

// The tab width is read only once the style has been read, so a stream that ends early leaves it
// unchanged.
bool FMultiPaneNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && streamer.readUInt32(style) && streamer.readInt32(tabwidth);
}

bool FMultiPaneNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && streamer.writeUInt32(style) &&
           streamer.writeInt32(tabwidth);
}

// --- 'customview' -------------------------------------------------------------------

void FCustomViewNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    spacing.read(attributes);
}

// Resolves the margins ahead of the base class, in the same order as FRowColumnNode::prepare().
void FCustomViewNode::prepare() {
    spacing.resolve(this);
    FViewNode::prepare();
}

// --- 'scrollview' -------------------------------------------------------------------

FScrollViewNode::~FScrollViewNode() {
    // The node holds one reference to its colour, or null while no background has been set.
    if (bgcolor)
        bgcolor->dropReference();
}

// Replaces the background with a colour object of the node's own. The copy is made before the old
// one is released, so passing the node's current background works too.
void FScrollViewNode::setBackground(const UColor& color) {
    auto* made = new UColor(color);
    if (bgcolor)
        bgcolor->dropReference();
    bgcolor = made;
}

void FScrollViewNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    // Adds to the bits already set instead of replacing them, so the words in the XML can switch
    // bits on but not off.
    style |= allWords(attributes, StyleWords::scrollViewStyle);
    setXmlText(horizontalValue, getXmlAttribute(attributes, "horizontal-value"));
    setXmlText(verticalValue, getXmlAttribute(attributes, "vertical-value"));
    setXmlText(child, getXmlAttribute(attributes, "child"));
    UColor color;
    // Without a colour attribute the background stays as it is. Null means that none was given,
    // and writeAttributes then leaves the attribute out.
    if (getXmlColorAttribute(attributes, "bgcolor", color))
        setBackground(color);
}

void FScrollViewNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "style", wordsOf(style, StyleWords::scrollViewStyle));
    setXmlAttribute(attributes, "horizontal-value", horizontalValue);
    setXmlAttribute(attributes, "vertical-value", verticalValue);
    setXmlAttribute(attributes, "child", child);
    if (bgcolor)
        setXmlColorAttribute(attributes, "bgcolor", *bgcolor);
}

bool FScrollViewNode::read(FStreamer& streamer) {
    int32 styleBits = 0;
    if (!FViewNode::read(streamer) || !streamer.readInt32(styleBits))
        return false;
    style = static_cast<uint32>(styleBits);
    // Read into a local first and applied only after every field has succeeded, so a failed read
    // does not alter the background.
    UColor color;
    if (!readTagString(streamer, horizontalValue) || !readTagString(streamer, verticalValue) ||
        !readTagString(streamer, child) || !readTagColor(streamer, color))
        return false;
    setBackground(color);
    return true;
}

bool FScrollViewNode::write(FStreamer& streamer) {
    // The record has a colour field in any case, because read() expects one; this value fills it
    // when no background is set. A node read back therefore has a background object even if the
    // written one had none.
    UColor color(1);
    if (bgcolor)
        color = *bgcolor;
    return FViewNode::write(streamer) && streamer.writeInt32(static_cast<int32>(style)) &&
           writeTagString(streamer, horizontalValue) && writeTagString(streamer, verticalValue) &&
           writeTagString(streamer, child) && writeTagColor(streamer, color);
}

// --- 'extensible' -------------------------------------------------------------------

void FExtensibleViewNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    const char* text = getXmlAttribute(attributes, "style");
    // One attribute carries two kinds of words: a single side from one table and any number of
    // flags from another. Their bits share one field, so the two tables must not use the same
    // bits.
    style = static_cast<uint32>(parseStyleWord(text, StyleWords::extensibleSide) |
                                parseStyleFlags(text, StyleWords::extensibleStyle));
    setXmlText(base, getXmlAttribute(attributes, "base"));
    setXmlText(extension, getXmlAttribute(attributes, "extension"));
}

void FExtensibleViewNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    // Splits the field again through the same two tables. If either part is empty, the other is
    // written without a bar.
    setXmlAttribute(attributes, "style",
                    joined(styleFlagsToWord(0, style, StyleWords::extensibleSide),
                           wordsOf(style, StyleWords::extensibleStyle)));
    setXmlAttribute(attributes, "base", base);
    setXmlAttribute(attributes, "extension", extension);
}

// The base name precedes the extension name; as both are strings, a swapped order would not be
// noticed as a read failure.
bool FExtensibleViewNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && streamer.readUInt32(style) &&
           readTagString(streamer, base) && readTagString(streamer, extension);
}

bool FExtensibleViewNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && streamer.writeUInt32(style) &&
           writeTagString(streamer, base) && writeTagString(streamer, extension);
}

// --- 'hoverpad' ---------------------------------------------------------------------

void FHoverPadNode::readAttributes(CmContainer* attributes) {
    FViewNode::readAttributes(attributes);
    style = allWords(attributes, StyleWords::hoverPadStyle);
}

void FHoverPadNode::writeAttributes(CmContainer* attributes) {
    FViewNode::writeAttributes(attributes);
    // Picks up the style text already in the container after the base class has written its
    // attributes, so that call has to stay first. Null becomes an empty text.
    const char* present = getXmlAttribute(attributes, "style");
    // Appends this node's words instead of replacing the attribute: "a" with own words "b|c"
    // becomes "a|b|c".
    setXmlAttribute(
        attributes, "style",
        joined(String(present ? present : ""), wordsOf(style, StyleWords::hoverPadStyle)));
}

bool FHoverPadNode::read(FStreamer& streamer) {
    return FViewNode::read(streamer) && streamer.readUInt32(style);
}

// Stores just the bits of this node's own table; the base class writes its own fields in the call
// before.
bool FHoverPadNode::write(FStreamer& streamer) {
    return FViewNode::write(streamer) && streamer.writeUInt32(style);
}

}  // namespace Kestrovan
