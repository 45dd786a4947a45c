// The stored forms of trees and their entries, binary and as attribute trees.
// Both leave out the children that the informer delivered, unless the entry
// asks for them to be stored.
#include <algorithm>
#include <vector>

#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fattrlist.h"
#include "containers/fstream.h"
#include "containers/fxmlobject.h"
#include "edit/trees/gtree.h"

namespace Kestrovan {

namespace {

constexpr const char* kRootKey = "Root";
constexpr const char* kFlagsKey = "Flags";
constexpr const char* kDataObjectKey = "DataObject";
constexpr const char* kNameKey = "Name";
constexpr const char* kSubEntriesKey = "SubEntries";
constexpr const char* kIDKey = "ID";

// The entries being read, outermost first: a stored reference that leads
// back to one of them would make the tree a cycle.
std::vector<const GTreeEntry*>& entriesBeingRead() {
    static std::vector<const GTreeEntry*> chain;
    return chain;
}

class ReadingEntry {
public:
    explicit ReadingEntry(const GTreeEntry* entry) { entriesBeingRead().push_back(entry); }
    ~ReadingEntry() { entriesBeingRead().pop_back(); }
    ReadingEntry(const ReadingEntry&) = delete;
    ReadingEntry& operator=(const ReadingEntry&) = delete;
};

// A child that a stored form may hand to an entry: a fresh entry, held by no
// other parent, not one of the entries being read.
bool isFreshChild(const GTreeEntry* child) {
    if (child->getParent() || child->getNext() || child->getPrevious())
        return false;
    auto& chain = entriesBeingRead();
    return std::find(chain.begin(), chain.end(), child) == chain.end();
}

}  // namespace

// --- GTreeEntry ------------------------------------------------------------------------

void GTreeEntry::readStateFlags() {
    // Children the informer gave were not stored: the entry is read back
    // collapsed and not loaded, so that they are loaded again. (The
    // attribute form does the same; read loaded but childless, the entry
    // would never ask the informer again.)
    if (!(flags & kStoreLoaded)) {
        if (flags & kLoaded)
            flags &= ~kExpanded;
        flags &= ~kLoaded;
    }
    flags &= ~kOpened;
}

bool GTreeEntry::storesChildren() const {
    return !hasNoChildren() && ((flags & kStoreLoaded) || !(flags & kLoaded));
}

bool GTreeEntry::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    archive.writeObject(data);
    stream->writeUInt16(flags);
    int32 count = storesChildren() ? children->getCount() : 0;
    stream->writeInt32(count);
    for (GTreeEntry* child = count ? getFirstChild() : nullptr; child;
         child = child->getNextSibling()) {
        if (!archive.writeObject(child))
            return false;
    }
    name.writeToArchive(archive);
    stream->writeInt32(id);
    return archive.getError() == 0;
}

bool GTreeEntry::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    int32 version = archive.getVersion();
    if (!stream || version <= 0)
        return false;
    ReadingEntry reading(this);
    unwatchData();
    if (data && (flags & kOwnsData))
        data->dropReference();
    data = archive.readObject(CmObject::kClassName);
    stream->readUInt16(flags);
    // What storage gives the entry is the entry's alone.
    if (data)
        flags |= kOwnsData;
    watchData();
    if (children) {
        children->dropReference();
        children = nullptr;
    }
    bool ok = true;
    auto adopt = [this](CmObject* object) {
        auto* child = static_cast<GTreeEntry*>(object);
        if (!isFreshChild(child) || child == this) {
            child->dropReference();
            return;
        }
        makeChildList();
        child->parent = this;
        if (!children->append(child))
            child->dropReference();
    };
    if (version == 1) {
        CmObject* list = archive.readObject(CmIDLinkedList::kClassName);
        if (list) {
            // The links are taken over one by one, entries only.
            auto* read = static_cast<CmIDLinkedList*>(list);
            read->setOwnership(CmContainer::kPointsOnly);
            while (CmIDLink* link = read->getHead()) {
                // Unlinked in mode 0: its links cleared, its reference ours.
                read->unlink(link);
                if (link->isOfClass(kClassName, true))
                    adopt(link);
                else
                    link->dropReference();
            }
            list->dropReference();
        }
    } else {
        int32 count = 0;
        if (!stream->readInt32(count) || count < 0)
            return false;
        for (int32 i = 0; i < count; i++) {
            CmObject* child = archive.readUnsharedObject(kClassName);
            if (child) {
                adopt(child);
            } else if (archive.getError() != 0) {
                ok = false;
                break;
            }
        }
    }
    if (!ok)
        return false;
    if (children && (flags & kLoaded) && !(flags & kStoreLoaded)) {
        children->dropReference();
        children = nullptr;
    }
    if (!name.readFromArchive(archive))
        return false;
    readStateFlags();
    if (version >= 3)
        stream->readInt32(id);
    return archive.getError() == 0;
}

bool GTreeEntry::saveAttributes(FAttributes& attributes) {
    if (data)
        attributes.setObject(kDataObjectKey, data, FAttributes::kShare);
    attributes.setInt64(kFlagsKey, flags);
    if (!name.isEmpty())
        attributes.setStringObject(kNameKey, name, true);
    if (storesChildren()) {
        for (GTreeEntry* child = getFirstChild(); child; child = child->getNextSibling()) {
            child->addReference();
            if (!attributes.appendObject(kSubEntriesKey, child, true))
                child->dropReference();
        }
    }
    attributes.setInt64(kIDKey, id);
    return true;
}

bool GTreeEntry::loadAttributes(FAttributes& attributes) {
    ReadingEntry reading(this);
    unwatchData();
    if (data && (flags & kOwnsData))
        data->dropReference();
    data = attributes.getObject(kDataObjectKey, CmObject::kClassName);
    uint32 stored = flags;
    if (attributes.getUInt32(kFlagsKey, stored))
        flags = static_cast<uint16>(stored);
    if (data)
        flags |= kOwnsData;
    watchData();
    String text;
    if (attributes.getStringObject(kNameKey, text))
        name = FString(text);
    if (children) {
        children->dropReference();
        children = nullptr;
    }
    CmObject* list = FXmlObject::storedValue(attributes, kSubEntriesKey);
    if (list && list->isOfClass(FObjectList::kClassName, true)) {
        auto* items = static_cast<FObjectList*>(list);
        for (int32 i = 0; i < items->getCount(); i++) {
            // Only entries are made from the records, and each only once.
            CmObject* item = FXmlObject::asObjectOf(items->at(i), kClassName);
            if (!item)
                continue;
            auto* child = static_cast<GTreeEntry*>(item);
            if (child == this || !isFreshChild(child))
                continue;
            makeChildList();
            child->addReference();
            child->parent = this;
            if (!children->append(child)) {
                child->parent = nullptr;
                child->dropReference();
            }
        }
    }
    readStateFlags();
    int32 storedID = 0;
    if (attributes.getInt32(kIDKey, storedID))
        id = storedID;
    return true;
}

// --- GTree ------------------------------------------------------------------------

bool GTree::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    bool informerChildren = root && root->hasFlag(GTreeEntry::kLoaded);
    archive.writeObject(informerChildren ? nullptr : root);
    flags &= ~kModified;
    stream->writeUInt32(flags);
    return archive.getError() == 0;
}

bool GTree::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    int32 version = archive.getVersion();
    releaseRoot();
    CmObject* read = archive.readObject(GTreeEntry::kClassName);
    root = static_cast<GTreeEntry*>(read);
    if (root) {
        // A root the archive hands out twice stays with its first holder.
        if (root->getParent() || root->getNext() || root->getPrevious()) {
            root->dropReference();
            root = nullptr;
        } else {
            root->setParent(this);
        }
    }
    if (version > 0)
        stream->readUInt32(flags);
    flags &= ~kModified;
    recomputeIDCounter();
    return archive.getError() == 0;
}

bool GTree::saveAttributes(FAttributes& attributes) {
    bool informerChildren = root && root->hasFlag(GTreeEntry::kLoaded) && !hasFlag(kStoresLoaded);
    if (root && !informerChildren)
        attributes.setObject(kRootKey, root, FAttributes::kShare);
    flags &= ~kModified;
    attributes.setInt64(kFlagsKey, flags);
    return true;
}

bool GTree::loadAttributes(FAttributes& attributes) {
    CmObject* read = attributes.getObject(kRootKey, GTreeEntry::kClassName);
    if (!read)
        return false;
    auto* newRoot = static_cast<GTreeEntry*>(read);
    if (newRoot->getParent() || newRoot->getNext() || newRoot->getPrevious()) {
        newRoot->dropReference();
        return false;
    }
    releaseRoot();
    root = newRoot;
    root->setParent(this);
    uint32 stored = flags;
    if (attributes.getUInt32(kFlagsKey, stored))
        flags = stored;
    flags &= ~kModified;
    recomputeIDCounter();
    return true;
}

}  // namespace Kestrovan
