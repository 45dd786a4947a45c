// The built-in "AlertBox" template (resources/alertbox.xml), compiled into
// the library by the build as a zero-terminated text.
#pragma once

namespace Kestrovan {

extern const char* const kAlertBoxText;

}  // namespace Kestrovan
