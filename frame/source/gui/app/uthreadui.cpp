#include "gui/app/uthreadui.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "base/fstring.h"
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

// A text as the request keeps it, and back.
std::optional<std::u16string> copied(const char16* text) {
    return text ? std::optional<std::u16string>(text) : std::nullopt;
}

const char16* chars(const std::optional<std::u16string>& text) {
    return text ? text->c_str() : nullptr;
}

// An alert that nobody showed (the main thread's answers had ended, or the
// display went): what it said goes to the standard error output, where a
// log keeps it.
void tellUnshown(const UAlertParams& params) {
    if (!params.text)
        return;
    String line(params.text->c_str());
    line.narrow(65001);
    if (line.chars8())
        std::fprintf(stderr, "%s\n", line.chars8());
}

}  // namespace

UAlertParams::UAlertParams(int32 kind, const char16* text, const char16* button1,
                           const char16* button2, const char16* button3, const int32* notAgain)
    : kind(kind),
      text(copied(text)),
      button1(copied(button1)),
      button2(copied(button2)),
      button3(copied(button3)),
      hasNotAgain(notAgain != nullptr),
      notAgain(notAgain ? *notAgain : 0) {}

int32 UAlertParams::show() {
    if (kind == kQuestion) {
        bool dontAsk = notAgain != 0;
        int32 pressed = showAlert(chars(text), 1, chars(button1), chars(button2), chars(button3),
                                  hasNotAgain ? &dontAsk : nullptr);
        notAgain = dontAsk ? 1 : 0;
        return pressed;
    }
    return showAlert(chars(text), 0, chars(button1), chars(button2), chars(button3), nullptr);
}

int32 UThreadUI::alert(const char16* text, const char16* button1, const char16* button2,
                       const char16* button3, int32*) {
    return runAlert(
        new UAlertParams(UAlertParams::kWarning, text, button1, button2, button3, nullptr),
        nullptr);
}

int32 UThreadUI::question(const char16* text, const char16* button1, const char16* button2,
                          const char16* button3, int32* notAgain) {
    return runAlert(
        new UAlertParams(UAlertParams::kQuestion, text, button1, button2, button3, notAgain),
        notAgain);
}

int32 UThreadUI::runAlert(UAlertParams* params, int32* notAgain) {
    if (UController::isMainThread()) {
        // Posting would wait for the main thread's own idle pass forever.
        int32 pressed = params->show();
        if (notAgain && params->hasNotAgain)
            *notAgain = params->notAgain;
        params->dropReference();
        return pressed;
    }
    // The worker's own hold on the texts, for an alert nobody shows.
    params->addReference();
    FMessage* message = new FMessage("alert");
    message->setObject("params", params, FMessage::kOwn);
    bool shown = false;
    const int32 pressed = request(message, notAgain, &shown);
    if (!shown)
        tellUnshown(*params);
    params->dropReference();
    return pressed;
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

int32 UThreadUI::request(FMessage* message, int32* notAgain, bool* shown) {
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
    // Answered by the alert, the request carries the flag; cancelled, it
    // carries none, and the alert that may still be open writes only into
    // its own request.
    int32 answer = pending->result;
    if (notAgain && pending->flagAnswered)
        *notAgain = pending->flag;
    if (shown)
        *shown = pending->shown;
    pending->dropReference();
    return answer;
}

void UThreadUI::answer(int32 value, const UAlertParams* alert) {
    if (answered)
        return;
    answered = true;
    result = value;
    shown = alert != nullptr;
    if (alert && alert->hasNotAgain) {
        flagAnswered = true;
        flag = alert->notAgain;
    }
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
    // Cancelled before it came: the worker has gone on, nobody to show it to.
    if (answered)
        return 1;
    if (alert) {
        CmObject* object = message.getObject("params");
        auto* params = object && object->isOfClass(UAlertParams::kClassName, true)
                           ? static_cast<UAlertParams*>(object)
                           : nullptr;
        // The message keeps the request's texts and flag alive while the
        // alert runs, also when the worker is cancelled meanwhile.
        const int32 pressed = params ? params->show() : 0;
        answer(pressed, params);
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
