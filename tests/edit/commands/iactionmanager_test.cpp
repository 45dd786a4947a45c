// The command registry as external code reaches it: the interfaces answered
// by the global manager and made by their IDs, registering, listing and
// firing by name, external action handlers, and firing from a worker thread,
// which the main thread carries out.
#include "edit/commands/iactionmanager.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/classfactory.h"
#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/iptr.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/core/uapplication.h"

using namespace Kestrovan;

namespace {

// An external handler: answers interpret as told for its own category,
// counts its references and may act on editors.
class ExternalHandler : public IActionHandler, public IEditorActionHandler {
public:
    // Only IEditorActionHandler is answered, and only while editor is set. A successful query
    // counts one reference that the asker must give back; any other query clears *obj.
    int32 getInterface(const FUID& iid, void** obj) override {
        if (iid == IEditorActionHandler::iid && editor) {
            references++;
            *obj = static_cast<IEditorActionHandler*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    int32 addReference() override { return ++references; }
    // Reaching zero deletes nothing, which lets the tests keep the handler on the stack.
    int32 dropReference() override { return --references; }
    // Foreign categories get 1 and leave no trace, so calls holds "Plug" commands only. The prefix
    // tells a query ("test Go") from a real run ("do Go").
    int32 interpret(const char* category, const char* name, bool test) override {
        if (std::string(category) != "Plug")
            return 1;
        calls.push_back(std::string(test ? "test " : "do ") + name);
        // Kept beside each call so that the threaded test can check where the command ran.
        threads.push_back(pthread_self());
        return answer;
    }
    int32 canInterpretInEditor(const char*, const char* name) override {
        calls.push_back(std::string("editor ") + name);
        return 0;
    }

    // Starts at 1 for the test's own hold; whatever is above that belongs to the manager.
    std::atomic<int32> references{1};
    // What interpret returns for "Plug". Through executeCommand, 0 comes out as kDone and 4 as
    // kNotImplemented, both ending the search at the first wrapper; 7 lets the search go on.
    int32 answer = 0;
    bool editor = false;
    std::vector<std::string> calls;
    std::vector<pthread_t> threads;
};

// Goes through getInterface as outside code would. A failed EXPECT does not stop the test, so a
// failure can come back as null.
IActionManager2* face() {
    IActionManager2* manager = nullptr;
    EXPECT_EQ(GCommandManager::instance()->getInterface(IActionManager2::iid,
                                                        reinterpret_cast<void**>(&manager)),
              kResultOk);
    return manager;
}

}  // namespace

TEST(ActionManager, OutsideCodeObtainsTheOneManager) {
    IActionManager2* manager = face();
    ASSERT_NE(manager, nullptr);
    IActionManager* first = nullptr;
    GCommandManager::instance()->getInterface(IActionManager::iid,
                                              reinterpret_cast<void**>(&first));
    // IActionManager2 derives from IActionManager, so equal pointers mean that both IDs are
    // answered by the same object.
    EXPECT_EQ(first, static_cast<IActionManager*>(manager));
    for (const FUID* id : {&IActionManager::iid, &IActionManager2::iid}) {
        // Creating by either ID hands out the existing global manager instead of building a second
        // registry.
        FObject* made = ClassFactory::instance()->createByCID(id);
        EXPECT_EQ(made, static_cast<FObject*>(GCommandManager::instance()));
    }
}

TEST(ActionManager, RegistersListsAndNamesCommands) {
    IActionManager2* manager = face();
    // An empty category or a null name is refused with kNotDone, and nothing is registered under
    // it.
    EXPECT_EQ(manager->addCommandByName("", "Go"), IActionManager::kNotDone);
    EXPECT_EQ(manager->addCommandByName("Plug", nullptr), IActionManager::kNotDone);
    ASSERT_EQ(manager->addCommandByName("Plug", "Go"), IActionManager::kDone);
    ASSERT_EQ(manager->addCommandByName("Plug", "Stop"), IActionManager::kDone);
    GCommand* go = GCommandManager::instance()->findCommand("Plug", "Go");
    ASSERT_NE(go, nullptr);
    EXPECT_FALSE(go->isHideable()) << "menus never hide it";

    int32 category = manager->getCategoryIndex("Plug");
    ASSERT_GE(category, 0);
    // Categories are matched with case, so "plug" does not find "Plug".
    EXPECT_EQ(manager->getCategoryIndex("plug"), -1);
    const char* text = "untouched";
    // Valid indices run from 0 to countCategories() - 1. Both neighbours of that range are refused
    // and leave the caller's pointer as it was.
    EXPECT_EQ(manager->getCategoryName(-1, &text), IActionManager::kInvalidArgument);
    EXPECT_EQ(manager->getCategoryName(manager->countCategories(), &text),
              IActionManager::kInvalidArgument);
    EXPECT_STREQ(text, "untouched");
    EXPECT_EQ(manager->getCategoryName(category, nullptr), IActionManager::kInvalidArgument);
    EXPECT_EQ(manager->getCategoryName(category, &text), IActionManager::kDone);
    EXPECT_STREQ(text, "Plug");
    // No title was given at registration, so the title asked for here is the name itself.
    EXPECT_EQ(manager->getCategoryTitle(category, &text), IActionManager::kDone);
    EXPECT_STREQ(text, "Plug");
    EXPECT_EQ(manager->countCommands(category), 2);
    // Failures differ by call: countCommands answers a bad category with -1, while getCommandIndex
    // answers it with kInvalidArgument and keeps -1 for a name it cannot find.
    EXPECT_EQ(manager->countCommands(-1), -1);
    EXPECT_EQ(manager->getCommandIndex(category, "Stop"), 1);
    EXPECT_EQ(manager->getCommandIndex(category, "None"), -1);
    EXPECT_EQ(manager->getCommandIndex(-1, "Stop"), IActionManager::kInvalidArgument);
    EXPECT_EQ(manager->getCommandName(category, 1, &text), IActionManager::kDone);
    EXPECT_STREQ(text, "Stop");
    EXPECT_EQ(manager->getCommandTitle(category, 1, &text), IActionManager::kDone);
    EXPECT_STREQ(text, "Stop");
    // With "Go" at 0 and "Stop" at 1, index 2 is the first one past the end.
    EXPECT_EQ(manager->getCommandName(category, 2, &text), IActionManager::kInvalidArgument);
    const char16* title = nullptr;
    EXPECT_EQ(manager->getCommandTitle16(category, 0, &title), IActionManager::kDone);
    EXPECT_EQ(std::u16string(title), u"Go");
    EXPECT_EQ(manager->getCategoryTitle16(category, &title), IActionManager::kDone);
    EXPECT_EQ(manager->getCategoryTitle16(99, &title), IActionManager::kInvalidArgument);

    EXPECT_EQ(manager->removeCommandByName("Plug", "Stop"), IActionManager::kDone);
    EXPECT_EQ(manager->countCommands(category), 1);
    // The registry is global, so "Plug" has to go or its remaining command "Go" would still be
    // there for later tests.
    GCommandManager::instance()->removeCategory("Plug");
}

TEST(ActionManager, ExecutesThroughExternalHandlersAndReportsTheLastCommand) {
    IActionManager2* manager = face();
    // The last command is global too and may stem from an earlier test; assigning an empty
    // GCommand makes the next check independent of test order.
    GCommandManager::getLastCommand().assignFrom(GCommand());
    const char* category = nullptr;
    const char* name = nullptr;
    EXPECT_EQ(manager->getLastCommand(&category, &name), IActionManager::kNotDone)
        << "nothing fired yet";

    ExternalHandler handler;
    EXPECT_EQ(manager->executeCommand("Edit", "Copy"), IActionManager::kNotDone)
        << "nobody handles it";
    EXPECT_EQ(manager->addActionHandler(&handler), IActionManager::kDone);
    // Adding the same handler again is not merged with the first: two wrappers exist, and 1 + 2
    // gives the 3 references checked below.
    EXPECT_EQ(manager->addActionHandler(&handler), IActionManager::kDone);
    EXPECT_EQ(handler.references, 3) << "each wrapper holds one";

    EXPECT_EQ(manager->executeCommand("Plug", "Go"), IActionManager::kDone) << "unregistered";
    EXPECT_EQ(manager->canExecuteCommand("Plug", "Go"), IActionManager::kDone);
    handler.answer = 4;
    EXPECT_EQ(manager->executeCommand("Plug", "Go"), IActionManager::kNotImplemented);
    EXPECT_EQ(manager->canExecuteCommand("Plug", "Go"), IActionManager::kNotDone);
    handler.answer = 7;
    EXPECT_EQ(manager->executeCommand("Plug", "Go"), IActionManager::kNotDone)
        << "not its own: both wrappers asked, then the application";
    // The answers 0 and 4 each leave one "do" and one "test", as the first wrapper settles them.
    // The answer 7 leaves "do Go" twice, once for each wrapper.
    EXPECT_EQ(handler.calls,
              (std::vector<std::string>{"do Go", "test Go", "do Go", "test Go", "do Go", "do Go"}));
    // Both out pointers are required; one null is enough for a refusal.
    EXPECT_EQ(manager->getLastCommand(&category, nullptr), IActionManager::kInvalidArgument);
    ASSERT_EQ(manager->getLastCommand(&category, &name), IActionManager::kDone);
    EXPECT_STREQ(category, "Plug");
    EXPECT_STREQ(name, "Go");

    GCommand* idle = GCommandManager::instance()->registerCommand("Plug", "Idle");
    idle->setFlags(GCommand::kHideable);
    // The handler still answers 7, so nobody takes the command. This registered, hideable command
    // then yields kNotImplemented, where the unregistered "Go" gave kNotDone.
    EXPECT_EQ(manager->executeCommand("Plug", "Idle"), IActionManager::kNotImplemented);

    // Editors: only a handler with the editor interface takes the action.
    handler.calls.clear();
    Held<GAction> action(new GAction("Plug", "Go"));
    FMessage message("Interpret");
    // The message only borrows the action; Held keeps it alive for both calls.
    message.setObject("Action", action.get(), FMessage::kBorrow);
    // With editor off, getInterface gives no editor interface, so the handler is passed over and
    // calls stays empty.
    EXPECT_FALSE(GCommandManager::instance()->interpretInEditor(nullptr, message));
    handler.editor = true;
    handler.answer = 0;
    EXPECT_TRUE(GCommandManager::instance()->interpretInEditor(nullptr, message));
    // The editor interface is asked first, and its 0 lets interpret follow. The second wrapper is
    // not asked once the first has taken the action.
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"editor Go", "do Go"}));
    EXPECT_EQ(handler.references, 3) << "the editor interface was given back";

    EXPECT_EQ(manager->removeActionHandler(&handler), IActionManager::kDone);
    EXPECT_EQ(manager->removeActionHandler(&handler), IActionManager::kDone);
    // Each removal takes away one wrapper and its reference, so the third finds none and the count
    // is back at 1.
    EXPECT_EQ(manager->removeActionHandler(&handler), IActionManager::kNotDone);
    EXPECT_EQ(handler.references, 1);
    GCommandManager::instance()->removeCategory("Plug");
}

TEST(ActionManagerThreaded, AWorkerThreadsCommandRunsOnTheMainThread) {
    IActionManager2* manager = face();
    ExternalHandler handler;
    manager->addActionHandler(&handler);
    // One command is registered and one is not, to show that both kinds travel from the worker to
    // the main thread.
    manager->addCommandByName("Plug", "Registered");

    int32 answers[2] = {-9, -9};
    std::thread worker([&] {
        answers[0] = manager->executeCommand("Plug", "Unregistered");
        answers[1] = manager->executeCommand("Plug", "Registered");
    });
    // After the join the worker has finished, so answers and calls can be read without a lock.
    worker.join();
    // On a worker, kDone means that the command was accepted for later delivery, not that a
    // handler has run it.
    EXPECT_EQ(answers[0], IActionManager::kDone);
    EXPECT_EQ(answers[1], IActionManager::kDone);
    EXPECT_TRUE(handler.calls.empty()) << "nothing runs on the worker";
    // Delivers the posted commands on the calling thread, in the order in which the worker sent
    // them.
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"do Unregistered", "do Registered"}));
    for (pthread_t thread : handler.threads) EXPECT_TRUE(pthread_equal(thread, pthread_self()));

    handler.calls.clear();
    std::thread second([&] { manager->executeCommand("Plug", "Registered"); });
    // Joining first makes sure that the command is already waiting when it is removed on the next
    // line.
    second.join();
    manager->removeCommandByName("Plug", "Registered");
    FMessenger::instance()->dispatchPosted();
    EXPECT_TRUE(handler.calls.empty()) << "a command removed before delivery does not fire";

    // The handler lives on this stack frame, so the manager must let go of it before the test
    // returns.
    manager->removeActionHandler(&handler);
    GCommandManager::instance()->removeCategory("Plug");
}
