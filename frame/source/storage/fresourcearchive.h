// FResourceArchive: the writable archive file system of the framework, one
// file ("Kestrovan Resource File", extension "krf") holding a tree of folders
// and files. Skin packages and other bundles of resources are such files.
//
// Layout (every integer little-endian):
//   the header line "Kestrovan Resource File" CR LF (25 bytes, no zero);
//   the stored bytes of every file member, one after the other;
//   the directory: one record per member in pre-order, each folder followed
//     by the records of its members and a closing ".." record;
//   the trailer: in versions 2 and 3 the engine's class ID as 32 hexadecimal
//     digits (or 32 zero bytes), then directory size, record count, trailer
//     size (16 or 48) and the tag "KRFF" (1), "KRF2" (2) or "KRF3" (3).
// A record is flags (1 folder, 2 file, 4 stored through the engine, 8 name
// in UTF-8 form), offset and stored size (int32 in versions 1 and 2, int64
// in 3), the unpacked size when flag 4 is set, and the name, 0-terminated:
// plain bytes, or EF BB BF and UTF-8 when a character is beyond ASCII.
//
// Members may be stored through a compression engine (FCompressionEngine);
// the trailer of such an archive names the engine's class. Only registered
// engines of the category "Compression Engine" are ever created for it.
//
// Everything read from a file is untrusted: the directory is read only inside
// the file, names that could leave a folder never enter the member tree, and
// folders nest at most kMaxFolderDepth deep.
#pragma once

#include "storage/ffilearchive.h"

namespace Kestrovan {

class CmArray;
class FCompressionEngine;
class FEncryptionKey;
class FFileType;
class FMemoryStream;
class FResourceArchive;

// The fixed fields at the end of the file, in memory form.
struct ResourceFileTrailer {
    char engineID[32];
    int32 directorySize;
    int32 recordCount;
    int32 trailerSize;
    // The int32 read little-endian from the four tag bytes.
    int32 tag;
};

class FResourceEntry : public FFileArchiveNode {
    CMCLASS(FResourceEntry, FFileArchiveNode)

public:
    enum EntryFlags : int32 { kFolder = 1, kFile = 2, kCompressed = 4, kUtf8Name = 8 };
    // State flag: the member's bytes are stored unchanged, never through the
    // engine.
    static constexpr uint32 kStoredUnchanged = 4;

    explicit FResourceEntry(int32 entryFlags = kFile);

    // The fields; no parent or children.
    FResourceEntry* clone() const override;
    bool isFolder() const override { return (entryFlags & kFolder) != 0; }
    void getName(String& out) const override { out = name; }
    void getMemberName(String& out) const override { out = name; }
    void setName(const char16* text) override;
    int64 getOffset() const override { return offset; }
    // The unpacked size.
    int64 getSize() const override { return unpackedSize; }
    int64 getStoredSize() const override { return storedSize; }
    int64 getUnpackedSize() const { return unpackedSize; }

    int32 getEntryFlags() const { return entryFlags; }
    void setEntryFlags(int32 value) { entryFlags = value; }
    void setOffset(int64 value) { offset = value; }
    void setStoredSize(int64 value) { storedSize = value; }
    void setUnpackedSize(int64 value) { unpackedSize = value; }

    // One directory record in the version's layout; the flags get 8 when
    // utf8Names is set (the entry's own flags are not changed).
    static bool writeRecord(FResourceEntry* entry, FStream* stream, int16 version, bool utf8Names);
    // Failed reads leave 0; the name keeps its first 255 characters.
    static bool readRecord(FResourceEntry* entry, FStream* stream, int16 version);

private:
    int32 entryFlags;
    int64 offset;
    int64 storedSize;
    int64 unpackedSize;
    FString name;
};

// A format tag known beyond the built-in three.
class ArchiveFormatDesc : public CmObject {
    CMCLASS(ArchiveFormatDesc, CmObject)

public:
    ArchiveFormatDesc(int32 tag = 0, int16 version = 0, int32 writable = 0)
        : tag(tag), version(version), writable(writable) {}
    ArchiveFormatDesc* clone() const override {
        return new ArchiveFormatDesc(tag, version, writable);
    }

    int32 tag;
    int16 version;
    int32 writable;
};

// Appends a format to the process-wide list (which owns it).
void registerArchiveFormat(int32 tag, int16 version, int32 writable);

// What the owner of an archive may be told while one is built or rewritten.
class ResourceArchiveFilter {
public:
    virtual ~ResourceArchiveFilter() = default;
    // Whether a file or folder of the source folder goes into the archive.
    virtual bool accept(FPath* path) = 0;
    // Just before a member's data is written into the archive's own stream.
    virtual void entryAdded(FResourceArchive* archive, FResourceEntry* entry) = 0;
    // A member cannot be opened during a rewrite: clearing goOn skips it,
    // leaving it set makes the rewrite fail.
    virtual void openFailed(FResourceArchive* archive, FResourceEntry* entry, int32& goOn) = 0;
};

class FResourceArchive : public FFileArchive {
    CMCLASS(FResourceArchive, FFileArchive)

public:
    enum BuildFlags : int32 { kSubFolders = 1, kUseEngine = 2, kDropEmptyFolders = 4 };
    static constexpr const char* kHeaderLine = "Kestrovan Resource File\r\n";
    static constexpr int32 kHeaderSize = 25;
    static constexpr int32 kTagV1 = 0x4646524B;  // "KRFF"
    static constexpr int32 kTagV2 = 0x3246524B;  // "KRF2"
    static constexpr int32 kTagV3 = 0x3346524B;  // "KRF3"
    static constexpr int32 kSmallTrailer = 16;
    static constexpr int32 kLargeTrailer = 48;
    static constexpr int32 kBlockSize = 65536;
    // Deeper folders end the reading of a directory.
    static constexpr int32 kMaxFolderDepth = 256;

    // No path: open over nothing (the class registry's create).
    FResourceArchive();
    explicit FResourceArchive(const FPath& archivePath);
    explicit FResourceArchive(FStream* stream);
    ~FResourceArchive() override;

    // Same path or stream, its own (empty) tree, no engine.
    FResourceArchive* clone() const override;

    // FFileArchive
    FStream* openRead(FPath* path, int32 mode, int32* error) override;
    int64 getStreamFileSize(FStream* stream) override;
    bool open() override;
    bool close() override;
    FFileArchiveNode* createNode(bool isFolder) override;
    FStream* createMemberStream(FFileArchiveNode* node) override;
    bool createFromFolder(FNPath* folder, FNPath* archiveFile, UProgressHook* hook) override;
    bool saveArchive(FNPath* archiveFile, UProgressHook* hook) override;

    // A new entry: flags 1 for a folder, 2 for a file.
    FResourceEntry* createEntry(bool isFolder);
    // Starts a new file at the archive's path (closing first); with flag 2
    // the engine of the class ID (or the first registered engine) is set.
    bool create(int32 flags, const FUID* engineClassID);
    void setFilter(ResourceArchiveFilter* newFilter) { filter = newFilter; }
    ResourceArchiveFilter* getFilter() const { return filter; }
    // Drops the engine and sets one made through the component registry: of
    // the class ID when given, else the first of the category; only objects
    // registered in the category "Compression Engine" qualify.
    bool setCompressionEngine(const FUID* classID);
    FCompressionEngine* getCompressionEngine() const { return engine; }
    // Writes the directory and trailer at the stream's position; true.
    bool flushDirectory();

    // The archive file built from the folder's files (flags: BuildFlags),
    // written to a temporary file next to the archive's ("~" and its name)
    // that replaces it when the build succeeded; the archive then stays open
    // for writing on its file. A cancelled or failed build (a file that
    // cannot be read, the directory not written, no folder) answers false
    // and leaves the old archive as it was; the archive stays open on the
    // temporary file with what was added and its directory, until close
    // (or the archive's end) removes that file. Only when the temporary file
    // cannot take the archive's place is the archive closed at once.
    bool buildFromFolder(FNPath* folder, int32 flags, const FUID* engineClassID,
                         UProgressHook* hook);
    // Copies the live members into a new file: the destination, or (null) a
    // temporary file that replaces the archive's file only when everything
    // was copied. The archive is open on its file again afterwards.
    bool rewrite(FNPath* destination, int32 flags, UProgressHook* hook);
    // Replaces one member's data in an archive file; the file is changed
    // only when all of it succeeded.
    static bool replaceEntry(FNPath* archivePath, FPath* memberPath, FNPath* sourcePath);

    bool addFolderContents(FResourceEntry* parent, FNPath* folder, int32 flags, UProgressHook* hook,
                           int32* cancel);
    bool addFileEntry(FStream* source, FStream* destination, FResourceEntry* entry,
                      UProgressHook* hook);

    // Format helpers.
    static int16 getFormatVersion(const ResourceFileTrailer& trailer);
    static int32 getFormatTag(int16 version);
    static bool isKnownFormat(const ResourceFileTrailer& trailer);
    static bool hasEngineID(const ResourceFileTrailer& trailer);
    static void initTrailer(ResourceFileTrailer& trailer, int16 version, int32 recordCount,
                            int32 directorySize);
    static bool writeTrailer(const ResourceFileTrailer& trailer, FStream* stream);
    static bool readTrailer(ResourceFileTrailer& trailer, FStream* stream);
    // Records written (closing records and members below included).
    static int32 writeDirectory(FResourceArchive* archive, FResourceEntry* folder, FStream* stream,
                                int16 version, bool utf8Names);
    // Records consumed.
    int32 readDirectory(FResourceEntry* parent, FStreamProxy* stream, int32 left, int16 version,
                        int32 depth);

    // The process-wide version setting (3 by default); above 3 it replaces
    // the writer's choice.
    static void setFormatVersionSetting(int16 version);
    static int16 getFormatVersionSetting();

    // The file type "Kestrovan Resource File" (Mac type "KRFF", "krf").
    static FFileType& getFileType();
    // The detector of the type: the type for bytes that begin with the
    // header line, else null.
    static FFileType* detectFile(uint8* bytes, int32 size);
    // Registers the file type, its detector and the virtual file system's
    // opener, once; true.
    static bool initialize();

protected:
    // create, at the file given.
    bool createAt(FPath* file, int32 flags, const FUID* engineClassID);
    // Adds the folder's contents to the root of an archive just created,
    // then writes the directory; whether all of it was added and written.
    bool addContents(FNPath* folder, int32 flags, UProgressHook* hook);
    // The directory of the tree and the trailer, written at the stream's
    // position.
    bool writeDirectoryOf(FResourceEntry* tree, FStream* stream);
    bool copyEntries(FResourceArchive* destination, FResourceEntry* folder, UProgressHook* hook);
    // Where the last member's data ends (0 without members).
    static int64 getDataEnd(FResourceEntry* folder);
    static void shiftOffsets(FResourceEntry* folder, int64 from, int64 delta);

    FCompressionEngine* engine;
    ResourceArchiveFilter* filter;
    int32 utf8Names;
    // The temporary file of a failed build the archive is open on; removed
    // by close.
    FNPath* failedBuild = nullptr;
};

}  // namespace Kestrovan
