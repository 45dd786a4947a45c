// Worker threads ask the main thread for alerts and modal runs.
#include "gui/app/uthreadui.h"

#include <atomic>
#include <thread>

#include "components/fmessenger.h"
#include "gui/app/dialogfixture.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "support/alertboxstandin.h"
#include "support/scriptedmodalruns.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

struct Shown {
    std::u16string text;
    int32 kind;
    std::u16string button1;
    bool hadFlag;
};
std::vector<Shown> gShown;
bool gTicked = false;
std::thread::id gPresentedOn;

// The user presses button 2 and ticks the check box when there is one.
int32 pressSecond(const char16* text, int32 kind, const char16* button1, const char16*,
                  const char16*, bool* dontAsk) {
    gPresentedOn = std::this_thread::get_id();
    gShown.push_back({text ? text : u"", kind, button1 ? button1 : u"", dontAsk != nullptr});
    if (dontAsk)
        *dontAsk = gTicked;
    return 2;
}

// A modal dialog of 120 x 60.
class DialogWindow : public UWindow {
public:
    DialogWindow() : UWindow(URect(0, 0, 120, 60), "Question", kDialogStyle) {}
    int32 getWindowType() const override { return kModalDialog; }
};

}  // namespace

class UThreadUIThreaded : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        gShown.clear();
        KestrovanTest::standInForAlertBox(&pressSecond);
    }

    // Runs idle passes on this (the main) thread until the worker is done.
    void serve(std::thread& worker, std::atomic<bool>& done) {
        for (int i = 0; i < 2000 && !done; i++) nextPass();
        worker.join();
    }
};

TEST_F(UThreadUIThreaded, aWorkersAlertIsAWarningShownOnTheMainThread) {
    std::atomic<bool> done{false};
    int32 answer = -1;
    int32 flag = 0;
    gTicked = true;
    std::thread worker([&] {
        // As the loader asks: a text and four nulls.
        answer = UThreadUI::alert(u"Software Upload failed.", nullptr, nullptr, nullptr, nullptr);
        // A warning never writes the caller's flag.
        UThreadUI::alert(u"Again.", u"Retry", nullptr, nullptr, &flag);
        done = true;
    });
    serve(worker, done);
    EXPECT_EQ(answer, 2);
    ASSERT_EQ(gShown.size(), 2u);
    EXPECT_EQ(gShown[0].text, u"Software Upload failed.");
    EXPECT_EQ(gShown[0].kind, 0);  // showAlert's warning
    EXPECT_FALSE(gShown[1].hadFlag);
    EXPECT_EQ(gShown[1].button1, u"Retry");
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(gPresentedOn, std::this_thread::get_id());
}

TEST_F(UThreadUIThreaded, aQuestionCarriesTheNotAgainBox) {
    std::atomic<bool> done{false};
    int32 flag = 0;
    int32 answer = -1;
    gTicked = true;
    std::thread worker([&] {
        answer = UThreadUI::question(u"Replace?", u"Yes", u"No", nullptr, &flag);
        done = true;
    });
    serve(worker, done);
    EXPECT_EQ(answer, 2);
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].kind, 1);  // showAlert's question
    EXPECT_TRUE(gShown[0].hadFlag);
    EXPECT_EQ(flag, 1);
}

TEST_F(UThreadUIThreaded, manyWorkersGetTheirOwnAnswers) {
    // Each request is released by whichever side finishes last; the sanitizer
    // builds see any use after release.
    std::atomic<int> finished{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; i++)
        workers.emplace_back([&] {
            for (int j = 0; j < 5; j++) EXPECT_EQ(UThreadUI::alert(u"Busy."), 2);
            if (++finished == 4)
                done = true;
        });
    for (int i = 0; i < 4000 && !done; i++) nextPass();
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(gShown.size(), 20u);
}

TEST_F(UThreadUIThreaded, onTheMainThreadTheAlertIsShownAtOnce) {
    gTicked = false;
    int32 flag = 1;
    EXPECT_EQ(UThreadUI::question(u"Now?", nullptr, nullptr, nullptr, &flag), 2);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(UThreadUI::alert(u"Now."), 2);
    EXPECT_EQ(gShown.size(), 2u);
    EXPECT_FALSE(FMessenger::instance()->hasPosted(nullptr, "alert"));
}

TEST_F(UThreadUIThreaded, aWorkersDialogRunsModallyCentredWhileTheWorkerWaits) {
    ScriptedModalRuns modal;
    UDesktop::instance()->setDesktopFrame(0, 0, 1000, 800);
    auto* dialog = new DialogWindow;
    Rect centred(dialog->getFrame());
    UDesktop::instance()->getScreenRectFor(centred);
    ASSERT_NE(centred.left, 0);
    auto* heard = new AnsweringController;
    dialog->setController(heard);
    std::atomic<bool> done{false};
    bool waitedDuringTheRun = false;
    modal.script = [&](UWindow* running) {
        EXPECT_EQ(running, dialog);
        waitedDuringTheRun = !done;
        EXPECT_EQ(heard->count("Window beginModal"), 1);
        EXPECT_EQ(dialog->getFrame(), URect(centred)) << "centred";
        EXPECT_TRUE(dialog->isOpen());
        dialog->closeWindow();
    };
    std::thread worker([&] {
        UThreadUI::runModal(nullptr);  // nothing to run, nothing posted
        UThreadUI::runModal(dialog);
        done = true;
    });
    serve(worker, done);
    EXPECT_EQ(modal.runs, 1);
    EXPECT_TRUE(waitedDuringTheRun);
    EXPECT_NE(dialog->getWindowState() & UWindow::kClosed, 0u);
    EXPECT_EQ(dialog->getReferenceCount(), 1) << "the modal run's own reference went";
    dialog->dropReference();
    heard->dropReference();
    UDesktop::instance()->setDesktopFrame(0, 0, 0, 0);
}
