// The view builder's entry points: descriptions added and merged, the
// default and current builders, defined symbols, skin-dependent objects,
// the builder's copy and the reload message; and the class registries.
#include "gui/descriptions/uiwizard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "gui/core/iskindependent.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/core/ulanguage.h"
#include "gui/core/utranslator.h"
#include "gui/descriptions/fframenodes.h"
#include "gui/descriptions/fscriptnodes.h"
#include "gui/descriptions/uiclassregistry.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiscriptcontext.h"
#include "gui/views/uview.h"
#include "gui/views/uwindow.h"
#include "nodesupport.h"
#include "storage/fdefaults.h"
#include "storage/fnpath.h"
#include "support/recordingplatformwindow.h"
#include "support/temporaryfolder.h"
#include "support/wizardtestkit.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Records the scripts run while it is the default context.
class RecordingScriptContext : public UIScriptContext {
public:
    // Puts itself in place of the default context and remembers the one before, which the
    // destructor restores. Objects of this class must therefore go in the reverse order of their
    // making, as locals in a scope do.
    RecordingScriptContext() : previous(defaultContext) { defaultContext = this; }
    ~RecordingScriptContext() { defaultContext = previous; }
    // Notes the script text and its source name, such as "first() @onLoad", and reports success
    // without executing anything.
    bool runScript(FTagNode*, const String& text, const char* sourceName) override {
        runs.push_back(text8(text) + " " + sourceName);
        return true;
    }
    std::vector<std::string> runs;

private:
    UIScriptContext* previous;
};

// Both texts carry a script named onLoad but templates with different names. A merge therefore
// shows in the templates, and the script log tells whose onLoad ran.
const char* kFirst =
    "<skin><scripts><script name=\"onLoad\">first()</script></scripts>"
    "<templates><template name=\"A\" size=\"0,0,10,10\"/></templates></skin>";
const char* kSecond =
    "<skin><scripts><script name=\"onLoad\">second()</script></scripts>"
    "<templates><template name=\"B\" size=\"0,0,20,20\"/></templates></skin>";

TEST(UIWizardDescriptions, TheFirstTextRunsItsOnLoadScriptAndLaterOnesAreMerged) {
    ScopedRecordingRoots roots;
    RecordingScriptContext scripts;
    UIWizard wizard;
    wizard.addDescription(kFirst);
    wizard.addDescription(kSecond);
    EXPECT_EQ(scripts.runs, std::vector<std::string>{"first() @onLoad"});

    ScriptedController controller;
    // A view from each template proves that the second text joined the first instead of replacing
    // it. createView() hands the caller a reference, which is dropped here.
    for (const char* name : {"A", "B"}) {
        UView* view = wizard.createView(name, &controller, nullptr);
        ASSERT_NE(view, nullptr) << name;
        view->dropReference();
    }
}

// The description has an onLoad script, yet adding it must still succeed and keep its templates
// when there is no context to run it.
TEST(UIWizardDescriptions, NoScriptRunsWithoutAScriptContext) {
    ASSERT_EQ(UIScriptContext::defaultContext, nullptr);
    UIWizard wizard;
    wizard.addDescription(kFirst);
    ASSERT_NE(wizard.peekDescription(), nullptr);
    EXPECT_NE(wizard.peekDescription()->findTemplate("A"), nullptr);
}

TEST(UIWizardDescriptions, ATextThatDoesNotParseChangesNothing) {
    UIWizard wizard;
    // On a wizard without a description a rejected text leaves none behind. The template left
    // unclosed further down checks the same with a description in place, which must stay the same
    // object and gain nothing.
    wizard.addDescription("<skin><text/></skin>");
    EXPECT_EQ(wizard.peekDescription(), nullptr);
    wizard.addDescription(kFirst);
    UIDescription* kept = wizard.peekDescription();
    wizard.addDescription("<skin><templates><template name=\"C\"></skin>");
    EXPECT_EQ(wizard.peekDescription(), kept);
    EXPECT_EQ(kept->findTemplate("C"), nullptr);
    // A text added this way must have a template as its outermost element. A skin element is
    // refused with null, while a template is returned as the node that now sits in the current
    // description.
    EXPECT_EQ(wizard.addTemplateText("<skin></skin>"), nullptr);
    FTagNode* added = wizard.addTemplateText("<template name=\"D\"/>");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(kept->findTemplate("D"), added);
}

// Having no description and lacking the named template are treated alike: createView() answers
// null, and the two window calls answer false.
TEST(UIWizardDescriptions, CreateViewAnswersNullWithoutDescriptionOrTemplate) {
    ScopedRecordingRoots roots;
    ScriptedController controller;
    UIWizard wizard;
    EXPECT_EQ(wizard.createView("A", &controller, nullptr), nullptr);
    wizard.addDescription(kFirst);
    EXPECT_EQ(wizard.createView("Missing", &controller, nullptr), nullptr);
    EXPECT_EQ(wizard.openWindow("Missing", &controller, 0, 0, 0), false);
    EXPECT_EQ(wizard.runModalDialog("Missing", &controller, 0, nullptr, 0), false);
}

// getDescription() makes an empty description on first use and keeps it, so a second call returns
// the same one. peekDescription() makes nothing and may return null.
TEST(UIWizardDescriptions, SetDescriptionHoldsAReferenceAndGetDescriptionMakesOne) {
    UIWizard wizard;
    UIDescription* made = wizard.getDescription();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(wizard.getDescription(), made);
    auto* other = new UIDescription;
    wizard.setDescription(other);
    EXPECT_EQ(wizard.peekDescription(), other);
    other->dropReference();  // the wizard keeps its own
    // The test has given up its reference, so reaching the root here works only because
    // setDescription() took one for the wizard.
    EXPECT_NE(other->getRoot(), nullptr);
    wizard.setDescription(nullptr);
    EXPECT_EQ(wizard.peekDescription(), nullptr);
}

// The current wizard and the current condition evaluator change together. A wizard made while
// another is current does not replace it, and its end leaves the first in place; both pointers
// become null only when the first goes.
TEST(UIWizardGlobals, TheFirstWizardBecomesCurrentUntilItGoes) {
    ASSERT_EQ(UIWizard::currentWizard(), nullptr);
    {
        UIWizard first;
        EXPECT_EQ(UIWizard::currentWizard(), &first);
        EXPECT_EQ(UIConditions::currentEvaluator, &first);
        {
            UIWizard second;
            EXPECT_EQ(UIWizard::currentWizard(), &first);
        }
        EXPECT_EQ(UIWizard::currentWizard(), &first);
    }
    EXPECT_EQ(UIWizard::currentWizard(), nullptr);
    EXPECT_EQ(UIConditions::currentEvaluator, nullptr);
}

TEST(UIWizardGlobals, TheDefaultWizardIsMadeOnceAndReleased) {
    UIWizard* made = UIWizard::getDefault();
    EXPECT_EQ(UIWizard::getDefault(), made);
    EXPECT_EQ(UIConditions::defaultEvaluator, made);
    // Releasing clears the default pointer and the default evaluator along with the wizard, so
    // neither is left pointing at a destroyed object.
    UIWizard::releaseDefault();
    EXPECT_EQ(UIWizard::peekDefault(), nullptr);
    EXPECT_EQ(UIConditions::defaultEvaluator, nullptr);
    // It was the current wizard too, being the first.
    EXPECT_EQ(UIWizard::currentWizard(), nullptr);
}

TEST(UIWizardSymbols, MacIsAlwaysDefinedAndNeverStored) {
    UIWizard wizard;
    // Defining MAC adds nothing to the stored symbols, so the count stays 0, although isDefined()
    // answers true for that exact spelling.
    wizard.define("MAC");
    EXPECT_EQ(wizard.countDefinedSymbols(), 0);
    EXPECT_TRUE(wizard.isDefined("MAC"));
    EXPECT_FALSE(wizard.isDefined("mac"));

    wizard.define("de");
    // Defining a symbol twice stores it once, so a single undefine() removes it. Another
    // undefine() of the missing symbol changes nothing, and the count stays at 0 rather than
    // falling below.
    wizard.define("de");
    EXPECT_EQ(wizard.countDefinedSymbols(), 1);
    EXPECT_TRUE(wizard.isDefined("de"));
    EXPECT_FALSE(wizard.isDefined("DE"));
    wizard.undefine("de");
    EXPECT_FALSE(wizard.isDefined("de"));
    wizard.undefine("de");
    EXPECT_EQ(wizard.countDefinedSymbols(), 0);
}

// The translator's start-up defines "Language:Asia" on the default builder
// when the language it settles on is an Asian one.
TEST(UIWizardSymbols, AnAsianLanguageAtStartUpDefinesLanguageAsia) {
    TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    mkdir((folder / "prefs").c_str(), 0700);
    mkdir((folder / "app").c_str(), 0700);
    // These are copies. The getters return the shared folder objects themselves, which the test
    // redirects into the temporary folder and assigns back at the end.
    FNPath savedPreferences = UController::getPreferencesFolder();
    FNPath savedApplication = UController::getApplicationFolder();
    UController::getPreferencesFolder().setFromPosixPath((folder / "prefs").c_str());
    UController::getApplicationFolder().setFromPosixPath((folder / "app").c_str());
    struct StandIn : UApplication {
    } application;
    setApplication(&application);
    folder.write("app/translation.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Translation><LanguageTable>"
                 "<language key=\"de\">Deutsch</language><language key=\"jp\">Nihongo</language>"
                 "</LanguageTable><StringTable></StringTable></Translation>\n");
    struct Case {
        const char* choice;
        bool asia;
    } cases[] = {{"jp", true}, {"de", false}};
    for (const Case& c : cases) {
        folder.write("prefs/lang.cfg", c.choice);
        // The default wizard must be the one that setup() reaches, and it is made anew in each
        // pass. Were it kept, the symbol defined for "jp" would still be there when "de" expects
        // it to be missing.
        UIWizard* wizard = UIWizard::getDefault();
        UTranslator translator;
        translator.setup(false);
        EXPECT_EQ(wizard->isDefined("Language:Asia"), c.asia) << c.choice;
        UIWizard::releaseDefault();
    }
    // Language, application and folders are shared by the whole program, so they are reset for the
    // tests that follow. The application pointer has to be cleared before the local object it
    // points to goes out of scope.
    ULanguage::instance().setLanguage(ULanguage::kEnglish);
    setApplication(nullptr);
    UController::getPreferencesFolder() = savedPreferences;
    UController::getApplicationFolder() = savedApplication;
}

// Writes its id to the log for a skin change and the negated id for a skin event, so one list
// shows both the order of the objects and the kind of call. Creating an object is enough to
// register it with the default wizard.
class CountingSkinObject : public ISkinDependent {
public:
    explicit CountingSkinObject(std::vector<int>* log, int id) : log(log), id(id) {}
    void skinChanged() override { log->push_back(id); }
    void skinEvent() override { log->push_back(-id); }
    std::vector<int>* log;
    int id;
};

TEST(UIWizardSkinDependents, TheDefaultWizardTellsEverySkinObjectInOrder) {
    std::vector<int> log;
    UIWizard* defaults = UIWizard::getDefault();
    {
        CountingSkinObject first(&log, 1);
        CountingSkinObject second(&log, 2);
        defaults->notifySkinDependents();
        defaults->notifySkinDependentsEvent();
        // Each notification goes through the whole list in order of creation: the change gives 1,
        // 2, then the event gives -1, -2.
        EXPECT_EQ(log, (std::vector<int>{1, 2, -1, -2}));
        defaults->removeSkinDependent(&first);
        log.clear();
        defaults->notifySkinDependents();
        EXPECT_EQ(log, std::vector<int>{2});
    }
    // Gone objects are gone from the list.
    log.clear();
    defaults->notifySkinDependents();
    EXPECT_TRUE(log.empty());
    UIWizard::releaseDefault();

    // Another wizard keeps a list of its own.
    UIWizard own;
    CountingSkinObject third(&log, 3);
    // The object registered itself with the default wizard, not with this one, so this list is
    // empty until the object is added by hand.
    EXPECT_EQ(own.countSkinDependents(), 0);
    own.addSkinDependent(&third);
    // The clone takes the list along: notifying it reaches the object that was added to the
    // original only.
    auto* copy = static_cast<UIWizard*>(own.clone());
    copy->notifySkinDependents();
    EXPECT_EQ(log, std::vector<int>{3});
    copy->dropReference();
    // Making the third object brought the default wizard back after its release above, so it has
    // to be released again.
    UIWizard::releaseDefault();
}

TEST(UIWizardSkinDependents, ASkinObjectMadeBeforeTheDefaultWizardMakesIt) {
    // Starts without a default wizard, so that the one found below can only have been made by the
    // object's registration.
    UIWizard::releaseDefault();
    ASSERT_EQ(UIWizard::peekDefault(), nullptr);
    std::vector<int> log;
    {
        CountingSkinObject early(&log, 1);
        UIWizard* made = UIWizard::peekDefault();
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(ISkinDependent::isRegistered(&early));
        // The skin the application loads into it later reaches the object.
        made->notifySkinDependents();
        EXPECT_EQ(log, std::vector<int>{1});
    }
    UIWizard::releaseDefault();
}

// The copy points to the same description but has its own set of symbols: removing X from the copy
// leaves it defined in the original. Dropping the copy gives up only the copy's hold on the
// description.
TEST(UIWizardCopies, ACopySharesTheDescriptionAndCopiesTheSymbols) {
    UIWizard wizard;
    wizard.addDescription(kFirst);
    wizard.define("X");
    auto* copy = static_cast<UIWizard*>(wizard.clone());
    EXPECT_EQ(copy->peekDescription(), wizard.peekDescription());
    EXPECT_TRUE(copy->isDefined("X"));
    copy->undefine("X");
    EXPECT_TRUE(wizard.isDefined("X"));
    copy->dropReference();
    // The original still holds its description.
    EXPECT_NE(wizard.peekDescription()->findTemplate("A"), nullptr);
}

// The answer 1 means handled and 0 not handled. A reload counts as handled even when there is
// nothing to reload, and with a description present the same object stays in place, so pointers to
// it remain valid.
TEST(UIWizardMessages, ReloadIsHandledEvenWithoutASkinAndOthersAreNot) {
    UIWizard wizard;
    FMessage reload("ReloadDescription");
    FMessage other("Something");
    EXPECT_EQ(wizard.handleMessage(reload), 1);
    wizard.addDescription(kFirst);
    UIDescription* kept = wizard.peekDescription();
    EXPECT_EQ(wizard.handleMessage(reload), 1);
    EXPECT_EQ(wizard.peekDescription(), kept);
    EXPECT_EQ(wizard.handleMessage(other), 0);
}

// The two makers differ so that comparing function addresses shows which registration was kept.
// The registry tests never call them.
UView* makeFirst(FTagNode*, IController*) {
    return new UView(URect(0, 0, 1, 1), nullptr);
}
UView* makeSecond(FTagNode*, IController*) {
    return new UView(URect(0, 0, 2, 2), nullptr);
}

TEST(UIClassRegistries, TheFirstRegistrationWinsAndNamesAreCaseSensitive) {
    UControlClass::registerClass("testcombobox", makeFirst);
    UControlClass::registerClass("testcombobox", makeSecond);
    ASSERT_NE(UControlClass::lookup("testcombobox"), nullptr);
    EXPECT_EQ(UControlClass::lookup("testcombobox")->create, makeFirst);
    EXPECT_TRUE(UControlClass::isRegistered("testcombobox"));
    EXPECT_FALSE(UControlClass::isRegistered("Testcombobox"));
    // Controls and views are registered separately, so a name known to one registry is unknown to
    // the other. A null name is simply not registered.
    EXPECT_FALSE(UViewClass::isRegistered("testcombobox"));

    UViewClass::registerClass("testpanel", makeSecond);
    EXPECT_TRUE(UViewClass::isRegistered("testpanel"));
    EXPECT_FALSE(UViewClass::isRegistered(nullptr));

    auto* copy = static_cast<UViewClass*>(UViewClass::lookup("testpanel")->clone());
    EXPECT_EQ(text8(copy->name), "testpanel");
    EXPECT_EQ(copy->create, makeSecond);
    EXPECT_TRUE(copy->isOfClass("CmILink", true));
    copy->dropReference();
}

TEST(UIClassRegistries, SchemesAreFoundByRegisteredNameThenMainAndDialog) {
    MainScheme main;
    auto* dialog = new UScheme;
    auto* registered = new UScheme;
    // The dialog scheme is a static, so the earlier value is kept and put back before the test's
    // own scheme is dropped.
    UScheme* previousDialog = UScheme::dialogScheme;
    UScheme::dialogScheme = dialog;
    USchemeClass::registerClass("testscheme", registered);

    EXPECT_EQ(UIWizard::findScheme("testscheme"), registered);
    EXPECT_EQ(UIWizard::findScheme("main"), &*main);
    EXPECT_EQ(UIWizard::findScheme("dialog"), dialog);
    // The built-in names are matched by exact case. An empty or unknown name gives null rather
    // than falling back to the main scheme.
    EXPECT_EQ(UIWizard::findScheme("Main"), nullptr);
    EXPECT_EQ(UIWizard::findScheme(""), nullptr);
    EXPECT_EQ(UIWizard::findScheme("nothing"), nullptr);

    // The record keeps pointing at the scheme; it stays alive with it.
    USchemeClass::lookup("testscheme")->scheme = nullptr;
    registered->dropReference();
    UScheme::dialogScheme = previousDialog;
    dialog->dropReference();
}

}  // namespace

namespace {

// Stands in for the windows a wizard opens and keeps what the tests need after the window is gone.
// The static members hold what was seen at the last opening, and made() lists the dialogs still
// alive, so an empty list proves that each one was destroyed.
class TestDialog : public UWindow {
public:
    TestDialog(const URect& frame, uint32 style, const char16* title) : UWindow(frame, "", style) {
        UWindow::setTitle(title);
        made().push_back(this);
    }
    ~TestDialog() override { std::erase(made(), this); }
    int32 getWindowType() const override { return kModalDialog; }
    // What the dialog shows when it opens.
    bool open() override {
        // This has to be noted now: by the time runModalDialog() returns, the dialog no longer
        // exists and the override scheme has been put back.
        shownTitle = getTitle();
        shownName = getIdentifier();
        overrideWhenOpened = UScheme::overrideScheme;
        return UWindow::open();
    }
    static inline std::u16string shownTitle;
    static inline std::string shownName;
    static inline UScheme* overrideWhenOpened = nullptr;
    static std::vector<TestDialog*>& made() {
        static std::vector<TestDialog*> list;
        return list;
    }
};

// Replaces the shared window makers, the defaults pool and the dialog scheme for each test, so
// that the wizard creates TestDialog objects on recorded platform windows.
class WizardWindows : public ::testing::Test {
protected:
    void SetUp() override {
        previousPool = FDefaultPool::instance();
        FDefaultPool::setInstance(&pool);
        previousDialog = UIWizard::modalDialogMaker;
        previousDocument = UIWizard::documentWindowMaker;
        UIWizard::modalDialogMaker = [](const URect& frame, uint32 style,
                                        const char16* title) -> UWindow* {
            return new TestDialog(frame, style, title);
        };
        // Both kinds of window come from the same maker, so modal dialogs and opened windows alike
        // appear in TestDialog::made().
        UIWizard::documentWindowMaker = UIWizard::modalDialogMaker;
        UScheme::dialogScheme = dialog;
        wizard.addDescription(
            "<skin><templates><template name=\"Ask\" title=\"Question\" size=\"0,0,100,40\"/>"
            "</templates></skin>");
    }
    void TearDown() override {
        UIWizard::modalDialogMaker = previousDialog;
        UIWizard::documentWindowMaker = previousDocument;
        // The static pointer is cleared before the scheme's reference is dropped, and the earlier
        // pool is set again while the fixture's own pool, a member, still exists.
        UScheme::dialogScheme = nullptr;
        dialog->dropReference();
        FDefaultPool::setInstance(previousPool);
    }

    // Members are destroyed in reverse order, so the wizard at the end goes first, while the
    // controller, the pool and the recording platform it may use still exist.
    KestrovanTest::ScopedRecordingWindows platform;
    FDefaultPool pool;
    FDefaultPool* previousPool = nullptr;
    UIWizard::WindowMaker previousDialog = nullptr;
    UIWizard::WindowMaker previousDocument = nullptr;
    UScheme* dialog = new UScheme;
    ScopedRecordingRoots roots;
    ScriptedController controller;
    UIWizard wizard;
};

TEST_F(WizardWindows, AModalDialogRunsWithTheTemplatesTitleAndIsGoneAfterwards) {
    UScheme* before = UScheme::overrideScheme;
    // The null argument is the title, which makes the dialog use the template's "Question"; the
    // second run passes "Given" and that wins. The dialog scheme is the override only while the
    // dialog runs.
    EXPECT_TRUE(wizard.runModalDialog("Ask", &controller, 0, nullptr, 5));
    EXPECT_EQ(TestDialog::shownTitle, u"Question");
    EXPECT_EQ(TestDialog::shownName, "Ask");
    EXPECT_EQ(TestDialog::overrideWhenOpened, dialog);
    EXPECT_EQ(UScheme::overrideScheme, before);
    EXPECT_TRUE(TestDialog::made().empty());

    EXPECT_TRUE(wizard.runModalDialog("Ask", &controller, 0, u"Given", 5));
    EXPECT_EQ(TestDialog::shownTitle, u"Given");
    EXPECT_TRUE(TestDialog::made().empty());
}

TEST_F(WizardWindows, PlacingAViewSizesTheWindowAroundItWithTheMargin) {
    auto* window = new TestDialog(URect(0, 0, 10, 10), 0, u"");
    auto* view = new UView(URect(0, 0, 100, 40), nullptr);
    view->setFrame(URect(7, 7, 107, 47), false);
    // The margin is added on both sides of the view: 100 + 2 * 7 = 114 wide and 40 + 2 * 7 = 54
    // high. The view's frame already starts at 7, 7, the place the margin leaves for it.
    UIWizard::placeInWindow(view, window, 7);
    EXPECT_EQ(window->getWidth(), 114);
    EXPECT_EQ(window->getHeight(), 54);
    URect limits;
    // The rectangle carries limits, not a position: left and top are the smallest width and
    // height, and right is the largest width, here practically unlimited. The window can thus grow
    // but not shrink below its content.
    window->getSizeLimits(limits);
    EXPECT_EQ(limits.left, 114);
    EXPECT_EQ(limits.top, 54);
    EXPECT_EQ(limits.right, 0x7fffffff);
    window->dropReference();
}

TEST_F(WizardWindows, AnOpenedWindowStaysOpenUntilItIsClosed) {
    ASSERT_TRUE(wizard.openWindow("Ask", &controller, 0x10, 0x40, 0));
    ASSERT_EQ(TestDialog::made().size(), 1u);
    TestDialog* window = TestDialog::made().back();
    EXPECT_TRUE(window->isOpen());
    // The two style arguments are combined into one value, 0x10 and 0x40 giving 0x50.
    EXPECT_EQ(window->getStyle(), 0x50u);
    EXPECT_EQ(window->getController(), &controller);
    // Closing also destroys the window, as the empty list shows, so the pointer must not be used
    // after this call and no reference is dropped here.
    window->closeWindow();
    EXPECT_TRUE(TestDialog::made().empty());
}

}  // namespace
