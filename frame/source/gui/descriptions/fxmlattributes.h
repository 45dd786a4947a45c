// The kept XML attributes of a description node and the value syntaxes every
// node class reads and writes: an attribute list is a CmArray that owns its
// FXmlAttributes (names compared exactly; the first of a name wins). The
// readers leave their output untouched when an attribute is absent or does
// not parse; the writers set the attribute (replacing one of the same name)
// and answer true.
//
// Also here: the binary primitives of the nodes' binary form, each on an
// FStreamer in its byte order and true exactly when every value was read or
// written.
#pragma once

#include "base/fstring.h"

namespace Kestrovan {

class CmArray;
class CmContainer;
class FStreamer;
class UColor;
struct Point;
struct Rect;

// A new empty owning attribute list (growth 10).
CmArray* newXmlAttributeList();

// The attributes of one element taken in one pass, for the look-ups of the
// node that reads them: while a reading is open on a list (on this thread),
// getXmlAttribute, every reader built on it and the by-index accessors answer
// from a flat table of the names and values taken in that pass instead of
// walking the list, with the same results. Opened by the description reader
// around a node's readAttributes. The writers here close it when they change
// that list; nothing else may change the list while it is open. A list with
// 16-bit texts or more than kMostEntries attributes is not taken (the
// look-ups then walk it as always).
class FXmlAttributeReading {
public:
    static constexpr int32 kMostEntries = 32;

    explicit FXmlAttributeReading(CmContainer* attributes);
    // Closes the reading, opening the one it interrupted again.
    ~FXmlAttributeReading();
    FXmlAttributeReading(const FXmlAttributeReading&) = delete;
    FXmlAttributeReading& operator=(const FXmlAttributeReading&) = delete;

    // The open reading of that list; null when there is none.
    static const FXmlAttributeReading* of(const CmContainer* attributes);
    // Closes the reading of that list, if one is open.
    static void close(const CmContainer* attributes);

    // The value of the first attribute of that name, or null.
    const char* find(const char* name) const;
    int32 getCount() const { return count; }
    // Null for an index outside the list or a null element of it.
    const char* nameAt(int32 index) const {
        return index >= 0 && index < count ? names[index] : nullptr;
    }
    const char* valueAt(int32 index) const {
        return index >= 0 && index < count && names[index] ? values[index] : nullptr;
    }

private:
    const CmContainer* list = nullptr;
    FXmlAttributeReading* interrupted;
    int32 count = 0;
    const char* names[kMostEntries];
    const char* values[kMostEntries];
};

// The value text of the first attribute of that name (narrowed to 8-bit in
// place when it is 16-bit); null when absent.
const char* getXmlAttribute(CmContainer* attributes, const char* name);
// The values of several attributes in one pass over the list: texts[k] is
// what getXmlAttribute answers for names[k] (the value of the first
// attribute of that name, null when absent).
void getXmlAttributes(CmContainer* attributes, const char* const* names, int32 count,
                      const char** texts);
// Sets the field to the 8-bit text, "" when it is null, as assignText8
// does; an empty field gets the empty text without a call of its own.
void setXmlText(String& field, const char* text);
// The integer syntax: "#" and a hexadecimal number (its low 8 bits), else the
// first decimal number (its low 32 bits; 0 when there is none); the default
// when absent or empty, and for "#" without a hexadecimal number.
int32 getXmlIntAttribute(CmContainer* attributes, const char* name, int32 defaultValue);
// The first decimal number (0 when there is none) when present and not empty.
bool getXmlNumberAttribute(CmContainer* attributes, const char* name, int32& out);
// The same over a text (null: false, out unchanged).
bool parseXmlNumber(const char* text, int32& out);
// "%d,%d".
bool getXmlPointAttribute(CmContainer* attributes, const char* name, Point& out);
// "x,y,width,height" with "*" for 2147483647; a value with a letter in it is
// refused.
bool getXmlSizeAttribute(CmContainer* attributes, const char* name, Point& position, int32& width,
                         int32& height);
// "left,top,right,bottom" with "*" for 2147483647.
bool getXmlRectAttribute(CmContainer* attributes, const char* name, Rect& out);
// A size attribute ("x,y,width,height") as the rectangle it spans, and
// back: the far edges and the sizes wrap at the 32-bit limits, as the
// numbers themselves do, so that "*" and the largest values stay in range.
bool getXmlSizeRectAttribute(CmContainer* attributes, const char* name, Rect& out);
bool setXmlSizeRectAttribute(CmContainer* attributes, const char* name, const Rect& rect);
// The size and rect syntaxes over a text (null: false).
bool parseXmlSize(const char* text, Point& position, int32& width, int32& height);
bool parseXmlRect(const char* text, Rect& out);
// A colour literal, else a scheme colour name of the global scheme, else a
// skin colour of the scheme; the value as it is at the time of reading.
bool getXmlColorAttribute(CmContainer* attributes, const char* name, UColor& out);
// "" for an empty value; null outside the list.
const char* getXmlAttributeNameAt(CmContainer* attributes, int32 index);
const char* getXmlAttributeValueAt(CmContainer* attributes, int32 index);

bool setXmlAttribute(CmContainer* attributes, const char* name, const char* value);
bool setXmlAttribute(CmContainer* attributes, const char* name, const String& value);
bool setXmlIntAttribute(CmContainer* attributes, const char* name, int32 value);
// "#%X" with hex, else "%d".
bool setXmlNumberAttribute(CmContainer* attributes, const char* name, int32 value, bool hex);
bool setXmlPointAttribute(CmContainer* attributes, const char* name, const Point& point);
bool setXmlSizeAttribute(CmContainer* attributes, const char* name, const Point& position,
                         int32 width, int32 height);
bool setXmlRectAttribute(CmContainer* attributes, const char* name, const Rect& rect);
// Adds text to the attribute's value (empty when absent): the separator
// (when not 0) goes between a value and a text that are both not empty.
bool appendXmlAttribute(CmContainer* attributes, const char* name, const char* text,
                        char separator);
// The colour's name, else "#RRGGBB".
bool setXmlColorAttribute(CmContainer* attributes, const char* name, const UColor& color);
// Sets every attribute of source in target, in order.
void copyXmlAttributes(CmContainer* target, CmContainer* source);
// A new owning list of clones (empty for null).
CmArray* cloneXmlAttributes(CmContainer* source);
// int32 count, then name and value of each as stream strings. Reading sets
// each pair and stops with false at the first string that fails.
bool writeXmlAttributes(CmContainer* attributes, FStreamer& streamer);
bool readXmlAttributes(CmContainer* attributes, FStreamer& streamer);

// The boolean syntax: true when the text contains "1", or "yes" or "true"
// in any letter case.
bool parseXmlBool(const char* text);
// The integer syntax over a text (see getXmlIntAttribute).
int32 parseXmlInt(const char* text, int32 defaultValue);

// Binary primitives.
bool writeTagString(FStreamer& streamer, const String& text);
bool readTagString(FStreamer& streamer, String& text);
bool writeTagPoint(FStreamer& streamer, const Point& point);
bool readTagPoint(FStreamer& streamer, Point& point);
// left, top, right, bottom.
bool writeTagRect(FStreamer& streamer, const Rect& rect);
bool readTagRect(FStreamer& streamer, Rect& rect);
// red, green, blue as uint16.
bool writeTagColor(FStreamer& streamer, const UColor& color);
bool readTagColor(FStreamer& streamer, UColor& color);

}  // namespace Kestrovan
