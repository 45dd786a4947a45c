// RecordingActionTarget: an action target for the tests of actions and
// action processors. It edits one "object" (an integer key) of a shared
// model: do and redo mark it applied, undo marks it not applied, and each
// step is written to the model's log ("do A", "undo A", ...). A step can be
// made to fail, a do can leave nothing to undo, and it may name itself for
// the history. Two targets are the same target when they edit the same
// object.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "edit/commands/gaction.h"

namespace KestrovanTest {

struct ActionModel {
    std::map<std::string, int> applied;  // object name -> times applied
    std::vector<std::string> log;
};

class RecordingActionTarget : public Kestrovan::GActionTarget {
public:
    RecordingActionTarget(ActionModel& model, std::string object)
        : model(model), object(std::move(object)) {}

    bool doAction() override { return step("do", failDo, 1, nothingToUndo); }
    bool undoAction() override { return step("undo", failUndo, -1, false); }
    bool redoAction() override { return step("redo", failRedo, 1, false); }

    bool getDescription(Kestrovan::String& text) override {
        if (description.empty())
            return false;
        text.assignText8(description.c_str());
        return true;
    }
    bool isSameTarget(Kestrovan::IActionTarget* other) override {
        auto* same = dynamic_cast<RecordingActionTarget*>(other);
        return same && same->object == object;
    }

    const std::string& getObject() const { return object; }

    bool failDo = false;
    bool failUndo = false;
    bool failRedo = false;
    bool nothingToUndo = false;
    std::string description;

private:
    bool step(const char* what, bool fail, int change, bool leaveNothing) {
        model.log.push_back(std::string(what) + " " + object + (fail ? " failed" : ""));
        if (fail)
            return false;
        model.applied[object] += change;
        if (leaveNothing)
            setState(Kestrovan::ActionState::kNothingToUndo);
        return true;
    }

    ActionModel& model;
    std::string object;
};

// A new executed-ready action of targets on the named objects (one target
// each, in order); the caller holds the reference.
inline Kestrovan::GAction* newEditAction(ActionModel& model, std::vector<std::string> objects,
                                         const char* name = "Edit") {
    auto* action = new Kestrovan::GAction("Edit", name);
    for (const std::string& object : objects)
        action->addTarget(new RecordingActionTarget(model, object), false);
    return action;
}

// A filter that takes actions of one name, and targets of one object.
class NameFilter : public Kestrovan::CmObjectFilter {
public:
    explicit NameFilter(std::string name, std::string object = "")
        : name(std::move(name)), object(std::move(object)) {}
    bool accept(Kestrovan::CmObject* candidate) override {
        if (auto* action = dynamic_cast<Kestrovan::GAction*>(candidate))
            return !name.empty() && name == action->getName().chars8();
        if (auto* target = dynamic_cast<RecordingActionTarget*>(candidate))
            return !object.empty() && target->getObject() == object;
        return false;
    }

private:
    std::string name;
    std::string object;
};

}  // namespace KestrovanTest
