// The translated texts of the window manager, its menus, the organizer and
// the name dialog (one holder of each per process).
#pragma once

#include "containers/translatedstring.h"

namespace Kestrovan {
namespace WindowLayoutTexts {

// getLayoutName and getWorkspaceName return this text when an index finds no layout, so a caller
// cannot tell it from a layout that really has this name.
inline TranslatedString notFound{u"Not found", {}};
// newLayout, recaptureLayout and newWorkspace pass this text and the two after it to runNameDialog
// as the title.
inline TranslatedString newWindowLayout{u"New Window Layout", {}};
inline TranslatedString recaptureLayout{u"Recapture Layout", {}};
inline TranslatedString newWorkspace{u"New Workspace", {}};
// The %d is filled by format16 in newWorkspace with the workspace count plus one, so two existing
// workspaces give "Workspace 3" in English. A translation has to keep exactly one integer
// placeholder.
inline TranslatedString workspaceNumber{u"Workspace %d", {}};
inline TranslatedString workspaces{u"Workspaces", {}};
inline TranslatedString lockActive{u"Lock Active Workspace", {}};
inline TranslatedString unlockActive{u"Unlock Active Workspace", {}};
inline TranslatedString organizeMenu{u"Organize...", {}};
inline TranslatedString more{u"More...", {}};
inline TranslatedString window{u"Window", {}};
inline TranslatedString workspaceName{u"Workspace Name", {}};
inline TranslatedString layoutName{u"Layout Name", {}};
inline TranslatedString name{u"Name", {}};
inline TranslatedString locked{u"Locked", {}};
inline TranslatedString id{u"ID", {}};
inline TranslatedString undefined{u"Undefined", {}};
// removeWorkspace refuses the active workspace just by returning false; it does not show this text
// itself.
inline TranslatedString cannotRemove{u"The active workspace cannot be removed!", {}};
inline TranslatedString ok{u"OK", {}};
inline TranslatedString inProject{u"Workspace Presets (in Project)", {}};
inline TranslatedString global{u"Workspace Presets (Global)", {}};
// For the organizer's template and related commands.
inline TranslatedString organizeLayouts{u"Organize Layouts", {}};
inline TranslatedString load{u"Load", {}};
inline TranslatedString newEllipsis{u"New...", {}};
inline TranslatedString windowLayouts{u"Window Layouts", {}};
inline TranslatedString selectLayout{u"Select Layout", {}};
inline TranslatedString number{u"Number", {}};
inline TranslatedString status{u"Status", {}};
inline TranslatedString activate{u"Activate", {}};
inline TranslatedString organize{u"Organize", {}};
inline TranslatedString newText{u"New", {}};
inline TranslatedString keepWindowOpen{u"Keep Window Open", {}};
inline TranslatedString captureLayout{u"Capture Layout", {}};
// The trailing blank belongs to the text and is lost if the string is trimmed.
inline TranslatedString recapture{u"Recapture ", {}};
inline TranslatedString empty{u"Empty", {}};
inline TranslatedString none{u"None", {}};
inline TranslatedString useLayoutIDs{u"Use Layout IDs", {}};

// The holder is taken by non-const reference, so the texts above cannot be declared const while
// they are read through here.
inline const char16* get(TranslatedString& holder) {
    return TranslatedString::get(holder);
}

}  // namespace WindowLayoutTexts
}  // namespace Kestrovan
