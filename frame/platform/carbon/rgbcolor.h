// RGBColor: a colour of three 16-bit channels, as QuickDraw keeps it; shared
// by the control colours and the icon services.
#pragma once

#include <cstdint>

struct RGBColor {
    uint16_t red, green, blue;
};
