/*
 * Runs the window filters, and the macro filter that combines them, against a shared set of
 * windows, views and plain objects. Tables pair each object with the expected answer, and
 * expectCases feeds them to a filter's accept. The fixture sets up windows that differ in type,
 * title, controller and content, while single tests add models or further views. ModelWindow and
 * ScriptedFilter also log what they were asked, so a test can check both the result and whether
 * the question was put at all.
 */
#include "gui/views/uwindowfilters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/cmmacrofilter.h"
#include "gui/values/fcontroller.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

// A window of a chosen type that answers "ModelCompare" for its model with a
// chosen answer, and writes every message it is sent to a log.
class ModelWindow : public UWindow {
    FCLASS(ModelWindow, UWindow)

public:
    explicit ModelWindow(int32 type = kDocumentWindow, const char* title = "")
        : UWindow(URect(0, 0, 100, 100), title), type(type) {}
    // Reporting the stored type lets one class stand for documents, panels, popups and dialogs.
    int32 getWindowType() const override { return type; }
    int32 handleMessage(FMessage& message) override {
        messages.push_back(message.getID());
        if (!message.isMessage("ModelCompare"))
            return 0;
        // A message without this attribute gives null. The check on asked keeps it from matching a
        // window whose own model is null as well.
        CmObject* asked = message.getObject(modelAttribute);
        return asked && asked == model ? answer : 0;
    }
    int32 type;
    CmObject* model = nullptr;
    const char* modelAttribute = "Model";
    int32 answer = 1;
    std::vector<std::string> messages;
};

class TestDialog : public ModelWindow {
    FCLASS(TestDialog, ModelWindow)

public:
    TestDialog() : ModelWindow(kModalDialog) {}
};

// A view of the dialog's class name, as a window's content.
class TestDialogView : public UView {
public:
    TestDialogView() : UView(URect(0, 0, 10, 10), "") {}
    const char* getClassName() const override { return "TestDialog"; }
    // With bases set, the query goes on to UView's names; without it only "TestDialog" matches.
    bool isOfClass(const char* name, bool bases) const override {
        return (name && std::string(name) == "TestDialog") ||
               (bases && UView::isOfClass(name, true));
    }
};

class TestController : public FController {
    FCLASS(TestController, FController)
};

// One step below TestController, to tell filters that accept derived classes from those that
// compare one exact name.
class DerivedController : public TestController {
    FCLASS(DerivedController, TestController)
};

// A controller that is no framework object: it answers no FObject interface.
class ForeignController : public IController {
public:
    int32 getInterface(const FUID& iid, void** obj) override {
        if (iid == IController::iid) {
            *obj = static_cast<IController*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        // The out pointer is cleared before the failure is returned, so the caller is not left
        // with a stale value.
        return kNoInterface;
    }
    // The object is a member of the fixture and lives as long as it does, so the count is a fixed
    // 1 and a drop deletes nothing.
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
    int32 notify(FMessage&) override { return 0; }
    UValue* getValue(const char*) override { return nullptr; }
};

struct Case {
    const char* name;
    CmObject* object;
    bool accepted;
};

void expectCases(CmObjectFilter& filter, std::initializer_list<Case> cases) {
    // The case name is printed on a failure, which tells the rows of a table apart.
    for (const Case& c : cases) EXPECT_EQ(c.accepted, filter.accept(c.object)) << c.name;
}

// The objects the tables choose from.
class WindowFiltersTest : public ::testing::Test {
protected:
    WindowFiltersTest() {
        withController.setController(&controller);
        withDerived.setController(&derived);
        withForeign.setController(&foreign);
        // This window keeps its own class name, ModelWindow; only its content answers to
        // "TestDialog".
        withDialogView.addView(new TestDialogView);
    }
    // Clearing the controllers makes these windows give back their references while the
    // controllers still exist. The foreign controller does not count references, so its window is
    // left as it is.
    ~WindowFiltersTest() override {
        withController.setController(nullptr);
        withDerived.setController(nullptr);
    }

    // The controllers are declared ahead of the windows that point to them. Members are destroyed
    // in reverse order, so the windows go first.
    TestController controller;
    DerivedController derived;
    ForeignController foreign;
    // The three titles differ by case and by length, which is what the title filter has to tell
    // apart.
    ModelWindow document{UWindow::kDocumentWindow, "Setup"};
    ModelWindow panel{UWindow::kPanel, "setup"};
    ModelWindow popup{UWindow::kPopup, "Setup Window"};
    TestDialog dialog;
    // Made with the default arguments, so its type is kDocumentWindow.
    ModelWindow withController;
    ModelWindow withDerived;
    ModelWindow withForeign;
    ModelWindow withDialogView;
    UView view{URect(0, 0, 10, 10), "Setup"};
    CmObject plain;
};

}  // namespace

TEST_F(WindowFiltersTest, TypeFilterTakesWindowsOfTheType) {
    UWindowTypeFilter documents(UWindow::kDocumentWindow);
    expectCases(documents, {{"document", &document, true},
                            {"panel", &panel, false},
                            {"dialog", &dialog, false},
                            {"a plain window is a document window", &withController, true},
                            {"a view", &view, false},
                            {"not a view", &plain, false},
                            {"null", nullptr, false}});
    UWindowTypeFilter dialogs(UWindow::kModalDialog);
    expectCases(dialogs, {{"dialog", &dialog, true}, {"document", &document, false}});
}

TEST_F(WindowFiltersTest, TitleFilterComparesWholeTextsWithCase) {
    // The filter takes UTF-16 text while the windows were given narrow titles, so the comparison
    // spans both forms.
    UViewTitleFilter filter(u"Setup");
    expectCases(filter, {{"same title", &document, true},
                         {"other case", &panel, false},
                         {"longer title", &popup, false},
                         {"a view with the title", &view, true},
                         {"not a view", &plain, false},
                         {"null", nullptr, false}});
    UViewTitleFilter prefix(u"Set");
    EXPECT_FALSE(prefix.accept(&document)) << "a beginning is not the title";
    // A null text is compared like an empty one: the dialog, made without a title, matches and
    // "Setup" does not.
    UViewTitleFilter empty(nullptr);
    EXPECT_TRUE(empty.accept(&dialog)) << "no text is the empty title";
    EXPECT_FALSE(empty.accept(&document));
}

TEST_F(WindowFiltersTest, ControllerFilterTakesWindowsOfThatVeryController) {
    // The match is by identity. The derived controller belongs to a subclass of the same class and
    // is still refused.
    UWindowControllerFilter filter(&controller);
    expectCases(filter, {{"its controller", &withController, true},
                         {"another controller", &withDerived, false},
                         {"no controller", &document, false},
                         {"not a window", &plain, false},
                         {"null", nullptr, false}});
    // Null is a real value to look for here: it selects the windows without a controller instead
    // of switching the filter off.
    UWindowControllerFilter none(nullptr);
    EXPECT_TRUE(none.accept(&document));
    EXPECT_FALSE(none.accept(&withController));
}

TEST_F(WindowFiltersTest, ControllerIdFilterTestsTheControllerObjectsClass) {
    // Unlike the filter by controller pointer, this one goes by class name, so a derived
    // controller passes as well.
    UControllerIdFilter filter("TestController");
    expectCases(filter, {{"of the class", &withController, true},
                         {"of a derived class", &withDerived, true},
                         {"no controller", &document, false},
                         {"no framework object", &withForeign, false},
                         {"not a window", &plain, false},
                         {"null", nullptr, false}});
    // The filter has by now examined this controller once. A reference it took on the way and
    // failed to give back would make the count 3.
    EXPECT_EQ(2, controller.getReferenceCount()) << "its own and the window's, no more";
    UControllerIdFilter derivedOnly("DerivedController");
    EXPECT_FALSE(derivedOnly.accept(&withController));
    EXPECT_TRUE(derivedOnly.accept(&withDerived));

    // Without a name the controller no longer matters, but the object must still be a window.
    UControllerIdFilter any(nullptr);
    expectCases(any, {{"with controller", &withController, true},
                      {"without controller", &document, true},
                      {"not a window", &plain, false},
                      {"null", nullptr, false}});
}

TEST_F(WindowFiltersTest, ClassFilterTestsTheWindowAndItsFirstView) {
    UWindowClassFilter filter("TestDialog");
    expectCases(filter, {{"a dialog window", &dialog, true},
                         {"a window showing a dialog view", &withDialogView, true},
                         {"another window", &document, false},
                         {"not a window", &plain, false},
                         {"null", nullptr, false}});
    // The new view joins behind the dialog view. Sending it to the back makes it the first child,
    // so the dialog view is no longer the one the filter looks at.
    withDialogView.addView(new UView(URect(0, 0, 1, 1), ""));
    withDialogView.sendViewToBack(withDialogView.getLastChild());
    EXPECT_FALSE(filter.accept(&withDialogView)) << "only the first child counts";

    UWindowClassFilter windows("UWindow");
    EXPECT_TRUE(windows.accept(&dialog)) << "base class names take derived windows";

    // Without a class name this filter accepts non-windows and null too, unlike
    // UControllerIdFilter, which still insists on a window.
    UWindowClassFilter any(nullptr);
    expectCases(
        any,
        {{"a window", &document, true}, {"not a window", &plain, true}, {"null", nullptr, true}});
}

TEST_F(WindowFiltersTest, ModelFilterTakesWindowsThatAnswerExactlyOne) {
    CmObject model;
    CmObject other;
    document.model = &model;
    panel.model = &model;
    // The panel shows the right model but answers 2, which proves that a nonzero answer is not
    // enough.
    panel.answer = 2;
    popup.model = &other;
    UWindowModelFilter filter(&model);
    EXPECT_TRUE(filter.hasModel());
    expectCases(filter, {{"shows the model", &document, true},
                         {"answers 2", &panel, false},
                         {"shows another model", &popup, false},
                         {"not a window", &plain, false},
                         {"null", nullptr, false}});
    // One accept call sends exactly one message, and its ID is "ModelCompare".
    EXPECT_EQ(std::vector<std::string>{"ModelCompare"}, document.messages);

    UWindowModelFilter none(nullptr);
    EXPECT_FALSE(none.hasModel());
    expectCases(
        none,
        {{"a window", &popup, true}, {"not a window", &plain, true}, {"null", nullptr, true}});
    // The single entry comes from the earlier filter that had a model; the accept call just made
    // added none.
    EXPECT_EQ(1u, popup.messages.size()) << "without a model no window is asked";

    dialog.model = &model;
    // The dialog now looks for its model under "Models". The document still reads "Model", finds
    // nothing in a kModels message and answers 0.
    dialog.modelAttribute = "Models";
    UWindowModelFilter models(&model, UWindowModelFilter::kModels);
    EXPECT_TRUE(models.accept(&dialog));
    EXPECT_FALSE(models.accept(&document)) << "the set of models comes as \"Models\"";
}

TEST_F(WindowFiltersTest, DefaultIdFilterComparesTheWholeIdentifier) {
    // The filter compares the window's identifier, which comes from the controller's class when
    // there is one. The derived controller yields "DerivedController", which is a different text
    // even though its class descends from TestController.
    UWindowDefaultIdFilter filter("TestController");
    expectCases(filter, {{"the controller's class", &withController, true},
                         {"a derived controller's class", &withDerived, false},
                         {"the window's class", &document, false},
                         {"not a window", &plain, false},
                         {"null", nullptr, false}});
    // The document has neither content nor controller, so its identifier falls back to its own
    // class name.
    UWindowDefaultIdFilter windowClass("ModelWindow");
    EXPECT_TRUE(windowClass.accept(&document));
    EXPECT_FALSE(UWindowDefaultIdFilter("modelwindow").accept(&document));
    EXPECT_FALSE(UWindowDefaultIdFilter("Model").accept(&document));
    EXPECT_FALSE(UWindowDefaultIdFilter(nullptr).accept(&document));
}

// --- Combined filters ---------------------------------------------------------------

namespace {

// Answers as told and writes each question to a log.
class ScriptedFilter : public CmObjectFilter {
public:
    ScriptedFilter(const char* name, bool answer, std::vector<std::string>& log)
        : name(name), answer(answer), log(log) {}
    bool accept(CmObject*) override {
        log.push_back(name);
        return answer;
    }
    const char* name;
    bool answer;
    // Held by reference, so the filters of one macro write to one shared log and the order of the
    // questions can be read from it.
    std::vector<std::string>& log;
};

}  // namespace

TEST_F(WindowFiltersTest, MacroFilterWithoutFiltersTakesAllOrNothing) {
    CmMacroFilter all(CmMacroFilter::kAll);
    CmMacroFilter any(CmMacroFilter::kAny);
    // The number 7 is neither mode constant; the macro filter has to treat it like kAny.
    CmMacroFilter other(7);
    for (CmObject* object : {static_cast<CmObject*>(&document), &plain}) {
        // With no filters nothing refuses, so the all mode accepts; nothing accepts either, so the
        // any mode refuses.
        EXPECT_TRUE(all.accept(object));
        EXPECT_FALSE(any.accept(object));
        EXPECT_FALSE(other.accept(object)) << "every mode but 0 is the any mode";
    }
}

TEST_F(WindowFiltersTest, MacroFilterAsksInOrderUntilTheAnswerIsKnown) {
    struct ModeCase {
        int32 mode;
        std::vector<bool> answers;
        bool accepted;
        // The names of the filters expected to be asked, in order. For kAll with true, false, true
        // the second answer settles the result, so "2" is missing.
        std::vector<std::string> asked;
    };
    const ModeCase cases[] = {
        {CmMacroFilter::kAll, {true, true, true}, true, {"0", "1", "2"}},
        {CmMacroFilter::kAll, {true, false, true}, false, {"0", "1"}},
        {CmMacroFilter::kAny, {false, false, false}, false, {"0", "1", "2"}},
        {CmMacroFilter::kAny, {false, true, true}, true, {"0", "1"}},
    };
    for (const ModeCase& c : cases) {
        std::vector<std::string> log;
        std::vector<ScriptedFilter> filters;
        // The macro filter is given pointers to the elements. Reserving the room beforehand keeps
        // the vector from moving them while it grows.
        filters.reserve(c.answers.size());
        const char* names[] = {"0", "1", "2"};
        CmMacroFilter macro(c.mode);
        for (size_t i = 0; i < c.answers.size(); i++) {
            filters.emplace_back(names[i], c.answers[i], log);
            macro.addFilter(&filters.back());
        }
        // A null filter is ignored: the count stays at the three that were added before.
        macro.addFilter(nullptr);
        EXPECT_EQ(3, macro.countFilters());
        EXPECT_EQ(c.accepted, macro.accept(&document));
        EXPECT_EQ(c.asked, log);
    }
}

TEST_F(WindowFiltersTest, ModelSearchSendsTheMessageOnlyToWindowsOfTheClass) {
    CmObject model;
    document.model = &model;
    dialog.model = &model;
    UWindowClassFilter byClass("TestDialog");
    UWindowModelFilter byModel(&model);
    CmMacroFilter search(CmMacroFilter::kAll);
    // The class filter has to be added first. It refuses the document, and the all mode then stops
    // before the model filter can send its message.
    search.addFilter(&byClass);
    search.addFilter(&byModel);
    EXPECT_FALSE(search.accept(&document));
    EXPECT_TRUE(search.accept(&dialog));
    EXPECT_TRUE(document.messages.empty()) << "a window of another class is not asked";
    EXPECT_EQ(std::vector<std::string>{"ModelCompare"}, dialog.messages);
}
