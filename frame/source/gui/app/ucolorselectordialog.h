// UColorSelectorDialog: the framework's "Color Selector" dialog of a colour
// selector. A row of the 33 standard colours, a brightness row ("Value") and
// rows for red, green and blue (a numeric field and a slider, 0 to 255), a
// preview cell, a text field with the colour's text form, and "OK", "Apply"
// and "Cancel". "OK" and "Apply" write the colour back into the selector,
// which signals change 1; nothing reaches it before.
#pragma once

#include "gui/app/umodaldialog.h"
#include "gui/graphics/ucolor.h"

namespace Kestrovan {

class UColorCell;
class UColorCellArray;
class UColorSelector;
class UColorValue;
class UIntValue;
class USlider;
class UValueBox;

class UColorSelectorDialog : public UModalDialog {
    FCLASS(UColorSelectorDialog, UModalDialog)

public:
    // The tags of the dialog's values and buttons.
    enum Tag : int32 {
        kOkTag = 0,
        kApplyTag = 1,
        kCancelTag = 2,
        kStandardTag = 3,
        kBrightnessTag = 4,
        kComponentTag = 6,
        kTextTag = 7
    };

    // Builds the dialog for the selector (not owned; it outlives the dialog).
    UColorSelectorDialog(const URect& frame, UColorSelector* selector);
    // Releases the six values it holds.
    ~UColorSelectorDialog() override;

    // Reacts to its values by tag; everything else goes to the dialog.
    void objectUpdated(CmObject* changed, int32 message) override;
    // A dialog built afresh on the same frame for the same selector.
    CmObject* clone() const override;

    // Builds the dialog on (0, 0, 400, 310) for the selector, runs it
    // modally and releases it.
    static void run(UColorSelector& selector);

    // 8-bit levels and 16-bit components (white is 65280).
    static int32 toComponent(int32 level);
    static int32 toLevel(int32 component, bool nearest);
    // The largest component in 8-bit form.
    static int32 brightnessOf(const UColor& colour, bool nearest);

    UIntValue* getBrightness() const { return brightness; }
    UIntValue* getRed() const { return red; }
    UIntValue* getGreen() const { return green; }
    UIntValue* getBlue() const { return blue; }
    UIntValue* getStandardIndex() const { return standardIndex; }
    UColorValue* getColorText() const { return colorText; }
    UColorCellArray* getStandardColors() const { return standardColors; }
    UColorCell* getPreview() const { return preview; }
    USlider* getBrightnessSlider() const { return brightnessSlider; }
    const UColor& getBaseColor() const { return baseColor; }

private:
    void build();
    // The red, green and blue values as a colour.
    UColor editedColor() const;
    void show(const UColor& colour, bool asText);
    void takeBase(const UColor& colour);
    void setComponents(const UColor& colour);
    void writeBack();

    UColorSelector* selector;
    UColor baseColor;
    UColor edited;
    USlider* brightnessSlider = nullptr;
    UValueBox* brightnessBox = nullptr;
    UIntValue* brightness = nullptr;
    UIntValue* red = nullptr;
    UIntValue* green = nullptr;
    UIntValue* blue = nullptr;
    UIntValue* standardIndex = nullptr;
    UColorValue* colorText = nullptr;
    UColorCellArray* standardColors = nullptr;
    UColorCell* preview = nullptr;
};

}  // namespace Kestrovan
