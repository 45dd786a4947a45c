// A preference reaches the application's preference manager through the slot
// the preferences library fills; without it the preference is released.
#include "edit/commands/gpreference.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Kestrovan;

namespace {

// Both tests call GPreference::addToManager with a preference whose destructor counts into an int
// of the test, so a release shows as gone reaching 1. The adder slot is static and shared by the
// whole process, so each test saves it, installs its own value and puts the saved one back at the
// end.
struct CountedPreference : GPreference {
    explicit CountedPreference(int* gone) : GPreference(u"Counted"), gone(gone) {}
    ~CountedPreference() override { ++*gone; }
    int* gone;
};

// The lambda in the slot captures nothing, so it hands the sort key to the test through this
// function-local static.
struct AddedPreferences {
    static std::vector<const char*>& sortKeys() {
        static std::vector<const char*> keys;
        return keys;
    }
};

TEST(GPreferenceManagerSlot, WithoutAManagerThePreferenceIsReleasedAndRefused) {
    GPreference::ManagerAdder saved = GPreference::managerAdder;
    GPreference::managerAdder = nullptr;
    int gone = 0;
    EXPECT_FALSE(GPreference::addToManager(new CountedPreference(&gone), nullptr));
    EXPECT_EQ(gone, 1);
    // A null preference is refused as well, with nothing to release.
    EXPECT_FALSE(GPreference::addToManager(nullptr, nullptr));
    GPreference::managerAdder = saved;
}

TEST(GPreferenceManagerSlot, TheFilledSlotTakesThePreferenceWithItsPathAndSortKey) {
    GPreference::ManagerAdder saved = GPreference::managerAdder;
    GPreference::managerAdder = [](GPreference* preference, const char16* const* path,
                                   const char* sortKey) {
        EXPECT_EQ(std::u16string(path[0]), u"Editing");
        AddedPreferences::sortKeys().push_back(sortKey);
        preference->dropReference();  // the manager's reference
        return true;
    };
    const char16* path[] = {u"Editing", nullptr};
    int gone = 0;
    EXPECT_TRUE(GPreference::addToManager(new CountedPreference(&gone), path, "b"));
    // The 1 comes from the lambda dropping the last reference, so the caller has nothing left to
    // release once the slot took the preference.
    EXPECT_EQ(gone, 1);
    ASSERT_EQ(AddedPreferences::sortKeys().size(), 1u);
    EXPECT_STREQ(AddedPreferences::sortKeys()[0], "b");
    GPreference::managerAdder = saved;
}

}  // namespace
