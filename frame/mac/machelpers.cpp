/*
 * Converts colours, keys and times between the platform's forms and the framework's. Colour
 * channels share one factor, kColorChannelScale, multiplied on the way in and divided on the way
 * out, so makeNSColor and convertNSColor mirror each other up to truncation. pickColor uses both
 * around a modal panel and is hooked into ColorSelectorFace by a static initialiser. getFileDates
 * goes through UTCDateTime to reuse convertUTCToCmTime.
 */
#include "frame/mac/machelpers.h"

#include <sys/stat.h>

#include "appkit/nscolor.h"
#include "appkit/nscolorpanel.h"
#include "carbon/carbonevents.h"
#include "carbon/keyboardlayout.h"
#include "containers/cmtime.h"
#include "corefoundation/cfdate.h"
#include "corefoundation/cftimezone.h"
#include "frame/mac/autoreleasepool.h"
#include "frame/mac/cocoaconversions.h"
#include "gui/core/ucolorselectorface.h"
#include "gui/core/ukeycode.h"

namespace Kestrovan {

UColor colorFromCGColor(CGColorRef color, float* alpha) {
    UColor colour;
    const CGFloat* components = color ? CGColorGetComponents(color) : nullptr;
    // A null colour counts as no components, which leaves the channels as UColor made them and
    // gives an alpha of 1.
    size_t count = color ? CGColorGetNumberOfComponents(color) : 0;
    // Gray and alpha, or red, green, blue and alpha.
    bool gray = count == 1 || count == 2;
    if (components && (gray || count >= 3)) {
        // The casts drop the fraction: 0.3 gives 19660.2 and so 19660. A gray value fills all
        // three channels.
        colour.red = uint16(components[0] * kColorChannelScale);
        colour.green = uint16(components[gray ? 0 : 1] * kColorChannelScale);
        colour.blue = uint16(components[gray ? 0 : 2] * kColorChannelScale);
    }
    // The alpha comes straight after the colour components. Three components have no index 3, so
    // the alpha is then 1.
    size_t alphaIndex = gray ? 1 : 3;
    if (alpha)
        *alpha = components && count > alphaIndex ? float(components[alphaIndex]) : 1.0f;
    return colour;
}

// The bits are tested independently and add up: 0x300 is Shift and Command and gives 1 | 4 = 5.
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

namespace {

struct SpecialKey {
    int32 keyCode;
    int16 virtualKey;
};
constexpr SpecialKey kSpecialKeys[] = {
    {51, 1},   {48, 2},   {36, 4},   {113, 5},  {53, 6},   {49, 7},   {119, 9},  {115, 10},
    {123, 11}, {126, 12}, {124, 13}, {125, 14}, {116, 15}, {121, 16}, {105, 18}, {76, 19},
    {82, 24},  {83, 25},  {84, 26},  {85, 27},  {86, 28},  {87, 29},  {88, 30},  {89, 31},
    {91, 32},  {92, 33},  {67, 34},  {69, 35},  {78, 37},  {65, 38},  {75, 39},  {122, 40},
    {120, 41}, {99, 42},  {118, 43}, {96, 44},  {97, 45},  {98, 46},  {100, 47}, {101, 48},
    {109, 49}, {103, 50}, {111, 51}, {71, 52},  {81, 57},  {114, 23}, {117, 22},
};
// Guards against a row lost or added by accident; a deliberate change of the table has to change
// the count too.
static_assert(sizeof(kSpecialKeys) / sizeof(kSpecialKeys[0]) == 47);

// Carried between translations (dead keys).
uint32 keyTranslateState = 0;

}  // namespace

bool translateKey(char16 character, int32 keyCode, int16& outCharacter, int16& outVirtualKey) {
    outCharacter = 0;
    outVirtualKey = 0;
    // Searched first, so these keys neither depend on the layout nor touch the dead-key state.
    // Code 82 gives 24, not the 0x80 of a typed "0".
    for (const SpecialKey& key : kSpecialKeys) {
        if (key.keyCode == keyCode) {
            outVirtualKey = key.virtualKey;
            return true;
        }
    }
    outCharacter = int16(character >= 1 && character <= 26 ? character + 0x60 : character);

    // Without a usable layout table the character itself decides the virtual key.
    uint32 layoutCharacter = character;
    KeyboardLayoutRef layout = nullptr;
    const void* table = nullptr;
    if (KLGetCurrentKeyboardLayout(&layout) == noErr && layout &&
        KLGetKeyboardLayoutProperty(layout, kKLKCHRData, &table) == noErr && table)
        layoutCharacter = KeyTranslate(table, uint16(keyCode), &keyTranslateState) & 0xFF;
    if (layoutCharacter >= 'a' && layoutCharacter <= 'z')
        layoutCharacter -= 0x20;
    // "0" to "9" become 0x80 to 0x89 and "A" to "Z" 0x91 to 0xAA. Lower case was folded above, so
    // "a" gives 0x91 as well.
    if ((layoutCharacter >= '0' && layoutCharacter <= '9') ||
        (layoutCharacter >= 'A' && layoutCharacter <= 'Z'))
        outVirtualKey = int16(layoutCharacter + 0x50);
    return outCharacter != 0 || outVirtualKey != 0;
}

NSColor* makeNSColor(const UColor& colour, float alpha) {
    NSColor* made = NSColor::colorWithCalibratedRed(colour.red / kColorChannelScale,
                                                    colour.green / kColorChannelScale,
                                                    colour.blue / kColorChannelScale, alpha);
    made->retain();
    return made;
}

bool convertNSColor(NSColor* colour, UColor& out, float* alpha) {
    // Cocoa's component getters work on RGB colours only, hence the conversion before any channel
    // is read.
    NSColor* device = NSSend(colour, &NSColor::colorUsingColorSpaceName, NSDeviceRGBColorSpace);
    if (!device)
        return false;
    out.setChannels(static_cast<uint16>(device->redComponent() * kColorChannelScale),
                    static_cast<uint16>(device->greenComponent() * kColorChannelScale),
                    static_cast<uint16>(device->blueComponent() * kColorChannelScale));
    if (alpha)
        *alpha = static_cast<float>(device->alphaComponent());
    return true;
}

bool pickColor(UColor& colour) {
    AutoreleasePool pool;
    NSColorPanel* panel = NSColorPanel::sharedColorPanel();
    NSColor* start = makeNSColor(colour, 1.0f);
    panel->setColor(start);
    start->release();
    panel->center();
    runModalWindow(panel);
    // The order matters: a cancelled panel stops here, before convertNSColor could write to the
    // caller's colour.
    return panel->isAccepted() && convertNSColor(panel->color(), colour, nullptr);
}

namespace {

// The colour selector's platform panel.
const bool colorPanelRegistered = [] {
    ColorSelectorFace::pickColor = &pickColor;
    return true;
}();

}  // namespace

bool convertUTCToCmTime(CmTime& out, const UTCDateTime& utc) {
    double absolute = 0;
    if (UCConvertUTCDateTimeToCFAbsoluteTime(&utc, &absolute) != noErr)
        return false;
    CFTimeZoneRef zone = CFTimeZoneCopySystem();
    CFGregorianDate date = CFAbsoluteTimeGetGregorianDate(absolute, zone);
    if (zone)
        CFRelease(zone);
    // The seconds lose their fraction: 59.9 becomes 59.
    CmTime time(CmDate(date.day, date.month, date.year), date.hour, date.minute,
                static_cast<int32>(static_cast<uint32>(date.second)));
    out.setSeconds(time.getSeconds());
    return true;
}

bool getFileDates(const char* posixPath, CmTime* creation, CmTime* modification) {
    struct stat status;
    if (!posixPath || lstat(posixPath, &status) != 0)
        return false;
    UTCDateTime utc{};
    // The constant is 11323 days of 86400 seconds. The nanoseconds survive as a fraction until
    // convertUTCToCmTime cuts it off.
    const double absolute = double(status.st_mtim.tv_sec) + status.st_mtim.tv_nsec / 1e9 -
                            978307200.0;  // from 1970 to 2001
    if (UCConvertCFAbsoluteTimeToUTCDateTime(absolute, &utc) != noErr)
        return false;
    // A local time, so that a failed conversion leaves both of the caller's times alone.
    CmTime time;
    if (!convertUTCToCmTime(time, utc))
        return false;
    if (creation)
        creation->setSeconds(time.getSeconds());
    if (modification)
        modification->setSeconds(time.getSeconds());
    return true;
}

}  // namespace Kestrovan
