/*
 * Turns a 16-byte ID into 32 hexadecimal digits and back, so that an ID can be kept as text in
 * object archives and attribute trees. Both save paths take their digits from toText. The load
 * paths differ: the archive form goes through the tolerant fromText, the attribute form through
 * fromHexText, whose answer is passed on.
 */
#include "containers/cmuid.h"

#include <cstring>

#include "containers/cmstring.h"
#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"

namespace Kestrovan {

namespace {

const char* const kGuidKey = "GUID";
const int32 kDigits = 32;

// The value of a hexadecimal digit; 0 for any other character.
uint8 digitValue(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<uint8>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<uint8>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<uint8>(c - 'a' + 10);
    return 0;
}

}  // namespace

MetaClass CmUID::metaClass("CmUID", &CmUID::create, nullptr, &CmObject::metaClass);

FObject* CmUID::create() {
    return new CmUID;
}

CmUID* CmUID::clone() const {
    return new CmUID(*this);
}

void CmUID::toText(char* buffer) const {
    toHexText(buffer);
}

String& CmUID::toString(String& result) const {
    char text[kDigits + 1];
    toText(text);
    return result.assignText8(text);
}

bool CmUID::fromText(const char* text) {
    // The scan stops at 32 characters, so a longer text is cut there. With "1aB" n is 3: byte 0
    // becomes 0x1A, byte 1 becomes 0xB0, and bytes 2 to 15 stay. A null text gives n = 0 and
    // changes nothing.
    int32 n = text ? static_cast<int32>(strnlen(text, kDigits)) : 0;
    // An odd count reads the terminator as the low half of the last byte.
    for (int32 i = 0; 2 * i < n; i++)
        bytes()[i] = static_cast<uint8>(digitValue(text[2 * i]) << 4 | digitValue(text[2 * i + 1]));
    return true;
}

bool CmUID::isEqual(const CmObject* other) const {
    // The class test has to come before the cast to CmUID, which relies on it.
    return other && other->isOfClass(kClassName, true) &&
           static_cast<const FUID&>(*this) == static_cast<const CmUID&>(*other);
}

bool CmUID::save(FArchive& archive) {
    char text[kDigits + 1];
    toText(text);
    return FString::writeText8ToStream(archive.getStream(), text, kDigits);
}

bool CmUID::load(FArchive& archive) {
    FString text;
    if (!text.readFromArchive(archive))
        return false;
    return fromText(text.chars8());
}

bool CmUID::saveAttributes(FAttributes& attributes) {
    FString text;
    toString(text);
    text.widen(0);
    return attributes.setStringObject(kGuidKey, text, true);
}

bool CmUID::loadAttributes(FAttributes& attributes) {
    FString text;
    if (!attributes.getStringObject(kGuidKey, text) || !text.narrow(0))
        return false;
    return fromHexText(text.chars8());
}

}  // namespace Kestrovan
