/*
 * Guards the host against unterminated texts in records a module filled, and offers one shared
 * context that passes interface queries on to registered objects. The terminateRecord overloads
 * write a zero into the last element of each text field. The context asks its objects in the order
 * they were added, under the same lock that addObject takes.
 */
#include "components/imodulefactory.h"

namespace Kestrovan {

namespace {

template <size_t N>
void terminate(char (&text)[N]) {
    // A text that fills the field loses its last character: 64 characters in vendor become 63 and
    // a zero.
    text[N - 1] = 0;
}
template <size_t N>
void terminate(char16 (&text)[N]) {
    text[N - 1] = 0;
}

}  // namespace

void terminateRecord(ModuleFactoryRecord& record) {
    terminate(record.vendor);
    terminate(record.url);
    terminate(record.email);
}

void terminateRecord(ModuleClassRecordEx& record) {
    terminate(record.basic.category);
    terminate(record.basic.name);
    terminate(record.subCategories);
    terminate(record.vendor);
    terminate(record.version);
    terminate(record.sdkVersion);
}

void terminateRecord(ModuleClassRecordWide& record) {
    terminate(record.category);
    terminate(record.name);
    terminate(record.subCategories);
    terminate(record.vendor);
    terminate(record.version);
    terminate(record.sdkVersion);
}

FStandardPluginContext* FStandardPluginContext::instance() {
    // Lives to process exit; plug-ins may still hold it while statics go.
    static FStandardPluginContext* context = new FStandardPluginContext;
    return context;
}

// The caller must keep the object alive, since no reference is taken here.
int32 FStandardPluginContext::addObject(FUnknown* object) {
    std::lock_guard<std::mutex> guard(lock);
    objects.push_back(object);
    return static_cast<int32>(objects.size());
}

int32 FStandardPluginContext::getInterface(const FUID& iid, void** obj) {
    // The lock is held while the objects answer, so their getInterface must not call back into
    // this context.
    std::lock_guard<std::mutex> guard(lock);
    for (FUnknown* object : objects) {
        if (object && object->getInterface(iid, obj) == kResultOk)
            return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

}  // namespace Kestrovan
