// The built-in "chooseColumnsDlg" template (resources/choosecolumnsdlg.xml),
// compiled into the library by the build as a zero-terminated text.
#pragma once

namespace Kestrovan {

extern const char* const kChooseColumnsText;

}  // namespace Kestrovan
