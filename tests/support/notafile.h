// Entries that are no files, made where a file is looked for: a named pipe
// (opening it for reading waits for a writer), a socket (it cannot be
// opened) and a folder; with the reason the settings notices give for each,
// and a check that the entry is still there as it was made.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace KestrovanTest {

struct NotAFile {
    const char* kind;
    mode_t type;
    // The reason in the notice of a settings file that cannot be read.
    const char* reason;
};

inline const NotAFile kNotAFile[] = {
    {"a named pipe", S_IFIFO, "it is a named pipe, not a file"},
    {"a socket", S_IFSOCK, "it is a socket, not a file"},
    {"a folder", S_IFDIR, "it is a folder"},
};

// Makes the entry at the path; false when it cannot be made.
inline bool makeNotAFile(const NotAFile& entry, const std::string& path) {
    switch (entry.type) {
        case S_IFIFO:
            return ::mkfifo(path.c_str(), 0600) == 0;
        case S_IFDIR:
            return ::mkdir(path.c_str(), 0700) == 0;
        default: {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            if (path.size() >= sizeof address.sun_path)
                return false;
            std::strcpy(address.sun_path, path.c_str());
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const bool bound =
                fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            if (fd >= 0)
                ::close(fd);
            return bound;
        }
    }
}

// The entry's inode, 0 when nothing is at the path.
inline ino_t inodeAt(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Whether the entry at the path is still of the kind made, with the inode
// given (see inodeAt).
inline bool isStillThere(const NotAFile& entry, const std::string& path, ino_t inode) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 && (status.st_mode & S_IFMT) == entry.type &&
           status.st_ino == inode;
}

}  // namespace KestrovanTest
