// Doubles of the editing layer: a viewer that records the messages and
// updates it gets and answers messages as scripted, and a tool that counts
// its clones and can declare selection kinds and a cross-hair wish.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "components/fmessage.h"
#include "edit/viewers/gtool.h"
#include "edit/viewers/gviewer.h"

namespace KestrovanTest {

class RecordingViewer : public Kestrovan::GViewer {
public:
    explicit RecordingViewer(int32_t answer = 0, bool focus = true)
        : GViewer(Kestrovan::URect(0, 0, 100, 100), "viewer"), answer(answer) {
        setWantsFocus(focus);
    }
    int32_t handleMessage(Kestrovan::FMessage& message) override {
        messages.emplace_back(message.getMessageID());
        return answer;
    }
    void objectUpdated(Kestrovan::CmObject* changed, int32_t message) override {
        updates.push_back({changed, message});
    }

    struct Update {
        Kestrovan::CmObject* object;
        int32_t message;
    };
    int32_t answer;
    std::vector<std::string> messages;
    std::vector<Update> updates;
};

class CountingTool : public Kestrovan::GTool {
public:
    explicit CountingTool(int32_t kinds = 0, bool crossHair = false)
        : kinds(kinds), crossHair(crossHair) {}
    int32_t getSelectionKinds() const override { return kinds; }
    bool wantsCrossHair() const override { return crossHair; }
    CountingTool* clone() const override {
        clones++;
        auto* copy = new CountingTool(kinds, crossHair);
        copy->original = this;
        return copy;
    }

    int32_t kinds;
    bool crossHair;
    const CountingTool* original = nullptr;
    mutable int clones = 0;
};

}  // namespace KestrovanTest
