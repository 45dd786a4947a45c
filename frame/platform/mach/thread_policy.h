// Scheduling policies of kernel threads. Only the affinity policy exists
// here, and its tag is only stored: Linux has no affinity sets of that kind,
// and the scheduler spreads the threads as it sees fit.
#pragma once

#include "mach/mach_types.h"

typedef natural_t thread_policy_flavor_t;
typedef integer_t* thread_policy_t;

constexpr thread_policy_flavor_t THREAD_AFFINITY_POLICY = 4;

struct thread_affinity_policy_data_t {
    integer_t affinity_tag;
};
typedef thread_affinity_policy_data_t* thread_affinity_policy_t;

constexpr mach_msg_type_number_t THREAD_AFFINITY_POLICY_COUNT = 1;
constexpr integer_t THREAD_AFFINITY_TAG_NULL = 0;

// Sets a policy of the thread; count is the number of integers at policy_info.
kern_return_t thread_policy_set(thread_act_t thread, thread_policy_flavor_t flavor,
                                thread_policy_t policy_info, mach_msg_type_number_t count);
// Reads a policy of the thread, or its default when *get_default is true on
// entry. On return *get_default tells whether the default was given (the
// affinity tag is then THREAD_AFFINITY_TAG_NULL).
kern_return_t thread_policy_get(thread_act_t thread, thread_policy_flavor_t flavor,
                                thread_policy_t policy_info, mach_msg_type_number_t* count,
                                boolean_t* get_default);
