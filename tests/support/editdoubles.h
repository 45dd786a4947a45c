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

// A tool with a name and title of the test's choice; its clones keep them
// and its class name is the test's too (so that a collection of tools
// counts each named class once).
class NamedTool : public Kestrovan::GTool {
public:
    explicit NamedTool(std::string name = "Test Tool", const char* className = "NamedTool")
        : name(std::move(name)),
          className(className),
          title(Kestrovan::String(this->name.c_str())) {}
    const char16_t* getTitle() override { return title.chars16(); }
    const char* getName() override { return name.c_str(); }
    const char* getClassName() const override { return className; }
    bool isExactClass(const char* wanted) const override {
        return std::string(wanted ? wanted : "") == className;
    }
    bool isOfClass(const char* wanted, bool bases) const override {
        return isExactClass(wanted) || (bases && GTool::isOfClass(wanted, true));
    }
    NamedTool* clone() const override { return new NamedTool(*this); }

protected:
    NamedTool(const NamedTool& other)
        : GTool(other), name(other.name), className(other.className), title(other.title) {}

    std::string name;
    const char* className;
    Kestrovan::String title;
};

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

class CountingTool : public NamedTool {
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

namespace KestrovanTest {

// A manipulator whose run answers as told and records what happened to it
// in the shared log; it notes its deletion there too.
class ScriptedManipulator : public Kestrovan::GManipulator {
public:
    ScriptedManipulator(Kestrovan::GViewer* viewer, bool result, std::vector<std::string>& log)
        : GManipulator(viewer), result(result), log(log) {}
    ~ScriptedManipulator() override { log.push_back("deleted"); }
    bool manipulate() override {
        log.push_back("manipulate");
        return result;
    }
    bool result;
    std::vector<std::string>& log;
};

// A tool that makes scripted manipulators (or none) and records the
// interpretations left to it.
class ScriptedTool : public NamedTool {
public:
    ScriptedTool(std::vector<std::string>& log, bool makes = true, bool result = true)
        : log(log), makes(makes), result(result) {}
    Kestrovan::GManipulator* createManipulator(Kestrovan::GViewer* viewer,
                                               const Kestrovan::UPoint& point) override {
        log.push_back("tool creates at " + std::to_string(point.h) + "," + std::to_string(point.v));
        return makes ? new ScriptedManipulator(viewer, result, log) : nullptr;
    }
    bool interpretManipulation(Kestrovan::GManipulator*) override {
        log.push_back("tool interprets");
        return true;
    }
    bool wantsCrossHair() const override { return crossHair; }
    void mouseMoved(const Kestrovan::UPoint&, bool inside) override {
        log.push_back(inside ? "moved inside" : "moved outside");
    }
    ScriptedTool* clone() const override { return new ScriptedTool(log, makes, result); }

    std::vector<std::string>& log;
    bool makes;
    bool result;
    bool crossHair = false;
};

}  // namespace KestrovanTest
