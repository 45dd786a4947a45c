/*
 * Asks for the name of a window layout and, when a lock value is given, sets the layout's lock
 * flag from it. run() builds the dialog, shares the lock value with it, runs it modally and reads
 * the answer before dropping it. The buttons' values report to objectUpdated(), where OK writes
 * name and flag into the layout and closes, while Cancel closes and leaves the layout as it was.
 */
#include "gui/app/unewlayoutdialog.h"

#include "gui/app/uschememetric.h"
#include "gui/app/uwindowlayout.h"
#include "gui/app/uwindowlayouttexts.h"
#include "gui/controls/utextedit.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/uframe.h"
#include "gui/views/uscheme.h"
#include "storage/fdefaults.h"

namespace Kestrovan {

namespace {

constexpr uint32 kNameDialogStyle = 0x80002000u;
// The name field: a bordered field with its label left of it.
constexpr int32 kFieldStyle = 0x20001 | UTextDisplay::kTitleRight;
constexpr int32 kLabelWidth = 150;
constexpr uint8 kLeftAligned = 1;

}  // namespace

UNewLayoutDialog::UNewLayoutDialog(UWindowLayout* layout, const char16* title)
    : UModalDialog(URect(150, 150, 500, 240), kNameDialogStyle, title), layout(layout) {
    const int32 margin = schemeMetric(getScheme(), "margin", 8);
    const int32 fieldHeight = schemeMetric(getScheme(), "datafieldheight", 20);
    const int32 buttonHeight = schemeMetric(getScheme(), "buttonheight", 28);
    URect area(0, 0, getWidth(), getHeight() - buttonHeight - margin);
    area.insetXY(margin, margin);
    auto* frame = new UFrame(area, UFrame::kGroupFrame);
    frame->setAttachFlags(kAttachAll);
    addView(frame);
    using namespace WindowLayoutTexts;
    // Without a layout the field starts empty and takes the plain layout label.
    const bool workspace = layout && layout->isWorkspace();
    auto* name = new UStringValue(layout ? layout->getName().chars16() : u"");
    // Centres the field in the frame: a 350 by 90 dialog with margin 8, field height 20 and button
    // height 28 gives a frame 334 by 38, so top is 9.
    const int32 top = (frame->getHeight() - fieldHeight) / 2;
    nameField =
        new UTextEdit(URect(margin, top, frame->getWidth() - margin, top + fieldHeight),
                      kFieldStyle, name, get(workspace ? workspaceName : layoutName), kLabelWidth);
    name->dropReference();
    nameField->setJustification(kLeftAligned);
    nameField->setAttachFlags(kAttachAll);
    frame->addView(nameField);
    addStandardButtons(kOkTag, kCancelTag);
    // Opening focuses the default button only when nothing has the focus, so typing goes to the
    // name at once.
    setFocusView(nameField);
}

UNewLayoutDialog::~UNewLayoutDialog() {
    if (lockValue) {
        if (FDefaultPool* pool = FDefaultPool::instance())
            if (pool->getGroup(kDefaultsGroup, 0, true))
                pool->setInt(kDefaultsGroup, kLockedKey, lockValue->getValue());
        lockValue->dropReference();
        lockValue = nullptr;
    }
}

CmObject* UNewLayoutDialog::clone() const {
    String title(getTitle());
    // The constructor builds new controls, so the copy's field starts from the layout's name and
    // not from text typed here.
    auto* copy = new UNewLayoutDialog(layout, title.chars16());
    copy->setLockValue(lockValue);
    return copy;
}

void UNewLayoutDialog::setLockValue(UValue* value) {
    // Added before the old one is dropped, so passing the value already held cannot destroy it.
    if (value)
        value->addReference();
    if (lockValue)
        lockValue->dropReference();
    lockValue = value;
}

void UNewLayoutDialog::objectUpdated(CmObject* changed, int32 /*message*/) {
    // Once the window is closed, later changes such as the button's release are ignored.
    if (!changed || !changed->isOfClass("UValue", true) || (getWindowState() & kClosed))
        return;
    auto* pressed = static_cast<UValue*>(changed);
    // A push button performs its maximum and then its minimum: the press
    // counts, the release does not.
    if (pressed->getValue() <= 0)
        return;
    switch (pressed->getTag()) {
        case kOkTag:
            accepted = 1;
            if (layout && nameField && nameField->getValue()) {
                String text;
                nameField->getValue()->toString(text);
                layout->setName(text);
                if (lockValue)
                    layout->setFlag(UWindowLayout::kLocked, lockValue->getValue() >= 1);
            }
            closeWindow();
            break;
        case kCancelTag:
            accepted = 0;
            closeWindow();
            break;
        default:
            break;
    }
}

int32 UNewLayoutDialog::run(UWindowLayout* layout, const char16* title, UValue* lockValue) {
    auto* dialog = new UNewLayoutDialog(layout, title);
    dialog->setLockValue(lockValue);
    dialog->runToEnd();
    const int32 answer = dialog->accepted;
    dialog->dropReference();
    return answer;
}

}  // namespace Kestrovan
