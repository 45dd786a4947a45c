// slot_check: every slot a library declares for a library above it (README,
// "Layout"; base/fslotregistry.h) is filled in the uploader by the point of
// its start that its record names. The program links the libraries as
// pulsarbrick-uploader does (through pulsarbrick_app) and starts the
// uploader's application as main.cpp does. Once the libraries have loaded,
// before the application runs, it checks the slots that static initialisers
// fill; where the uploader's window is open, every required slot, those that
// objects made while the program starts set among them. It fails naming each
// required slot still empty, prints the optional ones that are empty with the
// reason they may be, and lists the hook lists of the libraries with what the
// uploader registered in them (reportHooks), failing for a hook function it
// cannot name.
//
// It runs on the offscreen window back end and the in-process MIDI server,
// with its settings and folders in a fresh temporary folder.
#include <cxxabi.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/pulsarbrickapp.h"
#include "base/fslotregistry.h"
#include "components/fcomponentregistry.h"
#include "components/fmessage.h"
#include "components/fpresetpool.h"
#include "containers/ffiletype.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/core/iplatformeventhandler.h"
#include "gui/core/ucontroller.h"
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

// A library's file name without its folder.
std::string libraryOf(const Dl_info& info) {
    std::string library(info.dli_fname);
    return library.substr(library.rfind('/') + 1);
}

std::string demangled(const char* symbol) {
    int status = 0;
    char* readable = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : symbol;
    std::free(readable);
    return name;
}

// A hook's function as the dynamic linker names it: its library and its
// symbol; empty for a function it cannot name (a file-local function or a
// lambda has no exported symbol).
std::string functionName(const void* function) {
    Dl_info info{};
    if (!dladdr(function, &info) || !info.dli_fname || !info.dli_sname ||
        info.dli_saddr != function)
        return std::string();
    return libraryOf(info) + ": " + demangled(info.dli_sname);
}

// A hook object's class and the library its virtual table lies in, the
// one that defines the class.
template <typename Object>
std::string objectName(const Object* object) {
    Dl_info info{};
    const void* table = *reinterpret_cast<const void* const*>(object);
    std::string library = dladdr(table, &info) && info.dli_fname ? libraryOf(info) : "(unknown)";
    return library + ": an object of " + demangled(typeid(*object).name());
}

// Lists the functions of a hook list; the number of them it cannot name.
template <typename Function>
int listFunctions(const char* list, const std::vector<Function>& hooks) {
    int unnamed = 0;
    std::printf("%s: %zu\n", list, hooks.size());
    for (Function hook : hooks) {
        const void* address = reinterpret_cast<const void*>(hook);
        std::string name = functionName(address);
        if (!name.empty()) {
            std::printf("  %s\n", name.c_str());
            continue;
        }
        Dl_info info{};
        bool found = dladdr(address, &info) && info.dli_fname;
        std::printf("  UNNAMED: a function without a name in %s\n",
                    found ? libraryOf(info).c_str() : "(unknown)");
        unnamed++;
    }
    return unnamed;
}

template <typename Object>
void listObjects(const char* list, const std::vector<Object*>& hooks) {
    std::printf("%s: %zu\n", list, hooks.size());
    for (const Object* hook : hooks) std::printf("  %s\n", objectName(hook).c_str());
}

// The hook lists of the lower libraries with what the uploader registered
// in them, each with its library: the functions that run as the settings
// are loaded and saved, as files are recognised, as commands go and as
// plug-in classes load, and the objects the controller hands idle passes
// and keys to. Answers the number of functions without a name: a hook must
// be a named function, so that the list says what runs.
int reportHooks() {
    using Kestrovan::FDefaultPool;
    int unnamed = listFunctions("FDefaultPool::addLoadHook, the defaults pool's load hooks",
                                FDefaultPool::getLoadHooks());
    unnamed += listFunctions("FDefaultPool::addSaveHook, the defaults pool's save hooks",
                             FDefaultPool::getSaveHooks());
    unnamed += listFunctions("FPresetPool::addLoadCallback, run as the presets have loaded",
                             Kestrovan::FPresetPool::getLoadCallbacks());
    unnamed += listFunctions("FFileType::addDetector, the file-type detectors",
                             Kestrovan::FFileType::getDetectors());
    unnamed +=
        listFunctions("GCommandManager::addCommandRemovedHook, told of each command that goes",
                      Kestrovan::GCommandManager::getCommandRemovedHooks());
    listObjects("FComponentRegistry::addPluginInitHook, told of each plug-in class that loads",
                Kestrovan::FComponentRegistry::getPluginInitHooks());
    if (Kestrovan::UController* controller = Kestrovan::UController::peekInstance()) {
        listObjects("UController::addIdleReceiver, sent \"Idle\" at each idle pass",
                    controller->getIdleReceivers());
        listObjects("UController::addIdleHandler, called at each idle pass",
                    controller->getIdleHandlers());
        listObjects("UController::addKeyboardHook, asked first of every key",
                    controller->getKeyboardHooks());
    }
    return unnamed;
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
                    int unnamed = reportHooks();
                    // A registry that lists nothing is broken, not clean.
                    finish(empty == 0 && unnamed == 0 && !FSlot::list().empty() ? 0 : 1);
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
    Kestrovan::getPlatformEventHandler();
    auto* application = new CheckedUploader;
    application->run();
    // run came back without opening the window.
    std::printf("the uploader's start-up failed before its window was open\n");
    reportSlots(FSlot::kWindowOpen, "without the window");
    finish(1);
}
