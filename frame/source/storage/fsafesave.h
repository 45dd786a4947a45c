// The pieces every save into the application's folders shares: names that
// stay in their folder, data that reaches the disk, symbolic links followed
// only where no other user can have placed them, temporary files that tell
// which process of which system they are of, a finished temporary file that
// takes the place of the old one in one step, and saves that a forced end of
// the process lets finish.
#pragma once

#include <sys/stat.h>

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

// Why a CheckedPath stopped at a symbolic link instead of following it, or
// at a folder instead of entering it.
enum LinkRefusal : int32 {
    kLinkFollowed = 0,
    // The link belongs to another user than this process's (and root), or
    // lies in a folder another user may write to (a folder of another
    // user, one everybody or a group other than the user's private one may
    // write to) that is not a sticky folder of the link's owner: another
    // user may have placed it there.
    kLinkNotTrusted = 1,
    // The caller follows no link at the path's own name.
    kLinkNotWanted = 2,
    // The link at the path's own name names a file in a folder that does
    // not exist: a save would have to make folders where the link points.
    kLinkIntoMissingFolder = 3,
    // A folder on the way belongs to another user than this process's (and
    // root), or another user may write to it and it is no sticky folder:
    // another user may have placed it, or what it holds (see trustsFolder).
    kFolderNotTrusted = 4,
    // A folder the path names before a ".." (next or further on) is
    // missing: the ".." cannot go up from it, and it is never made.
    kFolderMissingBeforeParent = 5,
    // The entry at the path's own name (or where the user's own link there
    // leads) belongs to another user than this process's (and root), or is
    // one of an owner the user namespace hides in a folder others may write
    // to (see trustsEntry): another user may have placed it.
    kEntryNotTrusted = 6,
};

// Whether a folder of the status given may lie on the way to this process's
// files: it is this process's user's or root's and no other user may write
// to it, or it is a sticky folder of the user or root, where only an
// entry's owner may move the entry. A folder its group may write to counts
// as one only the user may write to where that group is the user's private
// group (the user its only member, nobody else's primary group). In a user
// namespace, an owner the namespace does not map (the overflow ID, where it
// lies outside every range of the namespace's map) counts as root here,
// but see trustsEntry.
bool trustsFolder(const struct stat& folder);

// Whether an entry (a folder, a link or a file) of the status given, in a
// folder of the status given, is one no other user can have placed there:
// the user's own or root's; and, in a user namespace, not one of an owner
// the namespace does not map in a folder others may write to, sticky or
// not, where that owner may be any user's (not the user's, and not the
// folder owner's even where both show the same ID). Such an owner counts
// as root only for a folder no other user may write to and for a sticky
// folder walked through (so that "/", "/home" and a shared "/tmp" stay
// usable in a sandbox); what the namespace hides cannot be told apart
// there.
bool trustsEntry(const struct stat& folder, const struct stat& entry);

// The words telling why a walk stopped, for the user: at a link another
// user may have placed (kLinkNotTrusted; folder: the link on the way, empty
// for the path's own name), at a folder not trusted
// (kFolderNotTrusted) or missing before a ".." (kFolderMissingBeforeParent),
// at the path's own entry of another user's (kEntryNotTrusted); empty for
// any other refusal.
std::string refusalReason(int32 refusal, const std::string& folder);

// A path reached from the root of the file system one name at a time, each
// folder opened through the one before it, and entered only when it is
// trusted (trustsFolder, from "/" on): a symbolic link on the way is
// followed only when this process's user or root owns it and it lies in a
// folder nobody else may write to, or in a sticky folder of the link's
// owner (so that nobody else can have put the link there or renamed another
// in its place). Each folder and link is judged as an entry of the folder
// holding it too (trustsEntry); the folder a walk starts at or goes up to,
// as an entry of the folder above it. A ".." goes up from the folder
// reached before it, as the system goes; no folder before a ".." (next or
// further on) is ever made (kFolderMissingBeforeParent). A link at the path's own name is followed
// so too where the caller asks; the link's own folders are never made. The
// folders reached stay open while the object lives, and the places it hands
// out lead into them whatever is renamed or linked on the path meanwhile.
class CheckedPath {
public:
    enum Option : int32 {
        // A link at the path's own name is followed as one on the way is;
        // without this, it is refused (kLinkNotWanted).
        kFollowOwnLink = 1,
        // The path's missing folders are made (mode 0700), the path's own
        // name not.
        kMakeFolders = 2,
        // The path names a folder, made (mode 0700) when missing.
        kMakeOwnFolder = 4,
        // A link at the path's own name that could be followed is the
        // entry itself, not followed (to remove the link); one another user
        // may have placed is refused.
        kStopAtOwnLink = 8,
        // The path names a folder, which is trusted as the folders on the
        // way are (kFolderNotTrusted); it may end in "..".
        kNamesFolder = 16,
        // The entry at the path's own name (where the user's own link there
        // leads, where it is followed), when there is one and it is no link,
        // is trusted as an entry of its folder (trustsEntry): another
        // user's is refused (kEntryNotTrusted).
        kTrustedEntry = 32,
    };

    CheckedPath(const std::string& path, int32 options);
    ~CheckedPath();
    CheckedPath(const CheckedPath&) = delete;
    CheckedPath& operator=(const CheckedPath&) = delete;

    // The folder holding the path's entry was reached, its links followed;
    // the entry itself may be missing.
    bool isReached() const { return reached; }
    // Why not: the system's error number (0 where a link or folder was
    // refused), the link or folder refused (LinkRefusal), and that link or
    // folder as the path names it (for kLinkIntoMissingFolder: the file it
    // names, its folders resolved).
    int getError() const { return error; }
    int32 getRefusal() const { return refusal; }
    const std::string& getLink() const { return link; }
    // Whether what was refused is at the path's own name: its link, or the
    // entry (kEntryNotTrusted).
    bool isOwnLinkRefused() const { return ownLinkRefused; }

    // Whether a link at the path's own name was followed to the entry.
    bool followedOwnLink() const { return ownLinkFollowed; }
    // The entry's status, links not followed; false (errno set) when the
    // entry is missing or the path was not reached.
    bool getStatus(struct stat& status) const;
    // The entry, or another name beside it (the folder itself for an empty
    // name), as a path that leads through the folder reached; empty when
    // the path was not reached.
    std::string place(const char* otherName = nullptr) const;
    // The same beside the path's own name (its link, where one was followed).
    std::string ownPlace(const char* otherName = nullptr) const;
    // The entry's path as its folders are named on the disk, links resolved:
    // for the user.
    std::string resolved() const;
    // The folder reached, open for paths only (O_PATH), and the entry's name.
    int getFolder() const { return folder; }
    const std::string& getName() const { return name; }

private:
    void walk(const std::string& path, int32 options);
    // The walk ends at the entry of the folder open as at, of the path text.
    void reach(int at, const std::string& entry, const std::string& text);

    int folder = -1;
    std::string name;
    std::string folderText;
    int ownFolder = -1;
    std::string ownName;
    bool reached = false;
    bool ownLinkFollowed = false;
    bool ownLinkRefused = false;
    int error = 0;
    int32 refusal = kLinkFollowed;
    std::string link;
};

// Whether the folder of the path is reached through no link or folder
// another user may have placed (CheckedPath), and is a trusted folder; made
// (each missing folder of the path, mode 0700) when make is set. False with
// errno set when not (EACCES for a link or folder refused).
bool reachFolder(const std::string& path, bool make);

// The path of a file of this process's beside the file,
// "<file><suffix>-<system>-<process ID>", the form of the temporary files
// below: a name a step of a keep gives the file it keeps on its way to the
// file's name (a second link to it, or, where none can be made, the file
// itself moved). <system> is a mark of the running system (this start of
// this machine, and the container the process runs in), so that a file of
// another machine sharing the folder, or of a container, is never taken for
// one of a process here. The names of that form that no process can be
// giving any more are tidied first (removeOwnLeftovers).
std::string ownFileName(const std::string& file, const std::string& suffix);

// Tidies the names of ownFileName's form beside the file that no keep can
// be at work on any more: of this system once their process has ended, of
// another system (or of the previous release's form, "<file><suffix>" and
// "<file><suffix>-<number>") once the name was given a day ago, judged by
// the time it was given (the file's status change), never by the time of
// its contents. A name of a file that has another name goes; the only name
// of a file (a keep cut short between its renames) never goes: it takes
// the file's name where that is free, and stays where it is not. Any other
// name, kind of file or owner stays.
void removeOwnLeftovers(const std::string& file, const std::string& suffix);

// A new, empty temporary file for a save to the target: beside it, named
// "<target's name><suffix>-<system>-<process ID>" (see ownFileName; "-2",
// "-3", ... after that where this process holds the name already), and made
// only where nothing held the name, in one step with that test (O_EXCL), so
// that two saves at once never write into one file. Files of that form left
// by saves cut short are removed first: one of this system once its process
// has ended, one of another system (another machine, a container, an earlier
// start of this machine) or of the previous release's form
// ("<target's name><suffix>-<process ID>") once it has not changed for a
// day; one of a running process here, and any file of another name, kind or
// owner, stay. The stream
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
