// UProgressHook: the object through which long operations (copies,
// extractions, streams) report their progress and learn that the user
// cancelled them. It is a plain polymorphic object, not reference-counted:
// whoever starts the operation owns it and keeps it alive for its length.
//
// Progress values are 31-bit; an operation that counts 64-bit bytes divides
// them by the scale divisor first.
//
// The value and text targets (the progress bar and the status line of a
// dialog) come with the dialogs; until a target is set, the value operations
// keep nothing and read 0, and texts are not shown.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

class UProgressHook {
public:
    UProgressHook() = default;
    virtual ~UProgressHook() = default;

    UProgressHook(const UProgressHook&) = delete;
    UProgressHook& operator=(const UProgressHook&) = delete;

    // The pointed cancel flag; false without one.
    virtual bool isCanceled() const { return cancelFlag && *cancelFlag; }
    // Nesting of the operations that report through this hook.
    virtual void begin() { nesting++; }
    virtual void end() { nesting--; }
    // The status text, shown by the text target when there is one.
    virtual void setText(const char16* /*text*/) {}
    virtual void setCancelFlag(bool* flag) { cancelFlag = flag; }
    virtual bool* getCancelFlag() const { return cancelFlag; }
    // Forwarded to the value target when there is one.
    virtual void setMin(int32 /*value*/) {}
    virtual void setMax(int32 /*value*/) {}
    virtual void setValue(int32 /*value*/) {}
    // The value target's current value; 0 without one.
    virtual int32 getValue() const { return 0; }
    // The value target's value plus amount.
    virtual void advance(int32 amount) { setValue(getValue() + amount); }
    virtual int32 getScaleDivisor() const { return scaleDivisor; }

    // The divisor of 64-bit byte counts (1 by default).
    void setScaleDivisor(int32 divisor) { scaleDivisor = divisor; }
    int32 getNesting() const { return nesting; }

protected:
    bool* cancelFlag = nullptr;
    int32 nesting = 0;
    int32 scaleDivisor = 1;
};

}  // namespace Kestrovan
