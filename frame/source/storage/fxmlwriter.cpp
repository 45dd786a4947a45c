/*
 * Builds each tag in one reused buffer and sends it through writeLine, which adds the indentation
 * and the line end. The stack of open element names supplies both the depth to indent by and the
 * name an end tag must match, so starts and ends have to be called in nested order. Attributes
 * given as parallel arrays are first packed into a container, so both ways of starting an element
 * share writeStartElement. Text and comments are indented by the same depth but leave the stack
 * alone.
 */
#include "storage/fxmlwriter.h"

#include <cstring>

#include "containers/cmlinkedlist.h"
#include "containers/cmstring.h"
#include "containers/fstream.h"
#include "storage/fxmlattribute.h"
#include "storage/fxmlescape.h"

namespace Kestrovan {

MetaClass FXmlWriter::metaClass("FXmlWriter", nullptr, nullptr, &CmObject::metaClass);

namespace {

// Created by the ID of its interface only.
MetaClass gXmlWriterClass(nullptr, &FXmlWriter::create, IXmlWriter::iid.bytes());

}  // namespace

FXmlWriter::FXmlWriter(FStream* stream, uint32 options) : stream(stream), options(options) {
    openElements.setOwnership(CmContainer::kOwns);
    if (stream)
        stream->addReference();
}

FXmlWriter::~FXmlWriter() {
    if (stream)
        stream->dropReference();
}

FObject* FXmlWriter::create() {
    return new FXmlWriter(nullptr, kEscapeValues);
}

int32 FXmlWriter::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IXmlWriter>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

FXmlWriter* FXmlWriter::clone() const {
    auto* copy = new FXmlWriter(stream, options);
    // The stack lists the innermost first; push from the outermost.
    for (int32 i = openElements.getCount() - 1; i >= 0; --i)
        copy->openElements.push(openElements.at(i)->clone());
    copy->line = line;
    return copy;
}

// Null or an object of another class leaves the writer without a stream, and the answer is 0 all
// the same. Later non-empty lines then fail in writeLine.
int32 FXmlWriter::setStream(FUnknown* newStream) {
    if (stream)
        stream->dropReference();
    stream = nullptr;
    FObject* object = FObject::unknownToObject(newStream);
    if (!object)
        return 0;
    object->dropReference();
    if (object->isOfClass(FStream::kClassName, true)) {
        stream = static_cast<FStream*>(object);
        stream->addReference();
    }
    return 0;
}

bool FXmlWriter::writeLine(const char* text, int32 depth) {
    // Tested before the stream, so an empty text succeeds even when there is no stream.
    if (!text || !*text)
        return true;
    if (!stream)
        return false;
    static const char tab = '\t';
    for (int32 i = 0; i < depth; ++i) {
        if (stream->writeRaw(&tab, 1) != 1)
            return false;
    }
    int64 length = static_cast<int64>(std::strlen(text));
    if (stream->writeRaw(text, length) != length)
        return false;
    stream->writeRaw("\r\n", 2);
    return true;
}

void FXmlWriter::writeNewLine() {
    if (stream)
        stream->writeRaw("\r\n", 2);
}

bool FXmlWriter::writeStartElement(const char* name, CmContainer* attributes, bool isEmpty) {
    if (!name)
        return false;
    line.setUsedSize(0);
    line.appendChar8('<');
    line.appendText8(name);
    int32 count = attributes ? attributes->getCount() : 0;
    for (int32 i = 0; i < count; ++i) {
        auto* attribute = static_cast<FXmlAttribute*>(attributes->at(i));
        if (!attribute)
            continue;
        if ((options & kSkipEmptyValues) && attribute->value.isEmpty())
            continue;
        // 16-bit texts become 8-bit ones in the process default code page.
        const char* attributeName = attribute->name.chars8();
        const char* value = attribute->value.chars8();
        line.appendChar8(' ');
        line.appendText8(attributeName);
        line.appendText8("=\"");
        if (options & kEscapeValues)
            appendEscapedText8(line, value);
        else
            line.appendText8(value);
        line.appendChar8('"');
    }
    // Read before the push below, so a start tag stands at its parent's depth: the root gets 0
    // tabs, its child 1.
    int32 depth = getDepth();
    if (isEmpty) {
        line.appendText8("/>");
    } else {
        line.appendChar8('>');
        // The element counts as open even if writing its tag then fails, so a matching end tag is
        // still accepted.
        openElements.push(new CmString(name));
    }
    // writeLine measures the text with strlen, so the buffer needs a terminating zero.
    line.appendChar8(0);
    return writeLine(reinterpret_cast<const char*>(line.getData()), depth);
}

int32 FXmlWriter::startElement(const char* name, int32 count, const char** names,
                               const char** values, int32 isEmpty) {
    CmLinkedList attributes;
    attributes.setOwnership(CmContainer::kOwns);
    // If either array is null the loop does not run, and the tag is written without attributes.
    // The owning list releases the attributes when it goes out of scope.
    for (int32 i = 0; i < count && names && values; ++i)
        attributes.add(new FXmlAttribute(names[i], values[i]));
    return writeStartElement(name, &attributes, isEmpty != 0) ? 0 : 1;
}

int32 FXmlWriter::writeEndElement(const char* name) {
    auto* innermost = static_cast<CmString*>(openElements.top());
    // A mismatch returns before anything changes, so the caller can still close the right element
    // afterwards.
    if (!innermost || !name || std::strcmp(innermost->chars8(), name) != 0)
        return 1;
    line.setUsedSize(0);
    line.appendText8("</");
    line.appendText8(name);
    line.appendText8(">");
    line.appendChar8(0);
    // Removed before getDepth is read, so the end tag lines up with its start tag. The tag text is
    // already in the buffer and no longer needs the stored name.
    openElements.removeFirst();
    innermost->dropReference();
    return writeLine(reinterpret_cast<const char*>(line.getData()), getDepth()) ? 0 : 1;
}

// Splits the text at each line feed and indents every piece by the current depth. Empty pieces
// vanish because writeLine skips them: "a\n\nb" gives two lines, and a line feed at the end adds
// none.
int32 FXmlWriter::writeText(const char* text) {
    if (!text)
        return 0;
    const char* segment = text;
    for (;;) {
        const char* end = std::strchr(segment, '\n');
        size_t length = end ? static_cast<size_t>(end - segment) : std::strlen(segment);
        String piece(segment, static_cast<int32>(length), false);
        writeLine(piece.chars8(), getDepth());
        if (!end)
            return 0;
        segment = end + 1;
    }
}

bool FXmlWriter::writeComment(const char* text) {
    String copy(text ? text : "");
    // Stripping comes before the empty test, so null, empty and blank texts all end without
    // output, while "  note " becomes "<!-- note -->".
    copy.stripCharClass(0);
    if (copy.isEmpty())
        return true;
    String comment("<!-- ");
    comment.appendString(copy);
    comment.appendText8(" -->");
    writeLine(comment.chars8(), getDepth());
    return true;
}

}  // namespace Kestrovan
