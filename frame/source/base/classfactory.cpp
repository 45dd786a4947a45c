/*
 * Keeps a registry of class records and creates objects from them. A MetaClass with a create
 * function or a parent adds itself, as it is constructed, to the one ClassFactory, which is made
 * on demand. The factory keeps record pointers in two hash tables, one by name and one by class
 * ID, and a lookup searches them with a temporary MetaClass as key. Creation finds a record and
 * calls its create function; getClassIdentifier goes the other way, from an object to a name or
 * hex ID.
 */
#include "base/classfactory.h"

#include <cstring>

#include "base/ipersistent.h"
#include "base/istring.h"

namespace Kestrovan {

namespace {

// The factory's singleton cell; constant-initialised, so records of any
// library may register during static initialisation.
FObject* gClassFactory = nullptr;

const int32 kBuckets = 10;

}  // namespace

// Only the name's pointer is stored, so the text must outlive the record. The parent's address is
// stored without being read, so the parent may be constructed later, during another source file's
// static initialisation.
MetaClass::MetaClass(const char* className, CreateFunction createFunction, const void* classID,
                     const MetaClass* parent, int16 version)
    : className(className),
      persistentName(className),
      classID(classID),
      createFunction(createFunction),
      parent(parent),
      version(version) {
    // Without this test the stack keys of findByName and findByCID would enter the tables and
    // leave dangling pointers.
    if (createFunction || parent)
        registerSelf();
}

MetaClass::MetaClass(MetaClass& existing, const char* alias)
    : className(alias),
      persistentName(alias),
      classID(),
      createFunction(existing.createFunction),
      parent(&existing),
      version(0) {
    // Each further alias overwrites this, so the one constructed last gives the persistent name.
    existing.persistentName = alias;
    if (createFunction)
        registerSelf();
}

void MetaClass::registerSelf() {
    if (ClassFactory* factory = ClassFactory::instance(true))
        factory->registerClass(this);
}

bool MetaClass::isDerivedFrom(const char* name) const {
    if (!name)
        return false;
    for (const MetaClass* record = this; record; record = record->parent) {
        if (record->className && std::strcmp(record->className, name) == 0)
            return true;
    }
    return false;
}

MetaClass::Derivation MetaClass::derivation(const char* name, const MetaClass* root) const {
    if (isDerivedFrom(name))
        return kDerived;
    bool rooted = false;
    for (const MetaClass* record = this; record && !rooted; record = record->parent)
        rooted = record == root;
    // The question must not create a factory; without one no name counts as registered and the
    // answer is kUnknown.
    ClassFactory* factory = ClassFactory::instance(false);
    bool registered = name && factory && factory->findByName(name);
    return rooted && registered ? kNotDerived : kUnknown;
}

namespace MetaClasses {

bool SorterByName::operator==(const SorterByName& other) const {
    return metaClass && other.metaClass && metaClass->className && other.metaClass->className &&
           std::strcmp(metaClass->className, other.metaClass->className) == 0;
}

int32 SorterByName::hash(const SorterByName& element, int32 size) {
    const char* name = element.metaClass ? element.metaClass->className : nullptr;
    if (!name || !*name || size <= 0)
        return 0;
    uint32 h = 0;
    // The modulo at each step keeps h below size. With size 10, "AB" gives 65 % 10 = 5, then (5 *
    // 64 + 66) % 10 = 6. A byte above 127 is added as a negative number, wrapping at 32 bits.
    for (const char* c = name; *c; c++)
        h = (h * 64 + static_cast<uint32>(static_cast<int32>(static_cast<int8>(*c)))) %
            static_cast<uint32>(size);
    return static_cast<int32>(h);
}

bool SorterByCID::operator==(const SorterByCID& other) const {
    return metaClass && other.metaClass && metaClass->classID == other.metaClass->classID;
}

int32 SorterByCID::hash(const SorterByCID& element, int32 size) {
    if (!element.metaClass || size <= 0)
        return 0;
    uint32 w1, w2, w3, w4;
    element.metaClass->classID.toWords(w1, w2, w3, w4);
    return static_cast<int32>((w1 + w2 + w3 + w4) % static_cast<uint32>(size));
}

}  // namespace MetaClasses

ClassFactory::ClassFactory()
    : byName(kBuckets, &MetaClasses::SorterByName::hash),
      byCID(kBuckets, &MetaClasses::SorterByCID::hash) {}

ClassFactory::~ClassFactory() = default;

ClassFactory* ClassFactory::instance(bool create) {
    if (!gClassFactory && create && !FObject::isTerminating()) {
        gClassFactory = new ClassFactory;
        FObject::registerSingleton(&gClassFactory);
    }
    return static_cast<ClassFactory*>(gClassFactory);
}

void ClassFactory::registerClass(const MetaClass* metaClass) {
    if (!metaClass)
        return;
    // The tables hold the pointer, not a copy, so a record must stay at its address while it is
    // registered.
    if (metaClass->className)
        byName.add(MetaClasses::SorterByName{metaClass});
    if (metaClass->classID.isNonZero())
        byCID.add(MetaClasses::SorterByCID{metaClass});
}

void ClassFactory::unregisterClass(const MetaClass* metaClass) {
    if (!metaClass)
        return;
    if (metaClass->className)
        byName.remove(MetaClasses::SorterByName{metaClass});
    if (metaClass->classID.isNonZero())
        byCID.remove(MetaClasses::SorterByCID{metaClass});
}

const MetaClass* ClassFactory::findByName(const char* className) const {
    if (!className)
        return nullptr;
    MetaClass key(className, nullptr);
    auto& table = const_cast<THashTable<MetaClasses::SorterByName>&>(byName);
    // A miss is expected to come back as an element with a null metaClass, which becomes the null
    // answer.
    return table.find(MetaClasses::SorterByName{&key})->metaClass;
}

const MetaClass* ClassFactory::findByCID(const void* classID) const {
    if (!classID)
        return nullptr;
    MetaClass key(nullptr, nullptr, classID);
    auto& table = const_cast<THashTable<MetaClasses::SorterByCID>&>(byCID);
    return table.find(MetaClasses::SorterByCID{&key})->metaClass;
}

FObject* ClassFactory::createByCID(const void* classID) const {
    const MetaClass* metaClass = findByCID(classID);
    return metaClass && metaClass->createFunction ? metaClass->createFunction() : nullptr;
}

int32 ClassFactory::createInstance(const void* classID, const FUID& interfaceID,
                                   void** face) const {
    if (!face)
        return kInvalidArgument;
    *face = nullptr;
    FObject* made = createByCID(classID);
    if (!made)
        return kResultFalse;
    // The new object starts with one reference and a face adds a second, so the drop below leaves
    // the caller one. Without a face the same drop goes from one to zero and frees the object.
    int32 result = made->getInterface(interfaceID, face);
    made->dropReference();  // the face holds the caller's reference
    if (result == kResultOk && *face)
        return kResultOk;
    *face = nullptr;
    return kNoInterface;
}

const MetaClass* ClassFactory::findByIdentifier(const char* className) const {
    if (!className)
        return nullptr;
    if (const MetaClass* metaClass = findByName(className))
        return metaClass;
    FUID id;
    // registerClass keeps all-zero IDs out of the ID table, so searching for one would be
    // pointless.
    if (!id.fromHexText(className) || !id.isNonZero())
        return nullptr;
    return findByCID(id.bytes());
}

FObject* ClassFactory::createByName(const char* className) const {
    const MetaClass* metaClass = findByIdentifier(className);
    return metaClass && metaClass->createFunction ? metaClass->createFunction() : nullptr;
}

bool ClassFactory::getClassIdentifier(FUnknown* object, IStringResult* result,
                                      bool persistent) const {
    if (!object || !result)
        return false;
    if (FObject* fobject = FObject::unknownToObject(object)) {
        // The class name, or the persistent name of its record.
        const char* text = fobject->getClassName();
        if (persistent) {
            // A class without a record has no persistent name; text turns null and the IPersistent
            // route below is tried.
            const MetaClass* metaClass = findByName(text);
            text = metaClass ? metaClass->persistentName : nullptr;
        }
        if (text)
            result->setText(text);
        // Dropped only after setText has read the name; from here text is merely compared with
        // null.
        fobject->dropReference();
        if (text)
            return true;
    }
    IPersistent* persistentObject = queryInterface<IPersistent>(object);
    if (!persistentObject)
        return false;
    FUID id;
    // The persistent form also needs a registered ID, so that findByIdentifier can lead from the
    // text back to a record.
    bool known = persistentObject->getClassID(id.bytes()) == kResultOk &&
                 (!persistent || findByCID(id.bytes()));
    persistentObject->dropReference();
    if (!known)
        return false;
    // 32 hex digits and the terminating null.
    char text[33];
    id.toHexText(text);
    result->setText(text);
    return true;
}

}  // namespace Kestrovan
