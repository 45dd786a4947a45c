// BIN files: the object archive reading an object of any registered class
// by name. The input is the class name and a 0 byte, then the object's own
// data (as FNewArchive::loadFromFile reads it); an empty name reads object
// records with their class records instead. Nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/classfactory.h"
#include "containers/cmobject.h"
#include "fuzzinput.h"
#include "storage/fnewarchive.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::Input input(data, size);
    std::string className = input.text();
    FMemoryStream stream;
    input.rest(stream);
    FNewArchive reader(&stream, FArchive::kReading);
    if (className.empty()) {
        for (int32 i = 0; i < 8 && reader.getError() == 0; i++) {
            CmObject* object = reader.readObject(nullptr);
            if (!object)
                break;
            object->dropReference();
        }
        return 0;
    }
    const MetaClass* metaClass = ClassFactory::instance()->findByName(className.c_str());
    if (!metaClass || !metaClass->createFunction)
        return 0;
    FObject* made = metaClass->createFunction();
    if (!made)
        return 0;
    if (made->isOfClass(CmObject::kClassName, true)) {
        auto* object = static_cast<CmObject*>(made);
        object->load(reader);
    }
    made->dropReference();
    return 0;
}
