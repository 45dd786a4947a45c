#include "devices/pportregistry.h"

#include <atomic>

using namespace Kestrovan;

MetaClass PPortRegistry::metaClass("PPortRegistry", nullptr, nullptr, &CmObject::metaClass);

namespace {

std::atomic<PPortRegistry*> registry{nullptr};

}  // namespace

PPortRegistry* PPortRegistry::peekInstance() {
    return registry.load();
}

PPortRegistry::PPortRegistry() {
    registry.store(this);
}

PPortRegistry::~PPortRegistry() {
    PPortRegistry* self = this;
    registry.compare_exchange_strong(self, nullptr);
}

void PPortRegistry::notifyChange(PPort*, int32) {}
