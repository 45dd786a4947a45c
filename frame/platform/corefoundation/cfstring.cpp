/*
 * Keeps text as UTF-16 units in host byte order and converts it to and from byte encodings.
 * Incoming bytes pass through decode and outgoing text through encode; the UTF-16 forms are copied
 * or swapped here, the others go through iconv with descriptors cached per thread. A string holds
 * its units either in its own storage or in a buffer the caller supplied, and setText and append
 * decide when a mutable one leaves that buffer. Conversions out report the units taken and the
 * bytes made, and with a null buffer they only measure.
 */
#include "corefoundation/cfstring.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "corefoundation/cfstringobject.h"

namespace {

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
const char* const kHostUTF16 = "UTF-16LE";
#else
const char* const kHostUTF16 = "UTF-16BE";
#endif

// The iconv name of an 8-bit encoding; null for the UTF-16 forms (converted
// here) and for unknown encodings.
const char* iconvName(CFStringEncoding encoding) {
    switch (encoding) {
        case kCFStringEncodingMacRoman:
            return "MACINTOSH";
        case kCFStringEncodingMacCentralEurRoman:
            return "MAC-CENTRALEUROPE";
        case kCFStringEncodingWindowsLatin1:
            return "CP1252";
        case kCFStringEncodingASCII:
            return "ASCII";
        case kCFStringEncodingShiftJIS_X0213:
            return "SHIFT_JISX0213";
        case kCFStringEncodingUTF8:
            return "UTF-8";
        default:
            return nullptr;
    }
}

bool isUTF16(CFStringEncoding encoding) {
    return encoding == kCFStringEncodingUnicode || encoding == kCFStringEncodingUTF16BE ||
           encoding == kCFStringEncodingUTF16LE;
}

// Whether UTF-16 in the encoding is byte-swapped against the host.
bool swapsUTF16(CFStringEncoding encoding) {
    bool little = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    // kCFStringEncodingUnicode counts as the host's order, so it gives false on either kind of
    // host.
    return (encoding == kCFStringEncodingUTF16BE && little) ||
           (encoding == kCFStringEncodingUTF16LE && !little);
}

UniChar swapUnit(UniChar unit) {
    // 0x1234 becomes 0x123400 | 0x12, and the cast keeps the low 16 bits, 0x3412.
    return static_cast<UniChar>((unit << 8) | (unit >> 8));
}

// The most bytes one UTF-16 unit can take in the encoding; 0 when unknown.
CFIndex maxBytesPerUnit(CFStringEncoding encoding) {
    // CFStringIsEncodingAvailable relies on the 0. An encoding added to iconvName becomes
    // available at 1 byte a unit unless it gets its own case here.
    switch (encoding) {
        case kCFStringEncodingUTF8:
            return 3;  // a surrogate pair takes 4 bytes for two units
        case kCFStringEncodingShiftJIS_X0213:
            return 2;
        default:
            if (isUTF16(encoding))
                return 2;
            return iconvName(encoding) ? 1 : 0;
    }
}

// Conversion descriptors are costly to open and may not be shared between
// threads: each thread keeps the ones it opened.
class ConverterCache {
public:
    ~ConverterCache() {
        for (const Entry& entry : entries) iconv_close(entry.descriptor);
    }

    // A descriptor in its initial state, or (iconv_t)-1.
    iconv_t get(const char* to, const char* from) {
        for (const Entry& entry : entries) {
            if (entry.to == to && entry.from == from) {
                // An earlier conversion may have stopped halfway; this call drops its leftover
                // state.
                iconv(entry.descriptor, nullptr, nullptr, nullptr, nullptr);
                return entry.descriptor;
            }
        }
        iconv_t descriptor = iconv_open(to, from);
        // A failed open is not kept, so the next call tries again.
        if (descriptor != reinterpret_cast<iconv_t>(-1))
            entries.push_back(Entry{to, from, descriptor});
        return descriptor;
    }

private:
    struct Entry {
        const char* to;  // names are the constants above, compared by address
        const char* from;
        iconv_t descriptor;
    };
    std::vector<Entry> entries;
};

iconv_t converter(const char* to, const char* from) {
    thread_local ConverterCache cache;
    return cache.get(to, from);
}

bool decode(const UInt8* bytes, size_t count, CFStringEncoding encoding, bool external,
            std::u16string& out) {
    out.clear();
    if (isUTF16(encoding)) {
        if (count % 2)
            return false;
        bool swap = swapsUTF16(encoding);
        size_t units = count / 2;
        out.resize(units);
        if (units)
            std::memcpy(out.data(), bytes, count);
        // Only the encoding without a fixed order looks at a byte order mark. On a little-endian
        // host the bytes FE FF read as 0xFFFE, so the rest is swapped; FF FE read as 0xFEFF and
        // nothing is. The mark is not text and is removed. In the fixed-order forms it stays as a
        // character.
        if (external && encoding == kCFStringEncodingUnicode && units &&
            (out[0] == 0xFEFF || out[0] == 0xFFFE)) {
            swap = out[0] == 0xFFFE;
            out.erase(0, 1);
        }
        if (swap) {
            for (UniChar& unit : out) unit = swapUnit(unit);
        }
        return true;
    }
    const char* name = iconvName(encoding);
    if (!name)
        return false;
    if (count == 0)
        return true;
    iconv_t descriptor = converter(kHostUTF16, name);
    if (descriptor == reinterpret_cast<iconv_t>(-1))
        return false;
    // One byte never gives more than one unit in the encodings we know; the
    // buffer grows if one ever does.
    out.resize(count + 1);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
    size_t inLeft = count;
    size_t written = 0;
    bool flushing = false;
    for (;;) {
        // written counts bytes while out counts units. The pointer is worked out anew on each turn
        // because growing the buffer can move it.
        char* outStart = reinterpret_cast<char*>(out.data()) + written;
        char* outPointer = outStart;
        size_t outLeft = out.size() * 2 - written;
        size_t result = flushing ? iconv(descriptor, nullptr, nullptr, &outPointer, &outLeft)
                                 : iconv(descriptor, &in, &inLeft, &outPointer, &outLeft);
        written += static_cast<size_t>(outPointer - outStart);
        if (result != static_cast<size_t>(-1)) {
            if (flushing)
                break;
            flushing = true;  // end of input: write what the decoder holds back
            continue;
        }
        // A full buffer is the one error that can be mended: in and inLeft stand where iconv
        // stopped, so after growing, the conversion goes on from there. Other errors discard what
        // was written so far.
        if (errno != E2BIG) {
            out.clear();
            return false;  // invalid or incomplete bytes
        }
        out.resize(out.size() * 2);
    }
    out.resize(written / 2);
    return true;
}

// Fewer units than asked for tell the caller that the conversion stopped early, and where.
struct Encoded {
    CFIndex units = 0;  // units converted
    CFIndex bytes = 0;  // bytes produced
};

// UTF-16 output: the units copied (swapped for the other byte order).
Encoded encodeUTF16(const UniChar* source, CFIndex count, CFStringEncoding encoding, bool external,
                    UInt8* buffer, CFIndex maxBufLen) {
    Encoded result;
    bool mark = external && encoding == kCFStringEncodingUnicode;
    // Room is counted in whole units: 7 bytes hold 3, and with a mark 2 remain for text. When
    // measuring, one more than count leaves space for the mark, so nothing is cut off.
    CFIndex room = buffer ? maxBufLen / 2 : count + 1;
    if (mark) {
        if (room < 1)
            return result;
        if (buffer) {
            UniChar bom = 0xFEFF;
            std::memcpy(buffer, &bom, 2);
        }
        room--;
        result.bytes = 2;
    }
    CFIndex units = count < room ? count : room;
    if (buffer) {
        bool swap = swapsUTF16(encoding);
        for (CFIndex i = 0; i < units; i++) {
            UniChar unit = swap ? swapUnit(source[i]) : source[i];
            // The caller's buffer need not be aligned for 16-bit units, hence the copy by bytes.
            std::memcpy(buffer + result.bytes + 2 * i, &unit, 2);
        }
    }
    result.units = units;
    result.bytes += 2 * units;
    return result;
}

// Output through iconv, into buffer or (buffer null) only measured.
class Encoder {
public:
    // With no buffer the output goes to scratch, which is counted and then overwritten each time
    // it fills.
    Encoder(UInt8* buffer, CFIndex maxBufLen) : buffer(buffer) {
        if (buffer) {
            out = reinterpret_cast<char*>(buffer);
            outLeft = maxBufLen > 0 ? static_cast<size_t>(maxBufLen) : 0;
        } else {
            rewindScratch();
        }
    }

    // One call of iconv (flushing with in null); false when the output is full
    // (never for measuring) or the input is refused, errno telling which.
    bool step(iconv_t descriptor, char** in, size_t* inLeft) {
        for (;;) {
            size_t result = iconv(descriptor, in, inLeft, &out, &outLeft);
            if (result != static_cast<size_t>(-1))
                return true;
            // A full buffer ends a real conversion. While measuring, scratch is emptied and iconv
            // continues where it stopped, since it has moved the in and out pointers along.
            if (errno != E2BIG || buffer)
                return false;
            rewindScratch();
        }
    }

    bool put(UInt8 byte) {
        if (outLeft == 0) {
            if (buffer)
                return false;
            rewindScratch();
        }
        *out++ = static_cast<char>(byte);
        outLeft--;
        return true;
    }

    CFIndex produced() {
        if (buffer)
            return out - reinterpret_cast<char*>(buffer);
        return measured + (out - scratch);
    }

private:
    void rewindScratch() {
        // out is null on the first call, from the constructor, when there is nothing to count yet.
        measured += out ? out - scratch : 0;
        out = scratch;
        outLeft = sizeof(scratch);
    }

    UInt8* buffer;
    char* out = nullptr;
    size_t outLeft = 0;
    char scratch[4096];
    CFIndex measured = 0;
};

Encoded encode(const UniChar* source, CFIndex count, CFStringEncoding encoding, UInt8 lossByte,
               bool external, UInt8* buffer, CFIndex maxBufLen) {
    if (isUTF16(encoding))
        return encodeUTF16(source, count, encoding, external, buffer, maxBufLen);
    Encoded result;
    const char* name = iconvName(encoding);
    if (!name || count <= 0)
        return result;
    iconv_t descriptor = converter(name, kHostUTF16);
    if (descriptor == reinterpret_cast<iconv_t>(-1))
        return result;
    Encoder encoder(buffer, maxBufLen);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(source));
    size_t inLeft = static_cast<size_t>(count) * 2;
    // A stateful encoder (Shift-JIS X0213 waits for a combining mark) may
    // hold one unit back; when there is no room to write it, it is not
    // counted as converted.
    bool heldBack = false;
    for (;;) {
        if (encoder.step(descriptor, &in, &inLeft))
            break;
        if (errno == E2BIG)
            break;
        // A unit the encoding cannot hold (or a lone surrogate): what the
        // encoder holds back goes first, then the loss byte in its place.
        if (!encoder.step(descriptor, nullptr, nullptr)) {
            heldBack = true;
            break;
        }
        // For "aéb" in ASCII, a loss byte of '?' gives a?b with 3 units and 3 bytes; a loss byte
        // of 0 stops with 1 unit and 1 byte. One unit is skipped at a time, so a surrogate pair
        // the encoding lacks becomes two loss bytes.
        if (lossByte == 0 || !encoder.put(lossByte))
            break;
        in += 2;
        inLeft -= 2;
    }
    if (!heldBack && !encoder.step(descriptor, nullptr, nullptr))
        heldBack = true;
    // in moves in bytes, two to a unit. A unit that was read but could not be written is taken
    // off, so that a caller continuing from this count converts it again.
    result.units = (in - reinterpret_cast<const char*>(source)) / 2 - (heldBack ? 1 : 0);
    result.bytes = encoder.produced();
    return result;
}

CFStringObject* makeString(bool isMutable) {
    CFStringObject* string = new CFStringObject;
    string->isMutable = isMutable;
    return string;
}

}  // namespace

CFStringObject::~CFStringObject() {
    if (freesExternal)
        std::free(external);
}

void CFStringObject::setText(const UniChar* chars, CFIndex count) {
    // Text that fits stays in the caller's buffer, and memmove allows chars to lie in that same
    // buffer. Otherwise the text moves to own storage for good, since external is cleared below.
    if (external && isMutable && count <= externalCapacity) {
        if (count > 0)
            std::memmove(external, chars, static_cast<size_t>(count) * 2);
        externalLength = count;
        return;
    }
    std::u16string text(chars, chars + count);  // chars may lie in our own text
    if (external) {
        if (freesExternal)
            std::free(external);
        external = nullptr;
        freesExternal = false;
        externalLength = externalCapacity = 0;
    }
    own.swap(text);
}

void CFStringObject::append(const UniChar* chars, CFIndex count) {
    if (count <= 0)
        return;
    if (!external) {
        own.append(chars, chars + count);
        return;
    }
    // The old text plus the addition goes through setText, which picks the place: in a mutable
    // string with capacity 8 and 6 units held, 2 more stay in the buffer, 3 more move the text to
    // own storage.
    std::u16string text(data(), data() + size());
    text.append(chars, chars + count);
    setText(text.data(), static_cast<CFIndex>(text.size()));
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cString,
                                      CFStringEncoding encoding) {
    if (!cString)
        return nullptr;
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(cString),
                                   static_cast<CFIndex>(std::strlen(cString)), encoding, false);
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation) {
    if (numBytes < 0 || (!bytes && numBytes > 0))
        return nullptr;
    std::u16string text;
    // Decoding comes before any object is made, so a failure leaves nothing to release.
    if (!decode(bytes, static_cast<size_t>(numBytes), encoding, isExternalRepresentation, text))
        return nullptr;
    CFStringObject* string = makeString(false);
    string->own.swap(text);
    return string;
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars) {
    if (numChars < 0 || (!chars && numChars > 0))
        return nullptr;
    CFStringObject* string = makeString(false);
    string->own.assign(chars, chars + numChars);
    return string;
}

CFStringRef CFStringCreateWithCharactersNoCopy(CFAllocatorRef, const UniChar* chars,
                                               CFIndex numChars,
                                               CFAllocatorRef contentsDeallocator) {
    if (numChars < 0 || (!chars && numChars > 0))
        return nullptr;
    CFStringObject* string = makeString(false);
    string->external = const_cast<UniChar*>(chars);
    string->externalLength = numChars;
    // Unless kCFAllocatorNull is given, the string takes over the characters and ends them with
    // free, so they must come from malloc. With kCFAllocatorNull the caller must keep them alive
    // as long as the string uses them.
    string->freesExternal = contentsDeallocator != kCFAllocatorNull;
    return string;
}

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex) {
    return makeString(true);
}

CFMutableStringRef CFStringCreateMutableWithExternalCharactersNoCopy(
    CFAllocatorRef, UniChar* chars, CFIndex numChars, CFIndex capacity,
    CFAllocatorRef externalCharactersAllocator) {
    // A null buffer is allowed with capacity 0; appended text then goes to own storage.
    if (numChars < 0 || capacity < numChars || (!chars && capacity > 0))
        return nullptr;
    CFStringObject* string = makeString(true);
    string->external = chars;
    string->externalLength = numChars;
    string->externalCapacity = capacity;
    string->freesExternal = externalCharactersAllocator != kCFAllocatorNull;
    return string;
}

void CFStringAppendCharacters(CFMutableStringRef string, const UniChar* chars, CFIndex numChars) {
    if (string && string->isMutable && chars)
        string->append(chars, numChars);
}

void CFStringAppendCString(CFMutableStringRef string, const char* cString,
                           CFStringEncoding encoding) {
    if (!string || !string->isMutable || !cString)
        return;
    std::u16string text;
    // Bytes that do not decode leave the string as it was.
    if (decode(reinterpret_cast<const UInt8*>(cString), std::strlen(cString), encoding, false,
               text))
        string->append(text.data(), static_cast<CFIndex>(text.size()));
}

CFIndex CFStringGetLength(CFStringRef string) {
    return string ? string->size() : 0;
}

UniChar CFStringGetCharacterAtIndex(CFStringRef string, CFIndex index) {
    // Out of range gives 0, which a text can also contain; only the length tells the two apart.
    if (!string || index < 0 || index >= string->size())
        return 0;
    return string->data()[index];
}

void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer) {
    // A range that does not fit copies nothing, not even the part inside the text.
    if (!string || !buffer || range.location < 0 || range.length <= 0 ||
        range.location + range.length > string->size())
        return;
    std::memcpy(buffer, string->data() + range.location, static_cast<size_t>(range.length) * 2);
}

CFIndex CFStringGetBytes(CFStringRef string, CFRange range, CFStringEncoding encoding,
                         UInt8 lossByte, Boolean isExternalRepresentation, UInt8* buffer,
                         CFIndex maxBufLen, CFIndex* usedBufLen) {
    Encoded result;
    // A bad range reports 0 units and 0 bytes. When a small buffer fills up, the caller can go on
    // at location plus the returned count.
    if (string && range.location >= 0 && range.length >= 0 &&
        range.location + range.length <= string->size())
        result = encode(string->data() + range.location, range.length, encoding, lossByte,
                        isExternalRepresentation, buffer, maxBufLen);
    if (usedBufLen)
        *usedBufLen = result.bytes;
    return result.units;
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) {
    // UTF-16 is refused because its zero bytes would end a C string early.
    if (!string || !buffer || bufferSize < 1 || isUTF16(encoding))
        return false;
    CFIndex length = string->size();
    // One byte is set aside for the terminator, so "abc" in ASCII needs a buffer of 4. A loss byte
    // of 0 makes a unit that cannot be encoded stop the conversion, which the count below reveals.
    // After false the buffer may hold part of the text without a terminator.
    Encoded result = encode(string->data(), length, encoding, 0, false,
                            reinterpret_cast<UInt8*>(buffer), bufferSize - 1);
    if (result.units != length)
        return false;
    buffer[result.bytes] = 0;
    return true;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
    // An upper bound without a terminator: 5 units give 15 bytes for UTF-8, though plain ASCII
    // text would take 5. An unknown encoding gives 0.
    return length > 0 ? length * maxBytesPerUnit(encoding) : 0;
}

Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding) {
    return maxBytesPerUnit(encoding) != 0;
}
