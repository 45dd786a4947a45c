// FXmlWriter: writes XML line by line to a stream: one tag, comment or line
// of text per line, indented by one tab per open element, every line ended
// by CR LF. It keeps the names of the open elements so that an end tag is
// written at its element's depth and only for the innermost element. It
// writes no XML declaration.
#pragma once

#include "base/fbuffer.h"
#include "containers/cmobject.h"
#include "containers/cmstack.h"
#include "storage/ixmlwriter.h"

namespace Kestrovan {

class CmContainer;
class FStream;

class FXmlWriter : public CmObject, public IXmlWriter {
    CMCLASS(FXmlWriter, CmObject)

public:
    enum Options : uint32 {
        kSkipEmptyValues = 0x1,  // attributes with an empty value are left out
        kEscapeValues = 0x2,     // values go through appendEscapedText8
    };

    // Holds a reference to the stream when one is given.
    explicit FXmlWriter(FStream* stream = nullptr, uint32 options = 0);
    // Releases the stream; elements still open are not closed in the output.
    ~FXmlWriter() override;

    // FUnknown: IXmlWriter among the interfaces answered.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // A writer on the same stream with copies of the open elements, the
    // options and the line buffer.
    FXmlWriter* clone() const override;

    // IXmlWriter. setStream answers 0; startElement and endElement 0 when the
    // line was written, 1 otherwise; writeText 0.
    int32 setStream(FUnknown* stream) override;
    int32 startElement(const char* name, int32 count, const char** names, const char** values,
                       int32 isEmpty) override;
    int32 endElement(const char* name) override { return writeEndElement(name); }
    int32 writeText(const char* text) override;

    // A start tag with the FXmlAttributes of the container in its order. A
    // non-empty element is opened: the lines up to its end tag are indented
    // one tab more. True when the line was written.
    bool writeStartElement(const char* name, CmContainer* attributes, bool isEmpty);
    // 1, writing nothing, when nothing is open or the innermost element has
    // another name; else closes it: 0 when its end tag was written.
    virtual int32 writeEndElement(const char* name);
    // "<!-- text -->" with the text stripped of white space at both ends;
    // nothing for blank text.
    bool writeComment(const char* text);
    // CR LF without indentation.
    void writeNewLine();
    // depth tabs, the text and CR LF; an empty text writes nothing and
    // succeeds. False when the tabs or the text could not be written.
    virtual bool writeLine(const char* text, int32 depth);

    FStream* getStream() const { return stream; }
    uint32 getOptions() const { return options; }
    void setOptions(uint32 newOptions) { options = newOptions; }
    // The number of open elements.
    int32 getDepth() const { return openElements.getCount(); }

    // The create function of the class record: no stream, values escaped.
    static FObject* create();

protected:
    FStream* stream;
    // CmStrings, innermost on top; owning.
    CmStack openElements;
    uint32 options;
    Buffer line;
};

}  // namespace Kestrovan
