/*
 * Formats channel counts and byte sizes into the caller's string, and returns that same string.
 * The unit words are looked up through TranslatedString at each call.
 */
#include "components/funittexts.h"

#include "containers/translatedstring.h"

namespace Kestrovan {

namespace {

TranslatedString monoText{u"Mono", nullptr};
TranslatedString stereoText{u"Stereo", nullptr};
TranslatedString channelsText{u"Channels", nullptr};
TranslatedString bytesText{u"Bytes", nullptr};
TranslatedString kilobytesText{u"KB", nullptr};
TranslatedString megabytesText{u"MB", nullptr};
TranslatedString gigabytesText{u"GB", nullptr};

const double kPerUnit = 1024.0;
// This is exactly 1/1024, a power of two, so scaling by it brings in no rounding of its own.
const double kUnitStep = 0.0009765625;

}  // namespace

String& formatChannelsText(String& out, int32 channels) {
    if (channels == 1)
        return out.assignText16(TranslatedString::get(monoText));
    if (channels == 2)
        return out.assignText16(TranslatedString::get(stereoText));
    return out.format16(u"%d %s", channels, TranslatedString::get(channelsText));
}

String& formatByteSizeText(String& out, double bytes) {
    double v = bytes;
    if (!(v > kPerUnit))
        return out.format16(u"%d %s", static_cast<int32>(v), TranslatedString::get(bytesText));
    TranslatedString* units[] = {&kilobytesText, &megabytesText, &gigabytesText};
    int32 unit = 0;
    v *= kUnitStep;
    // 1536 bytes leave as 1.50 KB and 1048576 as 1024.00 KB, because exactly 1024 does not move
    // on. Stopping at unit 2 keeps the index within the three units.
    while (v > kPerUnit && unit < 2) {
        v *= kUnitStep;
        ++unit;
    }
    return out.format16(u"%.2f %s", v, TranslatedString::get(*units[unit]));
}

}  // namespace Kestrovan
