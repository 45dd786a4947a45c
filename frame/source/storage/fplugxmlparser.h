// FPlugXmlParser: the tokenizer offered to components through IXmlParser and
// IXmlParser2; it forwards the tags and text it reads to the component's
// handler. The class registry creates one for either interface's ID.
#pragma once

#include "base/fobject.h"
#include "storage/fxmlparser.h"
#include "storage/ixmlparser.h"

namespace Kestrovan {

class FPlugXmlParser : public FObject, public FXmlParser, public IXmlParser2 {
    FCLASS(FPlugXmlParser, FObject)

public:
    // A tag with more attributes than this is refused.
    static constexpr int32 kMaxAttributes = 50;
    enum Result : int32 { kOk = 0, kFailed = 1, kInvalidArgument = 2, kNotInitialized = 5 };

    FPlugXmlParser() = default;

    // FUnknown: FUnknown, IXmlParser and IXmlParser2 answer the IXmlParser2
    // part; nothing else.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }

    // IXmlParser
    int32 init(FUnknown* stream, IXmlParserHandler* handler) override;
    int32 parse(void* userData) override;
    int32 abort(int32 reason) override;
    int32 getCurrentElement(const char** name) override;
    // IXmlParser2
    int32 setKeepWhitespace(int32 on) override;
    int32 setStopAfterRoot() override;
    int32 syncStreamPosition() override;

    // The tokenizer's calls, forwarded to the handler; false without one.
    bool startElement(const char* name, CmContainer* attributes, int32 isEmpty,
                      void* userData) override;
    bool endElement(const char* name, void* userData) override;
    void characterData(const char* text, int32 length, void* userData) override;

    // The create function of the class records: no stream, no handler.
    static FObject* create();

private:
    IXmlParserHandler* handler = nullptr;
};

}  // namespace Kestrovan
