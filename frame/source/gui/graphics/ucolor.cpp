#include "gui/graphics/ucolor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"
#include "containers/translatedstring.h"
#include "gui/core/uskincolors.h"

namespace Kestrovan {

MetaClass UColor::metaClass("UColor", &UColor::create, nullptr, &CmObject::metaClass, 0);

namespace {

struct NamedColor {
    TranslatedString name;
    const char* keyword;
    uint32 rgb;
};

NamedColor namedColors[UColor::kNamedColorCount] = {
    {{u"Black", nullptr}, "black", 0x000000},
    {{u"White", nullptr}, "white", 0xFFFFFF},
    {{u"Gray 5", nullptr}, "gray5", 0xEBEBEB},
    {{u"Gray 10", nullptr}, "gray10", 0xEBEBEB},
    {{u"Gray 20", nullptr}, "gray20", 0xDEDEDE},
    {{u"Gray 30", nullptr}, "gray30", 0xC8C8C8},
    {{u"Gray 40", nullptr}, "gray40", 0xB4B4B4},
    {{u"Gray 50", nullptr}, "gray50", 0xA0A0A0},
    {{u"Gray 60", nullptr}, "gray60", 0x8C8C8C},
    {{u"Gray 70", nullptr}, "gray70", 0x787878},
    {{u"Gray 80", nullptr}, "gray80", 0x6E6E6E},
    {{u"Gray 90", nullptr}, "gray90", 0x505050},
    {{u"Red", nullptr}, "red", 0xFF0000},
    {{u"Light Red", nullptr}, "lightred", 0xFF7D7D},
    {{u"Dark Red", nullptr}, "darkred", 0x5A0000},
    {{u"Green", nullptr}, "green", 0x00FF00},
    {{u"Light Green", nullptr}, "lightgreen", 0x8CFF8C},
    {{u"Dark Green", nullptr}, "darkgreen", 0x005A00},
    {{u"Blue", nullptr}, "blue", 0x0000FF},
    {{u"Light Blue", nullptr}, "lightblue", 0x99C1FF},
    {{u"Dark Blue", nullptr}, "darkblue", 0x00005A},
    {{u"Magenta", nullptr}, "magenta", 0xFF00FF},
    {{u"Light Magenta", nullptr}, "lightmagenta", 0xFFA3FF},
    {{u"Dark Magenta", nullptr}, "darkmagenta", 0x700070},
    {{u"Yellow", nullptr}, "yellow", 0xFFFF00},
    {{u"Light Yellow", nullptr}, "lightyellow", 0xFFFFC8},
    {{u"Dark Yellow", nullptr}, "darkyellow", 0x646400},
    {{u"Orange", nullptr}, "orange", 0xFFA500},
    {{u"Light Orange", nullptr}, "lightorange", 0xFFD564},
    {{u"Dark Orange", nullptr}, "darkorange", 0x9F6700},
    {{u"Gold", nullptr}, "gold", 0xFFCC66},
    {{u"Black 50", nullptr}, "black50", 0x323232},
    {{u"Black 70", nullptr}, "black70", 0x464646},
};

bool validIndex(int32 index) {
    return index >= 0 && index < UColor::kNamedColorCount;
}

}  // namespace

UColor::UColor() = default;

UColor::UColor(uint32 rgb) {
    setRGB(rgb);
}

UColor::UColor(int32 index) {
    setNamedColor(index);
}

UColor::UColor(const char* name, int32 fallbackIndex) {
    if (!USkinColors::find(name, *this) && !fromText(name, *this))
        setNamedColor(fallbackIndex);
}

UColor::UColor(const UColor& other)
    : CmObject(), red(other.red), green(other.green), blue(other.blue) {}

UColor& UColor::operator=(const UColor& other) {
    red = other.red;
    green = other.green;
    blue = other.blue;
    return *this;
}

void UColor::setRGB(uint32 rgb) {
    red = uint16(((rgb >> 16) & 0xFF) << 8);
    green = uint16(((rgb >> 8) & 0xFF) << 8);
    blue = uint16((rgb & 0xFF) << 8);
}

void UColor::setNamedColor(int32 index) {
    if (validIndex(index))
        setRGB(namedColors[index].rgb);
}

void UColor::setChannels(uint16 r, uint16 g, uint16 b) {
    red = r;
    green = g;
    blue = b;
}

uint32 UColor::getRGB() const {
    return uint32(red >> 8) << 16 | uint32(green >> 8) << 8 | uint32(blue >> 8);
}

bool UColor::operator==(const UColor& other) const {
    return red == other.red && green == other.green && blue == other.blue;
}

void UColor::getName(String& out) const {
    for (int32 i = 0; i < kNamedColorCount; i++) {
        if (UColor(i) == *this) {
            out = String(namedColors[i].keyword);
            return;
        }
    }
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", red >> 8, green >> 8, blue >> 8);
    out = String(text);
}

bool UColor::fromText(const char* text, UColor& colour) {
    if (!text || !*text)
        return false;
    if (std::strlen(text) == 7 && text[0] == '#') {
        unsigned int r = 0, g = 0, b = 0;
        std::sscanf(text, "%*c%2x%2x%2x", &r, &g, &b);
        colour.setRGB((r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF));
        return true;
    }
    if (text[0] != '$') {
        for (int32 i = 0; i < kNamedColorCount; i++) {
            if (std::strcmp(text, namedColors[i].keyword) == 0) {
                colour.setNamedColor(i);
                return true;
            }
        }
        return false;
    }
    int hue = 0, saturation = 0, value = 0;
    std::sscanf(text, " %*c %d %*c %d %*c %d", &hue, &saturation, &value);
    saturation = std::clamp(saturation, 0, 100);
    value = std::clamp(value, 0, 100);
    int32 s = int32(std::ceil(saturation * 255.0 / 100));
    int32 v = int32(std::ceil(value * 255.0 / 100));
    if (s == 0) {
        colour.setChannels(uint16(v << 8), uint16(v << 8), uint16(v << 8));
        return true;
    }
    // A negative hue is brought into 0..359 first.
    int32 degrees = ((hue % 360) + 360) % 360;
    colour.setHSV(int32(std::ceil(degrees / 360.0 * 255)), s, v);
    return true;
}

const char16* UColor::getColorName(int32 index) {
    if (!validIndex(index))
        return u"Unknown Color";
    return TranslatedString::get(namedColors[index].name);
}

const char* UColor::getKeyword(int32 index) {
    return validIndex(index) ? namedColors[index].keyword : nullptr;
}

void UColor::getHSV(int32& hue, int32& saturation, int32& value) const {
    int32 r = red >> 8, g = green >> 8, b = blue >> 8;
    int32 max = std::max({r, g, b}), min = std::min({r, g, b});
    value = max;
    hue = saturation = 0;
    if (max == 0)
        return;
    saturation = int32(float(max - min) * 255 / max);
    if (saturation == 0)
        return;
    float delta = float(max - min);
    float rc = (max - r) / delta, gc = (max - g) / delta, bc = (max - b) / delta;
    float h = r == max ? bc - gc : g == max ? 2 + rc - bc : 4 + gc - rc;
    if (h < 0)
        h += 6;
    hue = int32(h / 6 * 255);
}

int32 UColor::getHue() const {
    int32 h, s, v;
    getHSV(h, s, v);
    return h;
}

int32 UColor::getSaturation() const {
    int32 h, s, v;
    getHSV(h, s, v);
    return s;
}

void UColor::getHSL(int32& hue, int32& saturation, int32& lightness) const {
    double r = (red >> 8) / 255.0, g = (green >> 8) / 255.0, b = (blue >> 8) / 255.0;
    double max = std::max({r, g, b}), min = std::min({r, g, b});
    double l = (max + min) * 0.5;
    if (max == min) {
        hue = saturation = 0;
        lightness = int32(l * 255);
        return;
    }
    double s = l > 0.5 ? (max - min) / (2 - max - min) : (max - min) / (max + min);
    double delta = max - min;
    double h = r == max ? (g - b) / delta : g == max ? (b - r) / delta + 2 : (r - g) / delta + 4;
    h /= 6;
    hue = h < 0 ? int32((h + 1) * 255) : int32(h * 255);
    saturation = int32(s * 255);
    lightness = int32(l * 255);
}

int32 UColor::getHSLSaturation() const {
    int32 h, s, l;
    getHSL(h, s, l);
    return s;
}

void UColor::setHSL(int32 hue, int32 saturation, int32 lightness) {
    double l = lightness / 255.0, s = saturation / 255.0;
    double m2 = l < 0.5 ? l * (1 + s) : l + s - l * s;
    double m1 = 2 * l - m2;
    double r, g, b;
    if (s == 0) {
        r = g = b = l;
    } else {
        auto channel = [&](double h) {
            if (h < 0)
                h += 360;
            if (h > 360)
                h -= 360;
            if (h < 60)
                return m1 + (m2 - m1) * h / 60;
            if (h < 180)
                return m2;
            if (h < 240)
                return m1 + (m2 - m1) * (240 - h) / 60;
            return m1;
        };
        double degrees = hue / 255.0 * 360;
        r = channel(degrees + 120);
        g = channel(degrees);
        b = channel(degrees - 120);
    }
    red = uint16(int32(r * 255) << 8);
    green = uint16(int32(g * 255) << 8);
    blue = uint16(int32(b * 255) << 8);
}

void UColor::setHSV(int32 h, int32 s, int32 v) {
    int32 r, g, b;
    if (s == 0) {
        r = g = b = v;
    } else {
        double x = h * 6.0 / 256;
        int32 i = int32(x);
        double f = x - i;
        int32 p = int32(v * (1 - s / 255.0));
        int32 q = int32(v * (1 - f * s / 255.0));
        int32 t = int32(v * (1 - (1 - f) * s / 255.0));
        switch (i) {
            case 0:
                r = v, g = t, b = p;
                break;
            case 1:
                r = q, g = v, b = p;
                break;
            case 2:
                r = p, g = v, b = t;
                break;
            case 3:
                r = p, g = q, b = v;
                break;
            case 4:
                r = t, g = p, b = v;
                break;
            case 5:
                r = v, g = p, b = q;
                break;
            default:
                r = g = b = 0;
                break;
        }
    }
    red = uint16((r & 0xFF) << 8);
    green = uint16((g & 0xFF) << 8);
    blue = uint16((b & 0xFF) << 8);
}

void UColor::setHue(int32 hue) {
    int32 h, s, v;
    getHSV(h, s, v);
    setHSV(hue, s, v);
}

void UColor::setSaturation(int32 saturation) {
    int32 h, s, v;
    getHSV(h, s, v);
    setHSV(h, saturation, v);
}

void UColor::setLightness(int32 lightness) {
    int32 h, s, l;
    getHSL(h, s, l);
    setHSL(h, s, lightness);
}

UColor& UColor::adjustBrightness(double factor) {
    int32 h, s, l;
    getHSL(h, s, l);
    if (l == 0 && factor > 1.0)
        l = int32(float(factor - 1) * 255);
    else
        l = int32(float(l) * float(factor));
    if (l > 255)
        l = 255;
    setHSL(h, s, l);
    return *this;
}

UColor& UColor::rotateLightness(double factor) {
    int32 h, s, l;
    getHSL(h, s, l);
    s = int32(float(s) * float(factor));
    l = (l + 175) % 256;
    setHSL(h, s, l);
    return *this;
}

bool UColor::isBrighterThan(int32 level) const {
    int32 y = int32(0.299 * red + 0.587 * green + 0.114 * blue);
    return level * 255 < y;
}

void UColor::toDegreesPercent(int32& hue, int32& saturation, int32& value) {
    hue = int32(std::ceil(hue * 360.0 / 255));
    saturation = int32(std::ceil(saturation / 255.0 * 100));
    value = int32(std::ceil(value / 255.0 * 100));
}

void UColor::fromDegreesPercent(int32& hue, int32& saturation, int32& value) {
    hue = int32(std::ceil(hue / 360.0 * 255));
    saturation = int32(std::ceil(saturation * 255.0 / 100));
    value = int32(std::ceil(value * 255.0 / 100));
}

bool UColor::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    uint16 r = red, b = blue, g = green;
    if (!stream || !stream->readUInt16(r) || !stream->readUInt16(b) || !stream->readUInt16(g))
        return false;
    setChannels(r, g, b);
    return archive.getError() == 0;
}

bool UColor::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    return stream && stream->writeUInt16(red) && stream->writeUInt16(blue) &&
           stream->writeUInt16(green) && archive.getError() == 0;
}

bool UColor::saveAttributes(FAttributes& attributes) {
    attributes.setInt64("Red", red);
    attributes.setInt64("Green", green);
    attributes.setInt64("Blue", blue);
    return true;
}

bool UColor::loadAttributes(FAttributes& attributes) {
    attributes.getUInt16("Red", red);
    attributes.getUInt16("Green", green);
    attributes.getUInt16("Blue", blue);
    return true;
}

CmObject* UColor::clone() const {
    return new UColor(*this);
}

FObject* UColor::create() {
    return new UColor;
}

}  // namespace Kestrovan
