// XmlHandler: the base of the handlers that receive what FXmlParser2 reads.
// Every callback does nothing; subclasses override those they need and keep
// what they collect in the array, which they fill as they like.
#pragma once

#include "containers/cmarray.h"
#include "containers/cmobject.h"
#include "storage/inewxmlparser.h"

namespace Kestrovan {

class XmlHandler : public CmObject, public INewXmlHandler {
    CMCLASS(XmlHandler, CmObject)

public:
    // An empty, owning array.
    XmlHandler();
    XmlHandler(const XmlHandler& other);

    // FUnknown: INewXmlHandler among the interfaces answered.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // A handler with a copy of the array.
    XmlHandler* clone() const override;

    // INewXmlHandler: each does nothing.
    void startElement(INewXmlParser* parser, const char* name, const char** attributes) override;
    void endElement(INewXmlParser* parser, const char* name) override;
    void characterData(INewXmlParser* parser, const char* text, int32 length) override;
    void comment(INewXmlParser* parser, const char* text) override;

    CmArray& getElements() { return elements; }

    static FObject* create();

protected:
    CmArray elements;
};

}  // namespace Kestrovan
