// IXmlParser and IXmlParser2: the framework's XML tokenizer as a component,
// and IXmlParserHandler, what a component implements to receive the tags and
// text the tokenizer reads.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IXmlParser2;

// A plain handler without reference counting; the parser does not own it.
class IXmlParserHandler {
public:
    virtual ~IXmlParserHandler() = default;

    // A start tag with its attributes' names and values in document order.
    // Nonzero goes on; 0 makes the parse fail.
    virtual int32 startElement(IXmlParser2* parser, const char* name, int32 attributeCount,
                               const char** names, const char** values, int32 isEmpty,
                               void* userData) = 0;
    virtual int32 endElement(IXmlParser2* parser, const char* name, void* userData) = 0;
    // A piece of text (not terminated); its result is not read.
    virtual int32 characterData(IXmlParser2* parser, const char* text, int32 length,
                                void* userData) = 0;
};

// Results: 0 done, 1 failed, 2 invalid argument, 5 not initialised.
class IXmlParser : public FUnknown {
public:
    static constexpr FUID iid{0x1E918FA1, 0x96E911D5, 0xBECC00A0, 0xC9A636BC};

    // Takes the handler (once only: 1 when one is set) and the stream, which
    // must be an FStream (2 otherwise; the handler stays set).
    virtual int32 init(FUnknown* stream, IXmlParserHandler* handler) = 0;
    virtual int32 parse(void* userData) = 0;
    // Makes the running parse fail: reason 1 as an unexpected tag, any other
    // as malformed data.
    virtual int32 abort(int32 reason) = 0;
    // The innermost open element's name ("" when none).
    virtual int32 getCurrentElement(const char** name) = 0;

protected:
    ~IXmlParser() = default;
};

class IXmlParser2 : public IXmlParser {
public:
    static constexpr FUID iid{0x2537E8B9, 0xF40C4885, 0x8FFD8E5D, 0x5FE6C312};

    // Spaces and tabs as ordinary characters.
    virtual int32 setKeepWhitespace(int32 on) = 0;
    // parse returns once the document's root element has ended.
    virtual int32 setStopAfterRoot() = 0;
    // Sets the stream at the first byte the parser has not consumed.
    virtual int32 syncStreamPosition() = 0;

protected:
    ~IXmlParser2() = default;
};

}  // namespace Kestrovan
