// RecordingApplicationHooks: stands in for the application object where the
// components tell it of their progress. While it lives it holds the hooks and
// records every start-up status text (null read as empty) and the name of
// every component the registry says it added; it puts the hooks it found back
// when it goes.
#pragma once

#include <string>
#include <vector>

#include "components/fapplicationhooks.h"
#include "components/fcomponentdescription.h"

namespace KestrovanTest {

class RecordingApplicationHooks {
public:
    RecordingApplicationHooks()
        : previous(current),
          previousStatus(Kestrovan::FApplicationHooks::showStartupStatus),
          previousAdded(Kestrovan::FApplicationHooks::componentAdded) {
        current = this;
        Kestrovan::FApplicationHooks::showStartupStatus = [](const char16_t* text) {
            current->statusTexts.push_back(text ? text : u"");
        };
        Kestrovan::FApplicationHooks::componentAdded =
            [](Kestrovan::FComponentDescription* description) {
                current->added.push_back(description->getName8());
            };
    }
    ~RecordingApplicationHooks() {
        current = previous;
        Kestrovan::FApplicationHooks::showStartupStatus = previousStatus;
        Kestrovan::FApplicationHooks::componentAdded = previousAdded;
    }
    RecordingApplicationHooks(const RecordingApplicationHooks&) = delete;
    RecordingApplicationHooks& operator=(const RecordingApplicationHooks&) = delete;

    std::vector<std::u16string> statusTexts;
    std::vector<std::string> added;

private:
    inline static RecordingApplicationHooks* current = nullptr;
    RecordingApplicationHooks* previous;
    Kestrovan::FApplicationHooks::ShowStartupStatus previousStatus;
    Kestrovan::FApplicationHooks::ComponentAdded previousAdded;
};

}  // namespace KestrovanTest
