// A resource archive file from outside: opened over a memory stream (header
// line, trailer, directory), then every member in the tree is looked up,
// sized and read to its end. Nothing may be read outside the file, and no
// member name may reach outside its folder.
#include <cstddef>
#include <cstdint>

#include "containers/fmemorystream.h"
#include "storage/fresourcearchive.h"

using namespace Kestrovan;

namespace {

void readAll(FResourceArchive* archive, FFileArchiveNode* folder, int32& budget) {
    for (CmILink* link = folder->getChildren().getHead(); link && budget > 0;
         link = link->getNext()) {
        auto* node = static_cast<FFileArchiveNode*>(link);
        budget--;
        if (node->isFolder()) {
            readAll(archive, node, budget);
            continue;
        }
        FPath path;
        node->getMemberPath(path);
        archive->getFileSize(&path);
        if (FStream* stream = archive->openRead(&path, 0, nullptr)) {
            archive->getStreamFileSize(stream);
            stream->seek(-1, FStreamer::kSeekEnd);
            stream->rewind();
            char bytes[512];
            while (stream->readRaw(bytes, sizeof bytes) > 0) {
            }
            archive->closeStream(stream);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* stream = new FMemoryStream;
    stream->writeRaw(data, static_cast<int64>(size));
    stream->rewind();
    auto* archive = new FResourceArchive(stream);
    stream->dropReference();
    if (archive->open() && archive->getRoot()) {
        int32 budget = 4096;
        readAll(archive, archive->getRoot(), budget);
    }
    archive->dropReference();
    return 0;
}
