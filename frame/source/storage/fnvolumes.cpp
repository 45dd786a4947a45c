// The volumes of the native file system: the mounted file systems of
// /proc/self/mountinfo, their kinds, roots, names, devices and free space,
// and the messages that tell listeners of volumes mounted and unmounted.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "containers/cmcontainer.h"
#include "containers/cmlinkedlist.h"
#include "containers/translatedstring.h"
#include "storage/farchivemanager.h"
#include "storage/fnfilesystem.h"
#include "storage/fnmountinfo.h"
#include "storage/fnpath.h"
#include "storage/fnposixtext.h"
#include "storage/imessage.h"
#include "storage/imessenger.h"

namespace Kestrovan {

namespace {

TranslatedString hardDiskText{u"Harddisk", nullptr};
TranslatedString removableText{u"Removable Drive", nullptr};
TranslatedString compactDiscText{u"Compact Disc", nullptr};
TranslatedString networkText{u"Network Drive", nullptr};

// Free space reported when it cannot be measured.
constexpr int64 kUnknownFreeSpace = 2147483647;

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool isNetworkType(const std::string& type) {
    static const char* const types[] = {"nfs",        "nfs4",  "cifs",  "smb3",       "smbfs",
                                        "ncpfs",      "afs",   "ceph",  "9p",         "glusterfs",
                                        "fuse.sshfs", "sshfs", "davfs", "fuse.davfs2"};
    for (const char* known : types)
        if (type == known)
            return true;
    return false;
}

// Whether a sysfs attribute file holds "1".
bool sysfsFlag(const std::string& file) {
    FILE* stream = std::fopen(file.c_str(), "re");
    if (!stream)
        return false;
    int c = std::fgetc(stream);
    std::fclose(stream);
    return c == '1';
}

bool isRemovableDevice(const FNMountEntry& entry) {
    std::string device =
        "/sys/dev/block/" + std::to_string(entry.major) + ":" + std::to_string(entry.minor);
    // A partition carries no flag of its own: its disk, one level up, does.
    return sysfsFlag(device + "/removable") || sysfsFlag(device + "/../removable");
}

// The kind of a mount: 0 for the kernel's own file systems, which are not
// shown.
int32 kindOfMount(const FNMountEntry& entry) {
    if (isNetworkType(entry.fsType) || startsWith(entry.source, "//"))
        return 32;
    if (entry.mountPoint == "/")
        return 2;
    // A folder or file mounted elsewhere again (a bind mount) is no volume of
    // its own, nor is a packed image (squashfs of a loop device).
    bool blockDevice = startsWith(entry.source, "/dev/");
    if (!blockDevice || entry.root != "/" || entry.fsType == "squashfs")
        return 0;
    if (startsWith(entry.mountPoint, "/media/") || startsWith(entry.mountPoint, "/run/media/") ||
        isRemovableDevice(entry))
        return 4;
    return 2;
}

// The resolved POSIX text of the path, or of its folder when the item does
// not exist; empty when the path has no native form.
std::string resolvedText(FPath* path) {
    PosixText posix(path);
    if (!posix || posix.text[0] != '/')
        return std::string();
    std::string text = posix.text;
    struct stat info;
    if (lstat(text.c_str(), &info) != 0) {
        size_t slash = text.find_last_of('/');
        text = slash == 0 || slash == std::string::npos ? "/" : text.substr(0, slash);
    }
    char resolved[PATH_MAX];
    if (realpath(text.c_str(), resolved))
        return resolved;
    return text;
}

// The mount that holds the path; false when it cannot be had.
bool mountOf(FPath* path, FNMountEntry& mount) {
    std::string text = resolvedText(path);
    if (text.empty())
        return false;
    std::vector<FNMountEntry> table;
    if (!FNMountInfo::readMountTable(table))
        return false;
    const FNMountEntry* found = FNMountInfo::findMount(table, text);
    if (!found)
        return false;
    mount = *found;
    return true;
}

FNPath* folderPath(const std::string& posix) {
    FNPath* path = new FNPath(FPath::kFolder);
    if (path->setFromPosixPath(posix.c_str()))
        return path;
    path->dropReference();
    return nullptr;
}

// The device name of a mount's source ("sda1" of "/dev/sda1"), resolving
// links such as /dev/disk/by-uuid/...; empty for a mount without a device.
std::string deviceName(const FNMountEntry& mount) {
    if (!startsWith(mount.source, "/dev/"))
        return std::string();
    char resolved[PATH_MAX];
    std::string device = realpath(mount.source.c_str(), resolved) ? resolved : mount.source;
    size_t slash = device.find_last_of('/');
    return device.substr(slash + 1);
}

// The file-system label that /dev/disk/by-label gives the mount's device.
std::string labelOf(const FNMountEntry& mount) {
    std::string device = deviceName(mount);
    if (device.empty())
        return std::string();
    // Each label is a link to its device.
    std::string labels = "/dev/disk/by-label/";
    if (DIR* dir = opendir(labels.c_str())) {
        std::string label;
        while (dirent* item = readdir(dir)) {
            char target[PATH_MAX];
            std::string link = labels + item->d_name;
            if (item->d_name[0] != '.' && realpath(link.c_str(), target) &&
                deviceName(FNMountEntry{0, 0, 0, 0, {}, {}, {}, {}, target, {}}) == device) {
                label = FNMountInfo::unescape(item->d_name, std::strlen(item->d_name));
                break;
            }
        }
        closedir(dir);
        return label;
    }
    return std::string();
}

// The device of the path's volume, empty when it has none.
std::string diskIdOf(FPath* path) {
    FNMountEntry mount;
    if (FNFileSystem::isArchivePath(path) || !mountOf(path, mount))
        return std::string();
    return deviceName(mount);
}

}  // namespace

int32 FNFileSystem::collectVolumes(CmContainer* list, int32 kinds) {
    if (!list)
        return 0;
    if (kinds & 64)
        FArchiveManager::instance()->addVolumes(list);
    std::vector<FNMountEntry> table;
    if (!FNMountInfo::readMountTable(table))
        return 0;
    std::vector<std::string> listed;
    for (const FNMountEntry& entry : table) {
        // A mount point mounted over again is listed once, as its last mount.
        const FNMountEntry* last = FNMountInfo::findMount(table, entry.mountPoint);
        if (last != &entry)
            continue;
        int32 kind = kindOfMount(entry);
        bool wanted = kinds == INT32_MIN ? kind == 0 : (kind & kinds) != 0;
        if (!wanted)
            continue;
        if (FNPath* root = folderPath(entry.mountPoint)) {
            if (!list->add(root))
                root->dropReference();
        }
    }
    return 0;
}

int32 FNFileSystem::getVolumeKind(FPath* path) {
    if (isArchivePath(path))
        return 64;
    FNMountEntry mount;
    return mountOf(path, mount) ? kindOfMount(mount) : 0;
}

const char16* FNFileSystem::getVolumeKindName(int32 kind) {
    switch (kind) {
        case 2:
            return TranslatedString::get(hardDiskText);
        case 4:
            return TranslatedString::get(removableText);
        case 8:
            return TranslatedString::get(compactDiscText);
        case 32:
            return TranslatedString::get(networkText);
        default:
            return nullptr;
    }
}

FNPath* FNFileSystem::getVolumeRoot(FPath* path) {
    FNMountEntry mount;
    if (isArchivePath(path) || !mountOf(path, mount))
        return nullptr;
    return folderPath(mount.mountPoint);
}

bool FNFileSystem::getFreeSpace(FPath* path, int64& freeBytes, int64* totalBytes) {
    if (totalBytes)
        *totalBytes = 0;
    if (isArchivePath(path)) {
        freeBytes = 0;
        return true;
    }
    std::string text = resolvedText(path);
    if (text.empty())
        return false;
    struct statvfs sizes;
    if (statvfs(text.c_str(), &sizes) != 0) {
        freeBytes = kUnknownFreeSpace;
        return false;
    }
    // What an ordinary user may still write: the blocks kept for root are
    // not free to the program.
    freeBytes = static_cast<int64>(sizes.f_bavail) * static_cast<int64>(sizes.f_frsize);
    if (totalBytes)
        *totalBytes = static_cast<int64>(sizes.f_blocks) * static_cast<int64>(sizes.f_frsize);
    return true;
}

bool FNFileSystem::getVolumeName(FPath* path, String& name) {
    if (isArchivePath(path))
        return FArchiveManager::instance()->getArchiveUrlText(path, name);
    FNMountEntry mount;
    if (!mountOf(path, mount))
        return false;
    std::string text = labelOf(mount);
    if (text.empty() && mount.mountPoint != "/")
        text = mount.mountPoint.substr(mount.mountPoint.find_last_of('/') + 1);
    if (text.empty())
        text = deviceName(mount);
    if (text.empty())
        text = mount.fsType;
    name.assignUtf8(text.c_str());
    return true;
}

bool FNFileSystem::getDiskId(FPath* path, String& id) {
    std::string device = diskIdOf(path);
    if (device.empty())
        return false;
    id.assignUtf8(device.c_str());
    return true;
}

bool FNFileSystem::getWholeDiskId(FPath* path, String& id) {
    std::string device = diskIdOf(path);
    if (device.empty())
        return false;
    // A partition's sysfs entry lies inside its disk's folder.
    std::string partition = "/sys/class/block/" + device;
    char resolved[PATH_MAX];
    struct stat info;
    if (stat((partition + "/partition").c_str(), &info) == 0 &&
        realpath((partition + "/..").c_str(), resolved)) {
        const char* disk = std::strrchr(resolved, '/');
        id.assignUtf8(disk ? disk + 1 : resolved);
        return true;
    }
    String text;
    text.assignUtf8(device.c_str());
    return wholeDiskName(text, id);
}

bool FNFileSystem::wholeDiskName(const String& id, String& whole) {
    int32 length = id.length();
    if (length == 0 || id.charAt16(0) == u'/') {
        whole = id;
        return true;
    }
    int32 end = 0;
    while (end < length && !(id.charAt16(end) >= u'0' && id.charAt16(end) <= u'9')) ++end;
    if (end == length) {
        whole = id;
        return true;
    }
    while (end < length && id.charAt16(end) >= u'0' && id.charAt16(end) <= u'9') ++end;
    String copy(id);
    copy.eraseRange(end);
    whole = copy;
    return true;
}

bool FNFileSystem::broadcastVolumeMessage(const char* messageId, FNPath* root) {
    if (!messageId ||
        (std::strcmp(messageId, "VolMount") != 0 && std::strcmp(messageId, "VolUnmount") != 0))
        return false;
    IMessenger* messenger = getMessenger();
    std::unique_ptr<CmIterator> listeners(volumeListeners->newIterator());
    while (!listeners->done()) {
        CmObject* listener = listeners->next();
        // The messages live in a library above this one: each listener's own
        // message is made through the class registry.
        IMessage* message = messenger ? createMessage(messageId) : nullptr;
        if (!message)
            continue;
        if (root)
            message->setUnknown("kRootPath", static_cast<FObject*>(root));
        if (messenger->post(listener, message) != kResultOk)
            message->dropReference();
    }
    if (root)
        root->dropReference();
    return true;
}

}  // namespace Kestrovan
