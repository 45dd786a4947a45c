// The pieces every save into the application's folders shares: names that
// stay in their folder, data that reaches the disk, symbolic links followed
// only where no other user can have placed them, temporary files that tell
// which process of which system they are of, a finished temporary file that
// takes the place of the old one in one step, and saves that a forced end of
// the process lets finish.
#pragma once

#include <string>

#include "base/fstring.h"

namespace Kestrovan {

class FStream;
class FNPath;

namespace SafeSave {

// A name, as a path holds it, that stays inside the folder it is placed in:
// not empty, no separator, neither "." nor "..".
bool isBareName(const String& name);

// The folder holding the file, as a path text ("." for a bare name).
std::string folderOf(const std::string& file);

// Writes out what the file stream holds to the disk; false for a stream that
// is no file, or when the system reported a write error on the way.
bool flushToDisk(FStream* stream);

// Why newResolvedTarget stopped at a symbolic link instead of following it.
enum LinkRefusal : int32 {
    kLinkFollowed = 0,
    // The link belongs to another user than this process's (and root), or
    // lies in a folder another user may write to (a folder of another
    // user, one its group or everybody may write to) that is not a sticky
    // folder of the link's owner: another user may have placed it there.
    kLinkNotTrusted = 1,
    // The caller follows no link.
    kLinkNotWanted = 2,
    // The last link names a file in a folder that does not exist: a save
    // would have to make folders where the link points.
    kLinkIntoMissingFolder = 3,
};

// Whether the symbolic link at the path may be followed: its owner is this
// process's user or root, and the folder holding it is written by nobody
// else, or is sticky and belongs to the link's owner (so that nobody else
// can have put the link there or renamed another in its place).
bool isTrustedLink(const char* link);

// The file a save to the target replaces: the target itself, or, where it is
// a symbolic link (or a chain of them), the file the last link names,
// whether it exists or not: the new file is written there and the links
// stay. Only trusted links are followed (isTrustedLink), none when
// followLinks is false; refusal says why one was not, and the path
// returned is then the one reached (the link not followed, or the file in
// the missing folder). A new path for the caller, or null, with errno set,
// when the links run in a loop or their texts do not fit a path.
FNPath* newResolvedTarget(FNPath* target, bool followLinks, int32& refusal);

// The path of a file of this process's beside the file,
// "<file><suffix>-<system>-<process ID>", the form of the temporary files
// below. <system> is a mark of the running system (this start of this
// machine, and the container the process runs in), so that a file of
// another machine sharing the folder, or of a container, is never taken for
// one of a process here. Files of that form that no process can be writing
// any more are removed first (see createTemporaryFile).
std::string ownFileName(const std::string& file, const std::string& suffix);

// A new, empty temporary file for a save to the target: beside it, named
// "<target's name><suffix>-<system>-<process ID>" (see ownFileName; "-2",
// "-3", ... after that where this process holds the name already), and made
// only where nothing held the name, in one step with that test (O_EXCL), so
// that two saves at once never write into one file. Files of that form left
// by saves cut short are removed first: one of this system once its process
// has ended, one of another system (another machine, a container, an earlier
// start of this machine) once it has not changed for a day; one of a running
// process here, and any file of another name, kind or owner, stay. The stream
// is opened with the mode's bits and handed to the caller as the file
// system's createFile hands it, temporary names the file; null, with errno
// set, when none can be made.
FStream* createTemporaryFile(FNPath* target, const char16* suffix, int32 mode, FNPath*& temporary);

// Renames the finished temporary file over the target, replacing it in one
// step, and brings the folder's entries to the disk. False, both files as
// they were, when the rename fails.
bool replaceFile(FNPath* temporary, FNPath* target);

// While one lives, on any thread, a save is under way: a forced end of the
// process lets it finish (see endAfterSaves).
class SaveUnderWay {
public:
    SaveUnderWay();
    ~SaveUnderWay();
    SaveUnderWay(const SaveUnderWay&) = delete;
    SaveUnderWay& operator=(const SaveUnderWay&) = delete;
};

// For the handler of a signal that is to end the process at once:
// async-signal-safe. True when a save is under way: the process then ends
// by that signal as the last save under way is over, and nothing after it
// runs. False when none is, or when an earlier forced end is waiting still
// (a save that hangs): the caller ends the process itself.
bool endAfterSaves(int signalNumber);

}  // namespace SafeSave

}  // namespace Kestrovan
