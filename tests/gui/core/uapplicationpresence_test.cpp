// The application's name and version text name the program in its presence
// on the network, and follow a later rename.
#include <gtest/gtest.h>

#include <string>

#include "base/fstring.h"
#include "storage/nmessenger.h"
#include "support/recordingapplication.h"

using namespace Kestrovan;

namespace {

// Watches the presence name of a network messenger while the application's name and version text
// change. The messenger is created before either is set, so the test shows that later changes
// reach an existing one. A helper turns the application's strings into UTF-16 for keeping.
std::u16string textOf(const String& text) {
    String copy(text);
    copy.widen(65001);
    return copy.chars16() ? copy.chars16() : u"";
}

}  // namespace

TEST(UApplicationPresence, TheNameAndVersionTextLeadThePresenceName) {
    KestrovanTest::RecordingApplication application;
    // These three texts are read before any change, because the end of the test puts them back.
    const std::u16string name = textOf(application.getApplicationName());
    const std::u16string version = textOf(application.getApplicationVersion());
    const std::u16string info = textOf(application.getApplicationInfoText());
    NMessenger::Settings settings;
    settings.hostName = "HOST";
    settings.addresses = {"192.0.2.1"};
    auto* messenger = new NMessenger(settings);

    application.setApplicationName(u"Pulse Tool");
    application.setApplicationStrings(u"2.0 beta", u"About");
    // Spaces inside a text become underscores, so "Pulse Tool" stays one field in the
    // space-separated name.
    EXPECT_EQ(messenger->getPresenceName(), "Pulse_Tool 2.0_beta 0 HOST 192.0.2.1");
    application.setApplicationName(u"Renamed Tool");
    EXPECT_EQ(messenger->getPresenceName(), "Renamed_Tool 2.0_beta 0 HOST 192.0.2.1");

    messenger->dropReference();
    application.setApplicationName(name.c_str());
    application.setApplicationStrings(version.c_str(), info.c_str());
}
