// The cross-hair preference installed into the preference manager.
#include "gui/controls/ucrosshairpreference.h"

#include <gtest/gtest.h>

#include "components/fmessage.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/commands/gpreference.h"
#include "edit/preferences/gpreferencemanager.h"
#include "gui/views/ucrosshaircursor.h"
#include "support/crosshairpreferencefixture.h"

using namespace Kestrovan;
using KestrovanTest::CrossHairPreferenceTest;

TEST_F(CrossHairPreferenceTest, InstallRegistersTheCommandAndTheManagerKeepsAWorkingHandler) {
    GCommandManager* commands = GCommandManager::instance();
    ASSERT_NE(commands, nullptr);
    GPreferenceManager manager;
    GPreferenceManager::setInstance(&manager);
    const char16* path[] = {u"Editing", u"Cursor", nullptr};
    UCrossHairPreference::install(path);
    GPreferenceManager::setInstance(nullptr);
    EXPECT_NE(commands->findCommand(UCrossHairPreference::kCommandCategory,
                                    UCrossHairPreference::kCommandName),
              nullptr);
    const char16* at[] = {u"Editing", u"Cursor", u"Cross Hair Cursor", nullptr};
    CmObject* installed = manager.findPreference(at);
    ASSERT_NE(installed, nullptr);
    EXPECT_TRUE(installed->isOfClass("UCrossHairPreference", true));
    // A page of its own, not a value leaf.
    EXPECT_FALSE(static_cast<GPreference*>(installed)->hasValue());

    // Fired through the command manager's handlers.
    FMessage message("Interpret");
    message.setObject(
        "Action",
        new GAction(UCrossHairPreference::kCommandCategory, UCrossHairPreference::kCommandName),
        FMessage::kOwn);
    EXPECT_NE(commands->dispatchToHandlers(message), 0);
    EXPECT_FALSE(UCrossHairCursor::isEnabled());
    // The manager's end releases it, which leaves the handlers.
}
