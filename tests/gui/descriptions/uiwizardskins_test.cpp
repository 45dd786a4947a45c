// Skins loaded by the view builder: a generated skin as a folder and as a
// package, its includes, the files it names, the load errors, and what a
// failed load leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "gui/core/ucontroller.h"
#include "gui/core/utranslator.h"
#include "gui/descriptions/fbitmapnodes.h"
#include "gui/descriptions/fcontrolnodes.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ubitmapcollection.h"
#include "gui/graphics/ubitmapfont.h"
#include "gui/graphics/uskinbitmap.h"
#include "gui/views/uscheme.h"
#include "nodesupport.h"
#include "skinfixture.h"
#include "skinsupport.h"
#include "storage/fnpath.h"
#include "storage/fresourcearchive.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"
#include "support/deadline.h"
#include "support/fuzzseedfile.h"
#include "support/recordedalerts.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Gives each test its own skin folder and scheme and records alerts instead of showing them. The
// scheme lives as long as the test, so what one load changes in it is still there for the next
// load.
class UIWizardSkinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The alert list is global. Clearing it lets a test count just the alerts it caused
        // itself.
        gAlerts8.clear();
        recordAlerts();
    }
    void TearDown() override { KestrovanTest::restoreAlertBox(); }

    // Loads a path relative to the fixture's folder. The kind has to match what is on disk: a skin
    // folder is passed as kFolder, while packages and XML files use the default.
    bool load(UIWizard& wizard, const std::string& relative, int16 kind = FPath::kFile) {
        PathPtr path = nativePath(skins.folder / relative, kind);
        return wizard.loadSkin(*path);
    }

    SkinFixture skins;
    MainScheme scheme;
};

TEST_F(UIWizardSkinsTest, AFolderAndAPackageOfTheSameSkinLoadEqualDescriptions) {
    ASSERT_TRUE(skins.writeSkin("skin"));
    ASSERT_TRUE(skins.pack("skin", "skin.krf"));
    const std::string package = skins.folder.read("skin.krf");
    keepFuzzSeed("skin", "fixture.krf", package.data(), package.size());
    // Two builders, so that neither description can pick up anything from the other load.
    UIWizard fromFolder, fromPackage;
    ASSERT_TRUE(load(fromFolder, "skin", FPath::kFolder)) << text8(fromFolder.getLoadError());
    ASSERT_TRUE(load(fromPackage, "skin.krf")) << text8(fromPackage.getLoadError());
    UIDescription* a = fromFolder.peekDescription();
    UIDescription* b = fromPackage.peekDescription();
    EXPECT_EQ(xmlOf(*a), xmlOf(*b));
    // The include's template came along.
    EXPECT_NE(a->findTemplate("Included"), nullptr);
    EXPECT_NE(b->findTemplate("Included"), nullptr);
    for (UIDescription* description : {a, b}) {
        // Equal XML does not prove that the pictures can be reached, so the bitmaps are fetched
        // from both descriptions as well, one of them from the nested include.
        UBitmap* knob = description->getBitmapResource("knob");
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(knob->getWidth(), SkinFixture::kKnobWidth);
        EXPECT_EQ(knob->getHeight(), SkinFixture::kKnobHeight);
        UBitmap* nested = description->getBitmapResource("deep");
        ASSERT_NE(nested, nullptr);
        EXPECT_EQ(nested->getWidth(), SkinFixture::kKnobWidth);
    }
}

TEST_F(UIWizardSkinsTest, IncludesLoadTwoLevelsDeepAndNoDeeper) {
    ASSERT_TRUE(skins.writeSkin("skin"));
    UIWizard wizard;
    // This first load gives the builder a description, which the failing load below must leave in
    // place. The pointer is compared, so an equal copy would not pass.
    ASSERT_TRUE(load(wizard, "skin/skin.xml"));
    // Three levels below the main file: the whole load fails and the
    // description loaded before stays.
    ASSERT_TRUE(skins.writeSkin("deep", "<include file=\"one.xml\"/>"));
    // The chain runs skin.xml, one.xml, two.xml, three.xml, which puts three.xml on the third
    // level. The error names that file rather than the one including it.
    ASSERT_TRUE(skins.folder.write("deep/one.xml", SkinFixture::chain("two.xml", "One")));
    ASSERT_TRUE(skins.folder.write("deep/two.xml", SkinFixture::chain("three.xml", "Two")));
    ASSERT_TRUE(skins.folder.write("deep/three.xml", SkinFixture::chain("", "Three")));
    UIDescription* before = wizard.peekDescription();
    EXPECT_FALSE(load(wizard, "deep/skin.xml"));
    EXPECT_EQ(wizard.peekDescription(), before);
    EXPECT_EQ(text8(wizard.getLoadError()),
              "The skin file is included too deeply: " + skins.folder / "deep/three.xml");

    // Two levels load.
    ASSERT_TRUE(skins.folder.write("deep/two.xml", SkinFixture::chain("", "Two")));
    // Only two.xml was rewritten, now without an include, so the same skin ends at the second
    // level and loads.
    ASSERT_TRUE(load(wizard, "deep/skin.xml")) << text8(wizard.getLoadError());
    EXPECT_NE(wizard.peekDescription()->findTemplate("Two"), nullptr);
    EXPECT_EQ(wizard.peekDescription()->findTemplate("Three"), nullptr);
}

TEST_F(UIWizardSkinsTest, AnIncludeThatCannotBeTakenFailsTheLoadNamingTheFile) {
    struct Case {
        const char* include;  // of skin.xml
        const char* other;    // the file "other.xml", when not empty
        // A std::string because the messages contain the full path of the fixture's folder, known
        // only at run time.
        std::string error;
    } cases[] = {
        {"skin.xml", "", "The skin file includes itself: " + skins.folder / "loop/skin.xml"},
        {"other.xml", "<skin><header><include file=\"skin.xml\"/></header></skin>",
         "The skin file includes itself: " + skins.folder / "loop/skin.xml"},
        {"missing.xml", "", "The skin file cannot be read: " + skins.folder / "loop/missing.xml"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(skins.writeSkin("loop", std::string("<include file=\"") + c.include + "\"/>"));
        // Written in every round, empty where the case has no text, so that nothing from the
        // previous case is left behind. The second case is the one that includes it, and it closes
        // the loop through another file.
        ASSERT_TRUE(skins.folder.write("loop/other.xml", c.other));
        // A new builder each time: it has no earlier description to keep, so a failed load has to
        // leave it with null.
        UIWizard wizard;
        EXPECT_FALSE(load(wizard, "loop/skin.xml")) << c.include;
        EXPECT_EQ(wizard.peekDescription(), nullptr) << c.include;
        EXPECT_EQ(text8(wizard.getLoadError()), c.error) << c.include;
    }
}

// Two files that include the same third: it is read and merged once, and
// that is no loop.
TEST_F(UIWizardSkinsTest, AFileIncludedTwiceIsTakenOnce) {
    // c.xml is reached three times, through a.xml, through b.xml and directly, yet no path leads
    // from it back to a file that is still being read.
    ASSERT_TRUE(skins.writeSkin("shared",
                                "<include file=\"a.xml\"/><include file=\"b.xml\"/>"
                                "<include file=\"c.xml\"/>"));
    ASSERT_TRUE(skins.folder.write("shared/a.xml", SkinFixture::chain("c.xml", "A")));
    ASSERT_TRUE(skins.folder.write("shared/b.xml", SkinFixture::chain("c.xml", "B")));
    ASSERT_TRUE(skins.folder.write("shared/c.xml", SkinFixture::chain("", "C")));
    UIWizard wizard;
    ASSERT_TRUE(load(wizard, "shared/skin.xml")) << text8(wizard.getLoadError());
    // The names are gathered and counted because findTemplate returns one match and would not
    // reveal a template merged twice.
    std::vector<std::string> names;
    FTagNode* templates = wizard.peekDescription()->getTemplatesNode();
    for (int32 i = 0; i < templates->getChildCount(); i++)
        names.push_back(text8(templates->getChild(i)->name));
    for (const char* name : {"A", "B", "C"})
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
}

TEST_F(UIWizardSkinsTest, AFailedLoadLeavesTheSchemeAsItWas) {
    const int32 margin = UScheme::findMetric("margin");
    ASSERT_GE(margin, 0);
    const int32 original = scheme->getMetric(margin);
    // Taking the original metric plus 17 makes the skin's value differ from the current one
    // whatever that is.
    const std::string sized =
        "<scheme><size name=\"margin\" value=\"" + std::to_string(original + 17) + "\"/></scheme>";
    ASSERT_TRUE(skins.writeSkin("broken", "<include file=\"missing.xml\"/>", sized));
    UIWizard wizard;
    EXPECT_FALSE(load(wizard, "broken/skin.xml"));
    EXPECT_EQ(scheme->getMetric(margin), original);
    EXPECT_EQ(wizard.peekDescription(), nullptr);

    // The same scheme text now loads with the same builder. This shows that the metric would have
    // changed above and was held back by the failure.
    ASSERT_TRUE(skins.writeSkin("good", "", sized));
    ASSERT_TRUE(load(wizard, "good/skin.xml"));
    EXPECT_EQ(scheme->getMetric(margin), original + 17);
}

// A translation document of one English text.
std::string translationOf(const std::string& key, const std::string& text) {
    // Key and text are put into the XML without escaping, so they must not contain markup
    // characters or quotes.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Translation><LanguageTable/>"
           "<StringTable><String Key=\"" +
           key + "\"><us>" + text + "</us></String></StringTable></Translation>\n";
}

TEST_F(UIWizardSkinsTest, ASkinsTranslationsAndSchemeServeItsTemplatesAsTheyAreRead) {
    SkinTranslator translations;
    const int32 face = UScheme::findColor("buttonface");
    ASSERT_GE(face, 0);
    // A skin before it, with its own button face.
    ASSERT_TRUE(skins.writeSkin("first", "",
                                "<scheme><color name=\"buttonface\" value=\"#111111\"/></scheme>"));
    UIWizard wizard;
    // With 0x111111 already in the scheme, a template that resolved its colours before its own
    // skin's scheme was applied would show this value instead of 0x405060.
    ASSERT_TRUE(load(wizard, "first/skin.xml"));
    ASSERT_EQ(scheme->getColor(face).getRGB(), 0x111111u);

    ASSERT_TRUE(skins.folder.makeFolder("second"));
    // The template uses a title and two colours that this skin itself brings along. Its
    // translations and scheme therefore have to be in force before the template's attributes are
    // read.
    ASSERT_TRUE(skins.folder.write("second/lang.xml", translationOf("Title", "Heading")));
    ASSERT_TRUE(
        skins.folder.write("second/skin.xml",
                           "<skin><header><translations file=\"lang.xml\"/></header>"
                           "<scheme><color name=\"accent\" value=\"#102030\"/>"
                           "<color name=\"buttonface\" value=\"#405060\"/></scheme>"
                           "<templates><template name=\"Main\" title=\"Title\">"
                           "<slider name=\"a\" size=\"0,0,50,10\" stripcolor=\"accent\"/>"
                           "<slider name=\"b\" size=\"0,10,50,10\" stripcolor=\"buttonface\"/>"
                           "</template></templates></skin>"));
    ASSERT_TRUE(load(wizard, "second/skin.xml")) << text8(wizard.getLoadError());
    FTagNode* main = wizard.peekDescription()->findTemplate("Main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(text8(static_cast<FViewNode*>(main)->title), "Heading");
    ASSERT_EQ(main->getChildCount(), 2);
    // The node holds the resolved colour, not its name, so a wrong order of reading could not be
    // repaired later. "accent" is a new skin colour, "buttonface" overrides one of the scheme's
    // own.
    EXPECT_EQ(static_cast<FSliderNode*>(main->getChild(0))->stripcolor.getRGB(), 0x102030u);
    EXPECT_EQ(static_cast<FSliderNode*>(main->getChild(1))->stripcolor.getRGB(), 0x405060u);

    // A load that fails takes back the translations and the scheme it read.
    ASSERT_TRUE(skins.folder.makeFolder("broken"));
    // This skin brings a new translation and a new button face and then fails on its missing
    // include, so both have something to take back.
    ASSERT_TRUE(skins.folder.write("broken/lang.xml", translationOf("Other", "Another")));
    ASSERT_TRUE(skins.folder.write(
        "broken/skin.xml",
        "<skin><header><translations file=\"lang.xml\"/><include file=\"missing.xml\"/>"
        "</header><scheme><color name=\"buttonface\" value=\"#777777\"/></scheme></skin>"));
    UIDescription* before = wizard.peekDescription();
    EXPECT_FALSE(load(wizard, "broken/skin.xml"));
    EXPECT_EQ(wizard.peekDescription(), before);
    // An untranslated text comes back unchanged, so "Other" shows that the broken skin's table is
    // gone. "Title" shows that the table of the skin before it is still in use.
    EXPECT_EQ(translations.translate(u"Other"), "Other");
    EXPECT_EQ(translations.translate(u"Title"), "Heading");
    EXPECT_EQ(scheme->getColor(face).getRGB(), 0x405060u);
    UColor accent;
    // The skin colour of the second skin survives as well, not only the scheme's built-in entries.
    EXPECT_EQ(scheme->findSkinColor("accent", accent), 1);
    EXPECT_EQ(accent.getRGB(), 0x102030u);
}

TEST_F(UIWizardSkinsTest, IncludesAreReadFromTheSkinsFolderOrBesideTheIncludingFile) {
    // This file lies one folder above the skin. "parts/../../outside.xml" goes into parts, back to
    // the skin's folder and up once more to reach it.
    ASSERT_TRUE(skins.folder.write("outside.xml", SkinFixture::chain("", "Outside")));
    struct Case {
        // Backslashes separate folders like slashes do. A leading slash means the skin's own
        // folder and not the root of the file system.
        const char* include;
        const char* found;  // the template it brings, null: the load fails
    } cases[] = {
        {"../outside.xml", "Outside"},  {"parts/../../outside.xml", "Outside"},
        {"..\\outside.xml", "Outside"}, {"inside.xml", "Inside"},
        {"/inside.xml", "Inside"},      {"/missing.xml", nullptr},
    };
    for (const Case& c : cases) {
        // The main file is rewritten with the include of this round, and a new builder makes sure
        // the template found below came from this load.
        ASSERT_TRUE(skins.writeSkin("skin", std::string("<include file=\"") + c.include + "\"/>"));
        ASSERT_TRUE(skins.folder.write("skin/inside.xml", SkinFixture::chain("", "Inside")));
        UIWizard wizard;
        EXPECT_EQ(load(wizard, "skin/skin.xml"), c.found != nullptr) << c.include;
        if (c.found) {
            ASSERT_NE(wizard.peekDescription(), nullptr) << c.include;
            EXPECT_NE(wizard.peekDescription()->findTemplate(c.found), nullptr) << c.include;
        } else {
            EXPECT_EQ(wizard.peekDescription(), nullptr) << c.include;
        }
    }

    // In an included file, a name alone is the skin folder's file, a path
    // with a folder is beside the including file.
    ASSERT_TRUE(skins.writeSkin("nested", "<include file=\"parts/nest.xml\"/>"));
    ASSERT_TRUE(skins.folder.write("nested/inside.xml", SkinFixture::chain("", "Inside")));
    ASSERT_TRUE(skins.folder.makeFolder("nested/parts/deeper"));
    // A decoy beside the including file: if the bare name were looked up there, "Wrong" would turn
    // up in place of "Inside".
    ASSERT_TRUE(skins.folder.write("nested/parts/inside.xml", SkinFixture::chain("", "Wrong")));
    ASSERT_TRUE(skins.folder.write("nested/parts/deeper/leaf.xml", SkinFixture::chain("", "Leaf")));
    // From parts/nest.xml, "inside.xml" leads to nested/inside.xml, while "deeper/leaf.xml" leads
    // to nested/parts/deeper/leaf.xml.
    ASSERT_TRUE(skins.folder.write(
        "nested/parts/nest.xml",
        "<skin><header><include file=\"inside.xml\"/><include file=\"deeper/leaf.xml\"/>"
        "</header><templates><template name=\"Nest\"/></templates></skin>"));
    UIWizard wizard;
    ASSERT_TRUE(load(wizard, "nested/skin.xml")) << text8(wizard.getLoadError());
    UIDescription* description = wizard.peekDescription();
    for (const char* name : {"Nest", "Inside", "Leaf"})
        EXPECT_NE(description->findTemplate(name), nullptr) << name;
    EXPECT_EQ(description->findTemplate("Wrong"), nullptr);
}

TEST_F(UIWizardSkinsTest, LoadErrorsNameTheFaultAndTheAlertShowsThem) {
    // Plain text gives the fixed message. The second skin has the expected outer elements, so its
    // error comes from the contents and can name a line.
    ASSERT_TRUE(skins.folder.write("notes.txt", "not a skin"));
    UIWizard wizard;
    EXPECT_FALSE(load(wizard, "notes.txt"));
    EXPECT_EQ(text8(wizard.getLoadError()), "Invalid Skin File!");

    ASSERT_TRUE(skins.folder.makeFolder("bad"));
    ASSERT_TRUE(skins.folder.write("bad/skin.xml",
                                   "<skin>\n<header>\n<filmstrip name=\"f\" path=\"f\" "
                                   "framecount=\"2\"/>\n</header>\n</skin>\n"));
    EXPECT_FALSE(load(wizard, "bad/skin.xml"));
    EXPECT_FALSE(wizard.getLoadError().isEmpty());
    wizard.reportLoadError();
    ASSERT_EQ(gAlerts8.size(), 1u);
    // rfind with start position 0 only matches at the very beginning, so this tests a prefix.
    EXPECT_EQ(gAlerts8[0].rfind("Skin validation failed: ", 0), 0u);
    EXPECT_NE(gAlerts8[0].find("\nLine "), std::string::npos);
}

TEST_F(UIWizardSkinsTest, ResourcesAreReadWhereTheSkinNamesThemFromRegularFilesOnly) {
    // The skin is written once here so that its images folder exists for the link and the pipe. It
    // is written again below, with the resources that name them.
    ASSERT_TRUE(skins.writeSkin("skin"));
    // The picture lies outside the skin's folder. Its width of 3 identifies it in the table below.
    ASSERT_TRUE(SkinFixture::writeBitmap(skins.folder / "secret.bmp", 3, 3));
    ASSERT_EQ(symlink((skins.folder / "secret.bmp").c_str(),
                      (skins.folder / "skin/images/link.bmp").c_str()),
              0);
    // Opening a pipe for reading waits for a writer, and none ever comes here. The load has to
    // recognise the file type without such an open.
    ASSERT_EQ(mkfifo((skins.folder / "skin/images/pipe.bmp").c_str(), 0600), 0);
    const std::string absolute = skins.folder / "secret.bmp";
    const std::string resources =
        "<bitmap name=\"up\" path=\"..\\secret.bmp\"/>"
        "<bitmap name=\"linked\" path=\"images/link.bmp\"/>"
        "<bitmap name=\"rooted\" path=\"/images/knob.bmp\"/>"
        "<bitmap name=\"absolute\" path=\"" +
        absolute +
        "\"/>"
        "<bitmap name=\"pipe\" path=\"images/pipe.bmp\"/>";
    // The absolute path is real and points to a picture, yet it is looked up below the skin's
    // folder, where nothing of that name exists. That is why its bitmap is missing.
    ASSERT_TRUE(skins.writeSkin("skin", "", "", resources));
    // A named pipe among the resources would hold up a plain open.
    KestrovanTest::Deadline deadline(10, "loading a skin with a named pipe among its pictures");
    UIWizard wizard;
    ASSERT_TRUE(load(wizard, "skin/skin.xml"));
    UIDescription* description = wizard.peekDescription();
    const struct {
        const char* name;
        int32 width;  // 0: no bitmap
    } cases[] = {
        {"knob", SkinFixture::kKnobWidth},
        {"up", 3},
        {"linked", 3},
        // From the separator on: below the skin's folder, also a path that
        // is absolute on this machine.
        {"rooted", SkinFixture::kKnobWidth},
        {"absolute", 0},
        // A pipe (or a device) is no picture file: refused, never read.
        {"pipe", 0},
    };
    for (const auto& c : cases) {
        UBitmap* bitmap = description->getBitmapResource(c.name);
        // A missing bitmap counts as width 0, which lets one comparison cover both outcomes.
        EXPECT_EQ(bitmap ? bitmap->getWidth() : 0, c.width) << c.name;
    }
}

TEST_F(UIWizardSkinsTest, ReloadingReadsTheSkinAgainAndTellsItsDependents) {
    ASSERT_TRUE(skins.writeSkin("skin"));
    // The default builder is used because the skin bitmap, collection and font below are given
    // nothing but a name and no builder to look it up in.
    UIWizard* wizard = UIWizard::getDefault();
    ASSERT_TRUE(load(*wizard, "skin", FPath::kFolder));
    auto* bitmap = new USkinBitmap("knob");
    EXPECT_EQ(bitmap->getWidth(), SkinFixture::kKnobWidth);
    auto* collection = new USkinBitmapCollection("set");
    USkinBitmapFont font("digits");
    // The collection and the font are checked after this notice, which tells them to look their
    // names up in the loaded skin.
    wizard->notifySkinDependents();
    EXPECT_EQ(collection->getCount(), 2);
    ASSERT_NE(font.getFont(), nullptr);
    EXPECT_EQ(font.getFont()->getCellWidth(), 4);

    // The picture changes on disk while the skin is loaded. The new size of 5 by 9 must appear in
    // the bitmap object made before the reload, so existing users need not be rebuilt.
    ASSERT_TRUE(SkinFixture::writeBitmap(skins.folder / "skin/images/knob.bmp", 5, 9));
    EXPECT_TRUE(wizard->reloadDescription());
    EXPECT_EQ(bitmap->getWidth(), 5);
    EXPECT_EQ(bitmap->getHeight(), 9);
    EXPECT_EQ(collection->getCount(), 2) << "looked up again in the new skin";
    EXPECT_NE(font.getFont(), nullptr);
    bitmap->dropReference();
    collection->dropReference();
    // The default builder outlives a test. Releasing it keeps this skin from reaching the next
    // one.
    UIWizard::releaseDefault();
}

// A skin's bitmap font is looked up in the default builder's description,
// whichever builder is current.
TEST_F(UIWizardSkinsTest, ASkinBitmapFontComesFromTheDefaultBuildersSkin) {
    ASSERT_TRUE(skins.writeSkin("skin"));
    // An earlier default builder may still hold a skin. Releasing it first makes getDefault start
    // without one, which the null font below depends on.
    UIWizard::releaseDefault();
    UIWizard* builder = UIWizard::getDefault();
    UIWizard other;
    // The current builder is global and other is a local, so the previous one is kept and put back
    // before other goes.
    UIWizard* previous = UIWizard::setCurrentWizard(&other);
    ASSERT_TRUE(load(other, "skin", FPath::kFolder));
    {
        // The inner block ends the font's life before the default builder is released.
        USkinBitmapFont font("digits");
        EXPECT_EQ(font.getFont(), nullptr) << "the current builder's skin is not asked";
        ASSERT_TRUE(load(*builder, "skin", FPath::kFolder));
        builder->notifySkinDependents();
        ASSERT_NE(font.getFont(), nullptr);
        EXPECT_EQ(font.getFont()->getCellWidth(), 4);
        // Both builders have loaded the same skin, so the cell width alone would not tell them
        // apart. Comparing the font object does.
        EXPECT_EQ(font.getFont(), builder->peekDescription()->loadBitmapFont("digits"));
    }
    UIWizard::setCurrentWizard(previous);
    UIWizard::releaseDefault();
}

}  // namespace
