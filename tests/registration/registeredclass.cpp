// A class registered in this library's static initialisation. The test
// programs that link the library create it by name and refer to nothing in
// it, so only the registration keeps it reachable.
#include "base/classfactory.h"

namespace Kestrovan {
namespace {

class RegisteredInLibrary : public FObject {
    FCLASS(RegisteredInLibrary, FObject)
};

FObject* createRegisteredInLibrary() {
    return new RegisteredInLibrary;
}

MetaClass registeredInLibraryClass("RegisteredInLibrary", &createRegisteredInLibrary);

}  // namespace
}  // namespace Kestrovan
