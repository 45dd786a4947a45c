/*
 * Builds and shows a fixed-size window that serves either as a modal about box or as a splash
 * window. Both public constructors end in the same build step, which fills the window with a
 * bitmap or, without one, with the application's name and a status line, then sizes and centres
 * it. Showing it splits the two uses: the about box runs modally and then releases itself, while
 * the splash window opens and returns to the caller. Text set later appears only in the window
 * that has a status line.
 */
#include "gui/app/uaboutdialog.h"

#include "gui/controls/ulabel.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ubrush.h"
#include "gui/views/udesktop.h"
#include "gui/views/uimage.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

// The window styles of the three looks.
const uint32 kStyleUnframed = 0x408200;
const uint32 kStyleFramedSplash = 0x4402C0;
const uint32 kStyleFramedAbout = 0x400280;
// Cleared for the name-only window.
const uint32 kNameOnlyCleared = 0x200 | 0x80;
// Set when a splash window opens.
const uint32 kSplashOpenStyle = 0x400000;
// The status line's alignment: left and bottom.
const int32 kStatusStyle = 33;
const int32 kStatusMargin = 10;
const int32 kStatusHeight = 40;

// These are the bits of a label's style, so one value both aligns the text and selects the insets
// in addLabelInFrame. kStatusStyle's 33 is 0x20 + 0x1, bottom and left.
enum SideBits : int32 { kLeftSide = 0x1, kRightSide = 0x2, kTopSide = 0x10, kBottomSide = 0x20 };

// The bitmap resource of the name in the current skin, one reference for
// the caller; null when there is none.
UBitmap* bitmapNamed(const char* name) {
    UIWizard* wizard = name ? UIWizard::peekDefault() : nullptr;
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    UBitmap* bitmap = description ? description->getBitmapResource(name) : nullptr;
    if (bitmap)
        bitmap->addReference();
    return bitmap;
}

}  // namespace

// The frame and style start empty because build sets both. It reads the splash flag, which is
// initialised before the body runs. A null bitmap selects the window with the name.
UAboutDialog::UAboutDialog(bool splash, UBitmap* bitmap, bool framed, const char16* title)
    : UModalDialog(URect(), 0, title), splash(splash ? 1 : 0) {
    build(bitmap, framed);
}

UAboutDialog::UAboutDialog(bool splash, const char* bitmapName, bool framed, const char16* title)
    : UModalDialog(URect(), 0, title), splash(splash ? 1 : 0) {
    UBitmap* bitmap = bitmapNamed(bitmapName);
    // A bitmap that was found but is not valid counts as none. The pointer itself is kept, so its
    // reference is still dropped afterwards.
    build(bitmap && bitmap->isValid() ? bitmap : nullptr, framed);
    if (bitmap)
        bitmap->dropReference();
}

// Does not call build, so the copy gets the frame, style, title and splash flag but no image or
// labels.
UAboutDialog::UAboutDialog(const UAboutDialog& other)
    : UModalDialog(other.frame, other.getStyle(), other.getTitle()), splash(other.splash) {}

UAboutDialog::~UAboutDialog() = default;

CmObject* UAboutDialog::clone() const {
    // The scheme override is static; it is saved and put back so that constructing the copy leaves
    // it as it was.
    UScheme* override = UScheme::overrideScheme;
    auto* copy = new UAboutDialog(*this);
    UScheme::overrideScheme = override;
    copyWindowFields(copy);
    copy->setDefaultButton(getDefaultButton());
    // The status line belongs to this window's views: the copy has none
    // until it gets views of its own.
    return copy;
}

void UAboutDialog::build(UBitmap* bitmap, bool framed) {
    // The unframed look takes precedence: the splash flag chooses a style only for a framed
    // window.
    setStyleFlags(!framed ? kStyleUnframed : splash ? kStyleFramedSplash : kStyleFramedAbout);
    URect rect;
    if (bitmap) {
        URect imageFrame(0, 0, bitmap->getWidth(), bitmap->getHeight());
        auto* image = new UImage(imageFrame, bitmap);
        // The current brush can only be read, so a copy is changed and set. It keeps the colour
        // but has alpha 0, leaving the image without an opaque ground behind it.
        if (const UBrush* background = getBackgroundColor()) {
            UBrush transparent(*background);
            transparent.alpha = 0.0f;
            setBackgroundColor(transparent);
        }
        rect = image->getFrame();
        addView(image);
    } else {
        rect = URect(0, 0, kNameWidth, kNameHeight);
        setStyleFlags(getStyle() & ~kNameOnlyCleared);
        UApplication* application = getApplication();
        const char16* name = application ? application->getApplicationName().chars16()
                                         : UApplication::applicationName().chars16();
        addView(new ULabel(rect, name, 0, 0));
        // Measured up from the bottom: in a window 200 high, the line spans 200 - 10 - 40 = 150 to
        // 190.
        statusLabel =
            new ULabel(URect(rect.left + kStatusMargin, rect.bottom - kStatusMargin - kStatusHeight,
                             rect.right, rect.bottom - kStatusMargin),
                       u"", kStatusStyle, 0);
        addView(statusLabel);
    }
    setSize(UPoint(rect.getWidth(), rect.getHeight()));

    UDesktop* desktop = UDesktop::instance();
    if (!desktop)
        return;
    Rect area;
    // With several screens, the window is centred on screen 0 rather than across all of them. If
    // that screen's rectangle cannot be had, centerOnScreen takes over.
    if (desktop->getScreenCount() > 1) {
        if (!desktop->getScreenRect(0, area, false)) {
            centerOnScreen();
            return;
        }
    } else {
        area = desktop->getDesktopFrame();
    }
    // The area's own origin is added because a screen need not start at 0. An area from 0 to 1920
    // and a width of 400 give 760.
    int32 left = area.left + (area.right - area.left - rect.getWidth()) / 2;
    int32 top = area.top + (area.bottom - area.top - rect.getHeight()) / 2;
    setPosition(UPoint(left, top));
}

// For an about box the dialog drops its reference once runModal returns, so the caller must not
// rely on the pointer afterwards. A splash window keeps its reference and is painted at once,
// without waiting for the event loop.
void UAboutDialog::show() {
    if (!splash) {
        runModal();
        dropReference();
        return;
    }
    setStyleFlags(getStyle() | kSplashOpenStyle);
    open();
    updateNow();
}

void UAboutDialog::setText(const char16* text) {
    if (!statusLabel)
        return;
    // The deferral state is remembered because the calls below switch it on and off. A caller that
    // was already deferring finds it on again and gets no immediate paint; otherwise the new text
    // is drawn before this returns.
    bool heldBefore = isUpdateDeferred();
    setUpdateDeferred(true);
    invalidate();
    setUpdateDeferred(false);
    statusLabel->setTitle(text ? text : u"");
    statusLabel->invalidate();
    setUpdateDeferred(heldBefore);
    if (!heldBefore)
        updateNow();
}

ULabel* UAboutDialog::addLabel(const URect& rect, const char16* text, const UFont& font,
                               int32 style) {
    auto* label = new ULabel(rect, text, style, 0);
    // The font has to be set before the fit, since the label's size depends on it.
    label->setFont(font);
    label->sizeToFit(0, 0);
    addView(label);
    return label;
}

ULabel* UAboutDialog::addLabelInFrame(const char16* text, const UFont& font, int32 style, int32 dx,
                                      int32 dy) {
    // Only sides named in the style are moved inwards. In a frame of 400 by 300, style 0x21 with
    // dx and dy 10 moves the left edge to 10 and the bottom to 290; right and top stay.
    URect rect = getFrameSizeRect();
    if (style & kLeftSide)
        rect.left += dx;
    if (style & kRightSide)
        rect.right -= dx;
    if (style & kTopSide)
        rect.top += dy;
    if (style & kBottomSide)
        rect.bottom -= dy;
    return addLabel(rect, text, font, style);
}

// Child views get the click first. A splash window swallows the rest, so clicking does not close
// it. In an about box a drag moves the window and a plain click closes it, as does any click when
// there is no controller to detect a drag.
bool UAboutDialog::onMouseDown(const Point& where) {
    if (UView::onMouseDown(where) || splash)
        return true;
    UController* controller = UController::peekInstance();
    if (controller && controller->detectDrag())
        beginMoveTracking(where);
    else
        closeWindow();
    return true;
}

}  // namespace Kestrovan
