// Resources made from a description's nodes: bitmaps of every kind, the
// cache in the nodes, collections, animations, cursors, bitmap fonts,
// window shapes, and the one pass over a freshly loaded skin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/iptr.h"
#include "gui/descriptions/fbitmapnodes.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/uanimation.h"
#include "gui/graphics/ubitmapcollection.h"
#include "gui/graphics/ubitmapfont.h"
#include "gui/graphics/ubitmapsection.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/udynamicbitmap.h"
#include "gui/graphics/ufilmstrip.h"
#include "gui/views/ucursor.h"
#include "gui/views/uwindow.h"
#include "gui/views/uwindowshape.h"
#include "nodesupport.h"
#include "skinfixture.h"
#include "support/recordingplatformcursor.h"
#include "support/wizardtestkit.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Writes a skin folder, loads it through a wizard and asks the resulting description for bitmaps,
// fonts, shapes, animations and cursors by name. Most tests go through loadSkin, which adds extra
// resource elements to the fixture's own, while node reaches the tree behind the description to
// see what a node currently holds. The pointers handed out are mostly borrowed: they stay valid
// because the description or a registry holds them, and the few tests that take a reference of
// their own drop it again. The wizard is declared after the skin files, so it is destroyed before
// them. Tests that look into platform cursors put a recording platform in place before any cursor
// is made.
class UIDescriptionResourcesTest : public ::testing::Test {
protected:
    // Loads the fixture skin with more resources.
    UIDescription* loadSkin(const std::string& resources = "") {
        // EXPECT is used here because gtest's ASSERT macros need a function returning void. A
        // failed load therefore does not stop the test at this point; the caller goes on with
        // whatever description the wizard has.
        EXPECT_TRUE(skins.writeSkin("skin", "", "", resources));
        PathPtr path = nativePath(skins.folder / "skin", FPath::kFolder);
        EXPECT_TRUE(wizard.loadSkin(*path)) << text8(wizard.getLoadError());
        return wizard.peekDescription();
    }
    FBitmapNode* node(const char* name) {
        // The cast does not check the class, and callers dereference the result at once, so ask
        // only for names that the loaded skin defines. The lookup by the bitmap tag also finds
        // derived kinds such as the dbitmap named self.
        return static_cast<FBitmapNode*>(
            wizard.peekDescription()->findResource(name, FTagNode::kBitmap));
    }

    SkinFixture skins;
    UIWizard wizard;
};

TEST_F(UIDescriptionResourcesTest, EveryRequestForABitmapGetsTheOneObjectTheNodeHolds) {
    UIDescription* description = loadSkin();
    UBitmap* first = description->getBitmapResource("knob");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(description->getBitmapResource("knob"), first);
    // A count of one after two requests means that the node holds the only reference and that a
    // request adds none. Callers must not drop what they get here.
    EXPECT_EQ(first->getReferenceCount(), 1);
    ASSERT_NE(first->getTransparentColor(), nullptr);
    // The channel is wider than eight bits: a full 0xFF sits in the high byte, giving 0xFF00 and
    // not 0xFFFF.
    EXPECT_EQ(first->getTransparentColor()->red, 0xFF00);
    EXPECT_EQ(description->getBitmapResource("nothing"), nullptr);
    EXPECT_EQ(description->getBitmapResource(""), nullptr);
}

TEST_F(UIDescriptionResourcesTest, DerivedKindsAreMadeOverTheBitmapTheirPathNames) {
    UIDescription* description = loadSkin(
        "<themebitmap name=\"themed\" path=\"knob\" group=\"Accent\"/>"
        "<themebitmap name=\"themedStrip\" path=\"strip\" group=\"Accent\"/>");
    UBitmap* knob = description->getBitmapResource("knob");
    UBitmap* frame = description->getBitmapResource("frame");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->isOfClass(UDynamicBitmap::kClassName, true));
    // Comparing pointers proves that the frame draws from the very object the knob node holds, not
    // from a second load of the same picture.
    EXPECT_EQ(static_cast<UDynamicBitmap*>(frame)->getSource(), knob);
    EXPECT_EQ(node("knob")->getBitmapObject(), knob);

    UBitmap* strip = description->getBitmapResource("strip");
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->isOfClass(UFilmStrip::kClassName, true));

    UBitmap* part = description->getBitmapResource("part");
    ASSERT_NE(part, nullptr);
    ASSERT_TRUE(part->isOfClass(UBitmapSection::kClassName, true));
    EXPECT_EQ(part->getWidth(), 4);
    EXPECT_EQ(part->getHeight(), 2);

    EXPECT_NE(description->getBitmapResource("themed"), nullptr);
    // A film strip is no picture of its own to recolour.
    EXPECT_EQ(description->getBitmapResource("themedStrip"), nullptr);
}

TEST_F(UIDescriptionResourcesTest, AResourceThatNamesItselfGivesNoBitmap) {
    UIDescription* description = loadSkin(
        "<dbitmap name=\"self\" path=\"self\"/>"
        "<section name=\"ping\" path=\"pong\" rect=\"0,0,1,1\"/>"
        "<dbitmap name=\"pong\" path=\"ping\"/>");
    // The self entry leads back to its own node in one step, while ping reaches itself through
    // pong and so crosses two kinds of node. Both loops must end in null instead of recursing
    // without end, whichever end is asked first.
    EXPECT_EQ(description->getBitmapResource("self"), nullptr);
    EXPECT_EQ(description->getBitmapResource("ping"), nullptr);
    EXPECT_EQ(description->getBitmapResource("pong"), nullptr);
    // Nothing stays marked: a later request tries again and ends alike.
    EXPECT_FALSE(node("self")->resolving);
    EXPECT_EQ(description->getBitmapResource("self"), nullptr);
}

TEST_F(UIDescriptionResourcesTest, TemporarySourcesGoAfterResolvingWhileCopiesStay) {
    UIDescription* description = loadSkin(
        "<bitmap name=\"sheet\" path=\"images/font.bmp\" data=\"temporary\"/>"
        "<section name=\"copy\" path=\"sheet\" rect=\"0,0,10,10\" mask=\"#000000\" "
        "alpha=\"#80\"/>");
    description->resolveResources();
    // getBitmapObject looks only at what the node holds, whereas getBitmapResource would load the
    // picture again and hide the release. This check must therefore stay ahead of the request for
    // sheet at the end.
    EXPECT_EQ(node("sheet")->getBitmapObject(), nullptr);
    UBitmap* copy = description->getBitmapResource("copy");
    ASSERT_NE(copy, nullptr);
    // With a mask and an alpha value the section becomes a bitmap with its own pixels, not a
    // UBitmapSection over the sheet. That is why it can outlive the temporary source.
    ASSERT_TRUE(copy->isOfClass(UDIBitmap::kClassName, true));
    EXPECT_EQ(copy->getWidth(), 10);
    // The alpha text is read as hexadecimal, so #80 gives 0x80, which is 128.
    EXPECT_EQ(static_cast<UDIBitmap*>(copy)->getOpacity(), 0x80);
    EXPECT_NE(copy->getTransparentColor(), nullptr);
    // The temporary source loads again on request.
    EXPECT_NE(description->getBitmapResource("sheet"), nullptr);
}

TEST_F(UIDescriptionResourcesTest, ACollectionHoldsTheBitmapsOfItsChildrenInOrder) {
    UIDescription* description = loadSkin();
    UBitmapCollection* set = description->getCollection("set");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->getCount(), 2);
    EXPECT_EQ(set->at(0)->getWidth(), SkinFixture::kKnobWidth);
    EXPECT_EQ(set->at(1)->getWidth(), 40);
    // A fresh collection starts with its first entry as the current one.
    EXPECT_EQ(set->getCurrent(), set->at(0));
    EXPECT_EQ(description->getCollection("set"), set);
    // Its children are no resources of their own.
    EXPECT_EQ(description->getBitmapResource("c1"), nullptr);
    // The collection keeps its bitmaps when the description goes.
    set->addReference();
    // The entry is borrowed from the collection, so it lives only as long as the reference just
    // taken on set. Reading its width after the description is gone would be invalid without that
    // reference, and dropping it must come last.
    UBitmap* entry = set->at(1);
    wizard.setDescription(nullptr);
    EXPECT_EQ(entry->getWidth(), 40);
    set->dropReference();
}

TEST_F(UIDescriptionResourcesTest, AnimationsOfAFilmStripOrTheBuiltInOnes) {
    UIDescription* description = loadSkin(
        "<animation name=\"spin\" bitmap=\"strip\" mode=\"repeat|done-draw-nothing\"/>"
        "<animation name=\"plain\" bitmap=\"knob\"/>");
    // Unlike the bitmaps, an animation is handed over to the caller, who has to drop it.
    UAnimation* spin = description->createAnimation("spin", nullptr, nullptr);
    ASSERT_NE(spin, nullptr);
    EXPECT_TRUE(spin->isOfClass(UFilmStripAnimation::kClassName, true));
    // Only the low byte is compared, so flags above it do not affect this check.
    EXPECT_EQ(spin->getFlags() & 0xFF, 0x1);
    spin->dropReference();
    // Not a film strip, and no animated target: nothing.
    EXPECT_EQ(description->createAnimation("plain", nullptr, nullptr), nullptr);
    EXPECT_EQ(description->createAnimation("blend", nullptr, nullptr), nullptr);
}

TEST_F(UIDescriptionResourcesTest, BitmapFontsTakeTheirGlyphsAndWidths) {
    UIDescription* description = loadSkin();
    UBitmapFont* font = description->loadBitmapFont("digits");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(description->loadBitmapFont("digits"), font);
    EXPECT_EQ(font->getCellWidth(), 4);
    // Character widths are kept apart from the cell width: these digits advance by 2 although each
    // cell is 4 wide.
    EXPECT_EQ(font->getCharWidth('1'), 2);
    for (char digit : {'3', '4', '5'}) EXPECT_EQ(font->getCharWidth(uint8(digit)), 2) << digit;
    EXPECT_NE(font->getFont(), nullptr);
    EXPECT_EQ(description->loadBitmapFont("none"), nullptr);
}

TEST_F(UIDescriptionResourcesTest, AShapePlacesItsAreasAtTheirSides) {
    UIDescription* description = loadSkin("<shape name=\"empty\"/>");
    UComplexWindowShape* shape = description->getShape("outline");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(description->getShape("outline"), shape);
    EXPECT_EQ(description->getShape("empty"), nullptr);
    UView* areas = shape->getAreaView();
    ASSERT_EQ(areas->getChildCount(), 1);
    UView* area = areas->getFirstChild();
    EXPECT_EQ(area->getAttachFlags(), uint32(0xC00));
    // The expected corner is (92, 96), counted back from 100 by 8 and 4 instead of starting at the
    // origin.
    EXPECT_EQ(area->getFrame().left, 100 - 8);
    EXPECT_EQ(area->getFrame().top, 100 - 4);
}

TEST_F(UIDescriptionResourcesTest, CursorsAreRegisteredOnlyFromAFileSystem) {
    // The platform has to exist before a cursor is made, since the static_cast further down is
    // valid only for platform cursors that it created.
    RecordingCursorPlatform platform;
    UIDescription* description =
        loadSkin("<cursor name=\"fixture-pointer\" path=\"images/knob.bmp\" hotspot=\"2,1\"/>");
    // A description without files registers nothing.
    auto* bare = new UIDescription;
    auto* cursor = new FCursorNode("fixture-bare", String("images/knob.bmp"));
    // The node now belongs to the description's tree; the test never frees it itself and drops
    // only the description.
    bare->getResourcesNode()->addChild(cursor);
    bare->registerCursors();
    EXPECT_EQ(UCursor::findCursor("fixture-bare"), nullptr);
    bare->dropReference();

    description->registerCursors();
    UCursor* made = description->getCursor("fixture-pointer");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(UCursor::findCursor("fixture-pointer"), made);
    auto* shown = static_cast<RecordingPlatformCursor*>(made->getPlatformCursor());
    EXPECT_EQ(shown->hotSpot.h, 2);
    EXPECT_EQ(shown->hotSpot.v, 1);
}

TEST_F(UIDescriptionResourcesTest, AnElementsCursorIsTheSkinsResourceElseTheCursorOfThatName) {
    RecordingCursorPlatform platform;
    // loadSkin leaves the scheme section empty, so this test writes the skin itself to pass one as
    // the third argument.
    ASSERT_TRUE(skins.writeSkin(
        "skin", "",
        "<scheme><cursor name=\"fixture-scheme\" path=\"images/knob.bmp\" "
        "hotspot=\"3,2\"/></scheme>",
        "<cursor name=\"fixture-pointer\" path=\"images/knob.bmp\" hotspot=\"2,1\"/>"));
    PathPtr path = nativePath(skins.folder / "skin", FPath::kFolder);
    ASSERT_TRUE(wizard.loadSkin(*path)) << text8(wizard.getLoadError());
    wizard.addDescription(
        "<template name=\"Cursors\" size=\"0,0,100,100\">"
        "<view name=\"a\" size=\"0,0,10,10\" cursor=\"fixture-pointer\"/>"
        "<view name=\"b\" size=\"0,10,10,10\" cursor=\"fixture-scheme\"/>"
        "<view name=\"c\" size=\"0,20,10,10\" cursor=\"cross\"/>"
        "<view name=\"d\" size=\"0,30,10,10\" cursor=\"fixture-none\"/></template>");
    ScriptedController controller;
    Held<UView> root(new UView(URect(), nullptr));
    // Given a parent, createView builds the elements into it and returns that same parent.
    ASSERT_EQ(wizard.createView("Cursors", &controller, root.get()), root.get());
    std::vector<UCursor*> shown;
    // Children come in the order of the template, so the cursor views found here line up with a, b
    // and c.
    for (int32 i = 0; i < root->getChildCount(); i++)
        if (auto* view = dynamic_cast<UCursorView*>(root->getChildList().at(i)))
            shown.push_back(view->getCursor());
    // The resource, the scheme section's registered cursor and the built-in
    // one; an unknown name gives no cursor view.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], wizard.peekDescription()->getCursor("fixture-pointer"));
    EXPECT_EQ(shown[1], UCursor::findCursor("fixture-scheme"));
    // Two null pointers would pass the comparison above, so this check is what proves the cursor
    // was registered, and it guards the dereference that follows.
    ASSERT_NE(shown[1], nullptr);
    EXPECT_EQ(static_cast<RecordingPlatformCursor*>(shown[1]->getPlatformCursor())->hotSpot.h, 3);
    EXPECT_EQ(shown[2], UCursor::findCursor("cross"));
    ASSERT_NE(shown[2], nullptr);
    EXPECT_EQ(static_cast<RecordingPlatformCursor*>(shown[2]->getPlatformCursor())->kind, 1);
}

}  // namespace
