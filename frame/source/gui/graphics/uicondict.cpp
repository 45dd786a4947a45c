/*
 * Keeps reference-counted icons in one list, searched by key equality, and answers lookups for
 * paths, URLs and volumes from it. File types and names share that list, and every store goes
 * through storeIcon, which settles who owns the key and icon references. A file type missing from
 * the list is resolved through the icon services and stored, so later lookups find it. Lookups
 * return borrowed icons, except getPathIcon and createIconForType, whose results the caller must
 * release.
 */
#include "gui/graphics/uicondict.h"

#include <memory>

#include "carbon/iconservices.h"
#include "containers/cmarray.h"
#include "containers/cmstring.h"
#include "containers/ffiletype.h"
#include "gui/graphics/uiconbitmap.h"
#include "gui/graphics/uskinbitmap.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/furl.h"

namespace Kestrovan {

// --- UIconEntry ----------------------------------------------------------------

UIconEntry::UIconEntry(CmObject* key) : key(key) {
    if (key)
        key->addReference();
}

// The link base is built afresh instead of copied, so the copy does not take over the original's
// place in a list. Key and icons are shared, each with a reference added to balance the
// destructor.
UIconEntry::UIconEntry(const UIconEntry& other) : CmILink(), key(other.key) {
    if (key)
        key->addReference();
    for (int32 i = 0; i < 2; i++) {
        icons[i] = other.icons[i];
        if (icons[i])
            icons[i]->addReference();
    }
}

UIconEntry::~UIconEntry() {
    for (UBitmap* icon : icons)
        if (icon)
            icon->dropReference();
    if (key)
        key->dropReference();
}

UIconEntry* UIconEntry::clone() const {
    return new UIconEntry(*this);
}

UBitmap* UIconEntry::getIcon(int32 variant) const {
    return variant == 0 || variant == 1 ? icons[variant] : nullptr;
}

void UIconEntry::setIcon(int32 variant, UBitmap* icon) {
    // The caller has already given its reference away, so a refused variant must release it here
    // or the icon would leak.
    if (variant != 0 && variant != 1) {
        if (icon)
            icon->dropReference();
        return;
    }
    // The stored icon again stays; the reference handed over with it is one
    // too many.
    if (icon == icons[variant]) {
        if (icon)
            icon->dropReference();
        return;
    }
    if (icons[variant])
        icons[variant]->dropReference();
    icons[variant] = icon;
}

// --- UIconDict -------------------------------------------------------------------

const char* UIconDict::getVolumeKindName(int32 kind) {
    switch (kind) {
        case kFloppy:
            return "Floppy";
        case kCDROM:
            return "CD-ROM";
        case kNetworkDrive:
            return "Network Drive";
        // kHarddisk lands here, and so does any unlisted value, for example 16.
        default:
            return "Harddisk";
    }
}

UIconDict::UIconDict()
    : folderIcon(new UIconBitmap(int32(kGenericFolderIcon))),
      openFolderIcon(new UIconBitmap(int32(kOpenFolderIcon))) {
    entries.setOwnership(CmContainer::kOwns);
    // Only claims the global slot when it is empty; a later dictionary works on its own and leaves
    // the global one in place.
    if (!instance)
        instance = this;
}

UIconDict::~UIconDict() {
    // A dictionary that is not the global one must leave the pointer alone, while the global one
    // clears it so that getPathIcon does not reach a destroyed object.
    if (instance == this)
        instance = nullptr;
    entries.removeAll();
    folderIcon->dropReference();
    if (fallbackIcon)
        fallbackIcon->dropReference();
    openFolderIcon->dropReference();
}

UIconEntry* UIconDict::findEntry(const CmObject& key) const {
    // A linear search in list order. The held key does the comparison, so its isEqual decides
    // whether a file type or a name matches.
    for (CmILink* link = entries.getHead(); link; link = link->getNext()) {
        auto* entry = static_cast<UIconEntry*>(link);
        CmObject* held = entry->getKey();
        if (held && held->isEqual(&key))
            return entry;
    }
    return nullptr;
}

UBitmap* UIconDict::getIcon(const CmObject& key, int32 variant) const {
    UIconEntry* entry = findEntry(key);
    return entry ? entry->getIcon(variant) : nullptr;
}

// Expects a key that carries one reference for this call. The icon ends up with exactly one
// reference to hand to setIcon: the caller's with adopt, an added one without. A null icon is
// allowed and empties the variant.
void UIconDict::storeIcon(CmObject* key, UBitmap* icon, bool adopt, int32 variant) {
    if (icon && !adopt)
        icon->addReference();
    if (UIconEntry* entry = findEntry(*key)) {
        entry->setIcon(variant, icon);
    } else {
        auto* made = new UIconEntry(key);
        made->setIcon(variant, icon);
        entries.append(made);
    }
    // Balances the reference the key came with. A new entry has added its own by now, so the key
    // survives there; when an entry already existed, the passed key is no longer needed.
    key->dropReference();
}

void UIconDict::setIcon(const FFileType& type, UBitmap* icon, bool adopt, int32 variant) {
    storeIcon(type.clone(), icon, adopt, variant);
}

void UIconDict::setSkinIcon(const FFileType& type, const char* bitmapName, int32 variant) {
    setIcon(type, new USkinBitmap(bitmapName ? bitmapName : ""), true, variant);
}

void UIconDict::setNamedIcon(const char* name, UBitmap* icon, bool adopt, int32 variant) {
    storeIcon(new CmString(name ? name : ""), icon, adopt, variant);
}

UBitmap* UIconDict::getNamedIcon(const char* name, int32 variant) const {
    CmString key(name ? name : "");
    return getIcon(key, variant);
}

void UIconDict::loadVolumeIcons() {
    FNFileSystem* fileSystem = FNFileSystem::instance();
    CmArray volumes;
    volumes.setOwnership(CmContainer::kOwns);
    fileSystem->collectVolumes(&volumes, 0x7e);
    for (int32 i = 0; i < volumes.getCount(); i++) {
        auto* root = static_cast<FNPath*>(volumes.at(i));
        if (!root)
            continue;
        auto* icon = new UIconBitmap(*root);
        int32 kind = fileSystem->getVolumeKind(root);
        // The kind is checked first because getVolumeKindName answers "Harddisk" for unknown
        // kinds, which would otherwise overwrite the hard disk icon.
        if (kind == kFloppy || kind == kHarddisk || kind == kCDROM || kind == kNetworkDrive)
            setNamedIcon(getVolumeKindName(kind), icon, false, 0);
        // The new icon starts with one reference and storing adds a second, so this leaves the
        // dictionary's alone; for a skipped kind it frees the icon.
        icon->dropReference();
    }
}

UBitmap* UIconDict::getVolumeIcon(int32 kind, int32 variant) const {
    return getNamedIcon(getVolumeKindName(kind), variant);
}

UBitmap* UIconDict::getIconForLocalPath(const FPath& path, bool open, int32 variant) {
    if (path.isFolder())
        return open ? openFolderIcon : folderIcon;
    // Finding the type may look at the file; the path stays what it names.
    const FFileType& type = const_cast<FPath&>(path).getFileType();
    // An invalid stored icon counts as missing, and for a native path the one made below replaces
    // it.
    if (UBitmap* icon = getIcon(type, variant))
        if (icon->isValid())
            return icon;
    // The exact class is required, so a path of a class derived from FNPath gets null here.
    if (!path.isExactClass(FNPath::kClassName))
        return nullptr;
    UBitmap* made = createIconForType(type);
    // The dictionary adopts the new bitmap's only reference, so the caller gets a borrowed
    // pointer.
    if (made)
        setIcon(type, made, true, variant);
    return made;
}

UBitmap* UIconDict::getIconForPath(const FPath& pathOrUrl, bool open, int32 variant) {
    if (!pathOrUrl.isOfClass(FUrl::kClassName, true))
        return getIconForLocalPath(pathOrUrl, open, variant);
    const auto& url = static_cast<const FUrl&>(pathOrUrl);
    CmString protocol(url.getProtocol());
    // An icon stored under the protocol name wins over the file type, and is returned without a
    // validity check.
    if (UBitmap* icon = getIcon(protocol, variant))
        return icon;
    if (url.getStoredFileType().isDefined()) {
        String text;
        if (url.getNativePathText(text)) {
            FNPath native(text, url.isFolder() ? FPath::kFolder : FPath::kFile);
            // Carries the URL's stored type over to the temporary path, so the lookup uses that
            // type.
            native.setFileType(url.getStoredFileType());
            if (UBitmap* icon = getIconForLocalPath(native, open, variant))
                return icon;
        }
    }
    return fallbackIcon;
}

UBitmap* UIconDict::getPathIcon(const FPath* path, int32 variant) {
    if (!path)
        return nullptr;
    if (instance) {
        if (UBitmap* icon = instance->getIconForPath(*path, false, variant)) {
            if (icon->isValid()) {
                // The dictionary's icon is borrowed, while the new bitmap below already carries a
                // reference; adding one here lets the caller release either result alike.
                icon->addReference();
                return icon;
            }
        }
    }
    if (path->isOfClass(FNPath::kClassName, true))
        return new UIconBitmap(*static_cast<const FNPath*>(path));
    return nullptr;
}

UBitmap* UIconDict::createIconForType(const FFileType& type) {
    FString text(type.getExtension());
    CFStringRef extension = text.createCFString(kCFStringEncodingUTF8);
    IconRef icon = nullptr;
    OSErr error = GetIconRefFromTypeInfo(0, type.getMacType(), extension, nullptr,
                                         kIconServicesNormalUsageFlag, &icon);
    // CFRelease must not be given null, and the string may be missing.
    if (extension)
        CFRelease(extension);
    if (error != noErr || !icon)
        return nullptr;
    auto* bitmap = new UIconBitmap(icon);
    // The bitmap has acquired its own count, so the one from the lookup is given back.
    ReleaseIconRef(icon);
    return bitmap;
}

}  // namespace Kestrovan
