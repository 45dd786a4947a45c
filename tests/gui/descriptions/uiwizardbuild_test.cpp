// Building views from templates: the root view and its settings, frames,
// variants and their conditions, symbol sets, loops, text variables,
// sub-controllers, scroll views and split bars, and the alert box's
// template built for a controller.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/tarray.h"
#include "gui/controls/ucheckbox.h"
#include "gui/controls/ucontrol.h"
#include "gui/controls/ulabel.h"
#include "gui/core/uelementmakers.h"
#include "gui/descriptions/fbitmapnodes.h"
#include "gui/descriptions/fframenodes.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ucolor.h"
#include "gui/graphics/udibitmap.h"
#include "gui/views/uimage.h"
#include "gui/views/urowcolumn.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindowshape.h"
#include "nodesupport.h"
#include "support/viewtree.h"
#include "support/wizardtestkit.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The view tree as text: labels as "label:title" (or "label" without a
// title), the controller's own views as "own:name", row/column frames as
// "rc", a control bound to a value of the controller as "Class:name", the
// test's own element views by their tag, anything else by its class;
// children in brackets.
std::string dump(UView* view, const ScriptedController* names = nullptr) {
    std::string text;
    // The order of the tests matters: the last branch prints whatever class name a view reports,
    // so the test's own views and the recording root have to be caught by their casts before it.
    if (auto* element = dynamic_cast<ElementView*>(view)) {
        // Tag -2 marks a view handed out by the controller itself, so the tag is not looked up as
        // an element name; every other tag goes through getElementName.
        text = element->tag == -2 ? "own" : FTagNode::getElementName(element->tag);
        if (!element->elementName.empty())
            text += ":" + element->elementName;
    } else if (view->isOfClass(ULabel::kClassName, true)) {
        const char16* title = view->getTitle();
        text = "label";
        if (title && *title)
            text += ":" + text8(String(title));
    } else if (view->isOfClass(URowColumn::kClassName, true)) {
        text = "rc";
    } else if (dynamic_cast<RecordingRootView*>(view)) {
        text = "root";
    } else {
        text = view->getClassName();
        // The name is found by comparing pointers: a control matches when the UValue it holds is
        // the very object registered with the controller. Two values with equal contents are
        // therefore still told apart, which is how button1 and button2 get different texts.
        // Without names only the class is printed.
        if (auto* control = dynamic_cast<UControl*>(view); control && names)
            for (const auto& [name, value] : names->values)
                if (value == control->getValue())
                    text += ":" + name;
    }
    // Brackets appear only around at least one child, so an empty root is "root" and not "root[]".
    // The loop test relies on this for ranges that give no pass at all.
    if (view->getChildCount()) {
        text += "[";
        for (int32 i = 0; i < view->getChildCount(); i++) {
            if (i)
                text += ",";
            text += dump(static_cast<UView*>(view->getChildList().at(i)), names);
        }
        text += "]";
    }
    return text;
}

// The index is passed on without a range check here, so it has to be below the view's child count.
UView* child(UView* view, int32 index) {
    return static_cast<UView*>(view->getChildList().at(index));
}

// A builder with one description and the recording root views; build()
// makes the template "T" (the caller's reference).
class WizardBuild : public ::testing::Test {
protected:
    // Wraps the templates in a skin and adds it to what the wizard already holds, so a test can
    // add bitmaps first and refer to them from the template built here. The null last argument
    // asks for a new root view; passing a view instead rebuilds that one. The caller has to drop
    // the reference it gets.
    UView* build(const std::string& templateXml, IController* with = nullptr) {
        wizard.addDescription(("<skin><templates>" + templateXml + "</templates></skin>").c_str());
        return wizard.createView("T", with ? with : &controller, nullptr);
    }
    // Builds and answers the tree, releasing the view.
    std::string tree(const std::string& templateXml) {
        // A failed build becomes the text "<null>", so the comparison in the test fails with a
        // readable message instead of a crash. The text is taken before the reference is dropped,
        // since the view may be gone afterwards.
        UView* view = build(templateXml);
        if (!view)
            return "<null>";
        std::string text = dump(view);
        view->dropReference();
        return text;
    }

    // The order of these members counts: they are constructed from top to bottom and destroyed in
    // reverse. The scheme and the recording roots are in place before the wizard exists and
    // outlast both it and the controller.
    MainScheme scheme;
    ScopedRecordingRoots roots;
    ScriptedController controller;
    UIWizard wizard;
};

// --- Templates -------------------------------------------------------------------

TEST_F(WizardBuild, ATemplateWithoutSizeTakesTheSizeOfItsChildren) {
    UView* view = build(
        "<template name=\"T\" title=\"Hello\"><label title=\"a\" size=\"5,5,30,40\"/></template>");
    ASSERT_NE(view, nullptr);
    auto* root = dynamic_cast<RecordingRootView*>(view);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "T");
    EXPECT_EQ(std::u16string(view->getTitle()), u"Hello");
    // A size is position and extent, while a frame is printed as its edges: the label at 5,5 with
    // extent 30 by 40 ends at 35,45. The root keeps its origin at 0,0 and reaches to that corner.
    EXPECT_EQ(frameText(view), "0,0,35,45");
    EXPECT_EQ(root->controller, &controller);
    EXPECT_EQ(controller.built, std::vector<UView*>{view});
    view->dropReference();
}

TEST_F(WizardBuild, APositionWithoutExtentMovesTheFittedViewOnlyWhenBothArePositive) {
    struct Case {
        const char* size;
        const char* frame;
    };
    // The label makes the fitted extent 10 by 10. The rows with a zero extent expect that extent
    // at the given position, as 10,20 gives 10,20,20,30. The last row states its own extent, so
    // the label plays no part: 3+50 is 53 and 4+60 is 64.
    for (const Case& c : {Case{"10,20,0,0", "10,20,20,30"}, Case{"0,20,0,0", "0,20,10,30"},
                          Case{"3,4,50,60", "3,4,53,64"}}) {
        // Each row has a wizard of its own because all the descriptions name their template T.
        // They are also added as a bare template, without the skin element around it.
        UIWizard own;
        own.addDescription((std::string("<template name=\"T\" size=\"") + c.size +
                            "\"><label title=\"a\" size=\"0,0,10,10\"/></template>")
                               .c_str());
        UView* view = own.createView("T", &controller, nullptr);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(frameText(view), c.frame) << c.size;
        view->dropReference();
    }
}

TEST_F(WizardBuild, TheTemplatesWindowSettingsReachTheRootView) {
    // The test holds its own reference to the sub-controller and gives it up last, after the view
    // that uses it as its controller has been released.
    auto* sub = new ScriptedController;
    controller.subControllers["inner"] = sub;
    UView* view = build(
        "<template name=\"T\" data=\"inner\" size=\"0,0,50,50\" style=\"windowstyle\" "
        "view-style=\"focusController\" sizelimit=\"1,2,300,400\" background=\"#808080\"/>");
    ASSERT_NE(view, nullptr);
    auto* root = dynamic_cast<RecordingRootView*>(view);
    EXPECT_EQ(root->windowStyle, 0xFDu);
    EXPECT_TRUE(root->tracksFocus);
    EXPECT_EQ(frameText(root), "0,0,50,50");
    // Unlike a size, the size limit is read as edges: 300 and 400 arrive unchanged, where position
    // plus extent would have made them 301 and 402.
    EXPECT_EQ(root->sizeLimits.right, 300);
    EXPECT_EQ(root->sizeLimits.bottom, 400);
    ASSERT_TRUE(root->hasBackground);
    // The channel is compared without its low eight bits, which leaves the 0x80 written in
    // "#808080".
    EXPECT_EQ(root->background.getColor().red >> 8, 0x80);
    // The sub-controller is the view's and hears of it.
    EXPECT_EQ(root->controller, sub);
    EXPECT_EQ(sub->built, std::vector<UView*>{view});
    EXPECT_TRUE(controller.built.empty());
    view->dropReference();
    sub->dropReference();
}

// Names that resolve to nothing do not fail the build. The root view still comes back, and its
// setters for background and scheme are not used: schemeSets stays 0, so the view is not even
// given an empty scheme.
TEST_F(WizardBuild, AnUnknownBackgroundOrSchemeLeavesTheViewAsItIs) {
    UView* view = build(
        "<template name=\"T\" size=\"0,0,5,5\" background=\"nowhere\" "
        "scheme=\"nothing\" shape=\"none\"/>");
    auto* root = dynamic_cast<RecordingRootView*>(view);
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->hasBackground);
    EXPECT_EQ(root->schemeSets, 0);
    view->dropReference();
}

TEST_F(WizardBuild, TheSchemeOfTheTemplateIsTheOverrideWhileItsChildrenAreBuilt) {
    // Notes the override as each built child is shown to it.
    struct SchemeWatcher : ScriptedController {
        UView* viewCreated(UView* view, FTagNode* element) override {
            // Recorded before the base class is called, so the entry is the override as it stood
            // when the wizard reported the view. The test expects one entry, for the label: the
            // root view is not reported through this call.
            seen.push_back(UScheme::overrideScheme);
            return ScriptedController::viewCreated(view, element);
        }
        std::vector<UScheme*> seen;
    } watcher;
    auto* dialog = new UScheme;
    // The dialog scheme is a static shared by the whole process, so it is put back at the end. The
    // scheme made here is dropped only after the view is released and the static no longer points
    // to it.
    UScheme* previousDialog = UScheme::dialogScheme;
    UScheme::dialogScheme = dialog;
    UScheme* before = UScheme::overrideScheme;
    UView* view =
        build("<template name=\"T\" scheme=\"dialog\"><label title=\"a\"/></template>", &watcher);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(watcher.seen, std::vector<UScheme*>{dialog});
    // The override lasts only for the build. Afterwards the earlier one is back, while the root
    // view keeps the scheme as its own window scheme.
    EXPECT_EQ(UScheme::overrideScheme, before);
    EXPECT_EQ(dynamic_cast<RecordingRootView*>(view)->windowScheme, dialog);
    view->dropReference();
    UScheme::dialogScheme = previousDialog;
    dialog->dropReference();
}

TEST_F(WizardBuild, ABackgroundBitmapGivesItsSizeAndHoldsTheChildren) {
    wizard.addDescription(
        "<skin><resources><bitmap name=\"back\" path=\"back.png\"/></resources></skin>");
    // The bitmap is set on the node by hand, so the 40 by 30 expected below comes from this
    // object. The test drops its reference at once, which means the node has to hold one of its
    // own.
    auto* bitmap = new UDIBitmap(Point(40, 30), 32);
    static_cast<FBitmapNode*>(wizard.getDescription()->findBitmapNode("back"))
        ->setBitmapObject(bitmap);
    bitmap->dropReference();
    UView* view = build(
        "<template name=\"T\" background=\"back\"><label title=\"a\" "
        "size=\"1,1,5,5\"/></template>");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(frameText(view), "0,0,40,30");
    // The picture is a view between the root and the label, so the template's children sit one
    // level deeper than usual. The root itself gets no background, because the picture view covers
    // that part.
    EXPECT_EQ(dump(view), "root[UImage[label:a]]");
    EXPECT_FALSE(dynamic_cast<RecordingRootView*>(view)->hasBackground);
    view->dropReference();
}

TEST_F(WizardBuild, AMaskedBackgroundGivesTheTemplateItsOutlineUnlessItHasAShape) {
    wizard.addDescription(
        "<skin><resources><bitmap name=\"back\" path=\"back.png\" mask=\"#FF00FF\"/>"
        "<bitmap name=\"plain\" path=\"plain.png\"/>"
        "<shape name=\"outline\"><area bitmap=\"back\"/></shape></resources>"
        "<templates><template name=\"Masked\" background=\"back\"/>"
        "<template name=\"Plain\" background=\"plain\"/>"
        "<template name=\"Named\" shape=\"outline\" background=\"back\"/></templates></skin>");
    UIDescription* description = wizard.getDescription();
    auto* bitmap = new UDIBitmap(Point(40, 30), 32);
    // Both nodes share one bitmap, so the mask attribute is the only thing that separates Masked
    // from Plain.
    for (const char* name : {"back", "plain"})
        static_cast<FBitmapNode*>(description->findBitmapNode(name))->setBitmapObject(bitmap);
    bitmap->dropReference();
    // Builds the template, releases the view, and only then reads the shape from the template's
    // node. The outline is therefore stored with the description and not with the view, and the
    // returned pointer is borrowed. That is why a second build can be compared by pointer.
    auto shapeOf = [&](const char* name) {
        UView* view = wizard.createView(name, &controller, nullptr);
        EXPECT_NE(view, nullptr) << name;
        if (view)
            view->dropReference();
        return static_cast<FTemplateNode*>(description->findTemplate(name))->getShapeObject();
    };

    CmObject* masked = shapeOf("Masked");
    ASSERT_NE(masked, nullptr);
    ASSERT_TRUE(masked->isOfClass(UWindowShape::kClassName, true));
    EXPECT_EQ(static_cast<UWindowShape*>(masked)->getBitmap(), bitmap);
    EXPECT_EQ(static_cast<UWindowShape*>(masked)->getOutsideColor().getRGB(), 0xFF00FFu);
    EXPECT_EQ(shapeOf("Masked"), masked) << "a second build keeps the outline it made";
    EXPECT_EQ(shapeOf("Plain"), nullptr);
    // A shape named by the template wins over the outline its masked background could give: the
    // result is the same object the description answers for "outline".
    CmObject* named = shapeOf("Named");
    EXPECT_EQ(named, description->getShape("outline"));
    EXPECT_NE(named, nullptr);
}

TEST_F(WizardBuild, RebuildingIntoAnExistingViewReplacesItsChildren) {
    wizard.addDescription(
        "<skin><templates><template name=\"T\" title=\"New\" size=\"0,0,70,80\">"
        "<label title=\"fresh\" size=\"0,0,5,5\"/></template></templates></skin>");
    auto* existing = new RecordingRootView(URect(5, 5, 10, 10), u"Old");
    existing->name = "Kept";
    existing->addView(new UView(URect(0, 0, 1, 1), nullptr));
    // Passing a view turns the build into a refill: the same pointer comes back, its old child is
    // gone, and title and frame are taken from the template. The name is left alone, so it stays
    // "Kept" and does not become "T".
    UView* view = wizard.createView("T", &controller, existing);
    EXPECT_EQ(view, existing);
    EXPECT_EQ(dump(existing), "root[label:fresh]");
    EXPECT_EQ(std::u16string(existing->getTitle()), u"New");
    EXPECT_EQ(frameText(existing), "0,0,70,80");
    EXPECT_EQ(existing->name, "Kept");
    // An existing view keeps the controller it has.
    EXPECT_EQ(existing->controller, nullptr);
    existing->dropReference();
}

// --- Frames, variants and symbols ------------------------------------------------

TEST_F(WizardBuild, RowsAndColumnsLayTheirChildrenOut) {
    UView* view = build(
        "<template name=\"T\"><row margin=\"2\" spacing=\"3\" width=\"100\">"
        "<label title=\"a\" size=\"0,0,10,10\"/><label title=\"b\" size=\"0,0,10,10\"/></row>"
        "<col margin=\"0\" spacing=\"0\"><label title=\"c\" size=\"0,0,10,10\"/>"
        "<label title=\"d\" size=\"0,0,10,10\"/></col></template>");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(dump(view), "root[rc[label:a,label:b],rc[label:c,label:d]]");
    UView* row = child(view, 0);
    UView* col = child(view, 1);
    // With margin 2 the first label starts at 2,2 and ends at 12; spacing 3 puts the second at 15.
    // The row's contents need only 2+10+3+10+2 = 27, so the width of 100 asked for decides. The
    // column has neither margin nor spacing, so its second label starts right at 10.
    EXPECT_EQ(frameText(child(row, 0)), "2,2,12,12");
    EXPECT_EQ(frameText(child(row, 1)), "15,2,25,12");
    EXPECT_EQ(row->getWidth(), 100);  // widened to its width
    EXPECT_EQ(frameText(child(col, 1)), "0,10,10,20");
    view->dropReference();
}

TEST(UIWizardConditions, WordsCombineLeftToRightWithoutPrecedence) {
    struct Case {
        std::vector<const char*> defined;
        const char* condition;
        bool expected;
    };
    // Two words without an operator between them do not combine: the later replaces the earlier,
    // so "A B" is just B. Two NOTs cancel each other, a trailing operator leaves the result so
    // far, and an empty condition is false. MAC holds here without being defined. In the last row,
    // with A defined, B OR A gives true, and AND NOT A then turns it to false.
    const Case cases[] = {
        {{"B"}, "NOT A AND B", true},
        {{}, "A OR B", false},
        {{"A", "B"}, "A XOR B", false},
        {{"A"}, "A XOR B", true},
        {{"B"}, "A B", true},
        {{"A"}, "A B", false},
        {{}, "NOT NOT A", false},
        {{"A"}, "A AND", true},
        {{}, "", false},
        {{}, "MAC", true},
        {{"A"}, "A\tOR\nB", true},
        {{}, "NOT MAC OR A", false},
        {{"A"}, "B OR A AND NOT A", false},
    };
    for (const Case& c : cases) {
        // A new wizard for each row keeps the symbols defined for one row out of the next.
        UIWizard wizard;
        for (const char* symbol : c.defined) wizard.define(symbol);
        EXPECT_EQ(wizard.evaluateCondition(String(c.condition), nullptr), c.expected)
            << c.condition;
    }
}

TEST(UIWizardConditions, TheControllerIsAskedFirstAndNamesAreExpanded) {
    UIWizard wizard;
    ScriptedController controller;
    controller.conditions["ready2"] = 1;
    String name("$n");
    UIWizardVariable variable(&name);
    variable.value.setInt(2);
    wizard.pushVariable(&variable);
    // With $n set to 2 the word becomes "ready2", which the controller affirms. Without a
    // controller only the defined symbols are left to ask, and there are none, so the same text is
    // false.
    EXPECT_TRUE(wizard.evaluateCondition(String("ready$n"), &controller));
    EXPECT_FALSE(wizard.evaluateCondition(String("ready$n"), nullptr));
    // The variable lives on the stack and is destroyed before the wizard, so the wizard must let
    // go of it here.
    wizard.popVariable();
}

TEST_F(WizardBuild, VariantsSetsAndSubControllersSteerWhatIsBuilt) {
    controller.conditions["on"] = 1;
    auto* sub = new ScriptedController;
    // Only the sub-controller knows "inner". Label f can therefore appear only if the
    // sub-controller is the one asked while the children of its element are built.
    sub->conditions["inner"] = 1;
    controller.subControllers["sub"] = sub;
    wizard.define("old");
    // What is left out tells as much as what is built. Label b fails its condition, and e comes
    // after the set, when neither old nor s1 is defined any more. Label g is dropped with its
    // whole element because the controller has no sub-controller called "none". A variant without
    // any condition, as around c, is built.
    EXPECT_EQ(tree("<template name=\"T\">"
                   "<variant condition=\"on\"><label title=\"a\"/></variant>"
                   "<variant condition=\"off\"><label title=\"b\"/></variant>"
                   "<variant><label title=\"c\"/></variant>"
                   "<set condition=\"s1 | old\"><variant condition=\"s1 AND old\">"
                   "<label title=\"d\"/></variant></set>"
                   "<variant condition=\"old OR s1\"><label title=\"e\"/></variant>"
                   "<controller name=\"sub\"><variant condition=\"inner\"><label title=\"f\"/>"
                   "</variant></controller>"
                   "<controller name=\"none\"><label title=\"g\"/></controller>"
                   "<font face=\"label\"><label title=\"h\"/></font>"
                   "</template>"),
              "root[label:a,label:c,label:d,label:f,label:h]");
    // A set leaves its symbols undefined, also one defined before.
    EXPECT_FALSE(wizard.isDefined("old"));
    EXPECT_EQ(wizard.countDefinedSymbols(), 0);
    sub->dropReference();
}

TEST_F(WizardBuild, CollectNodesSkipsVariantsThatDoNotHold) {
    controller.conditions["on"] = 1;
    wizard.addDescription(
        "<skin><templates><template name=\"T\"><variant condition=\"on\"><label title=\"a\"/>"
        "</variant><variant><label title=\"b\"/></variant><row><label title=\"c\"/></row>"
        "</template></templates></skin>");
    TArray<FTagNode*> found;
    ASSERT_TRUE(
        wizard.collectNodes(found, wizard.getDescription()->findTemplate("T"), &controller));
    std::string names;
    for (int32 i = 0; i < found.getCount(); i++)
        names += std::string(FTagNode::getElementName((*found.at(i))->getTagId())) + " ";
    // The list runs depth first in document order: an element, then what is inside it, without the
    // template itself. The variant without a condition is left out here along with label b,
    // although a build takes such a variant, as label c in the test above shows.
    EXPECT_EQ(names, "variant label row label ");
}

// --- Loops and variables ---------------------------------------------------------------

TEST_F(WizardBuild, LoopsCountFromTheStartTowardsTheEnd) {
    struct Case {
        const char* range;
        const char* step;
        const char* built;
    };
    // The number of passes is the count of values in the range divided by the step, rounded down.
    // For 1 to 10 by 3 that is 10/3 = 3 passes, at 1, 4 and 7, so 10 is not reached; for 1 to 2 by
    // 5 it is 2/5 = 0. A range that runs downwards is counted down with a positive step, and a
    // step of zero or less gives no pass.
    for (const Case& c :
         {Case{"5,1", "1", "root[label:i5,label:i4,label:i3,label:i2,label:i1]"},
          Case{"1,10", "3", "root[label:i1,label:i4,label:i7]"}, Case{"2,2", "1", "root[label:i2]"},
          Case{"1,3", "0", "root"}, Case{"1,3", "-1", "root"}, Case{"1,2", "5", "root"},
          Case{"-1,1", "1", "root[label:i-1,label:i0,label:i1]"}}) {
        UIWizard own;
        own.addDescription(
            (std::string("<template name=\"T\" size=\"0,0,5,5\"><for variable=\"$i\" "
                         "range=\"") +
             c.range + "\" step=\"" + c.step + "\"><label title=\"i$i\"/></for></template>")
                .c_str());
        UView* view = own.createView("T", &controller, nullptr);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(dump(view), c.built) << c.range << " step " << c.step;
        // Each loop has to take its variable off the wizard's stack again, also when it made no
        // pass.
        EXPECT_EQ(own.countVariables(), 0);
        view->dropReference();
    }
}

TEST_F(WizardBuild, LoopOffsetsCountThePassesThatTakeSpace) {
    controller.conditions["ok1"] = 1;
    controller.conditions["ok3"] = 1;
    struct Case {
        const char* style;
        std::vector<int32> tops;
    };
    // The condition fails for the second of three passes. With failskip that pass takes no room,
    // so the third label moves up to 20; with failspace it still uses its 20, which puts the third
    // at 40. With neither style the first failure ends the loop and only the label at 0 remains.
    for (const Case& c : {Case{"failskip", {0, 20}}, Case{"failspace", {0, 40}}, Case{"", {0}}}) {
        UIWizard own;
        own.addDescription(
            (std::string("<template name=\"T\" size=\"0,0,5,5\"><for variable=\"$i\" "
                         "range=\"1,3\" offset=\"0,20\" condition=\"ok$i\" style=\"") +
             c.style + "\"><label title=\"i$i\" size=\"0,0,10,10\"/></for></template>")
                .c_str());
        UView* view = own.createView("T", &controller, nullptr);
        ASSERT_NE(view, nullptr);
        std::vector<int32> tops;
        for (int32 i = 0; i < view->getChildCount(); i++)
            tops.push_back(child(view, i)->getFrame().top);
        EXPECT_EQ(tops, c.tops) << c.style;
        view->dropReference();
    }
}

TEST_F(WizardBuild, NestedLoopsEndAfterTheirPassesTogetherReachTheLimit) {
    controller.conditions["go"] = 1;
    UView* view = build(
        "<template name=\"T\" size=\"0,0,5,5\"><for variable=\"$i\" "
        "range=\"1,1000\" condition=\"go\">"
        "<for variable=\"$j\" range=\"1,1000\" condition=\"go\"/></for>"
        "</template>");
    ASSERT_NE(view, nullptr);
    // Each pass asks its condition once, so the count equals the passes of both loops together.
    // One outer pass costs 1+1000, so nine take 9009; the tenth brings 9010, and its inner loop
    // stops after 990 more. Without a shared limit the two loops would make 1001000 passes. The
    // view is still returned.
    EXPECT_EQ(controller.conditionsAsked, 10000);
    view->dropReference();
}

TEST_F(WizardBuild, ATemplateIsNeverBuiltInsideItself) {
    // Without a scroll view maker the scroll view is left out.
    UElementMakers::ScrollView registered = UElementMakers::scrollView;
    UElementMakers::scrollView = nullptr;
    // The view and the mutable element each leave an empty plain view where T would have been
    // nested, so the build ends instead of recursing. The maker is a static, hence the saved copy
    // that is put back afterwards.
    EXPECT_EQ(tree("<template name=\"T\" size=\"0,0,5,5\"><view name=\"T\"/>"
                   "<mutable child=\"T\"/><scrollview child=\"T\"/></template>"),
              "root[UView,UView]");
    UElementMakers::scrollView = registered;
}

TEST_F(WizardBuild, MutableElementsSetVariablesAndImposeSymbols) {
    // One setting for two variables fills only the first: @b expands to nothing, which gives
    // "v1.". In the second element the condition fails, so @c is not set and its name stays in the
    // text as written, yet the symbol is imposed all the same and label t is built.
    EXPECT_EQ(
        tree("<template name=\"T\" size=\"0,0,5,5\">"
             "<mutable variable=\"@a|@b\" setting=\"1\" impose=\"sym\">"
             "<label title=\"v@a.@b\"/><variant condition=\"sym\"><label title=\"s\"/></variant>"
             "</mutable>"
             "<mutable variable=\"@c\" setting=\"9\" impose=\"sym2\" condition=\"never\">"
             "<label title=\"w@c\"/><variant condition=\"sym2\"><label title=\"t\"/></variant>"
             "</mutable>"
             "</template>"),
        "root[label:v1.,label:s,label:w@c,label:t]");
    EXPECT_FALSE(wizard.isDefined("sym"));
    EXPECT_FALSE(wizard.isDefined("sym2"));
    EXPECT_EQ(wizard.countVariables(), 0);
}

TEST_F(WizardBuild, AMutableChildTemplateIsBuiltIntoAViewOfItsOwn) {
    // The child template sees the variables of the element that names it, so p@x becomes p7. It is
    // built into a plain view and not into a root view of its own, and a name without a template
    // still leaves an empty view.
    EXPECT_EQ(tree("<template name=\"Part\"><label title=\"p@x\" size=\"0,0,8,9\"/></template>"
                   "<template name=\"T\" size=\"0,0,5,5\">"
                   "<mutable variable=\"@x\" setting=\"7\" child=\"Part\"/>"
                   "<mutable child=\"Missing\"/></template>"),
              "root[UView[label:p7],UView]");
}

// Mutable elements nested to the given depth, each doubling the text of the
// one around it, with a label named by the innermost variable followed by
// a second label: the name expands to 2^levels letters. The variables are
// the capitals A, B, ... so that no text along the way is longer than the
// result. A plain template "U" follows.
std::string doublingTemplate(int levels) {
    // Level 0 is A and level 21 is V. The names stay single capitals only up to level 25.
    auto name = [](int level) { return std::string(1, char('A' + level)); };
    std::string xml =
        "<template name=\"T\" size=\"0,0,5,5\">"
        "<mutable variable=\"A\" setting=\"x\">";
    // Each setting is the name of the level before, written twice: B is "AA" and so "xx", C is
    // "BB" and so four letters. Level n ends up with 2^n letters.
    for (int level = 1; level <= levels; level++)
        xml += "<mutable variable=\"" + name(level) + "\" setting=\"" + name(level - 1) +
               name(level - 1) + "\">";
    xml += "<label title=\"" + name(levels) + "\"/><label title=\"after\"/>";
    // Counts from 0, because the element for A is opened before the loop above and needs its
    // closing tag too.
    for (int level = 0; level <= levels; level++) xml += "</mutable>";
    return xml + "</template><template name=\"U\" size=\"0,0,5,5\"><label title=\"a\"/></template>";
}

TEST_F(WizardBuild, ATextThatGrowsPastTheLimitIsRefusedAndEndsTheBuild) {
    const std::string full16(size_t(1) << 16, 'x');
    ASSERT_EQ(full16.size(), size_t(UIWizard::kMaxExpandedLength));
    struct Case {
        int levels;
        std::string tree;
        bool refused;
    };
    // The limit itself is still allowed: 2^16 letters pass, and 2^17 = 131072 are refused. After a
    // refusal the label exists without a title, and "after" is never built because the build stops
    // there.
    const Case cases[] = {
        {15, "root[label:" + std::string(size_t(1) << 15, 'x') + ",label:after]", false},
        {16, "root[label:" + full16 + ",label:after]", false},
        {17, "root[label]", true},
        {21, "root[label]", true},
    };
    for (const Case& c : cases) {
        UIWizard own;
        own.addDescription(
            ("<skin><templates>" + doublingTemplate(c.levels) + "</templates></skin>").c_str());
        UView* view = own.createView("T", &controller, nullptr);
        ASSERT_NE(view, nullptr) << c.levels;
        EXPECT_EQ(dump(view), c.tree) << c.levels;
        view->dropReference();
        std::string error = text8(own.getLoadError());
        EXPECT_EQ(error.find("65536") != std::string::npos, c.refused) << c.levels << error;
        if (c.refused) {
            // The error line holds the text that was being expanded, which is the label's title: R
            // for 17 levels and V for 21. At 21 levels the settings further out would pass the
            // limit too, but the refusal comes only when the title is expanded.
            EXPECT_EQ(text8(own.getLoadErrorLine()), std::string(1, char('A' + c.levels)));
        }
        EXPECT_EQ(own.countVariables(), 0);
        // The next build of the same wizard starts afresh.
        UView* next = own.createView("U", &controller, nullptr);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(dump(next), "root[label:a]") << c.levels;
        next->dropReference();
    }
}

TEST_F(WizardBuild, DirectBuildsStartAfreshWhateverCameBefore) {
    controller.conditions["go"] = 1;
    wizard.addDescription(
        "<skin><templates><template name=\"T\" size=\"0,0,5,5\">"
        "<label title=\"a\"/><label title=\"b\"/></template>"
        "<template name=\"L\" size=\"0,0,5,5\">"
        "<for variable=\"$i\" range=\"1,6000\" condition=\"go\"/></template>"
        "</templates></skin>");
    FTagNode* labels = wizard.getDescription()->findTemplate("T");
    FTagNode* loop = wizard.getDescription()->findTemplate("L");
    ASSERT_NE(labels, nullptr);
    ASSERT_NE(loop, nullptr);

    // Each direct build has the whole allowance of loop passes.
    auto* parent = new UView(URect(0, 0, 5, 5), nullptr);
    // The count runs on over both rounds. If the passes were added up across builds, the second
    // round would end at the limit of 10000 instead of reaching 12000.
    for (int pass = 1; pass <= 2; pass++) {
        wizard.buildChildren(parent, loop, &controller);
        EXPECT_EQ(controller.conditionsAsked, 6000 * pass);
    }
    parent->dropReference();

    // A lookup outside any build whose name grows past the limit.
    String name;
    name.assignText8("N");
    auto* variable = new UIWizardVariable(&name);
    variable->value.setString(std::string(40000, 'x').c_str(), true);
    wizard.pushVariable(variable);
    // Each N stands for 40000 letters, so "NN" would grow to 80000, beyond the 65536 allowed. The
    // lookup answers null and leaves the error in the wizard; the build below must still make both
    // labels and not take that refusal for its own.
    EXPECT_EQ(wizard.getValue("NN", &controller), nullptr);
    wizard.popVariable();
    variable->dropReference();
    ASSERT_NE(text8(wizard.getLoadError()).find("65536"), std::string::npos);

    parent = new UView(URect(0, 0, 5, 5), nullptr);
    wizard.buildChildren(parent, labels, &controller);
    EXPECT_EQ(dump(parent), "UView[label:a,label:b]");
    parent->dropReference();
}

// --- Scroll views and split bars ------------------------------------------------------------

TEST_F(WizardBuild, AScrollViewTakesItsOnlyChildAsContent) {
    // The replacement maker is a plain function pointer, so its lambda cannot capture anything; a
    // static local is reachable without a capture. It outlives the test, so it is emptied first in
    // case the test runs again in the same process.
    static std::vector<std::string> made;
    made.clear();
    UElementMakers::ScrollView previous = UElementMakers::scrollView;
    UElementMakers::scrollView = [](const URect& frame, uint64, UView* content, int32 bar,
                                    UValue* h, UValue* v, const UColor*) -> UView* {
        made.push_back(std::string(content->getClassName()) + " " + std::to_string(bar) +
                       (h ? " h" : "") + (v ? " v" : ""));
        auto* scroller = new UView(frame, nullptr);
        scroller->addView(content);
        return scroller;
    };
    controller.addValue("hpos", new UValue);
    // The first scroll view has nothing to show, so the maker is not called and two entries remain
    // in the list. A single child becomes the content itself, while two children are first
    // gathered in a plain view. Only the element that names "hpos" passes a value on, hence the
    // one "h".
    EXPECT_EQ(tree("<template name=\"T\" size=\"0,0,5,5\">"
                   "<scrollview size=\"0,0,50,50\" horizontal-value=\"hpos\"/>"
                   "<scrollview size=\"0,0,50,50\" horizontal-value=\"hpos\">"
                   "<label title=\"only\"/></scrollview>"
                   "<scrollview><label title=\"a\"/><label title=\"b\"/></scrollview></template>"),
              "root[UView[label:only],UView[UView[label:a,label:b]]]");
    EXPECT_EQ(made, (std::vector<std::string>{"ULabel 16 h", "UView 16"}));
    UElementMakers::scrollView = previous;
}

TEST_F(WizardBuild, SeparatedViewsGetSplitBarsAfterThem) {
    UElementMakers::SeparatorView previous = UElementMakers::separatorView;
    UElementMakers::separatorView = [](UView* before, UView* after, uint32, UBitmap*,
                                       int32 minTopLeft, int32) -> UView* {
        // The bar carries its evidence in its name: the titles of the views on both sides and the
        // minimum passed in. Tag 40 is printed as "separated" by dump.
        auto* bar =
            new ElementView(URect(), 40,
                            text8(String(before->getTitle())) + text8(String(after->getTitle())) +
                                std::to_string(minTopLeft));
        return bar;
    };
    // There is one bar for each neighbouring pair inside the element, so three labels give two
    // bars, added behind all three. Label x stands outside and gets none.
    EXPECT_EQ(tree("<template name=\"T\" size=\"0,0,5,5\"><label title=\"x\"/>"
                   "<separated min-topleft=\"12\"><label title=\"a\"/><label title=\"b\"/>"
                   "<label title=\"c\"/></separated></template>"),
              "root[label:x,label:a,label:b,label:c,separated:ab12,separated:bc12]");
    UElementMakers::separatorView = previous;
}

// --- Views by name and the alert box --------------------------------------------------------

TEST_F(WizardBuild, ViewElementsComeFromTheControllerTheRegistryOrATemplate) {
    controller.ownViews["mine"] = 1;
    // The three names show the three outcomes: a view the controller supplies, a template nested
    // with a root view of its own, and a plain view for a name that matches neither.
    EXPECT_EQ(
        tree("<template name=\"Inner\" size=\"0,0,5,5\"><label title=\"in\"/></template>"
             "<template name=\"T\" size=\"0,0,5,5\"><view name=\"mine\"/><view name=\"Inner\"/>"
             "<view name=\"plain\"/></template>"),
        "root[own:mine,root[label:in],UView]");
}

TEST(UIWizardAlertBox, TheAlertBoxIsBuiltWithTheVariantsItsControllerChooses) {
    MainScheme scheme;
    ScopedRecordingRoots roots;
    UCheckBoxBase::registerSchemeControls();
    // The template is read from the application's own resource file, so a change to the alert box
    // layout there has to be matched in the trees below.
    std::string xml = checkoutFile("frame/source/gui/app/resources/alertbox.xml");
    ASSERT_FALSE(xml.empty());
    struct Case {
        std::vector<const char*> conditions;
        bool ownMessage;
        const char* tree;
    };
    // Button1 is in each tree, while the other buttons and the check box depend on their
    // conditions. Without hasMessageView a text view takes the message's place; with it the
    // controller has to supply a view called "message".
    const Case cases[] = {
        {{"hasButton2", "hasButton3"},
         false,
         "root[rc[rc[UView,rc[rc[UTextView]]],"
         "rc[rc[UView,UTextButton:button2],rc[UTextButton:button3,UTextButton:button1]]]]"},
        {{"hasMessageView", "hasNotAgainOption", "hasButton2"},
         true,
         "root[rc[rc[UView,rc[rc[own:message,UCustomCheckBox:notAgain]]],"
         "rc[rc[UTextButton:button2,UTextButton:button1]]]]"},
        {{}, false, "root[rc[rc[UView,rc[rc[UTextView]]],rc[rc[UTextButton:button1]]]]"},
    };
    for (const Case& c : cases) {
        ScriptedController controller;
        for (const char* condition : c.conditions) controller.conditions[condition] = 1;
        if (c.ownMessage)
            controller.ownViews["message"] = 1;
        // All four values are registered for each case, including those whose control is not
        // built. What differs between the trees therefore comes from the conditions and not from a
        // missing value.
        for (const char* name : {"button1", "button2", "button3", "notAgain"})
            controller.addValue(name, new UValue);
        UIWizard wizard;
        wizard.addDescription(xml.c_str());
        UView* view = wizard.createView("AlertBox", &controller, nullptr);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(dump(view, &controller), c.tree);
        EXPECT_EQ(view->getAttachFlags(), UView::kAttachAll);
        view->dropReference();
    }
}

}  // namespace
