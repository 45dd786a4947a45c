// The host services components create through the class registry by an
// interface's ID: list, dynamic-library loader, comparer, allocator and the
// value update queue.
#include "frame/mac/plugin/hostservices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/classfactory.h"
#include "base/icomparer.h"
#include "base/idynamiclibrary.h"
#include "base/ilist.h"
#include "base/imemoryallocator.h"
#include "base/iupdatehandler.h"
#include "base/updatehandler.h"
#include "components/fscriptbinding.h"
#include "containers/cmobject.h"
#include "containers/cmvariant.h"
#include "frame/mac/plugin/fmemoryallocatorimp.h"
#include "frame/mac/plugin/uhostlist.h"
#include "storage/fpath.h"
#include "support/heapinuse.h"
#include "support/testscripting.h"

using namespace Kestrovan;

namespace {

// What the registry makes for an interface ID, asked for that interface;
// the registry's own reference is handed over.
template <class I>
I* createService() {
    FObject* made = ClassFactory::instance()->createByCID(I::iid.bytes());
    if (!made)
        return nullptr;
    // The query takes its own reference before the creation reference is dropped. In the reverse
    // order a fresh object would be destroyed before it could be asked. If the interface is
    // refused, the drop still cleans up and the result is null.
    I* service = queryInterface<I>(made);
    made->dropReference();
    return service;
}

// A shared object that is no CmObject.
class PlainUnknown : public FUnknown {
public:
    // Answers to nothing but FUnknown, so services that look for a CmObject behind an interface
    // have to cope with a refusal.
    int32 getInterface(const FUID& iid, void** obj) override {
        if (iid == FUnknown::iid) {
            addReference();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    int32 addReference() override { return ++count; }
    // Only counts and never deletes, because the tests create these objects on the stack.
    int32 dropReference() override { return --count; }
    int32 count = 1;
};

TEST(HostListTest, ListsHoldAReferencePerElement) {
    IList* first = createService<IList>();
    IList* second = createService<IList>();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(static_cast<void*>(first), static_cast<void*>(second));

    auto* element = new CmObject;
    first->add(element);
    first->add(element);
    // Null is ignored and leaves no empty place in the list.
    first->add(nullptr);
    EXPECT_EQ(first->getCount(), 2);
    EXPECT_EQ(second->getCount(), 0);
    // One reference is the test's and two belong to the list, since the same element was added
    // twice.
    EXPECT_EQ(element->getReferenceCount(), 3);
    // Positions outside 0 to count - 1 give null, below as well as above.
    EXPECT_EQ(first->at(-1), nullptr);
    EXPECT_EQ(first->at(2), nullptr);
    EXPECT_EQ(first->at(1), static_cast<FUnknown*>(element));

    PlainUnknown absent;
    first->remove(&absent);
    first->remove(nullptr);
    EXPECT_EQ(first->getCount(), 2);
    // Removes a single occurrence: of the two entries one stays, and the element's count goes from
    // 3 to 2.
    first->remove(element);
    EXPECT_EQ(first->getCount(), 1);
    EXPECT_EQ(element->getReferenceCount(), 2);

    // A copy of a list, and a clone, take references of their own.
    auto* copy = new UHostList(first);
    EXPECT_EQ(copy->getCount(), 1);
    CmObject* clone = copy->clone();
    // The test, the first list, its copy and the clone hold one reference each.
    EXPECT_EQ(element->getReferenceCount(), 4);
    EXPECT_TRUE(clone->isOfClass("UHostList", false));
    clone->dropReference();
    copy->dropReference();
    first->dropReference();
    second->dropReference();
    // With the lists gone, only the test's own reference is left.
    EXPECT_EQ(element->getReferenceCount(), 1);
    element->dropReference();
}

TEST(HostListTest, CreatableByNameAsCmObject) {
    FObject* made = ClassFactory::instance()->createByName("UHostList");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getClassName(), "UHostList");
    EXPECT_TRUE(made->isOfClass("CmObject", true));
    EXPECT_TRUE(made->isOfClass("FObject", true));
    // Compares addresses, so it has to be the very meta class of UHostList and not just one of the
    // same name.
    EXPECT_EQ(static_cast<CmObject*>(made)->getMetaClass(), &UHostList::metaClass);
    made->dropReference();
}

TEST(DynamicLibraryTest, LoadsOnceAndFindsFunctions) {
    IDynamicLibrary* library = createService<IDynamicLibrary>();
    ASSERT_NE(library, nullptr);
    // Before a load there is no handle, and looking up a function gives null.
    EXPECT_EQ(library->getNativeHandle(), nullptr);
    EXPECT_EQ(library->findFunction("GetPluginFactory"), nullptr);

    // The macro has to expand to a string literal, as the path is joined to it at compile time.
    auto* missing = new FPath(String(TEST_COMPONENT_PLUGINS "/nosuchfactory"), FPath::kFile);
    EXPECT_EQ(library->load(missing), IDynamicLibrary::kNotLoaded);
    // A null path is answered like a file that is not there. Neither failure spoils the object,
    // which goes on to load a real plug-in below.
    EXPECT_EQ(library->load(nullptr), IDynamicLibrary::kNotLoaded);
    missing->dropReference();

    // The extension is added to a name without one.
    auto* plugin = new FPath(String(TEST_COMPONENT_PLUGINS "/widefactory"), FPath::kFile);
    EXPECT_EQ(library->load(plugin), IDynamicLibrary::kLoaded);
    EXPECT_NE(library->getNativeHandle(), nullptr);
    EXPECT_NE(library->findFunction("GetPluginFactory"), nullptr);
    EXPECT_EQ(library->findFunction("noSuchFunction"), nullptr);
    // A second load on the same object is told apart from the first, so a caller can see that
    // nothing new was loaded.
    EXPECT_EQ(library->load(plugin), IDynamicLibrary::kAlreadyLoaded);
    plugin->dropReference();
    library->dropReference();
}

TEST(DynamicLibraryTest, RefusesAPathLongerThanTheBuffer) {
    IDynamicLibrary* library = createService<IDynamicLibrary>();
    ASSERT_NE(library, nullptr);
    // The path has 3001 characters with its slash. It has to be refused as a whole, not cut to a
    // shorter name.
    std::string longName = "/" + std::string(3000, 'a');
    auto* path = new FPath(String(longName.c_str()), FPath::kFile);
    EXPECT_EQ(library->load(path), IDynamicLibrary::kNotLoaded);
    path->dropReference();
    library->dropReference();
}

TEST(ComparerTest, SameAndCompare) {
    IComparer* comparer = createService<IComparer>();
    ASSERT_NE(comparer, nullptr);
    // Two requests give the same address: the comparer is shared, unlike the lists, which are made
    // anew for each request.
    EXPECT_EQ(static_cast<void*>(comparer), static_cast<void*>(createService<IComparer>()));

    auto* a = new CmObject;
    auto* b = new CmObject;
    PlainUnknown plain;
    // The answer is 0 for the same object and 1 for different ones, so it must not be read as a
    // boolean.
    EXPECT_EQ(comparer->isSame(a, a), 0);
    EXPECT_EQ(comparer->isSame(a, b), 1);
    EXPECT_EQ(comparer->isSame(nullptr, nullptr), 0);
    EXPECT_EQ(comparer->isSame(&plain, &plain), 0);
    EXPECT_EQ(comparer->isSame(&plain, a), 1);
    EXPECT_EQ(comparer->isSame(a, nullptr), 1);

    // The 7 is a marker that shows whether compare has written its result. The return value only
    // says whether a comparison took place; the order itself goes to the result.
    int32 result = 7;
    EXPECT_EQ(comparer->compare(a, a, &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(comparer->compare(a, b, &result), 0);
    EXPECT_EQ(result, a->compare(b));
    EXPECT_NE(result, 0);
    result = 7;
    // One side is no CmObject, so there is nothing to compare: the answer is 2 and the result
    // keeps its 7. A missing result pointer is answered the same way.
    EXPECT_EQ(comparer->compare(a, &plain, &result), 2);
    EXPECT_EQ(comparer->compare(a, b, nullptr), 2);
    EXPECT_EQ(result, 7);

    // Every reference taken for a test is given back.
    EXPECT_EQ(a->getReferenceCount(), 1);
    EXPECT_EQ(b->getReferenceCount(), 1);
    EXPECT_EQ(plain.count, 1);
    a->dropReference();
    b->dropReference();
}

TEST(MemoryAllocatorTest, OneSharedAllocatorOfMallocBlocks) {
    IMemoryAllocator* allocator = createService<IMemoryAllocator>();
    ASSERT_NE(allocator, nullptr);
    EXPECT_EQ(static_cast<void*>(allocator), static_cast<void*>(createService<IMemoryAllocator>()));
    // The count answers 1 however often it is dropped, so giving back a reference cannot end the
    // shared allocator, which is used further on.
    EXPECT_EQ(allocator->dropReference(), 1);
    EXPECT_EQ(allocator->dropReference(), 1);

    auto* block = static_cast<char*>(allocator->allocate(16));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "sixteen bytes ok", 16);
    block = static_cast<char*>(allocator->reallocate(block, 4096));
    ASSERT_NE(block, nullptr);
    // Growing from 16 to 4096 bytes may move the block but has to keep its contents.
    EXPECT_EQ(std::memcmp(block, "sixteen bytes ok", 16), 0);
    // A size of 0 still gives a block, where a plain realloc may free it and return null. The
    // caller therefore owns it and has to free it.
    block = static_cast<char*>(allocator->reallocate(block, 0));
    ASSERT_NE(block, nullptr);
    allocator->free(block);
    allocator->free(nullptr);
}

TEST(MemoryAllocatorTest, ScriptBindingReachesTheHostAllocatorThroughItsRegistration) {
    // Both sides are turned into the interface before the addresses are compared, because a base
    // class may sit at a different address from the whole object.
    EXPECT_EQ(static_cast<void*>(hostMemoryAllocator()),
              static_cast<void*>(static_cast<IMemoryAllocator*>(&FMemoryAllocatorImp::shared())));
}

// Text a script engine allocated from the host's allocator and flagged as
// its own is copied into the result and then given back to that allocator.
TEST(MemoryAllocatorTest, EngineTextOfAScriptResultIsFreedByTheHostAllocator) {
    auto* runtime = new KestrovanTest::TestScriptRuntime;
    auto* context = new FScriptContext(runtime);
    auto* script = new FScript(context->run("x", -1, "main"), context);
    context->dropReference();  // the script keeps it

    IMemoryAllocator* allocator = createService<IMemoryAllocator>();
    ASSERT_NE(allocator, nullptr);
    // Large enough to stand out of anything else the heap does meanwhile.
    const size_t length = size_t(2) << 20;
    // Measured before the texts exist. The wide text takes 2097152 characters of two bytes, about
    // 4 MiB, and the narrow one about 2 MiB.
    const size_t before = KestrovanTest::heapBytesInUse();
    auto* text = static_cast<char16*>(allocator->allocate(uint32((length + 1) * sizeof(char16))));
    ASSERT_NE(text, nullptr);
    for (size_t i = 0; i < length; i++) text[i] = char16(u'a' + i % 26);
    text[length] = 0;
    // Shows that the measurement notices such a block. Without this, the check for freed memory at
    // the end of the loop could pass without meaning anything.
    ASSERT_GE(KestrovanTest::heapBytesInUse(), before + length * sizeof(char16));

    // The wide text comes first because its block is already allocated. The narrow one is
    // allocated in its own turn, when the wide one should be gone, so the first measurement serves
    // both.
    for (uint16 kind : {VariantValue::kString16, VariantValue::kString8}) {
        SCOPED_TRACE(kind);
        if (kind == VariantValue::kString8) {
            auto* narrow = static_cast<char*>(allocator->allocate(uint32(length + 1)));
            ASSERT_NE(narrow, nullptr);
            std::memset(narrow, 'n', length);
            narrow[length] = 0;
            runtime->value.string8 = narrow;
        } else {
            runtime->value.string16 = text;
        }
        // The ownership flag shares one word with the kind. It must not show up in the result,
        // whose kind is compared without it.
        runtime->value.type = uint16(kind | kScriptEngineAllocated);
        {
            // The result has a scope of its own, so that its copy of the text is destroyed before
            // the heap is measured.
            CmVariant result;
            ASSERT_TRUE(script->execute(&result));
            ASSERT_EQ(result.kind(),
                      kind == VariantValue::kString16 ? CmVariant::kString16 : CmVariant::kString8);
            if (kind == VariantValue::kString16)
                EXPECT_EQ(std::u16string(result.value.string16).substr(0, 3), u"abc");
            else
                EXPECT_EQ(std::string(result.value.string8).substr(0, 3), "nnn");
        }
        // The runtime still holds the pointer to a text that has been freed, so its value is
        // marked empty before the next turn.
        runtime->value.type = VariantValue::kEmpty;
        // The engine's block and the result's copy are both gone.
        EXPECT_LT(KestrovanTest::heapBytesInUse(), before + length / 2);
    }
    script->dropReference();
}

TEST(UpdateQueueTest, AnswersTheValueUpdateQueue) {
    IUpdateHandler* queue = createService<IUpdateHandler>();
    ASSERT_NE(queue, nullptr);
    // The registry hands out the existing update handler and not a new one, so updates queued
    // through either way meet in one place.
    EXPECT_EQ(static_cast<void*>(queue),
              static_cast<void*>(static_cast<IUpdateHandler*>(UpdateHandler::instance(false))));
    queue->dropReference();
}

}  // namespace
