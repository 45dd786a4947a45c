// Firing commands through the dispatch: a modal dialog alone, else the front
// windows, the command handlers and the application; the child windows of a
// mode-3 application; firing deferred while the controller delivers "Idle";
// the usage record of the application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/core/uapplication.h"
#include "support/recordingwindows.h"
#include "tests/gui/app/controllerfixture.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// A handler and an application that log what they are offered and answer as
// told.
class LoggingHandler : public CmObject {
public:
    // The log is held by reference and belongs to the test, so it must outlive the handler.
    // Sharing one log between several receivers is what lets a test read the order in which they
    // were asked.
    LoggingHandler(std::vector<std::string>& log, const char* label) : log(log), label(label) {}
    int32 handleMessage(FMessage& message) override {
        // Only these two messages are logged, as for example "handler Interpret". Other messages
        // still get the same answer but leave no trace, so they cannot disturb a comparison of the
        // log.
        if (message.isMessage("Interpret") || message.isMessage("CanInterpret"))
            log.push_back(label + " " + message.getID());
        return answer;
    }
    int32 answer = 0;

private:
    std::vector<std::string>& log;
    std::string label;
};

class LoggingApplication : public UApplication {
public:
    // The application that was current is read in the initialiser list, before the body installs
    // this object; the other way round, the object would save and later restore itself.
    LoggingApplication(int32 mode, std::vector<std::string>& log)
        : UApplication(mode), log(log), previous(getApplication()) {
        setApplication(this);
    }
    // Puts the former application back, because this one lives on the stack of a test and a
    // pointer to it must not stay behind. Two of these in one scope nest correctly, as they are
    // destroyed in reverse order.
    ~LoggingApplication() override { setApplication(previous); }
    int32 handleMessage(FMessage& message) override {
        // Unlike the handler, this logs whatever message arrives, so an empty log means that the
        // application was not sent anything.
        log.push_back("application " + std::string(message.getID()));
        return answer;
    }
    void recordUsage(const char* text1, const char* text2, int32 count) override {
        // Joins the record into one string to compare: "GCommandFire-Edit", "Undo" and 1 become
        // "GCommandFire-Edit Undo 1".
        usage.push_back(std::string(text1) + " " + text2 + " " + std::to_string(count));
    }
    int32 answer = 0;
    std::vector<std::string> usage;

private:
    std::vector<std::string>& log;
    UApplication* previous;
};

// The cases below fill this struct by position, so a field added or moved here shifts the values
// of each case.
struct DispatchCase {
    const char* name;
    int32 mode;
    // Answers of the modal dialog (absent: -99), popup, panel, document, child
    // window, handler, application.
    int32 modal, popup, panel, document, child, handler, application;
    // What fire(0) must return: the first answer that is not zero, or the modal dialog's answer,
    // even a zero, when there is one.
    int32 expected;
    // Who must have been asked, in order, given as the first word of each log entry.
    std::vector<std::string> asked;
};

class CommandDispatch : public ::testing::TestWithParam<DispatchCase> {};

}  // namespace

// Every receiver is set up with its answer in each case, also those that must not be reached, so a
// search that runs too far shows both in the list of those asked and, mostly, in the result.
TEST_P(CommandDispatch, AsksInOrderUntilTheFirstNonZeroAnswer) {
    const DispatchCase& c = GetParam();
    RecordingWindows windows;
    // The dialog is left out altogether for -99. An answer of 0 would not do as "no dialog", since
    // a dialog that is present ends the search even with 0.
    if (c.modal != -99)
        windows.add(GCommandManager::kModalDialog, "modal")->answer = c.modal;
    windows.add(GCommandManager::kPopup, "popup")->answer = c.popup;
    windows.add(GCommandManager::kPanel, "panel")->answer = c.panel;
    windows.add(GCommandManager::kDocumentWindow, "document")->answer = c.document;
    windows.add(GCommandManager::kChildWindow, "child")->answer = c.child;
    // The handler and the application write to the log of the windows, which gives one sequence
    // across all of them.
    LoggingHandler handler(windows.log, "handler");
    handler.answer = c.handler;
    LoggingApplication application(c.mode, windows.log);
    application.answer = c.application;
    GCommandManager* manager = GCommandManager::instance();
    manager->addCommandHandler(&handler);

    GCommand command("Edit", "Copy", static_cast<const char16*>(nullptr));
    EXPECT_EQ(command.fire(0), c.expected);
    // The manager is the shared instance and the handler a local, so it has to be taken out before
    // the test ends. The check above is an EXPECT, which lets a failing case get here too.
    manager->removeCommandHandler(&handler);

    std::vector<std::string> asked;
    // Keeps the receiver and drops the message: "handler Interpret" becomes "handler". An entry
    // without a space is kept whole, because find then returns npos.
    for (const std::string& entry : windows.log) asked.push_back(entry.substr(0, entry.find(' ')));
    EXPECT_EQ(asked, c.asked);
}

// Example, HandlersAfterTheWindows: popup, panel and document answer 0; the child window would
// answer 1 but is passed over in mode 1; the handler answers 3, which is the result, and the
// application is not reached. With mode 3 the child window is asked after the document, and its 4
// comes before the handler's 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandDispatch,
    ::testing::Values(DispatchCase{"ModalDialogAlone", 1, 0, 1, 1, 1, 1, 1, 1, 0, {"modal"}},
                      DispatchCase{"ModalDialogAnswers", 1, 2, 1, 1, 1, 1, 1, 1, 2, {"modal"}},
                      DispatchCase{"DocumentRefusalEndsTheSearch",
                                   1,
                                   -99,
                                   0,
                                   0,
                                   -1,
                                   1,
                                   1,
                                   1,
                                   -1,
                                   {"popup", "panel", "document"}},
                      DispatchCase{"HandlersAfterTheWindows",
                                   1,
                                   -99,
                                   0,
                                   0,
                                   0,
                                   1,
                                   3,
                                   1,
                                   3,
                                   {"popup", "panel", "document", "handler"}},
                      DispatchCase{"ChildWindowsOfAModeThreeApplication",
                                   3,
                                   -99,
                                   0,
                                   0,
                                   0,
                                   4,
                                   1,
                                   1,
                                   4,
                                   {"popup", "panel", "document", "child"}},
                      DispatchCase{"ApplicationLast",
                                   1,
                                   -99,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   5,
                                   5,
                                   {"popup", "panel", "document", "handler", "application"}}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) { return info.param.name; });

// The application gets a log of its own, apart from that of the windows, so that asking the dialog
// does not fill it.
TEST(CommandFiring, ModalDialogDecidesCanFireAndRecordsUsage) {
    std::vector<std::string> log;
    RecordingWindows windows;
    RecordingWindow* dialog = windows.add(GCommandManager::kModalDialog, "modal");
    LoggingApplication application(1, log);
    // The application would accept, so the refusal below can only come from the dialog.
    application.answer = 1;
    GCommand undo("Edit", "Undo", static_cast<const char16*>(nullptr));
    EXPECT_FALSE(undo.canFire(nullptr)) << "the dialog does not answer";
    EXPECT_TRUE(log.empty()) << "the application is not asked";
    dialog->answer = 1;
    EXPECT_TRUE(undo.canFire(nullptr));
    EXPECT_EQ(undo.fire(0), 1);
    // One entry after two calls of canFire and one of fire: asking leaves no record.
    EXPECT_EQ(application.usage, std::vector<std::string>{"GCommandFire-Edit Undo 1"});
    // setFlags replaces the flags, so the implemented flag is gone and fire refuses with -1
    // although the dialog would still answer 1.
    undo.setFlags(GCommand::kHideable);
    EXPECT_EQ(undo.fire(0), -1);
    EXPECT_EQ(application.usage.size(), 1u) << "a refused command is not counted";
}

class DeferredFiring : public ControllerFixture {};

TEST_F(DeferredFiring, FiringWhileIdleIsDeliveredIsPostedOnePassLater) {
    std::vector<std::string> log;
    LoggingHandler handler(log, "handler");
    handler.answer = 1;
    GCommandManager* manager = GCommandManager::instance();
    manager->addCommandHandler(&handler);
    GCommand command("View", "Refresh", static_cast<const char16*>(nullptr));

    // Fires the command from inside the delivery of "Idle". It clears its pointer afterwards, so a
    // later "Idle" does not fire a second time.
    struct FiringReceiver : CmObject {
        GCommand* command = nullptr;
        std::vector<std::string>* log = nullptr;
        int32 answer = 0;
        int32 handleMessage(FMessage& message) override {
            if (message.isMessage("Idle") && command) {
                answer = command->fire(0);
                log->push_back("fired");
                command = nullptr;
            }
            return 0;
        }
    } receiver;
    receiver.command = &command;
    receiver.log = &log;
    controller->addIdleReceiver(&receiver);
    nextPass();
    // The handler answers 1 as well, so this value alone does not show a deferral; the log, which
    // lacks the handler's entry, does.
    EXPECT_EQ(receiver.answer, 1) << "taken to be performed later";
    EXPECT_EQ(log, std::vector<std::string>{"fired"}) << "nothing performed inside the pass";
    // Dispatching twice leaves open which of the two calls performs the command, while the log
    // still shows that it was performed only once.
    FMessenger::instance()->dispatchPosted();
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(log, (std::vector<std::string>{"fired", "handler Interpret"}));
    controller->removeIdleReceiver(&receiver);

    EXPECT_EQ(command.fire(0), 1);
    EXPECT_EQ(log.back(), "handler Interpret") << "outside the pass it fires at once";
    // The three entries are "fired", the deferred "handler Interpret" and the immediate one.
    EXPECT_EQ(log.size(), 3u);
    manager->removeCommandHandler(&handler);
}
