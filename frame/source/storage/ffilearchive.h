// FFileArchive: a file system whose files and folders are the members of one
// archive file. It has no format of its own: a derived archive reads its
// directory in open, makes member nodes of its own class (createNode) and
// links them into the member tree (FFileArchiveNode::addChild). The base
// supplies the rest: lookup by member path, member streams (windows onto the
// archive file), local copies of members in a cache folder, native files
// attached as member content, extraction into native folders with progress,
// an iterator over a member folder and a text dump of the tree.
//
// Member paths are FPaths: the folder text is '/' followed by the names of
// the member's ancestors, each with '/'; the name is the member's name.
//
// Member names come from archive files, which may be hostile: a name that is
// empty, "." or "..", or holds '/' or a zero character, or is longer than
// kMaxNameLength, is never linked into the tree, so no member path can point
// outside the folder a member is extracted or cached into.
#pragma once

#include "base/fslotregistry.h"
#include "containers/cmilinkedlist.h"
#include "containers/cmstring.h"
#include "storage/ffilesystem.h"
#include "storage/fpath.h"
#include "storage/fstreamproxy.h"

namespace Kestrovan {

class FConsole;
class FFileArchive;
class FNPath;

class FFileArchiveNode : public CmILink {
    CMCLASS(FFileArchiveNode, CmILink)

public:
    enum Flags : uint32 { kRemoved = 1, kExtracted = 2 };
    // The longest member name, in characters.
    static constexpr int32 kMaxNameLength = 255;

    FFileArchiveNode();
    ~FFileArchiveNode() override;

    // Folders before files; then the member names, ignoring case.
    int32 compare(const CmObject* other) const override;
    // Another node with the same member name (ignoring case) and kind.
    bool isEqual(const CmObject* other) const override;

    FFileArchiveNode* clone() const override = 0;
    virtual bool isFolder() const = 0;
    virtual void getName(String& out) const = 0;
    // The name every lookup, member path and dump uses.
    virtual void getMemberName(String& out) const = 0;
    virtual void setName(const char16* name) = 0;
    // Where the member's data begins in the archive file, its length, and
    // what it takes in the archive.
    virtual int64 getOffset() const = 0;
    virtual int64 getSize() const = 0;
    virtual int64 getStoredSize() const = 0;

    void getMemberPath(FPath& out) const;
    // Files, and folders with countFolders, below this node; the stored sizes
    // of the files are added to totalStoredSize when it is given.
    int32 countMembers(bool countFolders, bool recursive, int64* totalStoredSize) const;
    // Links the child at the tail, taking over the caller's reference. A
    // child whose member name is not safe (isSafeMemberName) is refused: its
    // reference is dropped and the answer is false.
    bool addChild(FFileArchiveNode* child);
    // The first child folder of that member name, ignoring case.
    FFileArchiveNode* findChildFolder(const char16* name) const;
    // The first child of that member name, ignoring case.
    FFileArchiveNode* findChild(const ConstString& name) const;
    // Keeps the object (a native path) as the member's content.
    void setLocalFile(CmObject* file);
    CmObject* getLocalFile() const { return localFile; }
    // The tree as text: one line per node, indented by TABs.
    void dumpNode(FConsole* console, int32 depth) const;

    FFileArchiveNode* getParent() const { return parent; }
    CmILinkedList& getChildren() { return children; }
    uint32 getFlags() const { return flags; }
    bool hasFlag(uint32 flag) const { return (flags & flag) != 0; }
    void setFlag(uint32 flag) { flags |= flag; }
    void clearFlag(uint32 flag) { flags &= ~flag; }

    // Not empty, not "." or "..", no '/' and no zero character, at most
    // kMaxNameLength characters.
    static bool isSafeMemberName(const ConstString& name);

protected:
    FFileArchiveNode(const FFileArchiveNode& other);

    FFileArchiveNode* parent;
    CmILinkedList children;
    uint32 flags;
    CmObject* localFile;
};

// A member node that keeps its fields itself, for archives whose directory
// gives name, kind, offset and sizes.
class FFileArchiveMember : public FFileArchiveNode {
    CMCLASS(FFileArchiveMember, FFileArchiveNode)

public:
    explicit FFileArchiveMember(bool folder = false, const ConstString& name = ConstString(u""),
                                int64 offset = 0, int64 size = 0, int64 storedSize = 0);

    // The fields; no parent, children or local file.
    FFileArchiveMember* clone() const override;
    bool isFolder() const override { return folder; }
    void getName(String& out) const override { out = name; }
    void getMemberName(String& out) const override { out = name; }
    void setName(const char16* text) override;
    int64 getOffset() const override { return offset; }
    int64 getSize() const override { return size; }
    int64 getStoredSize() const override { return storedSize; }

private:
    bool folder;
    FString name;
    int64 offset;
    int64 size;
    int64 storedSize;
};

class FFileArchive : public FFileSystem {
    FCLASS(FFileArchive, FFileSystem)

public:
    enum Flags : uint32 { kPersistentCache = 1, kOwnStreamPerMember = 2 };
    // The longest text of a local path.
    static constexpr int32 kMaxLocalPathLength = 1024;
    // Open mode of the archive file.
    static constexpr int32 kArchiveOpenMode = 5;
    // Write access asked of openRead.
    static constexpr int32 kWriteAccess = 2;

    // Opened later by open.
    explicit FFileArchive(const FPath& archivePath);
    // Over the caller's stream, with one reference added; open at once.
    explicit FFileArchive(FStream* stream);
    ~FFileArchive() override;

    // A copy over the same archive: the same archive path or stream and
    // flags, its own (empty) member tree and cache folder.
    FFileArchive* clone() const override;

    // FFileSystem: the paths are member paths.
    FStream* createFile(FPath* path, int32 mode, int32* error) override;
    FStream* openRead(FPath* path, int32 mode, int32* error) override;
    bool closeStream(FStream* stream) override;
    bool remove(FPath* path) override;
    bool exists(FPath* path) override;
    bool rename(FPath* path, const char16* newName) override;
    bool getFileTime(FPath* path, CmTime& modified, CmTime& created) override;
    int64 getFileSize(FPath* path) override;
    int64 getStreamFileSize(FStream* stream) override;
    FFileIterator* newIterator(FPath* folder, int32 flags) override;

    // A writable archive builds an archive file from a native folder and
    // writes its members into a file; the base does neither.
    virtual bool createFromFolder(FNPath* folder, FNPath* archiveFile, UProgressHook* hook);
    // Opens the archive file (closing it first when open); true when a
    // stream is set.
    virtual bool open();
    virtual bool saveArchive(FNPath* archiveFile, UProgressHook* hook);
    // Closes the archive file and drops the member tree; true.
    virtual bool close();
    virtual bool isOpen();
    // Adopts the files of the folder beside the archive file that is named
    // like it without its extension as the content of their members.
    virtual bool attachLocalFolder(bool createMissing);
    virtual bool extractFile(const FPath& memberPath, FNPath* destinationFolder,
                             UProgressHook* hook);
    virtual bool extractFolder(const FPath& memberPath, FNPath* destinationFolder,
                               UProgressHook* hook);
    // The native file the object (an FNPath) names becomes the member's
    // content.
    virtual bool attachLocalFile(FPath* path, CmObject* file);
    // A new node of the derived archive's class; the base makes none.
    virtual FFileArchiveNode* createNode(bool isFolder);
    // A new window stream onto the member's data.
    virtual FStream* createMemberStream(FFileArchiveNode* node);

    // The node of the member path (no reference added), or null.
    FFileArchiveNode* findNode(const FPath& path) const;
    // Finds or makes the nodes along the path; null when a name on it is not
    // safe or the archive makes no nodes.
    FFileArchiveNode* makeNode(const FPath& path);
    FFileArchiveNode* getRoot() const { return root; }
    // The tree over the member tree (a GTree whose root entry is named "" and
    // carries the root node, tree flags 4), made on first use and kept until
    // close; null while nothing can make one.
    CmObject* getTree();
    // Makes that tree (root name, root data, flags), with one reference for
    // the caller.
    using TreeMaker = CmObject* (*)(const char16* rootName, CmObject* rootData, uint32 flags);
    static inline TreeMaker treeMaker = nullptr;
    static inline const FSlot treeMakerSlot{&treeMaker, "FFileArchive::treeMaker",
                                            "kestrovan_storage",
                                            FSlot::filledBy("kestrovan_edit_trees")};
    // Extracts every member into the folder.
    bool extractAll(FNPath* destinationFolder, UProgressHook* hook);
    // The name of the archive file; "" without an archive path.
    void getArchiveName(String& out) const;
    // The folder of the local copies (owned by the archive), made on first
    // use; null when no cache folder can be had for this user.
    FNPath* getCacheFolder();
    // The local copy's path of a member (one reference for the caller), or
    // null.
    FNPath* getLocalPath(const FPath* memberPath, FFileArchiveNode* node);

    const FPath* getArchivePath() const { return archivePath; }
    FStream* getArchiveStream() const { return archiveStream; }
    uint32 getFlags() const { return flags; }

    // The name a cache folder gets for an archive file's full path with the
    // persistent cache: "(%04X)" and the text's hash, then the name.
    static void persistentCacheName(const ConstString& fullPath, const ConstString& name,
                                    String& out);

protected:
    // The copy of one member into the folder, or of one member below the
    // folder's tree, with the hook given.
    bool extractChildren(FFileArchiveNode* folder, FNPath* target, UProgressHook* hook,
                         int32* cancel);

    FPath* archivePath;
    FStream* archiveStream;
    FFileArchiveNode* root;
    // Made by getTree; one reference owned.
    CmObject* tree = nullptr;
    FNPath* cacheFolder;
    uint32 flags;
};

class FFileArchiveIterator : public FFileIterator {
    FCLASS(FFileArchiveIterator, FFileIterator)

public:
    FFileArchiveIterator(FPath* folder, FFileArchiveNode* node);
    ~FFileArchiveIterator() override;

    // Not copied: the cursor belongs to one iterator.
    FFileIterator* clone() const override;
    FPath* current() override;
    FPath* next() override;
    void reset() override;

private:
    FPath* pathOf(CmObject* node);

    CmIterator* cursor;
    FPath currentPath;
};

class FFileArchiveSubStream : public FStreamProxy {
    CMCLASS(FFileArchiveSubStream, FStreamProxy)

public:
    // Takes over the caller's reference to the file stream.
    FFileArchiveSubStream(FStream* fileStream, int64 start, int64 length, int32 flag);
    // Closes the file stream through the native file system.
    ~FFileArchiveSubStream() override;

    // A window onto the same file opened anew; null when it cannot be.
    FFileArchiveSubStream* clone() const override;
};

}  // namespace Kestrovan
