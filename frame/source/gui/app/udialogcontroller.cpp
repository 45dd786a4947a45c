/*
 * Runs a named GUI template as a modal dialog and keeps a pointer to that dialog while it is up.
 * runDialog builds the view with this controller attached, wraps and sizes it, adds the buttons
 * the template node asks for and blocks in the modal loop; meanwhile closeDialog can end the run
 * through the stored pointer. The controller must outlive the run, since runDialog writes to its
 * own member after the loop returns.
 */
#include "gui/app/udialogcontroller.h"

#include <algorithm>

#include "gui/app/umodaldialog.h"
#include "gui/descriptions/fframenodes.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

int32 metricOf(UScheme* scheme, int32 index, int32 fallback) {
    return scheme ? scheme->getMetric(index) : fallback;
}

}  // namespace

UDialogController::UDialogController(const char* templateName, UScheme* windowScheme)
    : templateName(templateName), windowScheme(windowScheme) {}

// The copy shares the dialog pointer without taking a reference, so it does not keep the dialog
// alive.
FController* UDialogController::clone() const {
    auto* copy = new UDialogController(templateName, windowScheme);
    copy->dialog = dialog;
    return copy;
}

// Goes through the virtual lookupValue, so a derived class that overrides only that hook is also
// answered here.
UValue* UDialogController::getValue(const char* name) {
    return lookupValue(name, 0);
}

UValue* UDialogController::lookupValue(const char*, int32) {
    return nullptr;
}

void UDialogController::closeDialog() {
    if (dialog)
        dialog->closeWindow();
}

int32 UDialogController::getDefaultButtonTag() {
    return 1;
}

FTagNode* UDialogController::findTemplate() {
    UIWizard* wizard = UIWizard::currentWizard();
    UIDescription* description = wizard ? wizard->peekDescription() : nullptr;
    return description && templateName ? description->findTemplate(templateName) : nullptr;
}

UControl* UDialogController::findControlByTag(UView* view, int32 tag) {
    return UModalDialog::findControlByTag(view, tag);
}

void UDialogController::runDialog(uint32 style, const char16* title, const char16* windowName) {
    if (!templateName) {
        dialog = nullptr;
        return;
    }
    // Lives until the function returns, so the view and the dialog are both made under the dialog
    // scheme.
    UScheme::OverrideScope override(UScheme::dialogScheme);
    UIWizard* wizard = UIWizard::currentWizard();
    UView* view = wizard ? wizard->createView(templateName, this, nullptr) : nullptr;
    FTemplateNode* node = nullptr;
    // The tag id is checked before the cast; without a template node there is no title from the
    // template and no standard button.
    if (FTagNode* found = findTemplate(); found && found->getTagId() == FTagNode::kTemplate)
        node = static_cast<FTemplateNode*>(found);
    if (view)
        if (auto* templateView = dynamic_cast<ITemplateView*>(view))
            templateView->setWindowOption(windowScheme);

    String ownTitle;
    if (title && *title)
        ownTitle = String(title);
    else if (node && !node->title.isEmpty())
        ownTitle = node->title;
    else
        ownTitle = String(templateName);
    ownTitle.widen(0);

    dialog = new UModalDialog(URect(), style, ownTitle.chars16());
    String identifier(windowName && *windowName ? String(windowName) : String(templateName));
    identifier.narrow(0);
    dialog->setIdentifier(identifier.chars8());
    dialog->setController(this);

    UScheme* scheme = dialog->getScheme();
    int32 m = metricOf(scheme, 0, 8);
    if (view) {
        dialog->addView(view);
        dialog->sizeToFit(m, m);
        view->setAttachFlags(UView::kAttachAll);
        if (style & UWindow::kSizable)
            dialog->setSizeLimits(URect(view->getWidth(), view->getHeight(), 0, 0));
        bool withOk = false;
        bool standardButtons = false;
        if (node) {
            withOk = (node->buttons & 1) != 0;
            bool withCancel = (node->buttons & 2) != 0;
            bool withHelp = !node->help.isEmpty();
            int32 n = (withOk ? 1 : 0) + (withCancel ? 1 : 0) + (withHelp ? 1 : 0);
            if (n > 0) {
                int32 bh = metricOf(scheme, 1, 28), bw = metricOf(scheme, 2, 82);
                URect grown(dialog->getFrame());
                // Leaves a margin around each of the n buttons: with the fallback metrics and two
                // buttons, 2 * 82 + 3 * 8 = 188 wide. The height grows by 2 * 8 + 28 = 44.
                grown.right = grown.left + std::max(grown.getWidth(), n * bw + (n + 1) * m);
                grown.bottom += 2 * m + bh;
                dialog->setFrame(grown, false);
            }
            if (withOk) {
                dialog->addStandardButtons(1, withCancel ? -1 : -2);
                standardButtons = true;
            }
            if (withHelp) {
                String help(node->help);
                help.narrow(0);
                dialog->addHelpButton(help.chars8());
            }
        }
        int32 tag = getDefaultButtonTag();
        // A standard OK button with tag 1 needs no lookup, and a negative tag asks for no default;
        // another tag, say 5, is looked up in the template's view.
        if (!(standardButtons && tag == 1) && tag >= 0)
            if (UControl* control = findControlByTag(view, tag))
                dialog->setDefaultButton(control);
    }
    dialog->centerOnScreen();
    // As the standard dialog's runner: a run holds a reference of its own
    // only with a platform window; this one keeps the dialog until the end.
    UModalDialog* running = dialog;
    running->open();
    // Read between open and the modal loop, as it decides below whether the run's own reference
    // has to be dropped.
    bool runHolds = running->getPlatformWindow() != nullptr;
    running->addReference();
    running->runModal();
    if (!(running->getWindowState() & UWindow::kClosed))
        running->closeWindow();
    if (runHolds)
        running->dropReference();
    // Cleared before the last reference goes, so closeDialog and getDialog cannot reach the dialog
    // once it is released.
    dialog = nullptr;
    running->dropReference();
}

}  // namespace Kestrovan
