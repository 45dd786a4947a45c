// A plug-in's editor built from the description text it supplies, its
// controls bound to its parameters by name.
#include "frame/mac/createpluginview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "appkit/nsoffscreenbackend.h"
#include "gui/views/uview.h"
#include "support/plugcontrollerdoubles.h"

using namespace Kestrovan;

namespace {

class DescribingPlug : public IPlugGuiProvider {
public:
    int32 getInterface(const FUID& iid, void** obj) override {
        if (iid == FUnknown::iid || iid == IPlugGuiProvider::iid) {
            *obj = static_cast<IPlugGuiProvider*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
    int32 getController(const char*, IPlugController** out) override {
        *out = &controller;
        return 0;
    }
    int32 getDescription(const char*, char* templateName, char* text, int32* size) override {
        if (templateName)
            std::strcpy(templateName, "Editor");
        if (size && !text)
            *size = int32(description.size());
        if (text && size)
            std::memcpy(text, description.data(), size_t(std::min<size_t>(size_t(*size), description.size())));
        return 0;
    }
    std::string description =
        "<skin><templates><template name=\"Editor\" size=\"0,0,80,20\">"
        "<checkbox name=\"Level\" size=\"0,0,80,20\"/></template></templates></skin>";
    TestPlugController controller;
};

TEST(CreatePlugInViewTest, BuildsTheTemplateOverThePlugInsValues) {
    NSOffscreenBackend backend;
    NSSetWindowBackend(&backend);
    TestPlugParameter level{1, 0, 1};
    DescribingPlug plug;
    plug.controller.parameters["Level"] = static_cast<IParameter*>(&level);

    UView* view = createPlugInView(static_cast<IPlugGuiProvider*>(&plug), "main", nullptr);
    ASSERT_NE(view, nullptr);
    // The checkbox holds the plug-in value, which observes the parameter.
    EXPECT_NE(level.observer, nullptr);
    EXPECT_GT(level.references, 1);
    view->dropReference();
    EXPECT_EQ(level.references, 1);
    EXPECT_EQ(plug.controller.references, 1);

    CmObject plain;
    EXPECT_EQ(createPlugInView(&plain, "main", nullptr), nullptr);
    NSSetWindowBackend(nullptr);
}

}  // namespace
