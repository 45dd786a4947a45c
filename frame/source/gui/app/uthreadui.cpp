#include "gui/app/uthreadui.h"

#include "components/fmessenger.h"
#include "gui/core/ucontroller.h"
#include "gui/views/uwindow.h"
#include "storage/ualert.h"

namespace Kestrovan {

int32 UAlertParams::show() const {
    if (kind == kQuestion) {
        bool dontAsk = notAgain && *notAgain != 0;
        int32 pressed =
            showAlert(text, 1, button1, button2, button3, notAgain ? &dontAsk : nullptr);
        if (notAgain)
            *notAgain = dontAsk ? 1 : 0;
        return pressed;
    }
    return showAlert(text, 0, button1, button2, button3, nullptr);
}

int32 UThreadUI::alert(const char16* text, const char16* button1, const char16* button2,
                       const char16* button3, int32*) {
    return runAlert(
        new UAlertParams(UAlertParams::kWarning, text, button1, button2, button3, nullptr));
}

int32 UThreadUI::question(const char16* text, const char16* button1, const char16* button2,
                          const char16* button3, int32* notAgain) {
    return runAlert(
        new UAlertParams(UAlertParams::kQuestion, text, button1, button2, button3, notAgain));
}

int32 UThreadUI::runAlert(UAlertParams* params) {
    if (UController::isMainThread()) {
        // Posting would wait for the main thread's own idle pass forever.
        int32 pressed = params->show();
        params->dropReference();
        return pressed;
    }
    FMessage* message = new FMessage("alert");
    message->setObject("params", params, FMessage::kOwn);
    return request(message);
}

void UThreadUI::runModal(UWindow* dialog) {
    if (!dialog)
        return;
    // The window's own modal run: centred unless placed, opened, its
    // controller told, until it closes (nothing for a document window).
    if (UController::isMainThread()) {
        dialog->runModal();
        return;
    }
    FMessage* message = new FMessage("runModal");
    message->setObject("dlg", dialog, FMessage::kBorrow);
    request(message);
}

int32 UThreadUI::request(FMessage* message) {
    FMessenger* messenger = FMessenger::instance();
    if (!messenger) {
        message->dropReference();
        return 0;
    }
    // The request lives on the heap with two references, the worker's and
    // the main thread's: whichever side is done last releases it, so the
    // main thread may still be inside handleMessage when the worker wakes.
    UThreadUI* pending = new UThreadUI;
    pending->addReference();
    messenger->post(static_cast<CmObject*>(pending), message);
    pending->done.wait();
    int32 answer = pending->result;
    pending->dropReference();
    return answer;
}

int32 UThreadUI::handleMessage(FMessage& message) {
    if (message.isMessage("alert")) {
        CmObject* params = message.getObject("params");
        if (params && params->isOfClass(UAlertParams::kClassName, true))
            result = static_cast<UAlertParams*>(params)->show();
    } else if (message.isMessage("runModal")) {
        CmObject* dialog = message.getObject("dlg");
        if (dialog && dialog->isOfClass(UWindow::kClassName, true))
            static_cast<UWindow*>(dialog)->runModal();
    } else {
        return 0;
    }
    done.signalAll();
    dropReference();
    return 1;
}

}  // namespace Kestrovan
