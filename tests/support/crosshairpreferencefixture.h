// CrossHairPreferenceTest: a fresh cross-hair preference for each test, with
// the cursor settings at their defaults and no colour dialog or template
// builder left behind.
#pragma once

#include <gtest/gtest.h>

#include "components/fmessage.h"
#include "edit/commands/gaction.h"
#include "gui/controls/ucrosshairpreference.h"
#include "gui/core/ucolorselectorface.h"
#include "gui/core/utemplateviewbuilder.h"
#include "gui/views/ucrosshaircursor.h"

namespace KestrovanTest {

class CrossHairPreferenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Kestrovan::UCrossHairCursor::settings() = Kestrovan::UCrossHairCursor::defaultSettings();
        // No dialog runs unless a test scripts one.
        savedDialog = Kestrovan::ColorSelectorFace::runDialog;
        Kestrovan::ColorSelectorFace::runDialog = nullptr;
    }
    void TearDown() override {
        preference->dropReference();
        Kestrovan::UCrossHairCursor::settings() = Kestrovan::UCrossHairCursor::defaultSettings();
        Kestrovan::ColorSelectorFace::runDialog = savedDialog;
        Kestrovan::UTemplateViewBuilder::createView = savedBuilder;
    }
    int32 send(const char* id, const char* category, const char* name) {
        Kestrovan::FMessage message(id);
        auto* action = new Kestrovan::GAction(category, name);
        message.setObject("Action", action, Kestrovan::FMessage::kOwn);
        return preference->handleMessage(message);
    }

    Kestrovan::UCrossHairPreference* preference = new Kestrovan::UCrossHairPreference;
    Kestrovan::UTemplateViewBuilder::CreateView savedBuilder =
        Kestrovan::UTemplateViewBuilder::createView;
    void (*savedDialog)(Kestrovan::UColorSelector&) = nullptr;
};

}  // namespace KestrovanTest
