// Key paths of the attribute tree: entries found through the sub-trees on the
// way, as a tree read from a file holds them.
#include <cstring>
#include <string>

#include "containers/fattributes.h"
#include "containers/fattrlist.h"
#include "containers/fxmlobject.h"
#include "containers/iptr.h"

namespace Kestrovan {

namespace {

// The tree an object holds directly or through a record, or null.
FAttributes* treeOf(CmObject* object) {
    // The tree comes back without a reference. A record is only asked for the attributes it holds;
    // no object is made from it.
    if (!object)
        return nullptr;
    if (object->isOfClass(FAttributes::kClassName, true))
        return static_cast<FAttributes*>(object);
    if (object->isOfClass(FXmlObject::kClassName, true))
        return static_cast<FXmlObject*>(object)->getAttributes();
    return nullptr;
}

// Walks the entries of the tree for the path; visit is called for each entry
// with the path as it stands there and answers whether the search ends. The
// walk goes down into every tree an object entry holds.
template <class Visit>
bool walkPath(FAttributes* tree, const std::string& path, Visit& visit) {
    CmArray* entries = tree ? tree->getEntries() : nullptr;
    if (!entries)
        return false;
    // For "a|b|c" the head is "a" and the rest "b|c". Without a bar both are the whole path, so
    // passing a matching entry changes nothing and the last key is still looked for further down.
    size_t bar = path.find('|');
    std::string head = bar == std::string::npos ? path : path.substr(0, bar);
    std::string rest = bar == std::string::npos ? path : path.substr(bar + 1);
    std::string current = path;
    for (int32 i = 0; i < entries->getCount(); i++) {
        auto* record = static_cast<FStringIDAttribute*>(entries->at(i));
        // The entry is visited before its contents, so a match here wins over one deeper in the
        // same entry, and entries are tried in their stored order.
        if (visit(record, current))
            return true;
        CmObject* object = record->getObject();
        if (record->getKind() != FAttributeValue::kObject || !object)
            continue;
        // An object entry whose key equals the head uses it up: for "a|b", the search inside entry
        // "a", and at the entries after it, goes on with "b". Under any other key the path goes
        // down unchanged, so its first key may lie at any depth.
        if (std::strcmp(record->getKey().chars8(), head.c_str()) == 0)
            current = rest;
        if (FAttributes* sub = treeOf(object)) {
            if (walkPath(sub, current, visit))
                return true;
        } else if (object->isExactClass(FSubList::kClassName)) {
            auto* list = static_cast<FSubList*>(object);
            // The trees of a list have no keys of their own, so each is searched with the same
            // path and the first match in list order wins.
            for (int32 k = 0; k < list->getCount(); k++) {
                if (walkPath(list->at(k), current, visit))
                    return true;
            }
        } else if (object->isExactClass(FObjectList::kClassName)) {
            auto* list = static_cast<FObjectList*>(object);
            for (int32 k = 0; k < list->getCount(); k++) {
                CmObject* item = list->at(k);
                FAttributes* state =
                    item && item->isOfClass(FXmlObject::kClassName, true) ? treeOf(item) : nullptr;
                // The first item that is not a record with attributes ends the walk through this
                // list; the search then goes on with the next entry.
                if (!state)
                    break;
                if (walkPath(state, current, visit))
                    return true;
            }
        }
    }
    return false;
}

}  // namespace

bool FAttributes::findValueByPath(const char* path, VariantValue& out) {
    if (!path)
        return false;
    // Only an entry that holds no object can match, and its key must equal all of the path still
    // open. For "a|b", object entry "a" is passed over and shortens the path to "b", which then
    // fits a number or text "b" inside it. Until a match, out is not touched.
    auto visit = [&out](FStringIDAttribute* record, const std::string& current) {
        if (record->getKind() == FAttributeValue::kObject ||
            std::strcmp(record->getKey().chars8(), current.c_str()) != 0)
            return false;
        switch (record->getKind()) {
            case FAttributeValue::kInt:
                out.empty();
                out.setInt(record->getInt64());
                break;
            case FAttributeValue::kFloat:
                out.empty();
                out.setFloat(record->getFloat());
                break;
            case FAttributeValue::kText:
                out.empty();
                if (record->isWide())
                    out.setString16(record->getString16());
                else
                    out.setString8(record->getString8());
                break;
            default:
                break;
        }
        return true;
    };
    return walkPath(this, path, visit);
}

// Matches object entries only. One with the right key but no tree behind it, such as a list, does
// not end the search. The tree is returned without a reference and lives only as long as its
// holder.
FAttributes* FAttributes::findTreeByPath(const char* path) {
    if (!path)
        return nullptr;
    FAttributes* found = nullptr;
    auto visit = [&found](FStringIDAttribute* record, const std::string& current) {
        if (record->getKind() != FAttributeValue::kObject ||
            std::strcmp(record->getKey().chars8(), current.c_str()) != 0)
            return false;
        found = treeOf(record->getObject());
        return found != nullptr;
    };
    walkPath(this, path, visit);
    return found;
}

}  // namespace Kestrovan
