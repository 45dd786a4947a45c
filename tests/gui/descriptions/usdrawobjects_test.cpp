/*
 * Drives the scripting wrappers for rectangles, bitmaps, draw ports and views the way a script
 * engine would: objects are created through class records, and their properties and methods are
 * reached by number with variant arguments. Rectangles and bitmaps stand on their own and are
 * released with dropReference, while the port and view wrappers must be bound to a native object
 * before they do anything. Drawing is checked through a recording port that turns each operation
 * into a line of text. Many bad arguments are tolerated, so the tests check the resulting state as
 * well as the answer code.
 */
#include "gui/descriptions/usdrawobjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ucolor.h"
#include "gui/graphics/upen.h"
#include "gui/views/udrawport.h"
#include "gui/views/uview.h"
#include "nodesupport.h"
#include "support/recordingdrawport.h"
#include "support/recordingscriptengine.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Makes an object through its class record, as the engine does.
IScriptObject* make(const ScriptClassInfo& info, std::vector<VariantValue> values) {
    ScriptCall call(std::move(values));
    return info.create(&call.args);
}

// Reads one property and checks the answer code. Anything that is not an integer comes back as
// -999, so a refused read cannot be mistaken for a real 0. The number is copied out before the
// variant is emptied.
int64 property(IScriptObject* object, uint32 id, int32 expectedAnswer = kResultOk) {
    VariantValue value;
    EXPECT_EQ(object->getProperty(id, &value), expectedAnswer);
    int64 number = value.kind() == VariantValue::kInteger ? value.intValue : -999;
    value.empty();
    return number;
}

// Calls a method by number. Without a result pointer, the return value lands in a local variant
// that is emptied here; a caller that passes its own must empty it.
int32 invoke(IScriptObject* object, int32 method, std::vector<VariantValue> values,
             VariantValue* result = nullptr) {
    ScriptCall call(std::move(values));
    VariantValue own;
    int32 answer = object->invokeMethod(method, &call.args, result ? result : &own);
    own.empty();
    return answer;
}

TEST(ScriptClassRecords, ClassesWithoutPropertiesOrMethodsCarryOnePlaceholder) {
    EXPECT_STREQ(USDrawDevice::classInfo.name, "Port");
    ASSERT_EQ(USDrawDevice::classInfo.propertyCount, 1);
    // A count of 1 does not prove that a real member exists: an empty table still holds one entry,
    // recognised by the placeholder id and an empty name.
    EXPECT_EQ(USDrawDevice::classInfo.properties[0].id, kScriptPlaceholderId);
    EXPECT_STREQ(USDrawDevice::classInfo.properties[0].name, "");
    ASSERT_EQ(USView::classInfo.methodCount, 1);
    EXPECT_EQ(USView::classInfo.methods[0].id, kScriptPlaceholderId);
    ASSERT_EQ(USDrawDevice::classInfo.methodCount, 5);
    // Method ids equal their table positions, which is why the tests below can call methods by
    // plain index.
    for (int32 i = 0; i < 5; i++)
        EXPECT_EQ(USDrawDevice::classInfo.methods[i].id, i);
    EXPECT_STREQ(USDrawDevice::classInfo.methods[4].name, "drawBitmap");
    EXPECT_EQ(USRect::classInfo.methods[0].argumentCount, 4);
}

TEST(ScriptArgumentConversions, NumbersTruncateAndSaturate) {
    struct Case {
        VariantValue value;
        int32 signedValue;
        uint32 unsignedValue;
        // Fractions are cut toward zero, so -2.9 gives -2, whose 32 bits read unsigned as
        // 0xFFFFFFFE. Negative numbers saturate as signed first: -5000000000 becomes the smallest
        // int32, or 0x80000000. 3000000000 fits only the unsigned form, so the signed one stops at
        // 2147483647.
        bool number;
    } cases[] = {
        {scriptInt(7), 7, 7u, true},
        {scriptDouble(-2.9), -2, 0xFFFFFFFEu, true},
        {scriptDouble(3e10), 2147483647, 0xFFFFFFFFu, true},
        {scriptInt(-5000000000LL), -2147483647 - 1, 0x80000000u, true},
        {scriptDouble(3000000000.0), 2147483647, 3000000000u, true},
        {scriptInt(-1), -1, 0xFFFFFFFFu, true},
        {scriptString("12"), 0, 0u, false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(scriptInt32(&c.value), c.signedValue);
        uint32 count = 0;
        // The returned flag separates a genuine 0 from an argument that is no number; the string
        // "12" is not parsed and leaves 0.
        EXPECT_EQ(scriptUInt32(&c.value, count), c.number);
        EXPECT_EQ(count, c.unsignedValue);
    }
    EXPECT_EQ(text8(scriptText(&cases[0].value)), "7");
    EXPECT_EQ(text8(scriptText(&cases[6].value)), "12");
    EXPECT_EQ(scriptInt32(nullptr), 0);
}

TEST(ScriptRect, MadeFromTwoOrFourArgumentsAndEditedBySides) {
    IScriptObject* sized = make(USRect::classInfo, {scriptInt(10), scriptInt(20)});
    std::vector<int64> sides;
    // Ids 0 to 5 are left, top, right, bottom, width and height. Two arguments are taken as a size
    // at the origin, hence 0, 0, 10, 20, 10, 20.
    for (uint32 id = 0; id < 6; id++) sides.push_back(property(sized, id));
    EXPECT_EQ(sides, (std::vector<int64>{0, 0, 10, 20, 10, 20}));
    sized->dropReference();

    IScriptObject* three = make(USRect::classInfo, {scriptInt(1), scriptInt(2), scriptInt(3)});
    // Three arguments match neither the size form nor the four-sided form, so the rectangle stays
    // empty.
    EXPECT_EQ(static_cast<USRect*>(three)->getRect(), URect(0, 0, 0, 0));
    three->dropReference();

    IScriptObject* rect =
        make(USRect::classInfo, {scriptInt(2), scriptInt(0), scriptInt(9), scriptInt(9)});
    VariantValue five = scriptInt(5);
    // Setting the width moves the right edge and keeps the left: 2 + 5 = 7.
    EXPECT_EQ(rect->setProperty(4, &five), kResultOk);
    EXPECT_EQ(property(rect, 2), 7);
    VariantValue text = scriptString("wide");
    // Text converts to 0 and is still accepted, so the width collapses and the right edge lands on
    // the left one at 2.
    EXPECT_EQ(rect->setProperty(4, &text), kResultOk);
    EXPECT_EQ(property(rect, 2), 2);
    EXPECT_EQ(invoke(rect, 0, {scriptInt(1), scriptInt(2), scriptInt(3)}), kResultOk);
    EXPECT_EQ(property(rect, 0), 2) << "set needs four arguments";
    EXPECT_EQ(invoke(rect, 0, {scriptInt(1), scriptInt(2), scriptInt(3), scriptInt(4)}),
              kResultOk);
    EXPECT_EQ(static_cast<USRect*>(rect)->getRect(), URect(1, 2, 3, 4));
    rect->dropReference();
}

TEST(ScriptBitmap, SizesDefaultToOneAndSectionsNeedARect) {
    IScriptObject* single = make(USBitmap::classInfo, {});
    EXPECT_EQ(property(single, 0), 1);
    EXPECT_EQ(property(single, 1), 1);
    single->dropReference();

    IScriptObject* bitmap = make(USBitmap::classInfo, {scriptInt(16)});
    EXPECT_EQ(property(bitmap, 0), 16);
    EXPECT_EQ(property(bitmap, 1), 1);
    bitmap->dropReference();

    bitmap = make(USBitmap::classInfo, {scriptInt(16), scriptInt(8), scriptInt(32)});
    IScriptObject* empty = make(USRect::classInfo, {});
    IScriptObject* part = make(USRect::classInfo, {scriptInt(4), scriptInt(3)});
    // A section is refused for an empty rectangle, for an object of another class and for a plain
    // number.
    EXPECT_EQ(invoke(bitmap, 0, {scriptObject(empty)}), kResultFalse);
    EXPECT_EQ(invoke(bitmap, 0, {scriptObject(bitmap)}), kResultFalse);
    EXPECT_EQ(invoke(bitmap, 0, {scriptInt(3)}), kResultFalse);
    VariantValue result;
    ASSERT_EQ(invoke(bitmap, 0, {scriptObject(part)}, &result), kResultOk);
    // The owner flag means the variant holds its own reference to the new section. getInterface
    // adds a second one, so both the dropReference and the empty below are needed.
    ASSERT_EQ(result.type, VariantValue::kObject | VariantValue::kOwner);
    IScriptObject* section = nullptr;
    ASSERT_EQ(result.object->getInterface(IScriptObject::iid, reinterpret_cast<void**>(&section)),
              kResultOk);
    EXPECT_EQ(property(section, 0), 4);
    EXPECT_EQ(property(section, 1), 3);
    section->dropReference();
    result.empty();
    for (IScriptObject* object : {bitmap, empty, part}) object->dropReference();
}

// The wrappers start unbound, and each test binds what it needs. The view is declared first so
// that it outlives the wrappers that may point to it.
class ScriptPortTest : public ::testing::Test {
protected:
    UView view{URect(0, 0, 50, 40), "Meter"};
    USDrawDevice port;
    USView viewObject;
};

TEST_F(ScriptPortTest, UnboundObjectsRefuseEverything) {
    EXPECT_EQ(invoke(&port, 0, {scriptInt(1), scriptInt(1)}), kResultFalse);
    EXPECT_EQ(property(&viewObject, 1, kResultFalse), -999);
    VariantValue title = scriptString("x");
    EXPECT_EQ(viewObject.setProperty(0, &title), kResultFalse);
}

TEST_F(ScriptPortTest, DrawsWhatTheMethodsAskWithColourBytesRedFirst) {
    auto* drawPort = new RecordingDrawPort(&view);
    port.bind(drawPort);
    // The lowest byte is red, so 0x0000FF draws as #FF0000. Text that is no number converts to 0,
    // which is black.
    struct Case {
        VariantValue colour;
        const char* pen;
    } cases[] = {{scriptInt(0x0000FF), "#FF0000"},
                 {scriptInt(0x00FF00), "#00FF00"},
                 {scriptInt(0xFF0000), "#0000FF"},
                 {scriptString("red"), "#000000"}};
    for (auto& c : cases) {
        // The call's own copy, emptied with the call (a braced list would
        // keep a second copy that nobody empties).
        std::vector<VariantValue> colour(1);
        colour[0] = c.colour;
        EXPECT_EQ(invoke(&port, 2, std::move(colour)), kResultOk);
        std::vector<std::string> lines = drawPort->take();
        ASSERT_EQ(lines.size(), 1u);
        // Eleven characters cover "pen " and the seven of the colour; the rest of the line is left
        // unchecked.
        EXPECT_EQ(lines[0].substr(0, 11), std::string("pen ") + c.pen);
    }
    EXPECT_EQ(invoke(&port, 1, {scriptInt(3), scriptDouble(4.7)}), kResultOk);
    // The third argument is surplus and ignored, so the recorded line holds only 9,8.
    EXPECT_EQ(invoke(&port, 0, {scriptInt(9), scriptInt(8), scriptInt(1)}), kResultOk);
    EXPECT_EQ(invoke(&port, 3, {scriptString("Hi"), scriptInt(5), scriptInt(6)}), kResultOk);
    EXPECT_EQ(drawPort->take(), (std::vector<std::string>{"move 3,4", "line 9,8", "string Hi 5,6"}));

    EXPECT_EQ(invoke(&port, 2, {}), kResultOk) << "missing arguments: nothing, but 0";
    EXPECT_EQ(invoke(&port, 0, {scriptInt(1)}), kResultOk);
    IScriptObject* rect = make(USRect::classInfo, {scriptInt(3), scriptInt(3)});
    // A rectangle where a bitmap is expected, like the unknown method 9 below, answers kResultOk
    // but draws nothing.
    EXPECT_EQ(invoke(&port, 4, {scriptObject(rect), scriptInt(0), scriptInt(0)}), kResultOk);
    rect->dropReference();
    EXPECT_EQ(invoke(&port, 9, {}), kResultOk);
    EXPECT_TRUE(drawPort->take().empty());
    port.bind(nullptr);
}

TEST_F(ScriptPortTest, TheViewObjectLendsTheTitleAndKeepsItsSize) {
    viewObject.bind(&view);
    VariantValue title;
    ASSERT_EQ(viewObject.getProperty(0, &title), kResultOk);
    // The variant points at the view's own text, so it is not emptied here, and it is compared
    // before the title is changed below.
    EXPECT_FALSE(title.isOwner());
    EXPECT_EQ(title.string16, view.getTitle()) << "borrowed, not copied";
    VariantValue width = scriptInt(5);
    // Writing the width reports success yet leaves the view at 50; only the title can be changed
    // here.
    EXPECT_EQ(viewObject.setProperty(1, &width), kResultOk);
    EXPECT_EQ(view.getWidth(), 50);
    VariantValue renamed = scriptString("Level");
    EXPECT_EQ(viewObject.setProperty(0, &renamed), kResultOk);
    EXPECT_EQ(text8(String(view.getTitle())), "Level");
}

}  // namespace
