// What the dialog tests share: the controller fixture with a dialog scheme
// and a main scheme, modal runs scripted by the test, and a controller that
// records what it hears and answers each message as told.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "components/fmessage.h"
#include "gui/app/controllerfixture.h"
#include "gui/controls/utextbutton.h"
#include "gui/values/fcontroller.h"
#include "gui/values/uvalue.h"
#include "gui/views/uscheme.h"
#include "support/scriptedmodalruns.h"

namespace KestrovanTest {

// Supplies the base for tests that run dialogs against known schemes and a scripted user. The
// fixture initializes two schemes of its own and points the global scheme pointers at them for one
// test, then puts the earlier pointers back. A dialog under test talks to the recording
// controller, which looks up conditions, values and message answers in its public maps; the test
// fills those before the run and reads the recorded messages and updates afterwards.
class AnsweringController : public Kestrovan::FController {
    FCLASS(AnsweringController, FController)

public:
    ~AnsweringController() override {
        // The map holds one reference to each value, taken over in addValue, so a test must not
        // drop it again.
        for (auto& [name, value] : values) value->dropReference();
    }
    bool testCondition(const Kestrovan::ConstString& condition) override {
        const char* text = condition.chars8();
        return text && conditions.count(text) != 0;
    }
    Kestrovan::UValue* getValue(const char* name) override {
        // A null name must not reach find, which would build a std::string from it; it counts as
        // not found.
        auto found = name ? values.find(name) : values.end();
        return found == values.end() ? nullptr : found->second;
    }
    int32 notify(Kestrovan::FMessage& message) override {
        // The id is recorded before the lookup, so count also sees messages that have no answer
        // and get 0.
        heard.emplace_back(message.getID());
        auto found = answers.find(message.getID());
        return found == answers.end() ? 0 : found->second;
    }
    void objectUpdated(Kestrovan::CmObject* changed, int32) override { updates.push_back(changed); }
    // Takes over the caller's reference.
    void addValue(const char* name, Kestrovan::UValue* value) { values[name] = value; }
    int count(const std::string& id) const {
        int n = 0;
        for (const std::string& h : heard) n += h == id ? 1 : 0;
        return n;
    }

    std::map<std::string, int> conditions;
    std::map<std::string, Kestrovan::UValue*> values;
    std::map<std::string, int32> answers;
    std::vector<std::string> heard;
    std::vector<Kestrovan::CmObject*> updates;
};

class DialogFixture : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        for (Kestrovan::UScheme* scheme :
             {static_cast<Kestrovan::UScheme*>(&mainScheme), &dialogScheme}) {
            scheme->initColors();
            scheme->initFonts();
        }
        // TearDown restores these three. The override pointer is saved although SetUp leaves it
        // alone, so a test may set it freely.
        savedMain = Kestrovan::UScheme::mainScheme;
        savedDialog = Kestrovan::UScheme::dialogScheme;
        savedOverride = Kestrovan::UScheme::overrideScheme;
        Kestrovan::UScheme::mainScheme = &mainScheme;
        Kestrovan::UScheme::dialogScheme = &dialogScheme;
    }
    void TearDown() override {
        // The globals stop pointing at the member schemes here, before the fixture object and its
        // schemes are destroyed.
        Kestrovan::UScheme::mainScheme = savedMain;
        Kestrovan::UScheme::dialogScheme = savedDialog;
        Kestrovan::UScheme::overrideScheme = savedOverride;
        ControllerFixture::TearDown();
    }
    int32 metric(const char* name) {
        return dialogScheme.getMetric(Kestrovan::UScheme::findMetric(name));
    }
    // A push button with a value of its own targeting the recorder.
    static Kestrovan::UTextButton* button(const Kestrovan::URect& frame, const char16_t* title) {
        return new Kestrovan::UTextButton(frame, nullptr, title, 0);
    }
    // Presses a key in the window that runs.
    static bool press(Kestrovan::UWindow* window, char16_t character, uint8_t virtualKey,
                      uint8_t modifiers = 0) {
        return window->onKeyDown(Kestrovan::UKeyCode(character, virtualKey, modifiers));
    }

    Kestrovan::USystemScheme mainScheme;
    Kestrovan::UScheme dialogScheme;
    Kestrovan::UScheme* savedMain = nullptr;
    Kestrovan::UScheme* savedDialog = nullptr;
    Kestrovan::UScheme* savedOverride = nullptr;
    ScriptedModalRuns runs;
};

}  // namespace KestrovanTest
