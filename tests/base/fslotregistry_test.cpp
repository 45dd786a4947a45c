// The slot records: one per slot address in the process, ordered by name,
// reading the slot's value when asked, gone with their library.
#include "base/fslotregistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "registration/registeredslot.h"

using Kestrovan::FSlot;

namespace {

// The polymorphic type behind the object-pointer slot tested below, the counterpart of the plain
// function pointer.
struct Face {
    virtual ~Face() = default;
};

// The records of the slot's address.
int recordsOf(const void* address) {
    // Counts instead of stopping at the first hit, so a second record of one address shows as 2
    // and a record that went as 0.
    int count = 0;
    for (const FSlot* slot : FSlot::list()) count += slot->getAddress() == address ? 1 : 0;
    return count;
}

TEST(FSlot, ASlotInAHeaderOfTwoLibrariesIsListedOnceAndReadsTheLibrarysFill) {
    EXPECT_EQ(recordsOf(&RegistrationTest::registeredSlot), 1);
    const FSlot* found = nullptr;
    for (const FSlot* slot : FSlot::list())
        if (slot->getAddress() == &RegistrationTest::registeredSlot)
            found = slot;
    // Ends the test here when no record matched, because the lines below read through the pointer.
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->getName(), "RegistrationTest::registeredSlot");
    EXPECT_STREQ(found->getLibrary(), "kestrovan_test_registration");
    EXPECT_TRUE(found->isRequired());
    EXPECT_TRUE(found->isFilled()) << "filled by the library's static initialiser";
    EXPECT_EQ(RegistrationTest::registeredSlot(), 7);
}

TEST(FSlot, ReadsTheSlotAsItIsNowForFunctionsAndFaces) {
    static void (*function)(int) = nullptr;
    static Face* face = nullptr;
    FSlot functionSlot(&function, "Test::function", "kestrovan_base",
                       FSlot::optional("only for the test"));
    FSlot faceSlot(&face, "Test::face", "kestrovan_base", FSlot::filledBy("kestrovan_base"));
    EXPECT_FALSE(functionSlot.isFilled());
    EXPECT_FALSE(faceSlot.isFilled());
    EXPECT_FALSE(functionSlot.isRequired());
    EXPECT_STREQ(functionSlot.getNote(), "only for the test");
    EXPECT_STREQ(faceSlot.getNote(), "kestrovan_base");
    // The slots are set directly, without telling the records, so isFilled can turn true only by
    // reading through the stored address at the time of the call.
    function = [](int) {};
    Face filled;
    face = &filled;
    EXPECT_TRUE(functionSlot.isFilled());
    EXPECT_TRUE(faceSlot.isFilled());
    face = nullptr;
    EXPECT_FALSE(faceSlot.isFilled());
}

TEST(FSlot, ListsEachAddressOnceByNameAndForgetsRecordsThatWent) {
    static int* shared = nullptr;
    {
        FSlot first(&shared, "Test::b", "first", FSlot::filledBy("x"));
        FSlot second(&shared, "Test::b", "second", FSlot::filledBy("x"));
        static int* other = nullptr;
        // Made last but named first: the joined names come out as Test::a then Test::b, which
        // creation order would not give. A second record listed for the shared address would
        // append Test::b again.
        FSlot earlier(&other, "Test::a", "kestrovan_base", FSlot::filledBy("x"));
        EXPECT_EQ(recordsOf(&shared), 1);
        std::string names;
        const FSlot* kept = nullptr;
        for (const FSlot* slot : FSlot::list()) {
            if (std::strncmp(slot->getName(), "Test::", 6) == 0)
                names += slot->getName();
            if (slot->getAddress() == &shared)
                kept = slot;
        }
        EXPECT_EQ(names, "Test::aTest::b");
        ASSERT_NE(kept, nullptr);
        EXPECT_STREQ(kept->getLibrary(), "first") << "the first record of an address stays";
    }
    // The three records went out of scope at the brace above while the static slot lives on, so an
    // entry found now would point to a destroyed record.
    EXPECT_EQ(recordsOf(&shared), 0);
    for (const FSlot* slot : FSlot::list()) EXPECT_STRNE(slot->getName(), "Test::a");
}

}  // namespace
