/*
 * Stores one affinity tag per thread number in a map behind a mutex; thread_policy_set writes it
 * and thread_policy_get reads it back, and no system call is made.
 */
#include "mach/thread_policy.h"

#include <mutex>
#include <unordered_map>

namespace {

// The affinity tags set, by thread. Never destroyed: threads may set tags
// while static objects are torn down at exit.
struct AffinityTags {
    std::mutex mutex;
    std::unordered_map<thread_act_t, integer_t> tags;
};

AffinityTags& affinityTags() {
    static AffinityTags* instance = new AffinityTags;
    return *instance;
}

}  // namespace

kern_return_t thread_policy_set(thread_act_t thread, thread_policy_flavor_t flavor,
                                thread_policy_t policy_info, mach_msg_type_number_t count) {
    // The count is a minimum: a larger one is accepted, but only the first integer is read.
    if (thread == MACH_PORT_NULL || flavor != THREAD_AFFINITY_POLICY || !policy_info ||
        count < THREAD_AFFINITY_POLICY_COUNT)
        return KERN_INVALID_ARGUMENT;
    AffinityTags& all = affinityTags();
    std::lock_guard<std::mutex> guard(all.mutex);
    all.tags[thread] = policy_info[0];
    return KERN_SUCCESS;
}

kern_return_t thread_policy_get(thread_act_t thread, thread_policy_flavor_t flavor,
                                thread_policy_t policy_info, mach_msg_type_number_t* count,
                                boolean_t* get_default) {
    if (thread == MACH_PORT_NULL || flavor != THREAD_AFFINITY_POLICY || !policy_info || !count ||
        *count < THREAD_AFFINITY_POLICY_COUNT || !get_default)
        return KERN_INVALID_ARGUMENT;
    AffinityTags& all = affinityTags();
    std::lock_guard<std::mutex> guard(all.mutex);
    // The default is given when the caller asks for it or the thread has no entry. With tag 5
    // stored, false on entry gives 5 and true gives 0; a stored 0 still counts as set.
    auto found = all.tags.find(thread);
    *get_default = *get_default || found == all.tags.end();
    // An end iterator has made *get_default true by now, so found is read only when it points to
    // an entry.
    policy_info[0] = *get_default ? THREAD_AFFINITY_TAG_NULL : found->second;
    *count = THREAD_AFFINITY_POLICY_COUNT;
    return KERN_SUCCESS;
}
