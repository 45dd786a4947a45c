#include "devices/paliasport.h"

#include "devices/pportdescriptor.h"

using namespace Kestrovan;

MetaClass PAliasPort::metaClass("PAliasPort", nullptr, nullptr, &PPort::metaClass);

PAliasPort::PAliasPort(PPortDescriptor* descriptor) : descriptor(descriptor) {
    if (descriptor)
        descriptor->addReference();
    setFlag(kMultiple, true);
}

PAliasPort::PAliasPort(const PAliasPort& other) : PPort(other), descriptor(other.descriptor) {
    if (descriptor)
        descriptor->addReference();
}

PAliasPort::~PAliasPort() {
    if (descriptor)
        descriptor->dropReference();
}

PAliasPort* PAliasPort::clone() const {
    return new PAliasPort(*this);
}
