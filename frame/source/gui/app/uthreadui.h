// UThreadUI: the user interface as a worker thread reaches it. A worker that
// must tell the user something or ask a question posts the request to the
// main thread through the messenger and blocks until the main thread has
// shown the alert box (or run the dialog); an alert answers the number of
// the button pressed. The main thread handles the request in an idle pass,
// which also runs inside modal loops.
//
// A request made on the main thread itself is done at once; without a
// messenger nobody could handle it, and it answers 0 at once.
#pragma once

#include "base/fcondition.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class UWindow;

// One alert request; the message that carries it owns it. The texts and the
// flag belong to the worker, which stays blocked while they are used.
class UAlertParams : public CmObject {
    FCLASS(UAlertParams, CmObject)

public:
    // Kind 0 a question with an optional not-again check box, 1 a warning
    // (the reverse of showAlert's kinds).
    enum Kind : int32 { kQuestion = 0, kWarning = 1 };

    UAlertParams(int32 kind, const char16* text, const char16* button1, const char16* button2,
                 const char16* button3, int32* notAgain)
        : kind(kind),
          text(text),
          button1(button1),
          button2(button2),
          button3(button3),
          notAgain(notAgain) {}

    // Shows the alert (main thread) and answers the button pressed.
    int32 show() const;

    int32 kind;
    const char16* text;
    const char16* button1;
    const char16* button2;
    const char16* button3;
    int32* notAgain;
};

class UThreadUI : public CmObject {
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
    // Has the main thread run the window modally (UWindow::runModal: a
    // document window does not run); returns when the dialog ended. At once
    // for a null window.
    static void runModal(UWindow* dialog);

    // The main thread's side: "alert" (object "params") and "runModal"
    // (object "dlg").
    int32 handleMessage(FMessage& message) override;

private:
    UThreadUI() = default;
    ~UThreadUI() override = default;

    // Posts the message to a new request and waits for the main thread; the
    // request's result.
    static int32 request(FMessage* message);
    static int32 runAlert(UAlertParams* params);

    FCondition done;
    int32 result = 0;
};

}  // namespace Kestrovan
