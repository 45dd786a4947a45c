// A plug-in's controller and parameter as a plug-in hands them to the
// framework: plain interface implementations with their own counts.
#pragma once

#include <map>
#include <string>

#include "base/variantvalue.h"
#include "containers/fattributes.h"
#include "frame/mac/plugin/iplugcontroller.h"
#include "gui/values/ivalue.h"

// An integer parameter with a range, counting its sets and observers.
class TestPlugParameter : public Kestrovan::IParameter, public Kestrovan::IPlugParameterObservers {
public:
    TestPlugParameter(int32 value, int32 min, int32 max) : value(value), min(min), max(max) {}
    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override {
        // FUnknown is answered with the IParameter face, so repeated queries for it give the same
        // pointer.
        if (iid == Kestrovan::FUnknown::iid || iid == Kestrovan::IParameter::iid) {
            addReference();
            *obj = static_cast<Kestrovan::IParameter*>(this);
            return Kestrovan::kResultOk;
        }
        // The cast matters because obj is untyped: the two bases lie at different addresses, and
        // the caller will use the pointer as exactly the interface it asked for.
        if (iid == Kestrovan::IPlugParameterObservers::iid) {
            addReference();
            *obj = static_cast<Kestrovan::IPlugParameterObservers*>(this);
            return Kestrovan::kResultOk;
        }
        *obj = nullptr;
        return Kestrovan::kNoInterface;
    }
    int32 addReference() override { return ++references; }
    // Never deletes; the test owns the parameter and can read the count to check that references
    // balance.
    int32 dropReference() override { return --references; }
    void getString(char16* buffer) override {
        std::string text = std::to_string(value) + " steps";
        size_t i = 0;
        // Stops one short of kStringSize to leave room for the closing zero. A value of 12 gives
        // "12 steps".
        for (; i < text.size() && i < kStringSize - 1; i++)
            buffer[i] = char16(text[i]);
        buffer[i] = 0;
    }
    // Reads leading digits only, so "12 steps" from getString comes back as 12: first 1, then 1 *
    // 10 + 2. A text that starts with anything else, a minus sign included, gives 0. Neither the
    // count of sets nor the observer hears of it.
    void setString(const char16* text) override {
        value = 0;
        for (; *text >= u'0' && *text <= u'9'; text++)
            value = value * 10 + (*text - u'0');
    }
    int32 getIntValue() override { return value; }
    // The value is stored before the observer is called, so an observer reading it back sees the
    // new one. Setting the same value again still counts and notifies, and the range is not
    // applied.
    void setIntValue(int32 v) override {
        value = v;
        sets++;
        if (observer)
            observer->parameterChanged();
    }
    int32 getIntMin() override { return min; }
    int32 getIntMax() override { return max; }
    void setTarget(Kestrovan::FUnknown*, int32) override {}
    // Holds one observer, without a reference: a second one replaces the first, and an observer
    // must be removed before it goes.
    int32 addObserver(Kestrovan::IPlugController* o) override {
        observer = o;
        return 0;
    }
    int32 removeObserver(Kestrovan::IPlugController* o) override {
        // Removing an observer that was already replaced leaves the present one in place.
        if (observer == o)
            observer = nullptr;
        return 0;
    }

    int32 value, min, max;
    int32 sets = 0;
    int32 references = 1;
    Kestrovan::IPlugController* observer = nullptr;
};

// A plug-in controller with named parameters, conditions, sub-controllers,
// commands, apply and a stored state ("Level" in its attributes).
class TestPlugController : public Kestrovan::IPlugController,
                           public Kestrovan::IPlugConditionTester,
                           public Kestrovan::IPlugSubControllers,
                           public Kestrovan::IPlugCommandInterpreter,
                           public Kestrovan::IPlugApplyTarget,
                           public Kestrovan::IObjectPersistence {
public:
    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override {
        using namespace Kestrovan;
        // Stays null when nothing matches, so obj is written in both cases and a reference is
        // added only on success.
        void* face = nullptr;
        if (iid == FUnknown::iid || iid == IPlugController::iid)
            face = static_cast<IPlugController*>(this);
        else if (iid == IPlugConditionTester::iid)
            face = static_cast<IPlugConditionTester*>(this);
        else if (iid == IPlugSubControllers::iid)
            face = static_cast<IPlugSubControllers*>(this);
        else if (iid == IPlugCommandInterpreter::iid)
            face = static_cast<IPlugCommandInterpreter*>(this);
        else if (iid == IPlugApplyTarget::iid)
            face = static_cast<IPlugApplyTarget*>(this);
        else if (iid == IObjectPersistence::iid && persistent)
            face = static_cast<IObjectPersistence*>(this);
        *obj = face;
        if (!face)
            return kNoInterface;
        addReference();
        return kResultOk;
    }
    int32 addReference() override { return ++references; }
    int32 dropReference() override { return --references; }

    // Answers 0 when found and 1 when not, and lends the pointer without adding a reference. A
    // name mapped to null counts as not found.
    int32 getPlugParameter(const char* name, Kestrovan::FUnknown** parameter) override {
        auto found = parameters.find(name);
        *parameter = found == parameters.end() ? nullptr : found->second;
        return *parameter ? 0 : 1;
    }
    int32 parameterChanged() override { return 0; }
    // Here 0 means the condition holds, which is so for "hasScreen" alone.
    int32 testCondition(const char* name) override { return std::string(name) == "hasScreen" ? 0 : 1; }
    int32 getSubController(const char* name, Kestrovan::IPlugController** controller) override {
        auto found = subs.find(name);
        *controller = found == subs.end() ? nullptr : found->second;
        return *controller ? 0 : 1;
    }
    // Records the command before answering, so refused ones and mere checks replace lastCommand
    // too. Checking "Known" in category "Edit" records "Edit/Known?" and answers 0; "Locked"
    // answers 4 and other names 1.
    int32 interpretCommand(const char* category, const char* name, bool checkOnly) override {
        lastCommand = std::string(category) + "/" + name + (checkOnly ? "?" : "");
        return std::string(name) == "Locked" ? 4 : std::string(name) == "Known" ? 0 : 1;
    }
    int32 apply() override { return applyAnswer; }
    int32 getClassID(Kestrovan::FUID* id) override {
        *id = Kestrovan::FUID{1, 2, 3, 4};
        return 0;
    }
    int32 saveState(Kestrovan::IAttributes* attributes) override {
        Kestrovan::VariantValue v;
        v.setInt(level);
        return attributes->set("Level", v) == 0 ? 0 : 1;
    }
    // Reads what saveState stored under "Level". When the attributes lack it, the answer is 1 and
    // the level stays as it was.
    int32 loadState(Kestrovan::IAttributes* attributes) override {
        Kestrovan::VariantValue v;
        if (attributes->get("Level", v) != 0)
            return 1;
        level = int32(v.intValue);
        return 0;
    }

    // Both maps hold plain pointers that the controller never releases, so the test must keep the
    // objects alive while they can be asked for.
    std::map<std::string, Kestrovan::FUnknown*> parameters;
    std::map<std::string, Kestrovan::IPlugController*> subs;
    std::string lastCommand;
    int32 applyAnswer = 0;
    int32 level = 0;
    // When false, getInterface denies IObjectPersistence, which makes this a controller without a
    // stored state.
    bool persistent = true;
    int32 references = 1;
};
