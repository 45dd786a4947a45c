// The GUI-description element "colorcell": a colour cell bound to the
// controller's colour value of the element's name, or, with the style word
// "schemelookup", to a colour of the current scheme's skin colours.
#pragma once

#include "gui/descriptions/fstylewords.h"

namespace Kestrovan {

class FTagNode;
class IController;
class UView;

namespace StyleWords {
extern const StyleWord colorCell[];
}

// The element's create function: the cell, or null when the element has no
// usable colour value.
UView* createColorCell(FTagNode* element, IController* controller);

// The start-up procedure "UColorCell" (priority 50): with a default view
// builder, registers "colorcell" and takes the description's scheme colour
// "dialogback" as the cells' selection background. True.
bool registerColorCellClass();

}  // namespace Kestrovan
