// UColorSelector: the model of one colour that the user edits, with a choice
// of editor: the platform's colour panel or the framework's own colour
// selector dialog. Setting the colour signals change 1 to the selector's
// dependents; so do the dialog's "OK" and "Apply". Main thread only.
#pragma once

#include "containers/cmobject.h"
#include "gui/graphics/ucolor.h"

namespace Kestrovan {

class UColorSelector : public CmObject {
    FCLASS(UColorSelector, CmObject)

public:
    // Copies the colour and signals change 1.
    UColorSelector(const UColor& colour, int32 usePlatformPanel);
    // Starts black and signals nothing.
    explicit UColorSelector(int32 usePlatformPanel);

    CmObject* clone() const override;

    // Copies the colour's red, green and blue and signals change 1.
    void setColor(const UColor& colour);
    UColor& getColor() { return color; }
    int32 usesPlatformPanel() const { return usePlatformPanel; }

    // Edits the colour with the chosen editor: the platform's colour panel
    // (its OK sets the colour; Cancel leaves it; without the platform
    // layer nothing runs) or the framework dialog. True, except when the
    // dialog's library is not there to run the dialog.
    bool run();
    // Runs the framework dialog on (0, 0, 400, 310) modally.
    bool runDialog();

private:
    UColor color;
    int32 usePlatformPanel = 0;
};

}  // namespace Kestrovan
