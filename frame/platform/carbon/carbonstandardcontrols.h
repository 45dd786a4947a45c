// The standard controls of the Carbon stand-in: push buttons, check boxes,
// radio buttons, scroll bars and progress bars as HIViews, drawn by the
// window-system stand-in's own buttons, scrollers and progress indicators
// in the theme's normal, small or large size. Every HIView carries the
// control part: a 32-bit value with minimum, maximum and view size, an
// activated and an enabled state, a title, a command ID and control
// properties by creator and tag.
//
// The toolbox's click: a press on a control in a Carbon window that the
// window's handlers leave is offered to the control as
// kEventControlGetClickActivation (when the window was not active),
// kEventControlClick and kEventControlTrack. The standard tracking follows
// the mouse until the button is released (check and radio buttons toggle
// their value when auto-toggle is on, the scroll bar calls its live
// action for the part held); a release on a part then sends
// kEventControlValueFieldChanged (a changed value), kEventControlHit and,
// for a push button, kEventCommandProcess with its command ID, each to the
// control's own target. A wheel turn over a control is sent to it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "carbon/carbonapplication.h"
#include "carbon/carboncontrols.h"

typedef int32_t SInt32;
typedef int16_t HIViewPartCode;
typedef UInt32 HIViewFocusOptions;
typedef void (*ControlActionProcPtr)(ControlRef control, ControlPartCode part);
typedef ControlActionProcPtr ControlActionUPP;
inline ControlActionUPP NewControlActionUPP(ControlActionProcPtr proc) {
    return proc;
}

// The theme metrics (GetThemeMetric) are those of coregraphics/hitheme.h.

enum : ControlPartCode {
    kControlNoPart = 0,
    kControlButtonPart = 10,
    kControlCheckBoxPart = 11,
    kControlUpButtonPart = 20,
    kControlDownButtonPart = 21,
    kControlPageUpPart = 22,
    kControlPageDownPart = 23,
    kControlIndicatorPart = 129,
};
enum : HIViewPartCode { kHIViewFocusNoPart = 0, kHIViewFocusNextPart = -1 };
enum : HIViewFocusOptions { kHIViewFocusWithoutWrapping = 1 };

// Control data tags of the standard controls.
enum : ResType {
    kControlSizeTag = CarbonFourCC("size"),
    kControlPushButtonDefaultTag = CarbonFourCC("dflt"),
    kControlProgressBarIndeterminateTag = CarbonFourCC("inde"),
};
enum : uint16_t { kControlSizeNormal = 0, kControlSizeSmall = 1, kControlSizeLarge = 2 };

// Events of the controls and of commands.
enum : UInt32 {
    kEventControlHit = 1,
    kEventControlClick = 13,
    kEventControlTrack = 51,
    kEventControlValueFieldChanged = 151,
};
enum : OSType {
    kEventParamControlPart = CarbonFourCC("cprt"),
    typeControlPartCode = CarbonFourCC("cprt"),
};
enum : UInt32 { kHICommandFromControl = 2 };
enum : UInt32 { kActivateAndIgnoreClick = 2 };

// The controls, with one reference, made without a window (window null) or
// in the window's root view. paramErr without bounds or out pointer.
OSStatus CreatePushButtonControl(WindowRef window, const QDRect* bounds, CFStringRef title,
                                 ControlRef* outControl);
OSStatus CreateCheckBoxControl(WindowRef window, const QDRect* bounds, CFStringRef title,
                               SInt32 initialValue, bool autoToggle, ControlRef* outControl);
OSStatus CreateRadioButtonControl(WindowRef window, const QDRect* bounds, CFStringRef title,
                                  SInt32 initialValue, bool autoToggle, ControlRef* outControl);
OSStatus CreateScrollBarControl(WindowRef window, const QDRect* bounds, SInt32 value,
                                SInt32 minimum, SInt32 maximum, SInt32 viewSize, bool liveTracking,
                                ControlActionUPP liveTrackingProc, ControlRef* outControl);
OSStatus CreateProgressBarControl(WindowRef window, const QDRect* bounds, SInt32 value,
                                  SInt32 minimum, SInt32 maximum, bool indeterminate,
                                  ControlRef* outControl);
// Which standard control a view is: 'push', 'chbx', 'rdio', 'sbar', 'prgb',
// or 0 for any other view.
OSType CarbonStandardControlKind(ControlRef control);

// The control part of every view.
OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title);
// A new string the caller releases.
OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* outTitle);
OSStatus HIViewSetActivated(HIViewRef view, bool activated);
bool HIViewIsActivated(HIViewRef view);
OSStatus HIViewSetEnabled(HIViewRef view, bool enabled);
bool HIViewIsEnabled(HIViewRef view, HIViewRef* outEnabledView);
// The value is kept between the minimum and the maximum.
OSStatus HIViewSetValue(HIViewRef view, SInt32 value);
SInt32 HIViewGetValue(HIViewRef view);
void SetControl32BitValue(ControlRef control, SInt32 value);
SInt32 GetControl32BitValue(ControlRef control);
void SetControl32BitMinimum(ControlRef control, SInt32 minimum);
SInt32 GetControl32BitMinimum(ControlRef control);
void SetControl32BitMaximum(ControlRef control, SInt32 maximum);
SInt32 GetControl32BitMaximum(ControlRef control);
void SetControlViewSize(ControlRef control, SInt32 viewSize);
SInt32 GetControlViewSize(ControlRef control);
OSStatus HIViewSetCommandID(HIViewRef view, UInt32 commandID);
OSStatus HIViewGetCommandID(HIViewRef view, UInt32* outCommandID);
enum : OSStatus { errControlPropertyNotFoundErr = -30596 };
OSStatus SetControlProperty(ControlRef control, OSType creator, OSType tag, UInt32 size,
                            const void* data);
OSStatus GetControlProperty(ControlRef control, OSType creator, OSType tag, UInt32 bufferSize,
                            UInt32* actualSize, void* buffer);
OSStatus RemoveControlProperty(ControlRef control, OSType creator, OSType tag);
// The focus within the view's window: kHIViewFocusNoPart takes it from the
// view (when it has it), any other part gives it to the view.
OSStatus HIViewSetFocus(HIViewRef view, HIViewPartCode part, HIViewFocusOptions options);
// The bounds (origin 0) of the view.
OSStatus HIViewGetBounds(HIViewRef view, HIRect* outBounds);
// The size the control needs for its content at its size variant;
// errUnknownControl for views without one.
OSStatus HIViewGetOptimalBounds(HIViewRef view, HIRect* outBounds, float* outBaseline);
