// A plug-in's editor built from the description text it supplies, its
// controls bound to its parameters by name.
#include "frame/mac/plugin/createpluginview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "appkit/nsoffscreenbackend.h"
#include "gui/views/uview.h"
#include "support/plugcontrollerdoubles.h"
#include "support/plugviewdoubles.h"

using namespace Kestrovan;

namespace {

// The plug-in double lives on the test's stack and hands out itself, so its reference calls answer
// a constant 1 and count nothing. What a caller keeps or forgets shows only on the controller and
// the parameter, which do count.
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
    // As the contract says: the controller with a reference for the caller.
    int32 getController(const char*, IPlugController** out) override {
        // Raises the controller's count from 1 to 2. The test expects 1 again after the view is
        // gone, so the caller has to drop this reference on success and on failure alike.
        controller.addReference();
        *out = &controller;
        return 0;
    }
    // Serves a two-step protocol: a call without a text buffer learns the length in bytes, and a
    // call with one gets the text. The length leaves out a terminating zero and none is copied, so
    // the caller has to go by the size.
    int32 getDescription(const char*, char* templateName, char* text, int32* size) override {
        if (templateName)
            std::strcpy(templateName, "Editor");
        if (size && !text)
            *size = int32(description.size());
        // Copies no more than the smaller of the caller's size and the text's length, so a short
        // buffer gets a cut text.
        if (text && size)
            std::memcpy(text, description.data(), size_t(std::min<size_t>(size_t(*size), description.size())));
        return 0;
    }
    // The template's name has to match the one getDescription hands out, and the checkbox's name
    // has to match the key under which the test registers its parameter. Changing one alone breaks
    // the binding.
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
    // The test itself accounts for one reference, so anything above that is held on behalf of the
    // view.
    EXPECT_GT(level.references, 1);
    // Dropping the last reference to the view has to take the checkbox and its value along, which
    // brings the parameter's count back to 1.
    view->dropReference();
    EXPECT_EQ(level.references, 1);
    EXPECT_EQ(plug.controller.references, 1) << "the controller handed over is released";

    // A text that describes nothing builds nothing, and keeps no controller.
    plug.description = "<skin><templates/></skin>";
    EXPECT_EQ(createPlugInView(static_cast<IPlugGuiProvider*>(&plug), "main", nullptr), nullptr);
    plug.description = "not a description";
    EXPECT_EQ(createPlugInView(static_cast<IPlugGuiProvider*>(&plug), "main", nullptr), nullptr);
    EXPECT_EQ(plug.controller.references, 1);

    // An object that is no plug-in at all is refused with null as well.
    CmObject plain;
    EXPECT_EQ(createPlugInView(&plain, "main", nullptr), nullptr);
    // The backend is a local object, so it is unset before it goes out of scope.
    NSSetWindowBackend(nullptr);
}

}  // namespace

// A plug-in that hands over an older view object instead of a description.
class OlderViewPlug : public IPlugViewProviderObsolete {
public:
    int32 getInterface(const FUID& iid, void** obj) override {
        if (iid == FUnknown::iid || iid == IPlugViewProviderObsolete::iid) {
            // Unlike the describing double, this one counts: the interface handed out carries a
            // reference, and the final check for 1 shows that the caller gave it back.
            addReference();
            *obj = static_cast<IPlugViewProviderObsolete*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    int32 addReference() override { return ++references; }
    int32 dropReference() override { return --references; }
    // The rectangle is written even when the answer reports failure, so a caller has to look at
    // the answer and not at the rectangle.
    int32 getViewRect(const char*, PlugRect* out) override {
        *out = rect;
        return rectAnswer;
    }
    int32 createView(const char*, const PlugRect&, IPlugViewObsolete** out) override {
        // The reference is for the caller. The view is a member of the plug-in and has to outlive
        // whatever hosts it.
        view.addReference();
        *out = &view;
        return 0;
    }
    int32 references = 1;
    PlugRect rect{10, 20, 130, 80};
    int32 rectAnswer = 0;
    TestPlugViewObsolete view;
};

TEST(CreatePlugInViewTest, AnOlderPlugInsViewSitsInABaseViewOfItsRectangle) {
    OlderViewPlug plug;
    UView* view = createPlugInView(&plug, "Editor", nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isOfClass("UBaseView", true));
    EXPECT_EQ(view->getFrame(), URect(10, 20, 130, 80));
    ASSERT_EQ(view->getChildCount(), 1);
    UView* hosted = view->getFirstChild();
    EXPECT_STREQ(hosted->getClassName(), "UPlugViewObsolete");
    // The hosted view's frame is relative to the base view: 130 - 10 gives a width of 120, and 80
    // - 20 a height of 60.
    EXPECT_EQ(hosted->getFrame(), URect(0, 0, 120, 60));
    view->dropReference();
    EXPECT_EQ(plug.view.references, 1);
    EXPECT_EQ(plug.references, 1);

    // A rectangle wider than the coordinates: the plug-in's view stops at
    // their end.
    plug.rect = PlugRect{INT32_MIN, -5, INT32_MAX, 5};
    view = createPlugInView(&plug, "Editor", nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getFrame(), URect(INT32_MIN, -5, INT32_MAX, 5));
    // The true width, INT32_MAX - INT32_MIN, is 4294967295 and does not fit an int32, so it is
    // held at INT32_MAX. The height is 5 - (-5) = 10.
    EXPECT_EQ(view->getFirstChild()->getFrame(), URect(0, 0, INT32_MAX, 10));
    view->dropReference();

    // An answer other than 0 means there is no rectangle, and then no view is built.
    plug.rectAnswer = 1;
    EXPECT_EQ(createPlugInView(&plug, "Editor", nullptr), nullptr);
}
