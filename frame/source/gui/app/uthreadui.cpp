#include "gui/app/uthreadui.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "components/fmessenger.h"
#include "gui/core/ucontroller.h"
#include "gui/views/uwindow.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

// The requests whose workers wait, and whether the main thread's answers
// have ended; any thread, under the lock.
struct Requests {
    std::mutex lock;
    std::vector<UThreadUI*> waiting;
    bool ended = false;
};

Requests& requests() {
    static Requests* shared = new Requests;  // workers may still wait at exit
    return *shared;
}

const bool requestsEndRegistered = [] {
    UController::workerRequestsEnd = &UThreadUI::setRequestsEnded;
    return true;
}();

}  // namespace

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
    // The worker's reference, and the message's: the request lives until the
    // worker has woken and the messenger has let go of the message (after
    // its delivery, or unsent at the end), whichever comes last.
    UThreadUI* pending = new UThreadUI;
    Requests& shared = requests();
    {
        std::lock_guard<std::mutex> guard(shared.lock);
        if (shared.ended) {
            // Nobody will handle it: cancelled at once.
            pending->dropReference();
            message->dropReference();
            return 0;
        }
        shared.waiting.push_back(pending);
    }
    pending->addReference();
    message->setObject("request", pending, FMessage::kOwn);
    messenger->post(static_cast<CmObject*>(pending), message);
    pending->done.wait();
    {
        std::lock_guard<std::mutex> guard(shared.lock);
        std::erase(shared.waiting, pending);
    }
    int32 answer = pending->result;
    pending->dropReference();
    return answer;
}

void UThreadUI::answer(int32 value) {
    if (answered)
        return;
    answered = true;
    result = value;
    done.signalAll();
}

void UThreadUI::windowClosed(IWindow*) {
    awaited = nullptr;
    answer(0);
    dropReference();  // the wait's own
}

int32 UThreadUI::handleMessage(FMessage& message) {
    const bool alert = message.isMessage("alert");
    if (!alert && !message.isMessage("runModal"))
        return 0;
    // Cancelled before it came: the worker is gone, and with it the texts.
    if (answered)
        return 1;
    if (alert) {
        int32 pressed = 0;
        CmObject* params = message.getObject("params");
        if (params && params->isOfClass(UAlertParams::kClassName, true))
            pressed = static_cast<UAlertParams*>(params)->show();
        answer(pressed);
        return 1;
    }
    CmObject* object = message.getObject("dlg");
    UWindow* dialog = object && object->isOfClass(UWindow::kClassName, true)
                          ? static_cast<UWindow*>(object)
                          : nullptr;
    if (dialog) {
        // A modal run holds the window with the reference its closing
        // drops. A document window does not run modally: opened, with that
        // reference taken here; so is a window that the run left open
        // without a platform window.
        const bool document = dialog->getWindowType() == UWindow::kDocumentWindow;
        if (document) {
            if (!dialog->isOpen() && !(dialog->getWindowState() & UWindow::kClosed))
                dialog->open();
        } else {
            dialog->runModal();
        }
        const bool stillOpen =
            dialog->isOpen() && !(dialog->getWindowState() & UWindow::kClosed) && !answered;
        if (stillOpen) {
            if (document || !dialog->getPlatformWindow())
                dialog->addReference();  // dropped by closeWindow
            // The worker waits until the dialog closes.
            addReference();
            awaited = dialog;
            dialog->addCloseListener(this);
            return 1;
        }
    }
    answer(0);
    return 1;
}

void UThreadUI::setRequestsEnded(bool ended) {
    Requests& shared = requests();
    std::vector<UThreadUI*> cancelled;
    {
        std::lock_guard<std::mutex> guard(shared.lock);
        shared.ended = ended;
        if (ended)
            for (UThreadUI* each : shared.waiting)
                if (!each->answered)
                    cancelled.push_back(each);
    }
    // Each is held by its worker, which waits until it is answered here.
    for (UThreadUI* each : cancelled) {
        if (UWindow* dialog = each->awaited) {
            each->awaited = nullptr;
            dialog->removeCloseListener(each);
            each->answer(0);
            each->dropReference();  // the wait's own
        } else {
            each->answer(0);
        }
    }
}

}  // namespace Kestrovan
