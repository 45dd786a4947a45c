// The stored forms of a device node over untrusted bytes. The first byte
// chooses the reader: 0 the binary record (read into a node with preset
// bank, then skipped as a whole), any other the attribute tree of an XML
// document of the root "DeviceNode", loaded into a node and restored as a
// snapshot into it.
#include <cstddef>
#include <cstdint>

#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "devices/pdevice.h"
#include "devices/ppresetbank.h"
#include "fuzzinput.h"
#include "gui/values/unumericvalue.h"
#include "storage/fnewarchive.h"
#include "storage/fxmlarchive.h"

using namespace Kestrovan;

namespace {

class FuzzBank : public PPresetBank {
public:
    int32 getBankType() override { return 1; }
    int32 countPresets() override { return 3; }
    const char16* getPresetName(int32 index) override {
        return index >= 0 && index < 3 ? u"Preset" : nullptr;
    }
    int32 getCurrentPreset(PDeviceNode*) override { return 0; }
};

// Tags 10 (0..127) and 11 (-50..50).
class FuzzNode : public PDeviceNode {
public:
    explicit FuzzNode(PPresetBank* bank)
        : PDeviceNode("Fuzz", nullptr, nullptr), low(0, 127), wide(-50, 50), bank(bank) {}
    intptr_t perform(int32 selector, int32 arg, void* ptr) override {
        static const ParameterEntry table[2] = {
            {10, &valueMember<FuzzNode, &FuzzNode::low>, "low", nullptr, nullptr, 1, 0},
            {11, &valueMember<FuzzNode, &FuzzNode::wide>, "wide", nullptr, nullptr, 1, 0}};
        return selector == kCountParameters ? 2 : performTable(this, selector, arg, ptr, table, 2);
    }
    int32 countPresetBanks() override { return 1; }
    PPresetBank* getPresetBank(int32 index) override { return index == 0 ? bank : nullptr; }

    UIntValue low;
    UIntValue wide;
    PPresetBank* bank;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::Input input(data, size);
    uint8 form = input.byte();
    FMemoryStream stream;
    input.rest(stream);
    Held<FuzzBank> bank(new FuzzBank);
    Held<FuzzNode> node(new FuzzNode(bank.get()));
    if (form == 0) {
        {
            FNewArchive reader(&stream, FArchive::kReading);
            node->load(reader);
        }
        stream.rewind();
        FNewArchive again(&stream, FArchive::kReading);
        PDeviceNode::skipRecord(again);
    } else {
        Held<FAttributes> tree(new FAttributes);
        FXmlArchive reader(&stream, FXmlArchive::kReading);
        if (!reader.read("DeviceNode", tree.get()))
            return 0;
        node->loadAttributes(*tree);
        node->restoreSnapshot(*tree);
        Held<FAttributes> written(new FAttributes);
        node->saveAttributes(*written);
        node->saveSnapshot(*written, nullptr);
    }
    return 0;
}
