// Carbon controls of the stand-in: the Unicode edit-text control, a
// single-line (or multi-line) text field with a selection of 16-bit offsets,
// a password mode, a font and a horizontal flush. Its text, selection and
// font style go through the control data calls; it edits its text on the
// raw key events sent to its own event target (printable characters replace
// the selection; Backspace, forward Delete, the arrows, Home and End), and
// leaves every other key unhandled.
#pragma once

#include <cstddef>
#include <cstdint>

#include "carbon/carbonwindows.h"
#include "carbon/rgbcolor.h"
#include "coretext/ctfont.h"

typedef int16_t ControlPartCode;
typedef OSType ResType;

enum : ControlPartCode { kControlEntireControl = 0, kControlEditTextPart = 5 };

enum : ResType {
    kControlEditTextSingleLineTag = CarbonFourCC("sglc"),
    kControlEditTextCFStringTag = CarbonFourCC("cfst"),
    kControlEditTextSelectionTag = CarbonFourCC("sele"),
    kControlFontStyleTag = CarbonFourCC("font"),
};
enum : OSStatus { errDataNotSupported = -30583, errDataSizeMismatch = -30598 };

struct ControlEditTextSelectionRec {
    int16_t selStart;
    int16_t selEnd;
};

enum : int16_t { kControlUseSizeMask = 0x0004, kControlUseJustMask = 0x0040 };
enum : int16_t { teFlushLeft = -2, teFlushRight = -1, teCenter = 1 };
struct ControlFontStyleRec {
    int16_t flags;
    int16_t font;
    int16_t size;
    int16_t style;
    int16_t mode;
    int16_t just;
    RGBColor foreColor;
    RGBColor backColor;
};

typedef UInt32 HIThemeTextHorizontalFlush;
enum : HIThemeTextHorizontalFlush {
    kHIThemeTextHorizontalFlushLeft = 0,
    kHIThemeTextHorizontalFlushCenter = 1,
    kHIThemeTextHorizontalFlushRight = 2,
};

// A new edit-text control with one reference (window may be null: the
// control joins a window when added to one of its views).
OSStatus CreateEditUnicodeTextControl(WindowRef window, const QDRect* bounds, CFStringRef text,
                                      bool isPassword, const ControlFontStyleRec* style,
                                      ControlRef* outControl);
// The data of a tag; errDataNotSupported for a tag the control does not
// know, errDataSizeMismatch for a wrong size, errUnknownControl for no edit
// control.
OSStatus SetControlData(ControlRef control, ControlPartCode part, ResType tag, size_t size,
                        const void* data);
// Copies the tag's data (kControlEditTextCFStringTag: a new CFStringRef the
// caller releases) into data of bufferSize bytes.
OSStatus GetControlData(ControlRef control, ControlPartCode part, ResType tag, size_t bufferSize,
                        void* data, size_t* actualSize);
// The font (retained by the control) and the flush of the control's text.
OSStatus HIViewSetTextFont(HIViewRef view, ControlPartCode part, CTFontRef font);
CTFontRef HIViewGetTextFont(HIViewRef view, ControlPartCode part);
OSStatus HIViewSetTextHorizontalFlush(HIViewRef view, ControlPartCode part,
                                      HIThemeTextHorizontalFlush flush);
OSStatus HIViewGetTextHorizontalFlush(HIViewRef view, ControlPartCode part,
                                      HIThemeTextHorizontalFlush* outFlush);
// Whether the edit control hides its text (a password field), and whether
// it is single-line.
bool CarbonEditTextIsPassword(ControlRef control);
bool CarbonEditTextIsSingleLine(ControlRef control);

OSStatus HIViewSetNeedsDisplay(HIViewRef view, bool needsDisplay);

// The window whose focused control gets the keys (null: the active one).
OSStatus SetUserFocusWindow(WindowRef window);
WindowRef GetUserFocusWindow();

// The theme's I-beam cursor (the stand-in remembers it; see SetThemeCursor).
enum : UInt32 { kThemeIBeamCursor = 4 };
