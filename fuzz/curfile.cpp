// The cursor file reader: the input is read as a "cur" file through a
// platform that makes mask cursors, so that every entry's masks are read.
#include <cstddef>
#include <cstdint>
#include <new>

#include "base/fobject.h"
#include "fuzzinput.h"
#include "gui/graphics/ugeometry.h"
#include "gui/views/ucursor.h"

using namespace Kestrovan;

namespace {

class FuzzPlatformCursor : public FObject, public IPlatformCursor {
public:
    int32 getInterface(const FUID& iid, void** obj) override {
        return FObject::getInterface(iid, obj);
    }
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }
    void set() override {}
};

uint32 sum = 0;

IPlatformCursor* makeFromMasks(const UPoint& size, const uint8* mask, const uint8* data,
                               const UPoint& hotSpot) {
    // Both planes are whole: size.v rows of ceil(size.h / 8) bytes.
    int32 bytes = (size.h + 7) / 8 * size.v;
    for (int32 i = 0; i < bytes; i++) sum += mask[i] ^ data[i];
    sum += uint32(hotSpot.h + hotSpot.v);
    return new FuzzPlatformCursor;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UCursor::platform().createCursorFromMasks = makeFromMasks;
    KestrovanFuzz::Input input(data, size);
    auto* stream = new FMemoryStream;
    input.rest(*stream);
    stream->rewind();
    stream->setFileType(UCursor::getFileType());
    if (UCursor* cursor = UCursor::loadFromResource(stream)) {
        if (!cursor->getPlatformCursor())
            __builtin_trap();
        cursor->dropReference();
    }
    stream->dropReference();
    asm volatile("" : : "r"(sum));
    return 0;
}
