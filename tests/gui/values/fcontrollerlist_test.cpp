/*
 * Runs a list of named sub-controllers through lookup by name and dotted path, passing on messages
 * and conditions, and the references its entries hold. The scripted controllers write each call to
 * a log in the fixture, so a test can compare both the combined answer and the order of asking.
 * The fixture keeps the first reference of every controller it makes and drops it in its
 * destructor, after the lists local to the test body are gone. Reference counts in the tests
 * therefore include that one.
 */
#include "gui/values/fcontrollerlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "valuetesting.h"

namespace KestrovanTest {
namespace {

// A sub-controller with scripted answers; it writes each call to a shared log
// and may send the message back to a list while handling it.
class ScriptedController : public FController {
public:
    ScriptedController(std::string name, std::vector<std::string>& log, int32 answer = 0)
        : name(std::move(name)), log(log), answer(answer) {}

    int32 notify(FMessage& message) override {
        log.push_back(name);
        // The log entry is written before the message goes back, so a nested pass that reached
        // this controller again would show as a second entry.
        if (echoTo)
            nestedAnswer = echoTo->notify(message);
        return answer;
    }
    bool testCondition(const ConstString&) override {
        log.push_back(name + "?");
        return condition;
    }
    IController* getController(const char* wanted) override {
        // The child is handed out without an added reference. The name is compared only when a
        // child is set, and must then not be null, since std::string reads it as a C string.
        return child && childName == wanted ? child : nullptr;
    }

    std::string name;
    std::vector<std::string>& log;
    int32 answer;
    bool condition = false;
    IController* echoTo = nullptr;
    // Starts at -1 so that a nested answer of 0 can be told from no nested call.
    int32 nestedAnswer = -1;
    std::string childName;
    IController* child = nullptr;
};

// A list that resolves dotted paths, as a derived controller would ask.
class PathList : public FControllerList {
public:
    PathList() { setResolvePaths(true); }
};

// Makes sub-controllers and releases the fixture's reference at the end.
struct ControllerListTest : ::testing::Test {
    ~ControllerListTest() override {
        // The log is a member and outlives this loop, so the controllers' references to it stay
        // valid until they are gone.
        for (ScriptedController* controller : made) controller->dropReference();
    }
    ScriptedController* make(const std::string& name, int32 answer = 0) {
        made.push_back(new ScriptedController(name, log, answer));
        return made.back();
    }
    std::vector<std::string> log;
    std::vector<ScriptedController*> made;
};

TEST_F(ControllerListTest, FindsEntriesByWholeCaseSensitiveName) {
    FControllerList list;
    ScriptedController* a = make("a");
    ScriptedController* ab = make("a.b");
    list.addController("a", a);
    list.addController("a.b", ab);
    // A child reachable as "a.b" is set up on purpose: the last check must still find the entry of
    // that name, not this child.
    a->childName = "b";
    a->child = make("inner");

    EXPECT_EQ(list.getController("a"), a);
    EXPECT_EQ(list.getController("A"), nullptr);
    // A plain lookup does not trim blanks, while the path lookup of the next test does.
    EXPECT_EQ(list.getController("a "), nullptr);
    EXPECT_EQ(list.getController(""), nullptr);
    EXPECT_EQ(list.getController(nullptr), nullptr);
    // Without path resolution a dotted name is just a name.
    EXPECT_FALSE(list.resolvesPaths());
    EXPECT_EQ(list.getController("a.b"), ab);
}

TEST_F(ControllerListTest, ResolvesDottedPathsLevelByLevel) {
    PathList list;
    ScriptedController* a = make("a");
    ScriptedController* inner = make("inner");
    ScriptedController* literal = make("literal");
    a->childName = "b";
    a->child = inner;
    list.addController("a", a);
    list.addController("a.c", literal);
    // This entry has the same name as the path through "a". The path is tried first, so the entry
    // is not found while "a" has a child "b".
    list.addController("a.b", make("shadowed"));

    EXPECT_EQ(list.getController("a.b"), inner);
    EXPECT_EQ(list.getController(" a . b "), inner);
    // An empty part between two dots is skipped, so this reads like "a.b"; a lone dot has no parts
    // left and finds nothing.
    EXPECT_EQ(list.getController("a..b"), inner);
    // "a" has no "c": the whole name is looked up among the entries.
    EXPECT_EQ(list.getController("a.c"), literal);
    EXPECT_EQ(list.getController("x.b"), nullptr);
    EXPECT_EQ(list.getController("."), nullptr);
}

TEST_F(ControllerListTest, NotifyAsksInTurnAndCombinesTheAnswers) {
    struct Case {
        std::vector<int32> answers;
        int32 expected;
        int32 asked;
    };
    // In {2, 0, 1} the 2 is remembered, the 0 does not erase it, and the 1 replaces it. In {1, 2,
    // 0} the first 1 ends the round after one call. Answers such as 3 and -1 count as 0.
    const Case cases[] = {
        {{2, 0, 1}, 1, 3}, {{2, 0, 0}, 2, 3}, {{1, 2, 0}, 1, 1},
        {{0, 0}, 0, 2},    {{3, -1}, 0, 2},   {{}, 0, 0},
    };
    for (const Case& c : cases) {
        log.clear();
        FControllerList list;
        for (size_t i = 0; i < c.answers.size(); i++)
            list.addController(std::to_string(i).c_str(), make(std::to_string(i), c.answers[i]));
        FMessage message("Test");
        EXPECT_EQ(list.notify(message), c.expected);
        // Must be an ASSERT, because the loop below indexes the log up to this count.
        ASSERT_EQ(static_cast<int32>(log.size()), c.asked);
        for (int32 i = 0; i < c.asked; i++) EXPECT_EQ(log[i], std::to_string(i));
    }
}

TEST_F(ControllerListTest, MessageSentBackWhilePassingOnAnswersZero) {
    FControllerList list;
    ScriptedController* echo = make("echo", 2);
    echo->echoTo = &list;
    list.addController("echo", echo);
    list.addController("last", make("last", 0));
    FMessage message("Test");

    EXPECT_EQ(list.notify(message), 2);
    // The list refuses a nested pass with 0 and asks nobody, which is why "echo" and "last" appear
    // once each in the log.
    EXPECT_EQ(echo->nestedAnswer, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"echo", "last"}));
    // The list is free again afterwards.
    echo->echoTo = nullptr;
    EXPECT_EQ(list.notify(message), 2);
}

TEST_F(ControllerListTest, ConditionIsTrueAtTheFirstSubControllerThatHoldsIt) {
    FControllerList list;
    ScriptedController* first = make("1");
    ScriptedController* second = make("2");
    list.addController("1", first);
    // An entry without a controller is passed over and does not end the round: "2" and "3" are
    // still asked.
    list.addController("none", nullptr);
    list.addController("2", second);
    list.addController("3", make("3"));

    EXPECT_FALSE(list.testCondition("c"));
    EXPECT_EQ(log, (std::vector<std::string>{"1?", "2?", "3?"}));
    log.clear();
    second->condition = true;
    EXPECT_TRUE(list.testCondition("c"));
    EXPECT_EQ(log, (std::vector<std::string>{"1?", "2?"}));
    EXPECT_EQ(list.getValue("c"), nullptr);
}

TEST_F(ControllerListTest, EntriesHoldOneReferenceEachUntilRemoved) {
    ScriptedController* a = make("a");
    ScriptedController* b = make("b");
    {
        FControllerList list;
        EXPECT_EQ(list.addController("a", a), a);
        list.addController("b", b);
        list.addController("again", a);
        // One reference of the fixture and one for each of the entries "a" and "again".
        EXPECT_EQ(a->getReferenceCount(), 3);
        EXPECT_EQ(list.addController("empty", nullptr), nullptr);

        // Only the first entry holding the controller goes. The later ones move down, so "again"
        // is now at index 1 and "empty" at 2.
        list.removeController(a);
        EXPECT_EQ(a->getReferenceCount(), 2);
        EXPECT_STREQ(list.getNameAt(0), "b");
        EXPECT_STREQ(list.getNameAt(1), "again");
        EXPECT_EQ(list.getControllerAt(1), a);
        list.removeController(make("stranger"));
        EXPECT_EQ(list.getCount(), 3);

        EXPECT_EQ(list.getNameAt(3), nullptr);
        EXPECT_EQ(list.getNameAt(-1), nullptr);
        EXPECT_EQ(list.getControllerAt(3), nullptr);
        // Index 2 exists but holds no controller, so a null here does not by itself mean the index
        // is out of range.
        EXPECT_EQ(list.getControllerAt(2), nullptr);

        // An entry adds its own reference and a clone another: the fixture, the list, this entry
        // and the copy make 4.
        FControllerEntry entry(nullptr, b);
        EXPECT_EQ(b->getReferenceCount(), 3);
        Owned<FControllerEntry> copy(entry.clone());
        EXPECT_EQ(copy->getController(), b);
        EXPECT_EQ(b->getReferenceCount(), 4);
        EXPECT_TRUE(copy->isOfClass("FObject", true));
    }
    EXPECT_EQ(a->getReferenceCount(), 1);
    EXPECT_EQ(b->getReferenceCount(), 1);
}

}  // namespace
}  // namespace KestrovanTest
