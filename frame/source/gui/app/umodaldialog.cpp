/*
 * Provides the shared behaviour of modal dialogs: default button, keys, shortcut letters and the
 * standard button row. open() first settles the default button and then the letters, before the
 * window itself opens; onKeyDown() later matches keys against both. Buttons act through their
 * values: a key sets the value to its maximum and performs it, and the value's target hears of it.
 * defaultButton holds one counted reference, and focus messages move only the default look between
 * buttons, leaving defaultButton as it is. runToEnd() covers opening, the modal loop and closing.
 */
#include "gui/app/umodaldialog.h"

#include "base/bitset.h"
#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/cmdlinkedlist.h"
#include "containers/translatedstring.h"
#include "gui/app/uonlinehelp.h"
#include "gui/app/uschememetric.h"
#include "gui/controls/ucontrol.h"
#include "gui/core/ulanguage.h"
#include "gui/core/utranslator.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/values/fcontroller.h"
#include "gui/values/uvalue.h"
#include "gui/views/ualignview.h"
#include "gui/views/urowcolumn.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

TranslatedString okText{u"OK", nullptr};
TranslatedString cancelText{u"Cancel", nullptr};

UControl* asControl(CmObject* object) {
    return object && object->isOfClass(UControl::kClassName, true) ? static_cast<UControl*>(object)
                                                                   : nullptr;
}

// The builder runs its modal dialogs in these.
UWindow* makeModalDialog(const URect& frame, uint32 style, const char16* title) {
    return new UModalDialog(frame, style, title);
}

// Its constructor runs during static initialisation and installs the maker, so the builder creates
// these dialogs through a function pointer.
struct RegisterMaker {
    RegisterMaker() { UIWizard::modalDialogMaker = makeModalDialog; }
} registerMaker;

}  // namespace

const char16* UModalDialog::getOkText() {
    return TranslatedString::get(okText);
}

bool UCanDefaultFilter::accept(CmObject* object) {
    UControl* control = asControl(object);
    return control && control->isDefaultControlCandidate();
}

bool UStdDefaultControlFilter::accept(CmObject* object) {
    UControl* control = asControl(object);
    return control && control->isDefaultControl();
}

// --- Construction ------------------------------------------------------------------------

UModalDialog::UModalDialog(const URect& frame, uint32 style, const char16* title)
    : UWindow(frame, "", style | kDialogStyle | kFocusNavigation) {
    if (title)
        UWindow::setTitle(title);
    UScheme::overrideScheme = getScheme();
    centerOnScreen();
}

UModalDialog::~UModalDialog() {
    if (defaultButton)
        defaultButton->dropReference();
    defaultButton = nullptr;
    // Messages still waiting would otherwise be delivered to a destroyed dialog.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(static_cast<CmObject*>(this));
}

CmObject* UModalDialog::clone() const {
    // The constructor replaces the global override scheme, so it is saved and put back: making a
    // copy must not change the scheme for views built next.
    UScheme* override = UScheme::overrideScheme;
    auto* copy = new UModalDialog(frame, getStyle(), getTitle());
    UScheme::overrideScheme = override;
    copyWindowFields(copy);
    // Assigned directly, as setDefaultButton() would also call setDefault() on a control the
    // original is still using; the added reference matches the drop in the destructor.
    copy->defaultButton = defaultButton;
    if (defaultButton)
        defaultButton->addReference();
    return copy;
}

UScheme* UModalDialog::getDefaultScheme() {
    return UScheme::dialogScheme ? UScheme::dialogScheme : UWindow::getDefaultScheme();
}

// --- Default button --------------------------------------------------------------------

void UModalDialog::setDefaultButton(UControl* control) {
    // Setting the same control again must stop here: dropping the held reference first could
    // destroy it.
    if (control == defaultButton)
        return;
    if (UControl* old = defaultButton) {
        // Cleared before the call, so code reached from setDefault() does not find the old control
        // still named as default.
        defaultButton = nullptr;
        old->setDefault(false);
        old->dropReference();
    }
    defaultButton = control;
    if (control) {
        control->addReference();
        control->setDefault(true);
    }
}

UControl* UModalDialog::findControlByTag(UView* view, int32 tag) {
    if (!view)
        return nullptr;
    // A child is tested before its own children, and they before its next sibling; the view passed
    // in is not tested itself.
    for (UView* child = view->getFirstChild(); child; child = view->getChildAfter(child)) {
        if (UControl* control = asControl(child); control && control->getValueTag() == tag)
            return control;
        if (UControl* found = findControlByTag(child, tag))
            return found;
    }
    return nullptr;
}

// A default button set earlier, as by addStandardButtons(), is kept. Otherwise a control marked in
// the description wins, and failing that the candidate lowest in the window, the rightmost among
// equals.
void UModalDialog::chooseDefaultButton() {
    if (!defaultButton) {
        UStdDefaultControlFilter marked;
        if (UControl* chosen = asControl(findChild(marked, true))) {
            chosen->setDefaultControl(false);
            setDefaultButton(chosen);
        } else {
            UCanDefaultFilter candidates;
            CmDLinkedList found;
            found.setOwnership(CmContainer::kPointsOnly);
            collectChildren(candidates, found, true);
            UControl* best = nullptr;
            Point bestCorner;
            for (int32 i = 0; i < found.getCount(); i++) {
                UControl* control = asControl(found.at(i));
                const Rect& f = control->getFrame();
                Point corner(f.right, f.bottom);
                // A frame is relative to its parent, so corners are compared in window
                // coordinates.
                if (UView* parent = control->getParent())
                    parent->localToWindowPoint(corner);
                // With corners (200, 80), (290, 80) and (100, 60) the second wins: same bottom as
                // the first, but further right. Of two equal corners the earlier stays.
                if (!best || corner.v > bestCorner.v ||
                    (corner.v == bestCorner.v && corner.h > bestCorner.h)) {
                    best = control;
                    bestCorner = corner;
                }
            }
            if (best)
                setDefaultButton(best);
        }
    }
    if (!getFocusView() && defaultButton)
        setFocusView(defaultButton);
}

void UModalDialog::assignShortcutKeys() {
    UCanDefaultFilter candidates;
    CmDLinkedList found;
    found.setOwnership(CmContainer::kPointsOnly);
    collectChildren(candidates, found, true);
    if (found.getCount() == 0)
        return;
    BitSet used(1024);
    bool asian = ULanguage::isAsianLanguage(ULanguage::instance().getLanguage());
    for (int32 i = 0; i < found.getCount(); i++) {
        UControl* control = asControl(found.at(i));
        const char16* text = control->getTitle();
        // Titles in these languages may have no usable letters, so the text before translation is
        // used when the translator knows it.
        if (asian)
            if (auto* translator = dynamic_cast<UTranslator*>(TranslatorGlobals::translator))
                if (const char16* key = translator->untranslate(text))
                    text = key;
        char16 letter = 0;
        for (const char16* c = text; c && *c; c++) {
            if (!ConstString::isLetterChar(*c))
                continue;
            char16 lower = toLowerChar16(*c);
            // The first letter not yet taken wins: Cancel, Copy and Open in this order get c, o
            // and p.
            if (!used.test(lower)) {
                letter = lower;
                break;
            }
        }
        if (letter == 0) {
            control->setShortcut(UKeyCode());
            continue;
        }
        // A letter counts as taken only when the control accepted it, so a refused one stays free
        // for the next.
        if (control->setShortcut(UKeyCode(letter, 0, UKeyCode::kCommand)))
            used.setBit(letter);
    }
}

bool UModalDialog::open() {
    chooseDefaultButton();
    assignShortcutKeys();
    return UWindow::open();
}

// --- Messages and keys -----------------------------------------------------------------

void UModalDialog::objectUpdated(CmObject* changed, int32 message) {
    IController* controller = getController();
    if (!controller)
        return;
    void* object = nullptr;
    if (controller->getInterface(FObject::iid, &object) != kResultOk || !object)
        return;
    auto* behind = static_cast<FObject*>(object);
    if (behind->isOfClass(CmObject::kClassName, true))
        static_cast<CmObject*>(behind)->objectUpdated(changed, message);
    behind->dropReference();
}

int32 UModalDialog::handleMessage(FMessage& message) {
    bool taken = message.isMessage("OnViewTakeFocus");
    if (!taken && !message.isMessage("OnViewLooseFocus"))
        return UWindow::handleMessage(message);
    UControl* control = asControl(message.getObject("View"));
    // A focused view that is no candidate, such as a text field, counts as no button.
    if (control && !control->isDefaultControlCandidate())
        control = nullptr;
    // From OK (the default) to Cancel, OK loses the look and Cancel gets it; from Cancel to a text
    // field, the loss clears Cancel and the new focus gives OK its look back.
    if (taken) {
        if (control) {
            if (defaultButton && defaultButton != control && defaultButton->isDefault())
                defaultButton->setDefault(false);
            if (!control->isDefault())
                control->setDefault(true);
        } else if (defaultButton && !defaultButton->isDefault()) {
            defaultButton->setDefault(true);
        }
    } else if (control && control != defaultButton) {
        control->setDefault(false);
    }
    return 1;
}

bool UModalDialog::onKeyDown(const UKeyCode& key) {
    if (defaultButton && (key.virtualKey == kReturnKey || key.virtualKey == kEnterKey)) {
        if (UValue* value = defaultButton->getValue())
            value->setValueAndPerform(value->getMax());
        return true;
    }
    // Tested before the buttons' letters, so Command-W closes even if a button was given w.
    if (key.virtualKey == kEscapeKey ||
        ((key.character == u'.' || key.character == u'w') && key.modifiers == UKeyCode::kCommand)) {
        requestClose();
        return true;
    }
    UCanDefaultFilter candidates;
    CmDLinkedList found;
    found.setOwnership(CmContainer::kPointsOnly);
    collectChildren(candidates, found, true);
    for (int32 i = 0; i < found.getCount(); i++) {
        UControl* control = asControl(found.at(i));
        UKeyCode shortcut;
        if (!control->getShortcut(shortcut) || !shortcut.isEqual(key))
            continue;
        UValue* value = control->getValue();
        if (!value)
            continue;
        // Performing can close the dialog and release the button, so the value is held until it is
        // back at its minimum. Only the maximum is performed, so one key gives one action. The
        // loop ends here because the listed controls may be gone by now.
        value->addReference();
        value->setValueAndPerform(value->getMax());
        value->setValue(value->getMin());
        value->dropReference();
        return true;
    }
    return UWindow::onKeyDown(key);
}

// --- Standard buttons ------------------------------------------------------------------

void UModalDialog::addStandardButtons(int32 okTag, int32 cancelTag, UPoint* firstButton) {
    IController* controller = getController();
    if (controller && controller->testCondition(ConstString("hasOwnButtons")))
        return;
    UScheme* scheme = getScheme();
    int32 m = schemeMetric(scheme, "margin", 8);
    int32 bh = schemeMetric(scheme, "buttonheight", 28);
    int32 sw = schemeMetric(scheme, "scrollbarwidth", 15);
    int32 w = getWidth(), h = getHeight();
    bool skinned = (getStyle() & kSkinStyle) != 0;

    // For a dialog 350 by 90 with margin 8 and button height 28, no size grip and no skin, this
    // starts as (16, 46, 334, 90) and ends, after both offsets, as (20, 50, 338, 94).
    URect area(2 * m, h - bh - 2 * m, w - 2 * m, h);
    if (getStyle() & kSizeGrip)
        area.right -= sw;
    if (skinned)
        area.offset(0, 2);
    else
        area.offset(m, m);
    auto* row = new URowColumn(URect(), 1);
    row->setMarginsAndLayout(4, 4, skinned ? -2 : m, 0);
    area.offset(-4, -4);

    UValue* okValue = controller ? controller->getValue("ok") : nullptr;
    UValue* cancelValue = controller ? controller->getValue("cancel") : nullptr;
    auto makeButton = [&](UValue* value, const char16* title, int32 tag) -> UControl* {
        UView* made = scheme ? scheme->createControl(0, URect(), 0, value, title) : nullptr;
        UControl* button = asControl(made);
        if (!button) {
            if (made)
                made->dropReference();
            return nullptr;
        }
        button->sizeToFit(0, 0);
        // A value from the controller keeps its own target; one made with the button reports to
        // the dialog by tag.
        if (!value)
            button->setValueTarget(this, tag);
        return button;
    };
    UControl* ok = makeButton(okValue, getOkText(), okTag);
    if (cancelTag != -2)
        if (UControl* cancel =
                makeButton(cancelValue, TranslatedString::get(cancelText), cancelTag))
            row->addView(cancel);
    if (ok) {
        setDefaultButton(ok);
        row->addView(ok);
    }
    row->sizeToFit(0, 0);

    auto* align = new UAlignView(area, UAlignView::kRight);
    align->addView(row);
    align->setAttachFlags(kAttachLeft | kAttachRight | kAttachBottom);
    addView(align);

    // The row needs four margins of spare width: with margin 8 and room 20 the window grows by 12.
    int32 room = align->getWidth() - row->getWidth();
    if (room < 4 * m) {
        URect widened(frame);
        widened.right += 4 * m - room;
        setFrame(widened, true);
    }
    if (firstButton) {
        // Cancel when there is one, else OK. Read after the widening, which can move the row; each
        // frame is relative to its parent, so three origins are added.
        if (UView* first = row->getFirstChild()) {
            const Rect& f = first->getFrame();
            *firstButton = UPoint(f.left + row->getFrame().left + align->getFrame().left,
                                  f.top + row->getFrame().top + align->getFrame().top);
        }
    }
}

void UModalDialog::addHelpButton(const char* helpId) {
    if (!UOnlineHelp::instance)
        return;
    UScheme* scheme = getScheme();
    if (!scheme)
        return;
    int32 m = schemeMetric(scheme, "margin", 8);
    int32 bh = schemeMetric(scheme, "buttonheight", 28);
    int32 bw = schemeMetric(scheme, "buttonwidth", 82);
    int32 h = getHeight();
    String id(helpId ? helpId : "");
    id.widen(0);
    // At height 90 with margin 8 and button size 82 by 28 the frame is (8, 54, 90, 82).
    UView* button =
        scheme->createControl(1, URect(m, h - m - bh, m + bw, h - m), 0, nullptr, id.chars16());
    if (!button)
        return;
    button->setAttachFlags(kAttachLeft | kAttachBottom);
    addView(button);
}

void UModalDialog::runToEnd() {
    if (!isOpen())
        open();
    // A modal run holds a reference of its own, dropped when the dialog
    // closes, only when there is a platform window to run.
    const bool runHolds = getPlatformWindow() != nullptr;
    addReference();
    runModal();
    if (!(getWindowState() & kClosed))
        closeWindow();
    if (runHolds)
        dropReference();
}

}  // namespace Kestrovan
