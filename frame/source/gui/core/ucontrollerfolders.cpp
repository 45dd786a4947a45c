// The controller's folders and names: the application folder from the main
// bundle, the scratch, preferences and application-support folders, the
// user's special folders, the host and user names.
//
// The platform's special folders map to the XDG folders: preferences to
// $XDG_CONFIG_HOME/<application> (else ~/.config/<application>), application
// support to $XDG_DATA_HOME/Kestrovan (else ~/.local/share/Kestrovan), the
// scratch folder to a folder of the user's own (mode 0700) in $TMPDIR (else
// /tmp), and the user's folders to $HOME and the folders in it.
#include <errno.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "corefoundation/cfbundle.h"
#include "gui/core/iplatformeventhandler.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/core/ucontrollerstate.h"
#include "gui/core/ulanguage.h"
#include "storage/fsafesave.h"

namespace Kestrovan {

namespace {

const char* const kMakerFolder = "Kestrovan";

// An absolute path from the environment, or empty.
std::string absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool isFolder(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder, made (with mode) when missing; false when it is not a folder.
bool makeFolder(const std::string& path, mode_t mode) {
    if (mkdir(path.c_str(), mode) == 0)
        return true;
    return errno == EEXIST && isFolder(path);
}

bool setFolder(FNPath& folder, const std::string& path) {
    if (!folder.setFromPosixPath(path.c_str()))
        return false;
    folder.setKind(FPath::kFolder);
    return true;
}

// A folder of the user's own below the temporary folder: made with mode
// 0700, or taken when it is a real folder (not a link) of the user that
// nobody else may enter. Empty otherwise.
std::string userScratchFolder() {
    std::string base = absoluteVariable("TMPDIR");
    base = base.empty() ? std::string("/tmp") : withoutTrailingSlashes(base);
    std::string folder = (base == "/" ? std::string() : base) + "/kestrovan-utmp-" +
                         std::to_string(static_cast<unsigned long>(getuid()));
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0)
        return std::string();
    return folder;
}

// $XDG_DATA_HOME/Kestrovan, else ~/.local/share/Kestrovan, made (each
// missing folder with mode 0700) when missing, through no folder or link
// another user may have placed (SafeSave::CheckedPath): nothing is made in
// a folder of another user's. Empty when neither variable names a folder,
// or when it cannot be used, which is told on standard error.
std::string applicationSupportFolder() {
    std::string base = absoluteVariable("XDG_DATA_HOME");
    if (base.empty()) {
        std::string home = absoluteVariable("HOME");
        if (home.empty())
            return std::string();
        base = withoutTrailingSlashes(home) + "/.local/share";
    }
    base = withoutTrailingSlashes(base);
    const std::string folder = (base == "/" ? std::string() : base) + "/" + kMakerFolder;
    SafeSave::CheckedPath reached(folder, SafeSave::CheckedPath::kFollowOwnLink |
                                              SafeSave::CheckedPath::kMakeFolders |
                                              SafeSave::CheckedPath::kMakeOwnFolder);
    struct stat status;
    if (reached.getStatus(status) && S_ISDIR(status.st_mode))
        return folder;
    std::string reason = SafeSave::refusalReason(reached.getRefusal(), reached.getLink());
    if (reason.empty())
        reason = std::strerror(reached.isReached() ? ENOTDIR : reached.getError());
    std::fprintf(stderr,
                 "The data folder \"%s\" is not used (%s); the program goes on without it.\n",
                 folder.c_str(), reason.c_str());
    return std::string();
}

std::string pathOf(CFURLRef url) {
    char buffer[4096];
    if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(buffer),
                                                  sizeof(buffer)))
        return std::string();
    return buffer;
}

}  // namespace

bool UController::locateApplicationFolders(int32 applicationKind) {
    ControllerState& state = ControllerState::get();
    CFBundleRef bundle = CFBundleGetMainBundle();
    if (!bundle && applicationKind != kHostedApplication)
        return false;
    if (bundle) {
        ULanguage::instance().computeLanguage();
        CFURLRef location = CFBundleCopyBundleURL(bundle);
        std::string executable = pathOf(location);
        if (location)
            CFRelease(location);
        if (executable.empty())
            return false;
        std::string name = executable.substr(executable.rfind('/') + 1);
        String bundleName;
        FNPath::decodeNativeText(name.c_str(), bundleName);
        state.bundleName = bundleName;
        CFURLRef contents = CFBundleCopySupportFilesDirectoryURL(bundle);
        std::string folder = pathOf(contents);
        if (contents)
            CFRelease(contents);
        if (folder.empty() || !setFolder(getApplicationFolder(), folder))
            return false;
    } else {
        ULanguage::instance().setLanguage(ULanguage::kEnglish);
    }

    std::string scratch = userScratchFolder();
    if (!scratch.empty())
        setFolder(getLocalUtmpFolder(), scratch);
    std::string preferences = FNPath::getSettingsFolder(true);
    if (!preferences.empty())
        setFolder(getPreferencesFolder(), preferences);
    std::string support = applicationSupportFolder();
    if (!support.empty())
        setFolder(getApplicationSupportFolder(), support);

    IPlatformEventHandler* handler = getPlatformEventHandler();
    return !handler || handler->initialize(applicationKind);
}

FNPath* UController::getSpecialFolder(int32 kind) {
    auto copyOf = [](const FNPath& folder) -> FNPath* {
        String text;
        folder.getFullPath(text);
        return text.isEmpty() ? nullptr : new FNPath(folder);
    };
    switch (kind) {
        case kApplicationFolderKind:
            return copyOf(getApplicationFolder());
        case kFolder2Kind:
            return copyOf(getFolder2());
        case kLocalUtmpFolderKind:
            return copyOf(getLocalUtmpFolder());
        case kPreferencesFolderKind:
            return copyOf(getPreferencesFolder());
        default:
            break;
    }
    const char* below = nullptr;
    switch (kind) {
        case kHomeFolder:
            below = "";
            break;
        case kMusicFolder:
            below = "/Music";
            break;
        case kDocumentsFolder:
            below = "/Documents";
            break;
        case kMoviesFolder:
            below = "/Videos";
            break;
        case kPicturesFolder:
            below = "/Pictures";
            break;
        default:
            return nullptr;
    }
    std::string home = absoluteVariable("HOME");
    if (home.empty())
        return nullptr;
    home = withoutTrailingSlashes(home);
    std::string path = (home == "/" && *below ? std::string() : home) + below;
    if (!makeFolder(path, 0755))
        return nullptr;
    auto folder = std::make_unique<FNPath>(FPath::kFolder);
    return setFolder(*folder, path) ? folder.release() : nullptr;
}

const String& UController::getBundleName() {
    return ControllerState::get().bundleName;
}

const String& UController::getApplicationName() {
    return UApplication::applicationName();
}

void UController::getHostName(String& name) {
    char buffer[256] = {};
    if (gethostname(buffer, sizeof(buffer) - 1) == 0 && buffer[0])
        FNPath::decodeNativeText(buffer, name);
}

void UController::getUserName(String& name) {
    passwd entry;
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) != 0 || !found)
        return;
    // The full name is the first field of the comment.
    std::string full = found->pw_gecos ? found->pw_gecos : "";
    full = full.substr(0, full.find(','));
    if (full.empty())
        full = found->pw_name ? found->pw_name : "";
    if (!full.empty())
        FNPath::decodeNativeText(full.c_str(), name);
}

}  // namespace Kestrovan
