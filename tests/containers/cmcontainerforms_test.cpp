// The binary and attribute forms of the sorted array, the lists, the queue and
// the stack: each comes back as it was saved, into an instance made by its
// class name, and a cut stream is refused without leaking what was read.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/classfactory.h"
#include "containers/cmdlinkedlist.h"
#include "containers/cmlinkedlist.h"
#include "containers/cmorderedarray.h"
#include "containers/cmqueue.h"
#include "containers/cmstack.h"
#include "containers/iptr.h"
#include "support/countedobject.h"
#include "support/memorystream.h"
#include "support/testarchive.h"
#include "support/testattributes.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef std::vector<int32> Values;

typedef Held<CmContainer> ContainerHolder;

template <class Container>
class ContainerForms : public CountedObjectTest {
protected:
    void SetUp() override {
        CountedObjectTest::SetUp();
        fillOwning(source, {3, 1, 2, 3});
    }
    void TearDown() override {
        source.removeAll();
        CountedObjectTest::TearDown();
    }
    // An empty container of the source's class, made by its name.
    ContainerHolder makeEmpty() {
        FObject* made = ClassFactory::instance()->createByName(Container::kClassName);
        EXPECT_NE(nullptr, made);
        EXPECT_TRUE(made && made->isExactClass(Container::kClassName));
        return ContainerHolder(static_cast<CmContainer*>(made));
    }
    bool save() {
        TestArchive writer(stream, FArchive::kWriting);
        bool saved = source.save(writer);
        stream.rewind();
        return saved;
    }
    bool load(CmContainer& target) {
        stream.rewind();
        TestArchive reader(stream, FArchive::kReading);
        return target.load(reader);
    }

    Container source;
    MemoryStream stream;
};

typedef ::testing::Types<CmOrderedArray, CmLinkedList, CmQueue, CmStack, CmDLinkedList>
    ContainerTypes;
TYPED_TEST_SUITE(ContainerForms, ContainerTypes);

}  // namespace

TYPED_TEST(ContainerForms, BinaryFormComesBackInANewInstance) {
    ASSERT_TRUE(this->save());
    ContainerHolder loaded = this->makeEmpty();
    EXPECT_TRUE(this->load(*loaded));
    EXPECT_EQ(CmContainer::kOwns, loaded->getOwnership());
    EXPECT_EQ(valuesOf(this->source), valuesOf(*loaded));
    EXPECT_NE(this->source.at(0), loaded->at(0));
    EXPECT_EQ(1, loaded->at(0)->getReferenceCount());
}

TYPED_TEST(ContainerForms, AttributeFormComesBackInANewInstance) {
    TestAttributes attributes;
    ASSERT_TRUE(this->source.saveAttributes(attributes));
    ContainerHolder loaded = this->makeEmpty();
    EXPECT_TRUE(loaded->loadAttributes(attributes));
    EXPECT_EQ(CmContainer::kOwns, loaded->getOwnership());
    EXPECT_EQ(valuesOf(this->source), valuesOf(*loaded));
}

TYPED_TEST(ContainerForms, CutStreamIsRefusedWithoutLeaking) {
    ASSERT_TRUE(this->save());
    const std::vector<uint8> whole = this->stream.bytes();
    // Every cut inside the element records; the fixture checks that each
    // object read was released with the container.
    for (size_t length = 7; length < whole.size(); length++) {
        this->stream.memory.bytes.assign(whole.begin(), whole.begin() + length);
        ContainerHolder loaded = this->makeEmpty();
        EXPECT_FALSE(this->load(*loaded)) << length << " bytes";
        EXPECT_LT(loaded->getCount(), this->source.getCount());
    }
}
