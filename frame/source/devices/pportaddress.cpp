/*
 * Keeps one reference on the attached object, taking the new one first so that setting the same
 * object again cannot destroy it.
 */
#include "devices/pportaddress.h"

using namespace Kestrovan;

PPortAddress::~PPortAddress() {
    setObject(nullptr);
}

void PPortAddress::setObject(FUnknown* newObject) {
    if (newObject)
        newObject->addReference();
    if (object)
        object->dropReference();
    object = newObject;
}
