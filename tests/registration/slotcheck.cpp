// slot_check: every slot a library declares for a library above it (README,
// "Layout"; base/fslotregistry.h) is filled in the uploader. The program
// links the libraries as pulsarbrick-uploader does (through pulsarbrick_app)
// and starts the uploader's application as main.cpp does, through every
// start-up procedure; where the application would open its window, it lists
// the process's slots instead. It fails naming each required slot still
// empty, and prints the optional ones that are empty with the reason they
// may be.
//
// It runs on the offscreen window back end and the in-process MIDI server,
// with its settings and folders in a fresh temporary folder.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/pulsarbrickapp.h"
#include "base/fslotregistry.h"
#include "gui/core/iplatformeventhandler.h"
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

// Prints the slots; the number of required slots that are empty.
int reportSlots() {
    std::vector<const FSlot*> slots = FSlot::list();
    int required = 0, empty = 0;
    for (const FSlot* slot : slots) {
        if (slot->isRequired())
            required++;
        if (!slot->isRequired() && !slot->isFilled())
            std::printf("optional, empty: %s (declared in %s): %s\n", slot->getName(),
                        slot->getLibrary(), slot->getNote());
    }
    for (const FSlot* slot : slots) {
        if (slot->isRequired() && !slot->isFilled()) {
            std::printf("EMPTY: %s (declared in %s, to be filled by %s)\n", slot->getName(),
                        slot->getLibrary(), slot->getNote());
            empty++;
        }
    }
    std::printf("%zu slots, %d required: %d required slots empty\n", slots.size(), required, empty);
    return empty;
}

// The uploader's application, which checks the slots where the uploader
// opens its window.
class CheckedUploader : public Kestrovan::PulsarbrickApp {
public:
    void onLaunched() override {
        int empty = reportSlots();
        // A registry that lists nothing is broken, not clean.
        finish(empty == 0 && !FSlot::list().empty() ? 0 : 1);
    }
};

bool makeFolder(const std::string& path) {
    return mkdir(path.c_str(), 0700) == 0;
}

}  // namespace

int main(int argc, char** argv) {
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
    // run came back without launching the application.
    std::printf("the uploader's start-up failed before its window\n");
    reportSlots();
    finish(1);
}
