// slot_check: every slot a library declares for a library above it (README,
// "Layout"; base/fslotregistry.h) is filled in the uploader by the point of
// its start that its record names. The program links the libraries as
// pulsarbrick-uploader does (through pulsarbrick_app) and starts the
// uploader's application as main.cpp does. Once the libraries have loaded,
// before the application runs, it checks the slots that static initialisers
// fill; where the uploader's window is open, every required slot, those that
// objects made while the program starts set among them. It fails naming each
// required slot still empty, prints the optional ones that are empty with the
// reason they may be, and lists the hooks the uploader registered with the
// defaults pool, which run as the settings are loaded and saved.
//
// It runs on the offscreen window back end and the in-process MIDI server,
// with its settings and folders in a fresh temporary folder.
#include <cxxabi.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/pulsarbrickapp.h"
#include "base/fslotregistry.h"
#include "components/fmessage.h"
#include "frame/mac/cocoaeventhandler.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "storage/fdefaults.h"
#include "support/temporaryfolder.h"

namespace {

using Kestrovan::FSlot;

KestrovanTest::TemporaryFolder* gFolder = nullptr;

// Ends the process at once: the application object and its services are
// still up, and the check has nothing to save.
[[noreturn]] void finish(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    delete gFolder;
    std::_Exit(code);
}

// Prints the slots; the number of required slots that are empty, of those
// due by the stage (all of them for kWindowOpen).
int reportSlots(FSlot::Stage stage, const char* when) {
    std::vector<const FSlot*> slots = FSlot::list();
    int required = 0, empty = 0;
    const bool all = stage == FSlot::kWindowOpen;
    if (all)
        for (const FSlot* slot : slots)
            if (!slot->isRequired() && !slot->isFilled())
                std::printf("optional, empty: %s (declared in %s): %s\n", slot->getName(),
                            slot->getLibrary(), slot->getNote());
    for (const FSlot* slot : slots) {
        if (!slot->isRequired() || (!all && slot->getStage() != stage))
            continue;
        required++;
        if (!slot->isFilled()) {
            std::printf("EMPTY %s: %s (declared in %s, to be filled by %s)\n", when,
                        slot->getName(), slot->getLibrary(), slot->getNote());
            empty++;
        }
    }
    std::printf("%s: %zu slots, %d required by now: %d of them empty\n", when, slots.size(),
                required, empty);
    return empty;
}

// A hook's function as the dynamic linker names it: its library, and its
// symbol where the library exports it (a file-local function has none).
std::string hookName(void (*hook)()) {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(hook), &info) || !info.dli_fname)
        return "(unknown)";
    std::string library(info.dli_fname);
    library = library.substr(library.rfind('/') + 1);
    if (!info.dli_sname || info.dli_saddr != reinterpret_cast<void*>(hook))
        return library + ": a file-local function";
    int status = 0;
    char* readable = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : info.dli_sname;
    std::free(readable);
    return library + ": " + name;
}

void reportHooks() {
    using Pool = Kestrovan::FDefaultPool;
    for (const auto& [kind, hooks] :
         {std::pair{"load", Pool::getLoadHooks()}, std::pair{"save", Pool::getSaveHooks()}}) {
        std::printf("%zu %s hooks of the defaults pool:\n", hooks.size(), kind);
        for (Pool::Hook hook : hooks) std::printf("  %s\n", hookName(hook).c_str());
    }
}

// The uploader's application, which checks the slots at the first idle
// pass in which its window is open.
class CheckedUploader : public Kestrovan::PulsarbrickApp {
public:
    int32 handleMessage(Kestrovan::FMessage& message) override {
        if (message.isMessage("Idle"))
            if (Kestrovan::UDesktop* desktop = Kestrovan::UDesktop::peekInstance())
                if (Kestrovan::UWindow* window =
                        desktop->findWindowByControllerId("PPulsarbrickLoaderSetup");
                    window && window->isOpen()) {
                    int empty = reportSlots(FSlot::kWindowOpen, "with the window open");
                    reportHooks();
                    // A registry that lists nothing is broken, not clean.
                    finish(empty == 0 && !FSlot::list().empty() ? 0 : 1);
                }
        return PulsarbrickApp::handleMessage(message);
    }
};

bool makeFolder(const std::string& path) {
    return mkdir(path.c_str(), 0700) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The libraries have loaded: what their static initialisers fill is in
    // place.
    if (reportSlots(FSlot::kLoaded, "as the libraries have loaded") != 0)
        finish(1);
    gFolder = new KestrovanTest::TemporaryFolder;
    const KestrovanTest::TemporaryFolder& folder = *gFolder;
    if (!folder.isValid() || !makeFolder(folder / "home") || !makeFolder(folder / "config")) {
        std::fprintf(stderr, "slot_check: cannot make its temporary folder\n");
        return 1;
    }
    setenv("HOME", (folder / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    setenv("TMPDIR", folder.path().c_str(), 1);
    setenv("KESTROVAN_WINDOW_BACKEND", "offscreen", 1);
    setenv("KESTROVAN_TEST", "1", 1);

    // As app/main.cpp and startApplication start the uploader.
    Kestrovan::ProcessArguments::count = argc;
    Kestrovan::ProcessArguments::vector = argv;
    Kestrovan::CocoaEventHandler::instance();
    auto* application = new CheckedUploader;
    application->run();
    // run came back without opening the window.
    std::printf("the uploader's start-up failed before its window was open\n");
    reportSlots(FSlot::kWindowOpen, "without the window");
    finish(1);
}
