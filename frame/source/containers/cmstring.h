// FString, the string that framework classes keep as a member, with the one
// form in which the whole system writes a text into a byte stream; and
// CmString, a string that is an object: containers hold it, dictionaries key
// on it, archives and attribute trees store it, and components reach its text
// through IStringResult and IString.
//
// The stream string form (integers in the stream's byte order):
//
//   int32 n, then n bytes of payload
//   8-bit text of length L > 0:   n = L + 1; the L bytes and a 0 byte
//   16-bit text:                  converted to UTF-8 of U bytes; n = U + 4;
//                                 the U bytes, a 0 byte, then EF BB BF
//   empty text (either width):    n = 0, no payload
//
// The mark EF BB BF stands after the terminator. The reader also takes it as
// the first three payload bytes; a payload without it is 8-bit text. Counts
// above kMaxStreamCount are skipped and refused.
#pragma once

#include "base/fstring.h"
#include "base/stringobject.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class CmArray;
class FArchive;
class FStreamer;

class FString : public String {
public:
    // The largest count the reader accepts.
    static constexpr int32 kMaxStreamCount = 50000;

    using String::String;
    FString() = default;
    FString(const FString& other) = default;
    FString(FString&& other) noexcept = default;
    FString& operator=(const ConstString& other) {
        assignString(other);
        return *this;
    }
    FString& operator=(const FString& other) {
        assignString(other);
        return *this;
    }
    FString& operator=(FString&& other) noexcept {
        moveFrom(other);
        return *this;
    }

    // The same whole text, case-sensitive (compareFrom from 0): the equality
    // of strings as elements and keys of the template containers.
    bool operator==(const FString& other) const { return compareFrom(0, other) == 0; }

    // Writes the text in the stream string form; true exactly when every
    // byte of it was written. A partly written form stays in the stream.
    bool writeToStream(FStreamer* stream) const;
    // A 16-bit text in the stream string form. The text is taken up to its
    // terminator; length only tells whether it is empty (negative: look at
    // the text). False, with nothing written, when it cannot be converted.
    static bool writeWideToStream(FStreamer* stream, const char16* text, int32 length);
    // An 8-bit text of length characters (-1: up to the terminator) in the
    // 8-bit form; null or length 0 writes the empty form.
    static bool writeText8ToStream(FStreamer* stream, const char* text, int32 length);
    // Replaces the text by the next stream string. False for a failed or
    // short read, a count above kMaxStreamCount (skipped as a whole, so the
    // stream stands at the next field; the text is unchanged) or a UTF-8
    // payload that does not convert. A count of 0 or less is the empty text.
    bool readFromStream(FStreamer* stream);

    // The same on the stream of an object archive.
    bool writeToArchive(FArchive& archive) const;
    bool readFromArchive(FArchive& archive);

    // A new immutable CFString of the text in the encoding (the caller
    // releases it), or null when the text does not convert.
    CFStringRef createCFString(uint32 encoding) const;

private:
    // Leaves the text empty and 8-bit, without buffer.
    void clearToNarrow();
};

class CmString : public CmObject, public FString, public StringViews<CmString> {
    CMCLASS(CmString, CmObject)

public:
    // The empty (16-bit) text.
    CmString() = default;
    CmString(const char* text, int32 n = -1, bool isTerminated = true)
        : FString(text, n, isTerminated) {}
    CmString(const char16* text, int32 n = -1, bool isTerminated = true)
        : FString(text, n, isTerminated) {}
    // At most n characters of the string (-1: all), in the string's width.
    CmString(const ConstString& other, int32 n = -1) : FString(other, n) {}
    // The holder's value as text (String::setFromValue).
    explicit CmString(const VariantValue& value) : FString(value) {}

    // FUnknown: the IStringResult and IString views share the object's count.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // Against another CmString: whole texts compared case-sensitively
    // (compareFrom from 0). Against anything else: CmObject's identity and
    // address order.
    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    // The text's hash (hashText8 or hashText16) for a table of size slots.
    uint32 hash(uint32 size) const override;

    // The stream string form.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // The text under "s".
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;

    CmString* clone() const override;
    static FObject* create();

    // Cut a zero-terminated text at every separator into new CmString
    // elements appended to the array, which is set to own them. Empty parts
    // between separators are dropped; an empty last part is added unless
    // skipEmptyLast is set. With trim, white space is stripped from each part
    // first. Answer the array's count afterwards (0 for a null array).
    static int32 splitToArray(const char* text, CmArray* array, char separator, bool trim,
                              bool skipEmptyLast);
    static int32 splitToArrayWide(const char16* text, CmArray* array, char16 separator, bool trim,
                                  bool skipEmptyLast);

private:
    template <class T>
    static int32 splitUnits(const T* text, CmArray* array, T separator, bool trim,
                            bool skipEmptyLast);
    // The other object as a CmString, or null when it is none.
    static const CmString* asString(const CmObject* other);
};

}  // namespace Kestrovan
