// IProgress: how a component that knows only interfaces shows a progress
// dialog of its host. The component creates the host's progress object by
// class ID ("UPlugProgress"), asks it for this interface, starts a dialog of
// one of three kinds, sets ranges, positions and texts, shows it, polls its
// own int32 cancel word and finishes it.
//
// Results: kDone 0; kNotSupported 1 (not in this mode or kind); kRefused 4
// (a dialog already exists, or the application is quitting); kNoDialog 5 (no
// dialog started).
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IProgress : public FUnknown {
public:
    static constexpr FUID iid{0x5B0C2E71, 0x9A4D4F36, 0xB1E8C05D, 0x27F3A964};

    enum Result : int32 { kDone = 0, kNotSupported = 1, kRefused = 4, kNoDialog = 5 };
    enum Kind : int32 {
        kSingle = 1,         // one bar and the remaining time
        kMultiStep = 2,      // a step line and a second bar
        kIndeterminate = 3,  // an animated bar
    };

    // The cancel word belongs to the component and must outlive the dialog.
    virtual int32 start(int32 kind, const char16* title, int32* cancelFlag) = 0;
    // In a multi-step dialog these work on the steps' bar.
    virtual int32 setMin(int32 value) = 0;
    virtual int32 setMax(int32 value) = 0;
    virtual int32 setValue(int32 value) = 0;
    virtual int32 setText(const char16* text) = 0;
    // Multi-step only: the maximum of the total bar.
    virtual int32 setTotalMax(int32 value) = 0;
    // The total bar's position plus delta.
    virtual int32 advance(int32 delta) = 0;
    // Multi-step only: the information line.
    virtual int32 setInfoText(const char16* text) = 0;
    virtual int32 show() = 0;
    // Closes the dialog; the object can start another.
    virtual int32 finish() = 0;

protected:
    ~IProgress() = default;
};

}  // namespace Kestrovan
