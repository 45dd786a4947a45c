// FXmlAttribute: one attribute of an XML tag, its name and its value. The
// tokenizer hands tags' attributes to its readers as a container of them, the
// writer takes them to write a tag, and GUI-description nodes keep them.
#pragma once

#include "base/fstring.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class FXmlAttribute : public CmObject {
    CMCLASS(FXmlAttribute, CmObject)

public:
    FXmlAttribute() = default;
    FXmlAttribute(const char* name, const char* value) : name(name), value(value) {}

    FXmlAttribute* clone() const override;
    static FObject* create();

    String name;
    String value;
};

}  // namespace Kestrovan
