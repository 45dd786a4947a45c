// What the views that show one of several panes under a row of tabs share
// (the tab view and the multi-pane view): their pane lists holding one
// reference per pane, the bound value they follow, the tab width from the
// panes' titles, a tab's title drawn centred or shortened, and the message
// that tells the shown pane of the attachment. Main thread only.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

class CmContainer;
class FObject;
class UDrawPort;
class URect;
class UValue;
class UView;

namespace PaneTabs {

// Appends every pane of source to target with a reference of its own.
void sharePanes(const CmContainer& source, CmContainer& target);
// Takes every pane out of the list and drops the list's reference.
void releasePanes(CmContainer& panes);
// Stops the dependent's watching of the value and drops the reference;
// the slot becomes null.
void releaseValue(UValue*& value, FObject* dependent);
// The widest title plus the padding (0 when no title has width), shared
// out when the tabs are wider together than the view.
int32 tabWidth(int32 widestTitle, int32 padding, int32 count, int32 viewWidth);
// The title centred in the tab when it fits the width, else shortened with
// "..." into the tab less 2 pixels on each side and left-aligned.
void drawTitle(UDrawPort& port, const char16* title, const URect& tab, int32 width);
// "SetActivePane" with the index and "onAttach" = 1 to the shown pane.
void tellAttached(UView* shown, int32 index);

}  // namespace PaneTabs

}  // namespace Kestrovan
