// PPulsarbrickLoaderSetup: the controller of the uploader's window. It owns
// the window's buttons and the chosen path, supplies the MIDI port chooser
// and the firmware file chooser, hands every other value name to the loader
// device, and keeps the controls enabled by the loader's busy flag. While
// the loader is busy the window refuses to close.
//
// The window's template, "PulsarbrickLoaderSetup", is compiled into the
// program from app/resources/pulsarbrickloadersetup.xml.
#pragma once

#include "base/fstring.h"
#include "gui/values/fcontroller.h"

class PPulsarbrickLoader;

namespace Kestrovan {
class UPathSelectorView;
class UValueContainer;
class UView;
}  // namespace Kestrovan

// The template text.
extern const char* const kPulsarbrickLoaderSetupText;

class PPulsarbrickLoaderSetup : public Kestrovan::FController {
    CMCLASS(PPulsarbrickLoaderSetup, Kestrovan::FController)

public:
    enum Tag : int32 {
        kUploadTag = 100,
        kVerifyTag = 101,
        kPathTag = 102,
        kQuitTag = 104,
        kSoftwareTag = 105,
        kHardwareTag = 106,
        kCombinedTag = 107
    };
    static constexpr uint32 kDialogFlags = 0x202000;
    static constexpr int32 kPathSelectorStyle = 0x14;

    // Builds the window from the template and runs it as a modal dialog;
    // the dialog's result, 0 when no view was built.
    static int32 runDialog();

    // Finds the loader in the studio and watches it; the seven values,
    // Upload disabled, the combined part selection set silently.
    PPulsarbrickLoaderSetup();
    ~PPulsarbrickLoaderSetup() override;
    PPulsarbrickLoaderSetup(const PPulsarbrickLoaderSetup&) = delete;
    PPulsarbrickLoaderSetup& operator=(const PPulsarbrickLoaderSetup&) = delete;
    // Refused (null): a copy would share the loader registration and the
    // MIDI setup view.
    Kestrovan::FController* clone() const override { return nullptr; }
    static Kestrovan::FObject* create() { return nullptr; }

    void objectUpdated(Kestrovan::CmObject* changed, int32 message) override;
    // "modal apply" applies the port settings (1); "MsgCloseRequest" is -1
    // while the loader is busy; else 0.
    int32 handleMessage(Kestrovan::FMessage& message) override;
    // The loader's values first, then the window's own.
    Kestrovan::UValue* getValue(const char* name) override;
    // "pathSelector" and "midiPortSelector"; null for the rest.
    Kestrovan::UView* createView(Kestrovan::FTagNode* element) override;
    // "hasOwnButtons": the standard dialog adds no OK or Cancel.
    bool testCondition(const Kestrovan::ConstString& name) override;

    // "Apply" to the MIDI setup view, at once.
    void applyPortSettings();
    void setPartSelection(int32 tag);
    // What "Quit" does: closes the window, which ends the dialog, unless
    // the loader is busy; whether it closed.
    bool quitUnlessBusy();
    void updateEnabling();

    PPulsarbrickLoader* getLoader() const { return loader; }
    Kestrovan::UValueContainer* getValues() const { return values; }
    Kestrovan::UView* getMidiSetupView() const { return midiSetupView; }
    Kestrovan::UPathSelectorView* getPathSelector() const { return pathSelector; }

private:
    void choosePath(Kestrovan::UValue* value);
    // Applies the ports and reconnects; false while busy or unpressed.
    bool prepareDevice(Kestrovan::UValue* value);

    Kestrovan::UValueContainer* values;
    PPulsarbrickLoader* loader = nullptr;
    Kestrovan::UView* midiSetupView = nullptr;
    Kestrovan::UPathSelectorView* pathSelector = nullptr;
    // After a typed path that names no file: the path selector puts its
    // last accepted text back, which comes here once more and is loaded
    // without a second alert.
    bool awaitingRestore = false;
    Kestrovan::String restoreText;
};
