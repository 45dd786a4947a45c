/*
 * Shows a long job's position and texts in a window that the job drives itself, and passes the
 * user's cancel back through the job's int32 word. Texts and positions are written into the values
 * of a UProcessDialogController, found by tag, and the views show those values. Construction makes
 * the controller and its back pointer first, then tries a GUI template, whose views come back
 * through viewCreated, and lays out built-in views when that fails. setProgress and setStep end in
 * updateProgress, which turns the position into a fraction for the remaining-time estimate. The
 * Abort value and the cancel keys meet in cancel().
 */
#include "gui/app/uprogressdialog.h"

#include <algorithm>

#include "components/fmessage.h"
#include "containers/translatedstring.h"
#include "gui/app/uschememetric.h"
#include "gui/controls/ucontrol.h"
#include "gui/controls/uplatformcontrol.h"
#include "gui/controls/uprogressbar.h"
#include "gui/controls/utextbutton.h"
#include "gui/controls/utextview.h"
#include "gui/core/ucontroller.h"
#include "gui/descriptions/fframenodes.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ucolor.h"
#include "gui/values/uprogressintvalue.h"
#include "gui/values/uvalue.h"
#include "gui/views/uscheme.h"
#include "storage/uprogresshook.h"

namespace Kestrovan {

namespace {

TranslatedString progressText{u"Progress", nullptr};
TranslatedString abortText{u"Abort", nullptr};
TranslatedString estimateText{u"Estimated Time Remaining:", nullptr};
TranslatedString hourText{u"hour", nullptr};
TranslatedString minutesText{u"minutes", nullptr};
TranslatedString secText{u"sec", nullptr};

constexpr const char* kSingleTemplate = "UProgressDialog";
constexpr const char* kMultiTemplate = "UMultiStepProgressDialog";

// Progress positions keep the user interface alive, on the main thread
// only: a position set from a worker thread is stored and nothing more.
void serviceDuringWork() {
    if (!UController::isMainThread())
        return;
    if (UController* controller = UController::peekInstance())
        controller->serviceDuringWork();
}

// The constant exists for its initialiser, which hooks the function above into the progress values
// when this file's statics are set up. The value class itself then needs no knowledge of the
// controller.
const bool serviceRegistered = [] {
    UProgressIntValue::serviceDuringWork = &serviceDuringWork;
    return true;
}();

UControl* asControl(UView* view) {
    return view && view->isOfClass(UControl::kClassName, true) ? static_cast<UControl*>(view)
                                                               : nullptr;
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

FTemplateNode* findTemplateNode(const char* name) {
    UIWizard* wizard = UIWizard::peekDefault();
    UIDescription* description = wizard ? wizard->peekDescription() : nullptr;
    FTagNode* found = description ? description->findTemplate(name) : nullptr;
    // The tag ID check is what makes the cast valid: a tag of another kind found under the name
    // counts as no template.
    return found && found->getTagId() == FTagNode::kTemplate ? static_cast<FTemplateNode*>(found)
                                                             : nullptr;
}

// The scheme's progress bar (kind 8), else the platform bar itself.
UControl* makeBar(UScheme* scheme, const URect& frame, int32 style, UValue* value) {
    UView* made = scheme ? scheme->createControl(8, frame, style, value, nullptr) : nullptr;
    if (UControl* control = asControl(made))
        return control;
    // The scheme returned a view that is not a control. It will not be added to a window, so its
    // reference is dropped here before the platform bar takes its place.
    if (made)
        made->dropReference();
    return new UPlatformProgressBar(frame, value, style);
}

// The controller's busy window: an indeterminate progress dialog with the
// controller's cancel flag, its text as the information line. The idle pass
// closes it once its "Abort" (or Esc) set the flag.
UWindow* makeBusyDialog(const char16* title, const char16* text, int32* cancelFlag) {
    auto* dialog = new UProgressDialog(title, cancelFlag, UProgressDialog::kIndeterminate);
    dialog->setInfoText(text);
    dialog->open();
    // A dialog that did not open is released here and the caller gets null; otherwise the caller
    // receives the pointer with the creator's reference.
    if (!dialog->isWindowOpen()) {
        dialog->dropReference();
        return nullptr;
    }
    return dialog;
}

const bool busyDialogMakerRegistered = [] {
    UController::busyDialogMaker = &makeBusyDialog;
    return true;
}();

}  // namespace

// --- UProcessDialogController ------------------------------------------------------------

UProcessDialogController::UProcessDialogController() {
    addStringValue(nullptr, kTitleTag, "title");
    addStringValue(nullptr, kInfoTag, "info");
    addStringValue(nullptr, kTimeTag, "time");
    addBoolValue(nullptr, kAbortTag, "abort");
    addValue(new UProgressIntValue(0, 1), nullptr, kProgressTag, "progress");
    addStringValue(nullptr, kStepTag, "step");
    addValue(new UProgressIntValue(0, 1), nullptr, kStepProgressTag, "stepprogress");
}

UProcessDialogController::~UProcessDialogController() {
    removeAllValues();
}

int32 UProcessDialogController::notify(FMessage& message) {
    return dialog ? dialog->handleMessage(message) : 0;
}

bool UProcessDialogController::testCondition(const ConstString& condition) {
    const char* name = condition.chars8();
    // A name that yields no 8-bit text is simply false. The answer depends on setDialog and the
    // cancel flag, so both must be in place before a template is built that asks for "canCancel".
    return name && std::string_view(name) == "canCancel" && dialog && dialog->getCancelFlag();
}

UView* UProcessDialogController::viewCreated(UView* view, FTagNode* element) {
    if (!dialog || !view || !element)
        return view;
    String name(element->name);
    name.narrow(0);
    // The view points into the narrowed copy, so that String has to live as long as id is
    // compared.
    std::string_view id = name.chars8() ? name.chars8() : "";
    UControl* control = asControl(view);
    if (id == "progress") {
        if (control)
            dialog->setProgressBar(control);
    } else if (id == "stepprogress") {
        // Unlike the other two, this is passed on even when the view is no control: the multi-step
        // dialog then stores null, while the single-bar dialog ignores the call.
        dialog->setStepProgressBar(control);
    } else if (id == "abort") {
        if (control)
            dialog->setAbortButton(control);
    }
    return view;
}

// --- UProgressDialog --------------------------------------------------------------------

UProgressDialog::UProgressDialog(const char16* title, int32* flag, int32 style)
    : UModalDialog(URect(0, 0, 400, 140), getDialogWindowStyle(), title ? title : u"Progress") {
    setUp(flag, style);
    if (buildFromTemplate(kSingleTemplate))
        return;
    addInfoBarAndTime(style);
    if (flag)
        addAbortButton();
    centerOnScreen();
}

// Leaves the dialog without views. The derived constructor builds them in its own body, because a
// virtual call made during this constructor, such as setStepProgressBar from viewCreated, would
// still reach the base version.
UProgressDialog::UProgressDialog(const URect& frame, const char16* title, int32* flag, int32 style)
    : UModalDialog(frame, getDialogWindowStyle(),
                   title ? title : TranslatedString::get(progressText)) {
    setUp(flag, style);
}

// The copy shares the controller, whose back pointer and abort target stay with the source. The
// bar and button pointers are likewise the source's own views; no views are duplicated here.
UProgressDialog::UProgressDialog(const UProgressDialog& source, CopyTag)
    : UModalDialog(source.frame, source.getStyle(), source.getTitle()),
      controller(source.controller),
      progressBar(source.progressBar),
      abortButton(source.abortButton),
      startTime(source.startTime),
      lastEstimate(source.lastEstimate),
      cancelFlag(source.cancelFlag),
      canceled(source.canceled),
      dialogStyle(source.dialogStyle) {
    if (controller)
        controller->addReference();
}

// The order matters: valueOf needs the controller, and a template's conditions read cancelFlag
// through the controller's dialog pointer, so everything is set before a view is built. The abort
// value gets this dialog as its target, which brings its changes to objectUpdated. The cancel word
// is cleared last, so that a 1 left by an earlier job does not cancel this one.
void UProgressDialog::setUp(int32* flag, int32 style) {
    setStyleFlags(getDialogWindowStyle());
    controller = new UProcessDialogController;
    cancelFlag = flag;
    dialogStyle = style;
    startTime = UController::readTicks();
    lastEstimate = kNoEstimate;
    controller->setDialog(this);
    if (UValue* title = valueOf(UProcessDialogController::kTitleTag))
        title->fromString(getTitle());
    if (UValue* abort = valueOf(UProcessDialogController::kAbortTag))
        abort->setTarget(this, UProcessDialogController::kAbortTag, false);
    UProgressHook::writeCancelWord(flag, 0);
}

UProgressDialog::~UProgressDialog() {
    if (controller) {
        // Nothing the controller still reaches may point back here.
        if (controller->getDialog() == this) {
            controller->setDialog(nullptr);
            if (UValue* abort = valueOf(UProcessDialogController::kAbortTag))
                abort->setTarget(nullptr, UProcessDialogController::kAbortTag, false);
        }
        controller->dropReference();
        controller = nullptr;
    }
}

CmObject* UProgressDialog::clone() const {
    return new UProgressDialog(*this, CopyTag());
}

UValue* UProgressDialog::valueOf(int32 tag) {
    return controller ? controller->getValueByTag(tag) : nullptr;
}

int32 UProgressDialog::margin() {
    return schemeMetric(getScheme(), "margin", 10);
}

// The multi-step dialog takes its window style from here too, so it follows the single-bar
// template and not its own.
uint32 UProgressDialog::getDialogWindowStyle() {
    if (FTemplateNode* node = findTemplateNode(kSingleTemplate))
        return node->style;
    return kDefaultWindowStyle;
}

// On false no view has been added, and the constructors go on with the built-in layout. The window
// is fitted to the template's view before it is centred, since the centred position depends on the
// final size.
bool UProgressDialog::buildFromTemplate(const char* name) {
    UIWizard* wizard = UIWizard::peekDefault();
    if (!wizard || !findTemplateNode(name))
        return false;
    UView* view = wizard->createView(name, controller, nullptr);
    if (!view)
        return false;
    if (getStyle() & kSkinStyle) {
        UColor colour;
        if (schemeColor(getScheme(), "windowTransparency", colour))
            setBackgroundColor(UBrush(colour));
    }
    addView(view);
    sizeToFit(0, 0);
    centerOnScreen();
    // The builder reported the Abort button hidden; a job that can cancel
    // shows it from the start.
    if (cancelFlag && abortButton)
        abortButton->open();
    return true;
}

void UProgressDialog::addAbortButton() {
    UScheme* scheme = getScheme();
    const int32 m = margin(), w = getWidth(), h = getHeight();
    const int32 b = schemeMetric(scheme, "buttonheight", 20);
    // Bottom right corner, 100 wide. With margin 10 and button height 20, a 400 by 140 dialog
    // gives (290, 110, 390, 130).
    const URect place(w - m - 100, h - m - b, w - m, h - m);
    UValue* abort = valueOf(UProcessDialogController::kAbortTag);
    const char16* title = TranslatedString::get(abortText);
    UControl* button =
        asControl(scheme ? scheme->createControl(0, place, 0, abort, title) : nullptr);
    if (!button)
        button = new UTextButton(place, abort, title, 0);
    // The button is not stored in abortButton, which is for a template's button; setCancelFlag
    // finds this one again by its tag.
    addView(button);
    setDefaultButton(button);
}

// The button is touched only when the dialog goes from no flag to a flag. Passing null leaves a
// visible button in place, but objectUpdated and onKeyDown then do nothing with a cancel. Unlike
// setUp, this does not write 0 to the new word, so the caller has to initialise it.
void UProgressDialog::setCancelFlag(int32* flag) {
    if (!cancelFlag && flag) {
        if (abortButton) {
            abortButton->open();
        } else if (UControl* existing =
                       findControlByTag(this, UProcessDialogController::kAbortTag)) {
            // Made by an earlier flag: shown again, never doubled.
            existing->open();
        } else {
            addAbortButton();
        }
    }
    cancelFlag = flag;
}

void UProgressDialog::setProgressBar(UControl* control) {
    progressBar = control;
    if (control)
        control->setStyle(dialogStyle);
}

void UProgressDialog::setAbortButton(UControl* control) {
    abortButton = control;
    // Hidden until buildFromTemplate or setCancelFlag opens it, so a job that cannot be cancelled
    // does not show it.
    if (control)
        control->close();
}

void UProgressDialog::setBarStyle(int32 barStyle) {
    if (progressBar)
        progressBar->setStyle(barStyle);
}

// The job's word is what stops the work; canceled is the dialog's own record and stays 1 even if
// the job resets its word. The window stays open until the job closes it.
void UProgressDialog::cancel() {
    UProgressHook::writeCancelWord(cancelFlag, 1);
    canceled = 1;
}

// The class is checked before the cast, as the sender may be another kind of object. A change of
// the abort value ends here even without a cancel flag, so the modal dialog's own handling never
// sees it.
void UProgressDialog::objectUpdated(CmObject* changed, int32 message) {
    if (changed && changed->isOfClass(UValue::kClassName, true) &&
        static_cast<UValue*>(changed)->getTag() == UProcessDialogController::kAbortTag) {
        if (cancelFlag)
            cancel();
        return;
    }
    UModalDialog::objectUpdated(changed, message);
}

bool UProgressDialog::open() {
    if (!isOpen()) {
        // Calls the window's version directly, passing over UModalDialog, because the job's loop
        // keeps running instead of a modal one.
        UWindow::open();
        show(true);
    }
    // Gives the new window a chance to be drawn before the job starts its work. A worker thread
    // skips this.
    if (UController::isMainThread())
        if (UController* c = UController::peekInstance())
            c->processPendingEvents();
    return true;
}

void UProgressDialog::closeWindow() {
    UWindow::closeWindow();
}

bool UProgressDialog::onMouseDown(const Point& where) {
    return UView::onMouseDown(where);
}

bool UProgressDialog::onMouseUp(const Point& where) {
    return UView::onMouseUp(where);
}

bool UProgressDialog::onKeyDown(const UKeyCode& key) {
    if (cancelFlag && ((key.character == u'.' && key.modifiers == UKeyCode::kCommand) ||
                       key.virtualKey == kEscapeKey))
        cancel();
    return true;
}

void UProgressDialog::setProgressMin(int32 value) {
    if (UValue* v = valueOf(UProcessDialogController::kProgressTag))
        v->setMin(value);
}

void UProgressDialog::setProgressMax(int32 value) {
    if (UValue* v = valueOf(UProcessDialogController::kProgressTag))
        v->setMax(value);
}

// The value is set first, because updateProgress reads the position back from it. The call is
// virtual: the multi-step dialog combines both bars there.
void UProgressDialog::setProgress(int32 value) {
    if (UValue* v = valueOf(UProcessDialogController::kProgressTag))
        v->setValue(value);
    updateProgress();
}

void UProgressDialog::setStepMin(int32 value) {
    if (UValue* v = valueOf(UProcessDialogController::kStepProgressTag))
        v->setMin(value);
}

void UProgressDialog::setStepMax(int32 value) {
    if (UValue* v = valueOf(UProcessDialogController::kStepProgressTag))
        v->setMax(value);
}

void UProgressDialog::setStep(int32 value) {
    if (UValue* v = valueOf(UProcessDialogController::kStepProgressTag))
        v->setValue(value);
    updateProgress();
}

int32 UProgressDialog::getStep() {
    UValue* v = valueOf(UProcessDialogController::kStepProgressTag);
    return v ? v->getValue() : 0;
}

void UProgressDialog::setInfoText(const char16* text) {
    if (UValue* v = valueOf(UProcessDialogController::kInfoTag))
        v->fromString(text);
    // The texts are plain string values without the hook that progress values have, so events are
    // serviced explicitly after the change.
    serviceDuringWork();
}

void UProgressDialog::setStepText(const char16* text) {
    if (UValue* v = valueOf(UProcessDialogController::kStepTag))
        v->fromString(text);
    serviceDuringWork();
}

void UProgressDialog::updateProgress() {
    if (UValue* v = valueOf(UProcessDialogController::kProgressTag))
        updateRemainingTime(v->getNormalized());
}

// estimateRemainingTime writes startTime and lastEstimate through its references, even in some
// calls that return false. The line on screen stays as it was unless there is a new text.
void UProgressDialog::updateRemainingTime(float fraction) {
    String text;
    if (!estimateRemainingTime(fraction, UController::readTicks(), startTime, lastEstimate, text))
        return;
    if (UValue* v = valueOf(UProcessDialogController::kTimeTag))
        v->fromString(text.chars16());
}

bool UProgressDialog::estimateRemainingTime(float p, uint32 now, uint32& start, uint32& last,
                                            String& text) {
    if (p == 0) {
        start = now;
        return false;
    }
    if (p > 1)
        p = 1;
    // The unsigned difference survives a wrap of the tick counter: from 0xFFFFFF00 to 0x100 is 512
    // ms. Read as signed, a start later than now becomes negative and falls under the half-second
    // limit, below which the speed says too little.
    float elapsed = static_cast<float>(static_cast<int32>(now - start)) / 1000.0f;
    if (elapsed < 0.5f || p < 0)
        return false;
    // elapsed / p is the expected total; taking off the elapsed part leaves the rest, and 0.5
    // rounds it. After 30 s at p = 0.25 that is 120 + 0.5 - 30 = 90.5, so 90 s.
    float estimate = elapsed / p + 0.5f - elapsed;
    // The limits come before the cast, since converting a float outside the uint32 range is
    // undefined. The cap is 0xFFFFFFFE because 0xFFFFFFFF is kNoEstimate.
    uint32 remaining = estimate <= 0               ? 0
                       : estimate >= 4294967295.0f ? 0xFFFFFFFEu
                                                   : static_cast<uint32>(estimate);
    // Early estimates jump about, so long ones are rounded down: 398 s at p = 0.005 becomes 390,
    // and 98 s at p = 0.02 becomes 95.
    if (remaining > 60) {
        if (p < 0.01f)
            remaining -= remaining % 10;
        else if (p < 0.03f)
            remaining -= remaining % 5;
    }
    if (remaining == last)
        return false;
    // Small rises are held back to keep the text from flickering: after 100 s, 105 is not shown
    // but 106 is. From 600 s on, one percent takes over, so 1000 needs a rise of more than 10.
    // last keeps the shown value, so slow rises add up until they pass the limit.
    if (last != kNoEstimate && remaining > last &&
        remaining - last <= std::max<uint32>(5, remaining / 100))
        return false;
    last = remaining;
    const int32 hours = static_cast<int32>(remaining / 3600);
    const int32 minutes = static_cast<int32>((remaining % 3600) / 60);
    const int32 seconds = static_cast<int32>(remaining % 60);
    String label(TranslatedString::get(estimateText));
    label.narrow(0);
    String hour(TranslatedString::get(hourText)), mins(TranslatedString::get(minutesText)),
        sec(TranslatedString::get(secText));
    hour.narrow(0);
    mins.narrow(0);
    sec.narrow(0);
    // Only the two largest units are shown: 3725 s gives "1hour 02minutes" with the untranslated
    // words and drops the 5 seconds; 90 s gives "1minutes 30sec".
    if (hours > 0)
        text.format8("%s %d%s %02d%s", label.chars8(), hours, hour.chars8(), minutes,
                     mins.chars8());
    else if (minutes > 0)
        text.format8("%s %d%s %02d%s", label.chars8(), minutes, mins.chars8(), seconds,
                     sec.chars8());
    else
        text.format8("%s %d%s", label.chars8(), seconds, sec.chars8());
    return true;
}

// --- UMultiStepProgressDialog ------------------------------------------------------------

void UProgressDialog::addInfoBarAndTime(int32 style) {
    const int32 m = margin(), w = getWidth();
    addView(new UTextView(URect(m, 30, w - m, 50), nullptr, 0x2001,
                          valueOf(UProcessDialogController::kInfoTag), 0));
    UControl* bar = makeBar(getScheme(), URect(m, 50, w - m, 75), style | kBarBorder,
                            valueOf(UProcessDialogController::kProgressTag));
    addView(bar);
    progressBar = bar;
    // In the built-in layout positions run from 0 to 100 by default. The template path does not
    // come here, so a job that counts otherwise should set its own range.
    valueOf(UProcessDialogController::kProgressTag)->setMax(100);
    // Without the style bit there is no line to show it, but the estimate is still computed and
    // written to the time value.
    if (style & kShowRemainingTime)
        addView(new UTextView(URect(m, 85, w - m, 105), nullptr, 0x1,
                              valueOf(UProcessDialogController::kTimeTag), 0));
}

// Both bars get the same style. The template is tried here and not in the base, when this class's
// stepProgressBar and overrides are already in effect.
UMultiStepProgressDialog::UMultiStepProgressDialog(const char16* title, int32* flag, int32 style)
    : UProgressDialog(URect(0, 0, 400, 210), title, flag, style) {
    if (buildFromTemplate(kMultiTemplate))
        return;
    addInfoBarAndTime(style);
    UScheme* scheme = getScheme();
    const int32 m = margin(), w = getWidth();
    addView(new UTextView(URect(m, 110, w - m, 130), nullptr, 0x1,
                          valueOf(UProcessDialogController::kStepTag), 0));
    UControl* stepBar = makeBar(scheme, URect(m, 130, w - m, 155), style | kBarBorder,
                                valueOf(UProcessDialogController::kStepProgressTag));
    addView(stepBar);
    stepProgressBar = stepBar;
    valueOf(UProcessDialogController::kStepProgressTag)->setMax(100);
    if (flag)
        addAbortButton();
    centerOnScreen();
}

void UMultiStepProgressDialog::setStepProgressBar(UControl* control) {
    stepProgressBar = control;
    if (control)
        control->setStyle(dialogStyle);
}

// With the current step half done and 2 of 4 steps finished, the fraction is (0.5 + 2) / 4 =
// 0.625. The step maximum must therefore be the number of steps; the minimum is not considered. A
// missing bar counts as 0 within the step. The clock restarts only when the whole fraction is 0,
// so the inner bar returning to 0 in a later step keeps the start time.
void UMultiStepProgressDialog::updateProgress() {
    UValue* steps = valueOf(UProcessDialogController::kStepProgressTag);
    if (!steps)
        return;
    float inStep = 0;
    if (progressBar && progressBar->getValue())
        inStep = progressBar->getValue()->getNormalized();
    int32 count = steps->getMax();
    float fraction = (inStep + static_cast<float>(steps->getValue())) /
                     static_cast<float>(count == 0 ? 1 : count);
    updateRemainingTime(fraction);
}

}  // namespace Kestrovan
