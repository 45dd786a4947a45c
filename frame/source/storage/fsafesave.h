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

// The file a save to the target replaces: the target itself, or, where it is
// a symbolic link (or a chain of them), the file the last link names,
// whether it exists or not: the new file is written there and the links stay.
// A new path for the caller, or null, with errno set, when the links run in
// a loop or their texts do not fit a path.
FNPath* newResolvedTarget(FNPath* target);

// A new, empty temporary file for a save to the target: beside it, named
// "<target's name><suffix>", numbered where that is taken, and made only
// where nothing held the name, in one step with that test (O_EXCL), so that
// two saves at once never write into one file. The stream is opened with the
// mode's bits and handed to the caller as the file system's createFile hands
// it, temporary names the file; null, with errno set, when none can be made.
FStream* createTemporaryFile(FNPath* target, const char16* suffix, int32 mode, FNPath*& temporary);

// Renames the finished temporary file over the target, replacing it in one
// step, and brings the folder's entries to the disk. False, both files as
// they were, when the rename fails.
bool replaceFile(FNPath* temporary, FNPath* target);

}  // namespace SafeSave

}  // namespace Kestrovan
