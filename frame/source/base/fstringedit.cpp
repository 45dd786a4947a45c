// String editing: appending, inserting, replacing, erasing, single characters,
// and copying parts of a string out.
#include <cstring>
#include <string>

#include "base/fstring.h"

namespace Kestrovan {

// Width rules of the editing operations

template <class Edit>
void String::editWith8(const char* text, int32 n, Edit edit) {
    // An 8-bit string takes the text as it is. A wide one gets a widened temporary, so n then
    // limits 16-bit units rather than bytes, and the edit must compile for both pointer types. If
    // widening fails, the edit never runs.
    if (!isWide) {
        edit(text, n);
        return;
    }
    String wide(text);
    if (wide.widen(0))
        edit(static_cast<const char16*>(wide.buffer16), n);
}

// Here the string itself is widened, not the text, and it stays wide afterwards. Widening a
// multi-byte text can change len, so an edit must read len and check its positions inside the
// callback, not before it.
template <class Edit>
void String::editWith16(const char16* text, int32 n, Edit edit) {
    if (isWide || widen(0))
        edit(text, n);
}

// Replaces removed units at index with count units of text; append, insert and replace all end
// here. The caller guarantees that T matches the current width and that index + removed does not
// exceed len.
template <class T>
bool String::spliceUnits(int32 index, int32 removed, const T* text, int32 count) {
    // Computed in 64 bits so that a large count cannot wrap around before the limit is tested.
    int64 newLength = static_cast<int64>(len) - removed + count;
    if (newLength > kMaxLength)
        return false;
    // An empty string may have no buffer at all, and the terminator written further down would
    // then go through a null pointer.
    if (removed == 0 && count == 0)
        return true;
    // Text from inside our own buffer must survive the reallocation.
    std::basic_string<T> copy;
    if (holdsPointer(text)) {
        copy.assign(text, text + count);
        text = copy.data();
    }
    // Only growth reallocates. A replacement of equal or smaller size works within the existing
    // buffer.
    if (newLength > len && !reserveChars(static_cast<int32>(newLength), isWide, false))
        return false;
    // Fetched after the reservation, which may have moved the buffer.
    T* units = unitsOf<T>();
    // The tail moves first, or the new text would overwrite it. With "abcdef", index 2, removed 1
    // and count 3, the three units "def" move from 3 to 5, the new text fills 2 to 4, and the
    // length becomes 8.
    std::memmove(units + index + count, units + index + removed,
                 static_cast<size_t>(len - index - removed) * sizeof(T));
    if (count > 0)
        std::memcpy(units + index, text, static_cast<size_t>(count) * sizeof(T));
    // The moved tail does not include the old terminator, so a new one is written.
    units[newLength] = 0;
    len = static_cast<uint32>(newLength);
    return true;
}

// Expects a positive count and a unit already converted to the string's width. On failure the text
// and len stay as they were.
template <class T>
bool String::appendRepeated(T c, int32 count) {
    int64 newLength = static_cast<int64>(len) + count;
    if (newLength > kMaxLength || !reserveChars(static_cast<int32>(newLength), isWide, false))
        return false;
    T* units = unitsOf<T>();
    for (int32 i = len; i < newLength; i++) units[i] = c;
    units[newLength] = 0;
    len = static_cast<uint32>(newLength);
    return true;
}

void String::shrinkTo(int32 newLength) {
    // Shrinking never fails in practice; if it does, the text is cut in place.
    reserveChars(newLength, isWide, false);
    if (buffer) {
        if (isWide)
            buffer16[newLength] = 0;
        else
            buffer8[newLength] = 0;
    }
    len = newLength;
}

// Append

String& String::appendText8(const char* text, int32 n) {
    // Appending the string's own start changes nothing. A pointer further inside the buffer is
    // accepted when the widths match, because spliceUnits copies such text first.
    if (text && text == buffer)
        return *this;
    if (len == 0)
        return assignText8(text, n);
    editWith8(text, n, [this](auto* units, int32 limit) {
        spliceUnits(len, 0, units, textLength(units, limit));
    });
    return *this;
}

String& String::appendText16(const char16* text, int32 n) {
    if (text && text == buffer)
        return *this;
    if (len == 0)
        return assignText16(text, n);
    editWith16(text, n, [this](const char16* units, int32 limit) {
        spliceUnits(len, 0, units, textLength(units, limit));
    });
    return *this;
}

String& String::appendChar8(char8 c, int32 count) {
    if (count <= 0)
        return *this;
    if (count == 1) {
        const char text[2] = {static_cast<char>(c), 0};
        return appendText8(text);
    }
    // Repeated zeros would put terminators inside the text while len counted past them.
    if (c == 0)
        return *this;
    if (len == 0)
        return assignChar8(c, count);
    if (!isWide) {
        appendRepeated(static_cast<char>(c), count);
    } else {
        char16 wide;
        if (widenChar(c, wide))
            appendRepeated(wide, count);
    }
    return *this;
}

String& String::appendChar16(char16 c, int32 count) {
    if (count <= 0)
        return *this;
    if (count == 1) {
        const char16 text[2] = {c, 0};
        return appendText16(text);
    }
    if (c == 0)
        return *this;
    if (len == 0)
        return assignChar16(c, count);
    // Unlike appendChar8, which converts the character to the string's width, this widens an 8-bit
    // string even for a character that would fit in 8 bits.
    if (isWide || widen(0))
        appendRepeated(c, count);
    return *this;
}

String& String::appendString(const ConstString& other, int32 n) {
    if (other.isWideText())
        return appendText16(other.chars16(), n);
    return appendText8(other.chars8(), n);
}

// Insert

String& String::insertText8(int32 index, const char* text, int32 n) {
    if (index < 0 || index > static_cast<int32>(len))
        return *this;
    if (index == static_cast<int32>(len))
        return appendText8(text, n);
    editWith8(text, n, [this, index](auto* units, int32 limit) {
        if (index <= static_cast<int32>(len))
            spliceUnits(index, 0, units, textLength(units, limit));
    });
    return *this;
}

String& String::insertText16(int32 index, const char16* text, int32 n) {
    if (index < 0 || index > static_cast<int32>(len))
        return *this;
    if (index == static_cast<int32>(len))
        return appendText16(text, n);
    // Tested before editWith16 so that inserting nothing does not turn an 8-bit string into a wide
    // one.
    if (textLength(text, n) == 0)
        return *this;
    editWith16(text, n, [this, index](const char16* units, int32 limit) {
        // The index was checked against the length before widening. If four bytes became two
        // units, index 3 would pass the first check and must be dropped here.
        if (index <= static_cast<int32>(len))
            spliceUnits(index, 0, units, textLength(units, limit));
    });
    return *this;
}

String& String::insertString(int32 index, const ConstString& other, int32 n) {
    if (other.isWideText())
        return insertText16(index, other.chars16(), n);
    return insertText8(index, other.chars8(), n);
}

// Replace

namespace {

// The count of characters a replace at index removes from a text of length;
// 0 when it removes nothing.
int32 replacedCount(int32 index, int32 count, int32 length) {
    if (index < 0 || index > length)
        return 0;
    // A negative count means up to the end, and larger counts are clipped: length 10, index 7 and
    // count 5 give 3. Comparing with length - index avoids the overflow that index + count could
    // cause.
    if (count < 0 || count > length - index)
        return length - index;
    return count;
}

}  // namespace

String& String::replaceText8(int32 index, int32 count, const char* text, int32 n) {
    // A range that removes nothing ends the call, so a replace never acts as an insert. Empty text
    // with a valid range does go on, and deletes that range.
    if (!text || replacedCount(index, count, len) == 0)
        return *this;
    editWith8(text, n, [this, index, count](auto* units, int32 limit) {
        int32 removed = replacedCount(index, count, len);
        if (removed > 0)
            spliceUnits(index, removed, units, textLength(units, limit));
    });
    return *this;
}

String& String::replaceText16(int32 index, int32 count, const char16* text, int32 n) {
    if (!text || replacedCount(index, count, len) == 0)
        return *this;
    editWith16(text, n, [this, index, count](const char16* units, int32 limit) {
        // Counted again because widening may have changed len; a count taken earlier could reach
        // past the end of the text.
        int32 removed = replacedCount(index, count, len);
        if (removed > 0)
            spliceUnits(index, removed, units, textLength(units, limit));
    });
    return *this;
}

String& String::replaceString(int32 index, int32 count, const ConstString& other, int32 n) {
    if (other.isWideText())
        return replaceText16(index, count, other.chars16(), n);
    return replaceText8(index, count, other.chars8(), n);
}

// Erase

String& String::eraseRange(int32 index, int32 count) {
    if (!buffer || len == 0 || index < 0 || index >= static_cast<int32>(len) || count == 0)
        return *this;
    // Cutting at index covers a negative count and any count that reaches the end. Otherwise the
    // tail closes the gap: length 10, index 2 and count 3 move five units from 5 to 2 and leave 7.
    int32 newLength = index;
    if (count > 0 && count < static_cast<int32>(len) - index) {
        size_t width = isWide ? 2 : 1;
        char* bytes = static_cast<char*>(buffer);
        std::memmove(bytes + index * width, bytes + (index + count) * width,
                     (len - index - count) * width);
        newLength = len - count;
    }
    // Comes after the move, since shrinking may give up the memory that held the tail.
    shrinkTo(newLength);
    recountLength();
    return *this;
}

// Single characters

String::CharPosition String::prepareCharAt(int32 index, bool zero) {
    // Tells the setters whether a unit is still to be stored (kCharWrite), nothing is left to do
    // (kCharDone) or the call failed. For "abc", a zero at 5 pads to length 5 and is done, while a
    // letter at 5 pads to length 6 and is then written over the last space.
    if (index < 0)
        return kCharFailed;
    int32 length = len;
    if (zero && index <= length) {
        // Writing the terminator where it already is changes nothing.
        if (index == length)
            return kCharDone;
    } else if (index >= length) {
        // Past the end the text is padded with spaces up to index (a zero), or
        // up to the new character.
        int32 padded = zero ? index : index + 1;
        if (!reserveChars(padded, isWide, true))
            return kCharFailed;
        len = padded;
        if (zero)
            return kCharDone;
    }
    return buffer ? kCharWrite : kCharFailed;
}

bool String::setCharAt8(int32 index, char8 c) {
    CharPosition position = prepareCharAt(index, c == 0);
    if (position != kCharWrite)
        return position == kCharDone;
    if (!isWide) {
        buffer8[index] = static_cast<char>(c);
    } else {
        char16 wide;
        if (!widenChar(c, wide))
            return false;
        buffer16[index] = wide;
    }
    // A zero written inside the text ends it there, so len has to be counted again.
    if (c == 0)
        recountLength();
    return true;
}

bool String::setCharAt16(int32 index, char16 c) {
    CharPosition position = prepareCharAt(index, c == 0);
    if (position != kCharWrite)
        return position == kCharDone;
    if (isWide) {
        buffer16[index] = c;
    } else {
        char8 byte;
        // The string is not widened for a character that its 8-bit form cannot hold; the call
        // returns false instead.
        if (!narrowChar(c, byte))
            return false;
        buffer8[index] = static_cast<char>(byte);
    }
    if (c == 0)
        recountLength();
    return true;
}

// Copying out

bool ConstString::copySubstring(String& dest, int32 index, int32 count) const {
    // A start outside the text returns false and leaves dest untouched, whereas copyUnits writes
    // an empty text in that case.
    if (!buffer || len == 0 || index < 0 || index >= static_cast<int32>(len))
        return false;
    if (count < 0 || count > static_cast<int32>(len) - index)
        count = len - index;
    if (isWide) {
        const char16* from = buffer16 + index;
        if (from != dest.getBuffer())
            dest.assignText16(from, count);
    } else {
        const char* from = buffer8 + index;
        if (from != dest.getBuffer())
            dest.assignText8(from, count);
    }
    return true;
}

template <class T>
int32 ConstString::copyUnits(T* dest, int32 index, int32 count) const {
    if (!buffer || index < 0 || index >= static_cast<int32>(len)) {
        dest[0] = 0;
        return 0;
    }
    if (count < 0 || count > static_cast<int32>(len) - index)
        count = len - index;
    // dest needs room for count + 1 units. With a negative count that means the whole rest of the
    // text and its terminator.
    std::memcpy(dest, unitsOf<T>() + index, static_cast<size_t>(count) * sizeof(T));
    dest[count] = 0;
    return count;
}

int32 ConstString::copyChars8(char* dest, int32 index, int32 count) const {
    if (!dest)
        return 0;
    if (!isWide)
        return copyUnits(dest, index, count);
    // A narrowed copy is used, so this string keeps its width. Index and count then address bytes
    // of the narrowed text, which may not line up with the 16-bit positions.
    String narrow(*this);
    if (!narrow.narrow(0)) {
        dest[0] = 0;
        return 0;
    }
    return narrow.copyUnits(dest, index, count);
}

int32 ConstString::copyChars16(char16* dest, int32 index, int32 count) const {
    if (!dest)
        return 0;
    if (isWide)
        return copyUnits(dest, index, count);
    String wide(*this);
    if (!wide.widen(0)) {
        dest[0] = 0;
        return 0;
    }
    return wide.copyUnits(dest, index, count);
}

void ConstString::copyToLengthPrefixed(uint8* dest) const {
    if (!dest)
        return;
    if (!buffer) {
        dest[0] = 0;
        return;
    }
    if (isWide) {
        String narrow(*this);
        // The copy is 8-bit once narrowed, so the call goes one level deep and the 255 limit
        // applies to narrowed bytes.
        if (narrow.narrow(0) && narrow.buffer)
            narrow.copyToLengthPrefixed(dest);
        else
            dest[0] = 0;
        return;
    }
    // Up to 255 bytes and the one after them: the terminator of a short text.
    int32 count = len < 255 ? static_cast<int32>(len) : 255;
    // One byte holds the length, hence the cap. dest may need 257 bytes: a text of 300 stores 255,
    // then 256 bytes of text, the last of which is a character and not a terminator.
    dest[0] = static_cast<uint8>(count);
    std::memcpy(dest + 1, buffer8, static_cast<size_t>(count) + 1);
}

}  // namespace Kestrovan
