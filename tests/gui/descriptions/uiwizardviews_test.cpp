// Building one element into its view: the value lookup, the rows of the view
// and control elements with their fallbacks, the makers other libraries
// register, and the settings every built view receives before its parent
// takes it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/updatehandler.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/controls/ualternateview.h"
#include "gui/controls/ucheckbox.h"
#include "gui/controls/uexpansionbox.h"
#include "gui/controls/ulabel.h"
#include "gui/controls/uradiogroup.h"
#include "gui/controls/uswitch.h"
#include "gui/controls/utextbutton.h"
#include "gui/controls/utextdisplay.h"
#include "gui/controls/utextedit.h"
#include "gui/controls/utextswitch.h"
#include "gui/controls/utransparentbutton.h"
#include "gui/core/uapplication.h"
#include "gui/core/uelementmakers.h"
#include "gui/descriptions/fbitmapnodes.h"
#include "gui/descriptions/fcontrolnodes.h"
#include "gui/descriptions/fviewnode.h"
#include "gui/descriptions/uiclassregistry.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/uanimation.h"
#include "gui/graphics/udelegatedbitmap.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ufont.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/uexpandview.h"
#include "gui/views/uextensibleview.h"
#include "gui/views/uframe.h"
#include "gui/views/uieventcollection.h"
#include "gui/views/uimage.h"
#include "gui/views/urackview.h"
#include "gui/views/uscheme.h"
#include "gui/views/uview.h"
#include "gui/views/uwindow.h"
#include "nodesupport.h"
#include "support/buildelementfixture.h"
#include "support/manualanimationtimers.h"
#include "support/viewtree.h"
#include "support/wizardtestkit.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// A view without a title may return null, and a std::u16string must not be built from that. Such a
// view counts as having an empty title.
std::u16string titleOf(UView* view) {
    const char16* title = view->getTitle();
    return title ? title : u"";
}

// Tells when it goes.
class WatchedView : public UView {
public:
    // The flag is held by reference and written in the destructor, so it has to outlive the view.
    explicit WatchedView(bool& gone) : UView(URect(0, 0, 5, 5), nullptr), gone(gone) {}
    ~WatchedView() override { gone = true; }
    bool& gone;
};

// --- The entry -------------------------------------------------------------------------

TEST_F(BuildElement, OnlyBoundElementsLookTheirNameUpAndTheValueIsReleased) {
    auto* value = new UIntValue(0, 10);
    // This second reference lets the test read the count at any time. With the controller's own it
    // makes the 2 expected after each round.
    value->addReference();
    controller.addValue("v", value);
    struct Case {
        const char* body;
        bool asks;
    };
    // The first four elements do not ask the controller for a value although they carry a name.
    // The text, alternative and checkbox elements do.
    for (const Case& c : {Case{"<view name=\"v\"/>", false}, Case{"<align name=\"v\"/>", false},
                          Case{"<control name=\"v\" class=\"none\"/>", false},
                          Case{"<customview name=\"v\"/>", false}, Case{"<text name=\"v\"/>", true},
                          Case{"<alternative name=\"v\"/>", true},
                          Case{"<checkbox name=\"v\" title=\"x\"/>", true}}) {
        controller.asked.clear();
        build(c.body);
        EXPECT_EQ(!controller.asked.empty() && controller.asked[0] == "v", c.asks) << c.body;
        // The view and the description may both hold on to the value, so both have to go before
        // the count says anything. A count above 2 would mean that a build kept a reference.
        parent->removeAllViews();
        wizard.reset();
        // Only the controller's and this test's references are left.
        EXPECT_EQ(value->getReferenceCount(), 2) << c.body;
    }
    value->dropReference();
}

TEST_F(BuildElement, TagsThatAreNoViewOfTheirOwnBuildNothing) {
    build(
        "<font name=\"label\"><scrollview size=\"0,0,5,5\"/>"
        "<matrix><columns><column/></columns></matrix></font>");
    ASSERT_NE(node, nullptr);
    // build leaves the element it works on in node, here the scrollview inside the font. The other
    // elements are reached from its parent: child 1 is the matrix, whose first child is the
    // columns element.
    FTagNode* font = node->getParent();
    ASSERT_EQ(font->getChildCount(), 2);
    FTagNode* columns = font->getChild(1)->getChild(0);
    for (FTagNode* element : {font, node, columns, columns->getChild(0)})
        EXPECT_EQ(wizard->buildView(parent, element, &controller), nullptr) << element->getTagId();
    // Refusing an element has to leave the parent untouched as well, not only return null.
    EXPECT_EQ(parent->getChildCount(), 0);
}

// --- 'view' and 'control' --------------------------------------------------------------

TEST_F(BuildElement, AViewComesFromTheControllerATemplateTheRegistryOrIsPlain) {
    // Makes the roots of templates recognisable, so that the cast to RecordingRootView below
    // proves a view came from a template.
    ScopedRecordingRoots roots;
    // Registered makers capture nothing, so whatever they report goes through static variables.
    static int registryCalls = 0;
    UViewClass::registerClass("RegisteredKind", [](FTagNode*, IController*) -> UView* {
        registryCalls++;
        return new UView(URect(0, 0, 7, 7), nullptr);
    });
    // The controller is asked first. Its ElementView is told apart by type from the plain view
    // that any unknown name would give.
    controller.ownViews["mine"] = 1;
    UView* own = build("<view name=\"mine\" size=\"1,2,30,40\"/>");
    ASSERT_NE(dynamic_cast<ElementView*>(own), nullptr);

    const char* inner = "<template name=\"Inner\" size=\"0,0,80,60\"/>";
    // build puts its body inside a template. The text closes that one, adds "Inner" and opens "X",
    // which build's own ending then closes. Width and height 0 take the template's 80 by 60, so
    // position 5,5 gives the frame 5,5,85,65.
    UView* wide = build(std::string("<view name=\"Inner\" size=\"5,5,0,0\"/></template>") + inner +
                        "<template name=\"X\">");
    ASSERT_NE(dynamic_cast<RecordingRootView*>(wide), nullptr);
    EXPECT_EQ(frameText(wide), "5,5,85,65");
    // Each dimension falls back by itself: the given width of 50 is kept, the height of 0 becomes
    // the template's 60, hence 5,5,55,65.
    UView* fixed = build(std::string("<view name=\"Inner\" size=\"5,5,50,0\"/></template>") +
                         inner + "<template name=\"X\">");
    EXPECT_EQ(frameText(fixed), "5,5,55,65");

    UView* registered = build("<view name=\"RegisteredKind\" attach=\"left|right\"/>");
    EXPECT_EQ(registryCalls, 1);
    // The attachment is set after the registered maker returns, as the maker here ignores its
    // element.
    EXPECT_EQ(registered->getAttachFlags(), UView::kAttachLeft | UView::kAttachRight);

    // No source knows the name, so a plain view is made. The attribute holds position and extent,
    // frameText prints edges: 3,4,10,20 turns into 3,4,13,24.
    UView* plain = build("<view name=\"nobody\" size=\"3,4,10,20\" title=\"Plain\"/>");
    EXPECT_STREQ(plain->getClassName(), "UView");
    EXPECT_EQ(frameText(plain), "3,4,13,24");
    EXPECT_EQ(titleOf(plain), u"Plain");
}

TEST_F(BuildElement, TheNameIsExpandedWhileTheRowRunsAndPutBackAfterwards) {
    static std::string seen;
    // Registered under the expanded name, so it is only found once "@n" has been replaced by 7. It
    // notes the name it sees on the element while it runs.
    UViewClass::registerClass("Named7", [](FTagNode* element, IController*) -> UView* {
        seen = text8(static_cast<FViewNode*>(element)->name);
        return new UView(URect(0, 0, 1, 1), nullptr);
    });
    ScopedRecordingRoots roots;
    build("<mutable variable=\"@n\" setting=\"7\"><view name=\"Named@n\"/></mutable>");
    // createView walks the template from its root and so passes through the mutable element, which
    // gives "@n" its setting before the view inside is built.
    UView* root = wizard->createView("T", &controller, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(seen, "Named7");
    // The element belongs to the description and is built again for other settings. If "Named7"
    // stayed in it, the next build could not expand it differently.
    EXPECT_EQ(text8(static_cast<FViewNode*>(node)->name), "Named@n");
    root->dropReference();
}

// Stands in for the application as the last source of a control and counts how often it is asked.
class CustomControlApp : public UApplication {
public:
    UView* createCustomControl(FTagNode*, IController*) override {
        asked++;
        return new UView(URect(0, 0, 9, 9), nullptr);
    }
    int asked = 0;
};

TEST_F(BuildElement, AControlComesFromTheControllerItsClassOrTheApplication) {
    UControlClass::registerClass("knownClass", [](FTagNode* element, IController*) -> UView* {
        // An attribute that the control element does not define itself stays readable by name,
        // which is how a registered maker gets at its own settings.
        EXPECT_STREQ(static_cast<FControlNode*>(element)->getAttribute("extra"), "42");
        return new UTextDisplay(URect(0, 0, 10, 10), 0, nullptr, nullptr, 0);
    });
    // The maker sets neither the attachment nor the background, so both must have been applied to
    // the view it returned.
    UView* known =
        build("<control class=\"knownClass\" extra=\"42\" attach=\"bottom\" bgcolor=\"#102030\"/>");
    ASSERT_NE(dynamic_cast<UTextDisplay*>(known), nullptr);
    EXPECT_EQ(known->getAttachFlags(), UView::kAttachBottom);
    // The kept "bgcolor" gives a text display its background.
    const UBrush* background = known->getBackgroundColor();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getColor().red >> 8, 0x10);

    // With the class unknown and no application answering, nothing is built. The same element
    // below yields a view once the application offers one.
    EXPECT_EQ(build("<control class=\"unknownClass\"/>"), nullptr);
    CustomControlApp app;
    // The application pointer is global and app is a local of this test, so the old pointer has to
    // return before the test ends.
    UApplication* before = getApplication();
    setApplication(&app);
    EXPECT_NE(build("<control class=\"unknownClass\"/>"), nullptr);
    EXPECT_EQ(app.asked, 1);
    setApplication(before);
}

// --- Views -----------------------------------------------------------------------------

TEST_F(BuildElement, ALabelShowsItsTitleOrItsValueInTheEnclosingFont) {
    auto* label = dynamic_cast<ULabel*>(
        build("<label size=\"0,0,110,20\" title=\"Core Version:\" just=\"left\"/>"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(titleOf(label), u"Core Version:");
    EXPECT_EQ(frameText(label), "0,0,110,20");

    controller.addValue("shown", new UStringValue(u"from value"));
    // A label whose name finds a value shows the value's text and needs no title. The surrounding
    // font element supplies the font.
    auto* bound =
        dynamic_cast<ULabel*>(build("<font name=\"smalldata\" style=\"bold\">"
                                    "<label name=\"shown\" size=\"0,0,110,20\"/></font>"));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(titleOf(bound), u"from value");
    UFont enclosing;
    ASSERT_TRUE(node->getEnclosingFont(enclosing));
    // A check on the test itself: if the unwrapped label already had this style, the two
    // comparisons that follow would prove nothing.
    EXPECT_NE(enclosing.getStyle(), label->getFont().getStyle());
    EXPECT_EQ(bound->getFont().getStyle(), enclosing.getStyle());
    EXPECT_EQ(bound->getFont().getSize(), enclosing.getSize());

    // Width and height 0 ask for a label sized to its text. Position 4,4 is given, so only the
    // extent is left to compute.
    auto* sized = build("<label title=\"x\" size=\"4,4,0,0\"/>");
    EXPECT_GT(sized->getFrame().getWidth(), 0);
}

TEST_F(BuildElement, ADecorIsAFrameWithItsBrushTitleAndSides) {
    // A rule one unit high: it is a frame filled by its brush, so the colour is looked for in the
    // brush and not in a background.
    auto* frame = dynamic_cast<UFrame*>(
        build("<decor size=\"0,0,380,1\" style=\"solidrect\" bgcolor=\"#808080\" "
              "attach=\"left|top|right\"/>"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getStyle(), -1);
    EXPECT_EQ(frameText(frame), "0,0,380,1");
    EXPECT_EQ(frame->getBrush().getColor().red >> 8, 0x80);
    EXPECT_EQ(frame->getAttachFlags(),
              UView::kAttachLeft | UView::kAttachTop | UView::kAttachRight);
    auto* group = build("<decor title=\"Pulsarbrick\" style=\"groupframe\"/>");
    EXPECT_EQ(titleOf(group), u"Pulsarbrick");
}

TEST_F(BuildElement, AnAlternativeIsBoundToItsValue) {
    // The value goes in before the build because the name is looked up while the view is made.
    controller.addValue("which", new UIntValue(0, 1));
    auto* view = dynamic_cast<UAlternateView*>(build("<alternative name=\"which\"/>"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getValue(), controller.values["which"]);
}

// --- Controls ----------------------------------------------------------------------------

TEST_F(BuildElement, AButtonIsTheSchemesTextButtonSizedToFit) {
    controller.addValue("go", new UIntValue(0, 1));
    // Only the extent is 0 here, so the button is sized to fit but stays at 10,10. Its height is
    // at least the scheme's button height, metric 1.
    auto* button =
        dynamic_cast<UTextButton*>(build("<button name=\"go\" title=\"Go\" "
                                         "size=\"10,10,0,0\" style=\"default\"/>"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getValue(), controller.values["go"]);
    EXPECT_EQ(button->getFrame().left, 10);
    EXPECT_EQ(button->getFrame().top, 10);
    EXPECT_GE(button->getFrame().getHeight(), scheme->getMetric(1));
    EXPECT_TRUE(button->isDefaultControl());
}

TEST_F(BuildElement, TextDisplaysTakeTheirStyleWidthAndJustification) {
    controller.addValue("qortaCoreVersion", new UStringValue(u"1.0"));
    // Every attribute is given here, so nothing falls back: the style "transparent" arrives as
    // 0x200 and the display width as 180. The title stays empty because the name binds a value and
    // is not itself shown.
    auto* text = dynamic_cast<UTextDisplay*>(
        build("<text name=\"qortaCoreVersion\" size=\"0,0,250,20\" just=\"left\" "
              "style=\"transparent\" displaywidth=\"180\"/>"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getValue(), controller.values["qortaCoreVersion"]);
    EXPECT_EQ(text->getStyle(), 0x200);
    EXPECT_EQ(text->getDisplayWidth(), 180);
    EXPECT_EQ(titleOf(text), u"");

    struct Case {
        const char* body;
        const char* className;
        int32 width;
    };
    // These elements leave out the display width. The table's -1 stands for a width the display
    // works out, checked only as not 0, because the real number depends on the display.
    for (const Case& c :
         {Case{"<text size=\"0,0,50,20\"/>", "UTextDisplay", -1},
          Case{"<edit size=\"0,0,50,20\"/>", "UTextEdit", 0},
          Case{"<bitmaptext size=\"0,0,50,20\" bitmapfont=\"nofont\"/>", "UTextDisplay", 0}}) {
        auto* display = dynamic_cast<UTextDisplay*>(build(c.body));
        ASSERT_NE(display, nullptr) << c.body;
        // The class name is compared because a text edit also passes the cast to UTextDisplay, so
        // the cast alone would not tell them apart.
        EXPECT_STREQ(display->getClassName(), c.className) << c.body;
        // A computed width (-1) is resolved by the display; 0 fills the view.
        if (c.width == 0)
            EXPECT_EQ(display->getDisplayWidth(), 0) << c.body;
        else
            EXPECT_NE(display->getDisplayWidth(), 0) << c.body;
    }
    // A scheme colour by name instead of a literal. The expected value comes from the scheme, so
    // the test holds for any colours it has.
    auto* windowBack =
        dynamic_cast<UTextDisplay*>(build("<text size=\"0,0,50,20\" bgcolor=\"windowback\"/>"));
    ASSERT_NE(windowBack->getBackgroundColor(), nullptr);
    EXPECT_EQ(windowBack->getBackgroundColor()->getColor().getRGB(),
              scheme->getColor(UScheme::findColor("windowback")).getRGB());
}

TEST_F(BuildElement, ASwitchFollowsItsTitleBitmapAndStyle) {
    controller.addValue("label", new UStringValue(u"Shown"));
    controller.addValue("count", new UIntValue(0, 9));
    int32 height = scheme->getMetric(1);
    // Exactly the scheme's button height. With an empty style this decides between a text button
    // and a text switch, as the case with a height of 7 shows.
    std::string size = "size=\"0,0,60," + std::to_string(height) + "\"";
    struct Case {
        std::string body;
        const char* className;
    };
    // A plain title at button height gives a text button, unless the style is "onoff". A title
    // that names a value of the controller gives a text switch instead, whether the value is a
    // string or a number. Without a title the switch is a transparent button.
    const Case cases[] = {
        {"<switch title=\"Plain\" " + size + " style=\"\"/>", "UTextButton"},
        {"<switch title=\"Plain\" " + size + " style=\"button\"/>", "UTextButton"},
        {"<switch title=\"Plain\" " + size + " style=\"onoff\"/>", "UTextSwitch"},
        {"<switch title=\"Plain\" size=\"0,0,60,7\" style=\"\"/>", "UTextSwitch"},
        {"<switch title=\"label\" " + size + " style=\"\"/>", "UTextSwitch"},
        {"<switch title=\"count\" " + size + " style=\"\"/>", "UTextSwitch"},
        {"<switch size=\"0,0,20,20\"/>", "UTransparentButton"},
    };
    for (const Case& c : cases) {
        UView* view = build(c.body);
        ASSERT_NE(view, nullptr) << c.body;
        EXPECT_STREQ(view->getClassName(), c.className) << c.body;
    }
    // Entry 4 is the one titled "label". The switch must be tied to the value itself, so that a
    // later change of its text can show.
    auto* shown = dynamic_cast<UTextSwitch*>(build(cases[4].body));
    EXPECT_EQ(shown->getTitleValue(), controller.values["label"]);
}

TEST_F(BuildElement, SwitchEventsWithoutTheirScriptOrContextGetNoHandler) {
    // The body closes the template and the templates section to put a scripts section in between,
    // then opens both again for build's own ending.
    UView* view = build(
        "<switch size=\"0,0,20,20\" onMouseover=\"script:missing\" onMousedown=\"script:found\" "
        "onMouseup=\"inline:x=1\"/></template></templates>"
        "<scripts><script name=\"found\">x</script></scripts><templates><template name=\"U\">");
    ASSERT_NE(view, nullptr);
    // Not even the script that exists gets a handler, so finding the script is not enough by
    // itself. The switch is still built.
    for (int32 event : {0, 2, 3})
        EXPECT_EQ(UIEventCollection::instance().getHandler(view, event), nullptr) << event;
}

TEST_F(BuildElement, ASwitchWithAnimationHandlersGoesWithItsAnimatedPicture) {
    // Without a title the handlers play on the switch's picture; a titled
    // switch is never animated: it shows the picture itself and its
    // animation events get no handler.
    for (const char* title : {"", "title=\"On\" "}) {
        const bool titled = *title != 0;
        // A new builder for each round keeps the two descriptions with their equal names apart.
        wizard = std::make_unique<UIWizard>();
        const std::string skin =
            std::string(
                "<skin><resources><bitmap name=\"k\" path=\"k.png\"/></resources>"
                "<templates><template name=\"T\"><switch size=\"0,0,20,20\" ") +
            title +
            "bitmap=\"k\" style=\"onoff\" onSwitchon=\"blend\" onSwitchoff=\"rotate\"/>"
            "</template></templates></skin>";
        wizard->addDescription(skin.c_str());
        // The picture is put into the node directly, so "k.png" does not have to exist.
        auto* picture = new UDIBitmap(Point(20, 40), 32);
        static_cast<FBitmapNode*>(wizard->getDescription()->findBitmapNode("k"))
            ->setBitmapObject(picture);
        // Counted after the node took its reference and before the switch is built. This is the
        // number to return to once the switch and its handlers are gone.
        const int32 held = picture->getReferenceCount();
        UView* view = wizard->buildView(
            parent, firstViewElement(wizard->getDescription()->findTemplate("T")), &controller);
        ASSERT_NE(view, nullptr) << title;
        UIEventCollection& events = UIEventCollection::instance();
        // Event 4 carries the "onSwitchon" animation and event 5 the "onSwitchoff" one. The cast
        // yields null both for a missing handler and for one of another kind.
        auto* on = dynamic_cast<UAnimationExecutor*>(events.getHandler(view, 4));
        if (titled) {
            EXPECT_EQ(on, nullptr);
            EXPECT_EQ(events.getHandler(view, 5), nullptr);
            auto* shown = dynamic_cast<USwitchBase*>(view);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->getBitmap(), picture);
        } else {
            ASSERT_NE(on, nullptr);
            ASSERT_NE(on->getAnimatedBitmap(), nullptr);
            // The handler plays on a wrapper around the picture, so the picture in the resources,
            // which others may share, is not changed.
            EXPECT_EQ(on->getAnimatedBitmap()->getSource(), picture);
            EXPECT_NE(events.getHandler(view, 5), nullptr);
            // Firing the event makes the handler's animation the current one of the animated
            // picture, which the pointer comparison shows.
            EXPECT_TRUE(events.fireEvent(view, 4));
            EXPECT_EQ(on->getAnimatedBitmap()->getAnimation(), on->getAnimation());
        }

        // The switch goes before its event entry: the handlers let the
        // animated picture go last, and with it the picture.
        parent->removeView(view);
        // Removing the view leaves its reference with the caller. This drop destroys it, and its
        // entry in the event collection has to disappear with it.
        view->dropReference();
        EXPECT_FALSE(events.hasEntry(view));
        EXPECT_EQ(picture->getReferenceCount(), held) << title;
        // Gives up the test's own reference. The one held by the bitmap node goes with the
        // description.
        picture->dropReference();
    }
}

// An image with a collection shows the collection's bitmaps in place of its
// own, then those of its "bitmap" properties.
TEST_F(BuildElement, AnImageTakesItsCollectionThenItsBitmapProperties) {
    wizard = std::make_unique<UIWizard>();
    wizard->addDescription(
        "<skin><resources><bitmap name=\"own\" path=\"own.png\"/>"
        "<bitmap name=\"x\" path=\"x.png\"/><bitmap name=\"y\" path=\"y.png\"/>"
        "<collection name=\"set\"><bitmap name=\"c0\" path=\"c0.png\"/>"
        "<bitmap name=\"c1\" path=\"c1.png\"/><bitmap name=\"c2\" path=\"c2.png\"/>"
        "</collection></resources><templates><template name=\"T\">"
        "<image name=\"frame\" size=\"0,0,8,8\" bitmap=\"own\" collection=\"set\">"
        "<property name=\"bitmap\" value=\"x\"/><property name=\"bitmap\" value=\"y\"/>"
        "</image></template></templates></skin>");
    UIDescription* description = wizard->getDescription();
    std::map<std::string, UBitmap*> bitmaps;
    // Fills a bitmap node with a picture in memory. The node keeps a reference, so the test drops
    // its own at once, and the pointer in the map stays good as long as the description lives.
    auto give = [&](FTagNode* node) {
        auto* bitmap = new UDIBitmap(Point(8, 8), 32);
        static_cast<FBitmapNode*>(node)->setBitmapObject(bitmap);
        bitmap->dropReference();
        bitmaps[text8(node->name)] = bitmap;
    };
    for (const char* name : {"own", "x", "y"}) give(description->findBitmapNode(name));
    // The collection's bitmaps are reached through its own node, as they are children of the
    // collection and not direct resources.
    FTagNode* set = description->getResourcesNode()->lookupChild("set", FTagNode::kCollection);
    ASSERT_NE(set, nullptr);
    for (int32 i = 0; i < set->getChildCount(); i++) give(set->getChild(i));
    // The range 0 to 4 covers five bitmaps: three from the collection and two from the properties.
    auto* frame = new UIntValue(0, 4);
    controller.values["frame"] = frame;

    auto* image = dynamic_cast<UImage*>(
        wizard->buildView(parent, firstViewElement(description->findTemplate("T")), &controller));
    ASSERT_NE(image, nullptr);
    std::vector<UBitmap*> shown;
    for (int32 i = 0; i < image->getBitmapCount(); i++) shown.push_back(image->getBitmapAt(i));
    // Order matters because the value picks by position. "own" is absent: the collection takes its
    // place instead of adding to it.
    EXPECT_EQ(shown, (std::vector<UBitmap*>{bitmaps["c0"], bitmaps["c1"], bitmaps["c2"],
                                            bitmaps["x"], bitmaps["y"]}));
    // Bound again after the bitmaps changed: the value picks among all five.
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    EXPECT_EQ(image->getBitmap(), bitmaps["c0"]);
    frame->setValue(4);
    // The image is told directly, so this check does not wait for the deferred change. Position 4
    // counts c0, c1, c2, x, y and so selects y.
    image->objectUpdated(frame, 1);
    EXPECT_EQ(image->getBitmap(), bitmaps["y"]);
}

// An animated image bound to a value runs only while the value is not
// zero; without a value it starts whenever it opens.
TEST_F(BuildElement, AnAnimatedImageBoundToAValueWaitsForIt) {
    // Animation timers are driven by hand here, so no real time passes and the running state only
    // changes when the test causes it.
    ManualAnimationTimers timers;
    auto* spin = new UIntValue(0, 1);
    controller.values["spin"] = spin;
    // The same image is built twice, and only its name differs: "spin" finds a value in the
    // controller, "unbound" finds none.
    for (bool bound : {true, false}) {
        wizard = std::make_unique<UIWizard>();
        const std::string skin =
            "<skin><resources><bitmap name=\"k\" path=\"k.png\"/>"
            "<filmstrip name=\"s\" path=\"k\" framecount=\"4\"/></resources><templates>"
            "<template name=\"T\"><image size=\"0,0,8,8\" style=\"animate\" bitmap=\"s\" "
            "name=\"" +
            std::string(bound ? "spin" : "unbound") + "\"/></template></templates></skin>";
        wizard->addDescription(skin.c_str());
        // Four frames stacked in a height of 32, so each is 8 by 8 like the image.
        auto* frames = new UDIBitmap(Point(8, 32), 32);
        static_cast<FBitmapNode*>(wizard->getDescription()->findBitmapNode("k"))
            ->setBitmapObject(frames);
        frames->dropReference();
        auto* image = dynamic_cast<UAnimatedImage*>(wizard->buildView(
            parent, firstViewElement(wizard->getDescription()->findTemplate("T")), &controller));
        ASSERT_NE(image, nullptr) << bound;
        ASSERT_NE(image->getAnimation(), nullptr) << bound;
        // There is no window to do this, so the test takes the image through attaching and opening
        // itself. An animation starts on opening at the earliest.
        image->attached(nullptr);
        image->open();
        // The value starts at 0: the bound image must stay still although it is open, while the
        // unbound one is already running.
        EXPECT_EQ(image->getAnimation()->isRunning(), !bound) << bound;
        if (bound) {
            spin->setValue(1);
            image->objectUpdated(spin, 1);
            EXPECT_TRUE(image->getAnimation()->isRunning());
            // Going back to zero has to stop the animation again. A start that happens only once
            // on the first change would pass the check before this one.
            spin->setValue(0);
            image->objectUpdated(spin, 1);
            EXPECT_FALSE(image->getAnimation()->isRunning());
        }
        // Undoes the steps in reverse: detach, take out of the parent, then drop the reference
        // that removal leaves with the test.
        image->removed(nullptr);
        parent->removeView(image);
        image->dropReference();
    }
}

TEST_F(BuildElement, CheckBoxesChooseTheirClassAndBehaviour) {
    // "cross" selects the class, "radio" and "push" set behaviour flags. The mask keeps any other
    // flags out of the comparison.
    auto* cross = dynamic_cast<UCrossBox*>(
        build("<checkbox title=\"c\" style=\"cross|radio|push\" size=\"0,0,60,0\"/>"));
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->getCheckFlags() & (UCheckBoxBase::kRadio | UCheckBoxBase::kPush),
              UCheckBoxBase::kRadio | UCheckBoxBase::kPush);
    // Without "cross" another class is used. The height of 0 is replaced by one that fits.
    UView* plain = build("<checkbox title=\"c\" size=\"0,0,60,0\"/>");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<UCrossBox*>(plain), nullptr);
    EXPECT_GT(plain->getFrame().getHeight(), 0);
}

// --- Registered makers ------------------------------------------------------------------

// Puts a maker slot back when it goes.
template <class Maker>
class ScopedMaker {
public:
    // The old maker is copied into previous before the body overwrites the slot. The slot is kept
    // by reference and has to outlive this object, which the static makers do.
    ScopedMaker(Maker& slot, Maker maker) : slot(slot), previous(slot) { slot = maker; }
    ~ScopedMaker() { slot = previous; }

private:
    Maker& slot;
    Maker previous;
};

TEST_F(BuildElement, RowsOfUnregisteredClassesBuildNothingAndRegisteredOnesGetTheirArguments) {
    // The views and controls libraries register their grow box, knob and
    // up-down box: unregistered here.
    ScopedMaker noSizeHandle(UElementMakers::sizeHandle, UElementMakers::SizeHandle(nullptr));
    // A bare nullptr would not do: the class template deduces its type from both arguments, so the
    // null has to carry the slot's type.
    ScopedMaker noKnob(UElementMakers::knob, decltype(UElementMakers::knob)(nullptr));
    ScopedMaker noUpDown(UElementMakers::upDownBox, decltype(UElementMakers::upDownBox)(nullptr));
    ScopedMaker noPathSelector(UElementMakers::pathSelectorView,
                               UElementMakers::PathSelectorView(nullptr));
    ScopedMaker noExpand(UElementMakers::expandView, UElementMakers::ExpandView(nullptr));
    ScopedMaker noOptionMenu(UElementMakers::optionMenu, UElementMakers::OptionMenu(nullptr));
    ScopedMaker noValueBox(UElementMakers::valueBox, UElementMakers::TextDisplay(nullptr));
    ScopedMaker noListBox(UElementMakers::listBox, UElementMakers::ListBox(nullptr));
    ScopedMaker noRadioGroup(UElementMakers::radioGroup, UElementMakers::RadioGroup(nullptr));
    ScopedMaker noRadioGroupControl(UElementMakers::radioGroupControl,
                                    UElementMakers::RadioGroupControl(nullptr));
    ScopedMaker noHoverPad(UElementMakers::hoverPad, UElementMakers::HoverPad(nullptr));
    // An element whose maker slot is empty is skipped with a null result instead of calling
    // through the null pointer.
    for (const char* body :
         {"<radiogroup name=\"r\"/>", "<knob/>", "<updownbox/>", "<valuebox/>", "<hoverpad/>",
          "<sizehandle/>", "<pathselector/>", "<expandable/>", "<listbox/>", "<optmenu/>"}) {
        EXPECT_EQ(build(body), nullptr) << body;
    }
    static std::string seen;
    // The unary plus turns the lambda into a plain function pointer of the slot's type, which the
    // deduction needs. This guard sits on top of noKnob for the same slot. Guards go in reverse
    // order, so this one restores null and noKnob then restores the library's maker.
    ScopedMaker knob(
        UElementMakers::knob, +[](const URect& r, int32 style, UValue*) -> UView* {
            seen = "knob " + std::to_string(style) + " " + std::to_string(r.getWidth());
            return new UView(r, nullptr);
        });
    ScopedMaker upDown(
        UElementMakers::upDownBox,
        +[](const URect& r, int32, UValue*, const char16* title) -> UView* {
            seen = "updown " + std::to_string(r.getWidth()) + "x" + std::to_string(r.getHeight()) +
                   (title ? " titled" : "");
            return new UView(r, nullptr);
        });
    ASSERT_NE(build("<knob size=\"0,0,30,30\"/>"), nullptr);
    // Style 0 and a width of 30: the maker gets the element's rectangle and, with no style
    // attribute, a 0.
    EXPECT_EQ(seen, "knob 0 30");
    // The up-down box is square at the scheme's button height by default.
    ASSERT_NE(build("<updownbox title=\"t\"/>"), nullptr);
    // The element gave no size, so the side is read from the scheme here too and the test does not
    // depend on a fixed number.
    int32 side = scheme->getMetric(1);
    EXPECT_EQ(seen, "updown " + std::to_string(side) + "x" + std::to_string(side) + " titled");
}

TEST_F(BuildElement, ALinkViewIsHandedItsLinkAndItsText) {
    static std::vector<std::string> made;
    // The list is static for the sake of the captureless maker, so it is emptied in case the test
    // runs more than once in a process.
    made.clear();
    ScopedMaker link(
        UElementMakers::linkView,
        +[](const URect& r, const char16* text, const char* url) -> UView* {
            // A dash stands for a null text, which keeps "no title" apart from an empty one in the
            // comparison.
            made.push_back(std::string(url) + " " +
                           (text ? text8(String(text)) : std::string("-")));
            return new UView(r, nullptr);
        });
    controller.addValue("site", new UStringValue(u"https://example.org/from-value"));
    // In the title, "%url" is replaced by the link. In the second element the value named by
    // "site" takes precedence over the href. The third has no title, so the maker receives null
    // and may choose the text itself.
    build("<a href=\"https://example.org/\" title=\"%url\"/>");
    build("<a href=\"https://example.org/\" name=\"site\" title=\"Visit\"/>");
    build("<a href=\"mailto:someone@example.org\"/>");
    EXPECT_EQ(made, (std::vector<std::string>{"https://example.org/ https://example.org/",
                                              "https://example.org/from-value Visit",
                                              "mailto:someone@example.org -"}));
}

TEST_F(BuildElement, RadioGroupMembersAreStackedBySpacing) {
    // The maker returns a plain view that does no layout of its own, so the positions below come
    // from the builder.
    ScopedMaker group(
        UElementMakers::radioGroup, +[](const URect& r, const char16*, UValue*, int32) -> UView* {
            return new UView(r, nullptr);
        });
    UView* view = build(
        "<radiogroup align=\"vert\" spacing=\"4\" size=\"0,0,100,100\">"
        "<radiobutton title=\"a\" size=\"0,0,50,20\"/><radiobutton title=\"b\" size=\"0,0,50,30\"/>"
        "</radiogroup>");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->getChildCount(), 2);
    EXPECT_EQ(static_cast<UView*>(view->getChildList().at(0))->getFrame().top, 0);
    // Both members ask for top 0. The first is 20 high and the spacing is 4, so the second starts
    // at 20 + 4 = 24.
    EXPECT_EQ(static_cast<UView*>(view->getChildList().at(1))->getFrame().top, 24);
}

// --- Common settings ---------------------------------------------------------------------

TEST_F(BuildElement, ARegisteredCommandIsNamedOnTheView) {
    GCommandManager* manager = GCommandManager::instance();
    ASSERT_NE(manager, nullptr);
    // Only registered commands are named on a view, so the command has to exist before the first
    // build. "None" in the last case is not registered.
    manager->registerCommand("Wizard Test", "Press");
    struct Case {
        const char* command;
        bool named;
    };
    // Category and name are split at a single bar and stripped of blanks around them. A slash does
    // not split, and a third part makes the text invalid instead of being ignored.
    for (const Case& c :
         {Case{" Wizard Test | Press ", true}, Case{"Wizard Test/Press", false},
          Case{"Wizard Test|Press|Again", false}, Case{"Wizard Test|None", false}}) {
        UView* view =
            build(std::string("<view name=\"x\" size=\"0,0,5,5\" command=\"") + c.command + "\"/>");
        ASSERT_NE(view, nullptr);
        auto* category = view->find("commandCategory");
        auto* name = view->find("commandName");
        EXPECT_EQ(category != nullptr, c.named) << c.command;
        // The expectation above does not stop the test, so the pointers are checked again before
        // they are used.
        if (c.named && category && name) {
            EXPECT_STREQ(category->getString8(), "Wizard Test");
            EXPECT_STREQ(name->getString8(), "Press");
        }
    }
}

TEST_F(BuildElement, TooltipFocusAndAttachAreSetAndEmptyViewsAreSizedToFit) {
    ScopedRecordingRoots roots;
    // The variable is in force only inside the mutable element, so the tip has to be expanded
    // during the build. "hello @w" becomes "hello world".
    build(
        "<mutable variable=\"@w\" setting=\"world\">"
        "<label title=\"x\" tip=\"hello @w\" focus=\"no\" attach=\"all\"/></mutable>");
    UView* root = wizard->createView("T", &controller, nullptr);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildCount(), 1);
    auto* label = static_cast<UView*>(root->getChildList().at(0));
    String tip;
    label->getTooltip(Point(), tip);
    EXPECT_EQ(text8(tip), "hello world");
    EXPECT_FALSE(label->wantsFocus());
    EXPECT_EQ(label->getAttachFlags(), UView::kAttachAll);
    // The label gives no size at all. It must still end up wider than zero, as an empty frame
    // would leave nothing to see.
    EXPECT_GT(label->getFrame().getWidth(), 0);
    // Created without a root of its own, the view belongs to the test.
    root->dropReference();
}

TEST_F(BuildElement, TheControllerMayDropOrReplaceTheViewAndADroppedViewIsReleased) {
    // Static because the maker captures nothing and because the view writes to it when it is
    // destroyed. It is reset on the next line for repeated runs.
    static bool gone;
    gone = false;
    UViewClass::registerClass(
        "Watched", [](FTagNode*, IController*) -> UView* { return new WatchedView(gone); });
    // The controller turns the finished view down. Nobody else holds it, so the builder has to
    // release it, and the parent must not have received it.
    controller.drop = true;
    EXPECT_EQ(build("<view name=\"Watched\" size=\"0,0,5,5\"/>"), nullptr);
    EXPECT_TRUE(gone);
    EXPECT_EQ(parent->getChildCount(), 0);

    controller.drop = false;
    controller.replacement = new UView(URect(0, 0, 8, 8), nullptr);
    // The pointer is noted before the build, since the controller may give up its own copy when it
    // hands the view over.
    UView* other = controller.replacement;
    EXPECT_EQ(build("<view name=\"plain\" size=\"0,0,5,5\"/>"), other);
    ASSERT_EQ(parent->getChildCount(), 1);
    // The parent gets the replacement in place of the view that was built, not in addition to it.
    EXPECT_EQ(parent->getChildList().at(0), other);
}

TEST(BuildImage, AnAnimatedImageBoundToAValueRunsOnlyWhileTheValueIsSet) {
    KestrovanTest::ManualAnimationTimers timers;
    MainScheme scheme;
    ScriptedController controller;
    auto* spin = new UIntValue(0, 1);
    controller.addValue("spin", spin);
    UIWizard wizard;
    wizard.addDescription(
        "<skin><resources><bitmap name=\"frames\" path=\"frames.bmp\"/>"
        "<filmstrip name=\"strip\" path=\"frames\" framecount=\"2\"/></resources></skin>");
    // Held keeps the test's reference for the whole test. The height of 16 holds two frames of 8.
    Held<UDIBitmap> frames(new UDIBitmap(Point(8, 16), 32));
    static_cast<FBitmapNode*>(wizard.getDescription()->findBitmapNode("frames"))
        ->setBitmapObject(frames.get());
    // The template is added in a second step, after the bitmap node has its picture, so the images
    // find frames to play when they are built.
    wizard.addDescription(
        "<template name=\"Images\" size=\"0,0,40,40\">"
        "<image name=\"spin\" bitmap=\"strip\" style=\"animate\" size=\"0,0,8,8\"/>"
        "<image bitmap=\"strip\" style=\"animate\" size=\"10,0,8,8\"/></template>");
    UWindow window(URect(0, 0, 100, 100));
    window.attachHeadless();
    auto* root = new UView(URect(), nullptr);
    // A root that is passed in is filled and returned, so the two pointers must be equal.
    ASSERT_EQ(wizard.createView("Images", &controller, root), root);
    ASSERT_EQ(root->getChildCount(), 2);
    // The children follow the order of the template: the image named "spin" first, the free one
    // last.
    auto* bound = dynamic_cast<UAnimatedImage*>(root->getFirstChild());
    auto* free = dynamic_cast<UAnimatedImage*>(root->getLastChild());
    ASSERT_NE(bound, nullptr);
    ASSERT_NE(free, nullptr);
    ASSERT_NE(bound->getAnimation(), nullptr);
    EXPECT_EQ(bound->getAnimationValue(), spin);
    // Shown in an open window, the free one runs; the bound one waits for
    // its value.
    window.addView(root);
    EXPECT_TRUE(free->getAnimation()->isRunning());
    EXPECT_FALSE(bound->getAnimation()->isRunning());
    spin->setValue(1);
    // setValue only queues the change. Delivering the queue informs the image, here through its
    // own connection to the value and without a direct call.
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    EXPECT_TRUE(bound->getAnimation()->isRunning());
    // Takes the views out while the window and the hand-driven timers still exist.
    window.removeAllViews();
}

TEST_F(BuildElement, WithoutParentTheCallerOwnsTheView) {
    wizard = std::make_unique<UIWizard>();
    wizard->addDescription(
        "<skin><templates><template name=\"T\"><label title=\"x\" cursor=\"hand\"/>"
        "</template></templates></skin>");
    FTagNode* element = firstViewElement(wizard->getDescription()->findTemplate("T"));
    // With no parent to take the view, the reference from its creation goes to the caller. A count
    // of exactly 1 shows that the settings applied on the way, such as the cursor, kept none.
    UView* view = wizard->buildView(nullptr, element, &controller);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getReferenceCount(), 1);
    view->dropReference();
}

}  // namespace

// --- Expanding elements -----------------------------------------------------------------

TEST_F(BuildElement, AnExpansionBoxTakesItsBoxStyleAndColours) {
    controller.addValue("open", new UIntValue(0, 1));
    struct Case {
        const char* attributes;
        uint32 boxStyle;
        uint32 pen;
    };
    // Words in the box style add flags. Without "transparent" the box is opaque, so "minus" alone
    // gives opaque and always minus. The pen colour is taken only by the opaque box: the
    // transparent case names 0x102030 too and still keeps the default.
    const Case cases[] = {
        {"", UExpansionBox::kOpaque, UColor(int32(0)).getRGB()},
        {"boxStyle=\"transparent plus\" penCol=\"#102030\"",
         UExpansionBox::kTransparent | UExpansionBox::kAlwaysPlus, UColor(int32(0)).getRGB()},
        {"boxStyle=\"minus\" penCol=\"#102030\"",
         UExpansionBox::kOpaque | UExpansionBox::kAlwaysMinus, 0x102030u},
    };
    for (const Case& c : cases) {
        auto* box = dynamic_cast<UExpansionBox*>(
            build(std::string("<control class=\"ExpansionBox\" name=\"open\" size=\"2,3,15,15\" ") +
                  c.attributes + "/>"));
        ASSERT_NE(box, nullptr) << c.attributes;
        EXPECT_EQ(box->getBoxStyle(), c.boxStyle) << c.attributes;
        EXPECT_EQ(box->getPenColor().getRGB(), c.pen) << c.attributes;
        EXPECT_EQ(box->getValue(), controller.getValue("open"));
        // Position 2,3 and extent 15,15 give the edges 2,3,17,18.
        EXPECT_TRUE(box->getFrame().isEqual(URect(2, 3, 17, 18)));
    }
}

TEST_F(BuildElement, ARackKeepsTheExpandablesBuiltIntoItAndItsValue) {
    controller.addValue("rackState", new UIntValue(0, 5));
    auto* rack =
        dynamic_cast<URackView*>(build("<rack name=\"rackState\" size=\"0,0,100,0\">"
                                       "<expandable id=\"A\" size=\"0,0,100,20\"/>"
                                       "<expandable id=\"B\" size=\"0,0,100,20\"/></rack>"));
    ASSERT_NE(rack, nullptr);
    // The children are built in a separate step with the rack as their parent, which is how it
    // comes to know its expandables.
    wizard->buildChildren(rack, node, &controller);
    EXPECT_EQ(rack->getValue(), controller.getValue("rackState"));
    ASSERT_EQ(rack->countExpandViews(), 2);
    EXPECT_EQ(rack->findExpandView("B"), rack->getExpandView(1));
    // Both expandables ask for top 0. The rack places B below A, whose height is 20.
    EXPECT_EQ(rack->getExpandView(1)->getFrame().top, 20);
}
