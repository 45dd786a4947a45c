// The text classes: ConstString, a read-only view of characters somebody else
// owns, and String, which owns its characters and edits them. A string holds
// either 8-bit characters (bytes in a code page) or 16-bit characters (UTF-16
// units) and converts itself in place between the two when asked for the width
// it does not have.
//
// Code pages: 932 Shift-JIS X0213, 10029 Mac Central European, 65001 UTF-8,
// 1252 Windows Latin 1, 2 MacRoman, 0 the process default (defaultTextEncoding);
// any other number means ASCII. A character a code page cannot hold becomes
// "?"; bytes that are not valid in their code page are refused.
//
// Strings take no locks: because reading a String in the other width converts
// it, even readers of a shared string need the owner's lock.
#pragma once

#include <locale.h>

#include <cstdarg>

#include "base/ftypes.h"
#include "corefoundation/cfstring.h"

namespace Kestrovan {

class IStringResult;

// One 8-bit character. Characters are signed: bytes from 0x80 are negative.
typedef int8 char8;

// The encoding used for code page 0: MacRoman (0) until the application
// language is determined; Shift-JIS X0213 (0x0628) when it is Japanese. Written
// only by the language lookup of the application core.
extern uint32 defaultTextEncoding;

class String;
class IAttributes;
struct VariantValue;

class ConstString {
public:
    // The largest length a string can have: len is a 30-bit field.
    static constexpr int32 kMaxLength = (1 << 30) - 1;

    // Views of zero-terminated text (null is the empty text).
    ConstString(const char* text = nullptr);
    ConstString(const char16* text);
    // The other's text from offset on (an offset beyond its end gives the
    // empty rest of it).
    ConstString(const ConstString& other, int32 offset);
    ConstString(const ConstString& other) = default;
    ConstString& operator=(const ConstString& other) = default;
    virtual ~ConstString();

    virtual int32 length() const;
    // The characters in one width; the empty text when the string is of the
    // other width or has no buffer. A String converts itself instead.
    virtual const char* chars8() const;
    virtual const char16* chars16() const;
    // The 16-bit characters (chars16).
    virtual const char16* nativeChars() const;
    // The buffer as it is, whatever its width; may be null.
    virtual const void* getBuffer() const;
    // The character at index; 0 when the index is not below the length, there
    // is no buffer or the string is of the other width (a String converts).
    virtual char8 charAt8(int32 index) const;
    virtual char16 charAt16(int32 index) const;

    // The encoding argument of the CoreFoundation hand-over that stands for the
    // default of the width: 16-bit Unicode for wide text, ASCII for 8-bit text.
    static constexpr uint32 kWidthEncoding = 0xFFFF;
    // A new CFString of the text (the caller releases it), or null when the
    // bytes are not valid in the encoding. Mutable strings take 8-bit text with
    // CFStringAppendCString, so invalid bytes leave them empty.
    virtual CFStringRef toCFString(uint32 encoding = kWidthEncoding, bool isMutable = false) const;

    bool isWideText() const { return isWide; }
    bool isEmpty() const { return len == 0; }

    // True only for wide text (mode 0) that a CFString takes over unit for unit.
    bool matchesCFLength(int32 mode) const;

    // Comparison, negative, zero or positive. Mixed widths compare the 8-bit
    // side widened on a copy (code page 0); neither string is converted.
    // compareFrom compares this text from index with the other, over n
    // characters when n > 0; 8-bit text as strcmp/strncmp (strcasecmp/
    // strncasecmp), 16-bit units as signed values, or ignoring case by Unicode
    // case folding (then -1, 0 or 1, and with n > 0 the other must have exactly
    // n characters to be equal). An empty other orders before a non-empty text;
    // an index past the end orders before anything.
    int32 compareFrom(int32 index, const ConstString& other, int32 n = -1,
                      bool ignoreCase = false) const;
    // The order of lists shown to the user: digit runs compare by value ("Track 9"
    // before "Track 10"); mode 0 is case-sensitive, any other ignores the case of
    // ASCII letters.
    int32 compareWithMode(const ConstString& other, int32 mode) const;
    // The first index at which the texts differ (the shorter one's terminator
    // counting), -1 when they are equal.
    int32 findMismatch(const ConstString& other, bool ignoreCase = false) const;
    // Whether the character at index equals c, converted to this string's width
    // with code page 0; past the end only 0 matches.
    bool charEquals8(int32 index, char8 c) const;
    bool charEquals16(int32 index, char16 c) const;

    // Searches answer an index or -1; a character that cannot be converted to
    // this string's width (code page 0) is never found. Forward searches start
    // at start (0 when negative); backward ones at start (the end when negative
    // or past it) and go down to 0.
    int32 searchForwardChar8(int32 start, char8 c, bool ignoreCase = false) const;
    int32 searchForwardChar16(int32 start, char16 c, bool ignoreCase = false) const;
    int32 searchBackwardChar8(int32 start, char8 c, bool ignoreCase = false) const;
    int32 searchBackwardChar16(int32 start, char16 c, bool ignoreCase = false) const;
    // The first n characters of other (all for a negative n); an empty search
    // text is never found.
    int32 searchForward(int32 start, const ConstString& other, int32 n = -1,
                        bool ignoreCase = false) const;
    int32 searchBackward(int32 start, const ConstString& other, int32 n = -1,
                         bool ignoreCase = false) const;
    // Occurrences of c from start; -1 when c cannot be converted.
    int32 countChar8(char8 c, int32 start = 0, bool ignoreCase = false) const;
    int32 countChar16(char16 c, int32 start = 0, bool ignoreCase = false) const;

    // The hash of a text for a table of size slots: h = h * 64 + c modulo size
    // over the signed characters, in unsigned 32-bit arithmetic; 0 for an empty
    // text or a size of 0. Equal ASCII texts hash equally in both widths.
    static uint32 hashText8(const char* text, uint32 size);
    static uint32 hashText16(const char16* text, uint32 size);

    // Character classes of the C library in the "C" locale: only values 0-127
    // belong to any (negative characters to none).
    static bool isDigitChar(int32 c);
    static bool isLetterChar(int32 c);
    static bool isAlphaNumChar(int32 c);
    static bool isSpaceChar(int32 c);
    bool isDigitAt(int32 index) const;
    // Whether every character is below 128 (true for the empty text).
    bool isPureAscii() const;

    // Writes the text into receiver: 16-bit text through its IString when it
    // has one, otherwise narrowed with code page 0 ("" when that fails).
    void deliverTo(IStringResult* receiver) const;

    // Converts zero-terminated 8-bit text (null is "") in codePage into dest16
    // of destCapacity units; answers the units written plus one for the
    // terminator, or 0 when nothing was converted or the bytes are not valid in
    // the code page. With dest16 null it only measures.
    static int32 convertToWide(char16* dest16, const char* src8, int32 destCapacity,
                               uint32 codePage);
    // Converts zero-terminated 16-bit text into dest8 of destSize bytes
    // ("?" for a character the code page cannot hold); answers the bytes
    // written plus one for the terminator, or 0 when nothing was converted.
    // With dest8 null it answers the most bytes the text can need, without
    // the terminator.
    static int32 convertToNarrow(char* dest8, const char16* src16, int32 destSize, uint32 codePage);
    // One character converted to the other width with code page 0; false when
    // it does not give exactly one character (narrowChar: also when the code
    // page cannot hold it). 0 converts to 0.
    static bool widenChar(char8 c, char16& result);
    static bool narrowChar(char16 c, char8& result);

    // Copying out. dest receives count characters from index (all to the end
    // for a negative count) in this string's width; false when the index is
    // not inside the text.
    bool copySubstring(String& dest, int32 index, int32 count = -1) const;
    // count characters from index (the rest for a negative count or one past
    // the end) into dest with a terminator; answers the number copied. Text of
    // the other width is converted with code page 0 first. dest holds the count
    // plus the terminator.
    int32 copyChars8(char* dest, int32 index, int32 count) const;
    int32 copyChars16(char16* dest, int32 index, int32 count) const;
    // A length byte (at most 255), then the text from index 0 up to and
    // including the byte after those; dest holds 257 bytes.
    void copyToLengthPrefixed(uint8* dest) const;

    // Numbers in text. Each answers true and stores the value when the text
    // parses ("%x": the low 8 bits of a hexadecimal number, "%lld", "%llu",
    // "%lf"); otherwise false with the result untouched. With scanToEnd a text
    // that does not parse is tried again from each following character. The
    // 16-bit forms read the text narrowed with code page 0; the At forms read
    // this string from offset on (false when it is empty or offset is not
    // inside it).
    static bool readHexByteText(const char* text, uint8* result, bool scanToEnd = false);
    static bool readHexByteText16(const char16* text, uint8* result, bool scanToEnd = false);
    bool readHexByteAt(uint8* result, int32 offset = 0, bool scanToEnd = false) const;
    static bool readInt64Text(const char* text, int64* result, bool scanToEnd = false);
    static bool readInt64Text16(const char16* text, int64* result, bool scanToEnd = false);
    bool readInt64At(int64* result, int32 offset = 0, bool scanToEnd = false) const;
    static bool readUInt64Text(const char* text, uint64* result, bool scanToEnd = false);
    static bool readUInt64Text16(const char16* text, uint64* result, bool scanToEnd = false);
    bool readUInt64At(uint64* result, int32 offset = 0, bool scanToEnd = false) const;
    // The first comma at or after offset counts as a decimal point.
    bool readDoubleAt(double* result, int32 offset = 0, bool scanToEnd = false) const;

    // Value exchange. storeInValue lets the holder borrow the buffer (type 32
    // for wide text, 4 for 8-bit); the holder is valid while this string is
    // unchanged. storeInAttributes passes such a holder to attributes->set
    // under key and is true when that answers 0.
    void storeInValue(VariantValue& value) const;
    bool storeInAttributes(IAttributes* attributes, const char* key) const;

protected:
    ConstString(const void* text, int32 length, bool wide);

    // The characters of text before its terminator, at most limit when that is
    // not negative (never reading past the terminator); 0 for null.
    static int32 textLength(const char* text, int32 limit = -1);
    static int32 textLength(const char16* text, int32 limit = -1);

    // convertToNarrow of the first units of src16.
    static int32 narrowUnits(char* dest8, const char16* src16, int32 units, int32 destSize,
                             uint32 codePage);
    // The C library's "C" locale, in which the classes are taken.
    static locale_t cLocale();

    // count characters from index (the rest for a negative count or one past
    // the end) into dest of this string's width, with a terminator.
    template <class T>
    int32 copyUnits(T* dest, int32 index, int32 count) const;

    // Comparison and search in one width (the other's width is this one's).
    template <class T>
    int32 mismatchUnits(const ConstString& other, bool ignoreCase) const;
    template <class T>
    bool unitEquals(int32 index, T c) const;
    template <class T>
    int32 searchUnit(int32 start, T c, bool ignoreCase, bool backward) const;
    template <class T>
    int32 countUnit(int32 start, T c, bool ignoreCase) const;
    // Calls find with c in this string's width; -1 when it cannot be converted.
    template <class Find>
    int32 withChar8(char8 c, Find find) const;
    template <class Find>
    int32 withChar16(char16 c, Find find) const;
    bool matchesAt(int32 index, const ConstString& other, int32 count, bool ignoreCase) const;
    int32 searchText(int32 start, const ConstString& other, int32 n, bool ignoreCase,
                     bool backward) const;
    template <class T>
    static uint32 hashUnits(const T* text, uint32 size);

    static const char kEmpty8[1];
    static const char16 kEmpty16[1];

    // Characters of a width's type at the buffer (for the templates that serve
    // both widths).
    template <class T>
    T* unitsOf() const;

    union {
        mutable void* buffer;
        mutable char* buffer8;
        mutable char16* buffer16;
    };
    mutable uint32 len : 30;
    mutable uint32 isWide : 1;
};

template <>
inline char* ConstString::unitsOf<char>() const {
    return buffer8;
}
template <>
inline char16* ConstString::unitsOf<char16>() const {
    return buffer16;
}

class String : public ConstString {
public:
    // The empty wide string.
    String();
    String(const char* text, int32 n = -1, bool isTerminated = true);
    String(const char16* text, int32 n = -1, bool isTerminated = true);
    String(const ConstString& other, int32 n = -1);
    String(const String& other);
    // Takes the other's text over; the other is left empty.
    String(String&& other) noexcept;
    ~String() override;

    String& operator=(const ConstString& other) { return assignString(other); }
    String& operator=(const String& other) { return assignString(other); }
    String& operator=(String&& other) noexcept;

    // Asked for the other width, the string converts itself with code page 0;
    // when that fails it answers the empty text (or 0) and stays as it was.
    const char* chars8() const override;
    const char16* chars16() const override;
    char8 charAt8(int32 index) const override;
    char16 charAt16(int32 index) const override;
    // Replaces the text by a CFString's in this string's width; false when
    // nothing can be converted (the text is then unchanged, but an empty
    // CFString empties a wide string).
    virtual bool fromCFString(CFStringRef string, uint32 encoding = kWidthEncoding);

    // Assignment replaces the whole text. A count of -1 takes the text up to
    // its terminator, otherwise at most n characters; unterminated text
    // (isTerminated false) copies exactly n characters, zeros included, and a
    // negative n then changes nothing. Assigning the string's own buffer
    // changes nothing; a failed allocation leaves the string unchanged.
    String& assignText8(const char* text, int32 n = -1, bool isTerminated = true);
    String& assignText16(const char16* text, int32 n = -1, bool isTerminated = true);
    // The other's text in the other's width (the other is never converted).
    String& assignString(const ConstString& other, int32 n = -1);
    // count copies of c; count 0 or less gives the empty string of that width.
    String& assignChar8(char8 c, int32 count = 1);
    String& assignChar16(char16 c, int32 count = 1);
    // A length byte, then that many bytes; the result is 8-bit.
    String& assignLengthPrefixed(const uint8* text);
    // UTF-8 text, widened; false (the bytes kept as 8-bit text) when they are
    // not valid UTF-8.
    bool assignUtf8(const char* text);

    // Sizes the buffer for newLength characters of the width (0 frees it and
    // leaves the empty string of that width); fill turns added characters into
    // spaces. The length is the caller's to set. False on allocation failure,
    // with the string unchanged.
    bool reserveChars(int32 newLength, bool wide, bool fill = false);
    // Takes a malloc-allocated, zero-terminated buffer of the width as the text.
    void adoptBuffer(void* newBuffer, bool wide);
    // Hands the buffer to the caller (who frees it with free); the string is
    // left empty, its width unchanged.
    void* detachBuffer();
    // Takes over the other's text; the other is left empty, its width unchanged.
    void moveFrom(String& other);
    // Sets the length to the characters before the terminator.
    void recountLength();

    // In-place conversion between the widths. widen: false (unchanged) when the
    // bytes are not valid in the code page. narrow with a code page other than 0
    // first widens 8-bit text from code page 0, so it re-encodes.
    bool widen(uint32 codePage);
    bool narrow(uint32 codePage);

    // Editing. A count n of -1 takes a text up to its terminator, otherwise at
    // most n characters of it. The string keeps its width, except that an empty
    // string takes the width of text appended to it, and 16-bit text added to an
    // 8-bit string first widens the whole string (code page 0). 8-bit text added
    // to a wide string is widened first (code page 0) and n counts units of the
    // widened text. When a widening or an allocation fails nothing changes.
    String& appendText8(const char* text, int32 n = -1);
    String& appendText16(const char16* text, int32 n = -1);
    // count copies of c; nothing for a count of 0 or less.
    String& appendChar8(char8 c, int32 count = 1);
    String& appendChar16(char16 c, int32 count = 1);
    // The other's text in its width; appending a string to itself changes
    // nothing.
    String& appendString(const ConstString& other, int32 n = -1);
    // Inserts before index; an index equal to the length appends, a larger one
    // changes nothing.
    String& insertText8(int32 index, const char* text, int32 n = -1);
    String& insertText16(int32 index, const char16* text, int32 n = -1);
    String& insertString(int32 index, const ConstString& other, int32 n = -1);
    // Replaces count characters at index (to the end for a negative count or
    // one past the end) by the text; a count of 0 changes nothing.
    String& replaceText8(int32 index, int32 count, const char* text, int32 n = -1);
    String& replaceText16(int32 index, int32 count, const char16* text, int32 n = -1);
    String& replaceString(int32 index, int32 count, const ConstString& other, int32 n = -1);
    // Erases count characters at index (to the end for a negative count or one
    // past the end) and shrinks the buffer.
    String& eraseRange(int32 index, int32 count = -1);
    // Sets the character at index. Past the end the text is padded with spaces
    // first; a zero cuts the text at index. False when there is no buffer or the
    // character cannot be converted to the string's width (code page 0).
    bool setCharAt8(int32 index, char8 c);
    bool setCharAt16(int32 index, char16 c);

    // Unicode normalisation of wide text: form 0 composed (C), 1 decomposed
    // (D), 2 compatibility composed (KC), 3 compatibility decomposed (KD), any
    // other D. False for 8-bit text.
    bool normalizeUnicode(int32 form);
    // Case mapping of every character, or of the one at index, in place; a
    // character whose mapping is not one character stays as it is.
    void makeUpper();
    void makeLower();
    void makeUpperAt(int32 index);
    void makeLowerAt(int32 index);

    // Replaces the first (or with all every) occurrence of find, case-sensitive;
    // answers the number of replacements. Replaced text is not searched again.
    int32 replaceOccurrences8(const char* find, const char* replacement, bool all);
    int32 replaceOccurrences16(const char16* find, const char16* replacement, bool all);

    // Edits by character class: 0 white space, 1 what is not a letter or digit,
    // 2 what is not a letter; other classes remove nothing. removeCharClass
    // removes them everywhere, stripCharClass at both ends (true when the text
    // changed).
    void removeCharClass(int32 charClass);
    bool stripCharClass(int32 charClass);
    // Removes every character of the set (converted to this string's width
    // with code page 0; characters the width cannot hold are left out of it);
    // false when the set cannot be converted.
    bool deleteChars8(const char* set);
    bool deleteChars16(const char16* set);
    // Overwrites every character of the set with replacement (0 means a
    // space); true when at least one was replaced.
    bool substituteChars8(const char* set, char8 replacement);
    bool substituteChars16(const char16* set, char16 replacement);

    // Formatting replaces the whole text. 8-bit formats print through
    // vsnprintf and keep at most 4095 characters; 16-bit formats through the
    // CoreFoundation formatter, where %s (and so also %%s) takes 16-bit text,
    // and keep at most 4096 characters (a format the formatter refuses gives
    // the empty wide string).
    String& format8(const char* format, ...);
    String& formatV8(const char* format, va_list args);
    String& format16(const char16* format, ...);
    String& formatV16(const char16* format, va_list args);
    // Formats into dest, which must hold the whole result; 0 on success, 1
    // (dest untouched) when the formatter refuses the format.
    static int32 sprintf16(char16* dest, const char16* format, ...);
    // "%lld" in the string's current width.
    String& assignInt64(int64 value);
    // "%lf" in the string's current width, trailing zeros removed down to one
    // digit after the point: 2 gives "2.0", 0.125 "0.125".
    String& formatDouble(double value);

    // Treats the trailing digits as a counter: replaces them (and a separator
    // before them) by the separator and the next number, at least minimum and
    // zero-filled to width digits; a text without digits gets the number 1 (or
    // minimum). False, with nothing changed, for a width above 32.
    bool incrementNumberSuffix(uint32 width, char16 separator = 0, uint32 minimum = 1);

    // Hands the buffer to the holder, which owns it (type 32 or 4 with the
    // owner flag); the string is left empty in its width.
    void moveToValue(VariantValue& value);
    // The holder's value as text: an integer "%lld" and a double as
    // formatDouble in the string's current width, 8-bit or 16-bit text as it
    // is. Anything else empties the string and answers false.
    bool setFromValue(const VariantValue& value);
    explicit String(const VariantValue& value);
    // attributes->get under key, then setFromValue; false when the key is not
    // there.
    bool loadFromAttributes(IAttributes* attributes, const char* key);

private:
    // Case mapping of the character at index in either width.
    void mapCharAt(int32 index, char8 (*map8)(char8), char16 (*map16)(char16));
    int32 replaceOccurrences(const ConstString& find, const ConstString& replacement, bool all);

    enum CharPosition { kCharFailed, kCharDone, kCharWrite };

    // Whether p points into this string's buffer.
    bool holdsPointer(const void* p) const;
    template <class T>
    String& assignUnits(const T* text, int32 n, bool isTerminated);
    template <class T>
    String& assignRepeated(T c, int32 count);
    // Calls edit with the text (limited by n) in this string's width, after the
    // width rules of the editing operations; not at all when a widening fails.
    template <class Edit>
    void editWith8(const char* text, int32 n, Edit edit);
    template <class Edit>
    void editWith16(const char16* text, int32 n, Edit edit);
    // Replaces removed characters at index by count characters of text, all in
    // this string's width.
    template <class T>
    bool spliceUnits(int32 index, int32 removed, const T* text, int32 count);
    template <class T>
    bool appendRepeated(T c, int32 count);
    // Pads the text for a character (or a zero) to be set at index.
    CharPosition prepareCharAt(int32 index, bool zero);
    // Shortens the text to newLength characters and the buffer with it.
    void shrinkTo(int32 newLength);
    // Removes the characters (of width T) for which remove answers true.
    template <class T, class Remove>
    void removeUnits(Remove remove);
    template <class T>
    bool substituteUnits(const T* set, T replacement);
};

// Case mapping of single characters. 8-bit: ASCII letters only (bytes from
// 0x80 come back unchanged). 16-bit: Unicode, when the mapping is one unit;
// otherwise (the sharp s upper-cases to two letters) the character unchanged.
char8 toUpperChar8(char8 c);
char8 toLowerChar8(char8 c);
char16 toUpperChar16(char16 c);
char16 toLowerChar16(char16 c);

// The natural order of two zero-terminated texts (digit runs by value, more
// leading zeros later); null orders before any text.
int32 naturalCompare8(const char* a, const char* b, bool caseSensitive);
int32 naturalCompare16(const char16* a, const char16* b, bool caseSensitive);

// Removes the leading and trailing units of text for which test, taken as a
// bool, equals flag; moves the rest to the front, terminates it and answers its
// length.
int32 trimText16(char16* text, int32 length, bool (*test)(int32), bool flag);

}  // namespace Kestrovan
