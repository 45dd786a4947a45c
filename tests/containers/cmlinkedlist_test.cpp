#include "containers/cmlinkedlist.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/classfactory.h"
#include "support/countedobject.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef std::vector<int32> Values;

class CmLinkedListTest : public CountedObjectTest {
protected:
    void SetUp() override {
        CountedObjectTest::SetUp();
        fillOwning(list, {1, 2, 3, 4});
    }
    void TearDown() override {
        list.removeAll();
        CountedObjectTest::TearDown();
    }
    CmLinkedList list;
};

}  // namespace

TEST_F(CmLinkedListTest, RemovingHeadInnerAndTailKeepsTheChain) {
    EXPECT_TRUE(list.remove(list.at(3)));
    EXPECT_TRUE(list.add(new CountedObject(5)));
    EXPECT_TRUE(list.removeAt(0));
    EXPECT_TRUE(list.removeElement(list.at(1)));
    EXPECT_EQ((Values{2, 5}), valuesOf(list));
    EXPECT_EQ((Values{5, 2}), valuesBackwardOf(list));
    EXPECT_EQ(2, list.getCount());
    EXPECT_EQ(2, list.getSize());
    EXPECT_FALSE(list.removeAt(2));
    EXPECT_FALSE(list.remove(nullptr));
    CountedObject absent(2);
    EXPECT_FALSE(list.remove(&absent));
}

TEST_F(CmLinkedListTest, PreviousFromTheHeadEndsTheWalk) {
    std::unique_ptr<CmIterator> iterator(list.newIterator());
    EXPECT_EQ(1, valueOf(iterator->previous()));
    EXPECT_TRUE(iterator->done());
    iterator->last();
    EXPECT_EQ(4, valueOf(iterator->current()));
    EXPECT_TRUE(list.removeAtIterator(iterator.get()));
    iterator->first();
    EXPECT_FALSE(iterator->done());
    EXPECT_EQ((Values{1, 2, 3}), valuesOf(list));
}

TEST_F(CmLinkedListTest, SearchesAskTheElements) {
    CountedObject three(3), nine(9);
    EXPECT_EQ(list.at(2), list.findEqual(&three));
    EXPECT_EQ(nullptr, list.findEqual(&nine));
    EXPECT_TRUE(list.containsEqual(&three));
    EXPECT_EQ(1, list.countEqual(&three));
    EXPECT_TRUE(list.containsIdentical(list.at(0)));
    EXPECT_FALSE(list.containsIdentical(&three));
    EXPECT_EQ(nullptr, list.at(4));
}

TEST_F(CmLinkedListTest, ClonesAndAssignmentsCopyInTheSourcesMode) {
    CmLinkedList* copy = list.clone();
    EXPECT_EQ((Values{1, 2, 3, 4}), valuesOf(*copy));
    EXPECT_NE(list.at(0), copy->at(0));
    CmLinkedList assigned;
    assigned = *copy;
    copy->dropReference();
    EXPECT_EQ((Values{1, 2, 3, 4}), valuesOf(assigned));
}

TEST(CmLinkedList, IsCreatedByName) {
    FObject* made = ClassFactory::instance()->createByName("CmLinkedList");
    ASSERT_NE(nullptr, made);
    EXPECT_TRUE(made->isOfClass("CmContainer", true));
    EXPECT_EQ(0, static_cast<CmLinkedList*>(made)->getCount());
    made->dropReference();
}
