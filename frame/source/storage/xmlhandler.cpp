/*
 * Answers interface queries and makes instances and copies for a parser handler whose callbacks
 * are empty, so a plain instance takes in events without storing anything.
 */
#include "storage/xmlhandler.h"

namespace Kestrovan {

MetaClass XmlHandler::metaClass("XmlHandler", &XmlHandler::create, nullptr, &CmObject::metaClass);

XmlHandler::XmlHandler() : elements(0, 10) {
    elements.setOwnership(CmContainer::kOwns);
}

// The base is default-constructed, so nothing of the other object's CmObject state carries over;
// the array is what gets copied.
XmlHandler::XmlHandler(const XmlHandler& other) : CmObject(), elements(other.elements) {}

FObject* XmlHandler::create() {
    return new XmlHandler;
}

int32 XmlHandler::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<INewXmlHandler>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

XmlHandler* XmlHandler::clone() const {
    return new XmlHandler(*this);
}

void XmlHandler::startElement(INewXmlParser*, const char*, const char**) {}

void XmlHandler::endElement(INewXmlParser*, const char*) {}

void XmlHandler::characterData(INewXmlParser*, const char*, int32) {}

void XmlHandler::comment(INewXmlParser*, const char*) {}

}  // namespace Kestrovan
