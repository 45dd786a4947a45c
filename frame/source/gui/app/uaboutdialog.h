// UAboutDialog: the window that shows the application's picture or name. As
// an about box it runs modally and a click closes it (a click and drag
// moves it); as a splash window it stays open without modality while the
// application starts, ignores clicks and shows status texts in a line at its
// bottom. Without a picture it is a 400 x 200 window with the application's
// name and the status line.
#pragma once

#include "gui/app/umodaldialog.h"

namespace Kestrovan {

class UBitmap;
class UFont;
class ULabel;

class UAboutDialog : public UModalDialog {
    FCLASS(UAboutDialog, UModalDialog)

public:
    // The size of the window without a picture.
    static constexpr int32 kNameWidth = 400;
    static constexpr int32 kNameHeight = 200;

    // The picture (null for the name-only window; a reference is taken by
    // the image view).
    UAboutDialog(bool splash, UBitmap* bitmap, bool framed, const char16* title);
    // The picture by the name of a bitmap resource of the current skin; the
    // name-only window when there is none.
    UAboutDialog(bool splash, const char* bitmapName, bool framed, const char16* title);
    ~UAboutDialog() override;

    // A copy of the window with the splash word and the status label.
    CmObject* clone() const override;

    // About box: runs modally, then drops the creator's reference. Splash:
    // opens and draws at once.
    void show();
    // The status line's text, on screen at once; nothing without the line.
    void setText(const char16* text);
    bool isSplash() const { return splash != 0; }
    ULabel* getStatusLabel() const { return statusLabel; }

    // A label with the text and alignment style, in the font, fitted to its
    // text and added; the label.
    ULabel* addLabel(const URect& rect, const char16* text, const UFont& font, int32 style);
    // The same in the window's rectangle shrunk by the style's sides: 0x1
    // left and 0x2 right by dx, 0x10 top and 0x20 bottom by dy.
    ULabel* addLabelInFrame(const char16* text, const UFont& font, int32 style, int32 dx, int32 dy);

    // A splash window ignores clicks; an about box moves on a drag and
    // closes on a click. Always 1.
    bool onMouseDown(const Point& where) override;

private:
    UAboutDialog(const UAboutDialog& other);
    void build(UBitmap* bitmap, bool framed);

    int32 splash;
    ULabel* statusLabel = nullptr;
};

}  // namespace Kestrovan
