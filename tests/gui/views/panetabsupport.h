// What the tests of the views with panes under tabs (the tab view and the
// multi-pane view) share: an open window's stand-in with a scheme of its
// own, titles that measure 10 pixels per character, a pane that records the
// messages it gets, and a port that measures 6 pixels per character as it
// records.
#pragma once

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "gui/views/uscheme.h"
#include "gui/views/uview.h"
#include "support/recordingdrawport.h"

namespace KestrovanTest {

// The tabs are laid out only inside an open window.
class OpenHost : public Kestrovan::UView {
public:
    OpenHost() : UView(Kestrovan::URect(0, 0, 800, 400), nullptr) {
        scheme.initColors();
        scheme.initFonts();
    }
    bool isWindowOpen() override { return true; }
    Kestrovan::UScheme* getScheme() override { return &scheme; }
    Kestrovan::UScheme scheme;
};

template <class Tabs>
class MeasuredTitles : public Tabs {
public:
    using Tabs::Tabs;
    int32 measureTitle(const char16* text, const Kestrovan::UFont&) override {
        return text ? int32(std::char_traits<char16>::length(text)) * 10 : 0;
    }
};

// "ID Index onAttach", and " view" when the message names this pane.
class RecordingPane : public Kestrovan::UView {
public:
    explicit RecordingPane(const char* title, int32 width = 10, int32 height = 10)
        : UView(Kestrovan::URect(0, 0, width, height), title) {}
    int32 handleMessage(Kestrovan::FMessage& message) override {
        heard.push_back(std::string(message.getID()) + " " +
                        std::to_string(message.getInt("Index")) + " " +
                        std::to_string(message.getInt("onAttach")) +
                        (message.getObject("View") == this ? " view" : ""));
        return 1;
    }
    std::vector<std::string> heard;
};

class MeasuringPort : public RecordingDrawPort {
public:
    using RecordingDrawPort::RecordingDrawPort;
    int32 getStringWidth(const char16* text) override { return 6 * int32(utf8(text).size()); }
};

}  // namespace KestrovanTest
