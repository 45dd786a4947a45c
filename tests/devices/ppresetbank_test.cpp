/*
 * Checks preset banks in two settings. Fixed banks in memory, nested as a small tree, show how one
 * global numbering runs through nested banks and how a node's preset choice follows recalls,
 * insertions and removals. Host banks, run under a fixture with temporary folders, keep presets as
 * files and sub-banks as folders, so their results are read both from the bank and from the disk.
 * The preset pool and the messenger are shared instances, which is why the fixture empties them
 * around its tests. The last cases cover the stored form of a bank, its version limit and the
 * cloning of a preset.
 */
#include "devices/ppresetbank.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessenger.h"
#include "components/fpresetpool.h"
#include "containers/cmarray.h"
#include "containers/fmemorystream.h"
#include "devicenodefixture.h"
#include "devices/fattribpreset.h"
#include "devices/ppresetchoicevalue.h"
#include "storage/fnewarchive.h"
#include "support/applicationfolders.h"
#include "support/stringtext.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using KestrovanTest::FixedBank;
using KestrovanTest::ParamNode;

namespace {

// A top bank with A0, A1 and two sub-banks: B0, B1, B2 and C0.
struct BankTree {
    // The link between two banks has two halves: the constructor argument tells the sub-bank its
    // parent, and addChild enters it in the parent's list. Only the top bank sits in a holder; the
    // sub-banks are plain pointers for use while the tree lives.
    BankTree() : top(new FixedBank({u"A0", u"A1"})) {
        first = new FixedBank({u"B0", u"B1", u"B2"}, top.get());
        second = new FixedBank({u"C0"}, top.get());
        top->addChild(first);
        top->addChild(second);
    }
    Held<FixedBank> top;
    FixedBank* first;
    FixedBank* second;
};

}  // namespace

// --- Global numbering ---------------------------------------------------------------

TEST(PPresetBank, GlobalIndexesRunDepthFirst) {
    BankTree tree;
    EXPECT_EQ(tree.top->totalPresetCount(), 6);
    // An offset counts the presets that come before a bank: none for the top, its 2 for the first
    // sub-bank, and 2 + 3 = 5 for the second.
    EXPECT_EQ(tree.top->presetIndexOffset(), 0);
    EXPECT_EQ(tree.first->presetIndexOffset(), 2);
    EXPECT_EQ(tree.second->presetIndexOffset(), 5);
    // Local 1 plus the offset 2 gives 3. Local 3 is one past B2, so the answer is -1 and not 5,
    // which would be C0's index.
    EXPECT_EQ(tree.first->globalIndexOf(1), 3);
    EXPECT_EQ(tree.first->globalIndexOf(3), -1);

    struct Case {
        int32 global;
        PPresetBank* bank;
        int32 local;
    };
    // The indexes sit on the borders between banks: 1 and 2 part the top from the first sub-bank,
    // 4 and 5 the first from the second. With six presets, 6 is the first index that belongs to no
    // bank.
    const Case cases[] = {{0, tree.top.get(), 0},  {1, tree.top.get(), 1}, {2, tree.first, 0},
                          {4, tree.first, 2},      {5, tree.second, 0},   {6, nullptr, 0},
                          {100, nullptr, 0}};
    for (const Case& c : cases) {
        // No case expects -9, so the check below also shows that the local index is set to 0 when
        // no bank is found.
        int32 local = -9;
        EXPECT_EQ(tree.top->findBankForGlobalIndex(c.global, &local), c.bank) << c.global;
        EXPECT_EQ(local, c.local) << c.global;
    }
}

TEST(PPresetBank, RecallMovesTheNodesChoiceAndTheChoiceFollowsShifts) {
    BankTree tree;
    Held<ParamNode> node(new ParamNode("Synth", tree.top.get()));
    // A recall of -1 succeeds as a request for nothing and leaves the node without a "preset"
    // value. A host bank answers false to the same index.
    EXPECT_TRUE(tree.first->recallPreset(-1, node.get()));
    EXPECT_EQ(node->findValue("preset"), nullptr) << "the node is not touched";

    EXPECT_TRUE(tree.first->recallPreset(2, node.get()));
    UValue* choice = node->findValue("preset");
    ASSERT_NE(choice, nullptr);
    // The choice holds the global index: B2 is local 2, plus the offset 2 gives 4. Its maximum is
    // the last global index, 6 - 1 = 5.
    EXPECT_EQ(choice->getValue(), 4);
    EXPECT_EQ(choice->getMax(), 5);
    String name;
    choice->toString(name);
    EXPECT_EQ(text16Of(name), u"B2");

    // Inserted before it, removed before it, removed with it.
    tree.first->names.insert(tree.first->names.begin(), u"New");
    // The position is global: 2 is where "New" went in, although the call is made on the other
    // sub-bank. The choice was at 4, behind that point, so it moves to 5 and still means B2.
    tree.second->notifyPresetsShifted(2, 1);
    EXPECT_EQ(choice->getValue(), 5);
    // The shift is only in force during the notification and reads 0 again afterwards.
    EXPECT_EQ(tree.top->getShiftDelta(), 0);
    // Two presets fewer from index 0 on, both before the choice: 5 - 2 = 3.
    tree.top->notifyPresetsShifted(0, -2);
    EXPECT_EQ(choice->getValue(), 3);
    tree.top->current = 1;
    // Three presets from index 2 on are 2, 3 and 4, so the chosen one at 3 goes too. Plain
    // subtraction would give 0; the result is 1, the current index set on the top bank just
    // before.
    tree.top->notifyPresetsShifted(2, -3);
    EXPECT_EQ(choice->getValue(), 1);
}

TEST(PPresetBank, AUserChoiceRecallsThePresetFromItsBank) {
    BankTree tree;
    Held<ParamNode> node(new ParamNode("Synth", tree.top.get()));
    UValue* choice = node->getPresetChoice();
    ASSERT_NE(choice, nullptr);
    // Index 5 is C0, which lies in a sub-bank, so the value has to take global indexes beyond the
    // top bank's own two presets.
    choice->setValueAndPerform(5);
    EXPECT_EQ(choice->getValue(), 5);
    EXPECT_TRUE(node->testCondition("HasPresetValue"));
}

// --- Host presets --------------------------------------------------------------------

namespace {

class PHostPresetsTest : public KestrovanTest::ApplicationFolders {
protected:
    void SetUp() override {
        ApplicationFolders::SetUp();
        // The pool outlives a single test. Several tests use the same bank ID "Synth", so lists
        // left from one could answer for the folder of the next.
        FPresetPool::instance()->getFileLists().removeAll();
    }
    void TearDown() override {
        FPresetPool::instance()->getFileLists().removeAll();
        // Pending messages are delivered before the folders are taken down, so none is left for
        // the next test. The loop asks again after each delivery and so also covers messages
        // posted meanwhile.
        while (FMessenger::instance()->hasPosted(nullptr, nullptr))
            FMessenger::instance()->dispatchPosted();
        ApplicationFolders::TearDown();
    }
    std::string presets(const std::string& relative) { return "prefs/Presets/" + relative; }
};

}  // namespace

TEST_F(PHostPresetsTest, StoreFindRecallAndRemove) {
    Held<PHostPresets> bank(new PHostPresets("Synth Presets", 3, u"Synth"));
    Held<ParamNode> node(new ParamNode("Synth", bank.get()));
    node->first.setValue(100);
    node->second.setValue(53);
    EXPECT_TRUE(bank->storePreset(node.get(), u"Warm"));
    ASSERT_EQ(bank->countPresets(), 1);
    // The path is made of the bank ID as folder and the preset name as file.
    EXPECT_TRUE(temporary.exists(presets("Synth/Warm.xml")));
    EXPECT_EQ(std::u16string(bank->getPresetName(0)), u"Warm");
    std::string stored = temporary.read(presets("Synth/Warm.xml"));

    // The same name again stores nothing and keeps the file.
    node->first.setValue(1);
    // The node now holds 1 where the file has 100, so an overwrite would change the text compared
    // below. The call returns true all the same.
    EXPECT_TRUE(bank->storePreset(node.get(), u"Warm"));
    EXPECT_EQ(bank->countPresets(), 1);
    EXPECT_EQ(temporary.read(presets("Synth/Warm.xml")), stored);

    // Found by content: the same state, not a changed one.
    Held<FAttribPreset> changed(static_cast<FAttribPreset*>(bank->createPresetData(node.get())));
    EXPECT_EQ(bank->findPreset(changed.get()), -1);
    node->first.setValue(100);
    // A snapshot keeps the state of the moment it was made, so setting the node back to 100 needs
    // a new one to compare.
    Held<FAttribPreset> same(static_cast<FAttribPreset*>(bank->createPresetData(node.get())));
    EXPECT_EQ(bank->findPreset(same.get()), 0);
    EXPECT_EQ(std::u16string(bank->getNameOfPresetData(same.get())), u"Warm");

    // Both values are cleared so that what is read after the recall can only come from the preset.
    node->first.setValue(0);
    node->second.setValue(0);
    // With one preset stored, 0 is the only valid index; -1, 1 and a missing node are refused.
    EXPECT_FALSE(bank->recallPreset(-1, node.get()));
    EXPECT_FALSE(bank->recallPreset(0, nullptr));
    EXPECT_FALSE(bank->recallPreset(1, node.get()));
    EXPECT_TRUE(bank->recallPreset(0, node.get()));
    EXPECT_EQ(node->first.getValue(), 100);
    EXPECT_EQ(node->second.getValue(), 52);
    EXPECT_EQ(node->findValue("preset")->getValue(), 0);

    // Removing deletes the preset's own file only.
    ASSERT_TRUE(temporary.write(presets("Synth/Other.txt"), "kept"));
    // Presets are handed over as data, not as indexes. This object was made from the node, so the
    // bank has to match it to its own entry.
    CmArray doomed(0, 10);
    doomed.add(same.get());
    EXPECT_TRUE(bank->removePresets(&doomed));
    EXPECT_EQ(bank->countPresets(), 0);
    EXPECT_FALSE(temporary.exists(presets("Synth/Warm.xml")));
    EXPECT_TRUE(temporary.exists(presets("Synth/Other.txt")));
    EXPECT_FALSE(bank->removePreset(0));
}

TEST_F(PHostPresetsTest, SubBanksAreFoldersInsideTheBanksFolder) {
    Held<ParamNode> node(new ParamNode("Synth"));
    {
        Held<PHostPresets> bank(new PHostPresets("Synth Presets", 0, u"Synth"));
        EXPECT_TRUE(bank->storePreset(node.get(), u"Init"));
        // A sub-bank's name becomes a folder name, so path separators, the parent folder, an empty
        // name and a leading dot are refused.
        for (const char16* name : {u"../Outside", u"a/b", u"..", u"", u".hidden"})
            EXPECT_EQ(bank->createSubBank(name), nullptr) << std::u16string(name).size();
        PPresetBank* drums = bank->createSubBank(u"Drums");
        ASSERT_NE(drums, nullptr);
        EXPECT_EQ(drums->getParent(), bank.get());
        EXPECT_EQ(text16Of(drums->getBankName()), u"Drums");
        EXPECT_TRUE(drums->storePreset(node.get(), u"Kick"));
        EXPECT_TRUE(temporary.exists(presets("Synth/Drums/Kick.xml")));
        EXPECT_FALSE(temporary.exists("prefs/Outside"));
    }
    // A bank read back mirrors the folders: Init, then Drums' Kick.
    Held<PHostPresets> again(new PHostPresets);
    Held<FAttributes> tree(new FAttributes);
    // The ID is all that the new bank is given; its presets and sub-banks have to come from the
    // folder of that name.
    tree->setString16("Bank ID", u"Synth", true);
    ASSERT_TRUE(again->loadAttributes(*tree));
    ASSERT_EQ(again->countSubBanks(), 1);
    EXPECT_EQ(again->totalPresetCount(), 2);
    int32 local = -1;
    PPresetBank* holder = again->findBankForGlobalIndex(1, &local);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(std::u16string(holder->getPresetName(local)), u"Kick");
}

TEST_F(PHostPresetsTest, AStoredBankIdLeavesThePresetsFolderNever) {
    // The third step of "a/../../b" shows why looking at the start is not enough: one folder down,
    // two up, it ends beside the presets folder.
    for (const char16* id : {u"../Outside", u"a/../../b", u"..", u"/tmp"}) {
        Held<PHostPresets> bank(new PHostPresets);
        Held<FAttributes> tree(new FAttributes);
        tree->setString16("Bank ID", id, true);
        // Loading succeeds even with such an ID. The bank then acts as an empty one that refuses
        // to recall, store or create a sub-bank.
        EXPECT_TRUE(bank->loadAttributes(*tree));
        Held<ParamNode> node(new ParamNode("Synth"));
        EXPECT_EQ(bank->countPresets(), 0);
        EXPECT_FALSE(bank->recallPreset(0, node.get()));
        EXPECT_FALSE(bank->storePreset(node.get(), u"Escaped"));
        EXPECT_EQ(bank->createSubBank(u"Sub"), nullptr);
    }
    EXPECT_FALSE(temporary.exists("prefs/Outside"));
    EXPECT_FALSE(temporary.exists("Outside"));
}

TEST_F(PHostPresetsTest, StoredFormsAndVersions) {
    Held<PHostPresets> bank(new PHostPresets("Bank", -2, u"Kits"));
    Held<FAttributes> tree(new FAttributes);
    ASSERT_TRUE(bank->saveAttributes(*tree));
    EXPECT_FALSE(tree->contains("Children"));
    EXPECT_EQ(tree->getIntValue("Storage Type"), -2);
    Held<PHostPresets> fromTree(new PHostPresets);
    ASSERT_TRUE(fromTree->loadAttributes(*tree));
    EXPECT_EQ(text16Of(fromTree->getBankName()), u"Bank");
    EXPECT_EQ(fromTree->getStorageType(), -2);
    EXPECT_STREQ(fromTree->getBankID(), "Kits");

    struct Case {
        uint32 version;
        bool loads;
    };
    // 100 is the highest version accepted and 101 the first refused. 0x80000000 would be negative
    // as a signed number and pass a plain upper limit, so it checks that the comparison is
    // unsigned.
    for (Case c : {Case{0, true}, Case{100, true}, Case{101, false}, Case{0x80000000u, false}}) {
        FMemoryStream stream;
        {
            FNewArchive writer(&stream, FArchive::kWriting);
            ASSERT_TRUE(bank->save(writer));
        }
        stream.rewind();
        // The version is the first 32-bit number in the stream, so rewinding and writing one
        // integer replaces it and leaves the rest. The second rewind puts the reader at the start.
        stream.writeInt32(static_cast<int32>(c.version));
        stream.rewind();
        Held<PHostPresets> read(new PHostPresets);
        FNewArchive reader(&stream, FArchive::kReading);
        EXPECT_EQ(read->load(reader), c.loads) << c.version;
        // A refused load leaves the bank as constructed, with type 0 and an empty name, and not
        // half filled.
        EXPECT_EQ(read->getStorageType(), c.loads ? -2 : 0) << c.version;
        EXPECT_EQ(text16Of(read->getBankName()), c.loads ? u"Bank" : u"") << c.version;
    }
}

TEST(FAttribPreset, ACloneIsDeep) {
    Held<FAttribPreset> preset(new FAttribPreset);
    auto* sub = new FAttributes;
    sub->setInt64("Value", 1);
    preset->appendSubAttributes("SubSnapshots", sub);
    Held<FAttribPreset> copy(preset->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isOfClass(FAttribPreset::kClassName, false));
    // The original changes after the cloning. If both shared the sub-attributes, the copy would
    // read 2 below instead of 1.
    sub->setInt64("Value", 2);
    Held<FAttributes> copied(copy->getNextSubAttributes("SubSnapshots"));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getIntValue("Value"), 1);
}
