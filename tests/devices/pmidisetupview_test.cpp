/*
 * These tests build a small device tree, open the setup view on a MIDI device and follow a choice
 * from the option menus to the view's port values and, once applied, to the stored device settings
 * and the device's own ports. Until "Apply" arrives a choice touches neither the settings nor the
 * device. The settings are kept under the device's name and outlive the view, which is why a test
 * that expects none gives its device another name.
 */
#include "devices/pmidisetupview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "containers/cmstring.h"
#include "devices/pmididevice.h"
#include "devices/pmidiport.h"
#include "devices/pportregistry.h"
#include "devices/pportvalue.h"
#include "devices/pstudio.h"
#include "gui/popups/uoptionmenu.h"
#include "support/devicesettings.h"
#include "support/fontconfigleaks.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// A missing setting yields "(none)", so it can be told from a stored "Not Connected".
std::string setting(const char* group, const char* key) {
    CmObject* stored = PStudio::getDeviceSetting(group, key);
    return stored ? static_cast<CmString*>(stored)->chars8() : "(none)";
}

std::string text(const char16* wide) {
    String copy(wide);
    return copy.chars8();
}

// The children are taken in their order in the view, so index 0 is the input menu and index 1 the
// output menu.
std::vector<UOptionMenu*> menusOf(UView* view) {
    std::vector<UOptionMenu*> menus;
    for (UView* child = view->getFirstChild(); child; child = view->getChildAfter(child))
        if (child->isOfClass("UOptionMenu", true))
            menus.push_back(static_cast<UOptionMenu*>(child));
    return menus;
}

// A MIDI device "Setup Test" with one input and one output, and a machine
// device (below a studio node) with two sources and two destinations.
class PMidiSetupViewTest : public ::testing::Test {
protected:
    // The device under test stays outside the studio; only the machine hangs below it.
    PMidiSetupViewTest() {
        studio->addChild(machine);
        for (const char* name : {"Source 1", "Source 2"}) {
            sources.push_back(new PMidiOutput(machine, name, nullptr));
            machine->addOutputPort(sources.back(), true);
        }
        for (const char* name : {"Destination 1", "Destination 2"}) {
            destinations.push_back(new PMidiInput(machine, name, nullptr, nullptr, 0));
            machine->addInputPort(destinations.back(), true);
        }
        device->addInputPort(new PMidiInput(device, "In", nullptr, nullptr, 0), false);
        device->addOutputPort(new PMidiOutput(device, "Out", nullptr), false);
    }
    // The machine has no release of its own here, since it was added to the studio as a child.
    ~PMidiSetupViewTest() override {
        device->dropReference();
        studio->dropReference();
    }

    PPort* in() const { return device->getInputPort(0, nullptr); }
    PPort* out() const { return device->getOutputPort(0, nullptr); }

    // Declared first, so it exists before any port is made and is still there while the
    // destructor's body drops the devices.
    PPortRegistry registry;
    PDeviceNode* studio{new PDeviceNode("Studio", nullptr, nullptr)};
    // The initializer reads studio, so this member must stay declared below it.
    PDevice* machine{new PDevice("Machine", studio)};
    std::vector<PPort*> sources;
    std::vector<PPort*> destinations;
    PMidiDevice* device{new PMidiDevice("Setup Test")};
};

TEST_F(PMidiSetupViewTest, PreselectsTheConnectionOrTheStoredPortInTwoMenus) {
    // Connection and stored setting disagree on purpose: the input is connected to "Source 2"
    // while "Source 1" is stored, which shows which of them wins. The output has a stored port but
    // no connection.
    in()->connect(sources[1]);
    storeDeviceSetting("Setup Test", "InputDevice", "Machine");
    storeDeviceSetting("Setup Test", "InputPort", "Source 1");
    storeDeviceSetting("Setup Test", "OutputDevice", "Machine");
    storeDeviceSetting("Setup Test", "OutputPort", "Destination 2");

    auto* view = new PMidiSetupView(device);
    std::vector<UOptionMenu*> menus = menusOf(view);
    ASSERT_EQ(2u, menus.size());
    EXPECT_EQ("MIDI Input", text(menus[0]->getTitle()));
    EXPECT_EQ("MIDI Output", text(menus[1]->getTitle()));
    EXPECT_EQ(PMidiSetupView::kMenuStyle, menus[0]->getStyle());
    EXPECT_EQ(1000, menus[0]->getValue()->getTag());
    EXPECT_EQ(1001, menus[1]->getValue()->getTag());
    // The connection wins over the stored input; the stored output is taken.
    EXPECT_EQ(sources[1], view->getInputValue()->getPort());
    EXPECT_EQ(destinations[1], view->getOutputValue()->getPort());
    // The menu offers the machine's sources for the input.
    view->getInputValue()->updateMenu();
    // Two of the four items are the machine's sources, so two more entries come on top of them.
    EXPECT_EQ(4, view->getInputValue()->getUMenu()->getItemCount());
    view->getInputValue()->releaseMenu();
    // Whatever the view connected for its preselection has to end with it.
    view->dropReference();
    EXPECT_EQ(1, sources[1]->getConnectionCount());  // the device's input alone
}

TEST_F(PMidiSetupViewTest, AChoiceConnectsOnlyTheViewAndApplyStoresAndReconnects) {
    // Another test stores settings for "Setup Test". Under a fresh name the check for "(none)"
    // below does not depend on the order of the tests.
    device->setName("Setup Apply");
    auto* view = new PMidiSetupView(device);
    // The menu values are port indexes, so a port is chosen by its index.
    view->getInputValue()->setValueAndPerform(sources[0]->getIndex());
    view->getOutputValue()->setValueAndPerform(destinations[0]->getIndex());
    // One connection for the chosen source and one for the chosen destination. They belong to the
    // view, as the device's input still has none.
    EXPECT_EQ(2, sources[0]->getConnectionCount() + destinations[0]->getConnectionCount());
    EXPECT_EQ(0, in()->getConnectionCount());
    EXPECT_EQ("(none)", setting("Setup Apply", "InputPort"));

    FMessage other("Cancel");
    // A message the view does not handle is answered with 0, "Apply" with 1.
    EXPECT_EQ(0, view->handleMessage(other));
    FMessage apply("Apply");
    EXPECT_EQ(1, view->handleMessage(apply));
    // The path below the root of the device tree.
    EXPECT_EQ("Machine", setting("Setup Apply", "InputDevice"));
    EXPECT_EQ("Source 1", setting("Setup Apply", "InputPort"));
    EXPECT_EQ("Machine", setting("Setup Apply", "OutputDevice"));
    EXPECT_EQ("Destination 1", setting("Setup Apply", "OutputPort"));
    // Applying moves the choice on to the device's own ports, which had no connection before.
    EXPECT_TRUE(in()->isConnectedTo(sources[0]));
    EXPECT_TRUE(out()->isConnectedTo(destinations[0]));

    // "Not Connected" in both menus: stored four times, the device's ports
    // left without connections.
    view->getInputValue()->setValueAndPerform(0);
    view->getOutputValue()->setValueAndPerform(0);
    EXPECT_TRUE(view->applyPortSettings());
    for (const char* key : {"InputDevice", "InputPort", "OutputDevice", "OutputPort"})
        EXPECT_EQ("Not Connected", setting("Setup Apply", key)) << key;
    EXPECT_EQ(0, in()->getConnectionCount());
    EXPECT_EQ(0, out()->getConnectionCount());
    view->dropReference();
}

TEST_F(PMidiSetupViewTest, WithoutDeviceNoMenusAndCopiesAreRefused) {
    // Without a device there is nothing to choose or store: the view stays empty and applying
    // reports failure.
    auto* empty = new PMidiSetupView(nullptr);
    EXPECT_TRUE(menusOf(empty).empty());
    EXPECT_FALSE(empty->applyPortSettings());
    empty->dropReference();

    auto* view = new PMidiSetupView(device);
    // The view refuses to be copied and answers null, so there is no second object to release.
    EXPECT_EQ(nullptr, view->clone());
    view->dropReference();
}

TEST_F(PMidiSetupViewTest, CustomViewLaysOutTheMenusWithTheCallersTexts) {
    // The texts come in pairs of title and tooltip, first for the input and then for the output.
    // Index 2 is thus the title of the second menu.
    const char16* texts[] = {u"In title", u"In tip", u"Out title", u"Out tip"};
    auto* view = new PMidiCustomSetupView(device, texts, 4, 0x10001, 150);
    // The custom view goes by the class name of its base, even under the exact comparison.
    EXPECT_TRUE(view->isExactClass("PMidiSetupView"));
    std::vector<UOptionMenu*> menus = menusOf(view);
    ASSERT_EQ(2u, menus.size());
    EXPECT_EQ("Out title", text(menus[1]->getTitle()));
    String tip;
    menus[1]->getTooltip(Point(), tip);
    EXPECT_EQ("Out tip", std::string(tip.chars8()));
    EXPECT_EQ(150, menus[0]->getDisplayWidth());
    EXPECT_EQ(0, menus[0]->getFrame().top);
    // The first menu starts at 0, so its height plus a gap of 3 is where the second one begins.
    EXPECT_EQ(menus[0]->getFrame().getHeight() + 3, menus[1]->getFrame().top);
    view->dropReference();
}

}  // namespace
