#include "carbon/resources.h"

namespace {

thread_local int16_t gLastError = 0;

}  // namespace

ResFileRefNum CurResFile() {
    gLastError = 0;
    return 0;
}

void UseResFile(ResFileRefNum file) {
    gLastError = file == 0 ? 0 : resFNotFound;
}

Handle Get1Resource(ResType, int16_t) {
    gLastError = resNotFound;
    return nullptr;
}

Size GetHandleSize(Handle handle) {
    gLastError = handle ? 0 : resNotFound;
    return 0;
}

void HLock(Handle handle) {
    gLastError = handle ? 0 : resNotFound;
}

void ReleaseResource(Handle handle) {
    gLastError = handle ? 0 : resNotFound;
}

int16_t ResError() {
    return gLastError;
}
