/*
 * Keeps a path object and a string value in step and lays out the text field, optional label and
 * optional button that edit them. Text goes from path to value in updateText and back in
 * applyText. A change of the value lands in objectUpdated, which applies the text and then signals
 * the view's dependents. A press of the button reaches the same method under the tag kBrowseTag
 * and runs the file dialog, whose choice is copied into the path.
 */
#include "gui/app/upathselectorview.h"

#include "containers/ffiletype.h"
#include "containers/translatedstring.h"
#include "gui/controls/ucontrol.h"
#include "gui/controls/ulabel.h"
#include "gui/controls/utextedit.h"
#include "gui/core/uelementmakers.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/ufileselector.h"

namespace Kestrovan {

namespace {

TranslatedString browseText{u"Browse...", {}};

// The field's text-display styles.
constexpr int32 kFieldStyle = 0x81;
constexpr int32 kHiddenFieldStyle = 0x89;

// The path's full text.
String fullTextOf(const FPath* path) {
    String text;
    if (path)
        path->getFullPath(text);
    return text;
}

}  // namespace

const char16* browseButtonTitle() {
    return TranslatedString::get(browseText);
}

UPathSelectorView::UPathSelectorView(const URect& frame, int32 style, FNPath* givenPath,
                                     const char16* label, const char16* buttonTitle,
                                     UValue* givenValue)
    : UView(frame, nullptr), style(style) {
    fileTypes.setOwnership(CmContainer::kPointsOnly);
    FNPath* made = nullptr;
    // A given value wins over a given path: the path is then parsed from the value's text and
    // givenPath stays unused.
    if (givenValue) {
        value = givenValue;
        value->addReference();
        String text;
        value->toString(text);
        made = new FNPath(text, kindOfPath());
        path = made;
    } else {
        value = new UStringValue;
        if (givenPath) {
            path = givenPath;
        } else {
            made = new FNPath(kindOfPath());
            path = made;
        }
    }
    // A path made here now has two references, its creation reference and the view's; the first
    // goes after updateText. A given path gets only the view's.
    path->addReference();
    updateText();
    if (made)
        made->dropReference();
    // Attached only after updateText has written the text, so that this first write does not come
    // back through objectUpdated and applyText.
    value->attachDependent(this);

    // Layout, with the scheme's metrics.
    UScheme* scheme = getScheme();
    if (!scheme)
        scheme = UScheme::mainScheme;
    int32 margin = scheme ? scheme->getMetric(0) : 4;
    int32 buttonHeight = scheme ? scheme->getMetric(1) : 20;
    int32 buttonWidth = scheme ? scheme->getMetric(2) : 70;
    int32 fieldHeight = scheme ? scheme->getMetric(3) : 18;
    // The layout is at least two button widths wide: with the fallback metrics a frame 100 wide is
    // laid out as 140.
    int32 width = getWidth() < 2 * buttonWidth ? 2 * buttonWidth : getWidth();

    Point origin(0, 0);
    ULabel* labelView = nullptr;
    if (label && *label) {
        labelView = new ULabel(URect(0, 0, 10, fieldHeight), label, ULabel::kLeft,
                               ULabel::kFitWidth | ULabel::kFitHeight);
        URect labelFrame = labelView->getFrame();
        labelFrame.offset(0, (fieldHeight - labelFrame.getHeight()) / 2);
        labelView->setFrame(labelFrame, false);
        addView(labelView);
        labelView->setAttachFlags(kAttachLeft);
        const URect& placed = labelView->getFrame();
        origin = style & kLabelAbove ? Point(0, placed.bottom + margin / 2)
                                     : Point(placed.right + margin, 0);
    }
    int32 fieldRight = width;
    if (buttonTitle) {
        UView* made =
            scheme ? scheme->createControl(0, URect(0, 0, 0, buttonHeight), 0, nullptr, buttonTitle)
                   : nullptr;
        if (made && made->isOfClass("UControl", true)) {
            button = static_cast<UControl*>(made);
            button->sizeToFit(0, 0);
            URect buttonFrame = button->getFrame();
            // Flush right: in a width of 300 with a margin of 4, a button 70 wide starts at 230
            // and the field ends at 226.
            buttonFrame.moveTo(Point(width - buttonFrame.getWidth(), origin.v));
            button->setFrame(buttonFrame, false);
            button->setValueTarget(this, kBrowseTag);
            addView(button);
            button->setAttachFlags(kAttachRight);
            button->setEnabled(value->isEnabled());
            fieldRight = button->getFrame().left - margin;
        } else if (made) {
            made->dropReference();
        }
    }
    URect fieldFrame(origin.h, origin.v, fieldRight, origin.v + fieldHeight);
    if (button && fieldHeight < buttonHeight)
        fieldFrame.offset(0, (buttonHeight - fieldHeight) / 2);
    auto* field =
        new UTextEdit(fieldFrame, style & kHideInactiveField ? kHiddenFieldStyle : kFieldStyle,
                      value, nullptr, 0);
    // Display flags 1: the text from the left.
    field->setJustification(UTextDisplay::kLeft);
    field->setAttachFlags(kAttachLeft | kAttachRight);
    // Index 1 puts the field between the label and the button in the child order; without a label,
    // index 0 puts it ahead of the button.
    insertView(labelView ? 1 : 0, field);
}

UPathSelectorView::UPathSelectorView(const UPathSelectorView& source, CopyTag tag)
    : UView(source, tag),
      style(source.style),
      path(source.path),
      value(source.value),
      button(source.button),
      holdsButton(source.button != nullptr) {
    fileTypes.setOwnership(CmContainer::kPointsOnly);
    fileTypes.addAll(source.fileTypes);
    if (path)
        path->addReference();
    if (value) {
        value->addReference();
        value->attachDependent(this);
    }
    // In a newly built view the button belongs to the children. A copy has no children, so it
    // takes a reference of its own, and holdsButton makes the destructor give it back.
    if (button)
        button->addReference();
}

UPathSelectorView::~UPathSelectorView() {
    if (value) {
        // Detached first, since a value given by the caller can outlive the view and would go on
        // notifying it.
        value->detachDependent(this);
        value->dropReference();
    }
    if (path)
        path->dropReference();
    if (holdsButton && button)
        button->dropReference();
    fileTypes.removeAll();
}

CmObject* UPathSelectorView::clone() const {
    return new UPathSelectorView(*this, CopyTag());
}

void UPathSelectorView::sizeToFit(int32 hMargin, int32 vMargin) {
    UView::sizeToFit(hMargin, vMargin);
}

bool UPathSelectorView::isPathEnabled() {
    return value && value->isEnabled();
}

int16 UPathSelectorView::kindOfPath() const {
    // The whole nibble is compared: 0x14 is a file, 0x30 a folder although it contains the bit
    // 0x10.
    return (style & kKindMask) == kFile ? FPath::kFile : FPath::kFolder;
}

int32 UPathSelectorView::getBrowseMode() const {
    if (kindOfPath() == FPath::kFolder)
        return UFileSelector::kChooseFolder;
    return style & kMustExist ? UFileSelector::kOpenFile : UFileSelector::kSave;
}

void UPathSelectorView::setPath(FNPath* newPath) {
    if (!newPath)
        return;
    // Added before the old one is dropped, so that setting the path already held cannot destroy
    // it.
    newPath->addReference();
    if (path)
        path->dropReference();
    path = newPath;
    updateText();
}

bool UPathSelectorView::hasPath() const {
    return !fullTextOf(path).isEmpty();
}

void UPathSelectorView::setPathEnabled(bool enabled) {
    if (value)
        value->setEnabled(enabled);
    if (button)
        button->setEnabled(enabled);
}

bool UPathSelectorView::addFileType(FFileType* type) {
    if (!type)
        return false;
    fileTypes.add(type);
    return true;
}

void UPathSelectorView::updateText() {
    String text = fullTextOf(path);
    value->fromString(text.chars16());
    signalChange(1);
}

void UPathSelectorView::applyText() {
    String text;
    value->toString(text);
    auto* typed = new FNPath(text, kindOfPath());
    FNFileSystem* files = FNFileSystem::instance();
    bool accepted =
        !(style & kMustExist) ||
        (kindOfPath() == FPath::kFile ? files->fileExists(typed) : files->folderExists(typed));
    // An accepted path is assigned into the held object, so others that hold the same FNPath see
    // it too; setPath swaps the object instead.
    if (accepted) {
        *path = *typed;
    } else {
        String previous = fullTextOf(path);
        value->fromString(previous.chars16());
    }
    typed->dropReference();
}

void UPathSelectorView::objectUpdated(CmObject* changed, int32 message) {
    if (changed == value && message == UValue::kChanged) {
        if (button)
            button->setEnabled(value->isEnabled());
        applyText();
        signalChange(1);
        return;
    }
    if (changed && changed->isOfClass("UValue", true)) {
        auto* pressed = static_cast<UValue*>(changed);
        // Only a nonzero value opens the dialog, so a button value going back to 0 does not open
        // it again.
        if (pressed->getValue() != 0 && pressed->getTag() == kBrowseTag)
            browse();
    }
}

void UPathSelectorView::browse() {
    int32 mode = getBrowseMode();
    // Takes over the text as it stands in the value, so that the dialog starts from it.
    applyText();
    // Keeps the view alive while the dialog runs, since path and updateText are used after it; the
    // matching drop must stay last.
    addReference();
    // An empty path leaves the start to the selector's remembered folders.
    UFileSelector selector(mode, u"", &fileTypes, 0, hasPath() ? path : nullptr);
    if (style & kPackagesAsFolders)
        selector.flags |= UFileSelector::kPackagesAsFolders;
    if (UWindow* window = getWindow())
        selector.focusWindow = window;
    if (selector.run() > 0)
        if (FNPath* chosen = selector.getPath(0)) {
            *path = *chosen;
            updateText();
        }
    dropReference();
}

namespace {

// Runs at static initialization and fills the hook through which element makers build this view.
// It passes no path, so the path comes from the value, or is empty without one.
const bool registered = [] {
    UElementMakers::pathSelectorView = [](const URect& rect, int32 style, const char16* title,
                                          const char16* browse, UValue* value) -> UView* {
        return new UPathSelectorView(rect, style, nullptr, title, browse, value);
    };
    return true;
}();

}  // namespace

}  // namespace Kestrovan
