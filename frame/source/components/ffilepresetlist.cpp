/*
 * Presents a folder on disk as a list of presets: each preset holds the path of one XML file, and
 * sub-folders become nested lists. The methods that look at presets or sub-lists call scan first,
 * which walks the folder on first use and fills the inherited lists. Reading a preset finds its
 * file through presetFile and loads it with readPresetFile, trying in turn the element names that
 * the known prefixes could have given. Adding, renaming and removing a preset act on the file
 * first and change the list only once that succeeded.
 */
#include "components/ffilepresetlist.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/fpresetpool.h"
#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/ffiletype.h"
#include "containers/fstream.h"
#include "containers/fxmlobject.h"
#include "containers/iptr.h"
#include "storage/ffilesystem.h"
#include "storage/fnfileiterator.h"
#include "storage/fnpath.h"
#include "storage/fxmlarchive.h"
#include "storage/fxmlname.h"

namespace Kestrovan {

MetaClass FFilePresetList::metaClass("FFilePresetList", &FFilePresetList::create, nullptr,
                                     &FPresetList::metaClass);

namespace {

constexpr const char* kCanModifyKey = "Can Modify";
constexpr const char* kPresetKey = "Preset";
constexpr const char* kElementSuffix = "Preset";

// The getters build a type on the first call, so other static initialisers may ask for one before
// these references are set.
const FFileType& gPresetFileType = PresetFiles::getPresetFileType();
const FFileType& gListFileType = PresetFiles::getListFileType();

// Whether the name ends with "." and the extension (any case).
bool hasExtension(const String& name, const String& extension) {
    // The place where the extension would begin; the dot must stand just before it, with something
    // in front of the dot. "Bass.XML" with "xml" gives 8 - 3 = 5, finds the dot at 4 and matches.
    // "a.pxml" gives 3 with 'p' at 2 and fails, and ".xml" gives 1 and fails. A name shorter than
    // the extension gives a negative value, which the same test stops.
    int32 at = name.length() - extension.length();
    return !extension.isEmpty() && at > 1 && name.charAt16(at - 1) == u'.' &&
           name.compareFrom(at, extension, -1, true) == 0;
}

// prefix + "Preset".
String elementText(const ConstString& prefix) {
    String text(prefix);
    text.appendText8(kElementSuffix);
    return text;
}

// The prefix of a list made without one: its ID with '_' for each space.
FString prefixOf(const ConstString& id) {
    FString prefix(id);
    prefix.substituteChars8(" ", '_');
    return prefix;
}

// The element as earlier versions wrote it: prefix + "Preset" in UTF-8
// unchanged, also where that is no XML name.
std::string olderElementOf(const ConstString& prefix) {
    String text = elementText(prefix);
    if (text.isWideText())
        text.narrow(65001);
    return std::string(text.chars8());
}

// The stored object of a preset file whose document element is element: any
// object stored under "Preset", with one reference for the caller, or null.
CmObject* readPresetFile(FNPath& file, const std::string& element) {
    // Written again only when the user saves the preset: a refused file's
    // notice promises no kept copy.
    FStream* stream =
        FXmlArchive::openSettingsFile(&file, file.getName(), nullptr, FXmlArchive::neverWritten);
    if (!stream)
        return nullptr;
    CmObject* object = nullptr;
    {
        // The archive and the tree end with this block, so the archive is gone before its stream
        // is closed below.
        Held<FAttributes> tree(FAttributes::newTree());
        FXmlArchive archive(stream, FArchive::kReading);
        if (tree && archive.read(element.c_str(), tree.get()))
            object = FXmlObject::asObjectOf(FXmlObject::storedValue(*tree, kPresetKey),
                                            CmObject::kClassName);
        // The tree lets go of its values when the block ends, so the caller's reference is taken
        // while the tree still exists.
        if (object)
            object->addReference();
    }
    gFileSystem->closeStream(stream);
    return object;
}

}  // namespace

// --- Names, types and writes ------------------------------------------------------

const FFileType& PresetFiles::getPresetFileType() {
    // Made once and never deleted, so the reference stays valid even for code that runs during
    // static destruction.
    static FFileType& type = *new FFileType("Kestrovan Preset File", "TEXT", "xml", "xml", "xml");
    return type;
}

const FFileType& PresetFiles::getListFileType() {
    static FFileType& type =
        *new FFileType("Kestrovan Preset File", "TEXT", "pxml", "pxml", "pxml");
    return type;
}

std::string PresetFiles::documentElement(const ConstString& prefix) {
    return xmlNameOf(elementText(prefix));
}

bool PresetFiles::isSafeName(const ConstString& name) {
    String text(name);
    int32 length = text.length();
    if (length == 0)
        return false;
    const char16* chars = text.chars16();
    if (!chars || chars[0] == u'.')
        return false;
    for (int32 index = 0; index < length; index++) {
        char16 c = chars[index];
        if (c < 0x20 || c == 0x7F || c == FPath::kSeparator)
            return false;
    }
    return true;
}

// Compares the paths as text. The folder must be absolute and gets a closing separator, so
// "/Presets" becomes "/Presets/"; a file in "/Presets/Sub/" or "/Presets2/" then differs in length
// and is refused.
bool PresetFiles::isInside(const FNPath& path, const FNPath& folder) {
    String folderText;
    folder.getFullPath(folderText);
    if (folderText.isEmpty() || folderText.charAt16(0) != FPath::kSeparator)
        return false;
    if (folderText.charAt16(folderText.length() - 1) != FPath::kSeparator)
        folderText.appendChar16(FPath::kSeparator);
    const String& pathFolder = path.getFolder();
    return pathFolder.length() == folderText.length() &&
           pathFolder.compareFrom(0, folderText) == 0 && isSafeName(path.getName());
}

bool PresetFiles::isFileOfType(FNPath& entry, const FFileType& type) {
    return !entry.isFolder() && entry.getFileType().matches(type) &&
           hasExtension(entry.getName(), type.getExtension());
}

bool PresetFiles::writeFile(FNPath& target, bool replace,
                            const std::function<bool(FStream*)>& write) {
    return FXmlArchive::writeSettingsFile(&target, write, replace);
}

// --- FFilePresetList --------------------------------------------------------------

FFilePresetList::FFilePresetList() : folder(nullptr), scanned(true), owner(nullptr) {}

FFilePresetList::FFilePresetList(FNPath* folder, const char* prefix)
    : folder(folder), scanned(false), owner(nullptr) {
    // The ID has to be set before prefixOf reads it: a folder "Drum Kits" with a null prefix gives
    // the prefix "Drum_Kits".
    if (folder)
        id = folder->getName();
    this->prefix = prefix ? FString(ConstString(prefix)) : prefixOf(id);
    writtenPrefixes.push_back(this->prefix);
}

// The copy takes its own reference to the shared path, since each destructor drops one. It starts
// without an owner, so its end leaves the original's place in the pool alone.
FFilePresetList::FFilePresetList(const FFilePresetList& other)
    : FPresetList(other),
      folder(other.folder),
      scanned(other.scanned),
      prefix(other.prefix),
      writtenPrefixes(other.writtenPrefixes),
      owner(nullptr) {
    if (folder)
        folder->addReference();
}

FFilePresetList::~FFilePresetList() {
    if (owner)
        owner->removeFileList(this);
    if (folder)
        folder->dropReference();
}

FObject* FFilePresetList::create() {
    return new FFilePresetList;
}

FFilePresetList* FFilePresetList::clone() const {
    return new FFilePresetList(*this);
}

std::string FFilePresetList::elementName() const {
    return PresetFiles::documentElement(prefix);
}

// The order is the order of attempts in getPresetObject: the XML names first, then the older raw
// texts. Duplicates are dropped so that no element costs a second reading of the file. A sole
// prefix "Synth" gives just "SynthPreset", while "A&B" gives "A_x0026_BPreset" and then
// "A&BPreset".
std::vector<std::string> FFilePresetList::readableElementNames() const {
    std::vector<std::string> names;
    auto add = [&names](std::string name) {
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    };
    add(elementName());
    for (const FString& written : writtenPrefixes) add(PresetFiles::documentElement(written));
    // Files written before element names were made XML names carry the text
    // unchanged.
    add(olderElementOf(prefix));
    for (const FString& written : writtenPrefixes) add(olderElementOf(written));
    return names;
}

// Replaces what the constructor put into writtenPrefixes. Under a list whose one prefix is
// "Synth", the sub-folder "My Bass" ends up with "Synth" and "My_Bass".
void FFilePresetList::takePrefixesOf(const FFilePresetList& outer) {
    writtenPrefixes = outer.writtenPrefixes;
    writtenPrefixes.push_back(prefixOf(id));
}

// Does not scan, so callers do that first. The path returned is borrowed from the preset. It is
// checked against the folder at each use, so a preset whose path lies elsewhere gives null and is
// not read, renamed or removed.
FNPath* FFilePresetList::presetFile(int32 index) const {
    FPreset* preset = getPreset(index);
    CmObject* object = preset ? preset->getObject() : nullptr;
    if (!folder || !object || !object->isOfClass(FNPath::kClassName, true))
        return nullptr;
    auto* file = static_cast<FNPath*>(object);
    return PresetFiles::isInside(*file, *folder) ? file : nullptr;
}

void FFilePresetList::scan() {
    if (scanned)
        return;
    // Set before the walk and not reset here, so files that appear in the folder later are not
    // picked up by this list.
    scanned = true;
    if (!folder)
        return;
    FNFileIterator entries(folder, FFileSystem::kResolveAliases);
    while (FPath* entry = entries.next()) {
        // Links are not followed out of the folder; hidden and odd names are
        // no presets.
        if ((entry->getFlags() & FPath::kSymbolicLink) != 0 ||
            !PresetFiles::isSafeName(entry->getName()))
            continue;
        auto* native = static_cast<FNPath*>(entry);
        if (entry->isFolder()) {
            // The entry is cloned because the sub-list keeps its path beyond this step of the
            // iterator. The sub-list starts unscanned, so deeper folders are read only when their
            // contents are asked for. It gets this list's prefix in place of one from its own
            // name, so files added there carry the same element.
            auto* sub = new FFilePresetList(static_cast<FNPath*>(native->clone()), nullptr);
            sub->prefix = prefix;
            sub->takePrefixesOf(*this);
            subLists.add(sub);
        } else if (PresetFiles::isFileOfType(*native, gPresetFileType)) {
            String name;
            entry->getNameWithoutExtension(name, false);
            name.widen(0);
            presets.add(new FPreset(native->clone(), name.chars16()));
        }
    }
    presets.sort();
}

int32 FFilePresetList::countPresets() {
    scan();
    return FPresetList::countPresets();
}

const char16* FFilePresetList::getPresetName(int32 index) {
    scan();
    return FPresetList::getPresetName(index);
}

CmObject* FFilePresetList::getPresetObject(int32 index) {
    scan();
    FNPath* file = presetFile(index);
    if (!file)
        return nullptr;
    CmObject* object = nullptr;
    // Each attempt opens the file anew, and the first element that yields an object ends the
    // search.
    for (const std::string& element : readableElementNames()) {
        if ((object = readPresetFile(*file, element)) != nullptr)
            break;
    }
    return object;
}

bool FFilePresetList::renamePreset(int32 index, const char16* name) {
    scan();
    FPreset* preset = getPreset(index);
    FNPath* file = presetFile(index);
    if (!preset || !preset->canModify() || !file || !name || !PresetFiles::isSafeName(name))
        return false;
    String fileName(name);
    String extension;
    // "Lead" given for "Bass.xml" becomes "Lead.xml". The finished name is checked again below,
    // since that is the text the file system gets.
    if (file->getExtension(extension)) {
        fileName.appendChar16(u'.');
        fileName.appendText16(String(extension).chars16());
    }
    fileName.widen(0);
    if (!PresetFiles::isSafeName(fileName) || !gFileSystem->rename(file, fileName.chars16()))
        return false;
    preset->setName(ConstString(name));
    preset->setFlags(preset->getFlags() | FPreset::kNameChanged);
    return true;
}

bool FFilePresetList::isPresetModifiable(int32 index) {
    scan();
    return FPresetList::isPresetModifiable(index);
}

bool FFilePresetList::isPresetNameChanged(int32 index) {
    scan();
    return FPresetList::isPresetNameChanged(index);
}

void FFilePresetList::clearPresetNameChanged(int32 index) {
    scan();
    FPresetList::clearPresetNameChanged(index);
}

int32 FFilePresetList::addPreset(CmObject* object, const char16* name, bool canModify, int32) {
    // The object is written into the file; the list keeps the file's path.
    Held<CmObject> written(object);
    if (!folder || !name || !PresetFiles::isSafeName(name))
        return -1;
    Held<FNPath> file(new FNPath(ConstString(name), *folder, FPath::kFile));
    file->setFileType(gPresetFileType);
    file->applyFileTypeExtension(false);
    if (!PresetFiles::isInside(*file, *folder) || gFileSystem->exists(file.get()))
        return -1;
    // The folder must be read before the new file exists; a first scan after the write would find
    // the file and list the preset twice.
    scan();

    Held<FAttributes> tree(FAttributes::newTree());
    if (!tree)
        return -1;
    tree->setInt64(kCanModifyKey, canModify ? 1 : 0);
    // The tree only borrows the object; written is declared earlier, so it outlives the tree and
    // keeps the object alive through the write.
    tree->setOptionalObject(kPresetKey, object, FAttributes::kBorrow);
    std::string element = elementName();
    // Without replace, a file that has turned up since the exists check is left alone and the
    // write fails.
    bool stored = PresetFiles::writeFile(*file, false, [&](FStream* stream) {
        FXmlArchive archive(stream, FArchive::kWriting);
        return archive.write(element.c_str(), tree.get());
    });
    if (!stored)
        return -1;

    // The name is taken back from the path, as scan does, so the preset has the same name when the
    // folder is read again.
    String presetName;
    file->getNameWithoutExtension(presetName, false);
    presetName.widen(0);
    // The local holder drops its reference at the end of the method, so the preset needs one of
    // its own.
    file->addReference();
    auto* preset = new FPreset(file.get(), presetName.chars16());
    preset->setFlags(canModify ? FPreset::kCanModify : 0);
    presets.add(preset);
    // Sorting may move the new preset, so its index is looked up afterwards, by identity.
    presets.sort();
    return presets.indexOfIdentical(preset);
}

bool FFilePresetList::removePreset(int32 index) {
    scan();
    FPreset* preset = getPreset(index);
    FNPath* file = presetFile(index);
    // The path belongs to the preset, so the file is removed before removeAt lets the preset go.
    if (!preset || !preset->canModify() || !file || !gFileSystem->remove(file))
        return false;
    return presets.removeAt(index);
}

bool FFilePresetList::collectPresetObjects(CmContainer*) {
    return false;
}

void FFilePresetList::retain() {
    addReference();
}

void FFilePresetList::release() {
    // A count of 1 means this call ends the list. Clearing owner keeps the destructor from taking
    // the list off the pool a second time.
    if (getReferenceCount() == 1 && owner) {
        owner->removeFileList(this);
        owner = nullptr;
    }
    dropReference();
}

int32 FFilePresetList::countSubLists() {
    scan();
    return FPresetList::countSubLists();
}

FPresetList* FFilePresetList::getSubList(int32 index) {
    scan();
    return FPresetList::getSubList(index);
}

FPresetList* FFilePresetList::findSubList(const char16* name) {
    scan();
    return FPresetList::findSubList(name);
}

FPresetList* FFilePresetList::addSubList(const char16* name) {
    scan();
    if (!folder || !name || !PresetFiles::isSafeName(name))
        return nullptr;
    auto* path = new FNPath(ConstString(name), *folder, FPath::kFolder);
    if (!PresetFiles::isInside(*path, *folder)) {
        // No list has taken over the path yet, so its reference is dropped here.
        path->dropReference();
        return nullptr;
    }
    // With a null prefix the list names its files after itself: "My Bass" writes "My_BassPreset",
    // unlike a sub-list found by scan. It is unscanned, so an existing folder of that name is read
    // on first use.
    auto* list = new FFilePresetList(path, nullptr);
    list->takePrefixesOf(*this);
    subLists.add(list);
    return list;
}

int32 FFilePresetList::getKind() {
    return kFolderList;
}

}  // namespace Kestrovan
