// The informer: its neutral defaults, its hold on the tree, refreshes told to
// the viewers, the selections it collects, the drawing style, and the
// composite informer that asks its members in turn.
#include "edit/trees/gtreeinformer.h"

#include <gtest/gtest.h>

#include "containers/cmlinkedlist.h"
#include "containers/iptr.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeobjectsinformer.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ufont.h"
#include "support/treedoubles.h"

using namespace Kestrovan;
using KestrovanTest::RecordingTreeViewer;
using KestrovanTest::ScriptedTreeInformer;

namespace {

// Knows titles of texts that start with its letter, and may load children.
class LetterInformer : public GTreeInformer {
public:
    // Created without a tree, as it is only asked through the composite. The default of -1 for
    // children means no answer, so the next member is asked.
    explicit LetterInformer(char16 letter, int32 children = -1)
        : letter(letter), children(children) {}
    String getTitle(CmObject* object) override {
        // The cast is unchecked: object must be a CmString and not null. The composite therefore
        // has to deal with null before it asks a member.
        auto* text = static_cast<CmString*>(object);
        // An empty title stands for an unknown object and lets the composite go on to its next
        // member.
        if (text->length() == 0 || text->charAt16(0) != letter)
            return String();
        // Builds a new string, so the text of the data object stays as it is. The added mark shows
        // that a title came from this informer.
        String title(text->chars16());
        title.appendText16(u"!", 1);
        return title;
    }
    // Answers the same for each object, whether its letter fits or not; the composite test relies
    // on that.
    int32 hasChildren(CmObject*, bool) override { return children; }
    bool canRename(CmObject*) override { return false; }
    char16 letter;
    int32 children;
};

}  // namespace

TEST(GTreeInformer, ABareInformerAnswersNeutrally) {
    Held<GTree> tree(new GTree(u"R", nullptr, 0));
    Held<GTreeInformer> informer(new GTreeInformer(tree.get(), 0));
    Held<CmString> b(new CmString(u"b"));
    Held<CmString> a(new CmString(u"a"));
    // Entries made from data have no name of their own and get their title from the informer,
    // which here gives an empty one. The folder below is made from a name instead.
    GTreeEntry* eb = tree->addEntry(tree->getRoot(), b.get(), nullptr, -1);
    GTreeEntry* ea = tree->addEntry(tree->getRoot(), a.get(), nullptr, -1);
    GTreeEntry* folder = tree->insertEntry(tree->getRoot(), u"folder", -1);
    EXPECT_TRUE(tree->getEntryTitle(ea).isEmpty());
    EXPECT_FALSE(ea->hasFlag(GTreeEntry::kMayHaveChildren));
    EXPECT_FALSE(tree->loadChildren(ea));
    // Data entries compare equal by their empty titles; one that may have
    // children comes first.
    EXPECT_EQ(informer->compareEntries(ea, eb), 0);
    EXPECT_LT(informer->compareEntries(folder, ea), 0);
    // Without an informer that objects, removing and moving are allowed. ea is not used again
    // after its removal.
    EXPECT_TRUE(tree->canRemoveEntry(ea, false));
    EXPECT_TRUE(tree->canMoveEntry(ea, folder));
    EXPECT_TRUE(tree->removeEntry(ea));
    // A pointer that is not null and never followed, so the null found below proves that it was
    // overwritten.
    UBitmap* icon = reinterpret_cast<UBitmap*>(1);
    EXPECT_EQ(informer->getIcon(b.get(), false, icon), GTreeInformer::kAskEntry);
    EXPECT_FALSE(informer->getEntryIcon(eb, false, icon));
    EXPECT_EQ(icon, nullptr);
    // By default the object itself stands for the selection.
    EXPECT_EQ(informer->getSelectionObject(b.get()), b.get());
    EXPECT_EQ(informer->hasChildren(b.get(), false), -1);
    EXPECT_EQ(informer->getFlags(), 0u);
    Held<GTreeInformer> unattached(new GTreeInformer);
    // An informer made without a tree starts with flag 0x20, while the attached one above keeps
    // the 0 it was given.
    EXPECT_EQ(unattached->getFlags(), 0x20u);
    EXPECT_EQ(unattached->getTree(), nullptr);
    CmLinkedList source, target;
    source.add(b.get());
    EXPECT_TRUE(informer->copyObjects(source, target));
    // The default copy passes on the same object instead of duplicating it.
    EXPECT_EQ(target.at(0), b.get());
}

TEST(GTreeInformer, OnlyTheFirstInformerServesTheTreeAndEitherEndsIt) {
    Held<GTree> tree(new GTree(u"R", nullptr, 0));
    auto* first = new GTreeInformer(tree.get(), 0);
    auto* second = new GTreeInformer(tree.get(), 0);
    EXPECT_EQ(tree->getInformer(), first);
    // One reference is the test's and one belongs to each informer, so the second holds the tree
    // too although it does not serve it.
    EXPECT_EQ(tree->getReferenceCount(), 3);
    // Even the end of the informer that was not serving leaves the tree without one, while the
    // first still exists and holds the tree.
    second->dropReference();
    EXPECT_EQ(tree->getInformer(), nullptr);
    first->dropReference();
    EXPECT_EQ(tree->getReferenceCount(), 1);
}

TEST(GTreeInformer, RefreshingWithReloadTellsTheViewersBeforeAndAfter) {
    Held<GTree> tree(new GTree(nullptr, nullptr, 0));
    Held<ScriptedTreeInformer> informer(new ScriptedTreeInformer(tree.get(), 0));
    CmString* top = informer->object(u"top");
    tree->setRoot(top);
    informer->setChildren(u"top", {informer->object(u"a")});
    GTreeEntry* root = tree->getRoot();
    // Loads the first script, so the root has the single child a before the script is changed.
    ASSERT_TRUE(tree->setExpanded(root, true));
    RecordingTreeViewer viewer;
    informer->addViewer(&viewer);
    // Changes only what the informer would answer; the tree keeps its old children until the
    // refresh.
    informer->setChildren(u"top", {informer->object(u"a"), informer->object(u"b")});
    // The viewer is told twice, with message 0 before the reload and 0x300 after it.
    informer->refreshObject(top, true, true);
    ASSERT_EQ(viewer.told.size(), 2u);
    EXPECT_EQ(viewer.told[0].message, 0);
    // The viewer recorded the flags at the moment it was told. The entry itself has lost
    // kReloading by the time refreshObject returns.
    EXPECT_TRUE(viewer.told[0].flags & GTreeEntry::kReloading);
    EXPECT_EQ(viewer.told[1].message, 0x300);
    EXPECT_FALSE(root->hasFlag(GTreeEntry::kReloading));
    EXPECT_TRUE(root->hasFlag(GTreeEntry::kExpanded));
    // a and b: the reload replaced the old child a and did not add to it.
    EXPECT_EQ(root->countDescendants(false), 2);

    // A root collapsed by the reload is expanded again while a viewer looks.
    tree->setExpanded(root, false);
    // Passes the entry where the call above passed its data object; either one finds the entry.
    informer->refreshObject(root, false, true);
    EXPECT_TRUE(root->hasFlag(GTreeEntry::kExpanded));
    // Not in the tree: nothing.
    Held<CmString> stranger(new CmString(u"x"));
    size_t told = viewer.told.size();
    informer->refreshObject(stranger.get(), true, true);
    EXPECT_EQ(viewer.told.size(), told);
    EXPECT_EQ(informer->getViewer(1), nullptr);
    EXPECT_EQ(informer->getViewer(0), &viewer);
    // The viewer lives on the stack and is destroyed before the informer, so it must be taken off
    // first.
    informer->removeViewer(&viewer);
    EXPECT_EQ(informer->countViewers(), 0);
}

TEST(GTreeInformer, RefreshingASortedEntryMovesItToItsPlace) {
    Held<GTree> tree(new GTree(nullptr, nullptr, GTree::kSorted));
    Held<ScriptedTreeInformer> informer(new ScriptedTreeInformer(tree.get(), 0));
    tree->setRoot(informer->object(u"top"));
    CmString* a = informer->object(u"a");
    CmString* m = informer->object(u"m");
    informer->setChildren(u"top", {a, m});
    ASSERT_TRUE(tree->setExpanded(tree->getRoot(), true));
    GTreeEntry* entry = tree->findEntryByData(a);
    ASSERT_EQ(tree->getRoot()->getFirstChild(), entry);
    RecordingTreeViewer viewer;
    informer->addViewer(&viewer);
    // Changes the text inside the same data object. The tree does not reorder by itself; only the
    // refresh compares the entry again and moves it behind m.
    a->assignText16(u"z");
    informer->refreshObject(a, false, false);
    // The entry is moved, not replaced, so pointers to it stay valid.
    EXPECT_EQ(tree->getRoot()->getLastChild(), entry);
    ASSERT_EQ(viewer.told.size(), 1u);
    EXPECT_EQ(viewer.told[0].message, 0);
    EXPECT_TRUE(viewer.told[0].flags & GTreeEntry::kMovedByRefresh);
    // The flag is set only while the viewers are told, so a viewer has to read it then.
    EXPECT_FALSE(entry->hasFlag(GTreeEntry::kMovedByRefresh));
    // In place already: no flag.
    informer->refreshObject(a, false, false);
    EXPECT_FALSE(viewer.told[1].flags & GTreeEntry::kMovedByRefresh);
    informer->removeViewer(&viewer);
}

TEST(GTreeInformer, SelectionsAreCollectedOnce) {
    Held<GTree> tree(new GTree(u"R", nullptr, 0));
    Held<GTreeInformer> informer(new GTreeInformer(tree.get(), 0));
    GTreeEntry* a = tree->insertEntry(tree->getRoot(), u"A", -1);
    GTreeEntry* b = tree->insertEntry(tree->getRoot(), u"B", -1);
    Held<CmString> other(new CmString(u"other"));
    RecordingTreeViewer first, second, empty;
    // The entry a is selected in two viewers, to be collected once, and it also stands among the
    // selected objects of the first, to be left out there.
    first.selectedEntries.add(a);
    second.selectedEntries.add(a);
    second.selectedEntries.add(b);
    first.selectedObjects.add(a);
    first.selectedObjects.add(other.get());
    for (RecordingTreeViewer* viewer : {&first, &second, &empty}) informer->addViewer(viewer);
    CmLinkedList entries;
    // Without a viewer the selections of all three are joined: a from the first, a and b from the
    // second, which makes two entries.
    EXPECT_TRUE(informer->collectSelection(entries, false, nullptr));
    EXPECT_EQ(entries.getCount(), 2);
    // The list holds both entries already. Nothing is added, and the result says so.
    EXPECT_FALSE(informer->collectSelection(entries, false, nullptr));
    CmLinkedList objects;
    EXPECT_TRUE(informer->collectSelection(objects, true, &first));
    // Asked for objects, the call takes the string and passes over a, which is an entry of the
    // tree.
    ASSERT_EQ(objects.getCount(), 1);
    EXPECT_EQ(objects.at(0), other.get());
    CmLinkedList none;
    EXPECT_FALSE(informer->collectSelection(none, false, &empty));
    // The viewers end before the informer does, so they are removed while they still exist.
    for (RecordingTreeViewer* viewer : {&first, &second, &empty}) informer->removeViewer(viewer);
}

TEST(GTreeInformer, AncestorDataOfAClass) {
    Held<GTree> tree(new GTree(u"R", nullptr, 0));
    Held<ScriptedTreeInformer> informer(new ScriptedTreeInformer(tree.get(), 0));
    CmString* outer = informer->object(u"outer");
    // The tree becomes R, folder with outer, plain without data, then inner, so a search upwards
    // from plain must pass an entry that has no data.
    GTreeEntry* folder = tree->addEntry(tree->getRoot(), outer, nullptr, -1);
    folder->changeFlag(GTreeEntry::kMayHaveChildren, true);
    GTreeEntry* plain = tree->insertEntry(folder, u"plain", -1);
    CmString* inner = informer->object(u"inner");
    tree->addEntry(plain, inner, nullptr, -1);
    EXPECT_EQ(informer->findAncestorData(plain, CmString::kClassName), outer);
    EXPECT_EQ(informer->findAncestorData(plain, "GTree"), nullptr);
    // inner is a CmString too, yet the answer is outer: the search starts above the object's own
    // entry.
    EXPECT_EQ(informer->findAncestorDataOf(inner, CmString::kClassName), outer);
}

TEST(GTreeInformer, TheDrawStyleKeepsCopiesAndResets) {
    GTreeDrawStyle style;
    // No brush has been set yet, so this is the one the style falls back on. Its address is kept
    // to recognise it after the reset.
    UBrush* schemeBrush = style.getBrush();
    ASSERT_NE(schemeBrush, nullptr);
    // The brush passed in is a temporary that is gone after this statement, so the style needs its
    // own copy.
    style.setBrush(UBrush(UColor(0x102030u)));
    EXPECT_NE(style.getBrush(), schemeBrush);
    UFont font;
    font.setSize(31);
    style.setFont(font);
    EXPECT_EQ(style.getFont()->getSize(), 31);
    UColor first = style.colors[GTreeDrawStyle::kExpandBox];
    style.colors[GTreeDrawStyle::kExpandBox] = UColor(0x123456u);
    // The switch is static and affects every style, so it is turned off again right after the
    // check.
    GTreeDrawStyle::highlightedDrawing = true;
    EXPECT_TRUE(style.getFont()->getColor() == style.colors[GTreeDrawStyle::kHighlightedText]);
    GTreeDrawStyle::highlightedDrawing = false;
    style.reset();
    EXPECT_EQ(style.getBrush(), schemeBrush);
    EXPECT_TRUE(style.colors[GTreeDrawStyle::kExpandBox] == first);
    // The style's own font is gone, not merely changed back.
    EXPECT_EQ(style.font, nullptr);
}

TEST(GTreeObjectsInformer, MembersAnswerInTurn) {
    Held<GTree> tree(new GTree(u"R", nullptr, 0));
    Held<GTreeObjectsInformer> composite(new GTreeObjectsInformer(tree.get(), 0));
    Held<CmString> apple(new CmString(u"apple"));
    Held<CmString> banana(new CmString(u"banana"));
    Held<CmString> cherry(new CmString(u"cherry"));
    // Without members: as the base, but hasChildren answers 0.
    EXPECT_TRUE(composite->getTitle(apple.get()).isEmpty());
    EXPECT_EQ(composite->hasChildren(apple.get(), false), 0);
    EXPECT_TRUE(composite->canRename(apple.get()));
    EXPECT_TRUE(composite->filter(tree->getRoot()));
    EXPECT_FALSE(composite->addInformer(nullptr));

    // The order matters. For apple, hasChildren gets -1 from the first member, then 1 from the
    // second, which ends the search, so the 0 of the third is never reached.
    EXPECT_TRUE(composite->addInformer(new LetterInformer(u'a')));
    EXPECT_TRUE(composite->addInformer(new LetterInformer(u'b', 1)));
    EXPECT_TRUE(composite->addInformer(new LetterInformer(u'a', 0)));
    EXPECT_EQ(composite->countInformers(), 3);
    // The first member answers with an empty title, the second knows the letter b.
    EXPECT_EQ(std::u16string(composite->getTitle(banana.get()).chars16()), u"banana!");
    EXPECT_TRUE(composite->getTitle(cherry.get()).isEmpty());
    // The members would follow the null pointer, so the composite answers this itself.
    EXPECT_TRUE(composite->getTitle(nullptr).isEmpty());
    EXPECT_EQ(composite->hasChildren(apple.get(), false), 1);
    // Without members renaming was allowed; now the refusal of the members counts.
    EXPECT_FALSE(composite->canRename(apple.get()));
    EXPECT_FALSE(composite->mayHaveChildren(nullptr, nullptr));
    UBitmap* icon = reinterpret_cast<UBitmap*>(1);
    EXPECT_FALSE(composite->getEntryIcon(tree->getRoot(), false, icon));
    EXPECT_EQ(icon, nullptr);
    // The tree titles its data entries through the composite.
    GTreeEntry* entry = tree->addEntry(tree->getRoot(), apple.get(), nullptr, -1);
    EXPECT_EQ(std::u16string(tree->getEntryTitle(entry).chars16()), u"apple!");
}
