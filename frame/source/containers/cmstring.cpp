#include "containers/cmstring.h"

#include <cstring>

#include "base/fstoredutf8.h"
#include "base/fstreamer.h"
#include "containers/cmarray.h"
#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"

namespace Kestrovan {

namespace {

const uint32 kUtf8 = 65001;
const uint8 kUtf8Mark[3] = {0xEF, 0xBB, 0xBF};
// The key of the attribute form.
const char* const kTextKey = "s";

bool writeAll(FStreamer* stream, const void* bytes, int32 count) {
    return stream->writeRaw(bytes, count) == count;
}

bool startsWithMark(const char* bytes) {
    return std::memcmp(bytes, kUtf8Mark, sizeof(kUtf8Mark)) == 0;
}

// The 16-bit form's payload: the UTF-8, its terminator and the mark.
bool writeUtf8Payload(FStreamer* stream, const char* utf8, int32 length) {
    int32 m = length + 1;
    return stream->writeInt32(m + 3) && writeAll(stream, utf8, length) && writeAll(stream, "", 1) &&
           writeAll(stream, kUtf8Mark, sizeof(kUtf8Mark));
}

}  // namespace

// --- FString: the stream string form --------------------------------------------

bool FString::writeToStream(FStreamer* stream) const {
    if (!stream)
        return false;
    if (isWide)
        return writeWideToStream(stream, buffer16, len);
    return writeText8ToStream(stream, buffer8, len);
}

bool FString::writeText8ToStream(FStreamer* stream, const char* text, int32 length) {
    if (!stream)
        return false;
    if (length < 0)
        length = textLength(text);
    if (text && length >= static_cast<int32>(sizeof(kUtf8Mark)) && startsWithMark(text)) {
        // A reader takes these first bytes for the mark of UTF-8: the text
        // goes in the 16-bit form, widened from code page 0 as the string's
        // own widening does, so that it reads back as the same text (whose
        // 8-bit form has these bytes again). A text that does not come back
        // whole that way is not written.
        String wide(text, length, false);
        if (!wide.widen(0))
            return false;
        String again(wide);
        if (!again.narrow(0) || again.length() != length ||
            std::memcmp(again.chars8(), text, static_cast<size_t>(length)) != 0)
            return false;
        return writeWideToStream(stream, wide.chars16(), wide.length());
    }
    int32 n = text && length > 0 ? length + 1 : 0;
    if (!stream->writeInt32(n))
        return false;
    if (n == 0)
        return true;
    // The characters and a terminator, also when text is a part of a longer
    // one.
    return writeAll(stream, text, length) && writeAll(stream, "", 1);
}

bool FString::writeWideToStream(FStreamer* stream, const char16* text, int32 length) {
    if (!stream)
        return false;
    // A text that starts with its terminator is empty, whatever its length
    // says.
    if (!text || length == 0 || text[0] == 0)
        return stream->writeInt32(0);
    if (holdsLoneSurrogate(text)) {
        // A file name's bytes that are no UTF-8 (and any other lone
        // surrogate) keep their units in the surrogates' own three bytes.
        std::string stored = toStoredUtf8(text);
        return writeUtf8Payload(stream, stored.data(), static_cast<int32>(stored.size()));
    }
    String utf8(text);
    if (!utf8.narrow(kUtf8))
        return false;
    return writeUtf8Payload(stream, utf8.chars8(), utf8.length());
}

void FString::clearToNarrow() {
    reserveChars(0, false);
}

bool FString::readFromStream(FStreamer* stream) {
    int32 n = 0;
    if (!stream || !stream->readInt32(n))
        return false;
    if (n > kMaxStreamCount) {
        stream->seek(n, FStreamer::kSeekCurrent);
        return false;
    }
    clearToNarrow();
    if (n <= 0)
        return true;
    if (!reserveChars(n, false))
        return false;
    if (stream->readRaw(buffer8, n) != n) {
        clearToNarrow();
        return false;
    }
    bool utf8 = false;
    int32 textLength = n - 1;
    if (n > 3) {
        if (startsWithMark(buffer8 + n - 3)) {
            utf8 = true;
            textLength = n - 4;
        } else if (startsWithMark(buffer8)) {
            std::memmove(buffer8, buffer8 + 3, static_cast<size_t>(n - 3));
            utf8 = true;
            textLength = n - 4;
        }
    }
    // A payload that does not end in a terminator keeps its last byte.
    if (buffer8[textLength] != 0)
        textLength++;
    buffer8[textLength] = 0;
    len = textLength;
    if (!utf8 || widen(kUtf8))
        return true;
    // What the plain conversion refuses may hold the three-byte forms of
    // lone surrogates.
    std::u16string units;
    if (!fromStoredUtf8(buffer8, ConstString::textLength(buffer8, len), units))
        return false;
    assignText16(units.c_str(), static_cast<int32>(units.size()));
    return true;
}

bool FString::writeToArchive(FArchive& archive) const {
    return writeToStream(archive.getStream());
}

bool FString::readFromArchive(FArchive& archive) {
    return readFromStream(archive.getStream());
}

CFStringRef FString::createCFString(uint32 encoding) const {
    return toCFString(encoding, false);
}

// --- CmString -------------------------------------------------------------------

MetaClass CmString::metaClass("CmString", &CmString::create, nullptr, &CmObject::metaClass);

FObject* CmString::create() {
    return new CmString;
}

CmString* CmString::clone() const {
    return new CmString(static_cast<const ConstString&>(*this));
}

int32 CmString::getInterface(const FUID& iid, void** obj) {
    if (supplyStringView(iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

const CmString* CmString::asString(const CmObject* other) {
    return other && other->isOfClass(kClassName, true) ? static_cast<const CmString*>(other)
                                                       : nullptr;
}

bool CmString::isEqual(const CmObject* other) const {
    if (const CmString* string = asString(other))
        return compareFrom(0, *string) == 0;
    return CmObject::isEqual(other);
}

int32 CmString::compare(const CmObject* other) const {
    if (const CmString* string = asString(other))
        return compareFrom(0, *string);
    return CmObject::compare(other);
}

uint32 CmString::hash(uint32 size) const {
    if (isWide)
        return hashText16(ConstString::chars16(), size);
    return hashText8(ConstString::chars8(), size);
}

bool CmString::load(FArchive& archive) {
    return readFromArchive(archive);
}

bool CmString::save(FArchive& archive) {
    return writeToArchive(archive);
}

bool CmString::saveAttributes(FAttributes& attributes) {
    return attributes.setStringObject(kTextKey, *this, true);
}

bool CmString::loadAttributes(FAttributes& attributes) {
    return attributes.getStringObject(kTextKey, *this);
}

// --- Splitting ------------------------------------------------------------------

template <class T>
int32 CmString::splitUnits(const T* text, CmArray* array, T separator, bool trim,
                           bool skipEmptyLast) {
    if (!array)
        return 0;
    static const T kNoText[1] = {0};
    array->setOwnership(CmContainer::kOwns);
    const T* start = text ? text : kNoText;
    for (;;) {
        const T* end = start;
        while (*end != 0 && *end != separator) end++;
        bool last = *end == 0;
        auto* part = new CmString(start, static_cast<int32>(end - start));
        if (trim)
            part->stripCharClass(0);
        bool keep = !part->isEmpty() || (last && !skipEmptyLast);
        if (!keep || !array->add(part))
            part->dropReference();
        if (last)
            break;
        start = end + 1;
    }
    return array->getCount();
}

int32 CmString::splitToArray(const char* text, CmArray* array, char separator, bool trim,
                             bool skipEmptyLast) {
    return splitUnits(text, array, separator, trim, skipEmptyLast);
}

int32 CmString::splitToArrayWide(const char16* text, CmArray* array, char16 separator, bool trim,
                                 bool skipEmptyLast) {
    return splitUnits(text, array, separator, trim, skipEmptyLast);
}

}  // namespace Kestrovan
