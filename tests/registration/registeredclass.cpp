// A class registered in this library's static initialisation, and a slot
// filled there. The test programs that link the library create the class by
// name and refer to nothing in it, so only the registration keeps it
// reachable.
#include "base/classfactory.h"
#include "registration/registeredslot.h"

namespace Kestrovan {
namespace {

class RegisteredInLibrary : public FObject {
    FCLASS(RegisteredInLibrary, FObject)
};

FObject* createRegisteredInLibrary() {
    return new RegisteredInLibrary;
}

MetaClass registeredInLibraryClass("RegisteredInLibrary", &createRegisteredInLibrary);

const bool slotFilled = [] {
    RegistrationTest::registeredSlot = [] { return 7; };
    return true;
}();

}  // namespace
}  // namespace Kestrovan
