/*
 * Runs small modal dialogs that ask for a text, a password, a login, a choice or a number. Each
 * static runner creates the value to edit, puts a field for it into a new dialog, runs the dialog
 * and reads the value only after OK. The constructor tries the default wizard's template first;
 * for text and password input the runner builds its own field when that gives no content. The
 * runners hold their own reference to the value, because the dialog is released before the value
 * is read.
 */
#include "gui/app/ucommondialog.h"

#include <cstring>

#include "components/fmessage.h"
#include "containers/translatedstring.h"
#include "gui/app/uschememetric.h"
#include "gui/controls/ucombobox.h"
#include "gui/controls/ulabel.h"
#include "gui/controls/utextedit.h"
#include "gui/controls/uvaluebox.h"
#include "gui/descriptions/fframenodes.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/uvalueproxy.h"
#include "gui/views/uframe.h"
#include "gui/views/uscheme.h"
#include "storage/ucommondialog.h"

namespace Kestrovan {

namespace {

TranslatedString nameLabel{u"Name", {}};
TranslatedString passwordLabel{u"Password", {}};

constexpr uint32 kTemplateStyleBit = 0x80000000u;
// Includes the template bit, so dialogs with and without a template both carry it.
constexpr uint32 kOwnStyleBits = 0x800420F0u;
// The label stands left of the input area ("title-right" places the input
// area at the right end).
constexpr int32 kFieldStyle = 0x20011 | UTextDisplay::kTitleRight;
constexpr int32 kLoginFieldStyle = 0x1 | UTextDisplay::kTitleRight;
constexpr int32 kInputWidth = 150;

// The "CommonDialog" template of the default builder's description, or
// null.
FTemplateNode* findCommonTemplate() {
    // Each step may yield null; the dialog then does without the template.
    UIWizard* wizard = UIWizard::peekDefault();
    UIDescription* description = wizard ? wizard->peekDescription() : nullptr;
    FTagNode* found =
        description ? description->findTemplate(UCommonDialog::kTemplateName) : nullptr;
    // The lookup returns a general tag node, so its tag is tested before the cast.
    if (!found || found->getTagId() != FTagNode::kTemplate)
        return nullptr;
    return static_cast<FTemplateNode*>(found);
}

// Margin, field height and button height from the dialog's scheme, with 8, 20 and 28 as fallbacks.
// It needs a finished dialog, since the scheme is asked from it.
struct Metrics {
    explicit Metrics(UWindow& dialog)
        : m(schemeMetric(dialog.getScheme(), "margin", 8)),
          h(schemeMetric(dialog.getScheme(), "datafieldheight", 20)),
          b(schemeMetric(dialog.getScheme(), "buttonheight", 28)) {}
    int32 m, h, b;
};

// The group frame over the dialog less the button row, inset by the margin.
UFrame* addInputFrame(UCommonDialog& dialog, const Metrics& k) {
    // With the fallback metrics a dialog of 350 x 90 leaves 350 x 54 above the button row (90 -
    // 36), and the inset makes that 334 x 38.
    URect area(0, 0, dialog.getWidth(), dialog.getHeight() - (k.b + k.m));
    area.insetXY(k.m, k.m);
    auto* frame = new UFrame(area, UFrame::kGroupFrame);
    frame->setAttachFlags(UView::kAttachAll);
    dialog.addView(frame);
    return frame;
}

String textOf(UValue* value) {
    String text;
    value->toString(text);
    return text;
}

// The runners of the libraries below.
const bool installed = [] {
    // Set during static initialisation, so a lower library can open these dialogs through function
    // pointers without depending on this one.
    CommonDialogGlobals::loginRunner = &UCommonDialog::runLoginDialog;
    CommonDialogGlobals::inputRunner = &UCommonDialog::runInputDialog;
    CommonDialogGlobals::comboRunner = &UCommonDialog::runComboDialog;
    return true;
}();

}  // namespace

// --- The dialog ------------------------------------------------------------------------

uint32 UCommonDialog::getWindowStyle(uint32 style) {
    // Runs for the base class's initialiser, before the dialog's members exist, so it must not
    // rely on them. A template's style replaces the caller's, while without one the caller's style
    // is extended.
    if (FTemplateNode* node = findCommonTemplate())
        return node->style | kTemplateStyleBit;
    return style | kOwnStyleBits;
}

UCommonDialog::UCommonDialog(const URect& frame, const char16* title, uint32 style, int32 type,
                             const char16* prompt)
    : UModalDialog(frame, getWindowStyle(style), title) {
    // The values have to be registered before the template is built, because its controls find
    // them by name through this dialog and viewCreated reads "type".
    values.addValue(new UStringValue(title), nullptr, kTitleTag, "title");
    UValue* kind = values.addValue(new UIntValue(0, 6), nullptr, kTypeTag, "type");
    kind->setValue(type);
    values.addValue(new UStringValue(prompt), nullptr, kPromptTag, "prompt");
    // The value to edit is not known yet. The proxy gives the template something to bind to now,
    // and setInputValue puts the runner's value behind it later.
    values.addValue(new UValueProxy(), nullptr, kUserInputTag, "userinput");

    FTemplateNode* node = findCommonTemplate();
    if (!node)
        return;
    UView* view = UIWizard::getDefault()->createView(kTemplateName, this, nullptr);
    if (!view)
        return;
    // A password is typed only into a password field: a template that
    // offers anything else for it is not used, and the runner builds the
    // field itself.
    if (refusedInput) {
        // viewCreated set both pointers to views inside the tree that is released here, so they
        // must not outlive it.
        userInputView = nullptr;
        titleView = nullptr;
        view->dropReference();
        return;
    }
    if (node->style & kSkinStyle) {
        UColor colour;
        // The background comes from the colour "windowTransparency": a registered scheme colour,
        // with index 0 or above, goes first, then the skin's own. If neither is found the
        // background stays as it is.
        if (UScheme* scheme = getScheme()) {
            const int32 index = UScheme::findColor("windowTransparency");
            if (index >= 0)
                setBackgroundColor(UBrush(scheme->getColor(index)));
            else if (scheme->findSkinColor("windowTransparency", colour) == 1)
                setBackgroundColor(UBrush(colour));
        }
    }
    addView(view);
    // Tells the input runner that a field exists and only needs its value.
    templateContent = view;
    // The template decides the size, so centring has to come after fitting.
    sizeToFit(0, 0);
    centerOnScreen();
}

// Serves clone(): the style is taken unchanged, as the source's already has the added bits, and no
// values are registered, since clone() copies them in.
UCommonDialog::UCommonDialog(const URect& frame, uint32 style, const char16* title, CopyTag)
    : UModalDialog(frame, style, title) {}

UCommonDialog::~UCommonDialog() = default;

CmObject* UCommonDialog::clone() const {
    // The override scheme is global state, so it is put back to what it was before the new window
    // was constructed.
    UScheme* override = UScheme::overrideScheme;
    auto* copy = new UCommonDialog(frame, getStyle(), getTitle(), CopyTag());
    UScheme::overrideScheme = override;
    copyWindowFields(copy);
    copy->setDefaultButton(getDefaultButton());
    copy->result = result;
    // The container's accessors are not const; the loop only reads from it.
    auto& own = const_cast<UValueContainer&>(values);
    for (int32 i = 0; i < own.getValueCount(); i++) {
        UValue* value = own.getValueAt(i);
        // The values are cloned together with their names, so lookup by name works in the copy
        // too.
        copy->values.addValue(static_cast<UValue*>(value->clone()), own.getNameOf(value));
    }
    copy->userInputView = userInputView;
    copy->titleView = titleView;
    return copy;
}

int32 UCommonDialog::getInterface(const FUID& iid, void** obj) {
    if (iid == IController::iid) {
        // The caller receives a counted reference and has to release it.
        addReference();
        *obj = static_cast<IController*>(this);
        return kResultOk;
    }
    return UModalDialog::getInterface(iid, obj);
}

int32 UCommonDialog::notify(FMessage& message) {
    return handleMessage(message);
}

UValue* UCommonDialog::getValue(const char* name) {
    return values.getValue(name);
}

// Called for the template's views while the constructor is still running. It remembers two of them
// by element name and returns the view unchanged.
UView* UCommonDialog::viewCreated(UView* view, FTagNode* element) {
    if (!view || !element)
        return view;
    const char* name = element->name.chars8();
    if (!name)
        return view;
    if (std::strcmp(name, "title") == 0)
        titleView = view;
    else if (std::strcmp(name, "userinput") == 0) {
        userInputView = view;
        // The mismatch is only noted here, since the tree is still being built; the constructor
        // discards the whole tree afterwards.
        UValue* kind = values.getValue("type");
        if (kind && kind->getValue() == kPasswordInput &&
            !view->isOfClass(UPasswordDisplay::kClassName, true))
            refusedInput = true;
    }
    return view;
}

void UCommonDialog::setInputValue(UValue* value) {
    // The template's control stays bound to the proxy and from now on edits the given value.
    if (auto* proxy = static_cast<UValueProxy*>(values.getValue("userinput")))
        proxy->setSubject(value);
    if (userInputView)
        setFocusView(userInputView);
}

void UCommonDialog::objectUpdated(CmObject* changed, int32) {
    if (!changed || !changed->isOfClass(UValue::kClassName, true))
        return;
    auto* pressed = static_cast<UValue*>(changed);
    // A push button performs its maximum and then its minimum: the press
    // counts, the release does not.
    if (pressed->getValue() <= 0 || (getWindowState() & kClosed))
        return;
    switch (pressed->getTag()) {
        case kOkTag:
            // Stored before closing, because the runner reads it once the loop has ended. Cancel
            // leaves the result as it was, and presses after the close are ignored above, so a
            // given answer stands.
            result = 1;
            closeWindow();
            break;
        case kCancelTag:
            closeWindow();
            break;
        default:
            break;
    }
}

// Widens the dialog when the title view is too narrow for its text; without such a view the size
// stays.
void UCommonDialog::attached(UView* parent) {
    UView::attached(parent);
    if (!titleView)
        return;
    const URect kept(titleView->getFrame());
    // Used only to measure: the fitted width is read and the former frame is put back.
    titleView->sizeToFit(0, 0);
    int32 needed = titleView->getFrame().getWidth();
    titleView->setFrame(kept, false);
    // A text display fits only its label: its text needs its own width.
    if (titleView->isOfClass(UTextDisplay::kClassName, true)) {
        auto* display = static_cast<UTextDisplay*>(titleView);
        String text;
        display->getText(text);
        // Adds both text margins and what the view's border takes, the frame's width less the
        // bounds'. A text of 240 with margin 4, in a frame of 200 with bounds of 196, needs 240 +
        // 8 + 4 = 252.
        const int32 textWidth = measureStringWidth(display->getTextFont(), text.chars16()) +
                                2 * display->getTextMargin() +
                                (kept.getWidth() - display->getBounds().getWidth());
        if (textWidth > needed)
            needed = textWidth;
    }
    const int32 d = needed - kept.getWidth();
    if (d < 0)
        return;
    // Half of the difference goes to each side, which keeps the dialog centred: 252 needed against
    // 200 moves both edges out by 26.
    URect widened(frame);
    widened.left -= d / 2;
    widened.right += d / 2;
    onChildSizeRequest(this, widened, isOpen());
}

// --- Running ---------------------------------------------------------------------------

int32 UCommonDialog::runAndRelease(UCommonDialog* dialog) {
    // The answer is copied out before the reference is dropped, since that may destroy the dialog.
    // Callers must not touch the dialog after this.
    dialog->runToEnd();
    const int32 answer = dialog->result;
    dialog->dropReference();
    return answer;
}

int32 UCommonDialog::runInputDialog(const char16* title, const char16* prompt, const char16* text,
                                    String& result, bool password) {
    auto* dialog = new UCommonDialog(URect(0, 0, 350, 90), title, 0,
                                     password ? kPasswordInput : kTextInput, prompt);
    // Equal lower and upper heights fix the height, so the user can change only the width, from
    // 300 to 1000. The height is read after construction and thus already includes a template's
    // fitting.
    dialog->setSizeLimits(URect(300, dialog->getHeight(), 1000, dialog->getHeight()));
    dialog->setAttachFlags(kAttachAll);
    // The input lives in a value of its own: a password field shows only
    // stars, so the typed text is read from the value.
    auto* input = new UStringValue(text);
    // Set only when the constructor accepted the template; the value then goes in through the
    // proxy, otherwise the field is built here.
    if (dialog->templateContent) {
        dialog->setInputValue(input);
        dialog->addStandardButtons(kOkTag, kCancelTag);
    } else {
        const Metrics k(*dialog);
        UFrame* frame = addInputFrame(*dialog, k);
        // Centres the field vertically: in a frame 38 high a field of 20 starts at 9.
        const int32 top = (frame->getHeight() - k.h) / 2;
        const URect place(k.m, top, frame->getWidth() - k.m, top + k.h);
        UTextEdit* field =
            password ? new UPasswordDisplay(place, kFieldStyle, input, prompt, kInputWidth)
                     : new UTextEdit(place, kFieldStyle, input, prompt, kInputWidth);
        field->setAttachFlags(kAttachAll);
        frame->addView(field);
        dialog->addStandardButtons(kOkTag, kCancelTag);
        dialog->setFocusView(field);
    }
    const int32 answer = runAndRelease(dialog);
    // After any other answer the caller's string stays untouched.
    if (answer == 1)
        result = textOf(input);
    // This reference kept the value alive after the dialog was released.
    input->dropReference();
    return answer;
}

int32 UCommonDialog::runLoginDialog(const char16* title, const char16* message,
                                    const char16* initialName, const char16* initialPassword,
                                    String& name, String& password) {
    auto* dialog = new UCommonDialog(URect(150, 150, 500, 330), title, 0, kCallerContent, nullptr);
    const Metrics k(*dialog);
    // The dialog is created first because the metrics need its scheme, and resized before the
    // frame is added because the frame takes its size from it. The fallback metrics give 3 * 20 +
    // 7 * 8 + 28 = 144.
    dialog->setSize(UPoint(350, 3 * k.h + 7 * k.m + k.b));
    UFrame* frame = addInputFrame(*dialog, k);
    const int32 right = frame->getWidth() - 2 * k.m;
    // Message, name and password share one column of rows, which start at 0, 28 and 56 with the
    // fallback metrics.
    auto row = [&](int32 index) {
        const int32 top = index * (k.h + k.m);
        return URect(k.m, top, right, top + k.h);
    };
    frame->addView(new UBlinkLabel(row(0), message ? message : u"", 0, 0));
    // The fields edit values of their own, which hold the plain texts.
    auto* nameValue = new UStringValue(initialName);
    auto* passwordValue = new UStringValue(initialPassword);
    auto* nameField = new UTextEdit(row(1), kLoginFieldStyle, nameValue,
                                    TranslatedString::get(nameLabel), kInputWidth);
    frame->addView(nameField);
    frame->addView(new UPasswordDisplay(row(2), kLoginFieldStyle, passwordValue,
                                        TranslatedString::get(passwordLabel), kInputWidth));
    dialog->addStandardButtons(kOkTag, kCancelTag);
    dialog->setFocusView(nameField);
    const int32 answer = runAndRelease(dialog);
    // Name and password are written together or not at all.
    if (answer == 1) {
        name = textOf(nameValue);
        password = textOf(passwordValue);
    }
    nameValue->dropReference();
    passwordValue->dropReference();
    return answer;
}

int32 UCommonDialog::runComboDialog(const char16* title, const char16* label, const char16* text,
                                    String& result, UValue* choices) {
    auto* dialog = new UCommonDialog(URect(150, 150, 500, 240), title, 0, kCallerContent, label);
    const Metrics k(*dialog);
    auto* input = new UStringValue(text);
    // Centres the box in the space above the button row, with no group frame around it: a height
    // of 90 gives (90 - 36 - 20) / 2 = 17.
    const int32 top = (dialog->getHeight() - (k.b + k.m) - k.h) / 2;
    auto* combo = new UComboBox(URect(k.m, top, dialog->getWidth() - k.m, top + k.h), 0, input,
                                choices, label, -1);
    combo->setTextDisplayFlags(1);
    combo->setAttachFlags(kAttachLeft | kAttachRight);
    dialog->addView(combo);
    dialog->addStandardButtons(kOkTag, kCancelTag);
    // The focus goes to the edit part of the combo box, so that the user can type at once.
    dialog->setFocusView(combo->getEdit());
    const int32 answer = runAndRelease(dialog);
    if (answer == 1)
        result = textOf(input);
    input->dropReference();
    return answer;
}

float UCommonDialog::runFloatDialog(const char16* title, const char16* label, float number,
                                    float min, float max) {
    auto* dialog = new UCommonDialog(URect(150, 150, 400, 250), title, 0, kCallerContent, label);
    const Metrics k(*dialog);
    // The limits and the decimals are set before the number, and the box is built on the finished
    // value.
    auto* value = new UFloatValue(min, max);
    value->setDecimals(3);
    value->setFloatValue(number, false);
    UFrame* frame = addInputFrame(*dialog, k);
    const int32 top = (frame->getHeight() - k.h) / 2;
    auto* box = new UValueBox(URect(k.m, top, k.m + 60, top + k.h), label, value, 0x20001, 60);
    frame->addView(box);
    // Sized around the box; the button row keeps its place below.
    frame->sizeToFit(k.m, k.m);
    // The larger second margin reserves the button row, 2 * 8 + 28 = 44 with the fallback metrics.
    // The buttons are added afterwards, when the dialog has its final size.
    dialog->sizeToFit(k.m, 2 * k.m + k.b);
    dialog->addStandardButtons(kOkTag, kCancelTag);
    dialog->setFocusView(box);
    const int32 answer = runAndRelease(dialog);
    // Any answer but OK returns 0, whatever the initial number and the range were.
    const float entered = answer == 1 ? value->getFloatValue() : 0.0f;
    value->dropReference();
    return entered;
}

int32 UCommonDialog::runIntDialog(const char16* title, const char16* label, int32 number, int32 min,
                                  int32 max) {
    auto* dialog = new UCommonDialog(URect(150, 150, 400, 250), title, 0, kCallerContent, label);
    const Metrics k(*dialog);
    auto* value = new UIntValue(min, max);
    value->setValue(number);
    UFrame* frame = addInputFrame(*dialog, k);
    const int32 top = (frame->getHeight() - k.h) / 2;
    // The box spans the frame here and the dialog keeps its given size, unlike in the float
    // dialog, which shrinks around its box.
    auto* box = new UValueBox(URect(k.m, top, frame->getWidth() - k.m, top + k.h), label, value,
                              0x20001, 45);
    frame->addView(box);
    dialog->addStandardButtons(kOkTag, kCancelTag);
    dialog->setFocusView(box);
    const int32 answer = runAndRelease(dialog);
    // As with the float dialog, cancelling gives 0 and not the number passed in.
    const int32 entered = answer == 1 ? value->getValue() : 0;
    value->dropReference();
    return entered;
}

}  // namespace Kestrovan
