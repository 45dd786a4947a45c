#include "storage/fnlauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/fnposixtext.h"

extern char** environ;

namespace Kestrovan {

namespace FNLauncher {

namespace {

constexpr const char* kDefaultOpener = "xdg-open";

std::mutex openerLock;
std::string& opener() {
    static std::string program = kDefaultOpener;
    return program;
}

}  // namespace

void setOpener(const char* program) {
    std::lock_guard<std::mutex> guard(openerLock);
    opener() = program && *program ? program : kDefaultOpener;
}

const char* getOpener() {
    std::lock_guard<std::mutex> guard(openerLock);
    return opener().c_str();
}

bool start(const std::string& program, const std::vector<std::string>& arguments, int32* error) {
    if (program.empty()) {
        if (error)
            *error = ENOENT;
        return false;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    // posix_spawnp searches PATH only for a name without '/'; a program that
    // cannot be run is reported here, before anything waits for it.
    int result = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        if (error)
            *error = result;
        return false;
    }
    // The opener may run as long as the application does: it is reaped by a
    // thread of its own, so neither the caller waits nor a zombie stays.
    std::thread([child] {
        int status;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    if (error)
        *error = 0;
    return true;
}

}  // namespace FNLauncher

namespace {

// The document's POSIX path when it exists; a relative one gets "./" so that
// no program reads it as an option.
bool documentText(FNPath* document, std::string& text) {
    PosixText posix(document);
    struct stat info;
    if (!posix || lstat(posix, &info) != 0)
        return false;
    text = posix.text;
    if (text[0] != '/')
        text = "./" + text;
    return true;
}

}  // namespace

bool openDocumentWithApplication(const char* application, FNPath* document) {
    std::string text;
    if (!documentText(document, text))
        return false;
    if (!application)
        return FNLauncher::start(FNLauncher::getOpener(), {text}, nullptr);
    // An application is a program file given by its path.
    struct stat info;
    if (!*application || stat(application, &info) != 0 || !S_ISREG(info.st_mode) ||
        access(application, X_OK) != 0)
        return false;
    std::string program = application;
    if (program.find('/') == std::string::npos)
        program = "./" + program;
    return FNLauncher::start(program, {text}, nullptr);
}

bool FNFileSystem::revealInFinder(FPath* path) {
    if (!path)
        return false;
    bool present = path->getKind() == FPath::kFolder ? folderExists(path) : exists(path);
    if (!present)
        return false;
    // The desktop's file manager is shown the item's folder through the
    // opener.
    Held<FNPath> folder(toNativePath(path));
    if (!folder)
        return false;
    Held<FNPath> parent(copyOf(folder.get()));
    if (!parent->ascend())
        return false;
    parent->setKind(FPath::kFolder);
    return openDocumentWithApplication(nullptr, parent.get());
}

}  // namespace Kestrovan
