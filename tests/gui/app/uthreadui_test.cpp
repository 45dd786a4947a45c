// Worker threads ask the main thread for alerts and modal runs.
#include "gui/app/uthreadui.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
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
// Runs while the alert is open, before the user's press.
std::function<void()> gWhileOpen;

// The user presses button 2 and ticks the check box when there is one.
int32 pressSecond(const char16* text, int32 kind, const char16* button1, const char16*,
                  const char16*, bool* dontAsk) {
    gPresentedOn = std::this_thread::get_id();
    gShown.push_back({text ? text : u"", kind, button1 ? button1 : u"", dontAsk != nullptr});
    if (gWhileOpen)
        gWhileOpen();
    if (dontAsk)
        *dontAsk = gTicked;
    return 2;
}

// A window of 120 x 60, a modal dialog unless told otherwise.
class DialogWindow : public UWindow {
public:
    explicit DialogWindow(int32 type = kModalDialog)
        : UWindow(URect(0, 0, 120, 60), "Question", kDialogStyle), type(type) {}
    int32 getWindowType() const override { return type; }
    int32 type;
};

}  // namespace

class UThreadUIThreaded : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        gShown.clear();
        gWhileOpen = nullptr;
        KestrovanTest::standInForAlertBox(&pressSecond);
    }
    void TearDown() override {
        gWhileOpen = nullptr;
        ControllerFixture::TearDown();
    }

    // Runs idle passes on this (the main) thread until the condition holds,
    // a minute at most; whether it came.
    bool passUntil(const std::function<bool()>& condition) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition() && std::chrono::steady_clock::now() < limit) nextPass();
        return condition();
    }

    // Runs idle passes until the worker is done, and joins it. A worker
    // still waiting after a minute fails the test instead of hanging it: its
    // request is answered as cancelled, as at the application's end, and
    // a worker that does not wake even then is left behind.
    void serve(std::thread& worker, std::atomic<bool>& done) {
        if (!passUntil([&] { return done.load(); })) {
            ADD_FAILURE() << "the worker still waits for the main thread";
            UThreadUI::setRequestsEnded(true);
            const bool woke = passUntil([&] { return done.load(); });
            UThreadUI::setRequestsEnded(false);
            if (!woke) {
                worker.detach();
                return;
            }
        }
        worker.join();
    }

    // Whether the worker ends within a few passes while nothing answers it
    // (as a request answered too early lets it).
    static bool endsUnanswered(std::atomic<bool>& done) {
        for (int i = 0; i < 20 && !done; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done;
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

// A dialog that does not run modally stays open when the window's run
// returns: a document window (opened for the worker, as it cannot run
// modally) and a dialog without a platform window. The worker waits until
// the dialog closes, as it does for a modal run.
TEST_F(UThreadUIThreaded, aWorkerWaitsUntilADialogThatDoesNotRunModallyCloses) {
    ScriptedModalRuns modal;
    for (bool document : {true, false}) {
        SCOPED_TRACE(document ? "a document window" : "a dialog without a platform window");
        auto* dialog =
            new DialogWindow(document ? UWindow::kDocumentWindow : UWindow::kModalDialog);
        auto* heard = new AnsweringController;
        dialog->setController(heard);
        if (!document)
            dialog->attachHeadless();
        std::atomic<bool> done{false};
        std::thread worker([&] {
            UThreadUI::runModal(dialog);
            done = true;
        });
        // The request handled: the document window opened, the dialog's run
        // begun (and returned at once, without a platform window).
        const bool handled = passUntil(
            [&] { return document ? dialog->isOpen() : heard->count("Window beginModal") == 1; });
        EXPECT_TRUE(handled) << "the dialog was not shown";
        // Held across the closing, which drops the reference the run (or
        // the request) took for it.
        dialog->addReference();
        if (handled) {
            EXPECT_FALSE(endsUnanswered(done)) << "the worker went on while its dialog was open";
            EXPECT_TRUE(dialog->isOpen());
            dialog->closeWindow();
        }
        serve(worker, done);
        const int32 left = dialog->getReferenceCount();
        EXPECT_EQ(left, 2) << "the caller's own and the test's";
        for (int32 i = 0; i < left; i++) dialog->dropReference();
        heard->dropReference();
    }
}

// Once the controller's quit is agreed no loop answers a worker: a request
// that waits is answered as cancelled, unshown, and so is any later one, at
// once; a worker that the application's end joins is never left waiting.
TEST_F(UThreadUIThreaded, aWorkersRequestsAreAnsweredCancelledOnceTheQuitIsAgreed) {
    std::atomic<bool> done{false};
    int32 first = -1, later = -1;
    std::thread worker([&] {
        first = UThreadUI::alert(u"Software Upload failed.");
        later = UThreadUI::question(u"Again?", u"Yes", u"No");
        done = true;
    });
    // Posted, not yet handled: the quit comes first.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!FMessenger::instance()->hasPosted(nullptr, "alert") &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    EXPECT_TRUE(FMessenger::instance()->hasPosted(nullptr, "alert"));
    EXPECT_TRUE(controller->quit());
    serve(worker, done);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(later, 0);
    // The cancelled request's message, delivered late, shows nothing.
    for (int i = 0; i < 3; i++) nextPass();
    EXPECT_TRUE(gShown.empty());
}

// The quit agreed while a worker's question is open answers the worker
// cancelled, and the worker goes on: its flag may be gone (freed, as its
// frame is once it returns) or left behind. When the alert then ends, the
// user's tick reaches neither.
TEST_F(UThreadUIThreaded, aQuestionEndingAfterTheQuitWritesNothingOfItsGoneWorker) {
    for (bool freed : {true, false}) {
        SCOPED_TRACE(freed ? "the worker frees its flag" : "the worker leaves its flag");
        if (!freed) {
            // A controller that has not quit: requests are answered again.
            controller->dropReference();
            controller = new UController;
        }
        gShown.clear();
        gTicked = true;
        int32 left = 0;
        int32 answer = -1;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            {
                auto own = std::make_unique<int32>(0);
                answer = UThreadUI::question(u"Replace?", u"Yes", u"No", nullptr,
                                             freed ? own.get() : &left);
            }
            done = true;
        });
        gWhileOpen = [&] {
            EXPECT_TRUE(controller->quit());
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!done && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
            EXPECT_TRUE(done) << "the worker still waits after the quit";
        };
        serve(worker, done);
        gWhileOpen = nullptr;
        EXPECT_EQ(gShown.size(), 1u);
        EXPECT_EQ(answer, 0) << "cancelled";
        EXPECT_EQ(left, 0) << "written after the worker went on";
    }
}
