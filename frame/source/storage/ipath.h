// IPath and IPath2: the faces through which components hand paths across a
// binary interface, in plain zero-terminated 16-bit character buffers, and
// FileTypeInfo, the fixed record that carries a file type with them.
//
// Every operation answers an int32 result, kResultOk (0) for success. Kinds
// are int32: 0 file, 1 folder, 2 unresolved link, 3 package. The buffers that
// receive texts hold kPathBufferSize units (the size every caller of this
// system uses); a text that would not fit answers kResultFalse and leaves the
// empty text in the buffer.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

// A file type as it crosses the interface: 76 bytes.
struct FileTypeInfo {
    // Four-character type code, the first character in the most significant
    // byte; 0 when none.
    uint32 macType;
    // The short (DOS) extension without ".", 8-bit text in code page 0, at
    // most 7 characters, zero-terminated.
    char extension[8];
    // The display name, 8-bit text in code page 0, at most 63 characters,
    // zero-terminated.
    char name[64];
};
static_assert(sizeof(FileTypeInfo) == 76, "FileTypeInfo is a fixed 76-byte record");

class IPath : public FUnknown {
public:
    static constexpr FUID iid{0x8C3E5A17, 0x2F6B4D92, 0xA47E0B3C, 0x5D19E8F6};

    // The size in 16-bit units of the buffers that receive texts.
    static constexpr int32 kPathBufferSize = 1024;

    // Folder + name into the buffer.
    virtual int32 getPathText(char16* buffer) = 0;
    // Splits the text into folder and name; kinds other than 1, 2 and 3 are 0.
    virtual int32 setPathText(const char16* text, int32 kind) = 0;
    virtual int32 setNameText(const char16* text) = 0;
    virtual int32 getNameText(char16* buffer) = 0;
    virtual int32 getFolderText(char16* buffer) = 0;
    // 0 file, 1 folder, 2 unresolved link, 3 package.
    virtual int32 getKind(int32* kind) = 0;
    // One level down to the name; the kind is mapped as by setPathText.
    virtual int32 descendTo(const char16* name, int32 kind) = 0;
    // One level up; answers kResultOk also when there is no level above.
    virtual int32 ascendLevel() = 0;
    // The path's file type, determined when not known yet.
    virtual int32 getFileTypeInfo(FileTypeInfo* info) = 0;
    // Type code, DOS type and name from the record; the other type texts empty.
    virtual int32 setFileTypeInfo(const FileTypeInfo* info) = 0;
    // Gives the path a name that is not taken; always kResultOk.
    virtual int32 makeUniqueName() = 0;
    // A new copy of the path; its IPath2 face (one reference for the caller)
    // into copy, or null.
    virtual int32 clonePath(IPath** copy) = 0;

protected:
    ~IPath() = default;
};

class IPath2 : public IPath {
public:
    static constexpr FUID iid{0x41D7B2E8, 0x9A054F63, 0xB1C86E2D, 0x07F3A95B};

    // Appends the file type's extension (replacing one with replace); always
    // kResultOk.
    virtual int32 applyExtension(bool replace) = 0;
    // The extension, when the name has one of fewer than 32 characters;
    // otherwise kResultFalse and the buffer untouched.
    virtual int32 getExtensionText(char16* buffer) = 0;
    // The name without "." and an extension that counts by the non-strict rule.
    virtual int32 getNameWithoutExtensionText(char16* buffer) = 0;

protected:
    ~IPath2() = default;
};

}  // namespace Kestrovan
