// RecordingBrowser: the process's URL and mail opener that keeps the ID of
// every message delivered to it before handling it as the opener does.
#pragma once

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "gui/controls/ghtmlbrowser.h"

namespace KestrovanTest {

class RecordingBrowser : public Kestrovan::GHTMLBrowser {
public:
    RecordingBrowser() : GHTMLBrowser(0) {}

    int32 handleMessage(Kestrovan::FMessage& message) override {
        requests.emplace_back(message.getMessageID());
        return GHTMLBrowser::handleMessage(message);
    }

    std::vector<std::string> requests;
};

}  // namespace KestrovanTest
