// FXmlParser2: reads XML documents with the expat library and passes what
// expat reports to an INewXmlHandler. It feeds expat from a stream in blocks
// read straight into expat's buffer, and offers stop, suspend, resume, reset
// and the error text with its line.
//
// Outside documents cannot make it fetch anything or grow without bound:
// external entities and external DTD parts are never loaded, expat refuses
// entity expansions out of proportion to the input ("billion laughs"), and
// elements nest at most kMaxDepth deep.
#pragma once

#include "containers/cmobject.h"
#include "storage/inewxmlparser.h"

struct XML_ParserStruct;

namespace Kestrovan {

class FXmlParser2 : public CmObject, public INewXmlParser {
    CMCLASS(FXmlParser2, CmObject)

public:
    // The size of the blocks handed to expat.
    static constexpr int32 kBlockSize = 32768;
    // The most elements open at once; a deeper one ends the parse.
    static constexpr int32 kMaxDepth = 1024;

    // Holds a reference to the handler when one is given. A null encoding
    // leaves it to the document (its declaration or byte-order mark, else
    // UTF-8). Should expat have no memory for a parser, every operation fails.
    explicit FXmlParser2(INewXmlHandler* handler = nullptr, const char* encoding = nullptr);
    ~FXmlParser2() override;

    // FUnknown: INewXmlParser among the interfaces answered.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // A new parser for the same handler, with no encoding.
    FXmlParser2* clone() const override;

    // INewXmlParser
    void setHandler(INewXmlHandler* handler) override;
    bool parse(IBStream* stream) override;
    void stop() override;
    int32 suspend() override;
    bool resume(IBStream* stream) override;
    int32 reset(const char* encoding) override;
    bool setEncoding(const char* encoding) override;
    bool getErrorText(IStringResult* result) override;

    // Expat's line (from 1); one less after a stop.
    int32 getCurrentLine() const;
    // Expat's error code (0 none).
    int32 getErrorCode() const;
    INewXmlHandler* getHandler() const { return handler; }

    // The create function of the class record: no handler, no encoding.
    static FObject* create();

private:
    // Expat's user data and the forwarding functions, set again after a
    // reset.
    void installHandlers();
    // After expat reported an error: true when it was junk after the root
    // element, with the stream set at the junk's first byte.
    bool acceptJunk(IBStream* stream);

    static void forwardStart(void* userData, const char* name, const char** attributes);
    static void forwardEnd(void* userData, const char* name);
    static void forwardText(void* userData, const char* text, int length);
    static void forwardComment(void* userData, const char* text);

    XML_ParserStruct* parser;
    INewXmlHandler* handler;
    // Bytes handed to expat since it was created or reset.
    int64 handed;
    int32 depth;
    bool tooDeep;
};

}  // namespace Kestrovan
