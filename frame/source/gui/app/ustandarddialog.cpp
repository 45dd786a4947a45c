/*
 * Wraps a content view in a modal window with OK and optional Cancel and Help buttons, runs it and
 * reports whether it was confirmed. The constructor places the content and fits the window around
 * it; button values then arrive in objectUpdated, which stores the result and closes. runWithView
 * and runTemplate are the entry points: the second builds its content from a GUI template and
 * applies the template's title, style, limits and background. Both end in runAndRelease, which
 * uses up the creator's reference.
 */
#include "gui/app/ustandarddialog.h"

#include "components/fmessage.h"
#include "gui/app/uschememetric.h"
#include "gui/controls/ucontrol.h"
#include "gui/descriptions/fframenodes.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ucolor.h"
#include "gui/values/fcontroller.h"
#include "gui/values/uvalue.h"
#include "gui/views/urowcolumn.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

// A given title wins even when it is empty; the content's own title is used only for null.
const char16* titleOf(UView* content, const char16* title) {
    if (title)
        return title;
    return content ? content->getTitle() : nullptr;
}

// The scheme's colour of the name: a table colour, else a skin colour.
bool schemeColor(UScheme* scheme, const char* name, UColor& out) {
    if (!scheme)
        return false;
    int32 index = UScheme::findColor(name);
    if (index >= 0) {
        out = scheme->getColor(index);
        return true;
    }
    return scheme->findSkinColor(name, out) == 1;
}

// The description service runs its templates as standard dialogs.
bool runTemplateDialog(const char* name, IController* controller, UIWizard* wizard) {
    return UStandardDialog::runTemplate(name, controller, 0, nullptr, wizard, nullptr, nullptr);
}

// Set during static initialisation, so that UIWizard can start a dialog through the pointer
// without depending on this class.
const bool dialogRunnerSet = [] {
    UIWizard::templateDialogRunner = &runTemplateDialog;
    return true;
}();

}  // namespace

UStandardDialog::UStandardDialog(UView* content, uint32 style, bool withCancel, const char16* title,
                                 const char* helpId, IController* controller)
    : UModalDialog(content ? URect(content->getFrame()) : URect(), style, titleOf(content, title)) {
    // The controller has to be set before the "hasOwnButtons" question below is put to it.
    if (controller)
        setController(controller);
    UScheme* scheme = getScheme();
    int32 m = schemeMetric(scheme, "margin", 8);
    int32 bh = schemeMetric(scheme, "buttonheight", 28);
    int32 bw = schemeMetric(scheme, "buttonwidth", 82);
    if (getStyle() & kSkinStyle) {
        m = 0;
        bh = 0;
    }
    if (content) {
        const Rect& f = content->getFrame();
        content->setFrame(URect(m, m, m + f.getWidth(), m + f.getHeight()), true);
        addView(content);
        content->setAttachFlags(kAttachAll);
    }
    IController* held = getController();
    if (held && held->testCondition(ConstString("hasOwnButtons"))) {
        sizeToFit(m, m);
    } else {
        // The extra height holds a gap, the button row and the bottom margin: with the fallback
        // sizes 2 * 8 + 28 = 44.
        sizeToFit(m, 2 * m + bh);
        bool withHelp = helpId && *helpId;
        int32 n = 1 + (withCancel ? 1 : 0) + (withHelp ? 1 : 0);
        // Room for n buttons with a margin on both sides of each: three buttons at the fallback
        // sizes need 4 * 8 + 3 * 82 = 278. Narrow content is widened to this before the buttons
        // are placed.
        int32 minimum = (n + 1) * m + n * bw;
        if (getWidth() < minimum) {
            URect widened(frame);
            widened.right = widened.left + minimum;
            setFrame(widened, false);
        }
        addStandardButtons(kOkTag, withCancel ? kCancelTag : kNoCancel, nullptr);
        if (withHelp)
            addHelpButton(helpId);
    }
    if (content)
        setIdentifier(content->getClassName());
    // The finished size becomes the minimum, so this must follow the fitting and widening.
    // runTemplate may replace it with the template's limits.
    setSizeLimits(URect(getWidth(), getHeight(), 0x7fffffff, 0x7fffffff));
}

UStandardDialog::UStandardDialog(const URect& frame, uint32 style, const char16* title, CopyTag)
    : UModalDialog(frame, style, title) {}

CmObject* UStandardDialog::clone() const {
    // The override scheme is put back after the construction, so cloning leaves the global setting
    // as it found it.
    UScheme* override = UScheme::overrideScheme;
    auto* copy = new UStandardDialog(frame, getStyle(), getTitle(), CopyTag());
    UScheme::overrideScheme = override;
    copyWindowFields(copy);
    copy->setDefaultButton(getDefaultButton());
    copy->result = result;
    return copy;
}

void UStandardDialog::objectUpdated(CmObject* changed, int32 message) {
    (void)message;
    if (!changed || !changed->isOfClass(UValue::kClassName, true))
        return;
    auto* value = static_cast<UValue*>(changed);
    // A button's value going back to 0 is not a press and must not close the dialog.
    if (value->getValue() <= 0)
        return;
    switch (value->getTag()) {
        case kOkTag: {
            if (IController* controller = getController()) {
                FMessage apply("modal apply");
                // The controller can refuse with -1, for example for an invalid entry; the dialog
                // then stays open and result is unchanged.
                if (controller->notify(apply) == -1)
                    return;
            }
            result = kOk;
            closeWindow();
            break;
        }
        case kCancelTag:
            requestClose();
            break;
        default:
            break;
    }
}

// The two messages only record the result; closing is left to the sender.
int32 UStandardDialog::handleMessage(FMessage& message) {
    if (message.isMessage("modal ok")) {
        result = kOk;
        return 1;
    }
    if (message.isMessage("modal cancel")) {
        result = kCancel;
        return 1;
    }
    return UModalDialog::handleMessage(message);
}

void UStandardDialog::attached(UView* parent) {
    UModalDialog::attached(parent);
    UControl* button = getDefaultButton();
    UView* row = button ? button->getParent() : nullptr;
    if (row && row->isOfClass(URowColumn::kClassName, true))
        row->sendViewToBack(button);
}

// --- Runners -----------------------------------------------------------------------------

int32 UStandardDialog::runAndRelease(UStandardDialog* dialog) {
    if (!(dialog->getWindowState() & kPlaced))
        dialog->centerOnScreen();
    if (!dialog->isOpen())
        dialog->open();
    // A modal run holds a reference of its own, dropped when the dialog
    // closes, only when there is a platform window to run; closing drops
    // the creator's otherwise. This one keeps the dialog until its result
    // is read.
    bool runHolds = dialog->getPlatformWindow() != nullptr;
    dialog->addReference();
    dialog->runModal();
    if (!(dialog->getWindowState() & kClosed))
        dialog->closeWindow();
    // Copied out first, since the drops below can destroy the dialog.
    int32 result = dialog->result;
    if (runHolds)
        dialog->dropReference();
    dialog->dropReference();
    return result;
}

bool UStandardDialog::runWithView(UView* content, uint32 style, bool withCancel,
                                  const char16* title, IController* controller) {
    auto* dialog = new UStandardDialog(content, style, withCancel, title, nullptr, controller);
    int32 result = runAndRelease(dialog);
    // Without a Cancel button there is nothing to decline, so the answer is true however the
    // dialog was closed.
    return !withCancel || result == kOk;
}

bool UStandardDialog::runTemplate(const char* name, IController* controller, uint32 style,
                                  const char16* title, UIWizard* wizard, const char* windowId,
                                  UScheme* scheme) {
    if (!wizard)
        wizard = UIWizard::currentWizard();
    if (!scheme)
        scheme = UScheme::dialogScheme;
    // Stays in force until the function returns, so it covers building the view, the dialog's
    // construction and the modal run.
    UScheme::OverrideScope override(scheme);
    if (!wizard || !name)
        return false;
    UView* view = wizard->createView(name, controller, nullptr);
    if (!view)
        return false;
    UScheme* windowScheme = UScheme::getCurrent(UScheme::mainScheme);
    if (auto* templateView = dynamic_cast<ITemplateView*>(view))
        templateView->setWindowOption(windowScheme);

    FTemplateNode* node = nullptr;
    if (UIDescription* description = wizard->peekDescription())
        if (FTagNode* found = description->findTemplate(name))
            if (found->getTagId() == FTagNode::kTemplate)
                node = static_cast<FTemplateNode*>(found);
    bool withCancel = false;
    String help;
    String ownTitle;
    if (title)
        ownTitle = String(title);
    // The caller's title goes before the template's, and the view's own title comes last. A style
    // of 0 means the template's style.
    if (node) {
        withCancel = (node->buttons & 2) != 0;
        help = node->help;
        if (ownTitle.isEmpty() && !node->title.isEmpty())
            ownTitle = node->title;
        if (style == 0)
            style = node->style;
    }
    if (ownTitle.isEmpty() && view->getTitle())
        ownTitle = String(view->getTitle());
    ownTitle.widen(0);
    help.narrow(0);

    auto* dialog = new UStandardDialog(view, style, withCancel, ownTitle.chars16(),
                                       help.isEmpty() ? nullptr : help.chars8(), controller);
    dialog->setScheme(windowScheme);
    // Replaces the content's class name, which the constructor used as the identifier.
    dialog->setIdentifier(windowId ? windowId : name);
    if (node) {
        const Rect& limits = node->sizelimit;
        // A rectangle of zeros means the template sets no limits, and the constructor's stay.
        if (limits.left || limits.top || limits.right || limits.bottom)
            dialog->setSizeLimits(URect(limits));
    }
    if (dialog->getStyle() & kSkinStyle) {
        UColor colour;
        if (schemeColor(dialog->getScheme(), "windowTransparency", colour))
            dialog->setBackgroundColor(UBrush(colour));
    }
    // Comes after the skin colour so that the template's own background wins. Its text is looked
    // up as a scheme colour first and then parsed as a colour; if both fail, a fixed colour is
    // used.
    if (node && !node->background.isEmpty()) {
        String text(node->background);
        text.narrow(0);
        UColor colour;
        UIDescription* description = wizard->peekDescription();
        if (!(description && description->findSchemeColor(text.chars8(), colour)) &&
            !UColor::fromText(text.chars8(), colour))
            colour = UColor(int32(7));
        dialog->setBackgroundColor(UBrush(colour));
    }
    int32 result = runAndRelease(dialog);
    return !withCancel || result == kOk;
}

}  // namespace Kestrovan
