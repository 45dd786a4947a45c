// The script, list column and custom settings nodes, and the scripts a
// description compiles through the script context.
#include "gui/descriptions/fscriptnodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "containers/iptr.h"
#include "gui/descriptions/ucustomviewsettings.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiscript.h"
#include "gui/descriptions/uiscriptcontext.h"
#include "nodesupport.h"
#include "storage/fpath.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Three stored values are in play. A missing or unrecognised word falls back to 0x1 and is written
// back as an empty text, while "center" is stored as 0. Zero is therefore a real choice, so code
// that takes 0 for "not set" would lose centred columns.
TEST(FColumnNode, JustificationDefaultsToLeftAndCenterIsZero) {
    struct Case {
        const char* just;
        uint32 stored;
        const char* written;
    };
    for (const Case& c : {Case{nullptr, 0x1, ""}, Case{"center", 0, "center"},
                          Case{"nonsense", 0x1, ""}, Case{"right", 0x2, "right"}}) {
        Attributes attributes{{"name", "c"}};
        // The attribute is left out altogether for the null row, so that a missing attribute and
        // an unknown word are tested as two different inputs with the same result.
        if (c.just)
            attributes.emplace_back("just", c.just);
        auto node = readNode<FColumnNode>(attributes);
        EXPECT_EQ(node->just, c.stored) << (c.just ? c.just : "missing");
        EXPECT_EQ(writtenValue(*node, "just"), c.written);
    }
}

TEST(FColumnNode, ABitmapCellTakesItsDataFromTheBitmapAttribute) {
    auto node = readNode<FColumnNode>({{"style", "edit bitmap"}, {"bitmap", "led"}});
    // Each of the two words adds a bit: 0x10000 and 0x10 give 0x10010. Words may be separated by
    // spaces when read, but are written with "|" and in an order of their own, so "edit bitmap"
    // comes back as "bitmap|edit".
    EXPECT_EQ(node->style, 0x10010u);
    // The bitmap's name lands in the node's general data text and is written from there under
    // "bitmap" again.
    EXPECT_EQ(text8(node->data), "led");
    EXPECT_EQ(writtenValue(*node, "style"), "bitmap|edit");
    EXPECT_EQ(writtenValue(*node, "bitmap"), "led");
    // The first kind in table order wins.
    EXPECT_EQ(readNode<FColumnNode>({{"style", "checkbox text"}})->style, 0x1u);
}

TEST(FColumnListNode, WritesAutosaveOnlyWhenItHasOne) {
    auto node = readNode<FColumnListNode>({{"style", "sort|move"}, {"autosave", ""}});
    // The style is a sum of bits here too: 0x8 and 0x1 make 0x9.
    EXPECT_EQ(node->style, 0x9u);
    // An empty autosave leaves no attribute at all. That differs from the default justification
    // above, which is written as an attribute with an empty text.
    EXPECT_EQ(writtenValue(*node, "autosave"), "<absent>");
    EXPECT_EQ(writtenValue(*readNode<FColumnListNode>({{"autosave", "List"}}), "autosave"), "List");
}

TEST(FCustomItemNode, TheBinaryFormLeavesOutCommandControllerAlternativeAndShortcut) {
    auto node = readNode<FCustomItemNode>({{"name", "i"},
                                           {"title", "Item"},
                                           {"style", "hidden"},
                                           {"group", "2"},
                                           {"condition", "c"},
                                           {"command", "Go"},
                                           {"controller", "sub"},
                                           {"alternative", "alt"},
                                           {"shortcut", "Ctrl+A"}});
    EXPECT_EQ(node->style, 0x2u);
    // The copy has been through the binary form, so it shows which fields that form carries. The
    // four checked as empty below are dropped without an error: the copy itself is still made.
    auto copy = binaryCopy(*node);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(text8(copy->title), "Item");
    EXPECT_EQ(text8(copy->group), "2");
    EXPECT_EQ(text8(copy->condition), "c");
    EXPECT_TRUE(copy->command.isEmpty());
    EXPECT_TRUE(copy->controller.isEmpty());
    EXPECT_TRUE(copy->alternative.isEmpty());
    EXPECT_TRUE(copy->shortcut.isEmpty());

    auto settings = readNode<FCustomSettingsNode>(
        {{"name", "s"}, {"title", "Setup"}, {"style", "grouping|vertical"}, {"category", "k"}});
    auto settingsCopy = binaryCopy(*settings);
    ASSERT_NE(settingsCopy, nullptr);
    // 0x21 is 0x20 and 0x1, one bit for each of the two style words; both survive the binary form.
    EXPECT_EQ(settingsCopy->style, 0x21u);
    EXPECT_EQ(text8(settingsCopy->category), "k");
}

// Compiles every text into a script of its own, counting them.
class CompilingContext : public UIScriptContext {
public:
    bool runScript(FTagNode*, const String&, const char* source) override {
        runs.push_back(source);
        return true;
    }
    // Makes a new object on each call and keeps no pointer to it. A repeated pointer from
    // getScript therefore shows that the description kept the script and did not ask again.
    UIScript* compileScript(FTagNode* script, const String&, const char* source) override {
        sources.push_back(source);
        return new UIScript(script);
    }
    // Holds the source names passed in, such as "@onLoad", and not the text of the scripts. Its
    // size is the number of compilations.
    std::vector<std::string> sources;
    std::vector<std::string> runs;
};

TEST(UIDescriptionScripts, AScriptIsCompiledOnceUntilItsTextChanges) {
    auto description = preparedDescription(
        "<skin><scripts><script name=\"onLoad\">go()</script></scripts></skin>");
    ASSERT_NE(description, nullptr);
    // A request made while there is no context must not be remembered as a failure: the same name
    // gives a script once the context is set.
    EXPECT_EQ(description->getScript("onLoad"), nullptr) << "no context, no script";
    CompilingContext context;
    UIScriptContext::defaultContext = &context;
    UIScript* first = description->getScript("onLoad");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(description->getScript("onLoad"), first);
    // Two requests led to one compilation. Nothing stands before the "@" because this description
    // has no file location.
    EXPECT_EQ(context.sources, std::vector<std::string>{"@onLoad"});
    // Changing the text makes the compiled script out of date. The next request compiles again,
    // which the count of 2 shows; the pointer in first is not used after this.
    description->findScript("onLoad")->setText(String("again()"));
    UIScript* second = description->getScript("onLoad");
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(context.sources.size(), 2u);
    EXPECT_EQ(description->getScript("other"), nullptr);
    // The context lives on this test's stack, so the global pointer has to be cleared before the
    // test returns.
    UIScriptContext::defaultContext = nullptr;
}

TEST(UIDescriptionScripts, TheSourceNameOfASkinScriptNamesItsFile) {
    auto description = preparedDescription("<skin/>");
    FPath file(ConstString(u"/skins/Blue/skin.xml"), FPath::kFile);
    description->setResourceLocation(nullptr, &file);
    // Only the last part of the path goes before the "@"; the folders are left out.
    EXPECT_EQ(text8(description->getScriptSourceName("onLoad")), "skin.xml@onLoad");
    // The XML has no scripts section, yet asking for it gives a node, and that node is the last
    // child of the root.
    FTagNode* scripts = description->getScriptsNode();
    EXPECT_EQ(description->getRoot()->getChild(description->getRoot()->getChildCount() - 1),
              scripts);
}

}  // namespace

namespace {

TEST(UIDescriptionCustomSettings, AResourceFromXmlBecomesTheSettingsOfItsName) {
    auto description = preparedDescription(
        "<skin><resources><customsettings name=\"mixer\" title=\"Mixer\" "
        "style=\"grouping|reorder\">"
        "<customitem name=\"fader\" style=\"fixed\" controller=\"channel\"/>"
        "<customitem name=\"wide\" style=\"variant\"/>"
        "</customsettings></resources></skin>");
    ASSERT_NE(description, nullptr);
    Held<UCustomViewSettings> settings(description->getCustomSettings("mixer"));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->hasStyle(UCustomViewSettings::kReorder));
    // The two elements are sorted into separate lists by style: "fader" is counted as an item and
    // "wide", whose style is "variant", as a variant.
    ASSERT_EQ(settings->getItems().getCount(), 1);
    ASSERT_EQ(settings->getVariants().getCount(), 1);
    UCustomSettingsItem* fader = settings->findItem("fader");
    ASSERT_NE(fader, nullptr);
    EXPECT_TRUE(fader->isFixed());
    // The controller arrives here because the settings are built from XML; the binary copy of an
    // item, tested above, loses it.
    EXPECT_EQ(text8(fader->controllerName), "channel");
    EXPECT_EQ(description->getCustomSettings("none"), nullptr);
}

}  // namespace
