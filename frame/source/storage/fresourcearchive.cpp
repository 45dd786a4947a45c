/*
 * Stores many files in one archive file: a header line, the members' data, a directory of records
 * and a trailer at the very end. open starts from the trailer, finds the directory through it and
 * builds the tree of entries under root, from which openRead takes each member's place. Writing
 * goes the other way: createAt writes the header, addFileEntry appends data and notes offsets and
 * sizes in the entries, and writeDirectoryOf must come last. Builds and replacements work on a
 * neighbouring temporary file that takes the archive's place only on success.
 */
#include "storage/fresourcearchive.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/onetimeprocedure.h"
#include "containers/cmarray.h"
#include "containers/ffiletype.h"
#include "containers/fmemorystream.h"
#include "containers/translatedstring.h"
#include "storage/fcompressionengine.h"
#include "storage/fcompressionstream.h"
#include "storage/fencryptionkey.h"
#include "storage/ffilestream.h"
#include "storage/fnfileiterator.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/fsafesave.h"
#include "storage/fvfilesystem.h"
#include "storage/fwidetext.h"
#include "storage/ualert.h"
#include "storage/uprogresshook.h"

namespace Kestrovan {

namespace {

FObject* createArchive() {
    return new FResourceArchive;
}

FObject* createEntryObject() {
    return new FResourceEntry(FResourceEntry::kFile);
}

}  // namespace

MetaClass FResourceEntry::metaClass("FResourceEntry", &createEntryObject, nullptr,
                                    &FFileArchiveNode::metaClass);
MetaClass ArchiveFormatDesc::metaClass("ArchiveFormatDesc", nullptr, nullptr, &CmObject::metaClass);
MetaClass FResourceArchive::metaClass("FResourceArchive", &createArchive, nullptr,
                                      &FFileSystem::metaClass);

namespace {

TranslatedString compressionErrorText{u"Resource File Error: Compression not supported!", nullptr};
TranslatedString addingFileText{u"Adding File: %s...", nullptr};

constexpr int32 kMaxNameCharacters = FFileArchiveNode::kMaxNameLength;
constexpr double kCompressionLevel = 0.5;
// The header line is read up to this many bytes.
constexpr int32 kMaxLineLength = 254;
// The smallest record: flags, offset, size and a 0 name byte.
constexpr int64 kMinimalRecordSize = 13;
const uint8 kUtf8Mark[3] = {0xEF, 0xBB, 0xBF};

// Only a value above 3 affects writing; up to 3, writeDirectoryOf chooses the version itself.
int16 gFormatVersionSetting = 3;

FNFileSystem* native() {
    return FNFileSystem::instance();
}

// The registered formats, in registration order.
CmArray& registeredFormats() {
    // The list is made on first use, so formats can be registered during static initialization in
    // whatever order that runs. It is not destroyed at exit, and it owns the descriptions added to
    // it.
    static CmArray* formats = [] {
        auto* made = new CmArray(0, 10);
        made->setOwnership(CmContainer::kOwns);
        return made;
    }();
    return *formats;
}

bool isEngine(FObject* object) {
    return object && object->isOfClass(FCompressionEngine::kClassName, true);
}

// The engine object behind what the registry made, with one reference, or
// null (what was made is released).
FCompressionEngine* engineOf(FUnknown* made) {
    if (!made)
        return nullptr;
    // The object is taken before the interface's reference is dropped; the other way round, the
    // drop could free it. What remains is the one reference from unknownToObject, which goes to
    // the caller or is released below.
    FObject* object = FObject::unknownToObject(made);
    made->dropReference();
    if (isEngine(object))
        return static_cast<FCompressionEngine*>(object);
    if (object)
        object->dropReference();
    return nullptr;
}

bool isFileStream(FStream* stream) {
    return stream && stream->isOfClass(FFileStream::kClassName, true);
}

bool isNativePath(const FPath* path) {
    return path && path->isOfClass(FNPath::kClassName, true);
}

// The scale that brings a 64-bit total into 31 bits: 1, else the smallest
// power of ten that does.
int32 divisorFor(int64 total) {
    return UProgressHook::getScaleDivisorFor(total);
}

void alertCompressionError() {
    showAlert(TranslatedString::get(compressionErrorText));
}

// Copies count bytes inside the stream from one position to another, in
// blocks, in the direction that never overwrites what is still to be moved.
bool moveBytes(FStream* stream, int64 from, int64 to, int64 count, int32 blockSize) {
    if (count <= 0 || from == to)
        return true;
    std::vector<uint8> block(static_cast<size_t>(blockSize));
    int64 done = 0;
    while (done < count) {
        // Moving 250 bytes from 100 to 130 in blocks of 100 handles offsets 150, 50 and 0 in turn,
        // so bytes 250 to 349 go first. Each piece is read whole before it is written, so a piece
        // may overlap its own target. A failure leaves the move half done, which is why the caller
        // works on a copy.
        int64 piece = std::min<int64>(blockSize, count - done);
        // Moving up: from the end backwards; moving down: from the start.
        int64 at = to > from ? count - done - piece : done;
        if (stream->seek(from + at, FStreamer::kSeekSet) != from + at ||
            stream->readRaw(block.data(), piece) != piece ||
            stream->seek(to + at, FStreamer::kSeekSet) != to + at ||
            stream->writeRaw(block.data(), piece) != piece)
            return false;
        done += piece;
    }
    return true;
}

// The copy of the archive file next to it, named "~" and its name; one
// reference for the caller.
FNPath* temporaryPathOf(const FPath& archivePath) {
    // The cast is not checked: the path behind the reference must be an FNPath. Only the name
    // changes, so "/a/data.krf" gives "/a/~data.krf" and replacing the archive stays within one
    // folder.
    auto* temporary = static_cast<FNPath*>(archivePath.clone());
    String name(u"~");
    name.appendString(archivePath.getName());
    temporary->setName(name);
    return temporary;
}

bool samePath(const FPath& a, const FPath& b) {
    FString left, right;
    a.getFullPath(left);
    b.getFullPath(right);
    return left.compareFrom(0, right, -1, false) == 0;
}

}  // namespace

void registerArchiveFormat(int32 tag, int16 version, int32 writable) {
    registeredFormats().add(new ArchiveFormatDesc(tag, version, writable));
}

// --- FResourceEntry -----------------------------------------------------------

FResourceEntry::FResourceEntry(int32 entryFlags)
    : entryFlags(entryFlags), offset(0), storedSize(0), unpackedSize(0), name(u"") {}

FResourceEntry* FResourceEntry::clone() const {
    // The copy stands alone: neither the children nor the node flags are taken over.
    auto* copy = new FResourceEntry(entryFlags);
    copy->offset = offset;
    copy->storedSize = storedSize;
    copy->unpackedSize = unpackedSize;
    copy->name = name;
    return copy;
}

void FResourceEntry::setName(const char16* text) {
    name.assignText16(text ? text : u"");
}

bool FResourceEntry::writeRecord(FResourceEntry* entry, FStream* stream, int16 version,
                                 bool utf8Names) {
    // The name flag goes into the record only; the entry in memory keeps its flags.
    int32 flags = entry->entryFlags | (utf8Names ? kUtf8Name : 0);
    stream->writeInt32(flags);
    // Offset and sizes take 8 bytes each above version 2 and 4 bytes each otherwise. An
    // uncompressed member named "ab" thus takes 4 + 4 + 4 + 2 + 1 = 15 bytes in version 1 and 23
    // in version 3. readRecord must follow the same order and widths, since a record carries no
    // length of its own.
    if (version > 2) {
        stream->writeInt64(entry->offset);
        stream->writeInt64(entry->storedSize);
        if (entry->entryFlags & kCompressed)
            stream->writeInt64(entry->unpackedSize);
    } else {
        stream->writeInt32(static_cast<int32>(entry->offset));
        stream->writeInt32(static_cast<int32>(entry->storedSize));
        if (entry->entryFlags & kCompressed)
            stream->writeInt32(static_cast<int32>(entry->unpackedSize));
    }
    if (entry->name.isPureAscii()) {
        // A copy is narrowed, so the entry's name stays 16-bit. A pure ASCII name has the same
        // bytes in UTF-8 and in a local code page and needs no mark; another name gets the mark,
        // by which readRecord recognises it.
        String plain(entry->name);
        plain.narrow(65001);
        const char* text = plain.chars8();
        stream->writeRaw(text, static_cast<int64>(std::strlen(text)));
    } else {
        String utf8(entry->name);
        utf8.narrow(65001);
        const char* text = utf8.chars8();
        stream->writeRaw(kUtf8Mark, 3);
        stream->writeRaw(text, static_cast<int64>(std::strlen(text)));
    }
    stream->writeByte(0);
    return true;
}

bool FResourceEntry::readRecord(FResourceEntry* entry, FStream* stream, int16 version) {
    int32 flags = 0;
    stream->readInt32(flags);
    entry->entryFlags = flags;
    // One field of the version's width, widened with its sign; 0 when it
    // cannot be read.
    auto field = [&]() -> int64 {
        if (version > 2) {
            int64 value = 0;
            return stream->readInt64(value) ? value : 0;
        }
        int32 value = 0;
        return stream->readInt32(value) ? value : 0;
    };
    entry->offset = field();
    entry->storedSize = field();
    // The unpacked size is in the record only for a compressed member. For the others both sizes
    // are equal, so the field is filled from the stored size.
    entry->unpackedSize = (flags & kCompressed) ? field() : entry->storedSize;
    // The name ends at a 0 byte or where the stream ends, so a last name without its terminator is
    // still taken.
    std::string bytes;
    uint8 byte = 0;
    while (stream->readByte(byte) && byte != 0) bytes += static_cast<char>(byte);
    String text;
    // The choice follows the mark alone, not the name flag in the record.
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), kUtf8Mark, 3) == 0) {
        text.assignUtf8(bytes.c_str() + 3);
        text.widen(65001);
    } else {
        text.assignText8(bytes.c_str());
        text.widen(0);
    }
    std::u16string wide = wideText(text);
    if (wide.size() > static_cast<size_t>(kMaxNameCharacters))
        wide.resize(kMaxNameCharacters);
    entry->name = stringOf(wide);
    return true;
}

// --- FResourceArchive: format -------------------------------------------------

int16 FResourceArchive::getFormatVersion(const ResourceFileTrailer& trailer) {
    // The built-in tags are tried first, so a registered format cannot give them another meaning.
    // 0 stands for an unknown tag, and a format registered with version 0 would therefore never be
    // recognised.
    if (trailer.tag == kTagV3)
        return 3;
    if (trailer.tag == kTagV1)
        return 1;
    if (trailer.tag == kTagV2)
        return 2;
    CmArray& formats = registeredFormats();
    for (int32 i = 0; i < formats.getCount(); i++) {
        auto* format = static_cast<ArchiveFormatDesc*>(formats.at(i));
        if (format->tag == trailer.tag)
            return format->version;
    }
    return 0;
}

int32 FResourceArchive::getFormatTag(int16 version) {
    // For writing the order is reversed: the first registered writable format of this version
    // wins, and the built-in tag is used only when there is none.
    CmArray& formats = registeredFormats();
    for (int32 i = 0; i < formats.getCount(); i++) {
        auto* format = static_cast<ArchiveFormatDesc*>(formats.at(i));
        if (format->writable && format->version == version)
            return format->tag;
    }
    return version > 2 ? kTagV3 : version == 2 ? kTagV2 : kTagV1;
}

bool FResourceArchive::isKnownFormat(const ResourceFileTrailer& trailer) {
    return getFormatVersion(trailer) != 0;
}

bool FResourceArchive::hasEngineID(const ResourceFileTrailer& trailer) {
    if (getFormatVersion(trailer) < 2)
        return false;
    // The trailer holds 32 hexadecimal digits without a terminator, so they are copied into a
    // longer buffer first. An archive written without an engine has zeros there, which give a text
    // of length 0 and the answer false.
    char text[33];
    std::memcpy(text, trailer.engineID, 32);
    text[32] = 0;
    FUID id;
    return std::strlen(text) == 32 && id.fromHexText(text) && id.isNonZero();
}

void FResourceArchive::initTrailer(ResourceFileTrailer& trailer, int16 version, int32 recordCount,
                                   int32 directorySize) {
    // Zeros mean that no engine was used. writeDirectoryOf puts the engine's ID in afterwards.
    std::memset(trailer.engineID, 0, sizeof trailer.engineID);
    trailer.directorySize = directorySize;
    trailer.recordCount = recordCount;
    trailer.trailerSize = version > 1 ? kLargeTrailer : kSmallTrailer;
    trailer.tag = getFormatTag(version);
}

bool FResourceArchive::writeTrailer(const ResourceFileTrailer& trailer, FStream* stream) {
    // The ID is written from version 2 on, which makes a trailer of 32 + 16 = 48 bytes instead of
    // 16. The large and small trailer sizes have to match this, because readTrailer seeks back by
    // them. The tag must stay last.
    if (getFormatVersion(trailer) >= 2)
        stream->writeRaw(trailer.engineID, 32);
    stream->writeInt32(trailer.directorySize);
    stream->writeInt32(trailer.recordCount);
    stream->writeInt32(trailer.trailerSize);
    stream->writeInt32(trailer.tag);
    return true;
}

bool FResourceArchive::readTrailer(ResourceFileTrailer& trailer, FStream* stream) {
    std::memset(&trailer, 0, sizeof trailer);
    // The last four bytes tell the version, and only the version tells how far back the trailer
    // begins. The stream's byte order has to be set before this call.
    if (stream->seek(-4, FStreamer::kSeekEnd) < 0 || !stream->readInt32(trailer.tag))
        return false;
    // An unknown tag ends the reading here, before a trailer size is assumed.
    int16 version = getFormatVersion(trailer);
    if (version == 0)
        return false;
    if (version == 1) {
        if (stream->seek(-kSmallTrailer, FStreamer::kSeekEnd) < 0)
            return false;
    } else if (stream->seek(-kLargeTrailer, FStreamer::kSeekEnd) < 0 ||
               stream->readRaw(trailer.engineID, 32) != 32) {
        return false;
    }
    return stream->readInt32(trailer.directorySize) && stream->readInt32(trailer.recordCount) &&
           stream->readInt32(trailer.trailerSize);
}

int32 FResourceArchive::writeDirectory(FResourceArchive* archive, FResourceEntry* folder,
                                       FStream* stream, int16 version, bool utf8Names) {
    int32 count = 0;
    for (CmILink* link = folder->getChildren().getHead(); link; link = link->getNext()) {
        auto* member = static_cast<FResourceEntry*>(link);
        // Deleted members are left out of every directory written.
        if (member->hasFlag(FFileArchiveNode::kRemoved))
            continue;
        FResourceEntry::writeRecord(member, stream, version, utf8Names);
        count++;
        // A folder's record is followed by its members and a closing record named "..". The count
        // includes that closing record: a folder with two files gives 1 + 2 + 1 = 4.
        if (member->isFolder()) {
            int32 n = writeDirectory(archive, member, stream, version, utf8Names);
            FResourceEntry closing(FResourceEntry::kFolder);
            closing.setName(u"..");
            FResourceEntry::writeRecord(&closing, stream, version, utf8Names);
            count += n + 1;
        }
    }
    return count;
}

int32 FResourceArchive::readDirectory(FResourceEntry* parent, FStreamProxy* stream, int32 left,
                                      int16 version, int32 depth) {
    // The result is the number of records used up, closing ones included, and the caller takes it
    // off its own count. For a folder with two files and 4 records left, the folder's record
    // leaves 3, the inner call uses those 3, and the loop ends.
    int32 consumed = 0;
    while (left > 0) {
        // The directory ends where its bytes end, whatever the count says.
        if (stream->tell() >= stream->getLength())
            return consumed + left;
        auto* entry = new FResourceEntry(FResourceEntry::kFile);
        FResourceEntry::readRecord(entry, stream, version);
        left--;
        consumed++;
        if (entry->isFolder()) {
            FString name;
            entry->getName(name);
            if (name.compareFrom(0, ConstString(u".."), -1, false) == 0) {
                entry->dropReference();
                return consumed;
            }
            // Nesting is limited, because each level is a call on the stack. Answering consumed +
            // left uses up the whole count, so every outer level stops as well; the same is done
            // above where the bytes run out.
            if (depth >= kMaxFolderDepth) {
                entry->dropReference();
                return consumed + left;
            }
            int32 n = readDirectory(entry, stream, left, version, depth + 1);
            left -= n;
            consumed += n;
        }
        // A name that could leave a folder is refused (and dropped) here.
        parent->addChild(entry);
    }
    return consumed;
}

void FResourceArchive::setFormatVersionSetting(int16 version) {
    gFormatVersionSetting = version;
}

int16 FResourceArchive::getFormatVersionSetting() {
    return gFormatVersionSetting;
}

// --- FResourceArchive: the archive --------------------------------------------

FResourceArchive::FResourceArchive()
    : FFileArchive(static_cast<FStream*>(nullptr)),
      engine(nullptr),
      filter(nullptr),
      utf8Names(1) {}

FResourceArchive::FResourceArchive(const FPath& archivePath)
    : FFileArchive(archivePath), engine(nullptr), filter(nullptr), utf8Names(1) {}

FResourceArchive::FResourceArchive(FStream* stream)
    : FFileArchive(stream), engine(nullptr), filter(nullptr), utf8Names(1) {}

FResourceArchive::~FResourceArchive() {
    // A failed build still has its temporary file, which only this class's close removes, and the
    // base destructor could no longer reach that override. close also clears engine, so the next
    // test does not drop it a second time.
    if (failedBuild)
        close();
    if (engine)
        engine->dropReference();
}

FResourceArchive* FResourceArchive::clone() const {
    auto* copy =
        archivePath ? new FResourceArchive(*archivePath) : new FResourceArchive(archiveStream);
    // Engine and member tree are not taken over. The filter is shared as a bare pointer, without a
    // reference.
    copy->flags = flags;
    copy->filter = filter;
    return copy;
}

FResourceEntry* FResourceArchive::createEntry(bool isFolder) {
    return new FResourceEntry(isFolder ? FResourceEntry::kFolder : FResourceEntry::kFile);
}

FFileArchiveNode* FResourceArchive::createNode(bool isFolder) {
    return createEntry(isFolder);
}

FStream* FResourceArchive::createMemberStream(FFileArchiveNode* node) {
    if (!node)
        return nullptr;
    // The window covers what the member takes in the file.
    if ((flags & kOwnStreamPerMember) && archivePath) {
        // A file stream of its own gives the member a position that no other reader moves. When it
        // cannot be opened, the shared archive stream below serves instead.
        FStream* own = native()->openRead(archivePath, kArchiveOpenMode, nullptr);
        if (own) {
            own->setByteOrder(FStreamer::kLittleEndian);
            return new FFileArchiveSubStream(own, node->getOffset(), node->getStoredSize(), 1);
        }
    }
    if (!archiveStream)
        return nullptr;
    return new FStreamProxy(archiveStream, node->getOffset(), node->getStoredSize(), 1);
}

bool FResourceArchive::setCompressionEngine(const FUID* classID) {
    // The old engine goes first, so after a failed search the archive has none.
    if (engine) {
        engine->dropReference();
        engine = nullptr;
    }
    // Both functions are pointers that may be unset, in which case there are no engines to choose
    // from.
    if (!FCompressionEngine::countEngines || !FCompressionEngine::makeEngine)
        return false;
    // Only the members of the engines' category are made: a class ID from a
    // file never creates any other class.
    int32 count = FCompressionEngine::countEngines();
    for (int32 index = 0; index < count && !engine; index++) {
        FCompressionEngine* candidate =
            engineOf(FCompressionEngine::makeEngine(static_cast<FFileSystem*>(this), index));
        if (!candidate)
            continue;
        FUID own;
        candidate->getClassID(own);
        // Without a class ID the first engine that can be made is taken. The candidate's reference
        // either passes to the member or is dropped, and the loop ends as soon as engine is set.
        if (!classID || own == *classID)
            engine = candidate;
        else
            candidate->dropReference();
    }
    return engine != nullptr;
}

bool FResourceArchive::close() {
    if (engine) {
        engine->dropReference();
        engine = nullptr;
    }
    // The archive stream may still be open on the temporary file of a failed build, so it is
    // closed before that file is removed.
    bool closed = FFileArchive::close();
    if (failedBuild) {
        native()->remove(failedBuild);
        failedBuild->dropReference();
        failedBuild = nullptr;
    }
    return closed;
}

bool FResourceArchive::create(int32 createFlags, const FUID* engineClassID) {
    return createAt(archivePath, createFlags, engineClassID);
}

bool FResourceArchive::createAt(FPath* file, int32 createFlags, const FUID* engineClassID) {
    // Closing must come before the engine is chosen, because close releases the engine. If no
    // engine is found, the archive is still created and its members are stored uncompressed.
    close();
    if (createFlags & kUseEngine)
        setCompressionEngine(engineClassID);
    if (!file)
        return false;
    archiveStream = native()->createFile(file, FFileSystem::kCopyWriteMode, nullptr);
    if (!archiveStream)
        return false;
    // Numbers in an archive are little-endian on every platform, so each stream that carries them
    // is set so before use.
    archiveStream->setByteOrder(FStreamer::kLittleEndian);
    archiveStream->writeRaw(kHeaderLine, kHeaderSize);
    root = createEntry(true);
    return true;
}

bool FResourceArchive::open() {
    if (!FFileArchive::open())
        return false;
    FStream* stream = archiveStream;
    stream->setByteOrder(FStreamer::kLittleEndian);
    stream->seek(0, FStreamer::kSeekSet);
    // The first line, CR LF restored.
    std::string line;
    uint8 byte = 0;
    // Reading stops at a line feed, a 0 byte or 254 bytes, so a large file of another kind is
    // turned down after a short look.
    while (static_cast<int32>(line.size()) < kMaxLineLength && stream->readByte(byte)) {
        if (byte == 0)
            break;
        line += static_cast<char>(byte);
        if (byte == '\n')
            break;
    }
    // CR LF is taken off and put back: a line ending in a bare LF keeps it
    // and so never matches.
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0)
        line.resize(line.size() - 2);
    line += "\r\n";
    ResourceFileTrailer trailer;
    if (line != kHeaderLine || !readTrailer(trailer, stream)) {
        close();
        return false;
    }
    // The directory and trailer must lie inside the file, after the header.
    int64 fileSize = stream->seek(0, FStreamer::kSeekEnd);
    int16 version = getFormatVersion(trailer);
    // The trailer may be longer than its version needs, but not shorter. The sum is made in 64
    // bits: a trailer and a directory of 2000000000 bytes each would overflow 32 bits and could
    // slip past the test.
    int32 minimalTrailer = version > 1 ? kLargeTrailer : kSmallTrailer;
    if (trailer.directorySize < 0 || trailer.recordCount < 0 ||
        trailer.trailerSize < minimalTrailer ||
        static_cast<int64>(trailer.trailerSize) + trailer.directorySize > fileSize - kHeaderSize) {
        close();
        return false;
    }
    // An archive that names an engine is refused as a whole when that engine cannot be made, even
    // if some of its members are stored uncompressed.
    if (hasEngineID(trailer)) {
        char text[33];
        std::memcpy(text, trailer.engineID, 32);
        text[32] = 0;
        FUID id;
        id.fromHexText(text);
        if (!setCompressionEngine(&id)) {
            close();
            alertCompressionError();
            return false;
        }
    }
    // The directory is found from the end of the file, using the trailer size stored in the file
    // rather than the minimum for the version.
    int64 start = fileSize - trailer.trailerSize - trailer.directorySize;
    FStreamProxy directory(stream, start, trailer.directorySize, 0);
    directory.setByteOrder(FStreamer::kLittleEndian);
    // The stored count is not relied on. A directory of 130 bytes cannot hold more than 10 records
    // of 13 bytes, so at most 11 are tried whatever the trailer says.
    int32 records = static_cast<int32>(
        std::min<int64>(trailer.recordCount, trailer.directorySize / kMinimalRecordSize + 1));
    root = createEntry(true);
    readDirectory(static_cast<FResourceEntry*>(root), &directory, records, version, 0);
    return true;
}

bool FResourceArchive::writeDirectoryOf(FResourceEntry* tree, FStream* stream) {
    // An engine needs version 3, since version 1 has no place for its ID. Without one the oldest
    // format is written, unless the setting or the size of the archive asks for more.
    int16 version = engine ? 3 : 1;
    if (gFormatVersionSetting > 3)
        version = gFormatVersionSetting;
    // Version 1 holds offsets and sizes in 31 bits: a larger archive is
    // written as version 3.
    if (version < 3 && tree && getDataEnd(tree) > INT32_MAX)
        version = 3;
    // Directory and trailer are put together in memory, because the trailer needs the directory's
    // size, and then go out in a single write at the stream's current position. The caller must
    // have placed the stream behind the last member's data.
    auto* block = new FMemoryStream;
    block->setByteOrder(FStreamer::kLittleEndian);
    int32 count = tree ? writeDirectory(this, tree, block, version, utf8Names != 0) : 0;
    int64 directorySize = block->tell();
    ResourceFileTrailer trailer;
    initTrailer(trailer, version, count, static_cast<int32>(directorySize));
    if (engine) {
        FUID id;
        engine->getClassID(id);
        // toHexText needs room for a terminator, but only the 32 digits go into the trailer.
        char text[33];
        id.toHexText(text);
        std::memcpy(trailer.engineID, text, 32);
    }
    writeTrailer(trailer, block);
    int64 used = block->tell();
    bool written = stream->writeRaw(block->getData(), used) == used;
    block->dropReference();
    return written;
}

bool FResourceArchive::flushDirectory() {
    if (!archiveStream)
        return false;
    // The directory lands at the stream's current position, so this belongs after the last member
    // was added.
    writeDirectoryOf(static_cast<FResourceEntry*>(root), archiveStream);
    return true;
}

FStream* FResourceArchive::openRead(FPath* path, int32 mode, int32* error) {
    // Only compressed members are opened here. Removed or extracted ones, plain ones and requests
    // to write are left to the base class.
    if (path && path->isFile() && archiveStream && !(mode & kWriteAccess)) {
        FFileArchiveNode* node = findNode(*path);
        if (node && !node->isFolder() && !node->hasFlag(FFileArchiveNode::kRemoved) &&
            !node->hasFlag(FFileArchiveNode::kExtracted) &&
            (static_cast<FResourceEntry*>(node)->getEntryFlags() & FResourceEntry::kCompressed)) {
            if (node->getOffset() < 0 || node->getStoredSize() <= 0)
                return nullptr;
            FStream* member = createMemberStream(node);
            if (!member)
                return nullptr;
            auto* reading = new FCompressionStream(member, engine);
            // The reader is told the unpacked size, while the window below it covers the stored
            // bytes. The reference dropped next was only this method's own; the reader goes on
            // using the window.
            bool opened = reading->openForReading(node->getSize());
            member->dropReference();
            if (opened)
                return reading;
            reading->dropReference();
            return nullptr;
        }
    }
    return FFileArchive::openRead(path, mode, error);
}

int64 FResourceArchive::getStreamFileSize(FStream* stream) {
    if (stream && stream->isOfClass(FCompressionStream::kClassName, true)) {
        auto* compressed = static_cast<FCompressionStream*>(stream);
        // A window as target means that a member is being read, and then the unpacked size is
        // known. A compression stream over anything else answers 0.
        FStream* target = compressed->getTargetStream();
        return target && target->isOfClass(FStreamProxy::kClassName, true)
                   ? compressed->getExpectedSize()
                   : 0;
    }
    return FFileArchive::getStreamFileSize(stream);
}

bool FResourceArchive::addFileEntry(FStream* source, FStream* destination, FResourceEntry* entry,
                                    UProgressHook* hook) {
    if (!source || !destination || !entry)
        return false;
    // The filter hears only of members that go into this archive's own file. replaceEntry passes a
    // memory stream, so it causes no such call.
    if (filter && destination == archiveStream)
        filter->entryAdded(this, entry);
    if (engine && !entry->hasFlag(FResourceEntry::kStoredUnchanged)) {
        bool compress = true;
        // A trial on the source tells whether compressing pays: with a ratio of 1 or more the data
        // is stored as it is. An engine that enciphers skips the trial and is used in any case,
        // since plain storing would leave the data unciphered. Both ways end with a rewind,
        // because the unpacked size is later read from the source's position.
        if (!(engine->getFlags() & FCompressionEngine::kEnciphers)) {
            float ratio = FCompressionStream::estimateRatio(source, engine, kCompressionLevel);
            source->rewind();
            compress = ratio < 1.0f;
        } else {
            source->rewind();
        }
        if (compress) {
            int64 before = destination->tell();
            entry->setOffset(before);
            bool done =
                FCompressionStream::compress(source, destination, engine, hook, kCompressionLevel);
            // The stored size is the distance the destination moved: from 1000 to 1400 gives 400.
            entry->setStoredSize(destination->tell() - before);
            entry->setUnpackedSize(source->tell());
            entry->setEntryFlags(entry->getEntryFlags() | FResourceEntry::kCompressed);
            return done;
        }
    }
    entry->setOffset(destination->tell());
    std::vector<uint8> block(kBlockSize);
    int64 total = 0;
    bool cancelled = false;
    for (;;) {
        int64 read = source->readRaw(block.data(), kBlockSize);
        if (read <= 0)
            break;
        int64 written = destination->writeRaw(block.data(), read);
        // Only bytes that were really written are counted, so the recorded size matches what is in
        // the file.
        if (written > 0)
            total += written;
        if (hook) {
            // Progress values are 32-bit, so the count is divided by the scale that addContents
            // chose. A hook without a scale counts single bytes.
            int32 divisor = hook->getScaleDivisor();
            hook->setValue(static_cast<int32>(total / (divisor > 0 ? divisor : 1)));
            if (hook->isCanceled()) {
                cancelled = true;
                break;
            }
        }
        if (written != read)
            break;
    }
    entry->setStoredSize(total);
    entry->setUnpackedSize(total);
    // The flag is cleared explicitly because rewrite passes entries of an existing archive, which
    // may have been compressed there.
    entry->setEntryFlags(entry->getEntryFlags() & ~FResourceEntry::kCompressed);
    return !cancelled;
}

bool FResourceArchive::addFolderContents(FResourceEntry* parent, FNPath* folder, int32 buildFlags,
                                         UProgressHook* hook, int32* cancel) {
    auto* iterator = new FNFileIterator(folder, 0);
    // A failure is remembered while the remaining items are still added; only cancelling ends the
    // walk early.
    bool result = true;
    while (!UProgressHook::readCancelWord(cancel)) {
        FPath* found = iterator->next();
        if (!found)
            break;
        // An own copy of the path is used, so it does not depend on what the iterator does with
        // its object during the recursion.
        FNPath item(*static_cast<FNPath*>(found));
        String itemName(item.getName());
        itemName.widen(0);
        if (item.isFolder()) {
            // A link to a folder is never followed.
            if (!(buildFlags & kSubFolders) || (item.getFlags() & FPath::kSymbolicLink) ||
                (filter && !filter->accept(&item)))
                continue;
            FResourceEntry* sub = createEntry(true);
            sub->setName(itemName.chars16());
            // The folder is filled before it is attached to its parent, so one that is cancelled
            // or left empty can simply be dropped. Data already written for a cancelled folder
            // stays in the file without a record.
            if (!addFolderContents(sub, &item, buildFlags, hook, cancel)) {
                result = false;
                if (UProgressHook::readCancelWord(cancel)) {
                    sub->dropReference();
                    break;
                }
            }
            if ((buildFlags & kDropEmptyFolders) && sub->countMembers(false, true, nullptr) == 0)
                sub->dropReference();
            else
                parent->addChild(sub);
            continue;
        }
        if (filter && !filter->accept(&item))
            continue;
        FStream* source = native()->openRead(&item, FFileSystem::kCopyReadMode, nullptr);
        if (!source) {
            result = false;
            continue;
        }
        FResourceEntry* entry = createEntry(false);
        entry->setName(itemName.chars16());
        bool added;
        if (hook) {
            hook->setTitle(itemName.chars16());
            // addFileEntry reports from 0 for each file, so the local hook is given the value
            // reached so far as its starting point.
            UFileArchiveLocalHook local(hook, hook->getValue());
            added = addFileEntry(source, archiveStream, entry, &local);
        } else {
            added = addFileEntry(source, archiveStream, entry, nullptr);
        }
        native()->closeStream(source);
        if (!added)
            result = false;
        // Empty files never enter an archive.
        if (entry->getStoredSize() < 1)
            entry->dropReference();
        else
            parent->addChild(entry);
        if (!added && UProgressHook::readCancelWord(cancel))
            break;
    }
    iterator->dropReference();
    return result;
}

bool FResourceArchive::buildFromFolder(FNPath* folder, int32 buildFlags, const FUID* engineClassID,
                                       UProgressHook* hook) {
    // The new file is written next to the archive's own and takes its place
    // only when the build succeeded: a cancelled or failed build leaves the
    // old archive as it was.
    FNPath* target = archivePath ? native()->toNativePath(archivePath) : nullptr;
    // Both paths come with a reference that is dropped at the end, unless failedBuild takes over
    // the temporary one.
    FNPath* temporary = target ? temporaryPathOf(*target) : nullptr;
    createAt(temporary, buildFlags, engineClassID);
    bool result = false;
    if (archiveStream && root) {
        // Without a folder the archive is empty, its directory written all
        // the same.
        if (folder)
            result = addContents(folder, buildFlags, hook);
        else
            writeDirectoryOf(static_cast<FResourceEntry*>(root), archiveStream);
    }
    if (temporary) {
        if (!result && archiveStream) {
            // What was added stays readable until the archive is closed.
            failedBuild = temporary;
            // The reference now belongs to failedBuild, and close removes the file. Clearing the
            // variable keeps the drop below from releasing it too.
            temporary = nullptr;
        } else if (!result || !SafeSave::flushToDisk(archiveStream) ||
                   !SafeSave::replaceFile(temporary, target)) {
            // Reached when the file could not be created, or when flushing or replacing failed.
            // The stream is closed before its file is removed, and the old archive stays in place.
            result = false;
            close();
            native()->remove(temporary);
        }
        if (temporary)
            temporary->dropReference();
    }
    if (target)
        target->dropReference();
    return result;
}

bool FResourceArchive::addContents(FNPath* folder, int32 buildFlags, UProgressHook* hook) {
    int32 cancel = 0;
    auto* top = static_cast<FResourceEntry*>(root);
    bool result;
    if (!hook) {
        result = addFolderContents(top, folder, buildFlags, nullptr, &cancel);
        // The directory is written first and the result looked at afterwards, so even a partly
        // failed build gets a directory of what was added.
        return writeDirectoryOf(top, archiveStream) && result;
    }
    int64 total = 0;
    native()->countEntries(folder, false, (buildFlags & kSubFolders) != 0, &total);
    // For a total of 5000000000 bytes and a divisor of 10 the maximum is 500000000. addFileEntry
    // divides by the same number, so both ends of the scale agree.
    int32 divisor = divisorFor(total);
    hook->setScaleDivisor(divisor);
    hook->setCancelFlag(&cancel);
    hook->setTitle(u"");
    hook->setMin(0);
    hook->setMax(static_cast<int32>(total / divisor));
    hook->setValue(0);
    hook->beginProgress();
    result = addFolderContents(top, folder, buildFlags, hook, &cancel);
    bool written = writeDirectoryOf(top, archiveStream);
    hook->endProgress();
    // The flag is a local variable, so the hook must let go of it before this method returns.
    hook->setCancelFlag(nullptr);
    // A build cancelled before its first member added nothing wrong, but it
    // is no finished build either.
    return written && result && !UProgressHook::readCancelWord(&cancel);
}

bool FResourceArchive::createFromFolder(FNPath* folder, FNPath* archiveFile, UProgressHook* hook) {
    if (!folder || !archiveFile)
        return false;
    auto* made = new FResourceArchive(*archiveFile);
    // Subfolders are included and no engine is asked for, so the members are stored uncompressed.
    bool done = made->buildFromFolder(folder, kSubFolders, nullptr, hook);
    made->close();
    made->dropReference();
    return done;
}

bool FResourceArchive::saveArchive(FNPath* archiveFile, UProgressHook* hook) {
    return rewrite(archiveFile, 0, hook);
}

bool FResourceArchive::copyEntries(FResourceArchive* destination, FResourceEntry* folder,
                                   UProgressHook* hook) {
    for (CmILink* link = folder->getChildren().getHead(); link; link = link->getNext()) {
        auto* member = static_cast<FResourceEntry*>(link);
        if (member->hasFlag(FFileArchiveNode::kRemoved))
            continue;
        if (hook && hook->isCanceled())
            return false;
        if (member->isFolder()) {
            if (!copyEntries(destination, member, hook))
                return false;
            continue;
        }
        FPath memberPath;
        // The member is read from this archive through its path and then handed to the
        // destination, whose addFileEntry writes the new offset, sizes and flags into this same
        // entry. After the walk the tree describes the new file and no longer fits the old one, so
        // rewrite has to open the archive again.
        member->getMemberPath(memberPath);
        FStream* stream = openRead(&memberPath, 0, nullptr);
        if (!stream) {
            // The copy stops at a member that cannot be opened unless the filter sets the value to
            // 0, which skips the member. Without a filter it stops.
            int32 goOn = 1;
            if (filter)
                filter->openFailed(this, member, goOn);
            if (goOn)
                return false;
            // Skipped: no record of it is written.
            member->setFlag(FFileArchiveNode::kRemoved);
            continue;
        }
        if (hook) {
            String name;
            member->getName(name);
            name.narrow(65001);
            String text(TranslatedString::get(addingFileText));
            // format8 works on 8-bit text, so the pattern and the name are both turned into UTF-8,
            // and the finished line is widened again with the same code page.
            text.narrow(65001);
            String line;
            line.format8(text.chars8(), name.chars8());
            line.widen(65001);
            hook->setTitle(line.chars16());
        }
        // No hook is passed, because progress here counts members and not bytes.
        bool added = destination->addFileEntry(stream, destination->archiveStream, member, nullptr);
        closeStream(stream);
        if (hook)
            hook->advance(1);
        if (!added)
            return false;
    }
    return true;
}

bool FResourceArchive::rewrite(FNPath* destination, int32 rewriteFlags, UProgressHook* hook) {
    if (!archivePath || !archiveStream || !root)
        return false;
    if ((rewriteFlags & kUseEngine) && !engine)
        setCompressionEngine(nullptr);
    int32 cancel = 0;
    int32* previousFlag = nullptr;
    if (hook) {
        // A cancel flag that the caller has already set is used as it is. The local one only fills
        // a gap, and each way out below puts the previous value back.
        previousFlag = hook->getCancelFlag();
        if (!previousFlag)
            hook->setCancelFlag(&cancel);
        hook->setTitle(u"");
        hook->setMin(0);
        hook->setMax(root->countMembers(false, true, nullptr));
        hook->setValue(0);
        hook->beginProgress();
    }
    // Writing onto the archive's own file would destroy what is read: that
    // goes through the temporary file too.
    bool temporary = !isNativePath(destination) || samePath(*destination, *archivePath);
    FNPath* target = temporary ? temporaryPathOf(*archivePath) : destination;
    // temporaryPathOf gives a reference and the caller's destination does not. Adding one here
    // lets a single drop serve both cases.
    if (!temporary)
        target->addReference();
    auto* made = new FResourceArchive(*target);
    FUID engineID;
    if (engine)
        engine->getClassID(engineID);
    if (!made->create(engine ? kUseEngine : 0, engine ? &engineID : nullptr)) {
        made->dropReference();
        target->dropReference();
        if (hook) {
            hook->endProgress();
            hook->setCancelFlag(previousFlag);
        }
        return false;
    }
    // create makes a second engine from the class ID alone, which carries no key. The key must be
    // handed over before the first member is written.
    if (engine && (engine->getFlags() & FCompressionEngine::kEnciphers) && made->engine) {
        auto* key = new FEncryptionKey;
        if (engine->getKey(*key))
            made->engine->setKey(*key);
        key->dropReference();
    }
    // The filter is lent for the copying only, so that the new archive reports its members to it.
    made->filter = filter;
    bool result = copyEntries(made, static_cast<FResourceEntry*>(root), hook);
    made->filter = nullptr;
    // This archive's tree is written into the new file, since copyEntries has put the new offsets
    // into it. The version and the engine ID come from the new archive.
    made->writeDirectoryOf(static_cast<FResourceEntry*>(root), made->archiveStream);
    bool flushed = SafeSave::flushToDisk(made->archiveStream);
    made->close();
    made->dropReference();
    // Neither archive may still hold its file open when the temporary one takes the old one's
    // place.
    close();
    if (temporary) {
        if (result && flushed)
            result = SafeSave::replaceFile(target, static_cast<FNPath*>(archivePath));
        else
            result = false;
        if (!result)
            native()->remove(target);
    }
    target->dropReference();
    // Reading the directory afresh replaces the changed tree. After a failure this brings back the
    // offsets of the untouched old file; after saving to another file, this archive shows its own
    // file again.
    if (!open())
        result = false;
    if (hook) {
        hook->endProgress();
        hook->setCancelFlag(previousFlag);
    }
    return result;
}

int64 FResourceArchive::getDataEnd(FResourceEntry* folder) {
    // An empty tree gives 0. Removed members count as well, and the members need not be in the
    // order of their data.
    int64 end = 0;
    for (CmILink* link = folder->getChildren().getHead(); link; link = link->getNext()) {
        auto* member = static_cast<FResourceEntry*>(link);
        if (member->isFolder())
            end = std::max(end, getDataEnd(member));
        else
            end = std::max(end, member->getOffset() + member->getStoredSize());
    }
    return end;
}

void FResourceArchive::shiftOffsets(FResourceEntry* folder, int64 from, int64 delta) {
    for (CmILink* link = folder->getChildren().getHead(); link; link = link->getNext()) {
        auto* member = static_cast<FResourceEntry*>(link);
        if (member->isFolder())
            shiftOffsets(member, from, delta);
        else if (member->getOffset() >= from)
            member->setOffset(member->getOffset() + delta);
    }
}

bool FResourceArchive::replaceEntry(FNPath* archivePath, FPath* memberPath, FNPath* sourcePath) {
    if (!archivePath || !memberPath || !sourcePath || !memberPath->isFile() ||
        !sourcePath->isFile())
        return false;
    // The work is done on a copy, which replaces the file only when all of
    // it succeeded.
    FNPath* temporary = temporaryPathOf(*archivePath);
    // A file left under the temporary name by an earlier run must not be in the way of the copy.
    native()->remove(temporary);
    if (!FFileSystem::copyFile(native(), archivePath, native(), temporary, nullptr, false,
                               nullptr)) {
        native()->remove(temporary);
        temporary->dropReference();
        return false;
    }
    auto* archive = new FResourceArchive(*temporary);
    bool result = false;
    // The pointers start as null because the condition below fills them one after another.
    // Wherever it stops, the clean-up can tell what was opened.
    FStream* file = nullptr;
    FStream* source = nullptr;
    auto* data = new FMemoryStream;
    data->setByteOrder(FStreamer::kLittleEndian);
    FFileArchiveNode* node = nullptr;
    if (archive->open() &&
        (file = native()->openRead(temporary, FNFileSystem::kModeReadWrite, nullptr)) &&
        isFileStream(file) && (node = archive->findNode(*memberPath)) &&
        node->isOfClass(FResourceEntry::kClassName, true) && !node->isFolder() &&
        (source = native()->openRead(sourcePath, FFileSystem::kCopyReadMode, nullptr))) {
        file->setByteOrder(FStreamer::kLittleEndian);
        auto* entry = static_cast<FResourceEntry*>(node);
        int64 oldOffset = entry->getOffset();
        int64 oldEnd = oldOffset + entry->getStoredSize();
        int64 fileEnd = file->seek(0, FStreamer::kSeekEnd);
        // The member's old range must lie between the header and the end of the file before
        // anything is moved. The new data goes into memory first, compressed if the engine makes
        // it smaller, so its final size is known before the file is touched.
        bool moved = oldOffset >= kHeaderSize && oldEnd <= fileEnd &&
                     archive->addFileEntry(source, data, entry, nullptr);
        // addFileEntry noted the position in the memory stream, so the place in the file is put
        // back.
        entry->setOffset(oldOffset);
        int64 newSize = data->getSize();
        // With 300 old bytes at 200 to 500 and 260 new ones, delta is -40.
        int64 delta = newSize - (oldEnd - oldOffset);
        // When the member grows, the tail has to be moved up before the new data is written, or
        // its beginning would be lost. When it shrinks, the data fits into the old range and the
        // tail is drawn down afterwards.
        if (moved && delta > 0) {
            int32 block = static_cast<int32>(std::clamp<int64>(delta, kBlockSize, INT32_MAX / 2));
            moved = static_cast<FFileStream*>(file)->setSize(fileEnd + delta) &&
                    moveBytes(file, oldEnd, oldEnd + delta, fileEnd - oldEnd, block);
        }
        if (moved)
            moved = file->seek(oldOffset, FStreamer::kSeekSet) == oldOffset &&
                    file->writeRaw(data->getData(), newSize) == newSize;
        if (moved && delta <= 0)
            moved = moveBytes(file, oldEnd, oldOffset + newSize, fileEnd - oldEnd, kBlockSize);
        if (moved) {
            auto* tree = static_cast<FResourceEntry*>(archive->root);
            shiftOffsets(tree, oldEnd, delta);
            // A member that was empty begins at its own end, so shiftOffsets has moved it along
            // with its followers. This sets it back.
            entry->setOffset(oldOffset);
            // The new directory starts right behind the last member and overwrites the old one.
            // The file is then cut at that point, because the trailer is looked for at the very
            // end. The header size is the lower limit for a tree without data.
            int64 end = std::max<int64>(getDataEnd(tree), kHeaderSize);
            moved = file->seek(end, FStreamer::kSeekSet) == end &&
                    archive->writeDirectoryOf(tree, file) &&
                    static_cast<FFileStream*>(file)->setSize(file->tell()) &&
                    SafeSave::flushToDisk(file);
        }
        result = moved;
    }
    if (source)
        native()->closeStream(source);
    if (file)
        native()->closeStream(file);
    data->dropReference();
    archive->close();
    // The archive and all streams on the temporary file are closed by now, so it can be moved over
    // the original or removed.
    archive->dropReference();
    if (result)
        result = SafeSave::replaceFile(temporary, archivePath);
    if (!result)
        native()->remove(temporary);
    temporary->dropReference();
    return result;
}

// --- File type and start-up ---------------------------------------------------

FFileType& FResourceArchive::getFileType() {
    static FFileType type("Kestrovan Resource File", "KRFF", "krf", "krf", "krf");
    return type;
}

namespace {

FFileSystem* openResourceArchive(const FPath* path) {
    if (!path)
        return nullptr;
    auto* archive = new FResourceArchive(*path);
    // On success the caller receives the archive with its one reference; a file that does not open
    // as an archive leaves nothing behind.
    if (archive->open())
        return archive;
    archive->dropReference();
    return nullptr;
}

bool initializeAtStartUp(OneTimeProcedure*) {
    return FResourceArchive::initialize();
}

OneTimeProcedure gStartUp(true, &initializeAtStartUp, "FResourceArchive", 0);

}  // namespace

FFileType* FResourceArchive::detectFile(uint8* bytes, int32 size) {
    // The size is tested first, so the comparison never reads past a short block. Only the header
    // is looked at here; directory and trailer are checked by open.
    if (size >= kHeaderSize && std::memcmp(bytes, kHeaderLine, kHeaderSize) == 0)
        return &getFileType();
    return nullptr;
}

bool FResourceArchive::initialize() {
    static bool done = false;
    if (done)
        return true;
    // Set before the registrations, so a further call, even one made during them, registers
    // nothing twice.
    done = true;
    FFileType::registerType(&getFileType());
    FFileType::addDetector(&detectFile);
    FVFileSystem::registerHandler(&getFileType(), &openResourceArchive);
    return true;
}

}  // namespace Kestrovan
