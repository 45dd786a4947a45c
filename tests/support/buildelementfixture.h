// BuildElement: builds the first view element of a template "T" into a
// parent of its own, with a controller that records the value names it is
// asked for and can drop or replace the views it is shown.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/controls/ucheckbox.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/nodesupport.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/views/uview.h"
#include "support/wizardtestkit.h"

namespace KestrovanTest {

// The first view element below the node, depth first.
inline Kestrovan::FTagNode* firstViewElement(Kestrovan::FTagNode* node) {
    for (int32 i = 0; i < node->getChildCount(); i++) {
        Kestrovan::FTagNode* child = node->getChild(i);
        if (child->isTag(Kestrovan::FTagNode::kView))
            return child;
        if (Kestrovan::FTagNode* found = firstViewElement(child))
            return found;
    }
    return nullptr;
}

// A controller that also records the value names it was asked for and can
// drop or replace the views it is shown.
class RecordingController : public ScriptedController {
public:
    Kestrovan::UValue* getValue(const char* name) override {
        asked.emplace_back(name ? name : "");
        return ScriptedController::getValue(name);
    }
    Kestrovan::UView* viewCreated(Kestrovan::UView* view, Kestrovan::FTagNode* element) override {
        ScriptedController::viewCreated(view, element);
        if (drop)
            return nullptr;
        if (replacement) {
            view->dropReference();
            Kestrovan::UView* other = replacement;
            replacement = nullptr;
            return other;
        }
        return view;
    }
    std::vector<std::string> asked;
    bool drop = false;
    Kestrovan::UView* replacement = nullptr;
};

// Builds the first view element of a template "T" made of the body, into a
// parent of its own.
class BuildElement : public ::testing::Test {
protected:
    BuildElement() { Kestrovan::UCheckBoxBase::registerSchemeControls(); }
    ~BuildElement() override { parent->dropReference(); }

    Kestrovan::UView* build(const std::string& body, Kestrovan::IController* with = nullptr) {
        wizard = std::make_unique<Kestrovan::UIWizard>();
        wizard->addDescription(
            ("<skin><templates><template name=\"T\">" + body + "</template></templates></skin>")
                .c_str());
        Kestrovan::FTagNode* found = wizard->getDescription()->findTemplate("T");
        node = found ? firstViewElement(found) : nullptr;
        if (!node)
            return nullptr;
        return wizard->buildView(parent, node, with ? with : &controller);
    }

    MainScheme scheme;
    RecordingController controller;
    std::unique_ptr<Kestrovan::UIWizard> wizard;
    Kestrovan::FTagNode* node = nullptr;
    Kestrovan::UView* parent = new Kestrovan::UView(Kestrovan::URect(0, 0, 600, 600), nullptr);
};

}  // namespace KestrovanTest
