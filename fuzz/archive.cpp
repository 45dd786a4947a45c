// BIN files: the object archive reading an object of any registered class
// by name. The input is the class name and a 0 byte, then the object's own
// data (as FNewArchive::loadFromFile reads it); an empty name reads object
// records with their class records instead. Nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "base/classfactory.h"
#include "containers/cmobject.h"
#include "fuzzinput.h"
#include "storage/fnewarchive.h"

using namespace Kestrovan;

namespace {

// Whether dropping the object's references frees it: a static object (the
// command manager) ignores them, and a copy made by its create function would
// never be freed.
bool countsReferences(FObject* object) {
    int32 before = object->getReferenceCount();
    object->addReference();
    bool counts = object->getReferenceCount() != before;
    object->dropReference();
    return counts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::Input input(data, size);
    std::string className = input.text();
    FMemoryStream stream;
    input.rest(stream);
    // Objects that ignore their references are deleted once the reader, which
    // may still point at them, is gone.
    std::set<FObject*> uncounted;
    auto release = [&uncounted](FObject* object) {
        if (countsReferences(object))
            object->dropReference();
        else
            uncounted.insert(object);
    };
    {
        FNewArchive reader(&stream, FArchive::kReading);
        if (className.empty()) {
            for (int32 i = 0; i < 8 && reader.getError() == 0; i++) {
                CmObject* object = reader.readObject(nullptr);
                if (!object)
                    break;
                release(object);
            }
        } else {
            const MetaClass* metaClass = ClassFactory::instance()->findByName(className.c_str());
            FObject* made =
                metaClass && metaClass->createFunction ? metaClass->createFunction() : nullptr;
            if (made) {
                if (made->isOfClass(CmObject::kClassName, true))
                    static_cast<CmObject*>(made)->load(reader);
                release(made);
            }
        }
    }
    for (FObject* object : uncounted) delete object;
    return 0;
}
