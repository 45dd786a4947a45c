#include "storage/fnpath.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fstoredutf8.h"
#include "base/fstring.h"
#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"
#include "containers/translatedstring.h"
#include "storage/fapplicationglobals.h"
#include "storage/fdefaults.h"
#include "storage/ffilesystem.h"
#include "storage/fnfilesystem.h"
#include "storage/fsafesave.h"

namespace Kestrovan {

MetaClass FNPath::metaClass("FNPath", &FNPath::create, nullptr, &FPath::metaClass);

namespace {

// Creating a path by either interface ID gives a new native path.
MetaClass pathInterfaceClass(nullptr, &FNPath::createPathInterface, &IPath::iid);
MetaClass path2InterfaceClass(nullptr, &FNPath::createPathInterface, &IPath2::iid);

// A byte that is no part of valid UTF-8 stands in a path's text as one of
// these low surrogates, which valid text never holds alone.
constexpr char16 kEscapedByte = 0xDC00;
constexpr char16 kFirstEscape = 0xDC80;
constexpr char16 kLastEscape = 0xDCFF;

bool isEscapedByte(char16 unit) {
    return unit >= kFirstEscape && unit <= kLastEscape;
}

// The length of the valid UTF-8 sequence at bytes and its code point; 0 when
// the bytes start none (overlong forms, surrogates and values above U+10FFFF
// are not valid). Stops at the terminator.
int32 utf8Sequence(const uint8* bytes, uint32& code) {
    uint32 lead = bytes[0];
    int32 extra;
    uint32 least;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    for (int32 i = 1; i <= extra; i++) {
        if ((bytes[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (bytes[i] & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return extra + 1;
}


// The bytes the system takes for a path text: its own form, else code page 0;
// false when neither converts.
bool systemBytes(const ConstString& text, std::string& bytes) {
    FString wide;
    assignPathText(wide, text);
    if (FNPath::encodeNativeText(wide, bytes))
        return true;
    if (!wide.narrow(0) || wide.isWideText())
        return false;
    bytes = wide.chars8();
    return true;
}

TranslatedString untitledText = {u"Untitled", nullptr};

// The base of a numbered name that has none left.
constexpr const char16* kDefaultBase = u"file";
// makeUnique: the characters a name keeps for the number and the extension's
// dot, and the part of the base within which an entry's name may differ.
constexpr int32 kNumberedNameLimit = 1021;
constexpr int32 kWideNumberWidth = 2;
constexpr int64 kWideNumberFrom = 100;
constexpr int32 kTolerantTail = 3;

// Folders whose names end so are shown by the desktop as one file.
constexpr const char16* kPackageSuffixes[] = {u".app", u".bundle"};

// The binary form's version.
constexpr int32 kBinaryVersion = 2;
// The attribute form's keys and its version.
constexpr const char* kNameKey = "Name";
constexpr const char* kPathKey = "Path";
constexpr const char* kTypeKey = "Type";
constexpr const char* kFileTypeKey = "FileType";
constexpr const char* kPathTypeKey = "PathType";
constexpr int64 kAttributeVersion = 2;

// The parent group of a relative folder.
constexpr const char16* kParentGroup = u"../";

// Whether ".." stands at index.
bool parentReferenceAt(const String& folder, int32 index) {
    return folder.charAt16(index) == u'.' && folder.charAt16(index + 1) == u'.';
}

// Replaces the separators of the old folder form ('\') by '/'.
void convertOldSeparators(String& folder) {
    folder.substituteChars16(u"\\", FPath::kSeparator);
}

// The same on 8-bit Shift-JIS text before it is widened, where '\' stands
// for the yen sign: only single-byte characters are replaced, not the second
// bytes of double-byte characters that happen to have the same value.
void convertShiftJisSeparators(String& folder) {
    int32 length = folder.length();
    for (int32 i = 0; i < length; i++) {
        uint8 c = static_cast<uint8>(folder.charAt8(i));
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC))
            i++;  // a lead byte: its partner is part of the same character
        else if (c == '\\')
            folder.setCharAt8(i, '/');
    }
}

}  // namespace

FNPath::FNPath(int16 kind) : nativeRef(-1) {
    this->kind = kind;
}

FNPath::FNPath(const ConstString& fullPath, int16 kind) : nativeRef(-1) {
    setFullPath(fullPath, kind);
}

FNPath::FNPath(const ConstString& name, const FNPath& parent, int16 kind) : nativeRef(-1) {
    this->kind = kind;
    assignPathText(this->name, name);
    folder = parent.folder;
    folder.appendString(parent.name);
    folder.appendChar16(kSeparator);
}

FNPath::FNPath(const ConstString& name, int32 location, int16 kind, const char16* subfolder,
               bool create)
    : nativeRef(-1) {
    this->kind = kind;
    assignPathText(this->name, name);
    setToStandardFolder(location, subfolder, create);
}

FNPath* FNPath::newInStandardFolder(const ConstString& name, int32 location, int16 kind,
                                    const char16* subfolder, bool create) {
    auto* path = new FNPath(kind);
    path->setName(name);
    if (path->setToStandardFolder(location, subfolder, create))
        return path;
    path->dropReference();
    return nullptr;
}

FNPath::FNPath(const FNPath& base, const FNPath& target) : nativeRef(-1) {
    makeRelative(&base, &target);
}

FNPath::FNPath(IPath* source) : nativeRef(-1) {
    assignFromInterface(source);
}

FNPath::FNPath(const FNPath& other) : FPath(other), nativeRef(other.nativeRef) {}

FNPath& FNPath::operator=(const FNPath& other) {
    if (this != &other) {
        name = other.name;
        kind = other.kind;
        fileType = other.fileType;
        folder = other.folder;
    }
    return *this;
}

FNPath::~FNPath() = default;

int32 FNPath::compare(const CmObject* other) const {
    return comparePaths(other, FNPath::kClassName, false);
}

uint32 FNPath::hash(uint32 size) const {
    return hashTexts(size, false);
}

CmObject* FNPath::clone() const {
    return new FNPath(*this);
}

void FNPath::setFullPath(const ConstString& text, int16 newKind) {
    kind = newKind;
    std::string bytes;
    if (systemBytes(text, bytes))
        setFromPosixPath(bytes.c_str());
}

bool FNPath::isCaseSensitive() const {
    return true;
}

int32 FNPath::getNativeRef() const {
    return nativeRef == -1 ? 0 : nativeRef;
}

bool FNPath::getPosixPath(char* buffer) const {
    if (!buffer)
        return false;
    buffer[0] = 0;
    if (name.length() + folder.length() >= kPosixBufferSize)
        return false;
    FString text;
    getFullPath(text);
    std::string bytes;
    if (!systemBytes(text, bytes) || bytes.size() >= size_t(kPosixBufferSize))
        return false;
    std::memcpy(buffer, bytes.c_str(), bytes.size() + 1);
    return true;
}

bool FNPath::setFromPosixPath(const char* text) {
    if (!text)
        return false;
    // The name's bytes are kept as the disk has them: no normalisation, and a
    // backslash is an ordinary character of a name.
    FString path;
    decodeNativeText(text, path);
    if (path.length() >= 2 && path.charAt16(0) == u'.' && path.charAt16(1) == kSeparator)
        path.eraseRange(0, 2);
    if (path.length() > 1 && endsWithSeparator(path))
        path.eraseRange(path.length() - 1);
    if (isRootText(path)) {
        folder = path;
        name = FString();
        kind = kFolder;
        return true;
    }
    int32 at = path.searchBackwardChar16(-1, kSeparator);
    if (at < 0) {
        folder = FString();
        name = path;
    } else {
        name = textFrom(path, at + 1);
        folder = textFrom(path, 0, at + 1);
    }
    return true;
}

void FNPath::decodeNativeText(const char* bytes, String& text) {
    std::u16string units;
    const uint8* at = reinterpret_cast<const uint8*>(bytes ? bytes : "");
    while (*at) {
        uint32 code = 0;
        int32 length = utf8Sequence(at, code);
        if (length == 0) {
            units += static_cast<char16>(kEscapedByte | *at);
            at++;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            units += static_cast<char16>(0xD800 + (code >> 10));
            units += static_cast<char16>(0xDC00 + (code & 0x3FF));
        } else {
            units += static_cast<char16>(code);
        }
        at += length;
    }
    text.assignString(ConstString(units.c_str()));
    if (!text.isWideText())
        text.widen(0);
}

bool FNPath::encodeNativeText(const ConstString& text, std::string& bytes) {
    bytes.clear();
    if (!text.isWideText()) {
        FString wide;
        assignPathText(wide, text);
        return wide.isWideText() && encodeNativeText(wide, bytes);
    }
    const char16* units = text.chars16();
    int32 length = text.length();
    for (int32 i = 0; i < length; i++) {
        uint32 unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            appendUtf8Code(bytes, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            i++;
        } else if (isEscapedByte(static_cast<char16>(unit))) {
            bytes += static_cast<char>(unit & 0xFF);
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            return false;
        } else {
            appendUtf8Code(bytes, unit);
        }
    }
    return true;
}

void FNPath::makeComparable(String& text) {
    if (!text.isWideText())
        text.widen(0);
    text.normalizeUnicode(0);
}

bool FNPath::isAbsolute() const {
    return FNFileSystem::instance()->isAbsolutePath(const_cast<FNPath*>(this));
}

bool FNPath::isRootText(const ConstString& text) const {
    FString wide;
    assignPathText(wide, text);
    return FNFileSystem::instance()->isRootPath(wide.chars16());
}

bool FNPath::makeValid(char16 replacement) {
    FNFileSystem::instance()->makeValidName(name, replacement, true);
    FNFileSystem::makeValidFolderText(folder, replacement);
    return true;
}

// Standard folders

namespace {

std::string& applicationName() {
    static std::string name = FNPath::kDefaultApplicationName;
    return name;
}

// Makes the folder with mode 0700 unless it is there; whether it is a
// folder, reached through no link or folder another user may have placed,
// and trusted itself.
bool makePrivateFolder(const std::string& path) {
    SafeSave::CheckedPath folder(
        path, SafeSave::CheckedPath::kFollowOwnLink | SafeSave::CheckedPath::kMakeOwnFolder);
    struct stat status;
    return folder.getStatus(status) && S_ISDIR(status.st_mode);
}

}  // namespace

FNPath& FNPath::standardFolder(int32 index) {
    static FNPath folders[5] = {FNPath(FPath::kFolder), FNPath(FPath::kFolder),
                                FNPath(FPath::kFolder), FNPath(FPath::kFolder),
                                FNPath(FPath::kFolder)};
    return folders[index];
}

void FNPath::setApplicationName(const char* name) {
    applicationName() = name && *name ? name : kDefaultApplicationName;
}

const char* FNPath::getApplicationName() {
    return applicationName().c_str();
}

std::string FNPath::getSettingsFolder(bool create) {
    std::string base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
        base = config;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = home;
        if (base.back() != '/')
            base += '/';
        if (create && !makePrivateFolder(base + ".config"))
            return std::string();
        base += ".config";
    } else {
        return std::string();
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (create && !makePrivateFolder(base))
        return std::string();
    std::string folder = base + "/" + applicationName();
    if (create && !makePrivateFolder(folder))
        return std::string();
    return folder;
}

bool FNPath::setToStandardFolder(int32 location, const char16* subfolder, bool create) {
    if (!getApplication())
        return false;
    FNPath* standard = nullptr;
    FNPath settings(kFolder);
    switch (location) {
        case kPreferencesFolder: {
            standard = &standardFolder(0);
            String set;
            standard->getFullPath(set);
            if (set.isEmpty()) {
                std::string folder = getSettingsFolder(create);
                if (folder.empty() || !settings.setFromPosixPath(folder.c_str()))
                    return false;
                standard = &settings;
            }
            break;
        }
        case kLocalUtmpFolder:
            standard = &standardFolder(1);
            break;
        case kApplicationFolder:
            standard = &standardFolder(2);
            break;
        case kFolder2:
            standard = &standardFolder(3);
            break;
        default:
            break;
    }
    if (standard) {
        // A standard folder the application core could not find is empty; it
        // must not turn into the root folder.
        String standardText;
        standard->getFullPath(standardText);
        if (standardText.isEmpty())
            return false;
        folder = standardText;
        folder.appendChar16(kSeparator);
    }
    FNFileSystem* fileSystem = FNFileSystem::instance();
    FNPath here(folder, kFolder);
    // The settings folder and what it holds are reached (and made) only
    // through links no other user can have placed.
    const bool checked = location == kPreferencesFolder;
    char text[kPosixBufferSize];
    if (checked ? !here.getPosixPath(text) || !SafeSave::reachFolder(text, create)
                 : !fileSystem->folderExists(&here) && (!create || !fileSystem->createFolder(&here)))
        return false;
    if (!subfolder || !*subfolder)
        return true;
    folder.appendText16(subfolder);
    if (create) {
        FNPath below(folder, kFolder);
        if (checked ? !below.getPosixPath(text) || !SafeSave::reachFolder(text, true)
                     : !fileSystem->folderExists(&below) && !fileSystem->createFolder(&below))
            return false;
    }
    folder.appendChar16(kSeparator);
    return true;
}

// Numbered names

namespace {

// Whether nothing of the path's sort exists where it points.
bool isFree(FNPath& path) {
    FNFileSystem* fileSystem = FNFileSystem::instance();
    if (path.isFolder()) {
        FNPath probe(path);  // folderExists may change the kind
        return !fileSystem->folderExists(&probe);
    }
    return !fileSystem->exists(&path);
}

// The index at which the run of digits that ends the text begins; the
// text's length when it does not end in a digit.
int32 trailingDigits(const String& text) {
    int32 start = text.length();
    while (start > 0 && ConstString::isDigitChar(text.charAt16(start - 1))) start--;
    return start;
}

// Whether an entry's name agrees with the base: equal ignoring case at each
// position of the base (an entry name that ends earlier agrees), except that
// the base's last characters may differ.
bool agreesWithBase(const String& entryName, const String& base) {
    int32 length = base.length();
    for (int32 i = 0; i < length && i < entryName.length(); i++) {
        if (toUpperChar16(entryName.charAt16(i)) != toUpperChar16(base.charAt16(i)) &&
            i < length - kTolerantTail)
            return false;
    }
    return true;
}

}  // namespace

bool FNPath::makeUnique() {
    if (name.isEmpty())
        assignPathText(name, TranslatedString::get(untitledText));
    if (isFree(*this))
        return true;

    FString extension;
    bool hasExtension = getExtension(extension);
    FString base;
    getNameWithoutExtension(base, false);
    if (base.isEmpty())
        assignPathText(base, kDefaultBase);

    int64 counter = 1;
    int32 digits = trailingDigits(base);
    if (digits < base.length() && digits > 0 && base.charAt16(digits - 1) == u'-') {
        int64 number = 0;
        counter = base.readInt64At(&number, digits) ? number + 1 : 2;
        base.eraseRange(digits - 1);
    }

    int32 limit = hasExtension ? kNumberedNameLimit - 1 - extension.length() : kNumberedNameLimit;
    auto cutBase = [&] {
        int32 room = counter > kWideNumberFrom ? limit - kWideNumberWidth : limit;
        if (room < 0)
            room = 0;
        if (base.length() > room)
            base.eraseRange(room);
    };
    cutBase();

    // The next numbered name; true when it is free.
    auto tryNext = [&] {
        FString numbered;
        numbered.format8("-%02lld", static_cast<long long>(counter));
        name = base;
        name.appendString(numbered);
        if (hasExtension) {
            name.appendChar16(u'.');
            name.appendString(extension);
        }
        counter++;
        return isFree(*this);
    };

    if (tryNext())
        return true;
    if (!isFolder()) {
        // Files look once at their folder for the highest number in use.
        int64 highest = 0;
        FNPath parent(*this);
        if (parent.ascend()) {
            if (FFileIterator* entries = FNFileSystem::instance()->newIterator(&parent, 0)) {
                while (FPath* entry = entries->next()) {
                    if (!agreesWithBase(entry->getName(), base))
                        continue;
                    FString entryBase;
                    entry->getNameWithoutExtension(entryBase, false);
                    int32 run = trailingDigits(entryBase);
                    if (run == entryBase.length())
                        continue;
                    int64 number = 0;
                    int64 contribution = entryBase.readInt64At(&number, run) ? number + 1 : 1;
                    if (contribution > highest)
                        highest = contribution;
                }
                entries->dropReference();
            }
        }
        if (highest > 0) {
            counter = highest;
            cutBase();
        }
    }
    while (!tryNext()) {
    }
    return true;
}

// Type detection

void FNPath::detectFileType(bool readContents) {
    fileType.clear();
    if (!isFolder()) {
        FString extension;
        bool hasExtension = getExtension(extension);
        const FFileType* found =
            hasExtension ? FFileType::findByExtension(extension.chars16()) : nullptr;
        if (!found && readContents) {
            FNFileSystem* fileSystem = FNFileSystem::instance();
            if (FStream* stream = fileSystem->openRead(this, 0, nullptr)) {
                found = FFileType::detectFromStream(stream);
                fileSystem->closeStream(stream);
            }
        }
        if (found) {
            fileType = *found;
        } else {
            if (!hasExtension)
                assignPathText(extension, kUnknownExtension);
            fileType.setDosType(extension);
            fileType.setUnixType(extension);
        }
    }
    if (!name.isEmpty())
        readItemInformation();
}

void FNPath::readItemInformation() {
    char text[kPosixBufferSize];
    struct stat info;
    if (!getPosixPath(text) || stat(text, &info) != 0)
        return;
    if (name.charAt16(0) == u'.')
        flags |= kInvisible;
    if (S_ISDIR(info.st_mode)) {
        for (const char16* suffix : kPackageSuffixes) {
            ConstString ending(suffix);
            int32 at = name.length() - ending.length();
            if (at > 0 && name.compareFrom(at, ending, -1, true) == 0)
                kind = kPackage;
        }
    }
}

// Binary form

bool FNPath::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return true;
    bool written = name.writeToArchive(archive);
    written = fileType.save(archive) && written;
    written = stream->writeInt32(kBinaryVersion) && written;
    written = stream->writeInt16(kind) && written;
    written = folder.writeToArchive(archive) && written;
    return written && archive.getError() == 0;
}

bool FNPath::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return true;
    folder = FString();
    FString loadedName;
    if (!loadedName.readFromArchive(archive))
        return false;
    assignPathText(name, loadedName);
    if (!fileType.load(archive))
        return false;
    int32 version = -1;
    if (!stream->readInt32(version))
        version = -1;
    int16 loadedKind = 0;
    if (stream->readInt16(loadedKind))
        kind = loadedKind;
    FString loadedFolder;
    switch (version) {
        case 2:
            if (!loadedFolder.readFromArchive(archive))
                return false;
            assignPathText(folder, loadedFolder);
            break;
        case 1:
            if (!loadedFolder.readFromArchive(archive))
                return false;
            // Only the Japanese language sets Shift-JIS as the default text
            // encoding.
            if (!loadedFolder.isWideText() &&
                defaultTextEncoding == kCFStringEncodingShiftJIS_X0213)
                convertShiftJisSeparators(loadedFolder);
            assignPathText(folder, loadedFolder);
            convertOldSeparators(folder);
            break;
        case 0: {
            // Volume reference number, folder number, an unused word and the
            // volume name in 32 bytes: there are no such volumes here, so the
            // form is read to keep the stream in step and the folder stays
            // empty.
            int16 volume = 0;
            int32 folderNumber = 0;
            int16 unused = 0;
            uint8 volumeName[32];
            if (!stream->readInt16(volume) || !stream->readInt32(folderNumber) ||
                !stream->readInt16(unused) ||
                stream->readRaw(volumeName, sizeof(volumeName)) != sizeof(volumeName))
                return false;
            break;
        }
        default:
            break;
    }
    terminateLoadedFolder();
    return true;
}

void FNPath::terminateLoadedFolder() {
    if (!folder.isEmpty() && !endsWithSeparator(folder) && !name.isEmpty())
        folder.appendChar16(kSeparator);
}

// Attribute form

bool FNPath::saveAttributes(FAttributes& attributes) {
    bool stored = attributes.setStringObject(kNameKey, name, true);
    if (!folder.isEmpty())
        stored = attributes.setStringObject(kPathKey, folder, true) && stored;
    if (kind != kFile)
        stored = attributes.setInt64(kTypeKey, kind) && stored;
    if (!isFolder() && fileType.isDefined()) {
        FAttributes* typeTree = FAttributes::newTree();
        bool typeStored = typeTree && fileType.saveAttributes(*typeTree) &&
                          attributes.setObject(kFileTypeKey, typeTree, FAttributes::kOwn);
        if (!typeStored && typeTree)
            typeTree->dropReference();
        stored = typeStored && stored;
    }
    return attributes.setInt64(kPathTypeKey, kAttributeVersion) && stored;
}

bool FNPath::loadAttributes(FAttributes& attributes) {
    FString loaded;
    // The XML form drops an empty text: a path stored with an empty name
    // (the root, a folder text ending in "//") comes back without "Name",
    // but with the "PathType" that every stored path has.
    int64 storedVersion = 0;
    if (!attributes.getStringObject(kNameKey, loaded) &&
        (attributes.contains(kNameKey) || !attributes.getInt64(kPathTypeKey, storedVersion)))
        return false;
    assignPathText(name, loaded);
    int16 loadedKind = kFile;
    attributes.getInt16(kTypeKey, loadedKind);
    kind = loadedKind;
    if (!isFolder()) {
        if (FAttributes* typeTree = attributes.getAttributes(kFileTypeKey))
            fileType.loadAttributes(*typeTree);
    }
    loaded = FString();
    attributes.getStringObject(kPathKey, loaded);
    assignPathText(folder, loaded);
    int64 pathType = 1;
    attributes.getInt64(kPathTypeKey, pathType);
    if (pathType == 1)
        convertOldSeparators(folder);
    terminateLoadedFolder();
    return true;
}

// File URLs

bool FNPath::setFromCFURL(CFURLRef url) {
    if (!url)
        return false;
    CFStringRef text = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    if (!text)
        return false;
    FString path;
    std::string bytes;
    bool converted = path.fromCFString(text) && systemBytes(path, bytes);
    CFRelease(text);
    return converted && setFromPosixPath(bytes.c_str());
}

CFURLRef FNPath::createCFURL() const {
    char text[kPosixBufferSize];
    if (!getPosixPath(text))
        return nullptr;
    return CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text),
        static_cast<CFIndex>(std::strlen(text)), isFolder());
}

// Remembered folders

void FNPath::storeAsDefaultPath(const char* key) const {
    if (!key || !*key || !FDefaultPool::instance())
        return;
    FDefaults* group = FDefaultPool::instance()->getGroup(kDefaultPathsSection, 0, true);
    if (!group)
        return;
    FString text;
    getFullPath(text);
    group->setText(key, text.chars16());
}

bool FNPath::loadDefaultPath(const char* key) {
    if (!key || !*key || !FDefaultPool::instance())
        return false;
    FDefaults* group = FDefaultPool::instance()->getGroup(kDefaultPathsSection, 0, true);
    const char16* text = group ? group->getString16(key) : nullptr;
    if (!text)
        return false;
    FNPath stored(text, kind);
    name = stored.name;
    fileType = stored.fileType;
    folder = stored.folder;
    return true;
}

// Relative paths

bool FNPath::makeRelative(const FNPath* base, const FNPath* target) {
    if (!base || !target || !base->isFolder() || !target->isAbsolute())
        return false;
    if (base->compare(target) == 0) {
        folder = FString();
        name = ConstString(u".");
        kind = target->kind;
        fileType = target->fileType;
        return true;
    }
    FNPath p(*target);
    p.ascend();
    const bool pRoot = p.isRoot();
    FString relative;
    while (p.compare(base) != 0) {
        if (!pRoot) {
            FString step(p.name);
            step.appendChar16(kSeparator);
            relative.insertString(0, step);
            if (!p.ascend()) {
                *this = *target;
                return true;
            }
        }
        FNPath q(*base);
        int32 levels = 0;
        bool met = true;
        while (q.compare(&p) != 0) {
            // A base that cannot ascend further counts as having reached its
            // top, as the root does.
            if (!q.isRoot() && q.ascend()) {
                levels++;
                continue;
            }
            if (pRoot) {
                *this = *target;
                return true;
            }
            met = false;
            break;
        }
        if (met) {
            for (int32 i = 0; i < levels; i++) relative.insertText16(0, kParentGroup);
            break;
        }
    }
    folder = relative;
    name = target->name;
    kind = target->kind;
    fileType = target->fileType;
    return true;
}

bool FNPath::makeRelativeTo(const FNPath* base) {
    if (!isAbsolute())
        return false;
    FNPath target(*this);
    return makeRelative(base, &target);
}

FNPath* FNPath::makeAbsolute(const FNPath* base) const {
    if (!base || isAbsolute())
        return nullptr;
    FNPath* result = new FNPath(*base);
    result->fileType = fileType;
    int32 position = 0;
    int32 groups = 0;
    while (parentReferenceAt(folder, position)) {
        result->ascend();
        groups++;
        // The next group needs its two dots inside the folder.
        if (position + 5 > folder.length())
            break;
        position += 3;
    }
    if (name.compareFrom(0, ConstString(u".")) == 0 && name.length() == 1)
        return result;
    if (name.length() == 2 && parentReferenceAt(name, 0)) {
        result->ascend();
        return result;
    }
    int32 start = groups * 3;
    while (start < folder.length()) {
        int32 end = folder.searchForwardChar16(start, kSeparator);
        if (end < 0)
            end = folder.length();
        if (end == start)
            break;
        result->descend(textFrom(folder, start, end - start), kFolder);
        start = end + 1;
    }
    result->descend(name, kind);
    return result;
}

bool FNPath::resolveRelative(const FNPath* base) {
    FNPath* resolved = makeAbsolute(base);
    if (!resolved)
        return false;
    *this = *resolved;
    resolved->dropReference();
    return true;
}

int32 FNPath::countParentReferences() const {
    int32 count = 0;
    while (parentReferenceAt(folder, count * 3)) count++;
    return count;
}

// applyFileTypeExtension

void FNPath::applyFileTypeExtension(bool replace) {
    FString extension;
    if (fileType.isDefined() && getExtension(extension))
        return;
    if (replace) {
        int32 dot = findExtensionDot(false);
        if (dot >= 0)
            name.eraseRange(dot);
    }
    const String& dosType = fileType.getExtension();
    int32 limit = kPosixBufferSize - 1 - dosType.length();
    if (limit < 0)
        limit = 0;
    if (name.length() > limit)
        name.eraseRange(limit);
    name.appendChar16(u'.');
    name.appendString(dosType);
}

FObject* FNPath::create() {
    return new FNPath;
}

FObject* FNPath::createPathInterface() {
    return new FNPath;
}

}  // namespace Kestrovan
