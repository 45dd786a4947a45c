// Bytes from a MIDI source assembled into SysEx messages by an in-socket. The
// first byte chooses how the rest is cut into the pieces the source delivers
// (1 to 256 bytes each). Every message handed on must run from 0xF0 to 0xF7
// with only data bytes between.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "devices/pmidiinsocket.h"
#include "devices/psysexevent.h"
#include "fuzzinput.h"

using namespace Kestrovan;

namespace {

class MessageCheck : public IMidiEventReceiver {
public:
    int32 receiveMidiEvent(int32, PEvent* event) override {
        auto* sysex = static_cast<PSysexEvent*>(event);
        const int32 length = sysex->getSysexLength();
        const uint8* bytes = sysex->getSysexData();
        if (length < 2 || bytes[0] != 0xF0 || bytes[length - 1] != 0xF7)
            std::abort();
        for (int32 i = 1; i < length - 1; i++) {
            if (bytes[i] >= 0x80)
                std::abort();
        }
        return 0;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::Input input(data, size);
    const size_t piece = static_cast<size_t>(input.byte()) + 1;
    const size_t start = size > 0 ? 1 : 0;
    MessageCheck check;
    PMidiInput receiver(nullptr, "receiver", nullptr, &check, 0);
    PMidiInSocket socket(nullptr, "source");
    socket.connect(&receiver);
    for (size_t at = start; at < size; at += piece) {
        const size_t count = size - at < piece ? size - at : piece;
        socket.receiveSysexBytes(static_cast<double>(at), data + at, static_cast<int32>(count));
    }
    socket.disconnectAll();
    return 0;
}
