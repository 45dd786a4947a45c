// What the view builder's tests build with: a root view that records what
// the builder hands to it (installed as the builder's root-view maker, which
// the installer puts back), plain views that stand for an element, and a
// controller whose conditions, sub-controllers, values and own views a test
// sets and which records the views it is shown.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "components/fmessage.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ubrush.h"
#include "gui/values/fcontroller.h"
#include "gui/views/uview.h"

namespace KestrovanTest {

// The root view of a built template, remembering what the builder set.
class RecordingRootView : public Kestrovan::UView, public Kestrovan::ITemplateView {
    FCLASS(RecordingRootView, UView)

public:
    RecordingRootView(const Kestrovan::URect& frame, const char16* title) : UView(frame, nullptr) {
        UView::setTitle(title);
    }
    ~RecordingRootView() override {
        if (controller)
            controller->dropReference();
    }
    UView* asTemplateView() override { return this; }
    void setName(const char* text) override { name = text ? text : ""; }
    void trackFocusController() override { tracksFocus = true; }
    void setWindowStyle(uint32 style) override { windowStyle = style; }
    void setSizeLimits(const Kestrovan::URect& limits) override { sizeLimits = limits; }
    void setWindowOption(Kestrovan::UScheme* scheme) override {
        schemeSets++;
        windowScheme = scheme;
    }
    void setBackground(const Kestrovan::UBrush& brush) override {
        hasBackground = true;
        background = brush;
    }
    void setController(Kestrovan::IController* newController) override {
        if (newController)
            newController->addReference();
        if (controller)
            controller->dropReference();
        controller = newController;
    }

    std::string name;
    bool tracksFocus = false;
    uint32 windowStyle = 0;
    Kestrovan::URect sizeLimits;
    Kestrovan::UScheme* windowScheme = nullptr;
    int schemeSets = 0;
    bool hasBackground = false;
    Kestrovan::UBrush background;
    Kestrovan::IController* controller = nullptr;
};

// Installs the recording root view as the builder's root-view maker.
class ScopedRecordingRoots {
public:
    ScopedRecordingRoots() : previous(Kestrovan::UIWizard::baseViewMaker) {
        Kestrovan::UIWizard::baseViewMaker = [](const Kestrovan::URect& frame,
                                                const char16* title) -> Kestrovan::UView* {
            return new RecordingRootView(frame, title);
        };
    }
    ~ScopedRecordingRoots() { Kestrovan::UIWizard::baseViewMaker = previous; }
    ScopedRecordingRoots(const ScopedRecordingRoots&) = delete;
    ScopedRecordingRoots& operator=(const ScopedRecordingRoots&) = delete;

private:
    Kestrovan::UIWizard::BaseViewMaker previous;
};

// A plain view made for an element: it keeps the element's tag and name,
// with the element's frame.
class ElementView : public Kestrovan::UView {
    FCLASS(ElementView, UView)

public:
    ElementView(const Kestrovan::URect& frame, int32 tag, std::string name)
        : UView(frame, nullptr), tag(tag), elementName(std::move(name)) {}
    int32 tag;
    std::string elementName;
};

// A controller whose answers a test sets.
class ScriptedController : public Kestrovan::FController {
    FCLASS(ScriptedController, FController)

public:
    ~ScriptedController() override {
        for (auto& [name, value] : values) value->dropReference();
    }
    bool testCondition(const Kestrovan::ConstString& condition) override {
        conditionsAsked++;
        const char* text = condition.chars8();
        return text && conditions.count(text) != 0;
    }
    Kestrovan::IController* getController(const char* name) override {
        auto found = name ? subControllers.find(name) : subControllers.end();
        return found == subControllers.end() ? nullptr : found->second;
    }
    Kestrovan::UValue* getValue(const char* name) override {
        auto found = name ? values.find(name) : values.end();
        return found == values.end() ? nullptr : found->second;
    }
    Kestrovan::UView* createView(Kestrovan::FTagNode* element) override;
    Kestrovan::UView* viewCreated(Kestrovan::UView* view, Kestrovan::FTagNode* element) override {
        created.push_back(element ? element->getTagId() : -1);
        return view;
    }
    void viewBuilt(Kestrovan::UView* view, Kestrovan::FTagNode*) override { built.push_back(view); }
    int32 notify(Kestrovan::FMessage& message) override {
        heard.emplace_back(message.getID());
        return notifyAnswer;
    }
    // Takes over the caller's reference.
    void addValue(const char* name, Kestrovan::UValue* value) { values[name] = value; }

    std::map<std::string, int> conditions;
    std::map<std::string, Kestrovan::IController*> subControllers;
    std::map<std::string, Kestrovan::UValue*> values;
    // Names of 'view' elements the controller makes itself.
    std::map<std::string, int> ownViews;
    std::vector<int32> created;
    std::vector<Kestrovan::UView*> built;
    std::vector<std::string> heard;
    int32 notifyAnswer = 0;
    int64 conditionsAsked = 0;
};

}  // namespace KestrovanTest
