// Atomic arithmetic with a full memory barrier, on std::atomic_ref.
#pragma once

#include <atomic>
#include <cstdint>

// Adds amount to *value with a full barrier; answers the new value.
inline int32_t OSAtomicAdd32Barrier(int32_t amount, volatile int32_t* value) {
    std::atomic_ref<int32_t> ref(*const_cast<int32_t*>(value));
    return ref.fetch_add(amount, std::memory_order_seq_cst) + amount;
}

inline int32_t OSAtomicIncrement32Barrier(volatile int32_t* value) {
    return OSAtomicAdd32Barrier(1, value);
}

inline int32_t OSAtomicDecrement32Barrier(volatile int32_t* value) {
    return OSAtomicAdd32Barrier(-1, value);
}
