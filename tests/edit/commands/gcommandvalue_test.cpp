// Values bound to registered commands: the command value made by category
// and name, and the container's command value, whose edits fire the
// command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/commands/gcommandmanager.h"
#include "gui/values/ufurthervalues.h"
#include "gui/values/uvaluecontainer.h"
#include "support/recordingwindows.h"

using namespace Kestrovan;

// The command is registered in the shared manager first, because the value finds its target by
// category and name. Nothing removes it afterwards, so it stays registered for whatever runs later
// in the same process.
TEST(GCommandValue, TargetsTheRegisteredCommandOfItsCategoryAndName) {
    GCommandManager* manager = GCommandManager::instance();
    ASSERT_NE(manager, nullptr);
    GCommand* open = manager->registerCommand("Value Test", "Open");
    ASSERT_NE(open, nullptr);

    GCommandValue value("Value Test", "Open");
    EXPECT_EQ(value.getCommand(), open);
    EXPECT_EQ(value.getTarget(), open);
    EXPECT_EQ(value.getTag(), 0);

    // Both parts have to match. "Missing/Open" pairs a registered name with an unregistered
    // category, and the last two pairs pass null for one part; the target is null in all four
    // cases.
    for (auto [category, name] : {std::pair<const char*, const char*>{"Value Test", "Missing"},
                                  {"Missing", "Open"},
                                  {"Value Test", nullptr},
                                  {nullptr, "Open"}}) {
        GCommandValue unknown(category, name);
        EXPECT_EQ(unknown.getTarget(), nullptr)
            << (category ? category : "-") << "/" << (name ? name : "-");
    }
}

TEST(UValueContainer, ACommandValueFiresItsCommandWhenTurnedOn) {
    GCommandManager* manager = GCommandManager::instance();
    ASSERT_NE(manager, nullptr);
    GCommand* close = manager->registerCommand("Value Test", "Close");
    KestrovanTest::RecordingWindows windows;
    // The recording window answers 1 and logs what reaches it, so the firing shows up as text.
    windows.add(GCommandManager::kDocumentWindow, "document")->answer = 1;

    UValueContainer container;
    // The third argument is the name the container files the value under, separate from the
    // command name "Close".
    UValue* value = container.addCommandValue("Value Test", "Close", "close");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(container.getValue("close"), value);
    EXPECT_EQ(value->getTarget(), close);
    EXPECT_EQ(value->getTag(), 0);
    EXPECT_EQ(value->getMax(), 1) << "a plain on/off value";

    value->setValueAndPerform(1);
    EXPECT_EQ(windows.log, std::vector<std::string>{"document Interpret Value Test/Close"});

    // An unregistered command still yields a value that can be found by name; just its target is
    // null.
    UValue* orphan = container.addCommandValue("Value Test", "Missing", "missing");
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->getTarget(), nullptr);
    EXPECT_EQ(container.getValue("missing"), orphan);
}
