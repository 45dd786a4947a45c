// The virtual key codes and the command modifier that the tests type with.
#pragma once

#include "gui/core/ukeycode.h"

namespace KestrovanTest {

constexpr uint8 kCmd = Kestrovan::UKeyCode::kCommand;

constexpr uint8 kReturn = 4, kEscape = 6, kEnd = 9, kHome = 10, kUp = 12, kDown = 14, kPageUp = 15,
                kPageDown = 16, kEnter = 19;

}  // namespace KestrovanTest
