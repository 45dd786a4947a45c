// The tree viewer tests' fixture: a window of the offscreen stand-in with the
// main scheme, a tree of plain named entries and an outline over it.
//
//   Root
//     Alpha: a1, a2, a3 (leaves)
//     Beta: b1 (a leaf)
//     Gamma (an empty folder)
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appkit/nsobject.h"
#include "appkit/nsoffscreenbackend.h"
#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "edit/commands/gaction.h"
#include "edit/trees/gtree.h"
#include "edit/treeviewer/gtreeselection.h"
#include "edit/treeviewer/gtreeviewer.h"
#include "gui/standinwindow.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "support/treedoubles.h"

namespace KestrovanTest {

using namespace Kestrovan;

class TreeViewerFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 200;

    void SetUp() override {
        UpdateHandler::instance();
        NSSetWindowBackend(&backend);
        scheme.initColors();
        scheme.initFonts();
        previous = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        window.setNativeObject(&native);
        window.attachHeadless();
        tree = new GTree(u"Root", nullptr, 0);
        GTreeEntry* root = tree->getRoot();
        alpha = tree->insertEntry(root, u"Alpha", -1);
        beta = tree->insertEntry(root, u"Beta", -1);
        gamma = tree->insertEntry(root, u"Gamma", -1);
        a1 = leaf(alpha, u"a1");
        a2 = leaf(alpha, u"a2");
        a3 = leaf(alpha, u"a3");
        b1 = leaf(beta, u"b1");
        informer = new ScriptedTreeInformer(tree, 0);
        // The double refuses one object; the question about no object in
        // particular (may anything go there) is answered yes.
        informer->refusedDrop = tree;
    }
    void TearDown() override {
        if (viewer) {
            window.removeView(viewer);
            viewer->dropReference();
        }
        deliver();
        informer->dropReference();
        tree->dropReference();
        UScheme::mainScheme = previous;
        NSSetWindowBackend(nullptr);
    }
    GTreeEntry* leaf(GTreeEntry* parent, const char16* name) {
        GTreeEntry* entry = tree->insertEntry(parent, name, -1);
        entry->changeFlag(GTreeEntry::kMayHaveChildren, false);
        return entry;
    }
    // A leaf standing for a text of the informer.
    GTreeEntry* dataLeaf(GTreeEntry* parent, const char16* text) {
        return tree->addEntry(parent, informer->object(text), nullptr, -1);
    }
    // An outline over the window's whole area, in the window.
    GTreeViewer* open(uint32 style, int32 height = kHeight) {
        viewer = new GTreeViewer(URect(0, 0, kWidth, height), informer, style);
        window.addView(viewer);
        deliver();
        return viewer;
    }
    void deliver() { UpdateHandler::instance()->deliverDeferredChanges(nullptr); }
    GTreeSelection* selection() { return viewer->getTreeSelection(); }
    // The titles of the selected entries in the order they were added.
    std::vector<std::u16string> selected() {
        std::vector<std::u16string> titles;
        CmIterator* walk = selection()->newSelectionIterator();
        while (!walk->done())
            titles.emplace_back(
                tree->getEntryTitle(static_cast<GTreeEntry*>(walk->next())).chars16());
        delete walk;
        return titles;
    }
    // The titles of the rows from the top.
    std::vector<std::u16string> rows() {
        std::vector<std::u16string> titles;
        for (int32 row = 0;; row++) {
            GTreeRowInfo info;
            info.row = row;
            if (!viewer->locateRow(info))
                break;
            titles.emplace_back(tree->getEntryTitle(info.entry).chars16());
        }
        return titles;
    }
    // "Interpret" (perform) or "CanInterpret" of an action.
    int32 command(const char* category, const char* name, bool perform) {
        auto* action = new GAction(category, name);
        auto* message = new FMessage(perform ? "Interpret" : "CanInterpret");
        message->setObject("Action", action, FMessage::kOwn);
        int32 answer = viewer->handleMessage(*message);
        message->dropReference();
        return answer;
    }
    bool key(uint8 virtualKey, uint8 modifiers = 0, char16 character = 0) {
        return viewer->onKeyDown(UKeyCode(character, virtualKey, modifiers));
    }
    void click(GTreeEntry* entry, bool exclusive) {
        GTreeRowInfo info;
        info.entry = entry;
        URect rect;
        ASSERT_TRUE(viewer->getEntryRowRect(info, rect));
        viewer->selectRow(info, rect, exclusive);
    }
    uint32_t pixel(int x, int y) { return native.window->pixelAt(x, y) & 0xffffff; }
    // Draws the viewer's whole area as the window's display pass would.
    void draw() {
        deliver();
        viewer->drawRect(viewer->getLocalRect());
    }

    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    StandInNativeWindow native{CGRectMake(0, 0, kWidth, kHeight)};
    UWindow window{URect(0, 0, kWidth, kHeight)};
    UScheme scheme;
    UScheme* previous = nullptr;
    GTree* tree = nullptr;
    ScriptedTreeInformer* informer = nullptr;
    GTreeViewer* viewer = nullptr;
    GTreeEntry *alpha = nullptr, *beta = nullptr, *gamma = nullptr;
    GTreeEntry *a1 = nullptr, *a2 = nullptr, *a3 = nullptr, *b1 = nullptr;
};

}  // namespace KestrovanTest
