// Comparison, search, counting, replacement of occurrences and hashing.
#include <strings.h>

#include <cstring>

#include "base/fstring.h"

namespace Kestrovan {

namespace {

// The two operands in one width: when their widths differ, the 8-bit one is
// widened on a copy with code page 0 (ok is false when that fails).
struct SameWidth {
    SameWidth(const ConstString& a, const ConstString& b) : first(a), second(b) {
        // With equal widths no conversion is needed and ok keeps its initial true. Otherwise
        // callers must test ok before they use either operand.
        if (a.isWideText() == b.isWideText())
            return;
        const ConstString& narrow = a.isWideText() ? b : a;
        copy.assignString(narrow);
        ok = copy.widen(0);
        (a.isWideText() ? second : first) = copy;
    }

    ConstString first;
    ConstString second;
    String copy;
    bool ok = true;
};

bool isEmptyText(const ConstString& s) {
    return s.length() == 0 || !s.getBuffer();
}

// Characters as signed values; lowered when case is ignored.
int32 valueOf(char c, bool ignoreCase) {
    char8 value = static_cast<char8>(c);
    return ignoreCase ? toLowerChar8(value) : value;
}

int32 valueOf(char16 c, bool ignoreCase) {
    return static_cast<int16>(ignoreCase ? toLowerChar16(c) : c);
}

bool isAsciiDigit(int32 c) {
    return c >= '0' && c <= '9';
}

// Only ASCII letters change, for example 'a' (97) to 'A' (65).
int32 raised(int32 c) {
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}

template <class T>
int32 signedValue(T c) {
    if constexpr (sizeof(T) == 1)
        return static_cast<char8>(c);
    else
        return static_cast<int16>(c);
}

template <class T>
int32 naturalCompare(const T* a, const T* b, bool caseSensitive) {
    // A null text sorts before any other text, even an empty one, and two nulls are equal.
    if (!a || !b)
        return a ? 1 : b ? -1 : 0;
    for (;;) {
        if (!*a)
            return *b ? -1 : 0;
        if (!*b)
            return 1;
        int32 ca = signedValue(*a), cb = signedValue(*b);
        // Where both sides stand at a digit, the whole runs are compared as numbers without
        // converting them, so their length cannot overflow. "a2" sorts before "a10" because one
        // significant digit is fewer than two.
        if (isAsciiDigit(ca) && isAsciiDigit(cb)) {
            int32 zerosA = 0, zerosB = 0;
            while (*a == '0') {
                a++;
                zerosA++;
            }
            while (*b == '0') {
                b++;
                zerosB++;
            }
            int32 digitsA = 0, digitsB = 0;
            while (isAsciiDigit(signedValue(a[digitsA]))) digitsA++;
            while (isAsciiDigit(signedValue(b[digitsB]))) digitsB++;
            // With leading zeros skipped, the run with more digits is the larger number. A run of
            // zeros alone has no digits left and so sorts below any nonzero number.
            if (digitsA != digitsB)
                return digitsA - digitsB;
            for (int32 i = 0; i < digitsA; i++) {
                if (a[i] != b[i])
                    return signedValue(a[i]) - signedValue(b[i]);
            }
            // Equal numbers are ordered by their leading zeros at once, before the rest of the
            // text is seen: "a2" comes before "a02", whatever follows.
            if (zerosA != zerosB)
                return zerosA - zerosB;
            a += digitsA;
            b += digitsB;
            continue;
        }
        if (ca != cb) {
            if (caseSensitive)
                return ca - cb;
            // Case is folded upwards here, so '_' (95) sorts after every letter, as 'z' is raised
            // to 90. Units equal after folding let the walk go on.
            if (raised(ca) != raised(cb))
                return raised(ca) - raised(cb);
        }
        a++;
        b++;
    }
}

// Units from a and b walked together, at most limit when it is positive.
int32 compareUnits16(const char16* a, const char16* b, int32 limit) {
    // A limit of zero or less means no limit, and the walk then ends at the first difference or
    // terminator. Both texts must therefore be terminated.
    for (int32 i = 0; limit <= 0 || i < limit; i++) {
        if (!a[i])
            return b[i] ? -1 : 0;
        if (!b[i])
            return 1;
        // Units are compared as signed values, so one from 0x8000 upwards sorts before ASCII:
        // 0xFFFF against 'A' gives -1 - 65 = -66.
        if (a[i] != b[i])
            return static_cast<int16>(a[i]) - static_cast<int16>(b[i]);
    }
    return 0;
}

// Eight 16-bit units as one vector: each operation works on all lanes, each
// comparison answers all ones in the lanes where it holds.
using Units8 = uint16 __attribute__((vector_size(16)));

bool anyLane(Units8 lanes) {
    uint64 halves[2];
    // Copying the bytes out reads the vector as two words without breaking the aliasing rules.
    std::memcpy(halves, &lanes, sizeof(halves));
    return (halves[0] | halves[1]) != 0;
}

Units8 splat(uint16 unit) {
    return Units8{unit, unit, unit, unit, unit, unit, unit, unit};
}

// ASCII units with the upper-case letters lowered.
Units8 lowered(Units8 units) {
    // One unsigned comparison tests both ends of the range: units below 'A' wrap to large values.
    // 'C' gives 2, which is below 26, and becomes 'c'; '@' gives 0xFFFF and stays.
    Units8 upper = reinterpret_cast<Units8>(units - splat(u'A') < splat(26));
    return units | (upper & splat(0x20));
}

// Case-insensitive comparison of count units at a with the whole of b.
int32 compareIgnoringCase16(const char16* a, int32 count, const char16* b, int32 countB) {
    // As long as both sides are ASCII, folding the case lowers letters one
    // for one: such texts are compared here, with the answer of the general
    // comparison below; any other character sends both texts there.
    const int32 common = count < countB ? count : countB;
    int32 i = 0;
    // Units are taken four to a 64-bit word while all are ASCII (the host is
    // little-endian: the lowest lane is the first unit).
    constexpr uint64 kNotAscii = 0xFF80FF80FF80FF80ull;
    constexpr uint64 kLane7 = 0x0080008000800080ull;
    auto fold = [](uint64 w) {
        // Bit 7 of a lane set when the unit is 'A' or above, and not when it
        // is above 'Z': the upper-case letters get 0x20.
        uint64 upper = (w + 0x003F003F003F003Full) & ~(w + 0x0025002500250025ull) & kLane7;
        // Shifting bit 7 right by two gives the 0x20 to add. 'Z' (0x5A) gives 0x99 and 0x7F in the
        // two sums, so it is marked; '[' (0x5B) gives 0x80 in the second and is not. ASCII lanes
        // reach at most 0xBE in these sums, so nothing carries into the next lane; this is why the
        // ASCII test must come before the fold.
        return w | (upper >> 2);
    };
    // Eight units at a time (one vector of the host's) are passed over while
    // they are ASCII and equal once lowered; the first eight that are not are
    // looked at again below, four and then one at a time, for where they
    // differ. The last eight may overlap units already passed over: passing
    // over those again changes nothing.
    auto sameEight = [&](int32 at) {
        Units8 va, vb;
        // The texts are aligned only to their 16-bit units, so they are loaded by memcpy and not
        // through a vector pointer.
        std::memcpy(&va, a + at, sizeof(va));
        std::memcpy(&vb, b + at, sizeof(vb));
        return !anyLane(reinterpret_cast<Units8>((va | vb) > splat(0x7F))) &&
               !anyLane(reinterpret_cast<Units8>(lowered(va) != lowered(vb)));
    };
    while (i + 8 <= common && sameEight(i)) i += 8;
    // This takes a tail of fewer than eight units. With common at 13, the loop stops at 8 and the
    // check at 5 covers units 5 to 12. The condition i + 8 > common keeps out a block that has
    // just failed, which the loops below must examine.
    if (i < common && common >= 8 && i + 8 > common && sameEight(common - 8))
        i = common;
    for (; i + 4 <= common; i += 4) {
        uint64 wa, wb;
        std::memcpy(&wa, a + i, sizeof(wa));
        std::memcpy(&wb, b + i, sizeof(wb));
        // The word is left to the loop below, which still compares the units ahead of the first
        // one that is not ASCII; a difference there decides the order.
        if ((wa | wb) & kNotAscii)
            break;
        uint64 fa = fold(wa), fb = fold(wb);
        if (fa != fb) {
            // The lowest differing bit lies in the first differing unit, and rounding down to a
            // multiple of 16 gives the start of its lane: bit 37 gives shift 32, the third unit.
            // The words are known to differ here, which matters because the bit count is undefined
            // for zero.
            int32 shift = __builtin_ctzll(fa ^ fb) / 16 * 16;
            return char16(fa >> shift) < char16(fb >> shift) ? -1 : 1;
        }
    }
    for (; i < common; i++) {
        char16 x = a[i], y = b[i];
        if ((x | y) >= 0x80)
            break;
        if (x == y)
            continue;
        x = x >= u'A' && x <= u'Z' ? char16(x + 32) : x;
        y = y >= u'A' && y <= u'Z' ? char16(y + 32) : y;
        if (x != y)
            return x < y ? -1 : 1;
    }
    // All common units matched, so the shorter text sorts first.
    if (i == common)
        return count < countB ? -1 : (count > countB ? 1 : 0);
    // Both CF strings borrow the caller's units, and the null allocator keeps CF from freeing
    // them. They must be released before those buffers can change or go away.
    CFStringRef first =
        CFStringCreateWithCharactersNoCopy(kCFAllocatorDefault, a, count, kCFAllocatorNull);
    CFStringRef second =
        CFStringCreateWithCharactersNoCopy(kCFAllocatorDefault, b, countB, kCFAllocatorNull);
    int32 order = static_cast<int32>(CFStringCompare(first, second, kCFCompareCaseInsensitive));
    CFRelease(first);
    CFRelease(second);
    return order;
}

}  // namespace

int32 naturalCompare8(const char* a, const char* b, bool caseSensitive) {
    return naturalCompare(a, b, caseSensitive);
}

int32 naturalCompare16(const char16* a, const char16* b, bool caseSensitive) {
    return naturalCompare(a, b, caseSensitive);
}

int32 ConstString::compareFrom(int32 index, const ConstString& other, int32 n,
                               bool ignoreCase) const {
    // The order of these checks decides the edge cases: n of zero is equal whatever the texts
    // hold, and an empty text sorts before a non-empty one before index is looked at.
    if (n == 0)
        return 0;
    auto empty = [](const ConstString& s) { return s.len == 0 || !s.buffer; };
    if (empty(other))
        return empty(*this) ? 0 : 1;
    if (empty(*this))
        return -1;
    if (isWide != other.isWide) {
        // The recursion goes one level deep at most, since both operands then have the same width.
        // A failed widening answers -1, just like a smaller text.
        SameWidth same(*this, other);
        return same.ok ? same.first.compareFrom(index, same.second, n, ignoreCase) : -1;
    }
    if (index < 0 || (index != 0 && index >= static_cast<int32>(len)))
        return -1;
    if (!isWide) {
        const char* own = buffer8 + index;
        // A negative n compares up to the terminators.
        if (n < 0)
            return ignoreCase ? strcasecmp_l(own, other.buffer8, cLocale())
                              : std::strcmp(own, other.buffer8);
        return ignoreCase ? strncasecmp_l(own, other.buffer8, static_cast<size_t>(n), cLocale())
                          : std::strncmp(own, other.buffer8, static_cast<size_t>(n));
    }
    const char16* own = buffer16 + index;
    if (!ignoreCase)
        return compareUnits16(own, other.buffer16, n);
    // n is cut to what is left after index, so the count never reaches past the end of this text.
    int32 rest = len - index;
    return compareIgnoringCase16(own, n > 0 && n < rest ? n : rest, other.buffer16, other.len);
}

// Mode 0 respects case and any other mode ignores it. Empty texts are settled first, so the
// natural comparison runs on text that has characters.
int32 ConstString::compareWithMode(const ConstString& other, int32 mode) const {
    if (isEmptyText(other))
        return isEmptyText(*this) ? 0 : 1;
    if (isEmptyText(*this))
        return -1;
    SameWidth same(*this, other);
    if (!same.ok)
        return -1;
    if (same.first.isWideText())
        return naturalCompare16(same.first.chars16(), same.second.chars16(), mode == 0);
    return naturalCompare8(same.first.chars8(), same.second.chars8(), mode == 0);
}

template <class T>
int32 ConstString::mismatchUnits(const ConstString& other, bool ignoreCase) const {
    const T* a = buffer ? unitsOf<T>() : nullptr;
    const T* b = other.buffer ? other.unitsOf<T>() : nullptr;
    int32 lengthA = a ? static_cast<int32>(len) : 0;
    int32 lengthB = b ? static_cast<int32>(other.len) : 0;
    int32 shorter = lengthA < lengthB ? lengthA : lengthB;
    // The bound includes shorter, where the ended text supplies a zero: "ab" against "abc" differs
    // at 2, and equal texts run through to -1.
    for (int32 i = 0; i <= shorter; i++) {
        T unitA = i < lengthA ? a[i] : 0;
        T unitB = i < lengthB ? b[i] : 0;
        if (valueOf(unitA, ignoreCase) != valueOf(unitB, ignoreCase))
            return i;
    }
    return -1;
}

int32 ConstString::findMismatch(const ConstString& other, bool ignoreCase) const {
    SameWidth same(*this, other);
    // A failed widening is reported as a difference at the first character, not as -1, which would
    // mean equal.
    if (!same.ok)
        return 0;
    if (same.first.isWide)
        return same.first.mismatchUnits<char16>(same.second, ignoreCase);
    return same.first.mismatchUnits<char>(same.second, ignoreCase);
}

template <class T>
bool ConstString::unitEquals(int32 index, T c) const {
    if (index < 0)
        return false;
    // Every index from the length onwards acts as a terminator, equal to zero only, and the buffer
    // is not read for it.
    if (index >= static_cast<int32>(len))
        return c == 0;
    return unitsOf<T>()[index] == c;
}

bool ConstString::charEquals8(int32 index, char8 c) const {
    if (!isWide)
        return unitEquals(index, static_cast<char>(c));
    char16 wide;
    return widenChar(c, wide) && unitEquals(index, wide);
}

bool ConstString::charEquals16(int32 index, char16 c) const {
    if (isWide)
        return unitEquals(index, c);
    char8 byte;
    // A character with no single-byte form cannot occur in 8-bit text, so a failed conversion
    // means not equal.
    return narrowChar(c, byte) && unitEquals(index, static_cast<char>(byte));
}

template <class T>
int32 ConstString::searchUnit(int32 start, T c, bool ignoreCase, bool backward) const {
    const T* units = unitsOf<T>();
    int32 length = len;
    int32 wanted = valueOf(c, ignoreCase);
    if (backward) {
        // Without this exit an empty string would have its terminator examined, or a missing
        // buffer read.
        if (length == 0)
            return -1;
        // The backward search begins at the terminator, so looking for zero finds the length
        // itself. The forward search stops before it and never reports it.
        if (start < 0 || start > length)
            start = length;
        for (int32 i = start; i >= 0; i--) {
            if (valueOf(units[i], ignoreCase) == wanted)
                return i;
        }
        return -1;
    }
    for (int32 i = start < 0 ? 0 : start; i < length; i++) {
        if (valueOf(units[i], ignoreCase) == wanted)
            return i;
    }
    return -1;
}

template <class T>
int32 ConstString::countUnit(int32 start, T c, bool ignoreCase) const {
    int32 count = 0;
    const T* units = unitsOf<T>();
    int32 wanted = valueOf(c, ignoreCase);
    for (int32 i = start < 0 ? 0 : start; i < static_cast<int32>(len); i++) {
        if (valueOf(units[i], ignoreCase) == wanted)
            count++;
    }
    return count;
}

// The character is converted once to the width of the text, then find runs with a unit of that
// type. Callers pass generic lambdas because both branches must compile.
template <class Find>
int32 ConstString::withChar8(char8 c, Find find) const {
    if (!isWide)
        return find(static_cast<char>(c));
    char16 wide;
    return widenChar(c, wide) ? find(wide) : -1;
}

template <class Find>
int32 ConstString::withChar16(char16 c, Find find) const {
    if (isWide)
        return find(c);
    char8 byte;
    return narrowChar(c, byte) ? find(static_cast<char>(byte)) : -1;
}

int32 ConstString::searchForwardChar8(int32 start, char8 c, bool ignoreCase) const {
    return withChar8(c, [&](auto unit) { return searchUnit(start, unit, ignoreCase, false); });
}

int32 ConstString::searchForwardChar16(int32 start, char16 c, bool ignoreCase) const {
    return withChar16(c, [&](auto unit) { return searchUnit(start, unit, ignoreCase, false); });
}

int32 ConstString::searchBackwardChar8(int32 start, char8 c, bool ignoreCase) const {
    return withChar8(c, [&](auto unit) { return searchUnit(start, unit, ignoreCase, true); });
}

int32 ConstString::searchBackwardChar16(int32 start, char16 c, bool ignoreCase) const {
    return withChar16(c, [&](auto unit) { return searchUnit(start, unit, ignoreCase, true); });
}

// A character that cannot be converted to the width of the text gives -1 here, while one that is
// merely absent gives 0.
int32 ConstString::countChar8(char8 c, int32 start, bool ignoreCase) const {
    return withChar8(c, [&](auto unit) { return countUnit(start, unit, ignoreCase); });
}

int32 ConstString::countChar16(char16 c, int32 start, bool ignoreCase) const {
    return withChar16(c, [&](auto unit) { return countUnit(start, unit, ignoreCase); });
}

// The count characters at index (at least count are left) against the first
// count of other.
bool ConstString::matchesAt(int32 index, const ConstString& other, int32 count,
                            bool ignoreCase) const {
    if (!isWide) {
        const char* own = buffer8 + index;
        return ignoreCase
                   ? strncasecmp_l(own, other.buffer8, static_cast<size_t>(count), cLocale()) == 0
                   : std::strncmp(own, other.buffer8, static_cast<size_t>(count)) == 0;
    }
    const char16* own = buffer16 + index;
    if (ignoreCase)
        return compareIgnoringCase16(own, count, other.buffer16, count) == 0;
    // Only equality is asked for, so the byte order within the units does not affect the result.
    return std::memcmp(own, other.buffer16, static_cast<size_t>(count) * 2) == 0;
}

int32 ConstString::searchText(int32 start, const ConstString& other, int32 n, bool ignoreCase,
                              bool backward) const {
    SameWidth same(*this, other);
    if (!same.ok)
        return -1;
    const ConstString& own = same.first;
    const ConstString& wanted = same.second;
    int32 count = wanted.len;
    // n limits how much of the wanted text must match; a negative n or one beyond its length takes
    // all of it. An empty wanted text is never found.
    if (n >= 0 && n < count)
        count = n;
    if (count <= 0 || !own.buffer || !wanted.buffer)
        return -1;
    int32 length = own.len;
    if (backward) {
        // A start outside the text means its last character.
        if (start < 0 || start >= length)
            start = length - 1;
        for (int32 i = start; i >= 0; i--) {
            // Positions too near the end are skipped, which keeps the promise matchesAt relies on.
            // With length 5 and count 2, position 4 is passed over and 3 is the first one tried.
            if (length - i >= count && own.matchesAt(i, wanted, count, ignoreCase))
                return i;
        }
        return -1;
    }
    for (int32 i = start < 0 ? 0 : start; i < length && length - i >= count; i++) {
        if (own.matchesAt(i, wanted, count, ignoreCase))
            return i;
    }
    return -1;
}

int32 ConstString::searchForward(int32 start, const ConstString& other, int32 n,
                                 bool ignoreCase) const {
    return searchText(start, other, n, ignoreCase, false);
}

int32 ConstString::searchBackward(int32 start, const ConstString& other, int32 n,
                                  bool ignoreCase) const {
    return searchText(start, other, n, ignoreCase, true);
}

int32 String::replaceOccurrences(const ConstString& find, const ConstString& replacement,
                                 bool all) {
    // Copies: our own text may be what is found. Wide texts make the string
    // wide, as replacing with 16-bit text does; 8-bit ones follow its width.
    String wanted(find), by(replacement);
    // The lengths used below count units of the string being edited, so both copies must have its
    // final width before the search starts.
    if (isWide || wanted.isWide || by.isWide) {
        if (!wanted.widen(0) || !by.widen(0))
            return 0;
    }
    int32 at = searchForward(0, wanted);
    // The string itself is widened only after a match, so a search without a hit leaves it 8-bit.
    // The position stays valid because the search widened its copy with the same code page.
    if (at < 0 || (wanted.isWide && !widen(0)))
        return 0;
    int32 replaced = 0;
    while (at >= 0) {
        replaceString(at, wanted.length(), by);
        replaced++;
        if (!all)
            break;
        // The search resumes behind the inserted text, so a replacement that contains the wanted
        // text cannot loop forever: "a" to "aa" in "aba" gives "aabaa" and a count of 2.
        at = searchForward(at + by.length(), wanted);
    }
    return replaced;
}

int32 String::replaceOccurrences8(const char* find, const char* replacement, bool all) {
    // A null argument replaces nothing, whereas an empty replacement deletes the matches.
    if (!find || !replacement)
        return 0;
    return replaceOccurrences(ConstString(find), ConstString(replacement), all);
}

int32 String::replaceOccurrences16(const char16* find, const char16* replacement, bool all) {
    if (!find || !replacement)
        return 0;
    return replaceOccurrences(ConstString(find), ConstString(replacement), all);
}

template <class T>
uint32 ConstString::hashUnits(const T* text, uint32 size) {
    // A size of zero must leave here, as the remainder below would be undefined.
    if (!text || size == 0)
        return 0;
    uint32 hash = 0;
    // Reducing at every step keeps the hash below size. For "ab" and size 100, 'a' gives 97, then
    // 97 * 64 + 98 = 6306 gives 6. Negative units wrap as unsigned values, and ASCII text hashes
    // alike in both widths.
    for (; *text; text++) hash = (hash * 64 + static_cast<uint32>(signedValue(*text))) % size;
    return hash;
}

uint32 ConstString::hashText8(const char* text, uint32 size) {
    return hashUnits(text, size);
}

uint32 ConstString::hashText16(const char16* text, uint32 size) {
    return hashUnits(text, size);
}

}  // namespace Kestrovan
