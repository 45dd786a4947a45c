// The style of the Carbon windows the tests open: framed and compositing.
#pragma once

#include "frame/mac/carbon/carbonwindow.h"
#include "gui/views/uwindow.h"

namespace KestrovanTest {

constexpr uint32 kCarbonStyle =
    uint32(Kestrovan::UWindow::kFrame) | uint32(Kestrovan::CarbonWindow::kCarbonCompositing);

}  // namespace KestrovanTest
