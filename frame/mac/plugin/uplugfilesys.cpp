/*
 * Reads a plug-in's resources into malloc'ed blocks and hands each out as a memory stream. A path
 * becomes narrow text, the provider is asked for the size and then for the bytes, and the stream
 * goes into the opened set. That set decides which block closeStream or the destructor frees.
 */
#include "frame/mac/plugin/uplugfilesys.h"

#include <cstdlib>

#include "containers/fmemorystream.h"
#include "storage/fpath.h"

namespace Kestrovan {

namespace {

constexpr int32 kReadModes = 0x1 | 0x4;

String pathText(FPath* path) {
    String text;
    if (path)
        path->getFullPath(text);
    text.narrow(65001);
    return text;
}

}  // namespace

UPlugFileSys::UPlugFileSys(IPlugResourceProvider* provider) : provider(provider) {}

UPlugFileSys::~UPlugFileSys() {
    for (FStream* stream : opened) {
        // Fetched before the drop, which may destroy the stream; freed after it, since the stream
        // reads from the block.
        void* block = static_cast<FMemoryStream*>(stream)->getData();
        stream->dropReference();
        std::free(block);
    }
}

int32 UPlugFileSys::resourceSize(const String& path) {
    if (!provider || path.isEmpty())
        return 0;
    int32 size = 0;
    if (provider->readResource(path.chars8(), nullptr, &size) != 0 || size < 0)
        return 0;
    return size;
}

FStream* UPlugFileSys::openRead(FPath* path, int32 mode, int32* /*error*/) {
    // Any bit beyond 0x1 and 0x4 refuses the open: mode 0x5 passes, 0x2 does not.
    if (!provider || (mode & ~kReadModes) != 0)
        return nullptr;
    const String text = pathText(path);
    const int32 size = resourceSize(text);
    if (size <= 0)
        return nullptr;
    void* block = std::malloc(size_t(size));
    if (!block)
        return nullptr;
    // In: the room in the block; out: the bytes delivered. 800 of 1000 announced bytes give an
    // 800-byte stream.
    int32 filled = size;
    if (provider->readResource(text.chars8(), block, &filled) != 0 || filled <= 0 ||
        filled > size) {
        std::free(block);
        return nullptr;
    }
    auto* stream = new FMemoryStream(block, filled);
    opened.insert(stream);
    return stream;
}

bool UPlugFileSys::closeStream(FStream* stream) {
    auto found = opened.find(stream);
    if (!stream || found == opened.end())
        return false;
    opened.erase(found);
    auto* memory = static_cast<FMemoryStream*>(stream);
    void* block = memory->getData();
    memory->dropReference();
    std::free(block);
    return true;
}

int64 UPlugFileSys::getFileSize(FPath* path) {
    return resourceSize(pathText(path));
}

int64 UPlugFileSys::getStreamFileSize(FStream* stream) {
    if (stream && stream->isOfClass("FMemoryStream", true))
        return static_cast<FMemoryStream*>(stream)->getSize();
    return 0;
}

}  // namespace Kestrovan
