// UColorSelector: the model of one colour that the user edits, with a choice
// of editor: the platform's colour panel (mode 1) or the framework's own
// colour dialog (mode 0). Setting the colour signals change 1 to the
// selector's dependents.
//
// Running an editor belongs to the libraries that hold the panel and the
// dialog: they register the runner, which edits the selector's colour in
// place and answers true. Without a runner nothing is edited and run
// answers false. Main thread only.
#pragma once

#include "containers/cmobject.h"
#include "gui/graphics/ucolor.h"

namespace Kestrovan {

class UColorSelector : public CmObject {
    FCLASS(UColorSelector, CmObject)

public:
    typedef bool (*Runner)(UColorSelector& selector);
    static inline Runner runner = nullptr;

    UColorSelector(const UColor& colour, int32 usePlatformPanel)
        : color(colour), usePlatformPanel(usePlatformPanel) {
        signalChange(1);
    }
    explicit UColorSelector(int32 usePlatformPanel) : usePlatformPanel(usePlatformPanel) {}

    CmObject* clone() const override { return new UColorSelector(color, usePlatformPanel); }

    void setColor(const UColor& colour) {
        color.setRGB(colour.getRGB());
        signalChange(1);
    }
    UColor& getColor() { return color; }
    int32 usesPlatformPanel() const { return usePlatformPanel; }

    // Edits the colour with the chosen editor.
    bool run() { return runner ? runner(*this) : false; }

private:
    UColor color;
    int32 usePlatformPanel = 0;
};

}  // namespace Kestrovan
