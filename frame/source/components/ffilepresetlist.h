// Preset files: the two file types of presets, the rules that keep every
// preset file inside its folder, and FFilePresetList, the list that mirrors
// a folder of preset files, one file per preset and one sub-list per
// sub-folder.
//
// A name given by a caller or read from a stored file becomes a file name
// only as one path component: not empty, no '/', not "." or "..", no leading
// '.', no control character. The path made from it is checked again: its
// folder must be the list's folder, so that nothing is read, written or
// removed elsewhere.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "components/fpreset.h"

namespace Kestrovan {

class FFileType;
class FNPath;
class FStream;

namespace PresetFiles {

// "Kestrovan Preset File", type "TEXT", extension "xml": single presets and
// the pool file. Registered with the file types.
const FFileType& getPresetFileType();
// The same name and type code, extension "pxml": lists in files of their own.
const FFileType& getListFileType();

// The document element of the preset files of lists with the prefix: the
// prefix followed by "Preset", as an XML name (xmlNameOf). Where that text is
// a name (for instance a prefix of letters, digits and '_' that does not
// begin with a digit) the element is that text unchanged; else each character
// that a name may not hold there is written "_x" + its code + "_" ("A&B"
// gives "A_x0026_BPreset"), so that the file is well-formed XML.
std::string documentElement(const ConstString& prefix);

// Whether the name may become a file name (see above).
bool isSafeName(const ConstString& name);
// Whether the path names an entry directly inside the folder, under a safe
// name.
bool isInside(const FNPath& path, const FNPath& folder);
// Whether an entry of a folder is a file of the type: the type matches and
// the extension is the type's own, so that the two preset types, which share
// their type code, are told apart.
bool isFileOfType(FNPath& entry, const FFileType& type);

// Writes a file through a temporary file beside it, flushed to the disk and
// then put in the target's place. With replace an existing target is
// replaced in one step; without, an existing target is left alone and the
// write fails. On any failure the target is as it was and no temporary file
// stays. True when the new file is in place.
bool writeFile(FNPath& target, bool replace, const std::function<bool(FStream*)>& write);

}  // namespace PresetFiles

class FPresetPool;

class FFilePresetList : public FPresetList {
    CMCLASS(FFilePresetList, FPresetList)

public:
    // No folder, scanned, empty prefix.
    FFilePresetList();
    // The list takes over the caller's reference to the folder path. The ID
    // is the folder's name; a null prefix is the ID with '_' for each space.
    // The preset files' document element is the prefix + "Preset", as an XML
    // name (PresetFiles::documentElement).
    FFilePresetList(FNPath* folder, const char* prefix);
    ~FFilePresetList() override;
    FFilePresetList& operator=(const FFilePresetList&) = delete;

    FNPath* getFolder() const { return folder; }
    const FString& getPrefix() const { return prefix; }
    bool isScanned() const { return scanned; }
    // The pool that handed the list out; release takes it off there.
    void setOwner(FPresetPool* pool) { owner = pool; }
    FPresetPool* getOwner() const { return owner; }

    // Reads the folder once.
    void scan();

    int32 countPresets() override;
    const char16* getPresetName(int32 index) override;
    // Reads the preset's file: a new object with one reference for the
    // caller, or null. A preset is an attribute tree (FAttributes or a class
    // derived from it): a file naming any other class gives null, and that
    // class is not made.
    CmObject* getPresetObject(int32 index) override;
    // Renames the file (the old extension kept).
    bool renamePreset(int32 index, const char16* name) override;
    bool isPresetModifiable(int32 index) override;
    bool isPresetNameChanged(int32 index) override;
    void clearPresetNameChanged(int32 index) override;
    // Writes a new file "<name>.xml" holding "Can Modify" and "Preset"; the
    // index is not used. -1 for an empty or unsafe name, an existing file or
    // a failed write. The caller's reference to the object passes to the
    // list, which lets it go once written.
    int32 addPreset(CmObject* object, const char16* name, bool canModify, int32 index) override;
    // Removes the file; the preset goes only when that succeeded.
    bool removePreset(int32 index) override;
    // Nothing is collected: the objects live in the files.
    bool collectPresetObjects(CmContainer* target) override;
    void retain() override;
    // The last holder's release takes the list off its pool first.
    void release() override;
    int32 countSubLists() override;
    FPresetList* getSubList(int32 index) override;
    FPresetList* findSubList(const char16* name) override;
    // A new folder list for a sub-folder of that name; nothing is made on
    // disk. Null for an unsafe name.
    FPresetList* addSubList(const char16* name) override;
    int32 getKind() override;

    FFilePresetList* clone() const override;

    static FObject* create();

private:
    FFilePresetList(const FFilePresetList& other);
    // The element of the preset files (PresetFiles::documentElement).
    std::string elementName() const;
    // The elements under which the list's files are read, the list's own
    // first.
    std::vector<std::string> readableElementNames() const;
    // A sub-list: the prefixes of the list above and its own name's.
    void takePrefixesOf(const FFilePresetList& outer);
    // The file of a preset, when it lies inside the list's folder.
    FNPath* presetFile(int32 index) const;

    FNPath* folder;
    bool scanned;
    FString prefix;
    // Every prefix under which a list over this folder may have written its
    // files: a sub-list made by addSubList takes its own name's, a scan gives
    // a sub-list the prefix of the list above, so any of the lists above may
    // have named them.
    std::vector<FString> writtenPrefixes;
    FPresetPool* owner;
};

}  // namespace Kestrovan
