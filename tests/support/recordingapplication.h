// RecordingApplication: an application object that records every start-up
// status text and every component the registry says it added; it is the
// process's application while it lives.
#pragma once

#include <string>
#include <vector>

#include "components/fcomponentdescription.h"
#include "gui/core/uapplication.h"

namespace KestrovanTest {

class RecordingApplication : public Kestrovan::UApplication {
public:
    RecordingApplication() : previous(Kestrovan::getApplication()) {
        Kestrovan::setApplication(this);
    }
    ~RecordingApplication() override { Kestrovan::setApplication(previous); }

    void showStartupStatus(const char16_t* text) override {
        UApplication::showStartupStatus(text);
        statusTexts.push_back(getStartupStatus());
    }
    void componentAdded(Kestrovan::FComponentDescription* description) override {
        added.push_back(description->getName8());
    }

    std::vector<std::u16string> statusTexts;
    std::vector<std::string> added;

private:
    Kestrovan::UApplication* previous;
};

}  // namespace KestrovanTest
