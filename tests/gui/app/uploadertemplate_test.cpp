// The uploader window's template built by the view builder for a controller
// that makes the two selector views itself: the base view with the
// template's title and window style, the seven texts and three buttons
// bound to their values by name, the frames, the status alternative, and no
// radio group (it is commented out).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gui/app/ubaseview.h"
#include "gui/controls/ualternateview.h"
#include "gui/controls/ucheckbox.h"
#include "gui/controls/utextbutton.h"
#include "gui/controls/utextdisplay.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/nodesupport.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/values/fcontroller.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/uframe.h"

using namespace Kestrovan;
using KestrovanTest::checkoutFile;
using KestrovanTest::MainScheme;

namespace {

// The uploader's controller as the builder sees it: the loader's texts and
// the buttons' values by name, plain views for the two selectors.
class FakeUploaderController : public FController {
    FCLASS(FakeUploaderController, FController)

public:
    // Seven text values start empty and four integer values run from 0 to 1. The names are the
    // ones the template looks up, so a name changed on one side alone leaves its view without the
    // value.
    FakeUploaderController() {
        for (const char* name : {"qortaCoreVersion", "qortaSoftwareVersion", "qortaHardwareVersion",
                                 "firmwareFileDate", "firmwareSoftwareVersion",
                                 "firmwareHardwareVersion", "firmwareUploadStatus"})
            values[name] = new UStringValue(u"");
        for (const char* name : {"firmwareUploadStatusVisible", "verifyPulsarbrick",
                                 "uploadPulsarbrickFirmware", "quit"})
            values[name] = new UIntValue(0, 1);
    }
    // Drops the reference each value was created with; a view that still holds a value keeps its
    // own.
    ~FakeUploaderController() override {
        for (auto& [name, value] : values) value->dropReference();
    }
    // A null name is turned into an empty one, because a std::string cannot be made from null. An
    // unknown name gives null, and a found value is returned without an added reference.
    UValue* getValue(const char* name) override {
        auto found = values.find(name ? name : "");
        return found == values.end() ? nullptr : found->second;
    }
    // Answering null leaves an element to the builder's own classes. The two selectors are
    // recorded in the order they are asked for.
    UView* createView(FTagNode* element) override {
        std::string name = KestrovanTest::text8(element->name);
        if (name != "midiPortSelector" && name != "pathSelector")
            return nullptr;
        made.push_back(name);
        return new UView(URect(0, 0, 350, 20), nullptr);
    }
    std::map<std::string, UValue*> values;
    std::vector<std::string> made;
};

// Puts a view before its children and keeps the children in order, so the buttons are later found
// in the order of the template.
void collect(UView* view, std::vector<UView*>& all) {
    all.push_back(view);
    for (int32 i = 0; i < view->getChildCount(); i++)
        collect(static_cast<UView*>(view->getChildList().at(i)), all);
}

TEST(UploaderTemplate, BuildsIntoTheBaseViewWithEveryFieldBound) {
    // The scheme and the scheme's controls are in place before the wizard builds any view.
    MainScheme scheme;
    UCheckBoxBase::registerSchemeControls();
    // Reads the template the application itself uses, so an edit to that file is tested here.
    std::string xml = checkoutFile("app/resources/pulsarbrickloadersetup.xml");
    ASSERT_FALSE(xml.empty());
    FakeUploaderController controller;
    UIWizard wizard;
    wizard.addDescription(xml.c_str());
    UView* view = wizard.createView("PulsarbrickLoaderSetup", &controller, nullptr);
    ASSERT_NE(view, nullptr);

    auto* root = dynamic_cast<UBaseView*>(view);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::u16string(root->getTitle()), u"Pulsarbrick Firmware Uploader");
    EXPECT_EQ(root->getWindowStyle(), 0xFDu);
    EXPECT_EQ(controller.made, (std::vector<std::string>{"midiPortSelector", "pathSelector"}));

    std::vector<UView*> all;
    collect(view, all);
    std::map<std::string, int> displays;
    std::vector<UTextButton*> buttons;
    int frames = 0;
    int alternatives = 0;
    for (UView* each : all) {
        if (auto* display = dynamic_cast<UTextDisplay*>(each)) {
            // Displays are matched by the value object they share with the controller. One bound
            // to none of these values is not counted, so plain texts do no harm.
            for (auto& [name, value] : controller.values)
                if (display->getValue() == value)
                    displays[name]++;
        } else if (auto* button = dynamic_cast<UTextButton*>(each)) {
            buttons.push_back(button);
        } else if (auto* alternative = dynamic_cast<UAlternateView*>(each)) {
            alternatives++;
            EXPECT_EQ(alternative->getValue(), controller.values["firmwareUploadStatusVisible"]);
        }
        // Stands outside the chain above, so a view is tested for being a frame whatever branch it
        // took.
        if (dynamic_cast<UFrame*>(each))
            frames++;
        EXPECT_FALSE(each->isOfClass("URadioGroup", true));
    }
    // Seven names with a count of 1 each mean that no text is left out and none is shown twice.
    EXPECT_EQ(displays.size(), 7u);
    for (auto& [name, count] : displays) EXPECT_EQ(count, 1) << name;
    ASSERT_EQ(buttons.size(), 3u);
    std::vector<UValue*> bound;
    for (UTextButton* button : buttons) bound.push_back(button->getValue());
    // Compared in order: verify, upload, quit.
    EXPECT_EQ(bound, (std::vector<UValue*>{controller.values["verifyPulsarbrick"],
                                           controller.values["uploadPulsarbrickFirmware"],
                                           controller.values["quit"]}));
    for (UTextButton* button : buttons) EXPECT_GT(button->getFrame().getWidth(), 0);
    // Two group frames, two separator lines and two invisible spacers.
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(alternatives, 1);
    EXPECT_GT(view->getFrame().getWidth(), 380);
    // The test owns the reference from createView(). root is the same object, so one drop is
    // enough.
    view->dropReference();
}

}  // namespace
