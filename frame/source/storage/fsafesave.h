// The pieces every save into the application's folders shares: names that
// stay in their folder, data that reaches the disk, and a finished temporary
// file that takes the place of the old one in one step.
#pragma once

#include "base/fstring.h"

namespace Kestrovan {

class FStream;
class FNPath;

namespace SafeSave {

// A name, as a path holds it, that stays inside the folder it is placed in:
// not empty, no separator, neither "." nor "..".
bool isBareName(const String& name);

// Writes out what the file stream holds to the disk; false for a stream that
// is no file, or when the system reported a write error on the way.
bool flushToDisk(FStream* stream);

// Renames the finished temporary file over the target, replacing it in one
// step, and brings the folder's entries to the disk. False, both files as
// they were, when the rename fails.
bool replaceFile(FNPath* temporary, FNPath* target);

}  // namespace SafeSave

}  // namespace Kestrovan
