// INewXmlParser: the expat-based XML parser as a component; INewXmlHandler:
// what receives the elements, text and comments it reads. Texts are UTF-8 as
// expat delivers them.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IBStream;
class IStringResult;
class INewXmlParser;

class INewXmlHandler : public FUnknown {
public:
    static constexpr FUID iid{0x8BC2E9B8, 0x99104B12, 0xAB3540EA, 0x0F9DD7E1};

    // attributes alternate names and values and end with a null entry.
    virtual void startElement(INewXmlParser* parser, const char* name, const char** attributes) = 0;
    virtual void endElement(INewXmlParser* parser, const char* name) = 0;
    // The text is not terminated.
    virtual void characterData(INewXmlParser* parser, const char* text, int32 length) = 0;
    virtual void comment(INewXmlParser* parser, const char* text) = 0;

protected:
    ~INewXmlHandler() = default;
};

class INewXmlParser : public FUnknown {
public:
    static constexpr FUID iid{0xF36C8ED3, 0x96534BCC, 0xB627E1B8, 0x4951078F};

    // Later callbacks go to this handler (a reference is held).
    virtual void setHandler(INewXmlHandler* handler) = 0;
    // Parses the stream to its end; true when the document was complete (also
    // when bytes follow its root element; the stream then stands at them) or
    // the parse was suspended.
    virtual bool parse(IBStream* stream) = 0;
    // Ends the parse in progress for good: parse returns false.
    virtual void stop() = 0;
    // Suspends the parse in progress: parse returns true and resume goes on.
    virtual int32 suspend() = 0;
    virtual bool resume(IBStream* stream) = 0;
    // Back to the initial state for a new document in the encoding.
    virtual int32 reset(const char* encoding) = 0;
    // False while a parse is running or suspended.
    virtual bool setEncoding(const char* encoding) = 0;
    // "Xml Error: <message> \r\n Line: <line>" for the last error; false,
    // with nothing delivered, when there is none.
    virtual bool getErrorText(IStringResult* result) = 0;

protected:
    ~INewXmlParser() = default;
};

}  // namespace Kestrovan
