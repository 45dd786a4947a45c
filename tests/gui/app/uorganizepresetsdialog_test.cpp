// The organize presets dialog: its layout, renames and deletions on the
// working copy, rows that change only with the working copy, "OK" copying
// back and "Cancel" leaving the list as it was.
#include "gui/app/uorganizepresetsdialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fpreset.h"
#include "containers/iptr.h"
#include "dialogfixture.h"
#include "gui/controls/ucontrol.h"
#include "gui/lists/ustringlist.h"
#include "gui/values/uvalue.h"
#include "support/scripteddialogs.h"

using namespace Kestrovan;
using KestrovanTest::ScriptedDialogs;

namespace {

// Drives the organize dialog over a list of five presets and one sub list, pressing its buttons
// through their values. open() makes the dialog, select() marks rows, press() works a button that
// leaves the dialog open, and pressClosing() one that closes it. What is shown is read with
// rowsOf() and what is stored with namesOf(), so the two can be compared after each step. New
// names come from the scripted dialogs, which also record the question asked.
std::vector<std::u16string> namesOf(FPresetList& list) {
    std::vector<std::u16string> names;
    for (int32 i = 0; i < list.countPresets(); i++) names.push_back(list.getPresetName(i));
    return names;
}

// The texts are copied, so a result taken before a press keeps the old rows.
std::vector<std::u16string> rowsOf(UStringList* rows) {
    std::vector<std::u16string> texts;
    for (int32 i = 0; i < rows->getCount(); i++) texts.push_back(rows->getString(i).chars16());
    return texts;
}

class OrganizePresetsTest : public KestrovanTest::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        for (const char16* name : {u"Zero", u"One", u"Two", u"Three", u"Four"})
            list->addPreset(new CmObject, name, true, -1);
        // The sub list is no preset and gets no row; it is there to show that OK neither loses nor
        // doubles sub lists.
        list->addSubList(u"Folder");
    }
    // reset() lets go of a dialog still held from before. The returned pointer is borrowed and
    // ends with the dialog member's reference.
    UOrganizePresetsDialog* open() {
        dialog.reset(new UOrganizePresetsDialog(list.get(), nullptr));
        return dialog.get();
    }
    // A failed assertion here leaves this helper, not the test that called it.
    void press(int32 tag) {
        UControl* button = UModalDialog::findControlByTag(dialog.get(), tag);
        ASSERT_TRUE(button) << tag;
        // OK and Cancel close the dialog, which lets its buttons go.
        Held<UValue> value(button->getValue());
        // The holder drops a reference at the end of the scope, so one is added for it to drop.
        value->addReference();
        value->setValueAndPerform(1);
        // Back to 0, so that the next press is a change from 0 to 1 again.
        value->setValue(0);
    }
    // OK and Cancel close the dialog, which gives up its own reference.
    void pressClosing(int32 tag) {
        // The press comes first because it finds the button through the holder. The holder is then
        // emptied without dropping, since the dialog has already given up that reference.
        press(tag);
        (void)dialog.release();
    }
    // Replaces the selection: earlier rows are cleared first, so just the given zero-based rows
    // are selected.
    void select(std::vector<int32> rows) {
        UStringList* box = dialog->getListBox();
        box->deselectAll();
        for (int32 row : rows) box->UMatrixView::selectRow(row);
    }

    ScriptedDialogs dialogs;
    Held<FPresetList> list{new FPresetList(u"Mine")};
    // Declared after the list, so it is destroyed before it.
    Held<UOrganizePresetsDialog> dialog;
};

TEST_F(OrganizePresetsTest, ListsTheWorkingCopysPresetsAboveItsButtons) {
    UOrganizePresetsDialog* organizer = open();
    EXPECT_EQ(std::u16string(organizer->getTitle()), u"Organize Presets");
    ASSERT_TRUE(organizer->getWorkingCopy());
    EXPECT_NE(organizer->getWorkingCopy(), list.get());
    UStringList* box = organizer->getListBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(rowsOf(box), namesOf(*list));
    EXPECT_EQ(box->getAttachFlags(), uint32(UView::kAttachAll));

    // For a margin of 10, buttons of 80 by 20 and a dialog of 300 by 200, the box runs from 10,10
    // to 290,120. Delete then spans 210 to 290 across and 130 to 150 down, and Rename 120 to 200
    // on the same row.
    const int32 m = metric("margin"), bh = metric("buttonheight"), bw = metric("buttonwidth");
    const int32 w = organizer->getWidth(), h = organizer->getHeight();
    EXPECT_EQ(box->getFrame(), URect(m, m, w - m, h - 4 * m - 2 * bh));
    UControl* remove =
        UModalDialog::findControlByTag(organizer, UOrganizePresetsDialog::kDeleteTag);
    UControl* rename =
        UModalDialog::findControlByTag(organizer, UOrganizePresetsDialog::kRenameTag);
    ASSERT_TRUE(remove && rename);
    EXPECT_EQ(std::u16string(remove->getTitle()), u"Delete");
    EXPECT_EQ(std::u16string(rename->getTitle()), u"Rename");
    EXPECT_EQ(remove->getFrame(), URect(w - m - bw, h - 3 * m - 2 * bh, w - m, h - 3 * m - bh));
    EXPECT_EQ(rename->getFrame(),
              URect(w - 2 * m - 2 * bw, h - 3 * m - 2 * bh, w - 2 * m - bw, h - 3 * m - bh));
    EXPECT_TRUE(UModalDialog::findControlByTag(organizer, UOrganizePresetsDialog::kOkTag));
    EXPECT_TRUE(UModalDialog::findControlByTag(organizer, UOrganizePresetsDialog::kCancelTag));

    // Without a list the dialog can still be made and takes the given title, but has neither a
    // list box nor a working copy.
    Held<UOrganizePresetsDialog> empty(new UOrganizePresetsDialog(nullptr, u"Nothing"));
    EXPECT_EQ(std::u16string(empty->getTitle()), u"Nothing");
    EXPECT_EQ(empty->getListBox(), nullptr);
    EXPECT_EQ(empty->getWorkingCopy(), nullptr);
}

TEST_F(OrganizePresetsTest, DeleteRemovesSelectedRowsFromTheEnd) {
    open();
    // Removing row 1 first would move "Three" up to row 2 and leave "Four" at row 3, so going
    // upwards would delete the wrong preset.
    select({1, 3});
    press(UOrganizePresetsDialog::kDeleteTag);
    EXPECT_EQ(rowsOf(dialog->getListBox()),
              (std::vector<std::u16string>{u"Zero", u"Two", u"Four"}));
    EXPECT_EQ(namesOf(*dialog->getWorkingCopy()),
              (std::vector<std::u16string>{u"Zero", u"Two", u"Four"}));
    EXPECT_EQ(list->countPresets(), 5);
}

TEST_F(OrganizePresetsTest, RenameTakesTheDialogsNameEvenATakenOne) {
    open();
    // With no row selected the button asks nothing.
    press(UOrganizePresetsDialog::kRenameTag);
    EXPECT_TRUE(dialogs.questions.empty());
    select({2});
    // Preset 1 already has this name; the rename is expected to go through without making it
    // unique.
    dialogs.names = {u"One"};
    press(UOrganizePresetsDialog::kRenameTag);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].title, u"Type In Preset Name");
    EXPECT_EQ(dialogs.questions[0].prompt, u"Name");
    EXPECT_EQ(dialogs.questions[0].initial, u"Two");
    EXPECT_EQ(dialog->getListBox()->getString(2).chars16(), std::u16string(u"One"));
    EXPECT_EQ(std::u16string(dialog->getWorkingCopy()->getPresetName(2)), u"One");
    dialogs.names = {ScriptedDialogs::cancelName()};
    press(UOrganizePresetsDialog::kRenameTag);
    EXPECT_EQ(std::u16string(dialog->getWorkingCopy()->getPresetName(2)), u"One");
}

TEST_F(OrganizePresetsTest, ReadOnlyPresetsKeepTheirRows) {
    // Inserted at index 1 before the dialog copies the list, which gives Zero, Fixed, One, Two,
    // Three, Four. The false makes the preset read-only.
    list->addPreset(new CmObject, u"Fixed", false, 1);
    open();
    select({1});
    dialogs.names = {u"Changed"};
    press(UOrganizePresetsDialog::kRenameTag);
    EXPECT_EQ(dialog->getListBox()->getString(1).chars16(), std::u16string(u"Fixed"));
    // Rows 0 to 2 are Zero, Fixed and One; Fixed refuses, so its row has to stay while its
    // neighbours go.
    select({0, 1, 2});
    press(UOrganizePresetsDialog::kDeleteTag);
    EXPECT_EQ(rowsOf(dialog->getListBox()), namesOf(*dialog->getWorkingCopy()));
    EXPECT_EQ(namesOf(*dialog->getWorkingCopy()),
              (std::vector<std::u16string>{u"Fixed", u"Two", u"Three", u"Four"}));
    // A later delete by row still takes the preset of that row.
    select({1});
    press(UOrganizePresetsDialog::kDeleteTag);
    EXPECT_EQ(namesOf(*dialog->getWorkingCopy()),
              (std::vector<std::u16string>{u"Fixed", u"Three", u"Four"}));
}

TEST_F(OrganizePresetsTest, OkCopiesBackAndCancelLeavesTheList) {
    open();
    select({0});
    press(UOrganizePresetsDialog::kDeleteTag);
    pressClosing(UOrganizePresetsDialog::kCancelTag);
    EXPECT_EQ(list->countPresets(), 5);

    // A new dialog starts from the list itself, so the deletion cancelled above must not show up
    // here.
    open();
    pressClosing(UOrganizePresetsDialog::kOkTag);
    EXPECT_EQ(namesOf(*list),
              (std::vector<std::u16string>{u"Zero", u"One", u"Two", u"Three", u"Four"}));
    EXPECT_EQ(list->countSubLists(), 1);

    open();
    // Renamed at row 4, the preset moves to index 3 once row 0 is deleted, and must carry its new
    // name along.
    select({4});
    dialogs.names = {u"Vier"};
    press(UOrganizePresetsDialog::kRenameTag);
    select({0});
    press(UOrganizePresetsDialog::kDeleteTag);
    pressClosing(UOrganizePresetsDialog::kOkTag);
    EXPECT_EQ(namesOf(*list), (std::vector<std::u16string>{u"One", u"Two", u"Three", u"Vier"}));
    EXPECT_EQ(list->countSubLists(), 1);
    // OK changes the contents of the caller's list, which keeps its own ID.
    EXPECT_EQ(list->getID().chars16(), std::u16string(u"Mine"));
}

}  // namespace
