// UThreadUI: the user interface as a worker thread reaches it. A worker that
// must tell the user something or ask a question posts the request to the
// main thread through the messenger and blocks until the main thread has
// shown the alert box (or run the dialog); an alert answers the number of
// the button pressed. The main thread handles the request in an idle pass,
// which also runs inside modal loops.
//
// A request made on the main thread itself is done at once; without a
// messenger nobody could handle it, and it answers 0 at once. Once the
// controller's quit is agreed no loop will handle a request: every request
// still waiting, and every later one, is answered as cancelled (0), so that
// a worker the shutdown joins is never left waiting for the main thread.
// An alert answered so, unshown, has its text written to the standard error
// output.
#pragma once

#include <optional>
#include <string>

#include "base/fcondition.h"
#include "containers/cmobject.h"
#include "gui/views/iwindow.h"

namespace Kestrovan {

class UWindow;

// One alert request; the message that carries it owns it, and it owns what
// the alert reads and writes: copies of the texts, and the not-again flag.
// The worker may be gone before the alert ends (answered cancelled once the
// quit is agreed), so nothing of the worker's is used on the main thread;
// the worker copies the flag back only when it is answered.
class UAlertParams : public CmObject {
    FCLASS(UAlertParams, CmObject)

public:
    // Kind 0 a question with an optional not-again check box, 1 a warning
    // (the reverse of showAlert's kinds).
    enum Kind : int32 { kQuestion = 0, kWarning = 1 };

    // The box's check box starts as the flag says (none without a flag).
    UAlertParams(int32 kind, const char16* text, const char16* button1, const char16* button2,
                 const char16* button3, const int32* notAgain);

    // Shows the alert (main thread), writes the flag with the user's choice
    // and answers the button pressed.
    int32 show();

    int32 kind;
    // A text not given is absent, as a null pointer was.
    std::optional<std::u16string> text, button1, button2, button3;
    bool hasNotAgain;
    int32 notAgain;
};

class UThreadUI : public CmObject, private ICloseWindowNotification {
    FCLASS(UThreadUI, CmObject)

public:
    // A warning with up to three buttons (button 1 defaults to "OK"); the
    // flag is not used. Answers the number of the button pressed, 0 when the
    // box was closed otherwise.
    static int32 alert(const char16* text, const char16* button1 = nullptr,
                       const char16* button2 = nullptr, const char16* button3 = nullptr,
                       int32* notAgain = nullptr);
    // The same as a question, with the not-again check box when a flag is
    // given (written with the user's choice).
    static int32 question(const char16* text, const char16* button1 = nullptr,
                          const char16* button2 = nullptr, const char16* button3 = nullptr,
                          int32* notAgain = nullptr);
    // Has the main thread run the window modally (UWindow::runModal); a
    // document window, which does not run modally, is opened instead.
    // Returns when the dialog has closed: a window that is still open when
    // its run returns (a document window, one without a platform window) is
    // waited for until it closes. At once for a null window, or one that
    // could not be opened.
    static void runModal(UWindow* dialog);

    // The main thread's side: "alert" (object "params") and "runModal"
    // (object "dlg").
    int32 handleMessage(FMessage& message) override;

    // Whether the main thread's answers have ended (main thread): with true
    // every request waiting is answered as cancelled, and every later one
    // at once; with false requests are handled again. The controller tells
    // (UController::workerRequestsEnd).
    static void setRequestsEnded(bool ended);

private:
    UThreadUI() = default;
    ~UThreadUI() override = default;

    // Posts the message to a new request and waits for the main thread; the
    // request's result. The flag, when given, gets the alert's flag when the
    // request was answered by the alert (not when it was cancelled); `shown`,
    // when given, whether it was.
    static int32 request(FMessage* message, int32* notAgain = nullptr, bool* shown = nullptr);
    // Takes over the reference to the request.
    static int32 runAlert(UAlertParams* params, int32* notAgain);
    // Main thread: the worker gets the answer (and the alert's flag, when
    // there is one) and wakes, unless the request was answered already
    // (cancelled).
    void answer(int32 value, const UAlertParams* alert = nullptr);
    // The dialog the worker waits for closed.
    void windowClosed(IWindow* window) override;

    FCondition done;
    int32 result = 0;
    // The alert's flag, for the worker, when the alert answered.
    bool flagAnswered = false;
    int32 flag = 0;
    // Answered by the alert it asked for, not cancelled.
    bool shown = false;
    // Main thread only: answered (or cancelled), and the dialog whose
    // closing is awaited (held by a reference of this request's own).
    bool answered = false;
    UWindow* awaited = nullptr;
};

}  // namespace Kestrovan
