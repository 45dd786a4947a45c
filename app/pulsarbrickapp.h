// PulsarbrickApp: the uploader's application object. It owns the process's
// studio, detects the MIDI devices at start-up and shows every registered
// port, and runs the uploader window as its main operation, after which it
// quits. It has no menu bar of its own. The defaults pool ("Defaults" in the
// settings folder, with the chosen MIDI ports) is read at start-up and
// written when the application goes. The system's requests to end (SIGINT,
// SIGTERM, SIGHUP) take the path of the window's Quit, so that the
// settings are written as well.
#pragma once

#include <memory>

#include "gui/core/uapplication.h"
#include "storage/fxmlarchive.h"

class NSWindow;

namespace Kestrovan {

class PulsarbrickApp : public UApplication {
public:
    static constexpr const char* kTitle = "Pulsarbrick Firmware Uploader";

    // A stand-alone application of that title; makes the process's studio.
    PulsarbrickApp();
    // Saves the defaults pool (with its save hooks), then shuts the studio
    // down, removes its devices and releases it. A quit request that comes
    // while the notice of a failed save waits closes the notice after the
    // request's three seconds.
    ~PulsarbrickApp() override;

    // applyStoredSettings, the uploader window, then quit.
    void onLaunched() override;
    // The defaults pool loaded, device detection, then every registered
    // port made visible; true.
    bool initApplication() override;
    // The defaults pool's loaded data applied (its load hooks read the key
    // commands); then the start's notices are told: the settings files
    // refused since the application was made (the language choice read as
    // the start begins, the start procedures' "Port Setup", ...), one notice
    // for each reason naming its files, and any notice asked for before an
    // alert could be shown whole.
    void applyStoredSettings();
    // None.
    UMenuBar* createMenuBar() override { return nullptr; }
    // The display went (see UApplication). During an upload the process is
    // held here until the upload has ended: nothing touches the display,
    // the upload's alerts and its result are told on the standard error
    // output, and only then are the settings written.
    void onDisplayLost() override;
    // "Idle": a quit signal that came (see QuitSignals) is answered as the
    // Quit button is, once the uploader window is in front and idle; a
    // request that must wait stays pending. A menu, alert or dialog still
    // open over the window once the request has waited three seconds is
    // closed as cancelled (an alert's text goes to the standard error
    // output); an upload is waited for. From the request on, a settings
    // file that cannot be saved is told on the standard error output only.
    int32 handleMessage(FMessage& message) override;

private:
    void answerQuitRequest();
    // Closes the alert or dialog that runs modally over the window (an open
    // panel, a window of the framework, else any modal run) as cancelled;
    // with `tellAlert`, an alert's text goes to the standard error output.
    void cancelModalWindow(NSWindow* modal, bool tellAlert = true);
    // Writes the text of the alert the window shows (when it is an alert)
    // to the standard error output.
    static void tellClosedAlert(UWindow* window);

    // The start's notices, gathered from the making of the application to
    // applyStoredSettings.
    std::unique_ptr<FXmlArchive::RefusedLoads> startRefusals;
    bool quitPending = false;
    bool receivingIdle = false;
    // While the destructor writes the settings.
    bool savingAtQuit = false;
};

// Makes the application, runs it and releases it; 0.
int32 startApplication();

// The process's arguments, as main received them.
namespace ProcessArguments {
inline int count = 0;
inline char** vector = nullptr;
}  // namespace ProcessArguments

}  // namespace Kestrovan
