// The online help: reading the help map, showing its pages, PDF manuals,
// the instance's life with the F1 seam, and the help button and switch.
#include "gui/app/uonlinehelp.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "containers/cmhashdictionary.h"
#include "containers/cmstring.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "gui/app/controllerfixture.h"
#include "gui/controls/uhelpbutton.h"
#include "gui/core/uelementmakers.h"
#include "gui/core/ulanguage.h"
#include "gui/values/uvalue.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "support/fuzzseedfile.h"
#include "support/recordedalerts.h"
#include "support/recordinglauncher.h"
#include "support/recordingplatformcontrol.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Widens char by char without decoding, so it is right for ASCII text alone; UTF-8 sequences would
// come out as separate units.
std::u16string wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// Reads a help map from text into the help object, keeping the text as a
// seed of the help-map fuzz target (format byte 0) when it is named.
bool readMap(UOnlineHelp& help, const std::string& text, const std::string& seed = "") {
    if (!seed.empty()) {
        // The zero byte is built with a count, because a "\0" literal would be read as an empty
        // string and the format byte would be lost.
        std::string kept = std::string(1, '\0') + text;
        keepFuzzSeed("helpmap", seed.c_str(), kept.data(), kept.size());
    }
    // The const text is copied to give the stream writable bytes. The copy is declared first and
    // so outlives the stream.
    std::string copy = text;
    Held<FMemoryStream> stream(new FMemoryStream(copy.data(), int32(copy.size())));
    return help.readHelpMap(*stream);
}

// Turns a missing page into a readable marker, since a std::string cannot be built from null and a
// failed check should print something useful.
std::string pageOf(const UOnlineHelp& help, const char* id) {
    const char* page = help.findPage(id);
    return page ? page : "<none>";
}

// The application folder points into the test's folder; the help's
// instance, alerts, language and opener are put back afterwards.
class UOnlineHelpThreaded : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        // The folders are made from the outside in. Help pages are opened from app/Help/pgs, the
        // index from app/Help and manuals from app/documentation.
        ASSERT_TRUE(folder.makeFolder("app") && folder.makeFolder("app/Help") &&
                    folder.makeFolder("app/Help/pgs") && folder.makeFolder("app/documentation"));
        FNPath application(FPath::kFolder);
        application.setFromPosixPath((folder / "app").c_str());
        Kestrovan::UController::getApplicationFolder() = application;
        recordAlerts(0);
        // Emptied here, so the alert counts in the tests start from zero.
        gAlerts.clear();
        language = ULanguage::instance().getLanguage();
    }
    void TearDown() override {
        // The instance is static and would outlast the test; LoadingMakesTheInstanceAndReachesF1
        // starts by expecting none.
        UOnlineHelp::terminate();
        ULanguage::instance().setLanguage(language);
        ControllerFixture::TearDown();
    }
    // Writes the help map and loads it.
    bool load(const std::string& map) {
        folder.write("app/Help/help map.txt", map);
        return UOnlineHelp::loadHelpMap();
    }
    std::string helpFile(const std::string& relative) { return folder / ("app/Help/" + relative); }

    int32 language = 0;
};

}  // namespace

// A section line takes the next number from 0, and the pages after it get that number as a prefix:
// cut, below the second section, becomes [1]edit.html. Lines may end in \r as well as \n. Spaces
// are trimmed at both ends of id and page but kept inside them.
TEST(UOnlineHelpMap, ReadsEntriesSectionsAndCommentsAsWritten) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<const char*, const char*>> pages;
        int32 sections;
    } cases[] = {
        {"sections prefix their pages",
         "<Basics>\nopen: file.html\n<Editing>\ncut: edit.html\n",
         {{"open", "[0]file.html"}, {"cut", "[1]edit.html"}},
         2},
        {"no prefix before the first section",
         "first: a.html\r<S>\rsecond: b.html",
         {{"first", "a.html"}, {"second", "[0]b.html"}},
         1},
        {"comments and a single slash",
         "// open: a.html\n  // x: y\n/open: a.html\n",
         {{"open", "<none>"}, {"/open", "a.html"}, {"x", "<none>"}},
         0},
        {"spaces around and inside",
         "  a  b :  c d  \n",
         {{"a  b", "c d"}, {"a  b ", "<none>"}},
         0},
        {"the first of two entries stays; empty ids and pages are dropped",
         "k: first.html\nk: second.html\n: lost.html\nempty:   \n",
         {{"k", "first.html"}, {"empty", "<none>"}, {"", "<none>"}},
         0},
        {"a '<' line with a ':' is an ordinary entry",
         "<odd: x.html\nafter: y.html\n",
         {{"<odd", "x.html"}, {"after", "y.html"}},
         0},
    };
    int seed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new help object for each case, because sections add up over readings and would spoil
        // the count of the next one.
        UOnlineHelp help;
        EXPECT_TRUE(readMap(help, c.text, "map" + std::to_string(++seed) + ".txt"));
        for (const auto& [id, page] : c.pages) EXPECT_EQ(pageOf(help, id), page) << id;
        EXPECT_EQ(help.getSections().getCount(), c.sections);
    }
}

TEST(UOnlineHelpMap, ASecondColonInAPageStopsTheReadingKeepingWhatCameBefore) {
    UOnlineHelp help;
    // Reading ends at the faulty line for good: b is not stored with a part of its page, and c is
    // not reached although its own line is sound.
    EXPECT_FALSE(readMap(help, "a: one.html\nb: two:three.html\nc: four.html\n", "colon.txt"));
    EXPECT_EQ(pageOf(help, "a"), "one.html");
    EXPECT_EQ(pageOf(help, "b"), "<none>");
    EXPECT_EQ(pageOf(help, "c"), "<none>");
}

TEST(UOnlineHelpMap, LongHelpIdsAndPagesAreCutAtTheBuffersSize) {
    UOnlineHelp help;
    std::string id(300, 'i');
    std::string page(400, 'p');
    EXPECT_TRUE(readMap(help, id + ": " + page + "\nnext: n.html\n"));
    // The cut id is also the one to look up. What is cut off is skipped with its line, so it does
    // not turn into an entry and next is still read properly.
    std::string cutId(UOnlineHelp::kMaxMapText, 'i');
    EXPECT_EQ(pageOf(help, cutId.c_str()), std::string(UOnlineHelp::kMaxMapText, 'p'));
    EXPECT_EQ(pageOf(help, "next"), "n.html");
    // Reading again replaces the map and adds to the sections.
    EXPECT_TRUE(readMap(help, "<One>\nx: y\n"));
    EXPECT_EQ(pageOf(help, "next"), "<none>");
    // The map is replaced by each reading, but the section One from the reading before still
    // counts, which makes two.
    EXPECT_TRUE(readMap(help, "<Two>\n"));
    EXPECT_EQ(help.getSections().getCount(), 2);
}

TEST_F(UOnlineHelpThreaded, LoadingMakesTheInstanceAndReachesF1) {
    EXPECT_EQ(UOnlineHelp::instance, nullptr);
    // A failed load still makes the instance and sets the F1 function; just the map stays null. F1
    // then ends in an alert instead of doing nothing.
    EXPECT_FALSE(UOnlineHelp::loadHelpMap()) << "no help map yet";
    ASSERT_NE(UOnlineHelp::instance, nullptr);
    EXPECT_EQ(UOnlineHelp::instance->getHelpMap(), nullptr);
    ASSERT_NE(UWindow::helpShower, nullptr);
    // Without sections every topic is missing.
    EXPECT_FALSE(UWindow::helpShower("open"));
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_EQ(gAlerts[0], u"Could not find the manual !\n");

    EXPECT_TRUE(load("<Basics>\nopen: file.html\n"));
    EXPECT_EQ(pageOf(*UOnlineHelp::instance, "open"), "[0]file.html");
    UOnlineHelp* copy = static_cast<UOnlineHelp*>(UOnlineHelp::instance->clone());
    // The clone shares the map by pointer and does not copy the entries.
    EXPECT_EQ(copy->getHelpMap(), UOnlineHelp::instance->getHelpMap());
    copy->dropReference();

    // The F1 function is cleared together with the instance, so a later F1 cannot reach an object
    // that is gone.
    EXPECT_TRUE(UOnlineHelp::terminate());
    EXPECT_EQ(UOnlineHelp::instance, nullptr);
    EXPECT_EQ(UWindow::helpShower, nullptr);
}

TEST_F(UOnlineHelpThreaded, ShowingATopicOpensItsPageOfTheHelpFolder) {
    RecordingOpener opener(folder);
    ScopedOpener scoped(opener.program);
    // far is written before the first section with a prefix of its own, [7]. Two sections exist,
    // numbered 0 and 1, so 7 is taken as 1. The anchor entry is opened without its #paste part.
    ASSERT_TRUE(
        load("far: [7]x.html\n<Basics>\nopen: file.html\n<Editing>\ncut: edit.html\n"
             "out: ../../secret.txt\nanchor: edit.html#paste\n"));
    for (const char* page : {"pgs/file.html", "pgs/edit.html", "pgs/x.html", "index.html"})
        folder.write(std::string("app/Help/") + page, "<html/>");
    folder.write("secret.txt", "no");
    UOnlineHelp& help = *UOnlineHelp::instance;
    struct Case {
        const char* id;
        bool shown;
        std::string opened;
    } cases[] = {
        {"cut", true, helpFile("pgs/edit.html")},
        {"far", true, helpFile("pgs/x.html")},  // past the last section: the last
        {"anchor", true, helpFile("pgs/edit.html")},
        {"toc", true, helpFile("index.html")},
        {"index", true, ""},
        {"unknown", false, ""},
        {"out", false, ""},  // a page never leaves the help folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The result and the opened file are checked apart, as they can differ: index reports
        // success but opens nothing.
        EXPECT_EQ(help.showHelp(c.id), c.shown);
        // take is told whether an opening is expected, and gives an empty string where none
        // happened.
        EXPECT_EQ(opener.take(!c.opened.empty()), c.opened);
    }
    // Once sections exist, an unknown topic fails silently; the alert seen in the loading test
    // belongs to a help without sections.
    EXPECT_TRUE(gAlerts.empty());

    // Shift, option and command held: the help id itself, nothing opened.
    Kestrovan::UController::setKeyModifiers(7);
    // cut has a page that opened a moment ago, so an alert with the bare id shows that the
    // modifiers are looked at before the page is opened.
    EXPECT_TRUE(help.showHelp("cut"));
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_EQ(gAlerts[0], u"cut");
    EXPECT_EQ(opener.take(false), "");
}

TEST_F(UOnlineHelpThreaded, ManualsAreLookedForInTheLanguageThenWithoutIt) {
    RecordingOpener opener(folder);
    ScopedOpener scoped(opener.program);
    std::string docs = folder / "app/documentation/";
    folder.write("app/documentation/Guide.pdf", "%PDF");
    ULanguage::instance().setLanguage(ULanguage::findCode("de"));
    // No Guide_de.pdf exists yet, so the plain name is the fallback. The same call picks the
    // German file as soon as it has been written.
    EXPECT_TRUE(UOnlineHelp::openManual(u"Guide", nullptr));
    EXPECT_EQ(opener.take(), docs + "Guide.pdf");
    folder.write("app/documentation/Guide_de.pdf", "%PDF");
    EXPECT_TRUE(UOnlineHelp::openManual(u"Guide", nullptr));
    EXPECT_EQ(opener.take(), docs + "Guide_de.pdf");
    // In "us" the localised file is never looked at.
    ULanguage::instance().setLanguage(ULanguage::findCode("us"));
    folder.write("app/documentation/Only_us.pdf", "%PDF");
    // Only_us.pdf is there and still not found. The alert names the plain path, the one that was
    // tried.
    EXPECT_FALSE(UOnlineHelp::openManual(u"Only", nullptr));
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_EQ(gAlerts[0], u"Could not find the manual !\n" + wide(docs + "Only.pdf"));

    // A manual the system cannot open.
    ScopedOpener missing(folder / "no-such-opener");
    FNPath other(FPath::kFolder);
    other.setFromPosixPath(docs.c_str());
    EXPECT_FALSE(UOnlineHelp::openManual(u"Guide", &other));
    ASSERT_EQ(gAlerts.size(), 2u);
    EXPECT_EQ(gAlerts[1], u"Could not find Acrobat Reader. Help can not be displayed.");
}

TEST_F(UOnlineHelpThreaded, HelpButtonsAndSwitchesShowTheirTopicWhenPressed) {
    RecordingControlMaker maker;
    RecordingOpener opener(folder);
    ScopedOpener scoped(opener.program);
    ASSERT_TRUE(load("<S>\nwin: w.html\nown: o.html\n"));
    folder.write("app/Help/pgs/w.html", "w");
    folder.write("app/Help/pgs/o.html", "o");
    UWindow window(URect(0, 0, 300, 100));
    window.setHelpId("win");
    window.attachHeadless();
    // A null title becomes Help. The empty help id makes the button show the topic of its window,
    // win.
    auto* unnamed = new UHelpButton(URect(0, 0, 80, 24), nullptr, "");
    EXPECT_EQ(std::u16string(unnamed->getTitle()), u"Help");
    window.addView(unnamed);
    EXPECT_STREQ(window.getHelpId().chars8(), "win") << "an empty help id leaves the window's";
    unnamed->getValue()->setValueAndPerform(1);
    EXPECT_EQ(opener.take(), helpFile("pgs/w.html"));
    // Changes that are not the user's press show nothing.
    unnamed->getValue()->setValue(1, false);
    EXPECT_EQ(opener.take(false), "");

    auto* named = new UHelpButton(URect(0, 30, 80, 54), u"?", "own");
    // Adding a button with an id of its own replaces the window's, so from here on the window's
    // topic is own and no longer win.
    window.addView(named);
    EXPECT_STREQ(window.getHelpId().chars8(), "own");
    named->getValue()->setValueAndPerform(1);
    EXPECT_EQ(opener.take(), helpFile("pgs/o.html"));

    // A switch always gives the window its help id, even an empty one.
    auto* toggle = new UHelpSwitch(URect(100, 0, 180, 24), nullptr, "", nullptr);
    window.addView(toggle);
    EXPECT_STREQ(window.getHelpId().chars8(), "");
    // Setting the id on a switch already in the window passes it on to the window too.
    toggle->setHelpId("win");
    EXPECT_STREQ(window.getHelpId().chars8(), "win");
    toggle->getValue()->setValueAndPerform(1);
    EXPECT_EQ(opener.take(), helpFile("pgs/w.html"));
    toggle->getValue()->setValueAndPerform(0);
    EXPECT_EQ(opener.take(false), "") << "a switch turned off shows nothing";

    auto* copy = static_cast<UHelpButton*>(named->clone());
    EXPECT_STREQ(copy->getHelpId().chars8(), "own");
    copy->dropReference();

    // Without the help instance a press does nothing.
    UOnlineHelp::terminate();
    named->getValue()->setValueAndPerform(1);
    EXPECT_EQ(opener.take(false), "");
    window.removeAllViews();
}

TEST_F(UOnlineHelpThreaded, DialogsMakeHelpButtonsThroughTheSchemeAndTheBuilder) {
    UScheme scheme;
    // With 1 as its first argument the scheme makes a help button, and the 16-bit text ends up as
    // its 8-bit help id.
    UView* made = scheme.createControl(1, URect(0, 0, 80, 24), 0, nullptr, u"topic");
    auto* button = dynamic_cast<UHelpButton*>(made);
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->getHelpId().chars8(), "topic");
    EXPECT_TRUE(button->isOfClass("UTextButton", true));
    // The button was not added to a window, so the test gives back the reference itself.
    made->dropReference();
    // The maker is a function pointer that has to be set elsewhere before use, so it is checked
    // before it is called.
    ASSERT_NE(UElementMakers::helpButton, nullptr);
    UView* built = UElementMakers::helpButton(URect(0, 0, 80, 24), u"More", "loc");
    auto* described = dynamic_cast<UHelpButton*>(built);
    ASSERT_NE(described, nullptr);
    EXPECT_STREQ(described->getHelpId().chars8(), "loc");
    EXPECT_EQ(std::u16string(described->getTitle()), u"More");
    built->dropReference();
}
