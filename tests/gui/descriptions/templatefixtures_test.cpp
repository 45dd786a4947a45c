// The two templates compiled into the program read into the fields their
// views are built from.
#include <gtest/gtest.h>

#include "gui/descriptions/fcontainernodes.h"
#include "gui/descriptions/fcontrolnodes.h"
#include "gui/descriptions/fdisplaynodes.h"
#include "gui/descriptions/fframenodes.h"
#include "gui/descriptions/flogicnodes.h"
#include "gui/descriptions/fschemenodes.h"
#include "gui/descriptions/ftextdisplaynodes.h"
#include "nodesupport.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Reads two XML templates from the checkout, prepares them under a default scheme and compares the
// fields of the resulting nodes with literal values. Named nodes are looked up with this helper,
// unnamed ones by child position or by walking up from a named node. The casts are unchecked, so
// the tag number passed or asserted must belong to the node class used. A failed lookup is
// recorded here and returns null, because a fatal assertion needs a void function; callers must
// therefore test the result before using it.
template <class Node>
Node* find(FTagNode* owner, const char* name, int32 tag) {
    FTagNode* found = owner->findChild(name, tag, true);
    EXPECT_NE(found, nullptr) << name;
    return static_cast<Node*>(found);
}

TEST(TemplateFixtures, TheUploaderWindowReadsIntoItsFields) {
    // Declared before the description, so it is the main scheme during preparation and is
    // destroyed last. Values missing in the XML can come from it, as the last row's spacing does.
    MainScheme scheme;
    std::string xml = checkoutFile("app/resources/pulsarbrickloadersetup.xml");
    // An unreadable file yields an empty string, so this separates a missing resource from one
    // that does not parse.
    ASSERT_FALSE(xml.empty());
    auto description = preparedDescription(xml);
    ASSERT_NE(description, nullptr);
    auto* main = static_cast<FTemplateNode*>(description->findTemplate("PulsarbrickLoaderSetup"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(text8(main->title), "Pulsarbrick Firmware Uploader");
    EXPECT_EQ(main->windowKind, 0xFDu);
    EXPECT_EQ(main->style, 0xFDu);
    EXPECT_EQ(main->attach, 0x500u);

    auto* outer = static_cast<FFrameColNode*>(main->getChild(0));
    // Asserted before any field is read, since the cast above would accept a node of another class
    // without complaint.
    ASSERT_EQ(outer->getTagId(), 36);
    EXPECT_EQ(outer->margin, 8);
    EXPECT_EQ(outer->spacing, 8);
    EXPECT_EQ(outer->style, 0x100u);
    auto* group = static_cast<FFrameDecorNode*>(outer->getChild(0));
    ASSERT_EQ(group->getTagId(), 75);
    EXPECT_EQ(group->style, 3);
    EXPECT_EQ(text8(group->title), "Pulsarbrick");

    struct Field {
        const char* name;
        uint32 just, style;
        int32 width;
    };
    // The file date shows 220 pixels on purpose: the label column is 140
    // wide so that its texts fit the fonts here, and each row keeps its width.
    for (const Field& f :
         {Field{"qortaCoreVersion", 1, 0x200, 180}, Field{"qortaHardwareVersion", 1, 0x200, 180},
          Field{"qortaSoftwareVersion", 1, 0x200, 180}, Field{"firmwareFileDate", 1, 0x200, 220},
          Field{"firmwareHardwareVersion", 1, 0x200, 180},
          Field{"firmwareSoftwareVersion", 1, 0x200, 180},
          Field{"firmwareUploadStatus", 0, 0x20, 220}}) {
        auto* text = find<FTextDisplayNode>(main, f.name, 59);
        // The lookup has already recorded the failure, so the loop goes on and the remaining
        // fields are still compared.
        if (!text)
            continue;
        EXPECT_EQ(text->just, f.just) << f.name;
        EXPECT_EQ(text->style, f.style) << f.name;
        EXPECT_EQ(text->displaywidth, f.width) << f.name;
    }
    for (auto [name, title] :
         {std::pair{"verifyPulsarbrick", "Verify Pulsarbrick"},
          std::pair{"uploadPulsarbrickFirmware", "Upload Firmware"}, std::pair{"quit", "Quit"}}) {
        auto* button = find<FButtonNode>(main, name, 50);
        if (!button)
            continue;
        EXPECT_EQ(text8(button->title), title);
        EXPECT_EQ(button->defaultButton, 0);
    }
    auto* status = find<FAlternateViewNode>(main, "firmwareUploadStatusVisible", 49);
    ASSERT_NE(status, nullptr);
    // The view carries no colour of its own here; the font node directly around it does, which the
    // parent step also proves.
    auto* colour = static_cast<FFontNode*>(status->getParent());
    ASSERT_EQ(colour->getTagId(), 37);
    EXPECT_EQ(colour->color.getRGB(), 0xD0784Au);
    // Two steps up, because a further node lies between the text and its font node. The tag passed
    // is that of the text, while the result is only used as a plain node.
    auto* bold = static_cast<FFontNode*>(
        find<FTagNode>(main, "qortaHardwareVersion", 59)->getParent()->getParent());
    ASSERT_EQ(bold->getTagId(), 37);
    EXPECT_EQ(bold->style, 1);
    auto* selector = find<FViewNode>(main, "midiPortSelector", 45);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->size.width, 350);
    // A row without "spacing" takes the scheme's margin.
    auto* lastRow = static_cast<FFrameRowNode*>(outer->getChild(outer->getChildCount() - 1));
    ASSERT_EQ(lastRow->getTagId(), 35);
    EXPECT_EQ(lastRow->margin, 0);
    EXPECT_EQ(lastRow->spacing, 8);
}

TEST(TemplateFixtures, TheAlertBoxReadsIntoItsFields) {
    MainScheme scheme;  // "margin" 8, "buttonheight" 28
    std::string xml = checkoutFile("frame/source/gui/app/resources/alertbox.xml");
    ASSERT_FALSE(xml.empty());
    auto description = preparedDescription(xml);
    ASSERT_NE(description, nullptr);
    FTagNode* alert = description->findTemplate("AlertBox");
    ASSERT_NE(alert, nullptr);
    auto* top = static_cast<FRowColumnNode*>(alert->getChild(0));
    ASSERT_EQ(top->getTagId(), 71);
    EXPECT_EQ(top->style, 0x102u);
    auto* content = static_cast<FRowColumnNode*>(top->getChild(0));
    // Spacing is a rectangle in this node class, unlike the single number of the frame nodes in
    // the uploader test: 12 at the left and top, 0 at the right and bottom.
    EXPECT_EQ(content->spacing.leftTop, Point(12, 12));
    EXPECT_EQ(content->spacing.rightBottom, Point(0, 0));
    auto* message = find<FTextViewNode>(alert, "message", 69);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->just, 0x4011u);
    // Only the presence of a font face is required, not a particular name.
    EXPECT_EQ(static_cast<FFontNode*>(message->getParent())->face.isEmpty(), false);
    auto* notAgain = find<FCheckBoxNode>(alert, "notAgain", 53);
    ASSERT_NE(notAgain, nullptr);
    EXPECT_EQ(notAgain->size.width, 128);
    EXPECT_EQ(notAgain->size.height, 28);
    auto* placeholder = find<FViewNode>(alert, "placeholder", 45);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->size.width, 84);
    EXPECT_EQ(placeholder->attach, 0x100u);
    auto* first = find<FButtonNode>(alert, "button1", 50);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->defaultButton, 1);
    // Going through the parent shows that the check box sits directly inside the variant, whose
    // name is the option checked below.
    auto* variant = static_cast<FVariantNode*>(notAgain->getParent());
    ASSERT_EQ(variant->getTagId(), 38);
    EXPECT_EQ(text8(variant->name), "hasNotAgainOption");
}

}  // namespace
