// What the Edit History tests share: a processor with undo branches on, an
// action model whose actions are named by the object they edit, the alert
// answered by the test, the main scheme, and an offscreen window into which
// a test puts the list or the branch view.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appkit/nsobject.h"
#include "appkit/nsoffscreenbackend.h"
#include "base/updatehandler.h"
#include "components/fmessenger.h"
#include "containers/cmarray.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gactionprocessor.h"
#include "edit/history/gactionprocessorcontroller.h"
#include "gui/standinwindow.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "storage/ualert.h"
#include "support/recordingactiontarget.h"
#include "support/scriptedeventhandler.h"

namespace KestrovanTest {

using namespace Kestrovan;

// Records the messages of the object it watches.
class MessageRecorder : public CmObject {
public:
    explicit MessageRecorder(FObject* watched) : watched(watched) {
        watched->attachDependent(this);
    }
    ~MessageRecorder() override { watched->detachDependent(this); }
    void objectUpdated(CmObject* changed, int32 message) override {
        if (changed == watched)
            messages.push_back(message);
    }
    std::vector<int32> take() { return std::exchange(messages, {}); }
    FObject* watched;
    std::vector<int32> messages;
};

// Takes actions whose name is one of the letters.
class LetterFilter : public CmObjectFilter {
public:
    explicit LetterFilter(std::string letters) : letters(std::move(letters)) {}
    bool accept(CmObject* candidate) override {
        auto* action = dynamic_cast<GAction*>(candidate);
        return action && letters.find(action->getName().chars8()) != std::string::npos;
    }

private:
    std::string letters;
};

class HistoryFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 200;

    void SetUp() override {
        UpdateHandler::instance();
        GActionProcessor::setTickSource(+[]() -> uint32 { return clock() += 5000; });
        GActionProcessor::setMaximumUndo(-1);
        GActionProcessor::setUndoBranchesEnabled(true);
        GActionFilterItem::getFilters().removeAll();
        previousAlertBox = AlertGlobals::alertBox;
        AlertGlobals::alertBox = +[](const char16* text, int32, const char16* button1,
                                     const char16* button2, const char16*, bool*) -> int32 {
            questions().push_back(std::u16string(text) + u"|" + button1 + u"|" + button2);
            return answer();
        };
        questions().clear();
        answer() = 1;
        NSSetWindowBackend(&backend);
        scheme.initColors();
        scheme.initFonts();
        previousScheme = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        window.setNativeObject(&native);
        window.attachHeadless();
        processor = new GActionProcessor;
    }
    void TearDown() override {
        window.removeAllViews();
        processor->dropReference();
        UScheme::mainScheme = previousScheme;
        NSSetWindowBackend(nullptr);
        AlertGlobals::alertBox = previousAlertBox;
        GActionFilterItem::getFilters().removeAll();
        GActionProcessor::setUndoBranchesEnabled(false);
        GActionProcessor::setTickSource(nullptr);
        while (FMessenger::instance()->hasPosted(nullptr, "UpdateEditMenus"))
            FMessenger::instance()->dispatchPosted();
    }

    static uint32& clock() {
        static uint32 now = 100000;
        return now;
    }
    static std::vector<std::u16string>& questions() {
        static std::vector<std::u16string> asked;
        return asked;
    }
    static int32& answer() {
        static int32 given = 1;
        return given;
    }

    // Performs an action named and titled by the letter.
    void record(const char* letter) {
        GAction* action = newEditAction(model, {letter}, letter);
        String title;
        title.assignText8(letter);
        action->setTitle(title.chars16());
        processor->performAction(action);
        action->dropReference();
    }
    // A, B and C; B and C undone; D: branch 0 is A B C, branch 1 (active)
    // is A D.
    void recordTwoBranches() {
        for (const char* letter : {"A", "B", "C"}) record(letter);
        processor->undo();
        processor->undo();
        record("D");
    }
    std::string undoName() {
        GAction* action = processor->getUndoAction();
        return action ? action->getName().chars8() : "-";
    }
    uint32_t pixel(int x, int y) { return native.window->pixelAt(x, y) & 0xffffff; }

    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    StandInNativeWindow native{CGRectMake(0, 0, kWidth, kHeight)};
    UWindow window{URect(0, 0, kWidth, kHeight)};
    UScheme scheme;
    UScheme* previousScheme = nullptr;
    AlertPresenter previousAlertBox = nullptr;
    ScriptedEventHandler platform;
    ActionModel model;
    GActionProcessor* processor = nullptr;
};

}  // namespace KestrovanTest

#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/fviewnode.h"

namespace KestrovanTest {

// The controller's view of a 'view' element of the name and frame (the
// caller's reference).
inline Kestrovan::UView* controllerView(Kestrovan::GActionProcessorController* controller,
                                        const char* name, const Kestrovan::Rect& frame) {
    auto* node = static_cast<Kestrovan::FViewNode*>(
        Kestrovan::FTagNode::createByTagId(Kestrovan::FTagNode::kView));
    node->name.assignText8(name);
    node->size = {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
    Kestrovan::UView* view = controller->createView(node);
    delete node;
    return view;
}

}  // namespace KestrovanTest
