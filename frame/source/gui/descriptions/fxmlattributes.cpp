/*
 * Looks up, parses and formats the attributes of an XML element, kept as name and value objects in
 * a container, and streams them and small values in binary form. Look-ups first ask for an open
 * FXmlAttributeReading, a per-thread table of pointers into the list's own strings, and otherwise
 * search the list. The setters close that reading before they change the list, because its
 * pointers could go stale. The typed getters and setters are layers over getXmlAttribute and
 * setXmlAttribute. A missing attribute gives null and an empty one "", which several parsers tell
 * apart.
 */
#include "gui/descriptions/fxmlattributes.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fstreamer.h"
#include "base/rect.h"
#include "containers/cmarray.h"
#include "containers/cmstring.h"
#include "gui/descriptions/uschemecolors.h"
#include "gui/graphics/ucolor.h"
#include "storage/fxmlattribute.h"

namespace Kestrovan {

namespace {

// Null for a position outside the list, and also for an empty place within it, so callers test the
// result.
FXmlAttribute* attributeAt(CmContainer* attributes, int32 index) {
    if (!attributes || index < 0 || index >= attributes->getCount())
        return nullptr;
    return static_cast<FXmlAttribute*>(attributes->at(index));
}

// The first entry with the name wins, so a later duplicate stays hidden from getters and setters
// alike.
FXmlAttribute* findAttribute(CmContainer* attributes, const char* name) {
    if (!attributes || !name)
        return nullptr;
    const int32 count = attributes->getCount();
    for (int32 i = 0; i < count; i++) {
        auto* attribute = static_cast<FXmlAttribute*>(attributes->at(i));
        if (!attribute)
            continue;
        const String& key = attribute->name;
        // The tokenizer's names are 8-bit: compared as bytes, without a copy,
        // the first byte first (most names differ there).
        if (!key.isWideText()) {
            const char* text = key.isEmpty() ? "" : key.chars8();
            if (text[0] == name[0] && std::strcmp(text, name) == 0)
                return attribute;
        } else if (key.compareFrom(0, ConstString(name)) == 0) {
            return attribute;
        }
    }
    return nullptr;
}

// Narrows the string it is given in place, so a look-up can turn a stored 16-bit text into an
// 8-bit one. The pointer belongs to that string and holds until it is changed.
const char* narrowText(String& text) {
    if (text.isWideText())
        text.narrow(0);
    return text.isEmpty() ? "" : text.chars8();
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The C locale's classes (the program never sets another), without a call
// per character.
bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isHexDigit(char c) {
    // The cast is needed because isxdigit is undefined for negative values, which a plain char may
    // have.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// The first decimal number of the text (a sign right before its digits
// counts), as a 64-bit value; false when there is none.
bool firstDecimal(const char* text, int64& out) {
    for (const char* at = text; *at; at++) {
        if (!isDigit(*at))
            continue;
        // The sign has to touch the digits: "x-12px" gives -12, "- 12" gives 12. Characters before
        // the number are passed over.
        bool negative = at > text && at[-1] == '-';
        uint64 value = 0;
        for (; isDigit(*at); at++) value = value * 10 + static_cast<uint64>(*at - '0');
        out = negative ? -static_cast<int64>(value) : static_cast<int64>(value);
        return true;
    }
    return false;
}

// The text with every "*" replaced by the largest int32.
std::string expandStars(const char* text) {
    // "0,0,*,*" becomes "0,0,2147483647,2147483647", which the integer scan then reads like any
    // other size.
    std::string expanded;
    for (const char* at = text; *at; at++) {
        if (*at == '*')
            expanded += "2147483647";
        else
            expanded += *at;
    }
    return expanded;
}

// Reads count integers separated by commas from the start of the text, as
// "%d,%d,..." does (white space before a number is allowed, the comma must
// follow the number directly); a number beyond 32 bits keeps its low 32 bits.
bool scanIntegers(const char* text, int32* values, int32 count) {
    // "10, 20" is accepted and "10 ,20" is not. Text after the last number wanted is not looked
    // at. On failure some values may already be written, so callers pass local arrays and copy
    // after success.
    const char* at = text;
    for (int32 i = 0; i < count; i++) {
        if (i > 0) {
            if (*at != ',')
                return false;
            at++;
        }
        while (isSpace(*at)) at++;
        bool negative = *at == '-';
        if (*at == '-' || *at == '+')
            at++;
        if (!isDigit(*at))
            return false;
        uint64 value = 0;
        for (; isDigit(*at); at++)
            value = (value * 10 + static_cast<uint64>(*at - '0')) & 0xFFFFFFFFull;
        // The negative in 32-bit two's complement, computed without sign: "-1" becomes 0xFFFFFFFF
        // and then -1.
        if (negative)
            value = (0 - value) & 0xFFFFFFFFull;
        values[i] = static_cast<int32>(static_cast<uint32>(value));
    }
    return true;
}

bool scanFour(const std::string& text, int32 (&values)[4]) {
    return scanIntegers(text.c_str(), values, 4);
}

}  // namespace

CmArray* newXmlAttributeList() {
    auto* list = new CmArray(0, 10);
    // The list owns its entries, so attributes created with new can be added without anyone else
    // keeping track of them.
    list->setOwnership(CmContainer::kOwns);
    return list;
}

// --- FXmlAttributeReading ------------------------------------------------------

namespace {

// This thread's open reading; the library is linked at start-up, never only
// loaded later, so the fast model serves.
constinit thread_local FXmlAttributeReading* openReading
    __attribute__((tls_model("initial-exec"))) = nullptr;

}  // namespace

// Remembers the reading that was open before, so that readings of nested elements form a chain.
// They must end in the reverse order of their start.
FXmlAttributeReading::FXmlAttributeReading(CmContainer* attributes) : interrupted(openReading) {
    // A list that is too long is not opened; the look-ups then search it directly, with the same
    // results.
    const int32 n = attributes ? attributes->getCount() : 0;
    if (n < 0 || n > kMostEntries)
        return;
    // The texts as the look-ups on the list read them: 8-bit names compared
    // as bytes, empty texts as "". A 16-bit text is left to them.
    for (int32 i = 0; i < n; i++) {
        auto* attribute = static_cast<FXmlAttribute*>(attributes->at(i));
        if (!attribute) {
            // A null entry keeps its place, so an index means the same entry here and in the list.
            names[i] = values[i] = nullptr;
            continue;
        }
        // Leaving here opens nothing, since list and openReading are set after the loop, once the
        // whole table is filled.
        if (attribute->name.isWideText() || attribute->value.isWideText())
            return;
        names[i] = attribute->name.isEmpty() ? "" : attribute->name.chars8();
        values[i] = attribute->value.isEmpty() ? "" : attribute->value.chars8();
    }
    count = n;
    list = attributes;
    openReading = this;
}

FXmlAttributeReading::~FXmlAttributeReading() {
    // A reading that was not opened is not the current one and must leave the chain alone.
    if (openReading == this)
        openReading = interrupted;
}

const FXmlAttributeReading* FXmlAttributeReading::of(const CmContainer* attributes) {
    const FXmlAttributeReading* reading = openReading;
    // Looks at the innermost reading alone. For any other list the answer is null and the caller
    // takes the slower search.
    return reading && attributes && reading->list == attributes ? reading : nullptr;
}

void FXmlAttributeReading::close(const CmContainer* attributes) {
    // The interrupted readings are of other elements' lists.
    if (FXmlAttributeReading* reading = openReading; reading && reading->list == attributes)
        reading->list = nullptr;
}

const char* FXmlAttributeReading::find(const char* name) const {
    // The name must not be null here; getXmlAttribute tests it before calling.
    for (int32 i = 0; i < count; i++) {
        const char* key = names[i];
        if (key && key[0] == name[0] && std::strcmp(key, name) == 0)
            return values[i];
    }
    return nullptr;
}

// The returned text belongs to the attribute. Setting the same attribute can invalidate it, so
// copy it first if it is needed afterwards.
const char* getXmlAttribute(CmContainer* attributes, const char* name) {
    if (const FXmlAttributeReading* reading = FXmlAttributeReading::of(attributes))
        return name ? reading->find(name) : nullptr;
    FXmlAttribute* attribute = findAttribute(attributes, name);
    return attribute ? narrowText(attribute->value) : nullptr;
}

void setXmlText(String& field, const char* text) {
    if ((!text || !*text) && field.isEmpty() && !field.getBuffer()) {
        // What assigning "" leaves: no buffer, 8-bit.
        field.narrow(0);
        return;
    }
    // A missing attribute ends like an empty one, so nothing from an earlier read stays in the
    // field.
    field.assignText8(text ? text : "");
}

// Fills one text for each name, null where the attribute is missing. The names should differ: a
// key goes to the first equal name, and a repeated one further on would stay null while a reading
// is open.
void getXmlAttributes(CmContainer* attributes, const char* const* names, int32 count,
                      const char** texts) {
    for (int32 k = 0; k < count; k++) texts[k] = nullptr;
    // The first of a name counts, as in every look-up; names are compared
    // first byte first (most differ there).
    auto take = [&](const char* key, const char* value) {
        for (int32 k = 0; k < count; k++) {
            if (key[0] != names[k][0] || std::strcmp(key, names[k]) != 0)
                continue;
            if (!texts[k])
                texts[k] = value;
            return;
        }
    };
    // With an open reading the list is walked once and each key is offered to the names, instead
    // of one search per name.
    if (const FXmlAttributeReading* reading = FXmlAttributeReading::of(attributes)) {
        for (int32 i = 0; i < reading->getCount(); i++)
            if (const char* key = reading->nameAt(i))
                take(key, reading->valueAt(i));
        return;
    }
    // Without a reading each name gets its own search, which also narrows 16-bit texts.
    for (int32 k = 0; k < count; k++) texts[k] = getXmlAttribute(attributes, names[k]);
}

// The default stands for a missing or empty text and for a "#" without hexadecimal digits. Other
// text without a digit gives 0, not the default.
int32 parseXmlInt(const char* text, int32 defaultValue) {
    if (!text || !*text)
        return defaultValue;
    if (text[0] == '#') {
        for (const char* at = text + 1; *at; at++) {
            if (!isHexDigit(*at))
                continue;
            uint64 value = 0;
            for (; isHexDigit(*at); at++) {
                int digit = isDigit(*at) ? *at - '0' : (std::tolower(*at) - 'a' + 10);
                // Bits shifted out at the top are dropped without harm, since the low byte alone
                // is returned: "#1F" gives 31 and "#1FF" gives 255.
                value = (value << 4) | static_cast<uint64>(digit);
            }
            return static_cast<int32>(value & 0xFF);
        }
        return defaultValue;
    }
    int64 value = 0;
    if (!firstDecimal(text, value))
        return 0;
    return static_cast<int32>(static_cast<uint32>(static_cast<uint64>(value)));
}

int32 getXmlIntAttribute(CmContainer* attributes, const char* name, int32 defaultValue) {
    return parseXmlInt(getXmlAttribute(attributes, name), defaultValue);
}

bool getXmlNumberAttribute(CmContainer* attributes, const char* name, int32& out) {
    return parseXmlNumber(getXmlAttribute(attributes, name), out);
}

// False means missing or empty and leaves out alone. Text without a digit is a success with 0.
// Here "#" has no meaning, so "#10" gives 10, while parseXmlInt gives 16.
bool parseXmlNumber(const char* text, int32& out) {
    if (!text || !*text)
        return false;
    int64 value = 0;
    out = firstDecimal(text, value) ? static_cast<int32>(static_cast<uint32>(value)) : 0;
    return true;
}

// Exactly this form is read: no stars, no search for the first digit. The point changes on success
// alone.
bool getXmlPointAttribute(CmContainer* attributes, const char* name, Point& out) {
    const char* text = getXmlAttribute(attributes, name);
    int32 values[2];
    if (!text || !scanIntegers(text, values, 2))
        return false;
    out = Point(values[0], values[1]);
    return true;
}

bool parseXmlSize(const char* text, Point& position, int32& width, int32& height) {
    if (!text)
        return false;
    bool stars = false;
    for (const char* at = text; *at; at++) {
        // A letter marks a size expression. The test is needed because the scan stops after the
        // fourth number: "0,0,10,20+def.gap" would otherwise pass with a height of 20.
        if (isLetter(*at))
            return false;
        stars = stars || *at == '*';
    }
    // Most sizes are plain numbers: read in place, without a copy.
    int32 values[4];
    // A star stands for the largest int32 and costs a copy of the text, so that way is taken when
    // the loop has seen one.
    if (!(stars ? scanFour(expandStars(text), values) : scanIntegers(text, values, 4)))
        return false;
    position = Point(values[0], values[1]);
    width = values[2];
    height = values[3];
    return true;
}

// The numbers are left, top, right and bottom, not an extent as in parseXmlSize, and letters are
// not tested for.
bool parseXmlRect(const char* text, Rect& out) {
    int32 values[4];
    if (!text)
        return false;
    if (!(std::strchr(text, '*') ? scanFour(expandStars(text), values)
                                 : scanIntegers(text, values, 4)))
        return false;
    out = Rect(values[0], values[1], values[2], values[3]);
    return true;
}

bool getXmlSizeAttribute(CmContainer* attributes, const char* name, Point& position, int32& width,
                         int32& height) {
    return parseXmlSize(getXmlAttribute(attributes, name), position, width, height);
}

bool getXmlRectAttribute(CmContainer* attributes, const char* name, Rect& out) {
    return parseXmlRect(getXmlAttribute(attributes, name), out);
}

namespace {

int32 wrapped32(int64 value) {
    return static_cast<int32>(static_cast<uint32>(static_cast<uint64>(value)));
}

}  // namespace

bool getXmlSizeRectAttribute(CmContainer* attributes, const char* name, Rect& out) {
    Point position;
    int32 width = 0, height = 0;
    if (!getXmlSizeAttribute(attributes, name, position, width, height))
        return false;
    // From extent to corners: "10,20,100,50" becomes the rectangle 10, 20, 110, 70. With a star as
    // width the sum can pass the int32 range and wraps; setXmlSizeRectAttribute undoes it by a
    // wrapping subtraction.
    out = Rect(position.h, position.v, wrapped32(int64(position.h) + width),
               wrapped32(int64(position.v) + height));
    return true;
}

bool setXmlSizeRectAttribute(CmContainer* attributes, const char* name, const Rect& rect) {
    return setXmlSizeAttribute(attributes, name, Point(rect.left, rect.top),
                               wrapped32(int64(rect.right) - rect.left),
                               wrapped32(int64(rect.bottom) - rect.top));
}

bool getXmlColorAttribute(CmContainer* attributes, const char* name, UColor& out) {
    const char* text = getXmlAttribute(attributes, name);
    if (!text || !*text)
        return false;
    UColor found;
    // The text is tried as a colour value first, then as a scheme colour, then as a skin colour,
    // so the earlier meaning wins when a name exists twice.
    if (UColor::fromText(text, found) || USchemeColors::findColor(text, found) ||
        USchemeColors::findSkinColor(text, found)) {
        // Carries over red, green and blue and nothing else of the colour found. When no attempt
        // succeeds, out is untouched.
        out.setChannels(found.red, found.green, found.blue);
        return true;
    }
    return false;
}

const char* getXmlAttributeNameAt(CmContainer* attributes, int32 index) {
    if (const FXmlAttributeReading* reading = FXmlAttributeReading::of(attributes))
        return reading->nameAt(index);
    FXmlAttribute* attribute = attributeAt(attributes, index);
    return attribute ? narrowText(attribute->name) : nullptr;
}

const char* getXmlAttributeValueAt(CmContainer* attributes, int32 index) {
    if (const FXmlAttributeReading* reading = FXmlAttributeReading::of(attributes))
        return reading->valueAt(index);
    FXmlAttribute* attribute = attributeAt(attributes, index);
    return attribute ? narrowText(attribute->value) : nullptr;
}

bool setXmlAttribute(CmContainer* attributes, const char* name, const char* value) {
    if (!attributes || !name)
        return false;
    // Must come before the change, as assigning or adding can move the texts that the open reading
    // points to.
    FXmlAttributeReading::close(attributes);
    if (FXmlAttribute* existing = findAttribute(attributes, name)) {
        // An existing attribute keeps its place in the list and gets a new value; a new one goes
        // to the end.
        existing->value.assignText8(value ? value : "");
        return true;
    }
    attributes->add(new FXmlAttribute(name, value ? value : ""));
    return true;
}

bool setXmlAttribute(CmContainer* attributes, const char* name, const String& value) {
    if (!attributes || !name)
        return false;
    FXmlAttributeReading::close(attributes);
    FXmlAttribute* attribute = findAttribute(attributes, name);
    if (!attribute) {
        // Created empty, so that the assignment below serves new and existing attributes alike.
        // That assignment takes the string itself, so a 16-bit title need not pass through 8-bit
        // text.
        attribute = new FXmlAttribute(name, "");
        attributes->add(attribute);
    }
    attribute->value = value;
    return true;
}

bool appendXmlAttribute(CmContainer* attributes, const char* name, const char* text,
                        char separator) {
    const char* present = getXmlAttribute(attributes, name);
    // Copied at once, because the present text lies in the attribute that is about to be
    // overwritten.
    std::string value = present ? present : "";
    // The separator stands between two non-empty sides: "a" and "b" with '|' give "a|b", while an
    // empty side adds none. An attribute that was missing is created even when the text is empty.
    if (!value.empty() && text && *text && separator != 0)
        value += separator;
    if (text)
        value += text;
    return setXmlAttribute(attributes, name, value.c_str());
}

bool setXmlIntAttribute(CmContainer* attributes, const char* name, int32 value) {
    // The longest result, "-2147483648", takes 12 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return setXmlAttribute(attributes, name, text);
}

bool setXmlNumberAttribute(CmContainer* attributes, const char* name, int32 value, bool hex) {
    char text[16];
    if (hex)
        std::snprintf(text, sizeof text, "#%X", static_cast<uint32>(value));
    else
        std::snprintf(text, sizeof text, "%d", value);
    return setXmlAttribute(attributes, name, text);
}

bool setXmlPointAttribute(CmContainer* attributes, const char* name, const Point& point) {
    char text[32];
    std::snprintf(text, sizeof text, "%d,%d", point.h, point.v);
    return setXmlAttribute(attributes, name, text);
}

bool setXmlSizeAttribute(CmContainer* attributes, const char* name, const Point& position,
                         int32 width, int32 height) {
    // Four numbers of up to 11 characters, three commas and the terminator need 48 bytes.
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", position.h, position.v, width, height);
    return setXmlAttribute(attributes, name, text);
}

bool setXmlRectAttribute(CmContainer* attributes, const char* name, const Rect& rect) {
    char text[64];
    // Corners, in the order parseXmlRect reads them; setXmlSizeRectAttribute writes position and
    // extent instead.
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", rect.left, rect.top, rect.right, rect.bottom);
    return setXmlAttribute(attributes, name, text);
}

bool setXmlColorAttribute(CmContainer* attributes, const char* name, const UColor& color) {
    String text;
    color.getName(text);
    return setXmlAttribute(attributes, name, text);
}

// Merges into the target: equal names are overwritten, other attributes of the target stay. If the
// source holds a name twice, the later value wins, whereas a look-up on the source finds the
// earlier.
void copyXmlAttributes(CmContainer* target, CmContainer* source) {
    if (!target || !source)
        return;
    for (int32 i = 0; i < source->getCount(); i++) {
        FXmlAttribute* attribute = attributeAt(source, i);
        if (!attribute)
            continue;
        // The name is copied because narrowText would otherwise change the source.
        String attributeName(attribute->name);
        setXmlAttribute(target, narrowText(attributeName), attribute->value);
    }
}

// Clones entry by entry, so order and duplicates survive, unlike with copyXmlAttributes. Null
// entries are left out and a null source gives an empty list. The caller receives the new list.
CmArray* cloneXmlAttributes(CmContainer* source) {
    CmArray* list = newXmlAttributeList();
    if (source)
        for (int32 i = 0; i < source->getCount(); i++)
            if (FXmlAttribute* attribute = attributeAt(source, i))
                list->add(attribute->clone());
    return list;
}

bool writeXmlAttributes(CmContainer* attributes, FStreamer& streamer) {
    // A null list is written as a count of 0, so it reads back as no attributes.
    int32 count = attributes ? attributes->getCount() : 0;
    if (!streamer.writeInt32(count))
        return false;
    for (int32 i = 0; i < count; i++) {
        FXmlAttribute* attribute = attributeAt(attributes, i);
        if (!writeTagString(streamer, attribute->name) ||
            !writeTagString(streamer, attribute->value))
            return false;
    }
    return true;
}

bool readXmlAttributes(CmContainer* attributes, FStreamer& streamer) {
    int32 count = 0;
    if (!attributes || !streamer.readInt32(count))
        return false;
    // The count is untrusted: every pair is read before it is kept.
    for (int32 i = 0; i < count; i++) {
        String name, value;
        if (!readTagString(streamer, name) || !readTagString(streamer, value))
            return false;
        // Goes through the setter, so a name already in the list is replaced, not doubled. If a
        // later pair fails, the earlier ones stay in the list although the result is false.
        setXmlAttribute(attributes, narrowText(name), value);
    }
    return true;
}

bool parseXmlBool(const char* text) {
    if (!text)
        return false;
    // A "1" anywhere is enough, so "10" counts as true.
    if (std::strchr(text, '1'))
        return true;
    String copy(text);
    copy.makeLower();
    const char* lower = copy.isEmpty() ? "" : copy.chars8();
    // Words are found inside longer text and without regard to case: "YES" is true. Text with
    // neither word nor "1", such as "on", is false.
    return std::strstr(lower, "yes") || std::strstr(lower, "true");
}

// The text takes the stream form of FString, which readTagString relies on.
bool writeTagString(FStreamer& streamer, const String& text) {
    return FString(text).writeToStream(&streamer);
}

bool readTagString(FStreamer& streamer, String& text) {
    FString read;
    if (!read.readFromStream(&streamer))
        return false;
    // Assigned after the whole string has been read, so a failure leaves the field as it was.
    text = read;
    return true;
}

bool writeTagPoint(FStreamer& streamer, const Point& point) {
    return streamer.writeInt32(point.h) && streamer.writeInt32(point.v);
}

bool readTagPoint(FStreamer& streamer, Point& point) {
    int32 h = 0, v = 0;
    if (!streamer.readInt32(h) || !streamer.readInt32(v))
        return false;
    // Both numbers are read into locals first, so that a stream ending between them does not leave
    // half a point.
    point = Point(h, v);
    return true;
}

bool writeTagRect(FStreamer& streamer, const Rect& rect) {
    return streamer.writeInt32(rect.left) && streamer.writeInt32(rect.top) &&
           streamer.writeInt32(rect.right) && streamer.writeInt32(rect.bottom);
}

bool readTagRect(FStreamer& streamer, Rect& rect) {
    int32 values[4] = {};
    // One array read, in the order in which writeTagRect writes left, top, right and bottom.
    if (!streamer.readInt32Array(values, 4))
        return false;
    rect = Rect(values[0], values[1], values[2], values[3]);
    return true;
}

bool writeTagColor(FStreamer& streamer, const UColor& color) {
    // Three 16-bit channels form the whole record, so a change here needs the same change in
    // readTagColor.
    return streamer.writeUInt16(color.red) && streamer.writeUInt16(color.green) &&
           streamer.writeUInt16(color.blue);
}

bool readTagColor(FStreamer& streamer, UColor& color) {
    uint16 red = 0, green = 0, blue = 0;
    if (!streamer.readUInt16(red) || !streamer.readUInt16(green) || !streamer.readUInt16(blue))
        return false;
    color.setChannels(red, green, blue);
    return true;
}

}  // namespace Kestrovan
