// The built-in description of the Edit History dialog
// (resources/undoredodialog.xml: "UndoRedoDialog", "UndoRedoMatrix" and
// "UndoRedoBranches"), compiled into the library by the build as a
// zero-terminated text.
#pragma once

namespace Kestrovan {

extern const char* const kUndoRedoDialogText;

}  // namespace Kestrovan
