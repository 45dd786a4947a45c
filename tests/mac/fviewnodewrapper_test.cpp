// The description element of a plug-in view as the plug-in reads it.
#include "frame/mac/plugin/fviewnodewrapper.h"

#include <gtest/gtest.h>

#include <string>

#include "gui/descriptions/flogicnodes.h"
#include "gui/descriptions/fviewnode.h"

using namespace Kestrovan;

namespace {

// Wraps a node with four properties. They keep the order in which SetUp adds them, so "flag" has
// index 0 and "count" index 3.
class ViewNodeWrapperTest : public testing::Test {
protected:
    void SetUp() override {
        node.name.assignText8("Meter");
        node.title.assignText8("Level");
        add("flag", "true");
        add("one", "1");
        add("yes", "yes");
        add("count", "12");
    }
    void add(const char* name, const char* value) {
        auto* property = new FPropertyNode;
        property->name.assignText8(name);
        property->data.assignText8(value);
        node.addChild(property);
    }
    FViewNode node;
    // Declared after the node because it points to it: members are built in this order and
    // destroyed in reverse, so the wrapper never outlives its node.
    FViewNodeWrapper wrapper{&node};
};

TEST_F(ViewNodeWrapperTest, NamesAndProperties) {
    EXPECT_EQ(std::u16string(wrapper.getName()), u"Meter");
    EXPECT_EQ(std::u16string(wrapper.getTitle()), u"Level");
    EXPECT_EQ(wrapper.countProperties(), 4);
    EXPECT_STREQ(wrapper.getPropertyName(3), "count");
    EXPECT_STREQ(wrapper.getPropertyValue(3), "12");
    // Four properties end at index 3, so index 4 is the first one past the end and gives null.
    EXPECT_EQ(wrapper.getPropertyName(4), nullptr);
    EXPECT_STREQ(wrapper.getProperty("one"), "1");
    EXPECT_EQ(wrapper.getProperty("missing"), nullptr);
    EXPECT_EQ(wrapper.getIntProperty("count", -1), 12);
    EXPECT_EQ(wrapper.getIntProperty("missing", -1), -1);

    // Only the texts "true" and "1" count as true. Other text that is present, such as "yes" or
    // "12", reads as false even when the default is true; the default applies only to a property
    // that is missing.
    struct Case {
        const char* name;
        bool defaultValue;
        bool expected;
    } cases[] = {{"flag", false, true}, {"one", false, true}, {"yes", true, false},
                 {"count", true, false}, {"missing", true, true}, {"missing", false, false}};
    for (const Case& c : cases)
        EXPECT_EQ(wrapper.getBoolProperty(c.name, c.defaultValue), c.expected) << c.name;
}

TEST_F(ViewNodeWrapperTest, AttributeTextsStayValid) {
    // The pointer is kept across the later requests on purpose: a wrapper that reused one buffer
    // for its converted texts would make it read "Level" by the time it is compared.
    const char* name = wrapper.getAttribute("name");
    ASSERT_NE(name, nullptr);
    const char* title = wrapper.getAttribute("title");
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "Level");
    // The first text is still there after further requests.
    EXPECT_STREQ(name, "Meter");
    EXPECT_EQ(wrapper.getAttribute("nonsense"), nullptr);
    // An unknown attribute falls back to the caller's default, as a missing integer property does.
    EXPECT_EQ(wrapper.getIntAttribute("nonsense", 7), 7);
}

}  // namespace
