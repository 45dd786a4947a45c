// FNPath: the path of the local file system. An FPath whose texts are POSIX
// paths (held 16-bit, handed to the system as the bytes the disk holds),
// whose comparisons are case-sensitive and which knows the system's view of
// the item it names. It converts to and from POSIX texts and file URLs, places itself in one of the
// application's standard folders, remembers and recalls the folder last used
// for a purpose, gives a file a free numbered name, appends a file type's
// extension, makes paths relative to a base folder and back, and stores itself
// in binary and attribute form.
#pragma once

#include <string>

#include "corefoundation/cfurl.h"
#include "storage/fpath.h"

namespace Kestrovan {

class FNPath : public FPath {
    CMCLASS(FNPath, FPath)

public:
    // The size of the buffers of POSIX texts.
    static constexpr int32 kPosixBufferSize = 1024;

    // The standard folders that the application core keeps.
    enum Location : int32 {
        kPreferencesFolder = 1,
        kLocalUtmpFolder = 2,
        kApplicationFolder = 3,
        kFolder2 = 4
    };

    // The defaults section of the remembered folders.
    static constexpr const char* kDefaultPathsSection = "Default Paths";

    // An empty path of the kind.
    explicit FNPath(int16 kind = kFile);
    // A full path: converted as setFullPath does and split by setFromPosixPath.
    FNPath(const ConstString& fullPath, int16 kind);
    // folder = the parent's folder + its name + '/', whatever its kind.
    FNPath(const ConstString& name, const FNPath& parent, int16 kind);
    // name and kind as given, then setToStandardFolder; whether the folder
    // could be set or made is not reported.
    FNPath(const ConstString& name, int32 location, int16 kind, const char16* subfolder,
           bool create);
    // The same path, made for the caller (one reference), where
    // setToStandardFolder can set its folder; null where it cannot (no
    // application object yet, a folder missing and not made, or one another
    // user may have placed on the way to the preferences folder).
    static FNPath* newInStandardFolder(const ConstString& name, int32 location, int16 kind,
                                       const char16* subfolder, bool create);
    // makeRelative(base, target).
    FNPath(const FNPath& base, const FNPath& target);
    // The full path, kind and file type of another component's path.
    explicit FNPath(IPath* source);
    // Name, flags, kind, native reference, file type and folder.
    FNPath(const FNPath& other);
    // Name, kind, file type and folder.
    FNPath& operator=(const FNPath& other);
    ~FNPath() override;

    // compare: -1 for null or what is not an FNPath; else the folders, then
    // the names, each whole and case-sensitive as the disk tells names apart,
    // an empty text first. Equal paths are those that compare gives 0 for.
    int32 compare(const CmObject* other) const override;
    // As the portable path's: paths that differ in case hash apart.
    uint32 hash(uint32 size) const override;
    // Binary form: name, file type, version 2 (int32), kind (int16), folder.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // Attribute form: "Name", "Path", "Type", "FileType", "PathType".
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    CmObject* clone() const override;

    // Numbers the name ("report-01.txt") until nothing of the path's sort
    // exists there; an empty name becomes "Untitled". Answers true.
    bool makeUnique() override;
    // Appends "." and the type's DOS type unless the extension already counts
    // by the strict rule; with replace a non-strict extension is removed first.
    void applyFileTypeExtension(bool replace) override;
    // From a registered type matching the extension, else (with readContents)
    // from the file's first bytes, else the extension itself or "???"; then
    // what the system tells of the item (package, hidden).
    void detectFileType(bool readContents) override;
    bool isAbsolute() const override;
    // The text as UTF-8 (code page 0 when it cannot be) to setFromPosixPath.
    void setFullPath(const ConstString& text, int16 kind) override;
    bool isCaseSensitive() const override;
    bool isRootText(const ConstString& text) const override;

    // The native file system makes the name and then the folder text valid;
    // true.
    virtual bool makeValid(char16 replacement);
    // The native reference, 0 when there is none.
    virtual int32 getNativeRef() const;
    // The full path as UTF-8 (code page 0 when it cannot be) into a buffer of
    // kPosixBufferSize bytes; false, with the empty text there, when the path
    // has kPosixBufferSize characters or more, or its text does not fit.
    virtual bool getPosixPath(char* buffer) const;
    // Sets folder and name from a POSIX text as the system gives it (UTF-8),
    // keeping its bytes (decodeNativeText): names are not normalised and a
    // backslash is an ordinary character. A leading "./" and a trailing '/' are dropped.
    // A root text makes a folder path with an empty name; otherwise the kind
    // is kept. False, with nothing changed, for a null text.
    virtual bool setFromPosixPath(const char* text);

    // The texts of names on disk. Linux keeps a name's bytes as they were
    // written: neither normalised nor necessarily UTF-8. decodeNativeText
    // reads UTF-8 and keeps each byte that is no part of valid UTF-8 as the
    // lone low surrogate U+DC80 + (byte - 0x80); encodeNativeText gives back
    // exactly those bytes (false for a text with another lone surrogate).
    static void decodeNativeText(const char* bytes, String& text);
    static bool encodeNativeText(const ConstString& text, std::string& bytes);
    // The form in which names are compared for the user (composed, form C);
    // the bytes of a name that the system is given stay as they are.
    static void makeComparable(String& text);

    void setNativeRef(int32 reference) { nativeRef = reference; }

    // File URLs: from the URL's POSIX path (false when it has none); a new
    // URL of the full path, a directory URL for a folder (the caller
    // releases it; null when the path does not convert).
    bool setFromCFURL(CFURLRef url);
    CFURLRef createCFURL() const;

    // The folder becomes one of the standard folders of the application core
    // with '/', then the subfolder with '/'. The folders are made when missing
    // if create is set. False before the application object exists, or when a
    // folder is missing and not made; the folder may have changed then.
    // The preferences folder, when the application core has set none, is
    // the application's settings folder: $XDG_CONFIG_HOME/<application
    // name> (an absolute XDG_CONFIG_HOME only), else ~/.config/<application
    // name>; both levels are made with mode 0700 when create is set. The
    // preferences folder is reached, and its missing folders made (mode
    // 0700), through no symbolic link or folder another user may have
    // placed or may change (SafeSave::CheckedPath): false where one is on
    // its way, or is the folder itself.
    bool setToStandardFolder(int32 location, const char16* subfolder, bool create);
    // The application's standard folders, one of each per process, which
    // the application core locates at start-up (empty folder paths until
    // then): 0 the preferences, 1 the local scratch folder, 2 the
    // application's folder, 3 the second folder, 4 the application support.
    static FNPath& standardFolder(int32 index);

    // The name of the settings folder; kDefaultApplicationName until the
    // application sets its own. Null or empty restores the default.
    static constexpr const char* kDefaultApplicationName = "Kestrovan";
    static void setApplicationName(const char* name);
    static const char* getApplicationName();
    // The settings folder's POSIX path without a trailing '/', made (0700)
    // when create is set; empty when neither variable gives a folder or it
    // cannot be made, or (with create) when a symbolic link or folder
    // another user may have placed is on its way (SafeSave::CheckedPath). A
    // ".." in XDG_CONFIG_HOME stays in the text: the walk goes up from the
    // folder before it, which must be there.
    static std::string getSettingsFolder(bool create);

    // The remembered folders in the defaults section "Default Paths": the
    // full path under the key; loading takes name, file type and folder from
    // the stored text and keeps kind and flags. Loading answers false when
    // nothing is stored under the key.
    void storeAsDefaultPath(const char* key) const;
    bool loadDefaultPath(const char* key);

    // Relative paths. makeRelative: the target expressed relative to the base
    // folder ("../a/b.txt"); false, nothing changed, without both paths, when
    // the base is no folder or the target is relative. makeRelativeTo: the
    // same in place, for an absolute path only.
    bool makeRelative(const FNPath* base, const FNPath* target);
    bool makeRelativeTo(const FNPath* base);
    // This relative path resolved against the base folder, a new path for
    // the caller; null when this path is absolute. resolveRelative: the same
    // in place; true when this path was relative.
    FNPath* makeAbsolute(const FNPath* base) const;
    bool resolveRelative(const FNPath* base);
    // The leading "../" groups of the folder.
    int32 countParentReferences() const;

    static FObject* create();
    // Created by the IPath and IPath2 class IDs.
    static FObject* createPathInterface();

protected:
    // What the desktop tells of the item on disk: a name beginning with "."
    // is hidden, a folder whose name ends in ".app" or ".bundle" is a package.
    // Nothing is cleared, and nothing happens when the item does not exist.
    void readItemInformation();
    // After a load: '/' appended to a non-empty folder that lacks it when
    // the name is not empty.
    void terminateLoadedFolder();

    int32 nativeRef;
};

}  // namespace Kestrovan
