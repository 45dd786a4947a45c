// Scripted alerts and name dialogs: while an object of this class lives,
// showAlert and the input dialog of the common dialogs answer from queues
// the test fills, and record what they were shown. An empty queue answers
// as a closed alert (0) or a cancelled dialog. The hooks before are put
// back at the end.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "base/fstring.h"
#include "storage/ualert.h"
#include "storage/ucommondialog.h"

namespace KestrovanTest {

class ScriptedDialogs {
public:
    struct Alert {
        std::u16string text;
        std::u16string button1, button2;
    };
    struct Question {
        std::u16string title, prompt, initial;
    };

    ScriptedDialogs()
        : previousAlertBox(Kestrovan::AlertGlobals::alertBox),
          previousInput(Kestrovan::CommonDialogGlobals::inputRunner) {
        current() = this;
        Kestrovan::AlertGlobals::alertBox = &presentAlert;
        Kestrovan::CommonDialogGlobals::inputRunner = &runInput;
    }
    ~ScriptedDialogs() {
        Kestrovan::AlertGlobals::alertBox = previousAlertBox;
        Kestrovan::CommonDialogGlobals::inputRunner = previousInput;
        current() = nullptr;
    }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // The buttons the alerts answer, in order.
    std::deque<int32> alertAnswers;
    // The names the input dialogs answer, in order; cancelName() cancels.
    std::deque<std::u16string> names;
    static std::u16string cancelName() { return u"\x1B<cancel>"; }

    std::vector<Alert> alerts;
    std::vector<Question> questions;

private:
    static ScriptedDialogs*& current() {
        static ScriptedDialogs* self = nullptr;
        return self;
    }
    static std::u16string text(const char16* chars) { return chars ? chars : u""; }

    static int32 presentAlert(const char16* text16, int32, const char16* button1,
                              const char16* button2, const char16*, bool*) {
        ScriptedDialogs* self = current();
        if (!self)
            return 0;
        self->alerts.push_back({text(text16), text(button1), text(button2)});
        if (self->alertAnswers.empty())
            return 0;
        int32 answer = self->alertAnswers.front();
        self->alertAnswers.pop_front();
        return answer;
    }
    static int32 runInput(const char16* title, const char16* prompt, const char16* initial,
                          Kestrovan::String& result, bool) {
        ScriptedDialogs* self = current();
        if (!self)
            return 0;
        self->questions.push_back({text(title), text(prompt), text(initial)});
        if (self->names.empty())
            return 0;
        std::u16string name = self->names.front();
        self->names.pop_front();
        if (name == cancelName())
            return 0;
        result = Kestrovan::String(name.c_str());
        return 1;
    }

    Kestrovan::AlertPresenter previousAlertBox;
    Kestrovan::CommonDialogGlobals::InputRunner previousInput;
};

}  // namespace KestrovanTest
