/*
 * Keeps a parsed skin description in a binary cache file, rebuilds the description from it, and
 * stores bitmap pixels as raw or compressed records. Saving and loading find the same file through
 * getCompiledSkinPath; loading first compares modification times, then hands a Context with the
 * open stream to the section reader, which calls the recursive node reader. Writers and readers
 * mirror each other field by field, so a change of order on one side needs the same change on the
 * other and a new kVersion. The bitmap records need only the stream they are given and share no
 * state with the cache.
 */
#include "gui/descriptions/fcompiledskin.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "containers/cmstring.h"
#include "containers/cmtime.h"
#include "containers/ffiletype.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "containers/itranslator.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/uidescription.h"
#include "gui/graphics/udibitmap.h"
#include "gui/views/uscheme.h"
#include "storage/fcompressionstream.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/fstreamproxy.h"
#include "storage/fxmlarchive.h"

namespace Kestrovan {

namespace CompiledSkin {

namespace {

// The row bytes of a 32-bit bitmap of the width, as the bitmap lays them out
// (a multiple of 64), in 64 bits.
int64 rowBytesOf(int32 width) {
    // Rounds up to a multiple of 64: a width of 17 takes 68 bytes, (68 + 63) / 64 is 2, so the row
    // has 128. Widening before the multiplication keeps a large width from overflowing.
    return (int64(width) * 4 + 63) / 64 * 64;
}

bool writeAll(FStream* stream, const uint8* bytes, int64 count) {
    return count <= 0 || stream->writeRaw(bytes, count) == count;
}

void currentLanguage(FString& out) {
    // Zeroed first, so that without a translator the code is an empty text and not stray bytes.
    char code[8] = {};
    if (TranslatorGlobals::translator)
        TranslatorGlobals::translator->getLanguageCode(code);
    out.assignText8(code);
}

bool isXmlFile(const FPath& path) {
    static FFileType xmlType("XML File", nullptr, "xml", "xml", "text/xml");
    FPath copy(path);
    return copy.getFileType().matches(xmlType);
}

// Whether the time of the file is known, into seconds.
bool modificationTime(const FPath& path, uint32& seconds) {
    Held<FPath> copy(static_cast<FPath*>(path.clone()));
    CmTime modified, created;
    if (!FNFileSystem::instance()->getFileTime(copy.get(), modified, created))
        return false;
    // Callers compare whole seconds, so two changes within the same second count as simultaneous.
    seconds = modified.getSeconds();
    return true;
}

// The levels of nodes from the node down (1 for a node without children).
int32 depthOf(FTagNode* node) {
    int32 deepest = 0;
    // An explicit stack instead of recursion: the tree is measured before its depth is known to be
    // acceptable, and a very deep one must not exhaust the call stack.
    std::vector<std::pair<FTagNode*, int32>> open{{node, 1}};
    while (!open.empty()) {
        // Copied out, because pop_back destroys the entry and push_back may move the others.
        auto [at, level] = open.back();
        open.pop_back();
        deepest = std::max(deepest, level);
        for (int32 i = 0; i < at->getChildCount(); i++)
            open.push_back({at->getChild(i), level + 1});
    }
    return deepest;
}

// Writes the section: its tag and nodes (with the count when counted), or 0.
void writeSection(Context& context, int32 tag, FTagNode* section, bool counted) {
    FStream* stream = context.stream;
    // A lone 0 stands where the tag would be; the reader takes it as no match and goes on to the
    // next section.
    if (!section || section->getChildCount() == 0) {
        stream->writeInt32(0);
        return;
    }
    stream->writeInt32(tag);
    if (!counted) {
        writeCompiledSkinNode(context, section);
        return;
    }
    // Only the children are stored here, since the reader appends them to a section node its new
    // description already has. An uncounted section is stored as a node itself.
    stream->writeInt32(section->getChildCount());
    for (int32 i = 0; i < section->getChildCount(); i++)
        writeCompiledSkinNode(context, section->getChild(i));
}

// Reads count nodes into the section; false at the first that fails.
bool readChildren(Context& context, FTagNode* section) {
    int32 count = 0;
    if (!context.stream->readInt32(count))
        return false;
    // Nodes join the section as they are read, so after a failure it is partly filled and the
    // caller has to discard the whole description.
    for (int32 i = 0; i < count; i++) {
        FTagNode* node = readCompiledSkinNode(context);
        if (!node)
            return false;
        section->appendChild(node);
    }
    return true;
}

// True when an included file of the header is newer than the cache (or
// names no file, such as a drive or a scheme).
bool includeIsNewer(Context& context, FTagNode* header) {
    for (int32 i = 0; i < header->getChildCount(); i++) {
        FTagNode* entry = header->getChild(i);
        if (entry->getTagId() != FTagNode::kInclude)
            continue;
        String file;
        if (!UIDescription::normalizeFilePath(entry->name, file))
            return true;
        // Included names are taken relative to the skin's own folder, not to the current
        // directory.
        String full(context.skinPath->getFolder());
        full.widen(0);
        full.appendString(file);
        FNPath included(*static_cast<const FNPath*>(context.skinPath));
        included.setFullPath(full, FPath::kFile);
        uint32 seconds = 0;
        // An include that does not exist or has no readable time does not refuse the cache. The
        // comparison is strict: with a cache time of 1000, an include of 1000 is accepted and one
        // of 1001 refuses it.
        if (FNFileSystem::instance()->exists(&included) && modificationTime(included, seconds) &&
            seconds > context.cacheTime)
            return true;
    }
    return false;
}

}  // namespace

// Recurses once per level without a depth check of its own; writeCompiledSkin measures the tree
// before the first call.
bool writeCompiledSkinNode(Context& context, FTagNode* node) {
    FStream* stream = context.stream;
    stream->writeInt32(kNodeMagic);
    stream->writeInt32(node->getTagId());
    node->write(*stream);
    stream->writeInt32(node->getChildCount());
    for (int32 i = 0; i < node->getChildCount(); i++)
        writeCompiledSkinNode(context, node->getChild(i));
    return true;
}

bool writeCompiledSkin(Context& context, UIDescription* description) {
    // Resources are resolved before the depth is measured and the sections are written, so both
    // work on the resolved tree.
    description->resolveResources();
    if (depthOf(description->getRoot()) > kMaxNodeDepth)
        return false;
    FStream* stream = context.stream;
    stream->writeInt32(kMagic);
    stream->writeInt32(kVersion);
    FString language;
    currentLanguage(language);
    language.writeToStream(stream);
    writeSection(context, kHeaderTag, description->getHeaderNode(), false);
    writeSection(context, kResourcesTag, description->getResourcesNode(), true);
    // Without entries a 0 is stored, and reading the cache then leaves the current UScheme values
    // as they are.
    if (description->hasSchemeEntries())
        writeSection(context, kSchemeTag, description->getSchemeNode(), false);
    else
        stream->writeInt32(0);
    writeSection(context, kTemplatesTag, description->getTemplatesNode(), true);
    return true;
}

bool saveCompiledSkin(UIDescription* description, const FPath& skinPath) {
    if (!description)
        return false;
    // Written to a new file of this process's beside the cache and put in
    // its place in one step; a cache refused as it was read is kept first.
    // A cache that cannot be read back is not left behind.
    Held<FNPath> path(getCompiledSkinPath(skinPath));
    return FXmlArchive::writeSettingsFile(path.get(), [description](FStream* stream) {
        Context context;
        context.stream = stream;
        return writeCompiledSkin(context, description);
    });
}

// The node returned belongs to the caller. context.depth counts the levels above the node, so the
// outermost is read at 0 and a node at depth 512 is refused before it is created.
FTagNode* readCompiledSkinNode(Context& context) {
    FStream* stream = context.stream;
    int32 magic = 0, tag = 0, count = 0;
    if (!stream->readInt32(magic) || magic != kNodeMagic || !stream->readInt32(tag) ||
        context.depth >= kMaxNodeDepth)
        return nullptr;
    FTagNode* node = FTagNode::createByTagId(tag);
    if (!node)
        return nullptr;
    if (!node->read(*stream) || !stream->readInt32(count)) {
        delete node;
        return nullptr;
    }
    context.depth++;
    for (int32 i = 0; i < count; i++) {
        FTagNode* child = readCompiledSkinNode(context);
        // Leaves the loop instead of returning, so that the depth is restored below; the count
        // comparison then rejects the node.
        if (!child)
            break;
        node->addChild(child);
    }
    context.depth--;
    // Catches a child that failed and also a negative count: for -1 the loop does not run, and 0
    // children differ from -1.
    if (node->getChildCount() != count) {
        delete node;
        return nullptr;
    }
    return node;
}

UIDescription* readCompiledSkin(Context& context, bool headerOnly) {
    FStream* stream = context.stream;
    int32 magic = 0, version = 0, tag = 0;
    if (!stream->readInt32(magic) || magic != kMagic || !stream->readInt32(version) ||
        version != kVersion)
        return nullptr;
    FString stored, current;
    currentLanguage(current);
    // The language is compared before any node is read, so a cache in another language costs only
    // these few reads.
    if (!stored.readFromStream(stream) || stored.compareFrom(0, current, -1, false) != 0)
        return nullptr;
    auto* description = new UIDescription;
    bool good = true;
    if (stream->readInt32(tag) && tag == kHeaderTag) {
        FTagNode* header = readCompiledSkinNode(context);
        if (!header) {
            delete description;
            return nullptr;
        }
        // From here the header goes with the description, and the error paths delete only the
        // description.
        description->setHeaderNode(header);
        // Checked before the larger sections are read, and also for a header-only load, so both
        // kinds of load refuse an outdated cache.
        if (context.checkIncludes && context.skinPath && includeIsNewer(context, header)) {
            delete description;
            return nullptr;
        }
    }
    // A header-only load stops before the scheme section and so leaves the UScheme values alone.
    if (headerOnly)
        return description;
    tag = 0;
    if (stream->readInt32(tag) && tag == kResourcesTag)
        good = readChildren(context, description->getResourcesNode());
    tag = 0;
    if (good && stream->readInt32(tag) && tag == kSchemeTag) {
        FTagNode* scheme = readCompiledSkinNode(context);
        good = scheme != nullptr;
        if (scheme) {
            description->setSchemeNode(scheme);
            // The scheme is shared static state, not part of the description: defaults come first
            // so that values of a skin loaded earlier do not carry over.
            UScheme::resetToDefaults();
            UScheme::loadFromDescription(scheme);
        }
    }
    tag = 0;
    if (good && stream->readInt32(tag) && tag == kTemplatesTag)
        good = readChildren(context, description->getTemplatesNode());
    if (!good) {
        delete description;
        return nullptr;
    }
    return description;
}

UIDescription* loadCompiledSkin(const FPath& skinPath, bool headerOnly) {
    FNFileSystem* native = FNFileSystem::instance();
    Held<FNPath> cache(getCompiledSkinPath(skinPath));
    if (!cache)
        return nullptr;
    Held<FPath> skin(static_cast<FPath*>(skinPath.clone()));
    uint32 skinTime = 0, cacheTime = 0;
    UIDescription* description = nullptr;
    // Equal times are accepted: a skin of second 1000 matches a cache of 1000 or later, while a
    // cache of 999 is ignored.
    if (native->exists(skin.get()) && native->exists(cache.get()) &&
        modificationTime(*skin, skinTime) && modificationTime(*cache, cacheTime) &&
        cacheTime >= skinTime) {
        if (FStream* stream = FXmlArchive::openSettingsFile(cache.get(), cache->getName())) {
            Context context;
            context.stream = stream;
            // The class test is needed because includeIsNewer casts skinPath to FNPath. For other
            // skins only the skin's own time decides.
            if (isXmlFile(skinPath) && skinPath.isOfClass(FNPath::kClassName, true)) {
                context.checkIncludes = true;
                context.cacheTime = cacheTime;
                context.skinPath = &skinPath;
            }
            description = readCompiledSkin(context, headerOnly);
            native->closeStream(stream);
        }
    }
    return description;
}

// For the bytes "ab" the steps are 97 + 5000 = 5097, then 5097 * 4 + 98 + 5000 = 25486, which is
// 0x638E. The cast to int8 gives the same result on platforms where char is unsigned; a different
// result would change the cache's file name.
uint32 hashFolderText(const char* bytes) {
    uint32 hash = 0;
    for (const char* at = bytes; at && *at; at++)
        hash = hash * 4 + static_cast<uint32>(static_cast<int32>(static_cast<int8>(*at))) + 5000;
    return hash;
}

FNPath* getCompiledSkinPath(const FPath& skinPath) {
    String folder(skinPath.getFolder());
    // The hash runs over UTF-8 bytes, so it does not depend on the system's code page. It keeps
    // skins of the same name in different folders apart.
    folder.narrow(65001);
    String name;
    name.format8("%08X_", hashFolderText(folder.chars8()));
    name.widen(0);
    name.appendString(skinPath.getName());
    name.appendText8(".compiled");
    // Where the preferences folder cannot be used (there is none yet, or a
    // link or folder another user may have placed is on its way) there is
    // no cache.
    return FNPath::newInStandardFolder(name, FNPath::kPreferencesFolder, FPath::kFile, kFolderName,
                                       false);
}

// A square of 8192 has rows of 32768 bytes and fills the 256 MiB limit exactly. At 32768 by 32768
// the block would be 2^32 bytes, which 32 bits would wrap to 0, hence the 64-bit arithmetic.
int64 pixelBlockSize(int32 width, int32 height) {
    if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        return -1;
    int64 size = rowBytesOf(width) * height;
    return size <= kMaxPixelBytes ? size : -1;
}

bool writeBitmap(FStream* stream, UDIBitmap* bitmap, double compressionFactor) {
    if (!stream || !bitmap)
        return false;
    int32 width = bitmap->getWidth();
    int32 height = bitmap->getHeight();
    int64 block = int64(bitmap->getRowBytes()) * height;
    const uint8* pixels = bitmap->getRow(0);
    bool done = stream->writeInt32(width) && stream->writeInt32(height) &&
                stream->writeInt32(bitmap->getDepth());
    int64 sizeAt = stream->tell();
    // A placeholder, since the compressed size is known only after the data is written. The stream
    // therefore has to be seekable.
    done = done && stream->writeInt32(0);
    if (!done)
        return false;
    auto* compressing = compressionFactor > 0.0 ? new FCompressionStream(stream, nullptr) : nullptr;
    bool packed = compressing && compressing->openForWriting(compressionFactor);
    done = stream->writeByte(packed ? 1 : 0);
    // Taken after the flag byte, so the size counts data only. For a record at offset 0 the size
    // field is at 12, the flag at 16 and the data at 17; an end of 117 gives a size of 100.
    int64 start = stream->tell();
    if (packed)
        done = done && (!pixels || compressing->writeRaw(pixels, block) == block);
    // The compressed data is complete once the compression stream is gone.
    if (compressing)
        compressing->dropReference();
    if (!packed)
        done = done && (!pixels || writeAll(stream, pixels, block));
    int64 end = stream->tell();
    // Fills in the size and returns to the end, so that the next write follows this record instead
    // of overwriting it.
    done = done && stream->seek(sizeAt, FStreamer::kSeekSet) == sizeAt &&
           stream->writeInt32(static_cast<int32>(end - start)) &&
           stream->seek(end, FStreamer::kSeekSet) == end;
    return done;
}

UDIBitmap* readBitmap(FStream* stream) {
    if (!stream)
        return nullptr;
    int32 width = 0, height = 0, depth = 0, size = 0;
    uint8 compressed = 0;
    if (!stream->readInt32(width) || !stream->readInt32(height) || !stream->readInt32(depth) ||
        !stream->readInt32(size) || !stream->readByte(compressed))
        return nullptr;
    // The block is computed, and the record's bytes found in the stream,
    // before anything is allocated for it.
    int64 block = pixelBlockSize(width, height);
    if (block < 0 || size < 0)
        return nullptr;
    // A stream that cannot tell how much is left is refused. Raw data may be shorter than the
    // block, since a bitmap without pixels is written with size 0.
    int64 left = stream->bytesLeft();
    if (left < 0 || size > left || (!compressed && size > block))
        return nullptr;
    // Deflate shrinks by at most about 1032 to 1: a record too small for its
    // block cannot be one the writer made, and would have a few bytes claim
    // hundreds of megabytes.
    if (compressed && block > int64(size) * kMaxInflateRatio + 1024)
        return nullptr;
    // No packed data is no picture (a window of size 0 would run to the end).
    if (compressed && size == 0)
        return nullptr;
    auto* bitmap = new UDIBitmap(Point(width, height), depth);
    uint8* pixels = bitmap->getRow(0);
    bool read = false;
    // The block is computed for 32-bit rows, while the depth comes from the record. Only when the
    // bitmap's own layout agrees does the buffer hold exactly the bytes read below.
    if (pixels && block == int64(bitmap->getRowBytes()) * height) {
        if (compressed) {
            int64 start = stream->tell();
            // The window keeps the decompression within this record's bytes, so it cannot consume
            // what follows.
            auto* window = new FStreamProxy(stream, start, size, 0);
            auto* unpacking = new FCompressionStream(window, nullptr);
            int64 got = 0;
            if (unpacking->openForReading(block)) {
                int64 piece;
                // One read may deliver only part of the block, so reading goes on until it is full
                // or nothing more comes.
                while (got < block && (piece = unpacking->readRaw(pixels + got, block - got)) > 0)
                    got += piece;
                // Anything beyond the block is refused, not read.
                uint8 extra;
                read = got > 0 && unpacking->readRaw(&extra, 1) == 0;
            }
            unpacking->dropReference();
            window->dropReference();
            // Decompression may stop anywhere in the window; the stream is put just past the
            // record whatever the outcome.
            stream->seek(start + size, FStreamer::kSeekSet);
        } else {
            read = size <= block && stream->readRaw(pixels, size) == size;
        }
    }
    if (!read) {
        bitmap->dropReference();
        return nullptr;
    }
    return bitmap;
}

}  // namespace CompiledSkin

}  // namespace Kestrovan
