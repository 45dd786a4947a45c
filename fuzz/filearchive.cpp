// An archive file from outside: after a byte of choices, its directory is
// read into the member tree (records of a kind byte, a path text, a 32-bit
// offset and size, ended by a kind of 0), then every member is looked up and
// read, and, when the choice's bit 0 is set, the whole archive extracted into
// a fresh folder (which is slow: the disk is written). Member names must
// never reach outside it: the folder is made three levels down in a fresh
// sandbox, and after the extraction everything in the sandbox must lie in the
// folder, with no link made anywhere; anything else aborts.
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzzinput.h"
#include "storage/ffilearchive.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"

using namespace Kestrovan;

namespace {

constexpr int kMaxMembers = 64;

class FuzzArchive : public FFileArchive {
public:
    explicit FuzzArchive(FStream* stream) : FFileArchive(stream) {}
    FFileArchiveNode* createNode(bool isFolder) override {
        return new FFileArchiveMember(isFolder);
    }

    // The directory, read the way an archive's open reads one.
    void readDirectory(KestrovanFuzz::Input& input) {
        for (int i = 0; i < kMaxMembers; i++) {
            uint8 kind = input.byte();
            if (kind == 0)
                break;
            std::string path = input.text();
            uint32 offset = 0, length = 0;
            for (int b = 0; b < 4; b++) offset = offset << 8 | input.byte();
            for (int b = 0; b < 4; b++) length = length << 8 | input.byte();
            String text;
            text.assignUtf8(path.c_str());
            FPath memberPath(text, kind == 1 ? FPath::kFolder : FPath::kFile);
            FPath folder(ConstString(u""), ConstString(memberPath.getFolder()), FPath::kFolder);
            FFileArchiveNode* parent = kind == 1 ? nullptr : makeNode(folder);
            if (kind == 1)
                makeNode(memberPath);
            else if (parent)
                parent->addChild(new FFileArchiveMember(false, memberPath.getName(), offset,
                                                        length % 65536, length));
        }
    }
};

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return std::remove(path);
}

// The sandbox and the extraction's folder inside it, for checkEntry.
std::string gSandbox;
std::string gTarget;

bool isWithin(const std::string& path, const std::string& folder) {
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

// Every entry of the sandbox is one of the folders that lead to the target,
// or lies in the target; none is a link.
int checkEntry(const char* path, const struct stat*, int type, struct FTW*) {
    std::string entry(path);
    bool onTheWay = entry == gSandbox || entry == gSandbox + "/a" || entry == gSandbox + "/a/b";
    if (type == FTW_SL || type == FTW_SLN || !(onTheWay || isWithin(entry, gTarget)))
        std::abort();
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::Input input(data, size);
    bool extract = input.byte() & 1;
    FMemoryStream* stream = new FMemoryStream;
    stream->writeRaw(data, static_cast<int64>(size));
    stream->rewind();
    FuzzArchive* archive = new FuzzArchive(stream);
    stream->dropReference();
    archive->readDirectory(input);
    if (archive->getRoot()) {
        FPath rootPath(ConstString(u"/"), FPath::kFolder);
        if (FFileIterator* iterator = archive->newIterator(&rootPath, 0)) {
            while (FPath* entry = iterator->next()) {
                FPath member(*entry);
                archive->getFileSize(&member);
                if (FStream* read = archive->openRead(&member, 1, nullptr)) {
                    char bytes[256];
                    while (read->readRaw(bytes, sizeof bytes) > 0) {
                    }
                    archive->closeStream(read);
                }
            }
            iterator->dropReference();
        }
        char sandbox[] = "/tmp/kestrovan-fuzz-XXXXXX";
        if (extract && mkdtemp(sandbox)) {
            gSandbox = sandbox;
            gTarget = gSandbox + "/a/b/target";
            if (mkdir((gSandbox + "/a").c_str(), 0700) == 0 &&
                mkdir((gSandbox + "/a/b").c_str(), 0700) == 0 &&
                mkdir(gTarget.c_str(), 0700) == 0) {
                FNPath* target = new FNPath(FPath::kFolder);
                target->setFromPosixPath(gTarget.c_str());
                target->setKind(FPath::kFolder);
                archive->extractAll(target, nullptr);
                target->dropReference();
                nftw(sandbox, checkEntry, 16, FTW_PHYS);
            }
            nftw(sandbox, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
        }
    }
    archive->dropReference();
    return 0;
}
