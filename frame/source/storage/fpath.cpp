/*
 * Keeps a path as two 16-bit texts, a folder that carries its trailing separator and a name, and
 * does its work on those texts without asking a disk. setFullPath splits a text into the two,
 * descend and ascend move the border between them, and getFullPath joins them again. Comparing and
 * hashing read the folder before the name. The IPath and IPath2 methods at the end translate kinds
 * and buffers and then call the virtual methods, so an override in a derived class also changes
 * what components see.
 */
#include "storage/fpath.h"

#include <cstring>
#include <string>

#include "containers/translatedstring.h"

namespace Kestrovan {

MetaClass FPath::metaClass("FPath", &FPath::create, nullptr, &CmObject::metaClass);

namespace {

TranslatedString directoryText = {u"Directory", nullptr};

// An IPath2 extension must be shorter than this.
constexpr int32 kMaxInterfaceExtension = 32;

// The text with its terminator into a caller's buffer of the interface size.
int32 copyToBuffer(const String& text, char16* buffer) {
    if (!buffer)
        return kInvalidArgument;
    // The terminator needs a place of its own, so the longest text that fits has kPathBufferSize -
    // 1 characters. A longer one is not cut, because a shortened path would name something else:
    // the caller gets an empty text and kResultFalse.
    if (text.length() >= IPath::kPathBufferSize) {
        buffer[0] = 0;
        return kResultFalse;
    }
    std::memcpy(buffer, text.chars16(), sizeof(char16) * text.length());
    buffer[text.length()] = 0;
    return kResultOk;
}

// At most size - 1 characters of text, narrowed with code page 0, terminated.
void narrowIntoField(char* field, int32 size, const String& text) {
    // The cut is made on a copy, so the caller's text keeps its full length. A field of 8 bytes
    // takes at most 7 characters.
    FString cut(text);
    if (cut.length() > size - 1)
        cut.eraseRange(size - 1);
    if (ConstString::convertToNarrow(field, cut.chars16(), size, 0) == 0)
        field[0] = 0;
}

// A field of at most size bytes, terminated or not, widened with code page 0.
FString widenField(const char* field, int32 size) {
    // The buffer must hold the field and a terminator, so size may be 79 at most. strnlen stops at
    // size, which is what makes an unterminated field acceptable.
    char text[80];
    size_t length = strnlen(field, static_cast<size_t>(size));
    std::memcpy(text, field, length);
    text[length] = 0;
    FString result;
    assignPathText(result, text);
    return result;
}

}  // namespace

void assignPathText(String& field, const ConstString& text) {
    field.assignString(text);
    // Widening is tried only for 8-bit text; the fallback below runs when that conversion fails.
    if (field.isWideText() || field.widen(0))
        return;
    // Bytes that are no text in code page 0 (a damaged file, another
    // system's encoding) become the characters of their own values: the
    // path's text is 16-bit in every case, and the bytes stay apart.
    int32 length = field.length();
    // The wide text is built apart from the field, whose bytes are still being read. The cast to
    // uint8 matters: byte 0xE9 becomes character 0x00E9, while a signed char would be extended to
    // 0xFFE9.
    std::u16string wide(static_cast<size_t>(length), u'\0');
    for (int32 i = 0; i < length; i++) wide[i] = static_cast<uint8>(field.charAt8(i));
    field.assignString(String(wide.c_str(), length));
}

bool FPath::endsWithSeparator(const String& text) {
    int32 length = text.length();
    return length > 0 && text.charAt16(length - 1) == kSeparator;
}

FString FPath::textFrom(const String& text, int32 index, int32 count) {
    int32 length = text.length();
    if (index >= length)
        return FString();
    // A negative count and one that runs past the end both mean the rest of the text. From
    // "a.txt", index 2 gives "txt". The index itself must not be negative; the callers here pass 0
    // or a found position plus 1.
    if (count < 0 || index + count > length)
        count = length - index;
    return FString(text.chars16() + index, count);
}

int32 FPath::compareTexts(const String& a, const String& b, bool ignoreCase) {
    if (a.isEmpty())
        return b.isEmpty() ? 0 : -1;
    if (b.isEmpty())
        return 1;
    // Empty texts are settled above, so compareFrom sees two texts with content. Its result is
    // reduced to its sign, which lets callers rely on exactly -1, 0 or 1.
    int32 result = a.compareFrom(0, b, -1, ignoreCase);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

FPath::FPath() : flags(0), kind(kFile) {}

FPath::FPath(const ConstString& name, const ConstString& folder, int16 kind)
    : flags(0), kind(kind) {
    assignPathText(this->name, name);
    assignPathText(this->folder, folder);
}

FPath::FPath(const ConstString& fullPath, int16 kind) : flags(0), kind(kFile) {
    // No override of a derived class can run while its base is being constructed, so a class that
    // splits paths differently has to do so in its own constructor.
    FPath::setFullPath(fullPath, kind);
}

FPath::FPath(const ConstString& name, const FPath& parent, int16 kind)
    : flags(0), kind(kind), folder(parent.folder) {
    assignPathText(this->name, name);
    // With the folder path "/a/b" as parent the new folder text is "/a/b/". With a file as parent
    // its name is left out, so the new path becomes a sibling of that file.
    if (parent.isFolder()) {
        folder.appendString(parent.name);
        folder.appendChar16(kSeparator);
    }
}

FPath::FPath(IPath* source) : flags(0), kind(kFile) {
    assignFromInterface(source);
}

// The CmObject base is built afresh instead of copied, so the new path starts with a reference
// count of its own. The assignment below likewise leaves the count of its target alone.
FPath::FPath(const FPath& other)
    : CmObject(),
      IPath2(),
      name(other.name),
      fileType(other.fileType),
      flags(other.flags),
      kind(other.kind),
      folder(other.folder) {}

FPath& FPath::operator=(const FPath& other) {
    if (this != &other) {
        name = other.name;
        fileType = other.fileType;
        flags = other.flags;
        kind = other.kind;
        folder = other.folder;
    }
    return *this;
}

FPath::~FPath() = default;

void FPath::assignFromInterface(IPath* source) {
    if (!source)
        return;
    // Kind and text get defaults before the calls, so a source that fails to answer yields an
    // empty file path and not stray memory. The last character is set to 0 afterwards in case the
    // source filled the buffer without terminating it.
    int32 sourceKind = kFile;
    source->getKind(&sourceKind);
    char16 text[kPathBufferSize];
    text[0] = 0;
    source->getPathText(text);
    text[kPathBufferSize - 1] = 0;
    setFullPath(text, kindFromInterface(sourceKind));
    FileTypeInfo info;
    std::memset(&info, 0, sizeof(info));
    // When the source gives no file type, the type already stored here stays.
    if (source->getFileTypeInfo(&info) == kResultOk)
        setFileTypeInfo(&info);
}

int32 FPath::getInterface(const FUID& id, void** obj) {
    if (supplyInterface<IPath2>(this, id, obj) || supplyInterface<IPath>(this, id, obj))
        return kResultOk;
    return CmObject::getInterface(id, obj);
}

bool FPath::isEqual(const CmObject* other) const {
    // Goes through the virtual compare, so a class that overrides compare gets a matching equality
    // with it.
    return compare(other) == 0;
}

int32 FPath::compare(const CmObject* other) const {
    return comparePaths(other, FPath::kClassName, false);
}

int32 FPath::comparePaths(const CmObject* other, const char* className, bool ignoreCase) const {
    // The class test guards the cast below, so className must name FPath or a class derived from
    // it.
    if (!other || !other->isOfClass(className, true))
        return -1;
    const FPath* path = static_cast<const FPath*>(other);
    int32 result = compareTexts(folder, path->folder, ignoreCase);
    return result != 0 ? result : compareTexts(name, path->name, ignoreCase);
}

uint32 FPath::hash(uint32 size) const {
    return hashTexts(size, false);
}

uint32 FPath::hashTexts(uint32 size, bool foldCase) const {
    // A size of 0 would divide by zero below. Any other size gives a result from 0 to size - 1.
    if (size == 0)
        return 0;
    uint32 h = 0;
    for (const String* text : {&folder, &name}) {
        const char16* chars = text->chars16();
        for (int32 i = 0; i < text->length(); i++) {
            char16 c = foldCase ? toUpperChar16(chars[i]) : chars[i];
            // With size 1000, folder "/" and name "a", h is 47 after the first character and (47 *
            // 64 + 97) % 1000 = 105 after the second. Characters from 0x8000 up are sign-extended
            // first, and changing that would change their hashes.
            h = (h * 64 + static_cast<uint32>(static_cast<int32>(static_cast<int16>(c)))) % size;
        }
    }
    return h;
}

bool FPath::load(FArchive&) {
    return false;
}

bool FPath::save(FArchive&) {
    return false;
}

CmObject* FPath::clone() const {
    // Builds a plain FPath, so a derived class must override this to keep its type and its extra
    // fields.
    return new FPath(*this);
}

void FPath::setName(const ConstString& text) {
    assignPathText(name, text);
}

const String& FPath::getName() const {
    return name;
}

int32 FPath::findExtensionDot(bool strict) const {
    int32 dot = name.searchBackwardChar16(-1, u'.');
    // Refuses both a name without a dot and one such as ".profile", whose only dot is its first
    // character. For "a.tar.gz" the last dot counts, at index 5.
    if (dot <= 0)
        return -1;
    // A defined type overrules the look of the name: with type "txt" stored, "notes.md" has no
    // extension by the strict rule. Without a defined type the last line decides, so "v1. final"
    // has none because a space follows the dot.
    if (strict && fileType.isDefined()) {
        FString tail = textFrom(name, dot + 1);
        bool counts = compareTexts(tail, fileType.getExtension(), true) == 0 ||
                      compareTexts(tail, fileType.getUnixType(), true) == 0;
        return counts ? dot : -1;
    }
    return name.searchForwardChar16(dot + 1, u' ') < 0 ? dot : -1;
}

bool FPath::getExtension(String& out) const {
    int32 dot = findExtensionDot(true);
    if (dot < 0)
        return false;
    out = textFrom(name, dot + 1);
    return true;
}

bool FPath::getNameWithoutExtension(String& out, bool strict) const {
    int32 dot = findExtensionDot(strict);
    out = dot < 0 ? FString(name) : textFrom(name, 0, dot);
    return true;
}

bool FPath::makeUnique() {
    return false;
}

void FPath::setFileType(const FFileType& type) {
    fileType = type;
}

void FPath::applyFileTypeExtension(bool) {}

void FPath::detectFileType(bool) {
    FString extension;
    if (!getExtension(extension))
        extension = ConstString(kUnknownExtension);
    fileType.setDosType(extension);
    fileType.setUnixType(extension);
}

bool FPath::isFile() const {
    return kind == kFile;
}

bool FPath::isFolder() const {
    return kind == kFolder;
}

bool FPath::isUnresolvedLink() const {
    return kind == kUnresolvedLink;
}

bool FPath::isPackage() const {
    return kind == kPackage;
}

bool FPath::isVisible() const {
    return (flags & kInvisible) == 0;
}

void FPath::descend(const ConstString& newName, int16 newKind) {
    FString descended;
    assignPathText(descended, newName);  // the text may be this path's own name
    // From folder "/a/" and name "b", descending to "c" gives folder "/a/b/" and name "c". An
    // empty name is left out below, so going down from the root does not double the separator.
    if (!endsWithSeparator(folder))
        folder.appendChar16(kSeparator);
    if (!name.isEmpty()) {
        folder.appendString(name);
        folder.appendChar16(kSeparator);
    }
    name = descended;
    kind = newKind;
}

bool FPath::ascend() {
    // The kind changes even when false is answered.
    kind = kFolder;
    if (isRootText(folder)) {
        if (name.isEmpty())
            return false;
        name = FString();
        // The plain root text begins with the separator and is kept. This step matters only for an
        // override of isRootText that accepts roots of another form.
        if (endsWithSeparator(folder) && folder.charAt16(0) != kSeparator)
            folder.eraseRange(folder.length() - 1);
        return true;
    }
    if (folder.isEmpty())
        return false;
    while (endsWithSeparator(folder)) folder.eraseRange(folder.length() - 1);
    // With folder "/a/b/" and name "c", the loop leaves "/a/b" and the separator is found at 2:
    // the name becomes "b" and the folder "/a/".
    int32 at = folder.searchBackwardChar16(-1, kSeparator);
    if (at < 0)
        return false;
    name = textFrom(folder, at + 1);
    folder.eraseRange(at + 1);
    return true;
}

bool FPath::isRoot() const {
    FString fullPath;
    // The full path is tested, so it makes no difference whether the separator stands in the
    // folder or in the name.
    getFullPath(fullPath);
    return isRootText(fullPath);
}

bool FPath::isAbsolute() const {
    return folder.isEmpty() || folder.charAt16(0) == kSeparator;
}

bool FPath::isInside(const FPath& other) const {
    if (!other.isFolder())
        return false;
    FString mine;
    FString theirs;
    getFullPath(mine);
    other.getFullPath(theirs);
    // An empty text would begin every path, so it is refused. The length test also keeps the loop
    // below from reading past the end of this path.
    if (theirs.isEmpty() || theirs.length() > mine.length())
        return false;
    bool caseSensitive = isCaseSensitive();
    if (caseSensitive != other.isCaseSensitive())
        return false;
    for (int32 i = 0; i < theirs.length(); i++) {
        char16 a = mine.charAt16(i);
        char16 b = theirs.charAt16(i);
        if (!caseSensitive) {
            a = toUpperChar16(a);
            b = toUpperChar16(b);
        }
        if (a != b)
            return false;
    }
    return true;
}

const String& FPath::getFolder() const {
    return folder;
}

void FPath::setFolder(const ConstString& text) {
    assignPathText(folder, text);
    terminateFolder();
}

void FPath::terminateFolder() {
    if (!folder.isEmpty() && !endsWithSeparator(folder))
        folder.appendChar16(kSeparator);
}

bool FPath::getFullPath(String& out) const {
    out = folder;
    out.appendString(name);
    return true;
}

void FPath::setFullPath(const ConstString& text, int16 newKind) {
    kind = newKind;
    assignPathText(folder, text);
    if (isRootText(folder)) {
        kind = kFolder;
        return;
    }
    if (folder.isEmpty())
        return;
    // One trailing separator is dropped, so "/a/b/" and "/a/b" split alike into folder "/a/" and
    // name "b".
    if (endsWithSeparator(folder))
        folder.eraseRange(folder.length() - 1);
    if (folder.isEmpty())
        return;
    int32 at = folder.searchBackwardChar16(-1, kSeparator);
    if (at < 0)
        return;
    // The name has to be copied out before the next line cuts it off the folder.
    name = textFrom(folder, at + 1);
    folder.eraseRange(at + 1);
}

bool FPath::isCaseSensitive() const {
    return true;
}

bool FPath::isRootText(const ConstString& text) const {
    return text.length() == 1 && text.charAt16(0) == kSeparator;
}

FFileType& FPath::getFileType() {
    if (isFolder()) {
        if (fileType.getName().isEmpty())
            fileType.setName(TranslatedString::get(directoryText));
    } else if (!fileType.isDefined()) {
        detectFileType(true);
    }
    return fileType;
}

int16 FPath::kindFromInterface(int32 kind) {
    // The comparison uses the full 32 bits and narrowing comes after it, so 65537 becomes kFile
    // and does not wrap round to 1.
    return kind == kFolder || kind == kUnresolvedLink || kind == kPackage
               ? static_cast<int16>(kind)
               : static_cast<int16>(kFile);
}

// IPath

int32 FPath::getPathText(char16* buffer) {
    FString fullPath;
    getFullPath(fullPath);
    return copyToBuffer(fullPath, buffer);
}

int32 FPath::setPathText(const char16* text, int32 newKind) {
    setFullPath(text, kindFromInterface(newKind));
    return kResultOk;
}

int32 FPath::setNameText(const char16* text) {
    setName(text);
    return kResultOk;
}

int32 FPath::getNameText(char16* buffer) {
    return copyToBuffer(getName(), buffer);
}

int32 FPath::getFolderText(char16* buffer) {
    return copyToBuffer(getFolder(), buffer);
}

int32 FPath::getKind(int32* result) {
    if (!result)
        return kInvalidArgument;
    *result = isFile() ? 0 : isFolder() ? 1 : isUnresolvedLink() ? 2 : isPackage() ? 3 : 0;
    return kResultOk;
}

int32 FPath::descendTo(const char16* text, int32 newKind) {
    descend(text, kindFromInterface(newKind));
    return kResultOk;
}

int32 FPath::ascendLevel() {
    ascend();
    return kResultOk;
}

int32 FPath::getFileTypeInfo(FileTypeInfo* info) {
    if (!info)
        return kInvalidArgument;
    const FFileType& type = getFileType();
    info->macType = type.getMacType();
    narrowIntoField(info->extension, sizeof(info->extension), type.getExtension());
    narrowIntoField(info->name, sizeof(info->name), type.getName());
    return kResultOk;
}

int32 FPath::setFileTypeInfo(const FileTypeInfo* info) {
    if (!info)
        return kInvalidArgument;
    // A whole new type is built and replaces the stored one, so fields that the structure does not
    // carry are not taken over from the old type.
    FFileType type(info->macType);
    type.setDosType(widenField(info->extension, sizeof(info->extension)));
    type.setName(widenField(info->name, sizeof(info->name)));
    setFileType(type);
    return kResultOk;
}

int32 FPath::makeUniqueName() {
    makeUnique();
    return kResultOk;
}

int32 FPath::clonePath(IPath** copy) {
    if (!copy)
        return kInvalidArgument;
    *copy = nullptr;
    // clone gives one reference and getInterface adds the caller's. Dropping the first leaves
    // exactly the caller's, or frees the copy when the interface was refused.
    CmObject* object = clone();
    if (!object)
        return kOutOfMemory;
    void* face = nullptr;
    int32 result = object->getInterface(IPath2::iid, &face);
    object->dropReference();
    if (result != kResultOk)
        return kNoInterface;
    *copy = static_cast<IPath2*>(face);
    return kResultOk;
}

// IPath2

int32 FPath::applyExtension(bool replace) {
    applyFileTypeExtension(replace);
    return kResultOk;
}

int32 FPath::getExtensionText(char16* buffer) {
    if (!buffer)
        return kInvalidArgument;
    FString extension;
    // Both cases answer kResultFalse with the buffer left untouched, unlike copyToBuffer, which
    // empties it for a text that is too long.
    if (!getExtension(extension) || extension.length() >= kMaxInterfaceExtension)
        return kResultFalse;
    return copyToBuffer(extension, buffer);
}

int32 FPath::getNameWithoutExtensionText(char16* buffer) {
    FString base;
    // The non-strict rule is used here, so an extension comes off even when it does not match the
    // stored file type.
    getNameWithoutExtension(base, false);
    return copyToBuffer(base, buffer);
}

FObject* FPath::create() {
    return new FPath;
}

}  // namespace Kestrovan
