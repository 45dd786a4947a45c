// TemporaryFolder: a fresh folder under $TMPDIR (else /tmp) for the life of
// the object, removed with everything in it afterwards. Tests that touch the
// disk work only inside one.
#pragma once

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace KestrovanTest {

class TemporaryFolder {
public:
    TemporaryFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/kestrovan-XXXXXX";
        if (mkdtemp(pattern.data()))
            root = pattern;
    }
    ~TemporaryFolder() {
        if (!root.empty())
            nftw(root.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool isValid() const { return !root.empty(); }
    // The folder itself, without a trailing '/'.
    const std::string& path() const { return root; }
    // A path below it.
    std::string operator/(const std::string& relative) const { return root + "/" + relative; }

    // Writes a file below the folder (its folder must exist).
    bool write(const std::string& relative, const std::string& contents) const {
        std::ofstream out(*this / relative, std::ios::binary);
        out << contents;
        return static_cast<bool>(out);
    }
    std::string read(const std::string& relative) const {
        std::ifstream in(*this / relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool makeFolder(const std::string& relative) const {
        return mkdir((*this / relative).c_str(), 0777) == 0;
    }
    bool exists(const std::string& relative) const {
        struct stat info;
        return lstat((*this / relative).c_str(), &info) == 0;
    }

private:
    static int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
        chmod(path, 0700);
        std::remove(path);
        return 0;
    }

    std::string root;
};

}  // namespace KestrovanTest
