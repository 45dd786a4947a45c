// IXmlWriter: the XML writer as a component. Results: 0 done, 1 not done.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IXmlWriter : public FUnknown {
public:
    static constexpr FUID iid{0xB17ED555, 0xCA824F33, 0xAF3AE93C, 0x6B7260B7};

    // The FStream to write to; anything else leaves the writer without one.
    virtual int32 setStream(FUnknown* stream) = 0;
    // A start tag with count attributes given as names and values; an empty
    // element is closed at once.
    virtual int32 startElement(const char* name, int32 count, const char** names,
                               const char** values, int32 isEmpty) = 0;
    // The end tag of the innermost open element, which must have this name.
    virtual int32 endElement(const char* name) = 0;
    // Text, one line per line of it.
    virtual int32 writeText(const char* text) = 0;

protected:
    ~IXmlWriter() = default;
};

}  // namespace Kestrovan
