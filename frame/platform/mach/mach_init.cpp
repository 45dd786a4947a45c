/*
 * Answers getpid and gettid directly, with no table or cached value.
 */
#include <sys/types.h>
#include <unistd.h>

#include "mach/mach_types.h"

task_t mach_task_self() {
    return static_cast<task_t>(getpid());
}

thread_act_t mach_thread_self() {
    return static_cast<thread_act_t>(gettid());
}
