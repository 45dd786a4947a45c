// An archive file from outside: after a byte of choices, its directory is
// read into the member tree (records of a kind byte, a path text, a 32-bit
// offset and size, ended by a kind of 0), then every member is looked up and
// read, and, when the choice's bit 0 is set, the whole archive extracted into
// a fresh folder (which is slow: the disk is written). Member names must
// never reach outside it.
#include <ftw.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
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
        char folder[] = "/tmp/kestrovan-fuzz-XXXXXX";
        if (extract && mkdtemp(folder)) {
            FNPath* target = new FNPath(FPath::kFolder);
            target->setFromPosixPath(folder);
            target->setKind(FPath::kFolder);
            archive->extractAll(target, nullptr);
            target->dropReference();
            nftw(folder, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
        }
    }
    archive->dropReference();
    return 0;
}
