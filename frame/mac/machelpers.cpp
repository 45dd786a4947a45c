#include "frame/mac/machelpers.h"

#include "gui/core/ukeycode.h"

namespace Kestrovan {

UColor colorFromCGColor(CGColorRef color, float* alpha) {
    UColor colour;
    const CGFloat* components = color ? CGColorGetComponents(color) : nullptr;
    size_t count = color ? CGColorGetNumberOfComponents(color) : 0;
    // Gray and alpha, or red, green, blue and alpha.
    bool gray = count == 1 || count == 2;
    if (components && (gray || count >= 3)) {
        colour.red = uint16(components[0] * kColorChannelScale);
        colour.green = uint16(components[gray ? 0 : 1] * kColorChannelScale);
        colour.blue = uint16(components[gray ? 0 : 2] * kColorChannelScale);
    }
    size_t alphaIndex = gray ? 1 : 3;
    if (alpha)
        *alpha = components && count > alphaIndex ? float(components[alphaIndex]) : 1.0f;
    return colour;
}

int32 convertCarbonModifiers(uint32 modifiers) {
    int32 bits = 0;
    if (modifiers & 0x200)
        bits |= UKeyCode::kShift;
    if (modifiers & 0x800)
        bits |= UKeyCode::kOption;
    if (modifiers & 0x100)
        bits |= UKeyCode::kCommand;
    if (modifiers & 0x1000)
        bits |= UKeyCode::kControl;
    return bits;
}

}  // namespace Kestrovan
