/*
 * Presents an archive as a file system: a tree of named nodes tells where each member lies, and
 * reading opens a window on that range of the archive stream. A member that is written to, or
 * replaced by a file from outside, is flagged kExtracted and served from a local file from then
 * on, either one attached to its node or one in a cache folder. findNode() looks members up and
 * makeNode() adds them. Extraction walks the nodes and copies through the same file system calls.
 * Names pass isSafeMemberName() before they become tree nodes or local paths.
 */
#include "storage/ffilearchive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "storage/fconsole.h"
#include "storage/ffilestream.h"
#include "storage/fnfileiterator.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/fwidetext.h"

namespace Kestrovan {

MetaClass FFileArchiveNode::metaClass("FFileArchiveNode", nullptr, nullptr, &CmILink::metaClass);
MetaClass FFileArchiveMember::metaClass("FFileArchiveMember", nullptr, nullptr,
                                        &FFileArchiveNode::metaClass);
MetaClass FFileArchiveSubStream::metaClass("FFileArchiveSubStream", nullptr, nullptr,
                                           &FStreamProxy::metaClass);

namespace {

constexpr char16 kSeparator = FPath::kSeparator;
// How often a numbered cache folder name is tried when another archive made
// the same one at the same moment.
constexpr int kCacheFolderAttempts = 16;

FNFileSystem* native() {
    return FNFileSystem::instance();
}

// The parts of a text between separators, white space trimmed, empty parts
// dropped.
std::vector<FString> partsOf(const ConstString& text) {
    std::vector<FString> parts;
    std::u16string whole = wideText(text);
    size_t start = 0;
    // The limit includes the size itself: a text ending in a separator yields one last empty part,
    // which is dropped, and start then passes the end. With "/" as separator, "a// b /" gives "a"
    // and "b".
    while (start <= whole.size()) {
        size_t end = whole.find(kSeparator, start);
        if (end == std::u16string::npos)
            end = whole.size();
        std::u16string part = trimmedText(whole.substr(start, end - start));
        if (!part.empty())
            parts.push_back(stringOf(part));
        start = end + 1;
    }
    return parts;
}

std::vector<FString> partsOf(const FPath& path) {
    FString text;
    path.getFullPath(text);
    return partsOf(text);
}

// Makes the same comparison as FFileArchiveNode::compare(), so lookup and sort order agree on
// which names are equal.
bool sameName(const ConstString& a, const ConstString& b) {
    return a.compareFrom(0, b, -1, true) == 0;
}

// A folder made for this user alone: created with mode 0700 when missing;
// an existing one must be a real folder of this user (no link), and loses
// what others could do in it.
bool ownFolder(const std::string& text) {
    // Making the folder first and accepting EEXIST leaves no gap between a test and the creation.
    // What was already there is then examined with lstat(), which reports a link as a link instead
    // of following it.
    if (mkdir(text.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info;
    if (lstat(text.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    // Mode 0755 leaves 055 here and is cut to 0700; a folder that is already closed to others is
    // not touched.
    return (info.st_mode & 0077) == 0 || chmod(text.c_str(), 0700) == 0;
}

// Empty when the path has no POSIX form. mkdir() refuses an empty path, so ownFolder() then fails
// as well.
std::string posixText(const FNPath& path) {
    char text[FNPath::kPosixBufferSize];
    return path.getPosixPath(text) ? std::string(text) : std::string();
}

// The trimmed name of a member path, when it may be written below a folder
// that is a native path.
bool destinationName(const FPath& memberPath, FNPath* folder, FString& name) {
    if (!folder || !folder->isOfClass(FNPath::kClassName, true))
        return false;
    name = stringOf(trimmedText(wideText(memberPath.getName())));
    // An empty name passes, since the archive's root has none. extractFolder() then writes
    // straight into the folder, while extractFile() turns it down itself.
    return name.isEmpty() || FFileArchiveNode::isSafeMemberName(name);
}

bool isFileStream(FStream* stream) {
    return stream && stream->isOfClass(FFileStream::kClassName, true);
}

}  // namespace

// --- FFileArchiveNode ---------------------------------------------------------

FFileArchiveNode::FFileArchiveNode() : parent(nullptr), flags(0), localFile(nullptr) {
    // addChild() hands its reference over to this list, so the list must release the children.
    children.setOwnership(CmContainer::kOwns);
}

// Takes nothing over from the other node: the new one has no parent, children, flags or local
// file.
FFileArchiveNode::FFileArchiveNode(const FFileArchiveNode&)
    : CmILink(), parent(nullptr), flags(0), localFile(nullptr) {
    children.setOwnership(CmContainer::kOwns);
}

FFileArchiveNode::~FFileArchiveNode() {
    children.removeAll();
    if (localFile)
        localFile->dropReference();
}

bool FFileArchiveNode::isSafeMemberName(const ConstString& name) {
    int32 length = name.length();
    if (length == 0 || length > kMaxNameLength)
        return false;
    std::u16string text = wideText(name);
    // The length limit was tested on the name as given, so its UTF-16 form must have the same
    // length. "." and ".." would lead to the folder itself or out of it.
    if (text.size() != static_cast<size_t>(length) || text == u"." || text == u"..")
        return false;
    // A separator would add a folder level, and a zero character would cut the name short wherever
    // it is used as a C string.
    return text.find(kSeparator) == std::u16string::npos &&
           text.find(char16(0)) == std::u16string::npos;
}

int32 FFileArchiveNode::compare(const CmObject* other) const {
    if (!other || !other->isOfClass(kClassName, true))
        return CmILink::compare(other);
    const FFileArchiveNode* node = static_cast<const FFileArchiveNode*>(other);
    // Folders sort before files whatever their names are; the name decides only between two of a
    // kind.
    if (isFolder() != node->isFolder())
        return isFolder() ? -1 : 1;
    FString mine, theirs;
    getMemberName(mine);
    node->getMemberName(theirs);
    int32 order = mine.compareFrom(0, theirs, -1, true);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

bool FFileArchiveNode::isEqual(const CmObject* other) const {
    if (!other || !other->isOfClass(kClassName, true))
        return false;
    const FFileArchiveNode* node = static_cast<const FFileArchiveNode*>(other);
    FString mine, theirs;
    getMemberName(mine);
    node->getMemberName(theirs);
    // A folder and a file of the same name differ, which agrees with compare() giving 0 for equal
    // nodes.
    return isFolder() == node->isFolder() && sameName(mine, theirs);
}

void FFileArchiveNode::getMemberPath(FPath& out) const {
    std::u16string folderText;
    // Walks up to the root and puts each name in front of what is there. For c in b in a, below an
    // unnamed root, the text grows from "b/" to "a/b/" to "/a/b/" (with "/" as separator).
    for (const FFileArchiveNode* above = parent; above; above = above->parent) {
        FString name;
        above->getMemberName(name);
        folderText = wideText(name) + kSeparator + folderText;
    }
    FString name;
    getMemberName(name);
    FPath made(name, stringOf(folderText), isFolder() ? FPath::kFolder : FPath::kFile);
    out = made;
}

// Files are counted in any case, folders only on request. The stored sizes are added to
// totalStoredSize and it is not reset, because the recursion passes the same variable on; the
// caller has to set it to 0 first.
int32 FFileArchiveNode::countMembers(bool countFolders, bool recursive,
                                     int64* totalStoredSize) const {
    int32 count = 0;
    for (CmILink* link = children.getHead(); link; link = link->getNext()) {
        auto* child = static_cast<FFileArchiveNode*>(link);
        if (child->isFolder()) {
            if (countFolders)
                count++;
            if (recursive)
                count += child->countMembers(countFolders, true, totalStoredSize);
        } else {
            count++;
            if (totalStoredSize)
                *totalStoredSize += child->getStoredSize();
        }
    }
    return count;
}

// Takes over the caller's reference whether it succeeds or not: a refused child is released here
// and must not be used afterwards. The name has to be set before the call, since an empty one is
// refused.
bool FFileArchiveNode::addChild(FFileArchiveNode* child) {
    if (!child)
        return false;
    FString name;
    child->getMemberName(name);
    if (!isSafeMemberName(name) || child == this) {
        child->dropReference();
        return false;
    }
    // A plain pointer without a reference. Counting it would tie parent and child into a cycle
    // that is never released.
    child->parent = this;
    children.addTail(child);
    return true;
}

// Returns the first match in list order, be it a file or a folder, and adds no reference.
FFileArchiveNode* FFileArchiveNode::findChild(const ConstString& name) const {
    for (CmILink* link = children.getHead(); link; link = link->getNext()) {
        auto* child = static_cast<FFileArchiveNode*>(link);
        FString childName;
        child->getMemberName(childName);
        if (sameName(childName, name))
            return child;
    }
    return nullptr;
}

FFileArchiveNode* FFileArchiveNode::findChildFolder(const char16* name) const {
    if (!name)
        return nullptr;
    for (CmILink* link = children.getHead(); link; link = link->getNext()) {
        auto* child = static_cast<FFileArchiveNode*>(link);
        FString childName;
        child->getMemberName(childName);
        // Files of the same name are passed over, so makeNode() never descends into a file.
        if (child->isFolder() && sameName(childName, ConstString(name)))
            return child;
    }
    return nullptr;
}

void FFileArchiveNode::setLocalFile(CmObject* file) {
    // The new reference is taken before the old one is dropped. When the same object is set again,
    // the other order could delete it in between.
    if (file)
        file->addReference();
    if (localFile)
        localFile->dropReference();
    localFile = file;
}

void FFileArchiveNode::dumpNode(FConsole* console, int32 depth) const {
    if (!console)
        return;
    for (int32 i = 0; i < depth; i++) console->write("\t");
    FString name;
    getMemberName(name);
    name.narrow(65001);
    // The text is dereferenced below and handed to %s, so a null pointer is replaced by an empty
    // text.
    const char* text = name.chars8() ? name.chars8() : "";
    String line;
    if (isFolder()) {
        line.format8("<%s>\n", *text ? text : "root");
        console->write(line.chars8());
        for (CmILink* link = children.getHead(); link; link = link->getNext())
            static_cast<FFileArchiveNode*>(link)->dumpNode(console, depth + 1);
    } else {
        line.format8("\"%s\" size = %lld Bytes, offset = %lld\n", text,
                     static_cast<long long>(getSize()), static_cast<long long>(getOffset()));
        console->write(line.chars8());
    }
}

// --- FFileArchiveMember -------------------------------------------------------

FFileArchiveMember::FFileArchiveMember(bool folder, const ConstString& name, int64 offset,
                                       int64 size, int64 storedSize)
    : folder(folder), name(name), offset(offset), size(size), storedSize(storedSize) {
    // The parameter hides the field of the same name, hence this->.
    this->name.widen(0);
}

// Carries over the five values only; children, flags and the local file stay behind.
FFileArchiveMember* FFileArchiveMember::clone() const {
    return new FFileArchiveMember(folder, name, offset, size, storedSize);
}

// Checks nothing itself: makeNode() and rename() test the name before they call it. Null gives an
// empty name.
void FFileArchiveMember::setName(const char16* text) {
    name.assignText16(text ? text : u"");
}

// --- FFileArchive -------------------------------------------------------------

FFileArchive::FFileArchive(const FPath& path)
    : archivePath(static_cast<FPath*>(path.clone())),
      archiveStream(nullptr),
      root(nullptr),
      cacheFolder(nullptr),
      flags(0) {}

// Without a path the stream belongs to someone else. A null archivePath marks this case throughout
// the class: the stream is then referenced and released, but not opened or closed here.
FFileArchive::FFileArchive(FStream* stream)
    : archivePath(nullptr), archiveStream(stream), root(nullptr), cacheFolder(nullptr), flags(0) {
    if (stream)
        stream->addReference();
}

FFileArchive::~FFileArchive() {
    if (archivePath) {
        if (archiveStream)
            native()->closeStream(archiveStream);
        archivePath->dropReference();
    } else if (archiveStream) {
        archiveStream->dropReference();
    }
    if (root)
        root->dropReference();
    if (tree)
        tree->dropReference();
    // A temporary cache goes with the archive object, including the local copies in it. A
    // persistent one stays on disk for openRead() to find later.
    if (cacheFolder) {
        if (!(flags & kPersistentCache) && native()->folderExists(cacheFolder))
            native()->removeFolder(cacheFolder, true);
        cacheFolder->dropReference();
    }
}

// A copy made from a path starts closed and needs its own open(); one made from a stream shares
// that stream. Nodes and cache folder are not taken over.
FFileArchive* FFileArchive::clone() const {
    FFileArchive* copy =
        archivePath ? new FFileArchive(*archivePath) : new FFileArchive(archiveStream);
    copy->flags = flags;
    return copy;
}

bool FFileArchive::createFromFolder(FNPath*, FNPath*, UProgressHook*) {
    return false;
}

bool FFileArchive::saveArchive(FNPath*, UProgressHook*) {
    return false;
}

bool FFileArchive::open() {
    if (archivePath) {
        // Opening again starts afresh: close() also drops the nodes, so node pointers from before
        // are no longer valid.
        if (archiveStream)
            close();
        archiveStream = native()->openRead(archivePath, kArchiveOpenMode, nullptr);
    }
    return archiveStream != nullptr;
}

// A stream that was passed in stays, so isOpen() remains true for such an archive while its nodes
// are gone. The cache folder is kept until the destructor runs.
bool FFileArchive::close() {
    if (archivePath && archiveStream) {
        native()->closeStream(archiveStream);
        archiveStream = nullptr;
    }
    if (root) {
        root->dropReference();
        root = nullptr;
    }
    if (tree) {
        tree->dropReference();
        tree = nullptr;
    }
    return true;
}

// Made on the first call and kept until close() drops it together with the root it was built from.
CmObject* FFileArchive::getTree() {
    if (!tree && treeMaker)
        tree = treeMaker(u"", root, 4);
    return tree;
}

bool FFileArchive::isOpen() {
    return archiveStream != nullptr;
}

// Makes no node here. makeNode() takes null as failure, for the root as well as for folders and
// files.
FFileArchiveNode* FFileArchive::createNode(bool) {
    return nullptr;
}

void FFileArchive::getArchiveName(String& out) const {
    if (archivePath)
        out = archivePath->getName();
    else
        out = FString(u"");
}

// The result belongs to the tree and carries no added reference. Members flagged kRemoved are
// found too, so callers for whom that matters test the flag. A file in the middle of the path has
// no children and ends the search with null.
FFileArchiveNode* FFileArchive::findNode(const FPath& path) const {
    if (!root)
        return nullptr;
    if (path.isRoot())
        return root;
    FFileArchiveNode* node = root;
    for (const FString& part : partsOf(path)) {
        node = node->findChild(part);
        if (!node)
            return nullptr;
    }
    return node;
}

// Builds the missing folders on the way and adds a new file node at the end without looking for an
// existing one. Callers therefore ask findNode() first, or the member would be there twice.
FFileArchiveNode* FFileArchive::makeNode(const FPath& path) {
    if (!root)
        root = createNode(true);
    if (!root)
        return nullptr;
    FString walked;
    // A folder path is walked in full, a file path only up to its folder; the file's own name is
    // handled at the end.
    if (path.isFolder())
        path.getFullPath(walked);
    else
        walked = path.getFolder();
    std::vector<FString> parts = partsOf(walked);
    // All folder names are checked before the first node is made, so a bad one among them leaves
    // no half-built branch behind.
    for (const FString& part : parts) {
        if (!FFileArchiveNode::isSafeMemberName(part))
            return nullptr;
    }
    FFileArchiveNode* node = root;
    for (const FString& part : parts) {
        FFileArchiveNode* child = node->findChildFolder(part.chars16());
        if (!child) {
            child = createNode(true);
            if (!child)
                return nullptr;
            child->setName(part.chars16());
            // Nothing to release on failure: addChild() has already dropped the refused node.
            if (!node->addChild(child))
                return nullptr;
        }
        node = child;
    }
    if (path.getKind() != FPath::kFile)
        return node;
    // Trimmed in the same way as partsOf() trims, otherwise findNode() would not find the member
    // again under this path.
    FString name = stringOf(trimmedText(wideText(path.getName())));
    if (!FFileArchiveNode::isSafeMemberName(name))
        return nullptr;
    FFileArchiveNode* file = createNode(false);
    if (!file)
        return nullptr;
    file->setName(name.chars16());
    return node->addChild(file) ? file : nullptr;
}

void FFileArchive::persistentCacheName(const ConstString& fullPath, const ConstString& name,
                                       String& out) {
    String wideFull(fullPath);
    wideFull.widen(0);
    // The hash of the full path tells archives of the same name in different folders apart. Hash
    // 0x2F and the name "Set" give "(002F)Set"; a path without text gives "(0000)".
    uint32 hash = wideFull.chars16() ? ConstString::hashText16(wideFull.chars16(), 65535) : 0;
    out.format8("(%04X)", hash);
    out.widen(0);
    out.appendString(name);
}

// Made on first need and then kept. The result belongs to the archive, so callers must not drop
// it.
FNPath* FFileArchive::getCacheFolder() {
    if (cacheFolder)
        return cacheFolder;
    FNPath* made = new FNPath(ConstString(u"File Archive"), FNPath::kLocalUtmpFolder,
                              FPath::kFolder, u"~Cache", true);
    // Without the standard folder the path would be relative: no cache.
    std::string parent = posixText(*made);
    parent = parent.substr(0, parent.rfind('/'));
    if (made->getFolder().isEmpty() || parent.empty() || !ownFolder(parent)) {
        made->dropReference();
        return nullptr;
    }
    if (archivePath) {
        String name(archivePath->getName());
        if (flags & kPersistentCache) {
            FString full;
            archivePath->getFullPath(full);
            persistentCacheName(full, archivePath->getName(), name);
        }
        made->setName(name);
    }
    made->makeValid(0);
    bool owned = false;
    if (flags & kPersistentCache) {
        // A persistent folder may exist from an earlier use, so ownFolder() accepts it after its
        // checks. A temporary one has to be new.
        owned = ownFolder(posixText(*made));
    } else {
        // The folder is made here, so that two archives of the same name
        // never choose the same one.
        for (int attempt = 0; attempt < kCacheFolderAttempts && !owned; attempt++) {
            made->makeUnique();
            std::string text = posixText(*made);
            // mkdir() settles who gets the name: it fails with EEXIST when the folder is already
            // there, and another name is tried.
            owned = !text.empty() && mkdir(text.c_str(), 0700) == 0;
            if (!owned && errno != EEXIST)
                break;
        }
    }
    if (!owned) {
        made->dropReference();
        return nullptr;
    }
    // Set only once the folder is known to be ours. A failure is thus tried again on the next
    // call, and the destructor has nothing to remove.
    cacheFolder = made;
    return cacheFolder;
}

// The caller gets a reference to drop, whether the path is the one attached to the node or a new
// one. An attached file takes precedence over the cache folder. Otherwise the path is the cache
// folder followed by the member's parts, so a/b.wav lands under a in the cache; only the path is
// made here, not the file.
FNPath* FFileArchive::getLocalPath(const FPath* memberPath, FFileArchiveNode* node) {
    if (node && node->getLocalFile() && node->getLocalFile()->isOfClass(FNPath::kClassName, true)) {
        node->getLocalFile()->addReference();
        return static_cast<FNPath*>(node->getLocalFile());
    }
    if (!memberPath)
        return nullptr;
    FNPath* folder = getCacheFolder();
    if (!folder)
        return nullptr;
    // The text is made from the member's names, each of them checked, so
    // that it stays inside the cache folder.
    FPath nodePath;
    if (node)
        node->getMemberPath(nodePath);
    std::u16string text;
    FString folderText;
    folder->getFullPath(folderText);
    text = wideText(folderText);
    for (const FString& part : partsOf(node ? nodePath : *memberPath)) {
        // Needed above all for a path without a node, whose parts have not been through
        // makeNode(): a ".." would lead out of the cache folder.
        if (!FFileArchiveNode::isSafeMemberName(part))
            return nullptr;
        text += kSeparator;
        text += wideText(part);
    }
    if (text.size() > static_cast<size_t>(kMaxLocalPathLength))
        return nullptr;
    return new FNPath(stringOf(text), FPath::kFile);
}

FStream* FFileArchive::createMemberStream(FFileArchiveNode* node) {
    if (!node)
        return nullptr;
    if ((flags & kOwnStreamPerMember) && archivePath) {
        // Opens the archive file once more, so that this member does not depend on the shared
        // stream. If that fails, the window on the shared stream below is used instead.
        FStream* own = native()->openRead(archivePath, kArchiveOpenMode, nullptr);
        if (own)
            return new FFileArchiveSubStream(own, node->getOffset(), node->getSize(), 1);
    }
    if (!archiveStream)
        return nullptr;
    return new FStreamProxy(archiveStream, node->getOffset(), node->getSize(), 1);
}

// Looks for the data in this order: a persistent cache for members the tree lacks, the local file
// of an extracted member, then the archive itself. Write access to a member still in the archive
// first copies it out.
FStream* FFileArchive::openRead(FPath* path, int32 mode, int32* error) {
    if (!path || !path->isFile() || !archiveStream)
        return nullptr;
    FFileArchiveNode* node = findNode(*path);
    if (!node) {
        if (!(flags & kPersistentCache))
            return nullptr;
        FNPath* local = getLocalPath(path, nullptr);
        FStream* stream = nullptr;
        // The file in the cache vouches for a member the tree does not know. It gets a node, so
        // later calls find it directly.
        if (local && native()->exists(local) && (node = makeNode(*path))) {
            node->setFlag(FFileArchiveNode::kExtracted);
            stream = native()->openRead(local, mode, error);
        }
        if (local)
            local->dropReference();
        return stream;
    }
    if (node->hasFlag(FFileArchiveNode::kRemoved))
        return nullptr;
    if ((mode & kWriteAccess) && !node->hasFlag(FFileArchiveNode::kExtracted) &&
        !node->isFolder()) {
        FNPath* local = getLocalPath(path, node);
        if (!local)
            return nullptr;
        const bool copied =
            FFileSystem::copyFile(this, path, native(), local, nullptr, true, error);
        FStream* stream = nullptr;
        if (copied) {
            // Set after the copy, not before: copyFile() reads from this archive, and with the
            // flag set openRead() would turn to the local file that is just being written.
            node->setFlag(FFileArchiveNode::kExtracted);
            stream = native()->openRead(local, mode, error);
        }
        local->dropReference();
        // The local copy answers for the member now, also when it cannot be
        // opened: a writer never gets a window it cannot write. Only a copy
        // that failed falls back to reading the archive.
        if (copied)
            return stream;
    } else if (node->hasFlag(FFileArchiveNode::kExtracted)) {
        FNPath* local = getLocalPath(path, node);
        if (!local)
            return nullptr;
        int32 localMode = node->getLocalFile() ? mode | 4 : mode;
        FStream* stream = native()->openRead(local, localMode, error);
        local->dropReference();
        return stream;
    }
    // An empty member has no range to open. extractChildren() therefore creates empty files
    // itself.
    if (node->isFolder() || node->getOffset() < 0 || node->getSize() <= 0)
        return nullptr;
    return createMemberStream(node);
}

// New contents go to a local file and the archive is left as it is. Nothing is copied out first,
// unlike with openRead() for writing. The archive need not be open, as its stream is not used.
FStream* FFileArchive::createFile(FPath* path, int32 mode, int32* error) {
    if (!path || !path->isFile())
        return nullptr;
    FFileArchiveNode* node = findNode(*path);
    if (!node)
        node = makeNode(*path);
    if (!node || node->isFolder())
        return nullptr;
    FNPath* local = getLocalPath(path, node);
    if (!local)
        return nullptr;
    node->setFlag(FFileArchiveNode::kExtracted);
    FStream* stream = native()->createFile(local, mode, error);
    local->dropReference();
    return stream;
}

bool FFileArchive::closeStream(FStream* stream) {
    return native()->closeStream(stream);
}

// The data stays in the archive and the node stays in the tree; the flag hides the member from
// exists(), openRead() and rename(). A local copy is deleted as well.
bool FFileArchive::remove(FPath* path) {
    FFileArchiveNode* node = path ? findNode(*path) : nullptr;
    if (!node)
        return false;
    if (node->hasFlag(FFileArchiveNode::kExtracted)) {
        FNPath* local = getLocalPath(path, node);
        if (!local)
            return false;
        native()->remove(local);
        local->dropReference();
    }
    node->setFlag(FFileArchiveNode::kRemoved);
    return true;
}

bool FFileArchive::exists(FPath* path) {
    FFileArchiveNode* node = path ? findNode(*path) : nullptr;
    return node && !node->hasFlag(FFileArchiveNode::kRemoved);
}

// Changes the name in the tree only, not in the archive. The root is refused because it stands for
// the archive as a whole.
bool FFileArchive::rename(FPath* path, const char16* newName) {
    FFileArchiveNode* node = path ? findNode(*path) : nullptr;
    if (!node || node->hasFlag(FFileArchiveNode::kRemoved) || node == root || !newName ||
        !FFileArchiveNode::isSafeMemberName(ConstString(newName)))
        return false;
    node->setName(newName);
    return true;
}

int64 FFileArchive::getFileSize(FPath* path) {
    FFileArchiveNode* node = path ? findNode(*path) : nullptr;
    if (!node)
        return 0;
    // The local copy may have been written to since, so the size recorded in the node no longer
    // counts.
    if (node->hasFlag(FFileArchiveNode::kExtracted)) {
        FNPath* local = getLocalPath(path, node);
        if (!local)
            return 0;
        int64 size = native()->getFileSize(local);
        local->dropReference();
        return size;
    }
    return node->isFolder() ? 0 : node->getSize();
}

bool FFileArchive::getFileTime(FPath* path, CmTime& modified, CmTime& created) {
    FFileArchiveNode* node = path ? findNode(*path) : nullptr;
    if (!node)
        return false;
    if (node->hasFlag(FFileArchiveNode::kExtracted)) {
        FNPath* local = getLocalPath(path, node);
        if (!local)
            return false;
        bool done = native()->getFileTime(local, modified, created);
        local->dropReference();
        return done;
    }
    // A member still in the archive has the times of the archive file. Without a path there is no
    // file to ask.
    return archivePath && native()->getFileTime(archivePath, modified, created);
}

// A file stream belongs to a local copy and is asked through the native file system; for a window
// the length is that of the member, not of the archive.
int64 FFileArchive::getStreamFileSize(FStream* stream) {
    if (isFileStream(stream))
        return native()->getStreamFileSize(stream);
    if (stream && stream->isOfClass(FStreamProxy::kClassName, true))
        return static_cast<FStreamProxy*>(stream)->getLength();
    return 0;
}

FFileIterator* FFileArchive::newIterator(FPath* folder, int32) {
    if (!exists(folder))
        return nullptr;
    return new FFileArchiveIterator(folder, findNode(*folder));
}

// The node takes a reference of its own and the caller keeps its one. With a null file the member
// still counts as extracted, and its path then falls back to the cache folder.
bool FFileArchive::attachLocalFile(FPath* path, CmObject* file) {
    if (!path || !path->isFile())
        return false;
    FFileArchiveNode* node = findNode(*path);
    if (!node)
        node = makeNode(*path);
    if (!node)
        return false;
    node->setFlag(FFileArchiveNode::kExtracted);
    node->setLocalFile(file);
    return true;
}

// Lets files in a folder beside the archive, named like it without its extension, replace the
// members of the same path: for /x/Set.arc the folder is /x/Set. No folder there means false and
// no change.
bool FFileArchive::attachLocalFolder(bool createMissing) {
    if (!archivePath)
        return false;
    String bare;
    archivePath->getNameWithoutExtension(bare, false);
    FNPath overlay;
    FString full;
    archivePath->getFullPath(full);
    overlay.setFullPath(full, FPath::kFile);
    if (!overlay.ascend())
        return false;
    overlay.descend(bare, FPath::kFolder);
    if (!native()->folderExists(&overlay))
        return false;
    FString overlayText;
    overlay.getFullPath(overlayText);
    // The path lives on the stack, so its count must not reach zero through a reference dropped
    // elsewhere; the extra one prevents that.
    overlay.addReference();
    FNFolderWalker walker(&overlay);
    while (FPath* found = walker.next()) {
        if (!found->isFile())
            continue;
        FString text;
        found->getFullPath(text);
        if (text.compareFrom(0, overlayText, overlayText.length()) != 0)
            continue;
        // What follows the folder's text is the member path: /x/Set/a/b.wav becomes a/b.wav. A
        // separator left at the front does no harm, as partsOf() drops empty parts.
        FPath member(ConstString(text, overlayText.length()), FPath::kFile);
        FFileArchiveNode* node = findNode(member);
        if (!node && createMissing)
            node = makeNode(member);
        if (!node || node->isFolder())
            continue;
        node->setFlag(FFileArchiveNode::kExtracted);
        FNPath* copy = new FNPath(*static_cast<FNPath*>(found));
        node->setLocalFile(copy);
        // setLocalFile() has added the node's reference, so the one from new is dropped and the
        // node alone keeps the copy.
        copy->dropReference();
    }
    return true;
}

// Reads through this archive's own openRead(), so a member with a local copy is extracted from
// that copy and not from the archive.
bool FFileArchive::extractFile(const FPath& memberPath, FNPath* destinationFolder,
                               UProgressHook* hook) {
    FString name;
    if (!memberPath.isFile() || !destinationName(memberPath, destinationFolder, name) ||
        name.isEmpty())
        return false;
    FNPath* destination = new FNPath(name, *destinationFolder, FPath::kFile);
    FPath source(memberPath);
    // A link already standing under the member's name would take the data
    // to where it points, outside the destination folder.
    bool copied = !native()->isSymbolicLink(destination) &&
                  FFileSystem::copyFile(this, &source, native(), destination, hook, true, nullptr);
    destination->dropReference();
    return copied;
}

bool FFileArchive::extractFolder(const FPath& memberPath, FNPath* destinationFolder,
                                 UProgressHook* hook) {
    FString name;
    if (!memberPath.isFolder() || !destinationName(memberPath, destinationFolder, name))
        return false;
    FFileArchiveNode* node = findNode(memberPath);
    if (!node)
        return false;
    // The target is either the destination itself, for the unnamed root, or a new folder path
    // below it. The added reference makes both cases end with the same single drop.
    FNPath* target = destinationFolder;
    target->addReference();
    if (!name.isEmpty()) {
        target->dropReference();
        target = new FNPath(name, *destinationFolder, FPath::kFolder);
        if (native()->isSymbolicLink(target) || !native()->createFolder(target)) {
            target->dropReference();
            return false;
        }
    }
    int32 cancel = 0;
    bool done;
    if (hook) {
        int64 total = 0;
        node->countMembers(false, true, &total);
        // The hook counts in int32, and a total of 6,000,000,000 bytes would not fit, so the
        // maximum is the total over a divisor. The divisor must be set first because setMax()
        // below reads it back.
        int32 divisor = UProgressHook::getScaleDivisorFor(total);
        int32* previousFlag = hook->getCancelFlag();
        hook->setScaleDivisor(divisor);
        // extractChildren() reads the variable the hook is pointed at here, which is how a cancel
        // gets from the hook into the loop.
        hook->setCancelFlag(&cancel);
        hook->setTitle(u"");
        hook->setMin(0);
        hook->setMax(static_cast<int32>(total / hook->getScaleDivisor()));
        hook->setValue(0);
        hook->beginProgress();
        done = extractChildren(node, target, hook, &cancel);
        hook->endProgress();
        // The local flag ends here: the hook must not keep pointing at it.
        hook->setCancelFlag(previousFlag);
    } else {
        done = extractChildren(node, target, nullptr, &cancel);
    }
    target->dropReference();
    return done;
}

// Works depth first and stops at the first failure, leaving what has been written so far. A cancel
// returns true, so the caller sees an extraction that was cut short as done, and false stands for
// a real failure.
bool FFileArchive::extractChildren(FFileArchiveNode* folder, FNPath* target, UProgressHook* hook,
                                   int32* cancel) {
    for (CmILink* link = folder->getChildren().getHead(); link; link = link->getNext()) {
        if (UProgressHook::readCancelWord(cancel))
            return true;
        auto* child = static_cast<FFileArchiveNode*>(link);
        FString name;
        child->getMemberName(name);
        // setName() checks nothing, so the name is tested again right before it becomes part of a
        // local path.
        if (!FFileArchiveNode::isSafeMemberName(name))
            return false;
        if (child->isFolder()) {
            FNPath* sub = new FNPath(name, *target, FPath::kFolder);
            // Never into a link: what it points at lies outside the target.
            bool made = !native()->isSymbolicLink(sub) && native()->createFolder(sub) &&
                        extractChildren(child, sub, hook, cancel);
            sub->dropReference();
            if (!made)
                return false;
            continue;
        }
        FPath memberPath;
        child->getMemberPath(memberPath);
        bool copied;
        if (hook) {
            name.widen(0);
            hook->setTitle(name.chars16());
        }
        // The flag matters here: an extracted member may hold data in its local file although the
        // node still records size 0, and has to be copied.
        if (child->getSize() <= 0 && !child->hasFlag(FFileArchiveNode::kExtracted)) {
            // An empty member cannot be opened in the archive: it becomes an
            // empty file.
            FNPath* empty = new FNPath(name, *target, FPath::kFile);
            FStream* made = native()->isSymbolicLink(empty)
                                ? nullptr
                                : native()->createFile(empty, FFileSystem::kCopyWriteMode, nullptr);
            empty->dropReference();
            copied = made && native()->closeStream(made);
        } else if (hook) {
            // Gets the value reached so far, so that progress within this file builds on the files
            // before it.
            UFileArchiveLocalHook local(hook, hook->getValue());
            copied = extractFile(memberPath, target, &local);
        } else {
            copied = extractFile(memberPath, target, nullptr);
        }
        // A copy that a cancel broke off is no failure.
        if (!copied)
            return UProgressHook::readCancelWord(cancel) != 0;
    }
    return true;
}

// The root path has no name and no parts: findNode() gives the root, and extractFolder() writes
// into destinationFolder without a folder of its own.
bool FFileArchive::extractAll(FNPath* destinationFolder, UProgressHook* hook) {
    FPath rootPath(ConstString(u""), ConstString(u"/"), FPath::kFolder);
    return extractFolder(rootPath, destinationFolder, hook);
}

// --- FFileArchiveIterator -----------------------------------------------------

FFileArchiveIterator::FFileArchiveIterator(FPath* folder, FFileArchiveNode* node)
    : FFileIterator(folder), cursor(node ? node->getChildren().newIterator() : nullptr) {}

// The cursor was made for this iterator alone; it is null when there was no node, and the iterator
// then yields nothing.
FFileArchiveIterator::~FFileArchiveIterator() {
    delete cursor;
}

FFileIterator* FFileArchiveIterator::clone() const {
    return nullptr;
}

// All results share one path object, so a path from next() or current() holds only until the next
// call to either. Copy it to keep it.
FPath* FFileArchiveIterator::pathOf(CmObject* node) {
    if (!node)
        return nullptr;
    static_cast<FFileArchiveNode*>(node)->getMemberPath(currentPath);
    return &currentPath;
}

FPath* FFileArchiveIterator::next() {
    return cursor ? pathOf(cursor->next()) : nullptr;
}

FPath* FFileArchiveIterator::current() {
    return cursor ? pathOf(cursor->current()) : nullptr;
}

void FFileArchiveIterator::reset() {
    if (cursor)
        cursor->first();
}

// --- FFileArchiveSubStream ----------------------------------------------------

FFileArchiveSubStream::FFileArchiveSubStream(FStream* fileStream, int64 start, int64 length,
                                             int32 flag)
    : FStreamProxy(fileStream, start, length, flag) {}

// The base stream was opened for this window alone, so it is closed with it. The plain
// FStreamProxy from createMemberStream() sits on the archive's shared stream instead.
FFileArchiveSubStream::~FFileArchiveSubStream() {
    if (base)
        native()->closeStream(base);
}

// Opens the file again so that each copy has a stream of its own to close. That needs a path,
// which a file stream has; any other base gives null. The reading position is not passed on.
FFileArchiveSubStream* FFileArchiveSubStream::clone() const {
    if (!isFileStream(base))
        return nullptr;
    FStream* again = native()->openRead(static_cast<FFileStream*>(base)->getPath(),
                                        FFileArchive::kArchiveOpenMode, nullptr);
    return again ? new FFileArchiveSubStream(again, start, length, getFlag()) : nullptr;
}

}  // namespace Kestrovan
