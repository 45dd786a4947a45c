// The view event handlers: one entry of six handlers per view, one running
// handler per entry, the hover tracking and the press search of the mouse
// dispatch, and the animation handler's start, stop and end.
#include "gui/views/uieventcollection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/updatehandler.h"
#include "gui/graphics/uanimation.h"
#include "gui/graphics/udelegatedbitmap.h"
#include "gui/graphics/udibitmap.h"
#include "gui/views/udesktop.h"
#include "gui/views/uview.h"
#include "gui/views/uwindow.h"
#include "support/manualanimationtimers.h"

using namespace Kestrovan;

namespace {

std::vector<std::string> journal;

// Records its starts and stops under its name.
class NamedHandler : public UIEventHandler {
public:
    explicit NamedHandler(std::string name, int* alive = nullptr)
        : name(std::move(name)), alive(alive) {
        if (alive)
            ++*alive;
    }
    ~NamedHandler() override {
        if (alive)
            --*alive;
    }
    void execute() override { journal.push_back(name + " run"); }
    void stop(bool now) override { journal.push_back(name + (now ? " stop now" : " stop later")); }
    std::string name;
    int* alive;
};

// An animation that steps until it is asked to stop.
class StepAnimation : public UAnimation {
public:
    StepAnimation() : UAnimation(nullptr, 20) {}
    CmObject* clone() const override { return nullptr; }
    int32 step() override { return isStopped() ? 0 : 1; }
};

class EventCollectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        root.attachHeadless();
        a = addChild(&root, URect(10, 10, 60, 60));
        b = addChild(&root, URect(100, 10, 150, 60));
    }
    void TearDown() override {
        collection.removeView(a);
        collection.removeView(b);
    }
    static UView* addChild(UView* parent, const URect& frame) {
        auto* view = new UView(frame, "");
        parent->addView(view);  // the parent takes over the reference
        return view;
    }

    UIEventCollection collection;
    UWindow root{URect(0, 0, 300, 200)};
    UView* a = nullptr;
    UView* b = nullptr;
};

TEST_F(EventCollectionTest, AnEntryRunsOneHandlerAtATimeAndReleasesReplacedOnes) {
    int alive = 0;
    collection.setHandler(a, 0, new NamedHandler("over", &alive));
    collection.setHandler(a, 0, new NamedHandler("over2", &alive));
    EXPECT_EQ(alive, 1);  // the first was released
    collection.setHandler(a, 1, new NamedHandler("out", &alive));
    EXPECT_FALSE(collection.fireEvent(b, 0));
    EXPECT_TRUE(collection.fireEvent(a, 0));
    EXPECT_TRUE(collection.fireEvent(a, 1));  // another one: the first stops at once
    EXPECT_TRUE(collection.fireEvent(a, 3));  // no handler: the running one ends when it can
    EXPECT_TRUE(collection.fireEvent(a, -1));
    EXPECT_EQ(journal, (std::vector<std::string>{"over2 run", "over2 stop now", "out run",
                                                 "out stop later", "out stop later"}));
    collection.removeView(a);
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(collection.hasEntry(a));
}

TEST_F(EventCollectionTest, HoverRunsOutBeforeOverAndAChildCountsAsLeaving) {
    collection.setHandler(a, 0, new NamedHandler("A over"));
    collection.setHandler(a, 1, new NamedHandler("A out"));
    collection.setHandler(b, 0, new NamedHandler("B over"));
    UView* child = addChild(b, URect(0, 0, 10, 10));
    collection.onMouseMove(&root, Point(20, 20));
    collection.onMouseMove(&root, Point(25, 25));  // same view: nothing
    collection.onMouseMove(&root, Point(120, 40));
    EXPECT_EQ(journal, (std::vector<std::string>{"A over run", "A over stop now", "A out run",
                                                 "B over run"}));
    EXPECT_EQ(collection.getHoverView(), b);
    collection.onMouseMove(&root, Point(102, 12));  // onto B's child
    EXPECT_EQ(collection.getHoverView(), child);
    EXPECT_EQ(collection.getHoverEntry(), nullptr);
}

TEST_F(EventCollectionTest, DestroyingTheHoverViewForgetsIt) {
    UIEventCollection& process = UIEventCollection::instance();
    UView* doomed = addChild(&root, URect(200, 10, 250, 60));
    process.setHandler(doomed, 1, new NamedHandler("out"));
    process.onMouseMove(&root, Point(210, 20));
    ASSERT_EQ(process.getHoverView(), doomed);
    root.removeView(doomed);
    doomed->dropReference();  // the last reference: destroyed
    EXPECT_EQ(process.getHoverView(), nullptr);
    EXPECT_FALSE(process.hasEntry(doomed));
    process.onMouseMove(&root, Point(20, 20));
    EXPECT_TRUE(journal.empty());
}

TEST_F(EventCollectionTest, PressesFindTheFirstHitSubtreeAndAModalDialogBlocksOthers) {
    // b2 lies under a (an earlier sibling covering the same point).
    UView* inner = addChild(a, URect(0, 0, 20, 20));
    UView* under = addChild(&root, URect(10, 10, 60, 60));
    collection.setHandler(inner, 2, new NamedHandler("inner down"));
    collection.setHandler(under, 2, new NamedHandler("under down"));
    collection.setHandler(under, 3, new NamedHandler("under up"));
    collection.onMouseDown(&root, Point(15, 15));
    collection.onMouseUp(&root, Point(40, 40));  // outside inner: a has no entry, under has
    EXPECT_EQ(journal, (std::vector<std::string>{"inner down run", "under up run"}));
    EXPECT_EQ(collection.findEntryAt(&root, Point(5, 5)), nullptr);

    // While a modal dialog of another window is open, nothing runs.
    struct ModalDialog : UWindow {
        using UWindow::UWindow;
        int32 getWindowType() const override { return 2; }
    } dialog(URect(0, 0, 100, 100));
    UDesktop::instance()->addWindow(&dialog);
    journal.clear();
    collection.onMouseDown(&root, Point(15, 15));
    collection.onMouseMove(&root, Point(15, 15));
    EXPECT_TRUE(journal.empty());
    UDesktop::instance()->windowClosed(&dialog);
    collection.removeView(inner);
    collection.removeView(under);
}

TEST_F(EventCollectionTest, AnAnimationHandlerPlaysStopsAndEndsItsRun) {
    KestrovanTest::ManualAnimationTimers timers;
    UpdateHandler::instance(true);  // an animation's end reaches its dependents
    auto* picture = new UDIBitmap(Point(4, 4), 32);
    auto* animated = new UAnimatedBitmap(picture);
    auto* animation = new StepAnimation;
    auto* executor = new UAnimationExecutor(animation, animated);
    collection.setHandler(a, 0, executor);
    UIEventEntry* entry = executor->getEntry();
    ASSERT_NE(entry, nullptr);

    collection.fireEvent(a, 0);
    EXPECT_TRUE(animation->isRunning());
    EXPECT_EQ(animated->getAnimation(), animation);
    EXPECT_EQ(entry->getCurrentHandler(), executor);
    collection.fireEvent(a, 1);  // no handler: asked to end at its next step
    EXPECT_TRUE(animation->isRunning());
    timers.tick(animation);
    EXPECT_FALSE(animation->isRunning());
    EXPECT_EQ(animated->getAnimation(), nullptr);
    EXPECT_EQ(entry->getCurrentHandler(), nullptr);

    collection.removeView(a);
    animated->dropReference();
    picture->dropReference();
}

// The runner the descriptions register runs the script itself
// (UIScriptContext's tests).
TEST(UIScriptExecutor, HandsItsScriptAndViewToTheRunner) {
    static std::vector<std::pair<CmObject*, UView*>> runs;
    auto* script = new CmObject;
    UView view(URect(0, 0, 10, 10), "");
    auto* executor = new UIScriptExecutor(script, &view);
    UIScriptExecutor::ScriptRunner previous = UIScriptExecutor::runner;
    UIScriptExecutor::runner = [](CmObject* s, UView* v) { runs.emplace_back(s, v); };
    executor->execute();
    UIScriptExecutor::runner = previous;
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].first, script);
    EXPECT_EQ(runs[0].second, &view);
    executor->dropReference();
    script->dropReference();
    EXPECT_STREQ(UIEventCollection::getEventName(4), "onSwitchon");
}

}  // namespace
