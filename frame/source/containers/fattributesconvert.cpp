// Making an attribute tree storable: borrowed texts and bytes become the
// tree's own, and live objects become object records.
#include <cstring>
#include <vector>

#include "containers/cmbuffer.h"
#include "containers/fattributes.h"
#include "containers/fattrlist.h"
#include "containers/fmemorystream.h"
#include "containers/fxmlobject.h"
#include "containers/iptr.h"

namespace Kestrovan {

// One conversion: the records made so far, the trees and objects whose
// state is being converted (meeting one of them again is a cycle), and the
// values replaced so far, kept alive until the end so that no new object
// takes the address, and with it the identity, of one already recorded.
class FAttributesConversion {
public:
    // The table holds a reference to each record, so that a record dropped
    // with a tree that failed to convert is never met again freed.
    FAttributesConversion() { table.setOwnership(CmContainer::kShares); }
    ~FAttributesConversion() {
        for (CmObject* object : replaced) object->dropReference();
    }

    bool convertTree(FAttributes* tree);

private:
    bool convertValue(FStringIDAttribute* record);
    bool convertObjectList(FStringIDAttribute* record, FObjectList* list);
    // The record for the object: a reference to its instance when one was
    // made, else a new instance; null when the object fails to save its
    // state or holds itself.
    FXmlObject* makeRecord(CmObject* object);
    // The record's value becomes object, owned; the old value is kept alive.
    void replace(FStringIDAttribute* record, CmObject* object);

    bool enter(const void* item);
    void leave() { entered.pop_back(); }

    FXmlObjectTable table;
    std::vector<const void*> entered;
    std::vector<CmObject*> replaced;
    bool cycle = false;
};

bool FAttributesConversion::enter(const void* item) {
    for (const void* open : entered) {
        if (open == item) {
            cycle = true;
            return false;
        }
    }
    entered.push_back(item);
    return true;
}

bool FAttributesConversion::convertTree(FAttributes* tree) {
    if (!enter(tree))
        return false;
    bool converted = true;
    if (CmArray* list = tree->entries.getList()) {
        for (int32 i = 0; converted && i < list->getCount(); i++)
            converted = convertValue(static_cast<FStringIDAttribute*>(list->at(i)));
    }
    leave();
    return converted;
}

void FAttributesConversion::replace(FStringIDAttribute* record, CmObject* object) {
    if (CmObject* old = record->getObject()) {
        old->addReference();
        replaced.push_back(old);
    }
    record->setObject(object, FAttributeValue::kOwned);
}

bool FAttributesConversion::convertValue(FStringIDAttribute* record) {
    if (record->getKind() == FAttributeValue::kText) {
        record->makeTextOwned();
        return true;
    }
    CmObject* object = record->getObject();
    if (!object)
        return true;
    if (object->isOfClass(FAttrList::kClassName, true)) {
        auto* list = static_cast<FAttrList*>(object);
        if (list->getCount() == 0)
            return true;
        list->setCursor(0);
        if (object->isOfClass(FStringList::kClassName, true)) {
            static_cast<FStringList*>(object)->takeCopies();
        } else if (object->isOfClass(FSubList::kClassName, true)) {
            auto* trees = static_cast<FSubList*>(object);
            for (int32 i = 0; i < trees->getCount(); i++) {
                // A tree of the list that cannot be converted stays as it is;
                // a cycle still fails the whole conversion.
                IPtr<FAttributes> tree(trees->at(i));
                convertTree(tree);
                if (cycle)
                    return false;
            }
        } else if (object->isOfClass(FObjectList::kClassName, true)) {
            return convertObjectList(record, static_cast<FObjectList*>(object));
        }
        return true;
    }
    if (object->isExactClass(CmBuffer::kClassName) ||
        object->isExactClass(FMemoryStream::kClassName)) {
        // Shared from now on, so that copies of the tree share the bytes.
        IPtr<CmObject> keep(object);
        record->clear();
        record->setObject(object, FAttributeValue::kShared);
        return true;
    }
    if (object->isExactClass(FAttrBuffer::kClassName)) {
        auto* bytes = static_cast<FAttrBuffer*>(object);
        auto* stream = new FMemoryStream;
        if (bytes->getSize() > 0 && stream->writeRaw(bytes->getData(), bytes->getSize()) !=
                                        static_cast<int64>(bytes->getSize())) {
            stream->dropReference();
            return false;
        }
        replace(record, stream);
        return true;
    }
    if (object->isOfClass(FAttributes::kClassName, true))
        return convertTree(static_cast<FAttributes*>(object));
    if (object->isOfClass(FXmlObject::kClassName, true))
        return true;
    FXmlObject* made = makeRecord(object);
    if (!made)
        return false;
    replace(record, made);
    return true;
}

bool FAttributesConversion::convertObjectList(FStringIDAttribute* record, FObjectList* list) {
    auto* converted = new FObjectList(true);
    for (int32 i = 0; i < list->getCount(); i++) {
        CmObject* item = list->at(i);
        CmObject* stored;
        if (item->isOfClass(FXmlObject::kClassName, true)) {
            item->addReference();
            stored = item;
        } else {
            stored = makeRecord(item);
        }
        if (!stored || !converted->add(stored)) {
            if (stored)
                stored->dropReference();
            converted->dropReference();
            return false;
        }
    }
    replace(record, converted);
    return true;
}

FXmlObject* FAttributesConversion::makeRecord(CmObject* object) {
    uint64 id = FXmlObject::identityOf(object);
    FXmlObject* found = table.findRecord(id);
    if (found && found->isOfClass(FXmlInstance::kClassName, true))
        return new FXmlReference(id, static_cast<FXmlInstance*>(found));
    if (!enter(object))
        return nullptr;
    auto* tree = new FAttributes;
    bool saved = object->saveAttributes(*tree) && convertTree(tree);
    leave();
    if (!saved) {
        tree->dropReference();
        return nullptr;
    }
    auto* instance = new FXmlInstance(id, tree, FXmlObject::storedClassName(object));
    table.add(instance);
    return instance;
}

bool FAttributes::convertObjectsForStorage(FAttributes* tree) {
    if (!tree)
        return false;
    FAttributesConversion conversion;
    return conversion.convertTree(tree);
}

}  // namespace Kestrovan
