// The tooltip displays (the collection itself is declared with the desktop,
// gui/core/udesktop.h, and implemented here). When the mouse moves over a window, the window asks
// the one tooltip collection to update: it finds the innermost view under the mouse that has a
// tooltip, asks it for its text and shows the text twice: as the platform's native tooltip of the
// view, and through every tooltip display, a controller whose string value "tipValue" a GUI
// description can bind to a text field, so that a help line follows the mouse. Tooltips as a whole
// can be switched off.
#pragma once

#include "gui/core/udesktop.h"
#include "gui/values/fcontroller.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class UStringValue;
class UWindow;

class UToolTipDisplay : public FController, public IToolTipDisplay {
    FCLASS(UToolTipDisplay, FController)

public:
    static constexpr const char* kTipValue = "tipValue";

    // Makes the tip value and joins the collection's displays.
    UToolTipDisplay();
    ~UToolTipDisplay() override;

    void show(UWindow* window, const Point& where, UView* view) override;
    void hide() override { stopTracking(); }
    virtual void stopTracking();
    // The tracked view's text at the point (its own coordinates) becomes the
    // tip value's text.
    virtual void updateText(const Point& where);

    // "tipValue"; null for every other name.
    UValue* getValue(const char* name) override;
    // "Idle": the text follows the mouse. 0 for other messages.
    int32 handleMessage(FMessage& message) override;
    // The tracked view is being destroyed (2): stop tracking it.
    void dependencyChanged(FUnknown* changed, int32 message) override;
    FController* clone() const override { return new UToolTipDisplay; }

    UView* getTrackedView() const { return trackedView; }
    UStringValue* getTipValue() const { return tipValue; }
    // Set only to serve one window.
    void setWindow(UWindow* only) { window = only; }

private:
    UWindow* window = nullptr;
    UStringValue* tipValue = nullptr;
    UView* trackedView = nullptr;
    Point mousePosition;
    bool idleRegistered = false;
};

}  // namespace Kestrovan
