/*
 * Identifies kinds of file by a four-byte code and by DOS, Unix and MIME texts, and finds the
 * registered type that fits an extension or the first bytes of a stream. Texts set through the
 * constructor or the setters pass through one helper, so that they compare alike, and matching
 * accepts a single identifier in common. Registered types and detectors sit in two process-wide
 * lists that are searched in the order of registration, so whoever registers first wins. A type
 * can be stored in a stream or as attributes, in both cases without its MIME types.
 */
#include "containers/ffiletype.h"

#include <cstring>

#include "base/tarray.h"
#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"

namespace Kestrovan {

MetaClass FFileType::metaClass("FFileType", &FFileType::create, nullptr, &CmObject::metaClass);

namespace {

// The registered types and the detectors, each built on first use.
TArray<FFileType*>& registeredTypes() {
    // A static inside the function exists as soon as another file's static initialiser registers
    // something, whatever order the files start up in.
    static TArray<FFileType*> types(0, 10);
    return types;
}

TArray<FFileType::Detector>& detectors() {
    static TArray<FFileType::Detector> list(0, 10);
    return list;
}

// Type texts are held as 16-bit text, lower case.
void assignTypeText(String& field, const ConstString& text, bool lowerCase) {
    field.assignString(text);
    if (!field.isWideText())
        field.widen(0);
    if (lowerCase)
        field.makeLower();
}

// Empty texts equal nothing, not even each other; otherwise two types that both lack a Unix type
// would match through that gap.
bool sameText(const String& a, const String& b) {
    return !a.isEmpty() && !b.isEmpty() && a.compareFrom(0, b) == 0;
}

}  // namespace

FFileType::FFileType() : macType(0) {}

FFileType::FFileType(const char* name, const char* macType, const char* dosType,
                     const char* unixType, const char* mimeType, const char* mimeType2)
    : macType(macTypeFromText(macType)) {
    assignTypeText(this->name, name, false);
    assignTypeText(this->dosType, dosType, true);
    assignTypeText(this->unixType, unixType, true);
    assignTypeText(this->mimeType, mimeType, true);
    assignTypeText(this->mimeType2, mimeType2, true);
}

FFileType::FFileType(uint32 macType) : macType(macType) {}

// The base is built afresh and the fields come over through operator=, so a new field has to be
// added there, or copies and clone() lose it.
FFileType::FFileType(const FFileType& other) : CmObject() {
    *this = other;
}

FFileType& FFileType::operator=(const FFileType& other) {
    if (this != &other) {
        macType = other.macType;
        dosType = other.dosType;
        unixType = other.unixType;
        mimeType = other.mimeType;
        mimeType2 = other.mimeType2;
        name = other.name;
    }
    return *this;
}

// Packs up to four characters, the first in the highest byte, and fills up with zeros: "MP3" gives
// 0x4D503300. Null or empty text gives 0, which the other methods take as no code.
uint32 FFileType::macTypeFromText(const char* text) {
    uint32 code = 0;
    for (int32 i = 0; i < 4; i++) {
        uint8 c = text ? static_cast<uint8>(text[i]) : 0;
        if (c == 0)
            text = nullptr;  // what follows the terminator stays 0
        code = (code << 8) | c;
    }
    return code;
}

void FFileType::setName(const ConstString& text) {
    assignTypeText(name, text, false);
}

void FFileType::setDosType(const ConstString& text) {
    assignTypeText(dosType, text, true);
}

void FFileType::setUnixType(const ConstString& text) {
    assignTypeText(unixType, text, true);
}

void FFileType::setMimeTypes(const ConstString& first, const ConstString& second) {
    assignTypeText(mimeType, first, true);
    assignTypeText(mimeType2, second, true);
}

void FFileType::clear() {
    macType = 0;
    dosType = FString();
    unixType = FString();
    mimeType = FString();
    mimeType2 = FString();
    name = FString();
}

// The name and the second MIME type do not count: a type with only those is undefined.
bool FFileType::isDefined() const {
    return !dosType.isEmpty() || !unixType.isEmpty() || !mimeType.isEmpty() || macType != 0;
}

// One shared identifier is enough, even if the others differ. The MIME types are also compared
// crosswise, so one type's first may meet the other's second. A type without any identifier does
// not match even itself.
bool FFileType::matches(const FFileType& other) const {
    return sameText(dosType, other.dosType) || (macType != 0 && macType == other.macType) ||
           sameText(unixType, other.unixType) || sameText(mimeType, other.mimeType) ||
           sameText(mimeType2, other.mimeType2) || sameText(mimeType, other.mimeType2) ||
           sameText(mimeType2, other.mimeType);
}

// Equality here means matches(), so it is not transitive: A may share a DOS type with B, and B a
// MIME type with C, while A and C differ. The class check must come before the cast.
bool FFileType::isEqual(const CmObject* other) const {
    return other && other->isOfClass(kClassName, true) &&
           matches(*static_cast<const FFileType*>(other));
}

FFileType* FFileType::clone() const {
    return new FFileType(*this);
}

bool FFileType::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return true;
    // Every field is written even after a failure; the answer is whether
    // all of them went through.
    bool written = stream->writeInt32(static_cast<int32>(macType));
    // The call stands left of && so that it still runs once written is false.
    written = dosType.writeToArchive(archive) && written;
    written = unixType.writeToArchive(archive) && written;
    written = name.writeToArchive(archive) && written;
    return written;
}

// Reads in the order save() writes: code, DOS type, Unix type, name. Unlike there, the first
// failure stops the reading, and the later fields keep what they held. The MIME types are left
// untouched.
bool FFileType::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return true;
    int32 code = 0;
    bool read = stream->readInt32(code);
    macType = static_cast<uint32>(code);
    read = read && dosType.readFromArchive(archive);
    read = read && unixType.readFromArchive(archive);
    read = read && name.readFromArchive(archive);
    return read;
}

// Only fields that hold something are stored, so a missing key stands for an empty field or a code
// of 0.
bool FFileType::saveAttributes(FAttributes& attributes) {
    bool stored = true;
    if (macType != 0)
        stored = attributes.setInt64(kMacTypeKey, macType) && stored;
    if (!dosType.isEmpty())
        stored = attributes.setStringObject(kDosTypeKey, dosType, true) && stored;
    if (!unixType.isEmpty())
        stored = attributes.setStringObject(kUnixTypeKey, unixType, true) && stored;
    if (!name.isEmpty())
        stored = attributes.setStringObject(kNameKey, name, true) && stored;
    return stored;
}

bool FFileType::loadAttributes(FAttributes& attributes) {
    int32 code = 0;
    // Without the key the present code stays, so loading into a used object does not reset it.
    if (attributes.getInt32(kMacTypeKey, code))
        macType = static_cast<uint32>(code);
    attributes.getStringObject(kDosTypeKey, dosType);
    attributes.getStringObject(kUnixTypeKey, unixType);
    attributes.getStringObject(kNameKey, name);
    return true;
}

FObject* FFileType::create() {
    return new FFileType;
}

// The list keeps the pointer itself, without a copy or a check for duplicates, so the type must
// outlive every later lookup.
void FFileType::registerType(FFileType* type) {
    registeredTypes().add(type);
}

void FFileType::addDetector(Detector detector) {
    detectors().add(detector);
}

std::vector<FFileType::Detector> FFileType::getDetectors() {
    TArray<Detector>& list = detectors();
    std::vector<Detector> copy;
    for (int32 i = 0; i < list.getCount(); i++) copy.push_back(*list.at(i));
    return copy;
}

int32 FFileType::countRegisteredTypes() {
    return registeredTypes().getCount();
}

FFileType* FFileType::findByExtension(const char16* extension) {
    FFileType probe;
    probe.setDosType(extension);
    // The extension, lower-cased by setDosType, is tried as DOS, Unix and MIME text at once: "TXT"
    // finds a type whose DOS type is "txt". The probe's code stays 0 and so plays no part.
    probe.unixType = probe.dosType;
    probe.mimeType = probe.dosType;
    TArray<FFileType*>& types = registeredTypes();
    for (int32 i = 0; i < types.getCount(); i++) {
        FFileType* type = *types.at(i);
        if (type && type->matches(probe))
            return type;
    }
    return nullptr;
}

// Reads from the stream's current position and does not move back afterwards; a caller that needs
// the start again must seek itself.
FFileType* FFileType::detectFromStream(FStream* stream) {
    if (!stream)
        return nullptr;
    uint8 bytes[1024];
    // After a short read the rest of the buffer is zero, though detectors are also told the number
    // of bytes read.
    std::memset(bytes, 0, sizeof(bytes));
    int64 size = stream->readRaw(bytes, sizeof(bytes));
    if (size < 1)
        return nullptr;
    TArray<Detector>& list = detectors();
    for (int32 i = 0; i < list.getCount(); i++) {
        Detector detector = *list.at(i);
        if (FFileType* type = detector ? detector(bytes, static_cast<int32>(size)) : nullptr)
            return type;
    }
    return nullptr;
}

}  // namespace Kestrovan
