// FPath: the name of a file or folder, independent of any file system. A
// path is two texts, the folder and the name, with the kind of what it names,
// a visibility flag and its file type. The full path is folder followed
// directly by name: the folder carries its own trailing separator.
//
// FPath splits and joins texts, walks up and down, tells extensions apart and
// compares paths. The native path (FNPath) and the URL derive from it; the
// file systems take and return paths. Components see it through IPath and
// IPath2.
#pragma once

#include "containers/cmobject.h"
#include "containers/cmstring.h"
#include "containers/ffiletype.h"
#include "storage/ipath.h"

namespace Kestrovan {

class FPath : public CmObject, public IPath2 {
    CMCLASS(FPath, CmObject)

public:
    // What a path names.
    enum Kind : int16 {
        kFile = 0,
        kFolder = 1,
        // A symbolic link whose target is missing, or an unresolved alias.
        kUnresolvedLink = 2,
        // A folder that the desktop shows as one file.
        kPackage = 3
    };
    // flags bit 0: the item is hidden.
    static constexpr uint16 kInvisible = 1;
    // flags bit 1: the entry of a folder listing is a symbolic link (a link to
    // a folder is listed as a folder); walks over trees do not enter it.
    static constexpr uint16 kSymbolicLink = 2;
    // The one separator of every path; the root is the text of it alone.
    static constexpr char16 kSeparator = u'/';
    // The DOS and Unix type of a file whose type cannot be told.
    static constexpr const char16* kUnknownExtension = u"???";

    // Empty, kind 0 (what creating the class by name gives).
    FPath();
    // Name and folder taken as given; nothing is added.
    FPath(const ConstString& name, const ConstString& folder, int16 kind);
    // FPath's own setFullPath on an empty path.
    FPath(const ConstString& fullPath, int16 kind);
    // folder = the parent's folder, followed by its name and a separator when
    // the parent is a folder.
    FPath(const ConstString& name, const FPath& parent, int16 kind);
    // The full path, kind and file type of another component's path.
    explicit FPath(IPath* source);
    // Name, file type, flags, kind and folder.
    FPath(const FPath& other);
    FPath& operator=(const FPath& other);
    ~FPath() override;

    // FUnknown for both faces: the CmObject's count; IPath and IPath2 among
    // the interfaces answered.
    int32 getInterface(const FUID& id, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // CmObject. Paths are equal when compare answers 0. compare: -1 for null
    // or what is not an FPath; else the folders, then the names, each whole
    // and case-sensitive, an empty text first. hash: h = h * 64 + c modulo
    // size over the signed characters of folder and then name.
    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    uint32 hash(uint32 size) const override;
    // An FPath is not stored: both binary operations answer false.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    CmObject* clone() const override;

    virtual void setName(const ConstString& text);
    virtual const String& getName() const;
    // The extension by the strict rule into out; false (out untouched) when
    // the name has none.
    //
    // An extension is the text after the last "." of the name, unless that
    // "." is the name's first character. Non-strict rule: it counts unless it
    // holds a space. Strict rule: when the stored file type is defined, it
    // counts only when it equals the type's DOS or Unix type ignoring case;
    // otherwise the non-strict rule decides.
    virtual bool getExtension(String& out) const;
    // out = the name less "." and an extension that counts by the rule asked
    // for; always true.
    virtual bool getNameWithoutExtension(String& out, bool strict) const;
    // Gives the path a name that is free; FPath cannot and answers false.
    virtual bool makeUnique();
    // Copies every field of the type.
    virtual void setFileType(const FFileType& type);
    // Appends the type's extension to the name; FPath does nothing.
    virtual void applyFileTypeExtension(bool replace);
    // DOS and Unix type become the extension (strict rule) in lower case, or
    // "???" when there is none; the other fields stay.
    virtual void detectFileType(bool readContents);
    virtual bool isFile() const;
    virtual bool isFolder() const;
    virtual bool isUnresolvedLink() const;
    virtual bool isPackage() const;
    virtual bool isVisible() const;
    // One level down: the current name becomes part of the folder.
    virtual void descend(const ConstString& name, int16 kind);
    // One level up, to a folder; false when there is no level above.
    virtual bool ascend();
    virtual bool isRoot() const;
    // The folder is empty or begins with the separator.
    virtual bool isAbsolute() const;
    // Whether the folder's full path begins this path's full path (no check
    // for a separator after it: a folder is inside itself).
    virtual bool isInside(const FPath& folder) const;
    virtual const String& getFolder() const;
    // The separator is appended to a text that does not end with it.
    virtual void setFolder(const ConstString& text);
    // out = folder + name; true.
    virtual bool getFullPath(String& out) const;
    // Splits a full path into folder and name. The root text makes a folder
    // path with the name left as it was; a text without a separator stays
    // whole in the folder, the name left as it was.
    virtual void setFullPath(const ConstString& text, int16 kind);
    virtual bool isCaseSensitive() const;
    // Exactly the separator alone.
    virtual bool isRootText(const ConstString& text) const;

    // IPath
    int32 getPathText(char16* buffer) override;
    int32 setPathText(const char16* text, int32 kind) override;
    int32 setNameText(const char16* text) override;
    int32 getNameText(char16* buffer) override;
    int32 getFolderText(char16* buffer) override;
    int32 getKind(int32* kind) override;
    int32 descendTo(const char16* name, int32 kind) override;
    int32 ascendLevel() override;
    int32 getFileTypeInfo(FileTypeInfo* info) override;
    int32 setFileTypeInfo(const FileTypeInfo* info) override;
    int32 makeUniqueName() override;
    int32 clonePath(IPath** copy) override;
    // IPath2
    int32 applyExtension(bool replace) override;
    int32 getExtensionText(char16* buffer) override;
    int32 getNameWithoutExtensionText(char16* buffer) override;

    // The file type, determined on demand: a folder without a type name gets
    // the name "Directory"; a path of another kind whose type is not defined
    // runs detectFileType(true) first.
    FFileType& getFileType();
    // The stored type as it is.
    const FFileType& getStoredFileType() const { return fileType; }

    int16 getKind() const { return kind; }
    void setKind(int16 newKind) { kind = newKind; }
    uint16 getFlags() const { return flags; }
    void setFlags(uint16 newFlags) { flags = newFlags; }

    // The interface kind mapped to a path kind: 1, 2 and 3 kept, else 0.
    static int16 kindFromInterface(int32 kind);
    // -1, 0 or 1; an empty text orders first, two empty texts are equal.
    static int32 compareTexts(const String& a, const String& b, bool ignoreCase);

    static FObject* create();

protected:
    // Takes over the full path, kind and file type of another component's
    // path through the object's own setFullPath.
    void assignFromInterface(IPath* source);
    // -1 for null or what is not of the class; else the folders, then the
    // names, each whole, an empty text first.
    int32 comparePaths(const CmObject* other, const char* className, bool ignoreCase) const;
    // The hash of folder and name, with each character upper-cased first
    // when foldCase is set.
    uint32 hashTexts(uint32 size, bool foldCase) const;
    // The index of the "." before an extension that counts by the rule, or -1.
    int32 findExtensionDot(bool strict) const;
    // The folder with the separator appended unless it ends with one.
    void terminateFolder();
    // Whether the text's last character is the separator.
    static bool endsWithSeparator(const String& text);
    // count characters of the text from index on (all to the end for a
    // negative count); the empty text from an index past the end.
    static FString textFrom(const String& text, int32 index, int32 count = -1);

    FString name;
    FFileType fileType;
    uint16 flags;
    int16 kind;
    FString folder;
};

// Path texts are held 16-bit: 8-bit text is widened with code page 0.
void assignPathText(String& field, const ConstString& text);

}  // namespace Kestrovan
