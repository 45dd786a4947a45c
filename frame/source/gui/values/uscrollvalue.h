// UScrollValue: the integer value behind every scroll bar. Its value is the
// scroll position and its maximum the scrollable range; it adds the visible
// size (the knob's length), a line and a page step, an optional step source
// that makes steps follow uneven spacing, and the pacing of auto-scrolling.
#pragma once

#include "gui/values/uvalue.h"

namespace Kestrovan {

// Gives a scroll value uneven steps. Modes: 0 the value adjusted to a step,
// 1 the step boundary at or below the value, 2 the step boundary above it.
class IScrollStepSource {
public:
    virtual int32 step(int32 value, int32 mode) = 0;

protected:
    ~IScrollStepSource() = default;
};

class UScrollValue : public UIntValue {
    CMCLASS(UScrollValue, UIntValue)

public:
    // Value, minimum and maximum 0; kind 2; no visible size (-1), steps 0.
    UScrollValue();
    UScrollValue(const UScrollValue& other) = default;
    UScrollValue* clone() const override { return new UScrollValue(*this); }
    static FObject* create();

    // With a step source, a new value is first adjusted to a step.
    void setValue(int32 value) override;
    using UIntValue::setValue;

    // Steps below 1 are stored as 1.
    void setLineStep(int32 step) { lineStep = step > 0 ? step : 1; }
    void setPageStep(int32 step) { pageStep = step > 0 ? step : 1; }
    // With a step source, the width of the step around the value.
    int32 getLineStep();
    int32 getPageStep() const { return pageStep; }
    // Signals change 1 when the size changes, so bound bars resize their
    // knob.
    void setVisibleSize(int32 size);
    int32 getVisibleSize() const { return visibleSize; }
    void setStepSource(IScrollStepSource* source) { stepSource = source; }
    IScrollStepSource* getStepSource() const { return stepSource; }

    // Whether the next auto-scroll step is due; ratio is how far the mouse
    // is beyond the scrolling edge relative to the margin (0 at the margin,
    // 1 and more far beyond). A due step sets the next one 50 to 500 ms
    // ahead, the sooner the farther the mouse is.
    bool isAutoScrollDue(double ratio);
    // The same at a given time (platform milliseconds).
    bool isAutoScrollDueAt(double ratio, uint32 now);
    uint32 getAutoScrollInterval() const { return autoScrollInterval; }

private:
    int32 visibleSize = -1;
    int32 lineStep = 0;
    int32 pageStep = 0;
    IScrollStepSource* stepSource = nullptr;
    uint32 nextAutoScrollTime = 0;
    uint32 autoScrollInterval = 0;
};

}  // namespace Kestrovan
