#include "base/fslotregistry.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace Kestrovan {

namespace {

// Both constant-initialised: a record may enter the list from the static
// initialiser of any library, before this library's own initialisers ran.
constinit FSlot* gFirstSlot = nullptr;
constinit std::mutex gSlotLock;

}  // namespace

void FSlot::enter() {
    std::lock_guard<std::mutex> guard(gSlotLock);
    next = gFirstSlot;
    gFirstSlot = this;
}

FSlot::~FSlot() {
    std::lock_guard<std::mutex> guard(gSlotLock);
    for (FSlot** link = &gFirstSlot; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
}

std::vector<const FSlot*> FSlot::list() {
    std::vector<const FSlot*> slots;
    {
        std::lock_guard<std::mutex> guard(gSlotLock);
        std::unordered_set<const void*> seen;
        // The list runs from the last record entered to the first.
        std::vector<const FSlot*> entered;
        for (const FSlot* slot = gFirstSlot; slot; slot = slot->next) entered.push_back(slot);
        for (auto at = entered.rbegin(); at != entered.rend(); ++at)
            if (seen.insert((*at)->address).second)
                slots.push_back(*at);
    }
    std::stable_sort(slots.begin(), slots.end(), [](const FSlot* a, const FSlot* b) {
        return std::strcmp(a->name, b->name) < 0;
    });
    return slots;
}

}  // namespace Kestrovan
