#include "coreservices/lsopen.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::mutex openerLock;
LSURLOpener urlOpener = nullptr;
void* urlOpenerContext = nullptr;

// Starts "xdg-open" with the text as its only argument, looked up in PATH;
// a child that started is waited for by a thread of its own, since the
// opener may wait as long as the application runs.
OSStatus startDesktopOpener(const char* text) {
    std::string program = "xdg-open";
    std::string argument = text;
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    int started = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return kLSApplicationNotFoundErr;
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return kCSNoErr;
}

// Whether the text begins with a scheme and ':' (so that no opener reads it
// as an option or as a file name). The URL's text is well formed already;
// a relative path's has no ':' before its first '/'.
bool hasScheme(const char* text) {
    size_t colon = std::strcspn(text, ":/?#");
    return colon > 0 && text[colon] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
}

}  // namespace

OSStatus LSOpenCFURLRef(CFURLRef inURL, CFURLRef* launchedURL) {
    if (launchedURL)
        *launchedURL = nullptr;
    CFStringRef string = CFURLGetString(inURL);
    if (!string)
        return kCSParamErr;
    CFIndex size =
        CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
    std::vector<char> text(static_cast<size_t>(size));
    if (!CFStringGetCString(string, text.data(), size, kCFStringEncodingUTF8) ||
        !hasScheme(text.data()))
        return kCSParamErr;
    LSURLOpener opener;
    void* context;
    {
        std::lock_guard<std::mutex> guard(openerLock);
        opener = urlOpener;
        context = urlOpenerContext;
    }
    return opener ? opener(text.data(), context) : startDesktopOpener(text.data());
}

void LSSetURLOpener(LSURLOpener opener, void* context) {
    std::lock_guard<std::mutex> guard(openerLock);
    urlOpener = opener;
    urlOpenerContext = context;
}
