/*
 * Tests the class factory. Global MetaClass records register small test classes by name, by class
 * ID or by both, and the tests look them up, create objects through them and read back their
 * identifiers. The records are built in the order they stand here, which decides which one wins a
 * shared name. The tests work on the one factory instance, so a test that changes the registry has
 * to put it back. Created objects come with one reference for the caller; the tests drop it and
 * check the counts, so that a lost or extra reference shows.
 */
#include "base/classfactory.h"

#include <gtest/gtest.h>

#include <string>

#include "base/ipersistent.h"
#include "base/stringobject.h"

using namespace Kestrovan;

namespace {

class Gadget : public FObject {
    FCLASS(Gadget, FObject)
};
class Widget : public FObject {
    FCLASS(Widget, FObject)
};
// FCLASS is given FProbeTree rather than the C++ name, so getClassName answers FProbeTree. The
// record below uses the same text, which is what ties an object of this class to its record.
class ProbeTree : public FObject {
    FCLASS(FProbeTree, FObject)
};

// A create function hands out a new object whose one reference belongs to the caller; createdClass
// checks that count and drops it.
FObject* createGadget() {
    return new Gadget;
}
FObject* createWidget() {
    return new Widget;
}
FObject* createProbeTree() {
    return new ProbeTree;
}

// Each word repeats one digit, so the text form can be written down directly: eight 1s, eight 2s,
// eight 3s and eight 4s. The ID stands before the records because their constructors take its
// bytes.
const FUID kGadgetID{0x11111111, 0x22222222, 0x33333333, 0x44444444};
const FUID kUnregisteredID{0x0BADF00D, 0, 0, 1};

// Built before shadowClass, so it is the first record named Gadget. It has no parent and so ends
// the parent chains that lead to it; the derivation test passes it as the root.
MetaClass gadgetClass("Gadget", &createGadget, kGadgetID.bytes());
// A second record under a taken name: never found by that name.
MetaClass shadowClass("Gadget", &createWidget);
MetaClass widgetClass("Widget", &createWidget, nullptr, &gadgetClass);
// Abstract: a parent, no create function.
MetaClass abstractClass("AbstractThing", nullptr, nullptr, &gadgetClass);
// Neither create function nor parent: a lookup key, not registered.
MetaClass keyOnly("KeyOnly", nullptr);
// The persistent name of the tree's objects is its alias.
MetaClass probeTreeClass("FProbeTree", &createProbeTree);
// The constructor takes the finished record and sets its persistentName to ProbeTree, so the alias
// has to be built after probeTreeClass.
MetaClass probeTreeAlias(probeTreeClass, "ProbeTree");

// A component that answers IPersistent, with or without being an FObject.
class PersistentComponent : public FObject, public IPersistent {
    FCLASS(PersistentComponent, FObject)

public:
    explicit PersistentComponent(const FUID& id, int32 answer = kResultOk)
        : id(id), answer(answer) {}
    int32 getInterface(const FUID& iid, void** obj) override {
        if (supplyInterface<IPersistent>(this, iid, obj))
            return kResultOk;
        return FObject::getInterface(iid, obj);
    }
    // Both bases declare the counting methods. Overriding them here makes a reference taken
    // through the IPersistent pointer land in the same count as one taken through the FObject
    // pointer.
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }
    // Writes the 16 bytes even when answer is a refusal, so a caller has to go by the result and
    // not by the bytes it finds.
    int32 getClassID(uint8* classID) override {
        for (int i = 0; i < 16; i++) classID[i] = id.bytes()[i];
        return answer;
    }
    // No state: the factory never asks for it.
    int32 saveState(IAttributes*) override { return kResultFalse; }
    int32 loadState(IAttributes*) override { return kResultFalse; }

    FUID id;
    int32 answer;
};

// Answers IPersistent alone: no FObject behind it.
class BareComponent : public IPersistent {
public:
    explicit BareComponent(const FUID& id) : id(id) {}
    int32 getInterface(const FUID& iid, void** obj) override {
        if (supplyInterface<IPersistent>(this, iid, obj))
            return kResultOk;
        *obj = nullptr;
        return kNoInterface;
    }
    // Counts without ever deleting, so the object can live on the stack and a test can read
    // afterwards whether references taken and dropped balance out to the initial 1.
    int32 addReference() override { return ++references; }
    int32 dropReference() override { return --references; }
    int32 getClassID(uint8* classID) override {
        for (int i = 0; i < 16; i++) classID[i] = id.bytes()[i];
        return kResultOk;
    }
    int32 saveState(IAttributes*) override { return kResultFalse; }
    int32 loadState(IAttributes*) override { return kResultFalse; }

    FUID id;
    int32 references = 1;
};

// A class made for its face: registered under the face's ID only, as
// outside code asks for it. The face is its second base, so that a face
// pointer and the object pointer differ.
class Gizmo : public PersistentComponent {
    FCLASS(Gizmo, PersistentComponent)

public:
    // The component answers the interface's ID as its class ID, the same ID that gizmoByFace is
    // registered under.
    Gizmo() : PersistentComponent(IPersistent::iid) { alive++; }
    ~Gizmo() override { alive--; }

    // Number of Gizmo objects that exist now. Tests compare it with 0 to see that a failed
    // createInstance destroyed the object it had made.
    static inline int alive = 0;
};

FObject* createGizmo() {
    return new Gizmo;
}
MetaClass gizmoByFace(nullptr, &createGizmo, IPersistent::iid.bytes());

std::string hexText(const FUID& id) {
    // 16 bytes give 32 hex digits, plus the terminating zero.
    char text[33];
    id.toHexText(text);
    return text;
}

// The class name of what the factory creates by name ("" for nothing).
std::string createdClass(const char* name) {
    FObject* object = ClassFactory::instance()->createByName(name);
    if (!object)
        return "";
    EXPECT_EQ(1, object->getReferenceCount());
    // The name is copied before the reference is dropped, because the object ends with it.
    std::string className = object->getClassName();
    object->dropReference();
    return className;
}

}  // namespace

TEST(ClassFactory, NameHashIsTheShiftedSumOfSignedBytesModTheBucketCount) {
    struct Case {
        const char* name;
        int32 hash;
    };
    // A left shift of two bits fits these numbers: "ab" gives 97 * 4 + 98 = 486, hence 6. The lone
    // byte E4 gives 8 as 228 and as -28 without its sign, so only the pair shows that bytes are
    // signed: 388 - 28 = 360 gives 0, while 388 + 228 = 616 would give 6.
    const Case cases[] = {
        {"", 0}, {"a", 7}, {"ab", 6}, {"\xE4", 8}, {"a\xE4", 0},
    };
    for (const Case& c : cases) {
        // With neither create function nor parent the key stays out of the registry, so it can be
        // a local that ends with each pass.
        MetaClass key(c.name, nullptr);
        EXPECT_EQ(c.hash, MetaClasses::SorterByName::hash({&key}, 10)) << c.name;
    }
    MetaClass nameless(nullptr, nullptr);
    EXPECT_EQ(0, MetaClasses::SorterByName::hash({&nameless}, 10));
}

TEST(ClassFactory, IDHashIsTheSumOfTheBigEndianWordsModTheBucketCount) {
    struct Case {
        FUID id;
        int32 hash;
    };
    // The first two sums are 10 and 11, hence 0 and 1. The last case fixes the byte order: read
    // the other way round, its first word would be 1 and the hash 1 instead of 6.
    const Case cases[] = {
        {FUID(1, 2, 3, 4), 0},
        {FUID(1, 2, 3, 5), 1},
        {FUID(0xFFFFFFFF, 3, 0, 0), 2},  // the sum wraps at 32 bits
        {FUID(0x01000000, 0, 0, 0), 16777216 % 10},
    };
    for (const Case& c : cases) {
        MetaClass key(nullptr, nullptr, c.id.bytes());
        EXPECT_EQ(c.hash, MetaClasses::SorterByCID::hash({&key}, 10)) << hexText(c.id);
    }
}

TEST(ClassFactory, RegistryRecordsEqualOnlyWithBothRecordsPresent) {
    MetaClass a("Same", nullptr);
    MetaClass b("Same", nullptr);
    // Two different records are equal when their names are. A sorter without a record equals
    // nothing, not even another empty one, so an empty entry cannot match a lookup.
    EXPECT_TRUE((MetaClasses::SorterByName{&a} == MetaClasses::SorterByName{&b}));
    EXPECT_FALSE((MetaClasses::SorterByName{&a} == MetaClasses::SorterByName{}));
    EXPECT_FALSE((MetaClasses::SorterByName{} == MetaClasses::SorterByName{}));
    EXPECT_FALSE((MetaClasses::SorterByCID{} == MetaClasses::SorterByCID{}));
}

TEST(ClassFactory, CreatesByNameTheFirstRecordOfThatName) {
    // Two records carry this name, and the second would create a Widget, so the answer Gadget
    // shows that the first one was used.
    EXPECT_EQ("Gadget", createdClass("Gadget"));
    EXPECT_EQ("Widget", createdClass("Widget"));
    EXPECT_EQ(&gadgetClass, ClassFactory::instance()->findByName("Gadget"));
    EXPECT_EQ("", createdClass("gadget"));
    EXPECT_EQ("", createdClass(""));
    EXPECT_EQ("", createdClass(nullptr));
}

TEST(ClassFactory, ClassRegisteredInAnotherLibraryIsCreatedByName) {
    EXPECT_EQ("RegisteredInLibrary", createdClass("RegisteredInLibrary"));
}

TEST(ClassFactory, CreatesByTheHexTextOfARegisteredClassID) {
    std::string hex = hexText(kGadgetID);
    EXPECT_EQ("Gadget", createdClass(hex.c_str()));
    std::string lower = "11111111222222223333333344444444";
    EXPECT_EQ("Gadget", createdClass(lower.c_str()));
    // Text counts as a class ID only at exactly 32 digits: 31 and 33 digits both create nothing.
    EXPECT_EQ("", createdClass(hex.substr(1).c_str()));
    EXPECT_EQ("", createdClass((hex + "4").c_str()));
    EXPECT_EQ("", createdClass("00000000000000000000000000000000"));
    EXPECT_EQ("", createdClass(hexText(kUnregisteredID).c_str()));

    FObject* byID = ClassFactory::instance()->createByCID(kGadgetID.bytes());
    ASSERT_NE(nullptr, byID);
    EXPECT_STREQ("Gadget", byID->getClassName());
    byID->dropReference();
    EXPECT_EQ(nullptr, ClassFactory::instance()->createByCID(nullptr));
}

TEST(ClassFactory, RecordsWithoutCreateFunctionAreFoundButCreateNothing) {
    ClassFactory* factory = ClassFactory::instance();
    // A parent is enough to get a record registered, so it is found, but without a create function
    // createByName answers null. KeyOnly has neither and is not found at all.
    EXPECT_EQ(&abstractClass, factory->findByName("AbstractThing"));
    EXPECT_EQ("", createdClass("AbstractThing"));
    EXPECT_EQ(nullptr, factory->findByName("KeyOnly"));
}

TEST(ClassFactory, IsDerivedFromFollowsTheParents) {
    // A class counts as derived from itself, since the search starts at the record's own name.
    EXPECT_TRUE(widgetClass.isDerivedFrom("Widget"));
    EXPECT_TRUE(widgetClass.isDerivedFrom("Gadget"));
    EXPECT_FALSE(gadgetClass.isDerivedFrom("Widget"));
    EXPECT_FALSE(widgetClass.isDerivedFrom(nullptr));
}

TEST(ClassFactory, DerivationIsSureOnlyForRootedChainsAndRegisteredNames) {
    const struct {
        const MetaClass* record;
        const char* name;
        MetaClass::Derivation expected;
    } cases[] = {
        {&widgetClass, "Gadget", MetaClass::kDerived},
        {&gadgetClass, "Widget", MetaClass::kNotDerived},
        // A class known only to class-name tests: the records cannot tell.
        {&gadgetClass, "Unrecorded", MetaClass::kUnknown},
        // A chain that does not reach the root cannot tell either.
        {&probeTreeClass, "Widget", MetaClass::kUnknown},
        // An alias answers for the class it makes.
        {&probeTreeAlias, "FProbeTree", MetaClass::kDerived},
    };
    // A name found on the chain settles the question, even if the chain misses the root. A firm no
    // needs both a chain that reaches the root and a name that has a record; otherwise the answer
    // is kUnknown.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.record->derivation(c.name, &gadgetClass))
            << c.record->className << " as " << c.name;
}

TEST(ClassFactory, UnregisteringRemovesTheFirstEntryOfTheNameAndTheID) {
    ClassFactory* factory = ClassFactory::instance();
    factory->unregisterClass(&gadgetClass);
    EXPECT_EQ(&shadowClass, factory->findByName("Gadget"));
    EXPECT_EQ(nullptr, factory->findByCID(kGadgetID.bytes()));
    // The record now queues behind shadowClass, so taking out the first Gadget entry next removes
    // shadowClass. Registering that one again last restores the order the other tests depend on.
    factory->registerClass(&gadgetClass);
    factory->unregisterClass(&shadowClass);
    EXPECT_EQ(&gadgetClass, factory->findByName("Gadget"));
    EXPECT_EQ(&gadgetClass, factory->findByCID(kGadgetID.bytes()));
    factory->registerClass(&shadowClass);
    EXPECT_EQ(&gadgetClass, factory->findByName("Gadget"));
}

TEST(ClassFactory, AliasCreatesTheClassAndBecomesItsPersistentName) {
    EXPECT_STREQ("ProbeTree", probeTreeClass.persistentName);
    EXPECT_EQ("FProbeTree", createdClass("ProbeTree"));
    EXPECT_FALSE(probeTreeAlias.classID.isNonZero());

    ProbeTree tree;
    StringObject receiver;
    ClassFactory* factory = ClassFactory::instance();
    // The flag asks for the persistent name, here the alias; without it the class's own name is
    // given.
    EXPECT_TRUE(factory->getClassIdentifier(&tree, &receiver, true));
    EXPECT_STREQ("ProbeTree", receiver.chars8());
    EXPECT_TRUE(factory->getClassIdentifier(&tree, &receiver, false));
    EXPECT_STREQ("FProbeTree", receiver.chars8());
    EXPECT_EQ(1, tree.getReferenceCount());
}

TEST(ClassFactory, ClassIdentifierFallsBackToThePersistentClassID) {
    ClassFactory* factory = ClassFactory::instance();
    StringObject receiver;

    // An FObject of an unregistered class: its name without the persistent
    // flag, its class ID with it when that ID is registered.
    PersistentComponent known(kGadgetID);
    // The cast picks the base the component is handed over by, since both of its bases lead to the
    // parameter's type.
    EXPECT_TRUE(factory->getClassIdentifier(static_cast<FObject*>(&known), &receiver, true));
    EXPECT_EQ(hexText(kGadgetID), receiver.chars8());
    EXPECT_TRUE(factory->getClassIdentifier(static_cast<FObject*>(&known), &receiver, false));
    EXPECT_STREQ("PersistentComponent", receiver.chars8());
    EXPECT_EQ(1, known.getReferenceCount());

    PersistentComponent unknown(kUnregisteredID);
    EXPECT_FALSE(factory->getClassIdentifier(static_cast<FObject*>(&unknown), &receiver, true));
    // This ID is registered, so only the refusing result of getClassID can make the call fail.
    PersistentComponent refusing(kGadgetID, kResultFalse);
    EXPECT_FALSE(factory->getClassIdentifier(static_cast<FObject*>(&refusing), &receiver, true));

    // Not an FObject: the ID, registered or not when the flag is off.
    BareComponent bare(kUnregisteredID);
    receiver.assignText8("");
    EXPECT_FALSE(factory->getClassIdentifier(&bare, &receiver, true));
    EXPECT_TRUE(factory->getClassIdentifier(&bare, &receiver, false));
    EXPECT_EQ(hexText(kUnregisteredID), receiver.chars8());
    EXPECT_EQ(1, bare.references);

    EXPECT_FALSE(factory->getClassIdentifier(nullptr, &receiver, false));
    EXPECT_FALSE(factory->getClassIdentifier(&bare, nullptr, false));
}

TEST(ClassFactory, CreatesAClassForItsFaceByClassAndInterfaceID) {
    ClassFactory* factory = ClassFactory::instance();
    // The create function answers the object, also under a face's ID.
    FObject* made = factory->createByCID(IPersistent::iid.bytes());
    ASSERT_NE(nullptr, made);
    EXPECT_STREQ("Gizmo", made->getClassName());
    made->dropReference();

    void* face = nullptr;
    ASSERT_EQ(kResultOk, factory->createInstance(IPersistent::iid.bytes(), IPersistent::iid, &face));
    auto* persistent = static_cast<IPersistent*>(face);
    FUID id;
    EXPECT_EQ(kResultOk, persistent->getClassID(id.bytes()));
    EXPECT_EQ(IPersistent::iid, id);
    // unknownToObject adds a reference, so the count is 2: one held by the face and one by the
    // object pointer. Dropping both, one through each pointer, ends the Gizmo.
    FObject* object = FObject::unknownToObject(persistent);
    ASSERT_NE(nullptr, object);
    EXPECT_NE(static_cast<void*>(object), face);
    EXPECT_EQ(2, object->getReferenceCount());
    object->dropReference();
    EXPECT_EQ(0, persistent->dropReference()) << "the face holds the caller's one reference";
    EXPECT_EQ(0, Gizmo::alive);

    IPersistent* typed = factory->createInstance<IPersistent>(IPersistent::iid.bytes());
    ASSERT_NE(nullptr, typed);
    EXPECT_EQ(0, typed->dropReference());

    // A face the class lacks: nothing, and the object made is gone again.
    face = &face;
    // face is first pointed at itself so that it is not null; finding null afterwards shows that
    // the call cleared it.
    EXPECT_EQ(kNoInterface, factory->createInstance(IPersistent::iid.bytes(), IStringResult::iid, &face));
    EXPECT_EQ(nullptr, face);
    EXPECT_EQ(0, Gizmo::alive);
    EXPECT_EQ(nullptr, factory->createInstance<IStringResult>(kGadgetID.bytes()));

    // No class, or no place for the face.
    face = &face;
    EXPECT_EQ(kResultFalse, factory->createInstance(kUnregisteredID.bytes(), IPersistent::iid, &face));
    EXPECT_EQ(nullptr, face);
    EXPECT_EQ(kResultFalse, factory->createInstance(nullptr, IPersistent::iid, &face));
    // With no place to store the interface the call is refused, and the alive count below shows
    // that no object is left over.
    EXPECT_EQ(kInvalidArgument, factory->createInstance(IPersistent::iid.bytes(), IPersistent::iid, nullptr));
    EXPECT_EQ(0, Gizmo::alive);
}
