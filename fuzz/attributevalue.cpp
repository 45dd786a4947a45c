// Attribute values in BIN files: the first byte chooses the plain, the
// text-keyed or the number-keyed value, the rest is its stored form. A loaded
// value is read in every form and copied.
#include <cstddef>
#include <cstdint>

#include "containers/fattributevalue.h"
#include "fuzzinput.h"
#include "storage/fnewarchive.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::Input input(data, size);
    uint8 choice = input.byte() % 3;
    FAttributeValue* value = choice == 0   ? new FAttributeValue
                             : choice == 1 ? static_cast<FAttributeValue*>(new FStringIDAttribute)
                                           : new FIntIDAttribute;
    FMemoryStream stream;
    input.rest(stream);
    {
        FNewArchive reader(&stream, FArchive::kReading);
        for (int32 i = 0; i < 4 && value->load(reader); i++) {
            value->getInt64();
            value->getFloat();
            value->getString8();
            value->getString16();
            CmObject* copy = value->clone();
            if (copy)
                copy->dropReference();
        }
    }
    value->dropReference();
    return 0;
}
