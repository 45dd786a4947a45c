/*
 * Sets and reads affinity tags of threads through their Mach ports, checking both the values and
 * the refusals. The first test tags its own thread, then reads that tag and the one of a second
 * thread back through a helper. The second test passes one bad argument at a time and expects an
 * error code for each.
 */
#include "mach/thread_policy.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The affinity tag of a thread and whether it is the default.
std::pair<integer_t, boolean_t> affinityOf(thread_act_t thread) {
    // Starts at -1, which neither expected tag equals, so a read that writes nothing cannot pass.
    thread_affinity_policy_data_t policy{-1};
    mach_msg_type_number_t count = THREAD_AFFINITY_POLICY_COUNT;
    // False on entry asks for the thread's current policy; the call then overwrites it with
    // whether that is the default.
    boolean_t isDefault = false;
    EXPECT_EQ(KERN_SUCCESS, thread_policy_get(thread, THREAD_AFFINITY_POLICY, &policy.affinity_tag,
                                              &count, &isDefault));
    return {policy.affinity_tag, isDefault};
}

}  // namespace

TEST(ThreadPolicy, AffinityTagsAreStoredPerThread) {
    thread_act_t other = 0;
    // The thread has ended by the time its tag is read; the join also makes its write to other
    // visible here.
    std::thread([&] { other = mach_thread_self(); }).join();
    thread_act_t self = mach_thread_self();
    ASSERT_NE(self, other);

    thread_affinity_policy_data_t policy{5};
    EXPECT_EQ(KERN_SUCCESS, thread_policy_set(self, THREAD_AFFINITY_POLICY, &policy.affinity_tag,
                                              THREAD_AFFINITY_POLICY_COUNT));
    EXPECT_EQ(std::make_pair(5, 0), affinityOf(self));
    EXPECT_EQ(std::make_pair(THREAD_AFFINITY_TAG_NULL, 1), affinityOf(other));

    // Asking for the default gives it, whatever was set.
    thread_affinity_policy_data_t read{-1};
    mach_msg_type_number_t count = THREAD_AFFINITY_POLICY_COUNT;
    boolean_t isDefault = true;
    EXPECT_EQ(KERN_SUCCESS, thread_policy_get(self, THREAD_AFFINITY_POLICY, &read.affinity_tag,
                                              &count, &isDefault));
    EXPECT_EQ(THREAD_AFFINITY_TAG_NULL, read.affinity_tag);
}

TEST(ThreadPolicy, RefusesOtherFlavoursAndBadArguments) {
    thread_act_t self = mach_thread_self();
    integer_t tag = 3;
    EXPECT_EQ(KERN_INVALID_ARGUMENT, thread_policy_set(self, 1, &tag, 1));
    EXPECT_EQ(KERN_INVALID_ARGUMENT,
              thread_policy_set(MACH_PORT_NULL, THREAD_AFFINITY_POLICY, &tag, 1));
    EXPECT_EQ(KERN_INVALID_ARGUMENT, thread_policy_set(self, THREAD_AFFINITY_POLICY, nullptr, 1));
    EXPECT_EQ(KERN_INVALID_ARGUMENT, thread_policy_set(self, THREAD_AFFINITY_POLICY, &tag, 0));
    // A count of 0 leaves no room for the tag, so the read must fail and leave tag at 3.
    mach_msg_type_number_t count = 0;
    boolean_t isDefault = false;
    EXPECT_EQ(KERN_INVALID_ARGUMENT,
              thread_policy_get(self, THREAD_AFFINITY_POLICY, &tag, &count, &isDefault));
    EXPECT_EQ(3, tag);
}
