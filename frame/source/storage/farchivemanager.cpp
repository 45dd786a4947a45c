/*
 * Resolves archive paths to mounted file systems. A path is turned into plain text, the ID between
 * "://" and the next '/' is cut out and looked up in the table, and what follows the ID becomes
 * the member path. The lookup goes by the ID alone: the path's scheme is not compared with the
 * name the archive was registered under. Table and instance pointer share one lock, which methods
 * holding it take again through findEntry and getRootPath, so FLock must let its owning thread
 * re-enter. Entries come back without a reference and stay valid only while something keeps them
 * mounted.
 */
#include "storage/farchivemanager.h"

#include "base/fuid.h"
#include "containers/cmcontainer.h"
#include "containers/iptr.h"
#include "storage/furl.h"
#include "storage/fwidetext.h"

namespace Kestrovan {

MetaClass FArchiveManager::metaClass("FArchiveManager", nullptr, nullptr, &CmObject::metaClass);
MetaClass ArchiveEntry::metaClass("ArchiveEntry", nullptr, nullptr, &CmObject::metaClass);

namespace {

const char16 kSchemeSeparator[] = u"://";
const char16* const kArchiveSchemes[] = {u"qzwsound:", u"tamblivore:", u"krf:"};

FArchiveManager* theManager = nullptr;

std::u16string fullText(const FPath* path) {
    FString text;
    path->getFullPath(text);
    return wideText(text);
}

// The index of the separator "://" of an archive text; npos when there is
// none, when it starts the text or when a '/' comes before it.
size_t separatorOf(const std::u16string& text) {
    size_t separator = text.find(kSchemeSeparator);
    if (separator == std::u16string::npos || separator == 0 || text.find(u'/') < separator)
        return std::u16string::npos;
    return separator;
}

// The text a path's scheme and ID are read from: its folder, else its name.
bool sourceText(const FPath* path, std::u16string& text) {
    text = wideText(path->getFolder());
    if (text.empty())
        text = wideText(path->getName());
    return !text.empty();
}

std::u16string upper(const std::u16string& text) {
    FString copy = stringOf(text);
    copy.makeUpper();
    return wideText(copy);
}

std::u16string lower(const std::u16string& text) {
    FString copy = stringOf(text);
    copy.makeLower();
    return wideText(copy);
}

// The zero ID has no key, which is how registerArchive comes to refuse it. Every key in the table
// is made here and so has exactly 32 digits.
bool keyOf(const FUID& id, std::u16string& key) {
    if (!id.isNonZero())
        return false;
    char text[33];
    id.toHexText(text);
    key = std::u16string(text, text + 32);
    return true;
}

bool idFromText(const String& idText, FUID& id) {
    // Works on a copy, since narrowing changes the string and the caller's text must stay as it
    // is. 65001 is the code page number of UTF-8.
    String narrow(idText);
    narrow.narrow(65001);
    return narrow.chars8() && id.fromHexText(narrow.chars8());
}

}  // namespace

// --- ArchiveEntry ---------------------------------------------------------------

ArchiveEntry::ArchiveEntry(const ConstString& name, const ConstString& key, FFileSystem* archive)
    : name(name), key(key), archive(archive), useCount(0) {
    this->name.widen(0);
    this->key.widen(0);
    if (archive)
        archive->addReference();
}

ArchiveEntry::~ArchiveEntry() {
    if (archive)
        archive->dropReference();
}

ArchiveEntry* ArchiveEntry::clone() const {
    ArchiveEntry* copy = new ArchiveEntry(name, key, archive);
    // The constructor starts the count at 0, so it has to be carried over separately.
    copy->useCount = useCount;
    return copy;
}

// --- FArchiveManager ------------------------------------------------------------

int32 FArchiveManager::hashKey(const EntryTable::Association& entry, int32 size) {
    // A size of 0 or less is answered first because the hash is taken modulo size. By the formula
    // in the header, the key "12" (codes 49 and 50) with 10 buckets gives (49 * 64 + 50) % 10 = 6.
    if (size <= 0)
        return 0;
    const FString& key = entry.key;
    if (key.isWideText())
        return static_cast<int32>(
            ConstString::hashText16(key.chars16(), static_cast<uint32>(size)));
    // A narrow key is hashed through a widened copy, so that it lands in the same bucket as a wide
    // key of the same text.
    FString wide(key);
    wide.widen(0);
    return static_cast<int32>(ConstString::hashText16(wide.chars16(), static_cast<uint32>(size)));
}

FArchiveManager::FArchiveManager() : entries(kEntryBuckets, &hashKey) {}

FArchiveManager::~FArchiveManager() {
    // The table does not own its entries, so the manager's reference on each is dropped here
    // before the table is emptied; an entry that goes away releases its archive in turn.
    THashTableIterator<EntryTable::Association> iterator(&entries);
    while (!iterator.done()) iterator.next()->value->dropReference();
    entries.removeAll();
}

CmObject* FArchiveManager::clone() const {
    return nullptr;
}

FLock& FArchiveManager::lock() {
    // Never destroyed: the native file system releases the manager while
    // the program's statics are destroyed.
    static FLock* theLock = new FLock("FArchiveManager");
    return *theLock;
}

FArchiveManager* FArchiveManager::instance() {
    FGuard guard(lock());
    if (!theManager)
        theManager = new FArchiveManager;
    return theManager;
}

void FArchiveManager::release() {
    FGuard guard(lock());
    if (theManager)
        theManager->dropReference();
    theManager = nullptr;
}

bool FArchiveManager::registerArchive(FFileSystem* archive, const String& name, const FUID& id) {
    std::u16string key;
    if (!archive || name.isEmpty() || !keyOf(id, key))
        return false;
    // The lock spans search and insertion, so two threads registering the same ID cannot both find
    // it missing. When the ID is already mounted, the new name is ignored along with the new
    // archive; unregisterArchive must then be given the name of the first registration.
    FGuard guard(lock());
    if (ArchiveEntry* existing = findEntry(stringOf(key))) {
        existing->setUseCount(existing->getUseCount() + 1);
        return true;
    }
    ArchiveEntry* entry = new ArchiveEntry(name, stringOf(key), archive);
    entry->setUseCount(1);
    if (!entries.addEntry(stringOf(key), entry)) {
        // The entry's only reference goes, and with it the one its constructor took on the
        // archive.
        entry->dropReference();
        return false;
    }
    return true;
}

bool FArchiveManager::registerArchive(FFileSystem* archive, const String& name,
                                      const String& idText) {
    FUID id;
    return idFromText(idText, id) && registerArchive(archive, name, id);
}

bool FArchiveManager::unregisterArchive(const String& name, const FUID& id, bool force) {
    FGuard guard(lock());
    THashTableIterator<EntryTable::Association> iterator(&entries);
    while (!iterator.done()) {
        ArchiveEntry* entry = iterator.next()->value;
        FUID entryId;
        // IDs are compared as values, so the case of the hexadecimal digits plays no part. The
        // name must match in content and in length, which keeps a name that is merely the
        // beginning of the other from matching.
        if (!idFromText(entry->getKey(), entryId) || entryId != id ||
            entry->getName().compareFrom(0, name) != 0 ||
            entry->getName().length() != name.length())
            continue;
        // With a count of 3, two calls without force lower it to 2 and then 1 and answer false;
        // the third removes the entry. False therefore means either still mounted or not found.
        if (entry->getUseCount() > 1 && !force) {
            entry->setUseCount(entry->getUseCount() - 1);
            return false;
        }
        // The entry leaves the table before its reference is dropped, so the table never points to
        // a deleted one. Returning at once also means the iterator is not used after the removal.
        entries.removeKey(FString(entry->getKey()));
        entry->dropReference();
        return true;
    }
    return false;
}

bool FArchiveManager::unregisterArchive(const String& name, const String& idText, bool force) {
    FUID id;
    return idFromText(idText, id) && unregisterArchive(name, id, force);
}

bool FArchiveManager::isArchiveUrlText(const ConstString& text) {
    std::u16string whole = wideText(text);
    for (const char16* scheme : kArchiveSchemes) {
        if (whole.compare(0, std::char_traits<char16>::length(scheme), scheme) == 0)
            return true;
    }
    return false;
}

bool FArchiveManager::isArchivePath(const FPath* path) {
    return path && isArchiveUrlText(stringOf(fullText(path)));
}

FPath* FArchiveManager::asPlainPath(const FPath* path) {
    if (!path)
        return nullptr;
    // An FUrl holds escaped text, in which the ID and member names could not be matched directly.
    // Callers wrap the result in Held, which gives back the reference in both cases.
    if (path->isOfClass(FUrl::kClassName, true)) {
        FString text;
        path->getFullPath(text);
        FUrl::unescapeText(text);
        return new FPath(text, ConstString(u""), FPath::kFile);
    }
    const_cast<FPath*>(path)->addReference();
    return const_cast<FPath*>(path);
}

bool FArchiveManager::idOfText(const ConstString& text, String& id) {
    std::u16string whole = wideText(text);
    size_t separator = separatorOf(whole);
    if (separator == std::u16string::npos)
        return false;
    size_t start = separator + 3;
    size_t end = whole.find(u'/', start);
    if (end == std::u16string::npos) {
        end = whole.size();
        if (end == start)
            return false;
    }
    id = stringOf(upper(whole.substr(start, end - start)));
    return true;
}

bool FArchiveManager::getScheme(const FPath* path, String& out) {
    Held<FPath> plain(asPlainPath(path));
    std::u16string text;
    if (!plain || !sourceText(plain.get(), text))
        return false;
    size_t separator = text.find(kSchemeSeparator);
    if (separator == std::u16string::npos || separator == 0)
        return false;
    out = stringOf(text.substr(0, separator));
    return true;
}

bool FArchiveManager::getArchiveId(const FPath* path, String& out) {
    Held<FPath> plain(asPlainPath(path));
    std::u16string text;
    return plain && sourceText(plain.get(), text) && idOfText(stringOf(text), out);
}

bool FArchiveManager::getArchiveUrlText(const FPath* path, String& out) {
    FString scheme, id;
    if (!getScheme(path, scheme) || !getArchiveId(path, id))
        return false;
    std::u16string text = wideText(scheme) + kSchemeSeparator;
    if (wideText(scheme) != u"file")
        text += wideText(id);
    out = stringOf(text);
    return true;
}

FPath* FArchiveManager::memberPath(const FPath* path) {
    FString urlText;
    if (!getArchiveUrlText(path, urlText))
        return nullptr;
    Held<FPath> plain(asPlainPath(path));
    std::u16string whole = fullText(plain.get());
    std::u16string prefix = wideText(urlText);
    // The prefix carries the ID in upper case while the path keeps the case it was written in, so
    // an exact comparison would miss lower-case IDs. With "krf" the prefix is 3 + 3 + 32 = 38
    // characters long; the rest from there on, such as "/images/knob.png", is the member. An empty
    // rest stands for the root.
    if (whole.size() < prefix.size() ||
        stringOf(whole.substr(0, prefix.size())).compareFrom(0, urlText, -1, true) != 0)
        return nullptr;
    std::u16string rest = whole.substr(prefix.size());
    if (rest.empty())
        rest = u"/";
    return new FPath(stringOf(rest), plain->getKind());
}

ArchiveEntry* FArchiveManager::findEntry(const ConstString& idText) {
    FGuard guard(lock());
    std::u16string key = wideText(idText);
    // Keys are compared case-sensitively, so the ID is tried in each form. A miss yields a table
    // entry whose value is null, which is why the result of find is read without a check.
    for (const std::u16string& tried : {key, upper(key), lower(key)}) {
        if (ArchiveEntry* entry = entries.find(EntryTable::Association(stringOf(tried)))->value)
            return entry;
    }
    return nullptr;
}

bool FArchiveManager::containsEntry(const ConstString& idText) {
    return findEntry(idText) != nullptr;
}

bool FArchiveManager::hasArchiveForText(const ConstString& text) {
    FString id;
    return idOfText(text, id) && containsEntry(id);
}

bool FArchiveManager::hasArchiveForPath(const FPath* path) {
    FString id;
    return getArchiveId(path, id) && containsEntry(id);
}

FFileSystem* FArchiveManager::archiveForPath(const FPath* path) {
    FString id;
    if (!getArchiveId(path, id))
        return nullptr;
    ArchiveEntry* entry = findEntry(id);
    return entry ? entry->getArchive() : nullptr;
}

FFileSystem* FArchiveManager::retainArchiveForPath(const FPath* path) {
    // Holding the lock over both the lookup and addReference closes the gap in which another
    // thread could unmount the archive and delete it.
    FGuard guard(lock());
    FFileSystem* archive = archiveForPath(path);
    if (archive)
        archive->addReference();
    return archive;
}

FNPath* FArchiveManager::getRootPath(const ConstString& idText) {
    FGuard guard(lock());
    ArchiveEntry* entry = findEntry(idText);
    if (!entry)
        return nullptr;
    return new FNPath(
        stringOf(wideText(entry->getName()) + kSchemeSeparator + wideText(entry->getKey())),
        FPath::kFolder);
}

void FArchiveManager::addVolumes(CmContainer* list) {
    if (!list)
        return;
    FGuard guard(lock());
    THashTableIterator<EntryTable::Association> iterator(&entries);
    while (!iterator.done()) {
        // The new path carries one reference, which passes to the list when add succeeds; a
        // refused path is dropped here.
        FNPath* root = getRootPath(iterator.next()->value->getKey());
        if (root && !list->add(root))
            root->dropReference();
    }
}

bool FArchiveManager::isArchiveRootText(const ConstString& text) {
    std::u16string whole = wideText(text);
    size_t separator = separatorOf(whole);
    if (separator == std::u16string::npos)
        return false;
    size_t start = separator + 3;
    size_t slash = whole.find(u'/', start);
    if (slash == std::u16string::npos)
        return whole.size() > start;
    return slash == whole.size() - 1;
}

bool FArchiveManager::isArchiveRoot(const FPath* path) {
    return path && isArchiveRootText(stringOf(fullText(path)));
}

int32 FArchiveManager::archiveQuery(const FPath* path) {
    // The reference lets the archive answer outside the lock. It receives the whole archive path,
    // unlike newIterator, which passes the member path.
    Held<FFileSystem> archive(retainArchiveForPath(path));
    return archive ? archive->archiveQuery(const_cast<FPath*>(path)) : 0;
}

FFileIterator* FArchiveManager::newIterator(const FPath* path) {
    FString id;
    if (!getArchiveId(path, id))
        return nullptr;
    FString prefix;
    Held<FFileSystem> archive;
    {
        // Everything needed from the entry is taken under the lock, because the entry may vanish
        // once it is released; the listing itself then runs without blocking other threads. The
        // prefix uses the registered name, so listed paths carry that scheme whatever the given
        // path used.
        FGuard guard(lock());
        ArchiveEntry* entry = findEntry(id);
        if (!entry)
            return nullptr;
        prefix =
            stringOf(wideText(entry->getName()) + kSchemeSeparator + wideText(entry->getKey()));
        if (entry->getArchive()) {
            entry->getArchive()->addReference();
            archive = Held<FFileSystem>(entry->getArchive());
        }
    }
    Held<FPath> member(memberPath(path));
    if (!member)
        return nullptr;
    FFileIterator* inner = archive ? archive->newIterator(member.get(), 1) : nullptr;
    // The wrapper adds its own reference to the member path, since Held drops this one on return.
    // Without an inner iterator the wrapper is still made and lists nothing.
    return new FFileIteratorUrlWrapper(member.get(), prefix, inner);
}

// --- FFileIteratorUrlWrapper ----------------------------------------------------

FFileIteratorUrlWrapper::FFileIteratorUrlWrapper(FPath* memberFolder, const ConstString& prefix,
                                                 FFileIterator* inner)
    : FFileIterator(memberFolder),
      currentPath(FPath::kFile),
      memberFolder(memberFolder),
      prefix(prefix),
      inner(inner) {
    if (memberFolder)
        memberFolder->addReference();
    this->prefix.widen(0);
}

FFileIteratorUrlWrapper::~FFileIteratorUrlWrapper() {
    if (memberFolder)
        memberFolder->dropReference();
    if (inner)
        inner->dropReference();
}

FFileIterator* FFileIteratorUrlWrapper::clone() const {
    return nullptr;
}

FPath* FFileIteratorUrlWrapper::wrap(FPath* member) {
    if (!member)
        return nullptr;
    FString text(prefix);
    FString memberText;
    member->getFullPath(memberText);
    text.appendString(memberText);
    currentPath.setFullPath(text, member->getKind());
    currentPath.detectFileType(false);
    return &currentPath;
}

FPath* FFileIteratorUrlWrapper::current() {
    return inner ? wrap(inner->current()) : nullptr;
}

FPath* FFileIteratorUrlWrapper::next() {
    return inner ? wrap(inner->next()) : nullptr;
}

}  // namespace Kestrovan
