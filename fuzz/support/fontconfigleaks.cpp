// Linked into every fuzz target: any reader that makes objects by class name
// may reach a font, and fontconfig keeps its configuration and font cache for
// the life of the process, so the leak check leaves its blocks out.
#include "tests/support/fontconfigleaks.h"
