/*
 * Edits a clone of the preset list and carries the result back on OK. The constructor fills the
 * list box from the clone, one row per preset, so a row number is also the index of its preset;
 * renaming and deleting rely on this and change the clone first, then the same row. Button presses
 * arrive in objectUpdated(), which picks the action by the tag of the value. Without a list there
 * is neither clone nor list box, so the private methods test for them.
 */
#include "gui/app/uorganizepresetsdialog.h"

#include "components/fpreset.h"
#include "containers/translatedstring.h"
#include "gui/app/uschememetric.h"
#include "gui/controls/ucontrol.h"
#include "gui/core/utranslator.h"
#include "gui/lists/ustringlist.h"
#include "gui/menus/upresetlistvalue.h"
#include "gui/views/uscheme.h"
#include "storage/ucommondialog.h"

namespace Kestrovan {

namespace {

TranslatedString dialogTitle{u"Organize Presets", nullptr};
TranslatedString renameTitle{u"Rename", nullptr};

[[maybe_unused]] constexpr uint32 kDialogStyle = 0x2000;  // read in the constructor only
// The list box: scroll style in the high word, matrix style in the low one.
constexpr int32 kListScrollStyle = 0x20, kListMatrixStyle = 0x12;

int32 metric(UScheme* scheme, const char* name) {
    return schemeMetric(scheme, name, 0);
}

}  // namespace

UOrganizePresetsDialog::UOrganizePresetsDialog(FPresetList* presetList, const char16* title)
    : UModalDialog(URect(0, 0, 180, 250), kDialogStyle,
                   title ? title : TranslatedString::get(dialogTitle)),
      list(presetList) {
    if (!list)
        return;
    workingCopy = list->clone();

    UScheme* scheme = getScheme();
    const int32 m = metric(scheme, "margin");
    const int32 bh = metric(scheme, "buttonheight");
    const int32 bw = metric(scheme, "buttonwidth");
    const int32 w = getWidth(), h = getHeight();

    // The room below the list box holds two rows of buttons. With h 250, m 10 and bh 20 the list
    // ends at 170, Delete and Rename take 180 to 200, and 50 remain for OK and Cancel.
    listBox = new UStringList(URect(m, m, w - m, h - 4 * m - 2 * bh), kListScrollStyle,
                              kListMatrixStyle, 0, TranslatedString::get(PresetTexts::presets));
    // A preset without a name still gets a row, an empty one; skipping it would shift the later
    // rows against their presets.
    for (int32 i = 0; i < workingCopy->countPresets(); i++) {
        const char16* name = workingCopy->getPresetName(i);
        listBox->addString(name ? name : u"");
    }
    addView(listBox);
    listBox->setAttachFlags(kAttachAll);

    URect button(w - m - bw, h - 3 * m - 2 * bh, w - m, h - 3 * m - bh);
    const struct {
        const char16* title;
        int32 tag;
    } buttons[] = {{TranslatedString::get(StandardTexts::deleteText), kDeleteTag},
                   {TranslatedString::get(renameTitle), kRenameTag}};
    for (const auto& each : buttons) {
        UView* made = scheme ? scheme->createControl(0, button, 0, nullptr, each.title) : nullptr;
        if (made) {
            if (made->isOfClass(UControl::kClassName, true))
                static_cast<UControl*>(made)->setValueTarget(this, each.tag);
            addView(made);
            made->setAttachFlags(kAttachRight);
        }
        // The row is filled from right to left, Delete first and Rename to its left.
        button.offset(-(bw + m), 0);
    }
    addStandardButtons(kOkTag, kCancelTag);
}

UOrganizePresetsDialog::~UOrganizePresetsDialog() {
    if (workingCopy)
        workingCopy->dropReference();
}

void UOrganizePresetsDialog::objectUpdated(CmObject* changed, int32 message) {
    // A value of 0, such as a button going back up, triggers no action here and is left to the
    // base class. Nonzero values with an unknown tag end in the default case and are not passed
    // on.
    if (!changed || !changed->isOfClass(UValue::kClassName, true) ||
        static_cast<UValue*>(changed)->getValue() == 0) {
        UModalDialog::objectUpdated(changed, message);
        return;
    }
    switch (static_cast<UValue*>(changed)->getTag()) {
        case kOkTag:
            copyBack();
            closeWindow();
            break;
        case kCancelTag:
            closeWindow();
            break;
        case kRenameTag:
            renameSelected();
            break;
        case kDeleteTag:
            deleteSelected();
            break;
        default:
            break;
    }
}

// Takes over the presets and the sublists; other properties of the list stay as they are.
void UOrganizePresetsDialog::copyBack() {
    if (!workingCopy || !list)
        return;
    // The working copy is a clone of the list and keeps its ID.
    list->getPresets() = workingCopy->getPresets();
    list->getSubLists() = workingCopy->getSubLists();
}

void UOrganizePresetsDialog::renameSelected() {
    if (!listBox || !workingCopy)
        return;
    // With several rows selected, the first one is renamed.
    const int32 row = listBox->getFirstSelectedRow();
    if (row < 0)
        return;
    String name;
    if (CommonDialogGlobals::runInputDialog(TranslatedString::get(PresetTexts::nameDialogTitle),
                                            TranslatedString::get(PresetTexts::namePrompt),
                                            listBox->getString(row).chars16(), name, false) == 0)
        return;
    if (workingCopy->renamePreset(row, name.chars16()))
        listBox->setString(row, name.chars16());
}

void UOrganizePresetsDialog::deleteSelected() {
    if (!listBox || !workingCopy)
        return;
    // Runs backwards so that a removal does not move rows still to be visited. With rows 1 and 3
    // selected, 3 goes first and 1 keeps its number; forwards, row 3 would have become row 2.
    for (int32 row = listBox->getCount() - 1; row >= 0; row--)
        if (listBox->isRowSelected(row) && workingCopy->removePreset(row))
            listBox->removeString(row);
}

}  // namespace Kestrovan
