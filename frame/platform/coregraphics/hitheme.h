// The appearance theme of the CoreGraphics stand-in: the theme's drawing of
// standard elements (frames, group boxes, bevel buttons, tab panes, tabs and
// separators) into a context, the theme's brush colours, its metrics, and the
// table of system colours.
//
// The look is this stand-in's own; what callers rely on is the geometry:
// every element draws inside the bounds it is given and reaches each of its
// edges (a separator spans its bounds along its long side), so an element's
// drawn extent is its bounds. Colours and metrics come from one fixed table.
#pragma once

#include <cstdint>

#include "coregraphics/cgcolor.h"
#include "coregraphics/cgcontext.h"

typedef CGRect HIRect;
typedef int32_t OSStatus;
typedef uint32_t HIThemeOrientation;
typedef uint32_t ThemeDrawState;
typedef uint32_t HIThemeFrameKind;
typedef uint32_t HIThemeGroupBoxKind;
typedef uint16_t ThemeButtonKind;
typedef uint16_t ThemeButtonValue;
typedef uint16_t ThemeButtonAdornment;
typedef uint16_t ThemeTabStyle;
typedef uint16_t ThemeTabDirection;
typedef uint16_t HIThemeTabSize;
typedef int16_t ThemeBrush;
typedef uint32_t ThemeMetric;

enum : HIThemeOrientation { kHIThemeOrientationNormal = 0, kHIThemeOrientationInverted = 1 };
enum : ThemeDrawState { kThemeStateInactive = 0, kThemeStateActive = 1, kThemeStatePressed = 2 };
enum : HIThemeFrameKind { kHIThemeFrameTextFieldSquare = 0, kHIThemeFrameListBox = 1 };
enum : HIThemeGroupBoxKind { kHIThemeGroupBoxKindPrimary = 0, kHIThemeGroupBoxKindSecondary = 1 };
enum : ThemeButtonKind { kThemeSmallBevelButton = 8 };
enum : ThemeButtonValue { kThemeButtonOff = 0, kThemeButtonOn = 1 };
enum : ThemeButtonAdornment { kThemeAdornmentNone = 0 };
enum : ThemeTabStyle {
    kThemeTabNonFront = 0,
    kThemeTabNonFrontInactive = 2,
    kThemeTabFront = 3,
    kThemeTabFrontInactive = 4
};
// A tab's adornments: a separator line along its leading (left) or trailing
// (right) edge.
enum : ThemeButtonAdornment {
    kHIThemeTabAdornmentLeadingSeparator = 0x8,
    kHIThemeTabAdornmentTrailingSeparator = 0x10
};
typedef uint32_t HIThemeTabPosition;
typedef uint32_t HIThemeTabKind;
// Where a tab stands in its row.
enum : HIThemeTabPosition {
    kHIThemeTabPositionFirst = 0,
    kHIThemeTabPositionMiddle = 1,
    kHIThemeTabPositionLast = 2,
    kHIThemeTabPositionOnly = 3
};
enum : HIThemeTabKind { kHIThemeTabKindNormal = 0 };
enum : ThemeTabDirection { kThemeTabNorth = 0, kThemeTabSouth = 1 };
enum : HIThemeTabSize { kHIThemeTabSizeNormal = 0 };
enum : ThemeBrush {
    kThemeBrushPrimaryHighlightColor = -3,
    kThemeBrushModelessDialogBackgroundActive = 49
};
enum : ThemeMetric {
    kThemeMetricScrollBarWidth = 0,
    kThemeMetricSmallScrollBarWidth = 1,
    kThemeMetricCheckBoxHeight = 2,
    kThemeMetricRadioButtonHeight = 3,
    kThemeMetricLargeTabHeight = 10,
    kThemeMetricPushButtonHeight = 19,
    kThemeMetricSmallCheckBoxHeight = 21,
    kThemeMetricLargeProgressBarThickness = 32,
    kThemeMetricSmallPushButtonHeight = 35,
    kThemeMetricSmallRadioButtonHeight = 36,
};
// The answers: done; a kind, brush or metric the theme does not have.
enum : OSStatus { kHIThemeNoErr = 0, kHIThemeParamErr = -50 };

struct HIThemeFrameDrawInfo {
    uint32_t version;
    HIThemeFrameKind kind;
    ThemeDrawState state;
    bool isFocused;
};
struct HIThemeGroupBoxDrawInfo {
    uint32_t version;
    ThemeDrawState state;
    HIThemeGroupBoxKind kind;
};
struct HIThemeButtonDrawInfo {
    uint32_t version;
    ThemeDrawState state;
    ThemeButtonKind kind;
    ThemeButtonValue value;
    ThemeButtonAdornment adornment;
};
struct HIThemeTabPaneDrawInfo {
    uint32_t version;
    ThemeDrawState state;
    ThemeTabDirection direction;
    HIThemeTabSize size;
};
struct HIThemeTabDrawInfo {
    uint32_t version;
    ThemeTabStyle style;
    ThemeTabDirection direction;
    HIThemeTabSize size;
    ThemeButtonAdornment adornment;
    // Both only shape the tab's look.
    HIThemeTabKind kind;
    HIThemeTabPosition position;
};
struct HIThemeSeparatorDrawInfo {
    uint32_t version;
    ThemeDrawState state;
};

// Each draws in bounds (the context's user space, v growing downwards as in
// a view's context) and leaves the context's state as it found it. A null
// bounds, info or context, or an unknown kind, draws nothing and answers
// kHIThemeParamErr.
OSStatus HIThemeDrawFrame(const HIRect* bounds, const HIThemeFrameDrawInfo* info,
                          CGContextRef context, HIThemeOrientation orientation);
OSStatus HIThemeDrawGroupBox(const HIRect* bounds, const HIThemeGroupBoxDrawInfo* info,
                             CGContextRef context, HIThemeOrientation orientation);
// The label rectangle, when asked for, is the face inset by 3.
OSStatus HIThemeDrawButton(const HIRect* bounds, const HIThemeButtonDrawInfo* info,
                           CGContextRef context, HIThemeOrientation orientation, HIRect* labelRect);
OSStatus HIThemeDrawTabPane(const HIRect* bounds, const HIThemeTabPaneDrawInfo* info,
                            CGContextRef context, HIThemeOrientation orientation);
OSStatus HIThemeDrawTab(const HIRect* bounds, const HIThemeTabDrawInfo* info, CGContextRef context,
                        HIThemeOrientation orientation, HIRect* labelRect);
// Horizontal when the bounds are at least as wide as high, else vertical.
OSStatus HIThemeDrawSeparator(const HIRect* bounds, const HIThemeSeparatorDrawInfo* info,
                              CGContextRef context, HIThemeOrientation orientation);

// A new colour of the theme brush (the caller releases it); the primary
// highlight and the dialog background exist, other brushes answer
// kHIThemeParamErr with no colour.
OSStatus HIThemeBrushCreateCGColor(ThemeBrush brush, CGColorRef* color);
// The sizes of the drawn elements: scroll bar widths (15, small 11), the
// large tab height (23), push button heights (21, small 18), check box and
// radio button heights (18, small 16) and the large progress bar's
// thickness (18); other metrics answer kHIThemeParamErr and leave the
// value alone.
OSStatus GetThemeMetric(ThemeMetric metric, int32_t* value);

// A new colour of the platform's system colour table, the class colours of
// the window system's colour object by index: 1 alternateSelectedControl, 2
// alternateSelectedControlText, 3 the control tint, 4 controlBackground, 5
// control, 6 controlHighlight, 7 controlLightHighlight, 8 controlShadow, 9
// controlDarkShadow, 10 controlText, 11 disabledControlText, 12 grid, 13
// header, 14 headerText, 15 highlight, 16 keyboardFocusIndicator, 17 knob, 18
// scrollBar, 19 secondarySelectedControl, 20 selectedControl, 21
// selectedControlText, 22 selectedMenuItem, 23 selectedMenuItemText, 24
// selectedTextBackground, 25 selectedText, 26 selectedKnob, 27 shadow, 28
// textBackground, 30 windowFrame, 31 windowFrameText; 0, 29 and every other
// index give text. The caller releases it.
CGColorRef CGColorCreateSystemColor(int32_t index);
