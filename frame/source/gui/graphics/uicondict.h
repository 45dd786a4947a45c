// UIconDict: the icons that views show for files, folders, volumes and URLs.
// It keeps the two folder icons and a list of entries, each an icon per
// variant (0 and 1) under a key: a file type, or a name (a volume kind or a
// URL protocol). Icons for file types are fetched from the platform's icon
// services on first use and kept; the application may set its own for types
// and names. The first dictionary made is the global one, through which
// getPathIcon answers any view that shows files.
#pragma once

#include "containers/cmilinkedlist.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class FFileType;
class FPath;
class UBitmap;

class UIconEntry : public CmILink {
    FCLASS(UIconEntry, CmILink)

public:
    // Takes one reference to the key; no icons.
    explicit UIconEntry(CmObject* key);
    UIconEntry(const UIconEntry& other);
    ~UIconEntry() override;
    // Its own references to the same key and icons.
    UIconEntry* clone() const override;

    CmObject* getKey() const { return key; }
    // The icon of the variant (0 or 1), or null; no reference added.
    UBitmap* getIcon(int32 variant) const;
    // Stores the icon, taking over the caller's reference. A different icon
    // releases the stored one first; the stored icon again stays as it is
    // and the reference handed over with it is dropped (it would be lost).
    // Variants other than 0 and 1 are refused: the caller's reference is
    // released.
    void setIcon(int32 variant, UBitmap* icon);

private:
    CmObject* key;
    UBitmap* icons[2] = {nullptr, nullptr};
};

class UIconDict : public CmObject {
    FCLASS(UIconDict, CmObject)

public:
    // The volume kinds that get icons of their own.
    enum VolumeKind : int32 { kHarddisk = 2, kFloppy = 4, kCDROM = 8, kNetworkDrive = 0x20 };
    // The name under which a volume kind's icon is kept ("Harddisk" for
    // every kind without one of its own).
    static const char* getVolumeKindName(int32 kind);

    // The folder icons and an empty list; the global dictionary when there
    // is none yet.
    UIconDict();
    ~UIconDict() override;

    // The global dictionary, or null.
    static UIconDict* getInstance() { return instance; }

    // The first entry whose key equals the key, or null.
    UIconEntry* findEntry(const CmObject& key) const;
    // The entry's icon of the variant, or null; no reference added.
    UBitmap* getIcon(const CmObject& key, int32 variant) const;

    // Stores the icon for the type (a copy of it becomes the key). Without
    // adopt the dictionary adds a reference of its own, with adopt it takes
    // over the caller's.
    void setIcon(const FFileType& type, UBitmap* icon, bool adopt, int32 variant);
    // A new skin bitmap of the name for the type.
    void setSkinIcon(const FFileType& type, const char* bitmapName, int32 variant);
    void setNamedIcon(const char* name, UBitmap* icon, bool adopt, int32 variant);
    UBitmap* getNamedIcon(const char* name, int32 variant) const;

    // The icons of the mounted volumes by kind: the last volume of a kind
    // gives that kind's icon.
    void loadVolumeIcons();
    // The named icon of the kind's name.
    UBitmap* getVolumeIcon(int32 kind, int32 variant) const;

    // An icon for a path or URL; the dictionary keeps the reference.
    UBitmap* getIconForPath(const FPath& pathOrUrl, bool open, int32 variant);
    // The global dictionary's icon for the path with a reference for the
    // caller; without one (or without a valid icon there) the native file's
    // own icon; else null.
    static UBitmap* getPathIcon(const FPath* path, int32 variant);
    // The platform's icon of a file type (a new bitmap for the caller), or
    // null when the platform has none.
    static UBitmap* createIconForType(const FFileType& type);

    UBitmap* getFolderIcon() const { return folderIcon; }
    UBitmap* getOpenFolderIcon() const { return openFolderIcon; }
    UBitmap* getFallbackIcon() const { return fallbackIcon; }
    const CmILinkedList& getEntries() const { return entries; }

private:
    UIconDict(const UIconDict&) = delete;
    UIconDict& operator=(const UIconDict&) = delete;

    // Stores under a key (taking over the key's reference when a new entry
    // is made, else releasing it).
    void storeIcon(CmObject* key, UBitmap* icon, bool adopt, int32 variant);
    // The icon of a local path: the folder icon (open or closed) for a
    // folder; for a file the icon stored for its file type, else, for a
    // native path, one made for the type and stored.
    UBitmap* getIconForLocalPath(const FPath& path, bool open, int32 variant);

    UBitmap* folderIcon;
    UBitmap* fallbackIcon = nullptr;
    UBitmap* openFolderIcon;
    CmILinkedList entries;

    static inline UIconDict* instance = nullptr;
};

}  // namespace Kestrovan
