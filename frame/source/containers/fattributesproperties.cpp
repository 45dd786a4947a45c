// Property lists copied into and out of attribute trees.
#include <string>

#include "containers/fattributes.h"
#include "containers/fxmlobject.h"

namespace Kestrovan {

// Builds a separate tree from the list's records and stores it whole under the key, so that the
// properties don't mix with the entries of this tree.
template <class List, class KeyOf>
bool FAttributes::storeRecords(List& list, const char* key, KeyOf keyOf, bool wideTexts) {
    if (!key)
        key = kAdditionalAttributes;
    FAttributes* sub = nullptr;
    auto* records = list.getList();
    int32 count = records ? records->getCount() : 0;
    constexpr int32 kAppend = FAttributeEntryList::kAppend;
    for (int32 i = 0; i < count; i++) {
        auto* record = static_cast<FAttributeValue*>(records->at(i));
        // Raw pointers are left out because they have no stored form, and records marked
        // kNotStored because they are not meant for the tree.
        if ((record->getFlags() & FAttributeValue::kNotStored) ||
            record->getKind() == FAttributeValue::kPointer)
            continue;
        // The tree is made at the first record to be stored. If there is none, no entry is written
        // and whatever stands under the key stays.
        if (!sub)
            sub = new FAttributes;
        // The name needs a variable of its own: entryKey points into its characters and is used
        // until the end of the switch.
        auto name = keyOf(records->at(i));
        const char* entryKey = name.c_str();
        switch (record->getKind()) {
            case FAttributeValue::kInt:
                sub->entries.setInt(entryKey, record->getInt64(), kAppend);
                break;
            case FAttributeValue::kFloat:
                sub->entries.setFloat(entryKey, record->getFloat(), kAppend);
                break;
            case FAttributeValue::kText:
                // With wideTexts even narrow texts are stored in 16-bit form, which storeIntList
                // asks for. Otherwise each text keeps the width it has.
                if (wideTexts || record->isWide())
                    sub->entries.setString16(entryKey, record->getString16(), true, kAppend);
                else
                    sub->entries.setString8(entryKey, record->getString8(), true, kAppend);
                break;
            case FAttributeValue::kObject:
                // The tree takes no reference to the object, so the list or another owner must
                // keep it alive as long as the tree is used.
                sub->entries.setObject(entryKey, record->getObject(), FAttributeEntryList::kBorrow,
                                       kAppend);
                break;
            default:
                break;
        }
    }
    if (sub)
        setObject(key, sub, kOwn);
    return true;
}

int32 FAttributes::storeList(FSortedAttributeList& list, const char* key) {
    storeRecords(
        list, key,
        [](CmObject* record) {
            return std::string(static_cast<FStringIDAttribute*>(record)->getKey().chars8());
        },
        false);
    return 1;
}

// Tree entries have text keys, so the number is turned into a short name; restoreIntList goes the
// opposite way with intIDOfKey.
int32 FAttributes::storeIntList(FIntAttributeList& list, const char* key) {
    storeRecords(
        list, key,
        [](CmObject* record) {
            char name[5];
            keyOfIntID(static_cast<FIntIDAttribute*>(record)->getID(), name);
            return std::string(name);
        },
        true);
    return 1;
}

// Copies the entries of the stored tree back into a list. False means that no tree stands under
// the key, while an empty tree gives true and changes nothing.
template <class List, class TargetKey>
bool FAttributes::restoreRecords(List& list, const char* key, bool keepExisting,
                                 TargetKey targetKey) {
    FAttributes* sub = static_cast<FAttributes*>(
        objectAt(key ? key : kAdditionalAttributes, FAttributes::kClassName));
    if (!sub)
        return false;
    bool empty = !list.getList() || list.getList()->getCount() == 0;
    // Appending is chosen only for a list that starts empty, where no earlier record can have the
    // same key. A filled list, or keepExisting, takes the ordinary way in.
    int32 options = empty && !keepExisting ? List::kAppend : 0;
    CmArray* entries = sub->getEntries();
    for (int32 i = 0; entries && i < entries->getCount(); i++) {
        auto* entry = static_cast<FStringIDAttribute*>(entries->at(i));
        auto target = targetKey(entry->getKey().chars8());
        // With keepExisting a stored value only fills a gap: if the list has 5 under a key and the
        // tree 7, the 5 stays.
        if (keepExisting && list.find(target))
            continue;
        switch (entry->getKind()) {
            case FAttributeValue::kInt:
                list.setInt(target, entry->getInt64(), options);
                break;
            case FAttributeValue::kFloat:
                list.setFloat(target, entry->getFloat(), options);
                break;
            case FAttributeValue::kText:
                if (entry->isWide())
                    list.setString16(target, entry->getString16(), false, options);
                else
                    list.setString8(target, entry->getString8(), false, options);
                break;
            case FAttributeValue::kObject: {
                // An entry that resolves to no object is passed over and the others are still
                // restored.
                CmObject* object = resolved(entry->getObject());
                if (!object)
                    break;
                // kOwn gives one reference to the list, so one is added first; the tree's hold on
                // the object is unaffected.
                object->addReference();
                list.setObject(target, object, List::kOwn, options);
                break;
            }
            default:
                break;
        }
    }
    return true;
}

bool FAttributes::restoreList(FSortedAttributeList& list, const char* key, bool keepExisting) {
    return restoreRecords(list, key, keepExisting, [](const char* name) { return name; });
}

bool FAttributes::restoreIntList(FIntAttributeList& list, const char* key, bool keepExisting) {
    return restoreRecords(list, key, keepExisting,
                          [](const char* name) { return intIDOfKey(name); });
}

}  // namespace Kestrovan
