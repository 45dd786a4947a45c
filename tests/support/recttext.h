// Rectangles as text, for readable comparisons in tests.
#pragma once

#include <string>

#include "base/rect.h"

namespace KestrovanTest {

// "(left, top, right, bottom)"
inline std::string bracketedRect(const Kestrovan::Rect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// "left,top,right,bottom"
inline std::string rectFigures(const Kestrovan::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

}  // namespace KestrovanTest
