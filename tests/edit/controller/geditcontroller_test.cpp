// The edit controller: messages go to the active unit first, then to the
// others (2 reaches all of them, 1 and -1 stop, an "Interpret" answered 2
// is recorded by the processor); Undo, Redo and History with the
// processor; closing, activation and the current processor of the editing
// application; the window with its toolbar, frame and size limits; the
// units' state stored as the list "Controller", through the window too.
#include "edit/controller/geditcontroller.h"

#include <gtest/gtest.h>

#include "containers/iptr.h"
#include "edit/commands/gactionprocessor.h"
#include "edit/viewers/gtool.h"
#include "editcontrollerdoubles.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "support/editdoubles.h"
#include "support/editorapplicationdouble.h"
#include "support/recordingactiontarget.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The tests send messages to a GEditController and compare its answer with the log shared by its
// units, which shows whom it asked and in what order. Where a processor is involved, the separate
// log of an ActionModel shows what was done and undone. The fixture provides a fresh controller,
// and some tests replace it midway to start again without units or processor.
typedef std::vector<std::string> Log;

// The editing application while it lives.
using EditingApplication = EditorApplicationDouble;

struct EditControllerTest : ::testing::Test {
    // The controller takes the unit over and nothing here releases it; the returned pointer serves
    // to change its answers later.
    LoggingUnit* add(const char* name, int32 answer = 0) {
        auto* unit = new LoggingUnit(log, name, answer);
        EXPECT_TRUE(edit->addUnit(unit));
        return unit;
    }
    int32 send(const char* id) {
        FMessage message(id);
        return edit->handleMessage(message);
    }
    // The action sits on the stack and is only lent to the message, so this suits commands that
    // nobody keeps after the call, unlike actions bound for the undo history.
    int32 sendAction(const char* id, const char* category, const char* name) {
        GAction action(category, name);
        FMessage message(id);
        message.setObject("Action", &action, FMessage::kBorrow);
        return edit->handleMessage(message);
    }
    // Declared before edit and therefore destroyed after it, since the units hold a reference to
    // this log.
    Log log;
    Held<GEditController> edit{new GEditController};
};

TEST_F(EditControllerTest, MessagesGoToTheActiveUnitFirstThenTheOthers) {
    struct Case {
        int32 a, b, c;
        // The active unit is asked first and the rest follow in the order they were added: with
        // index 1 that is b, a, c.
        int32 active;  // index of the active unit
        // A 1 or -1 ends the round unless a 2 came before it. Answers 0, 1, 0 stop at b with 1,
        // while 2, 1, -1 ask all three units and give 2.
        int32 answer;
        Log asked;
    } cases[] = {
        {0, 0, 0, 0, 0, {"a Custom", "b Custom", "c Custom"}},
        {1, 0, 0, 0, 1, {"a Custom"}},
        {0, 1, 0, 0, 1, {"a Custom", "b Custom"}},
        {0, -1, 0, 0, -1, {"a Custom", "b Custom"}},
        {2, 1, -1, 0, 2, {"a Custom", "b Custom", "c Custom"}},
        {0, 2, 1, 0, 2, {"a Custom", "b Custom", "c Custom"}},
        {0, 0, 1, 2, 1, {"c Custom"}},
        {0, 0, 0, 1, 0, {"b Custom", "a Custom", "c Custom"}},
    };
    for (const Case& c : cases) {
        log.clear();
        edit = Held<GEditController>(new GEditController);
        LoggingUnit* units[] = {add("a", c.a), add("b", c.b), add("c", c.c)};
        edit->setActiveUnit(units[c.active]);
        // Discards whatever adding and activating the units wrote, so only the sent message is
        // compared.
        log.clear();
        EXPECT_EQ(send("Custom"), c.answer) << c.a << c.b << c.c;
        EXPECT_EQ(log, c.asked) << c.a << c.b << c.c;
    }
}

TEST_F(EditControllerTest, AnInterpretAllUnitsPassOnIsRecordedByTheProcessor) {
    add("a", 2);
    add("b", 0);
    auto* processor = new GActionProcessor;
    edit->setActionProcessor(processor);
    ActionModel model;
    Held<GAction> action(newEditAction(model, {"x"}));
    FMessage message("Interpret");
    message.setObject("Action", action.get(), FMessage::kBorrow);
    // The unit's 2 does not reach the caller: once the processor has performed the action, the
    // answer is 1.
    EXPECT_EQ(edit->handleMessage(message), 1);
    EXPECT_EQ(model.log, (Log{"do x"}));
    EXPECT_EQ(processor->getUndoAction(), action.get());
    // A unit that took it alone keeps it out of the history.
    edit = Held<GEditController>(new GEditController);
    add("only", 1);
    Held<GAction> other(newEditAction(model, {"y"}));
    FMessage taken("Interpret");
    taken.setObject("Action", other.get(), FMessage::kBorrow);
    EXPECT_EQ(edit->handleMessage(taken), 1);
    // Still only x, because the unit's 1 settled the message and y was never performed.
    EXPECT_EQ(model.log, (Log{"do x"}));
}

TEST_F(EditControllerTest, UndoAndRedoGoThroughTheProcessorUnlessItIsBusy) {
    add("a");
    auto* processor = new GActionProcessor;
    edit->setActionProcessor(processor);
    // The processor is new and its history empty, so Undo is not offered yet.
    EXPECT_EQ(sendAction("CanInterpret", "Edit", "Undo"), 0) << "nothing to undo";
    ActionModel model;
    GAction* action = newEditAction(model, {"x"});
    ASSERT_TRUE(processor->performAction(action));
    // The processor holds the performed action itself for undo, so the test can give up its own
    // reference.
    action->dropReference();
    EXPECT_EQ(sendAction("CanInterpret", "Edit", "Undo"), 1);
    EXPECT_EQ(sendAction("CanInterpret", "Edit", "Redo"), 0);
    EXPECT_EQ(sendAction("CanInterpret", "Edit", "History"), 1);
    // While the processor is busy, Undo is neither offered nor carried out, although there is an
    // action to undo.
    processor->setBusy(true);
    EXPECT_EQ(sendAction("CanInterpret", "Edit", "Undo"), 0);
    EXPECT_EQ(sendAction("Interpret", "Edit", "Undo"), 0);
    processor->setBusy(false);
    EXPECT_EQ(sendAction("Interpret", "Edit", "Undo"), 1);
    // The single "undo x" proves that the Interpret sent while busy changed nothing.
    EXPECT_EQ(model.log, (Log{"do x", "undo x"}));
    EXPECT_EQ(sendAction("CanInterpret", "Edit", "Redo"), 1);
    EXPECT_TRUE(log.empty()) << "the units never saw them";
    // Without any processor Undo is not handled; other edit commands go on
    // to the units.
    edit->setFlags(GEditController::kNoActionProcessor);
    EXPECT_EQ(edit->getActionProcessor(), nullptr);
    // Redo was on offer a moment ago, so the flag alone accounts for the 0.
    EXPECT_EQ(sendAction("CanInterpret", "Edit", "Redo"), 0);
    EXPECT_EQ(sendAction("CanInterpret", "Edit", "History"), 0);
    EXPECT_EQ(sendAction("CanInterpret", "Edit", "Cut"), 0);
    // Only Cut got through to the unit; Redo and History were answered without asking it.
    EXPECT_EQ(log, (Log{"a CanInterpret"}));
}

TEST_F(EditControllerTest, AUnitThatRefusesKeepsTheWindowOpen) {
    add("a");
    LoggingUnit* b = add("b");
    EXPECT_EQ(send("MsgCloseRequest"), 1);
    b->closes = false;
    // One refusal is enough: a still agrees, yet the answer turns from 1 to -1.
    EXPECT_EQ(send("MsgCloseRequest"), -1);
    log.clear();
    // Both units answer 0 and both are told, but the controller itself reports 1.
    EXPECT_EQ(send("Begin Manipulation"), 1);
    EXPECT_EQ(log, (Log{"a Begin Manipulation", "b Begin Manipulation"}));
}

TEST_F(EditControllerTest, ActivationMakesTheProcessorTheApplicationsCurrentOne) {
    EditingApplication application;
    add("a");
    auto* processor = new GActionProcessor;
    edit->setActionProcessor(processor);
    FMessage on("MsgWindowOnActivate");
    on.setInt("State", 1);
    EXPECT_EQ(edit->handleMessage(on), 1);
    EXPECT_EQ(application.getCurrentActionProcessor(), processor);
    FMessage off("MsgWindowOnActivate");
    off.setInt("State", 0);
    edit->handleMessage(off);
    // On deactivation the application falls back to the global processor rather than to none.
    EXPECT_EQ(application.getCurrentActionProcessor(), GActionProcessorBase::getGlobalProcessor());
    EXPECT_EQ(log, (Log{"a editor on", "a editor off"}));
    // An editor that goes while active takes its processor out of the
    // application's hands.
    edit->handleMessage(on);
    EXPECT_EQ(application.getCurrentActionProcessor(), processor);
    // Assigning a new controller releases the one that is still active; the application must not
    // be left pointing at its processor.
    edit = Held<GEditController>(new GEditController);
    EXPECT_EQ(application.getCurrentActionProcessor(), GActionProcessorBase::getGlobalProcessor());
}

TEST_F(EditControllerTest, TheWindowHoldsTheToolbarAboveTheUnitsFrame) {
    // Fixes the desktop size that the upper limits derive from: 1.5 x 1000 is 1500 and 1.5 x 800
    // is 1200.
    UDesktop::instance()->setDesktopFrame(0, 0, 1000, 800);
    LoggingUnit* unit = add("a");
    // A toolbar view of height 0 is still a toolbar, and the controller lays it out 30 high.
    unit->toolbarHeight = 0;
    unit->title = "Editor";
    // The rectangle is 400 wide and 300 high. The toolbar takes the top 30, which leaves the frame
    // 30 to 300, and the bottom edge 400 gives the least height of 400 - 150 = 250.
    UWindow* window = edit->createWindow(URect(10, 100, 410, 400), 0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getController(), static_cast<IController*>(edit.get()));
    EXPECT_EQ(std::u16string(window->getTitle()), u"Editor");
    EXPECT_STREQ(window->getIdentifier(), "GEditUnitController");
    ASSERT_EQ(window->getChildCount(), 1);
    auto* content = static_cast<UView*>(window->getChildList().at(0));
    UView* toolbar = GEditController::findToolbar(content);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->getFrame(), Rect(0, 0, 399, 30)) << "30 high, one pixel narrower";
    UView* frame = unit->getFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getFrame(), Rect(0, 30, 400, 300));
    URect limits;
    window->getSizeLimits(limits);
    EXPECT_EQ(limits, Rect(300, 250, 1500, 1200)) << "300 x (bottom - 150), 1.5 x the desktop";

    // A unit that gives a minimum size; a second toolbar replaces the first.
    unit->minWidth = 120;
    unit->minHeight = 80;
    URect asked(0, 0, 10, 10);
    edit->getSizeLimits(asked);
    // The unit's 120 x 80 replaces the default minimum, while the upper limits still come from the
    // desktop; nothing of the 10 x 10 passed in remains.
    EXPECT_EQ(asked, Rect(120, 80, 1500, 1200));
    auto* second = new UView(URect(0, 0, 10, 12), "second");
    edit->setToolbar(second, content);
    EXPECT_EQ(GEditController::findToolbar(content), second);
    // The frame moves up to the new toolbar's own height, 12, instead of staying at 30.
    EXPECT_EQ(frame->getFrame().top, 12);
    window->dropReference();
}

TEST_F(EditControllerTest, TheUnitsStateIsStoredWithTheWindow) {
    LoggingUnit* a = add("a");
    LoggingUnit* b = add("b");
    a->state = 3;
    b->state = 7;
    auto* window = new UWindow(URect(0, 0, 100, 100), "editor", 0);
    window->setController(static_cast<IController*>(edit.get()));
    Held<FAttributes> stored(new FAttributes);
    ASSERT_TRUE(window->saveAttributes(*stored));
    // Cleared so that the 3 and 7 checked below can only come from the stored attributes.
    a->state = b->state = 0;
    ASSERT_TRUE(window->loadAttributes(*stored));
    EXPECT_EQ(a->state, 3);
    EXPECT_EQ(b->state, 7);
    // A third unit finds no item and keeps its state; reading again starts
    // at the first item.
    LoggingUnit* c = add("c");
    c->state = 9;
    a->state = 0;
    ASSERT_TRUE(edit->loadAttributes(*stored));
    EXPECT_EQ(a->state, 3);
    EXPECT_EQ(c->state, 9);
    // The fixture still holds the controller, so it is detached before the window is released.
    window->setController(nullptr);
    window->dropReference();
}

TEST_F(EditControllerTest, TheToolIndexSelectsTheToolOfEveryUnit) {
    auto* first = new LoggingUnit(log, "a");
    // The tool has to be there before addUnit, because adding the unit is what selects tool 0.
    first->getTools().add(new KestrovanTest::NamedTool);
    edit->addUnit(first);
    EXPECT_NE(first->getCurrentTool(), nullptr) << "adding a unit selects tool 0";
    FMessage select("Select Tool");
    select.setInt("Index", 0);
    EXPECT_EQ(edit->handleMessage(select), 1);
    EXPECT_EQ(edit->getToolIndexValue()->getValue(), 0);
    // A single tool leaves nothing to choose between.
    EXPECT_FALSE(edit->hasToolChoice());
}

TEST(GEditControllerKeys, DirectionsMapToVirtualKeys) {
    struct Case {
        const char* name;
        bool known;
        int32 key, extend;
    } cases[] = {{"Left", true, 11, 0},     {"Add Right", true, 13, 1}, {"Up", true, 12, 0},
                 {"Add Down", true, 14, 1}, {"Top", true, 10, 0},       {"Bottom", true, 9, 0},
                 {"left", false, 0, 0},     {"Add Top", false, 0, 0}};
    for (const Case& c : cases) {
        // extend starts at 7 so that the check for 0 proves it is written even when the direction
        // is unknown; key is compared only for known ones.
        int32 key = 0, extend = 7;
        // Names must match exactly: "left" fails on its case, and "Add Top" is unknown although
        // "Top" and "Add Right" are not.
        EXPECT_EQ(GEditController::keyForDirection(String(c.name), key, extend), c.known) << c.name;
        EXPECT_EQ(extend, c.extend) << c.name;
        if (c.known) {
            EXPECT_EQ(key, c.key) << c.name;
        }
    }
}

}  // namespace
