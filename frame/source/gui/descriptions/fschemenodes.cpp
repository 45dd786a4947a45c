/*
 * Holds the nodes for colours, sizes, fonts, bitmap fonts and window shape areas, and links them
 * to the current scheme. Values come from XML attributes or a stream; a size or font that its own
 * attributes do not settle can be taken from the scheme by the node's name. Fonts are resolved in
 * steps, from the face list through the standard families to the scheme, and the target font is
 * changed only when a step succeeds. In the other direction, a scheme reads font entries through a
 * function registered here at program start and can copy its values back into nodes. Bitmap fonts
 * parse two small text formats, one for character widths and one for the fallback font.
 */
#include "gui/descriptions/fschemenodes.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/fstreamer.h"
#include "containers/cmarray.h"
#include "gui/descriptions/fstylewords.h"
#include "gui/descriptions/fxmlattributes.h"
#include "gui/graphics/ubitmapfont.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/ufonttable.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindowshape.h"

namespace Kestrovan {

namespace {

// Just these six characters count as white space; others, such as a no-break space, stay part of a
// name.
bool isBlank(char16 c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The families of a face list: split at commas (runs of commas count as
// one), each trimmed of white space, empty ones dropped.
std::vector<std::u16string> familiesOf(const String& face) {
    std::vector<std::u16string> families;
    // Both steps may need wide text, and widen changes the string in place, so a copy is used and
    // the node's face stays as it was.
    String wide(face);
    if (!wide.isWideText())
        wide.widen(0);
    const char16* text = wide.isEmpty() ? u"" : wide.chars16();
    std::u16string current;
    // Closes the family collected so far. The text is cleared even when nothing is left after
    // trimming, so blanks between two commas cannot run into the next name: " A b , ,C" gives "A
    // b" and "C".
    auto flush = [&] {
        size_t start = 0, end = current.size();
        while (start < end && isBlank(current[start])) start++;
        while (end > start && isBlank(current[end - 1])) end--;
        if (end > start)
            families.push_back(current.substr(start, end - start));
        current.clear();
    };
    for (const char16* at = text; *at; at++) {
        if (*at == ',')
            flush();
        else
            current += *at;
    }
    // The last family has no comma behind it, so it must be closed here or it would be lost.
    flush();
    return families;
}

// The channels go into locals first, so a stream that ends after red and green leaves the colour
// untouched instead of half changed.
bool readColor(FStreamer& streamer, UColor& color) {
    uint16 red = 0, green = 0, blue = 0;
    if (!streamer.readUInt16(red) || !streamer.readUInt16(green) || !streamer.readUInt16(blue))
        return false;
    color.setChannels(red, green, blue);
    return true;
}

// Red, green, blue, as readColor expects them; the first failure stops the rest.
bool writeColor(FStreamer& streamer, const UColor& color) {
    return streamer.writeUInt16(color.red) && streamer.writeUInt16(color.green) &&
           streamer.writeUInt16(color.blue);
}

// The font reader of the scheme: set once this file is part of the program,
// so that a scheme section's 'font' entries reach the scheme through their
// node.
const bool fontReaderSet = [] {
    // Nothing uses the constant's value. It exists so that its initialiser runs this assignment
    // during start-up, without a call from elsewhere.
    UScheme::fontReader = &FFontNode::readSchemeFont;
    return true;
}();

}  // namespace

// --- 'color' ------------------------------------------------------------------

void FColorNode::readAttributes(CmContainer* attributes) {
    FTagNode::readAttributes(attributes);
    getXmlColorAttribute(attributes, "value", value);
}

void FColorNode::writeAttributes(CmContainer* attributes) {
    FTagNode::writeAttributes(attributes);
    setXmlColorAttribute(attributes, "value", value);
}

bool FColorNode::read(FStreamer& streamer) {
    return FTagNode::read(streamer) && readColor(streamer, value);
}

bool FColorNode::write(FStreamer& streamer) {
    return FTagNode::write(streamer) && writeColor(streamer, value);
}

// --- 'size' -------------------------------------------------------------------

void FSizeNode::readAttributes(CmContainer* attributes) {
    // The base reader must run first, because it fills the name that the scheme look-up below uses
    // as its key.
    FTagNode::readAttributes(attributes);
    // A number in "value" wins. Without one, the name is looked up among the scheme's metrics, so
    // a size called "margin" takes the scheme's margin. If there is no such metric or no scheme,
    // the value stays as it was.
    if (getXmlNumberAttribute(attributes, "value", value))
        return;
    String key(name);
    key.narrow(65001);
    int32 index = UScheme::findMetric(key.isEmpty() ? "" : key.chars8());
    if (index >= 0 && UScheme::mainScheme)
        value = UScheme::mainScheme->getMetric(index);
}

void FSizeNode::writeAttributes(CmContainer* attributes) {
    FTagNode::writeAttributes(attributes);
    setXmlIntAttribute(attributes, "value", value);
}

bool FSizeNode::read(FStreamer& streamer) {
    return FTagNode::read(streamer) && streamer.readInt32(value);
}

bool FSizeNode::write(FStreamer& streamer) {
    return FTagNode::write(streamer) && streamer.writeInt32(value);
}

// --- 'font' -------------------------------------------------------------------

void FFontNode::readAttributes(CmContainer* attributes) {
    FTagNode::readAttributes(attributes);
    setXmlText(face, getXmlAttribute(attributes, "face"));
    getXmlNumberAttribute(attributes, "size", size);
    style = static_cast<int32>(
        parseStyleFlags(getXmlAttribute(attributes, "style"), StyleWords::fontStyle));
    const char* modeText = getXmlAttribute(attributes, "mode");
    // Only "opaque" has an effect. Any other text, or none, leaves the mode as it is rather than
    // setting it to 0.
    if (modeText && std::string(modeText) == "opaque")
        mode = 1;
    getXmlColorAttribute(attributes, "color", color);
}

void FFontNode::writeAttributes(CmContainer* attributes) {
    FTagNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "face", face);
    setXmlIntAttribute(attributes, "size", size);
    setXmlAttribute(attributes, "style",
                    styleFlagsToWords(0, static_cast<uint32>(style), StyleWords::fontStyle));
    // Modes other than 1 have no word and are passed on as an empty text.
    setXmlAttribute(attributes, "mode", mode == 1 ? "opaque" : "");
    setXmlColorAttribute(attributes, "color", color);
}

bool FFontNode::read(FStreamer& streamer) {
    if (!FTagNode::read(streamer) || !readTagString(streamer, face))
        return false;
    // The stream holds style and mode in 16 bits while the fields are wider. Style is read
    // unsigned, so 0xFFFF becomes 65535; mode is signed, so -1 stays -1. Neither field is changed
    // unless size, style and mode were all read.
    uint16 styleBits = 0;
    int16 modeBits = 0;
    if (!streamer.readInt32(size) || !streamer.readUInt16(styleBits) ||
        !streamer.readInt16(modeBits))
        return false;
    style = styleBits;
    mode = modeBits;
    return readColor(streamer, color);
}

// Only the low 16 bits of style and mode go out: a style of 0x10001 comes back as 1. The order is
// that of read, and the first failure ends the chain.
bool FFontNode::write(FStreamer& streamer) {
    return FTagNode::write(streamer) && writeTagString(streamer, face) &&
           streamer.writeInt32(size) &&
           streamer.writeUInt16(static_cast<uint16>(static_cast<uint32>(style) & 0xFFFF)) &&
           streamer.writeInt16(static_cast<int16>(static_cast<uint32>(mode) & 0xFFFF)) &&
           writeColor(streamer, color);
}

// The steps run from the most specific to the most general, and the first that succeeds ends the
// search. If all fail, font keeps its old value and the caller gets false.
bool FFontNode::resolveFont(UFont& font) const {
    return resolveFace(font) || resolveStandardFace(font) || resolveSchemeFont(font);
}

bool FFontNode::resolveFace(UFont& font) const {
    UFontTable* table = UFontTable::instance();
    if (!table)
        return false;
    // The list is in order of preference: the first family that the table knows decides, and later
    // ones are not tried. Unknown names are passed over.
    for (const std::u16string& family : familiesOf(face)) {
        UFontDesc* found = table->findFont(family.c_str());
        if (!found)
            continue;
        // Size, style, mode and colour are set on a copy, so the table's own entry keeps its
        // values for other users.
        UFont copy(*found);
        copy.setSize(size);
        copy.setStyle(static_cast<int16>(style));
        copy.setMode(static_cast<int16>(mode));
        copy.setColor(color);
        font = copy;
        return true;
    }
    return false;
}

bool FFontNode::resolveStandardFace(UFont& font) const {
    // The list is walked again from its start, after resolveFace has tried every name in it. So a
    // family later in the list that the table knows wins over an earlier one that is only a
    // standard name.
    for (const std::u16string& family : familiesOf(face)) {
        // Despite its name the call answers with a number: the kind of standard family, or a
        // negative value when the name is not one. Kind 0 is valid, so it must not be tested like
        // a bool.
        int32 kind = UFont::isStandardFamilyName(family.c_str());
        if (kind < 0)
            continue;
        UFont standard(kind, size, static_cast<int16>(style), static_cast<int16>(mode), 1.0f);
        standard.setColor(color);
        font = standard;
        return true;
    }
    return false;
}

bool FFontNode::resolveSchemeFont(UFont& font) const {
    // Here the node's name, not its face, is the key. A font without a name has nothing to look
    // up.
    if (name.isEmpty())
        return false;
    UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme);
    String key(name);
    key.narrow(65001);
    int32 index = UScheme::findFont(key.isEmpty() ? "" : key.chars8());
    if (!scheme || index < 0)
        return false;
    // Works on a copy, so the changes below do not reach the scheme's font. The size stays that of
    // the scheme.
    UFont resolved(scheme->getFont(index));
    // A colour equal to a default UColor and a style of 0 count as not given and leave the
    // scheme's choice in place. The mode has no such unset value here and is replaced in each
    // case.
    if (!(color == UColor()))
        resolved.setColor(color);
    if (style != 0)
        resolved.setStyle(static_cast<int16>(style));
    resolved.setMode(static_cast<int16>(mode));
    font = resolved;
    return true;
}

// Takes over the look of the font but leaves the node's name alone, so the entry can still be
// found by it.
void FFontNode::setFromFont(const UFont& font) {
    face.assignText16(font.getName());
    size = font.getSize();
    style = font.getStyle();
    color.setChannels(font.getColor().red, font.getColor().green, font.getColor().blue);
    mode = font.getMode();
}

// The tag is tested before the cast, so another kind of node is turned down. The look-up by name
// is left out: this function serves a scheme that is reading its entries, and that step would
// answer with a font some scheme already holds instead of the one the entry describes.
bool FFontNode::readSchemeFont(FTagNode* node, UFont& font) {
    if (!node || node->getTagId() != kFont)
        return false;
    auto* entry = static_cast<FFontNode*>(node);
    return entry->resolveFace(font) || entry->resolveStandardFace(font);
}

// --- the enclosing font and the scheme's entries -------------------------------

bool FTagNode::getEnclosingFont(UFont& font) const {
    // The parent is tested first and findAncestor is asked only if it is not a font. The cast
    // relies on the kFont tag. The font found goes through all three steps of resolveFont, and the
    // result is false if none of them succeeds.
    if (!parent)
        return false;
    FTagNode* found = parent->getTagId() == kFont ? parent : findAncestor(kFont);
    return found && static_cast<FFontNode*>(found)->resolveFont(font);
}

String schemeEntryValue(const FTagNode& entry) {
    // Sixteen bytes are enough: the longest int32, -2147483648, takes 11 characters and the
    // closing zero. The empty start value is what tags other than these three return.
    char text[16] = "";
    switch (entry.getTagId()) {
        case FTagNode::kSize:
            std::snprintf(text, sizeof text, "%d", static_cast<const FSizeNode&>(entry).value);
            break;
        case FTagNode::kColor:
            // Six digits with leading zeros keep the channels in place: 0x00FF00 is shown as
            // "#00FF00", not "#FF00".
            std::snprintf(text, sizeof text, "#%06X",
                          static_cast<const FColorNode&>(entry).value.getRGB());
            break;
        case FTagNode::kFont:
            // A font is represented by its size alone; face, style and colour are not part of the
            // text.
            std::snprintf(text, sizeof text, "%d", static_cast<const FFontNode&>(entry).size);
            break;
        default:
            break;
    }
    return String(text);
}

void fillSchemeEntry(FTagNode& entry, UScheme& scheme, int32 tag, int32 index) {
    // This test makes the casts below valid, since tag then names the entry's real type. It also
    // lets a caller offer an entry of another kind, which is left unchanged.
    if (entry.getTagId() != tag)
        return;
    // The tag also chooses which of the scheme's tables the index belongs to, so the same index
    // means a metric, a colour or a font.
    switch (tag) {
        case FTagNode::kSize:
            static_cast<FSizeNode&>(entry).value = scheme.getMetric(index);
            break;
        case FTagNode::kColor: {
            const UColor& colour = scheme.getColor(index);
            static_cast<FColorNode&>(entry).value.setChannels(colour.red, colour.green,
                                                              colour.blue);
            break;
        }
        case FTagNode::kFont:
            static_cast<FFontNode&>(entry).setFromFont(scheme.getFont(index));
            break;
        default:
            break;
    }
}

}  // namespace Kestrovan

namespace Kestrovan {

// --- 'bitmapfont' ---------------------------------------------------------------

FBitmapFontNode::~FBitmapFontNode() {
    // The two fonts are owned differently: fontObject is shared and only gives back a reference,
    // while fallbackFont belongs to this node and is deleted.
    setFontObject(nullptr);
    delete fallbackFont;
}

void FBitmapFontNode::setFontObject(UBitmapFont* font) {
    // Taking the new reference first keeps the font alive when it is the one already held.
    if (font)
        font->addReference();
    if (fontObject)
        fontObject->dropReference();
    fontObject = font;
}

void FBitmapFontNode::readAttributes(CmContainer* attributes) {
    FTagNode::readAttributes(attributes);
    setXmlText(bitmap, getXmlAttribute(attributes, "bitmap"));
    setXmlText(chars, getXmlAttribute(attributes, "chars"));
    setXmlText(charwidth, getXmlAttribute(attributes, "charwidth"));
    setXmlText(fallback, getXmlAttribute(attributes, "fallback"));
    // Both numbers are narrowed to the int16 of the fields and the stream. A missing "columns"
    // gives 1, a missing "givenwidth" 0.
    columns = static_cast<int16>(getXmlIntAttribute(attributes, "columns", 1));
    givenwidth = static_cast<int16>(getXmlIntAttribute(attributes, "givenwidth", 0));
}

void FBitmapFontNode::writeAttributes(CmContainer* attributes) {
    FTagNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "bitmap", bitmap);
    setXmlAttribute(attributes, "chars", chars);
    setXmlAttribute(attributes, "charwidth", charwidth);
    setXmlIntAttribute(attributes, "columns", columns);
    setXmlIntAttribute(attributes, "givenwidth", givenwidth);
    setXmlAttribute(attributes, "fallback", fallback);
}

bool FBitmapFontNode::read(FStreamer& streamer) {
    // The data string is tried only after the name succeeded, and write does the same. The order
    // after that is the stream's own: the two numbers stand before charwidth, not last as in
    // readAttributes.
    if (readTagString(streamer, name))
        readTagString(streamer, data);
    readTagString(streamer, bitmap);
    readTagString(streamer, chars);
    streamer.readInt16(columns);
    streamer.readInt16(givenwidth);
    readTagString(streamer, charwidth);
    return readTagString(streamer, fallback);
}

bool FBitmapFontNode::write(FStreamer& streamer) {
    if (writeTagString(streamer, name))
        writeTagString(streamer, data);
    writeTagString(streamer, bitmap);
    writeTagString(streamer, chars);
    streamer.writeInt16(columns);
    streamer.writeInt16(givenwidth);
    writeTagString(streamer, charwidth);
    return writeTagString(streamer, fallback);
}

void FBitmapFontNode::applyCharWidths(UBitmapFont& font) const {
    // The list is parsed as wide text, on a copy so that the node keeps the text as written. An
    // empty list leaves the font's widths alone.
    String wide(charwidth);
    if (!wide.isWideText())
        wide.widen(0);
    if (wide.isEmpty())
        return;
    const char16* text = wide.chars16();
    const int32 length = wide.length();
    // State 0 waits for the character an entry is about, 1 for the "=", 2 collects the value up to
    // "," or ";", where the entry is applied. With "A=5;[0-9]=0.5;" the letter A gets width 5 and
    // the ten digits are scaled by 0.5.
    int32 state = 0;
    char16 first = 0, last = 0;
    std::string value;
    auto apply = [&] {
        float number = 0;
        // An entry with no readable number, such as "A=;" or "A=.;", is dropped without touching
        // the font.
        bool scanned = !value.empty() && std::sscanf(value.c_str(), "%f", &number) == 1;
        // Widths are set by 8-bit code, so only the low byte of each end counts. A reversed range
        // such as [9-0] fails low <= high and is skipped; without that test, high - low would wrap
        // to a huge count.
        uint32 low = first & 0xFF, high = last & 0xFF;
        if (scanned && low <= high) {
            // A value is a scale factor only if it has a decimal point and is at most 1: "0.5" and
            // "1.0" scale, "1" is a width of 1, and "1.5" is cut to a width of 1.
            bool fraction = value.find('.') != std::string::npos && number <= 1.0f;
            uint32 code = first;
            for (uint32 n = 0; n <= high - low; n++, code++) {
                if (fraction)
                    font.setCharWidthScaled(static_cast<uint8>(code), number);
                else
                    font.setCharWidth(static_cast<uint8>(code), static_cast<int16>(number));
            }
        }
        // Done for skipped entries too, so that their digits do not end up in the next value.
        value.clear();
        state = 0;
    };
    for (int32 i = 0; i < length; i++) {
        char16 c = text[i];
        if (state == 0) {
            first = last = c;
            state = 1;
        } else if (state == 1) {
            // A bracket starts a range only if the text from here reads x-y]. In "[0-9]=7;" the
            // test holds at i = 1, so first becomes '0', last '9', and i moves to the "=" at 5. In
            // "[=7;" it fails and the bracket itself gets the width.
            if (first == u'[' && i + 3 < length && text[i + 1] == u'-' && text[i + 3] == u']') {
                first = text[i];
                last = text[i + 2];
                i += 4;
                // The text may end right after the "]", and then there is no character left to
                // look at.
                if (i >= length)
                    break;
                c = text[i];
            }
            if (c == u'=')
                state = 2;
        } else if (c == u',' || c == u';') {
            // Separators count only here, in the value, so "," and ";" can themselves be given a
            // width: ",=3;" works.
            apply();
        } else if ((c >= u'0' && c <= u'9') || c == u'.') {
            // Other characters in a value are ignored, so "5 px" is 5 and a minus sign has no
            // effect.
            value += static_cast<char>(c);
        }
    }
}

void FBitmapFontNode::makeFallbackFont() {
    // The text has the form "key:value|key:value", with the keys of a 'font' element, for example
    // "size:12|style:bold". It is turned into an attribute list and given to a temporary
    // FFontNode, so the fallback follows the same rules as a font node.
    String wide(fallback);
    if (!wide.isWideText())
        wide.widen(0);
    std::u16string text(wide.isEmpty() ? u"" : wide.chars16());
    CmArray* attributes = newXmlAttributeList();
    size_t start = 0;
    // The <= lets an empty text through once, as one empty part that is skipped. After the last
    // part start is one past the length, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(u'|', start);
        if (end == std::u16string::npos)
            end = text.size();
        std::u16string part = text.substr(start, end - start);
        start = end + 1;
        size_t from = 0, to = part.size();
        while (from < to && isBlank(part[from])) from++;
        while (to > from && isBlank(part[to - 1])) to--;
        part = part.substr(from, to - from);
        size_t colon = part.find(u':');
        // Parts without a colon or with nothing before it are passed over. The first colon splits,
        // so a value may contain more of them. Blanks are trimmed around the whole part only:
        // "size: 12" gives the value " 12".
        if (part.empty() || colon == std::u16string::npos || colon == 0)
            continue;
        String key, keyValue;
        key.assignText16(part.substr(0, colon).c_str());
        keyValue.assignText16(part.substr(colon + 1).c_str());
        // Attribute names are handed over as 8-bit text, so both strings are narrowed before use.
        key.narrow(0);
        keyValue.narrow(0);
        setXmlAttribute(attributes, key.isEmpty() ? "" : key.chars8(), keyValue);
    }
    FFontNode reader;
    reader.readAttributes(attributes);
    // The list was made for this one read, so its reference is given up as soon as the reader is
    // done with it.
    attributes->dropReference();
    UFont resolved;
    // The old fallback is deleted before its pointer is replaced, so the method can be called
    // again after the text has changed. If no step of resolveFont succeeds, a standard font of
    // kind 0 and size 12 is used, so there is a fallback font after each call.
    delete fallbackFont;
    fallbackFont =
        reader.resolveFont(resolved) ? new UFont(resolved) : new UFont(0, 12, 0, 0, 1.0f);
}

// --- 'shape' and 'area' -----------------------------------------------------------

FShapeNode::~FShapeNode() {
    // Gives back the reference on the shape that setShapeObject took.
    setShapeObject(nullptr);
}

void FShapeNode::setShapeObject(UComplexWindowShape* shape) {
    // The new shape is referenced before the old one is let go, so setting the same shape again
    // does not destroy it.
    if (shape)
        shape->addReference();
    if (shapeObject)
        shapeObject->dropReference();
    shapeObject = shape;
}

void FAreaNode::readAttributes(CmContainer* attributes) {
    FTagNode::readAttributes(attributes);
    setXmlText(bitmap, getXmlAttribute(attributes, "bitmap"));
    getXmlPointAttribute(attributes, "offset", offset);
    // A missing "attach" keeps the present flags; only a given text is parsed.
    if (const char* text = getXmlAttribute(attributes, "attach"))
        attach = parseAttachment(text);
}

void FAreaNode::writeAttributes(CmContainer* attributes) {
    FTagNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "bitmap", bitmap);
    setXmlPointAttribute(attributes, "offset", offset);
    // This value is written as the single word "all"; other combinations are spelled out flag by
    // flag.
    if (attach == 0xF00)
        setXmlAttribute(attributes, "attach", "all");
    else
        setXmlAttribute(attributes, "attach", styleFlagsToWords(0, attach, StyleWords::attach));
}

bool FAreaNode::read(FStreamer& streamer) {
    // The flags come before the bitmap and the offset here, unlike in the attributes. The first
    // part that fails ends the chain and leaves the later fields unchanged.
    return FTagNode::read(streamer) && streamer.readUInt32(attach) &&
           readTagString(streamer, bitmap) && readTagPoint(streamer, offset);
}

bool FAreaNode::write(FStreamer& streamer) {
    // Must keep the order of read, since the stream carries no field names to tell the parts
    // apart.
    return FTagNode::write(streamer) && streamer.writeUInt32(attach) &&
           writeTagString(streamer, bitmap) && writeTagPoint(streamer, offset);
}

}  // namespace Kestrovan
