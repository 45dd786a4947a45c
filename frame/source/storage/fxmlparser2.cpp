/*
 * Runs an expat parser over a stream and turns its C callbacks into calls on a handler object.
 * parse reads block after block until the stream runs dry, expat reports an error or a callback
 * suspends the parser; resume first finishes the data expat still holds, then goes back into
 * parse. The object passes itself as expat's user data, and the static forward functions cast it
 * back to reach the handler. handed and depth follow expat's own progress, so a reset of expat has
 * to go through installHandlers, which sets both back to zero.
 */
#include "storage/fxmlparser2.h"

#include <expat.h>

#include <cstdio>

#include "base/ibstream.h"
#include "base/istring.h"

namespace Kestrovan {

MetaClass FXmlParser2::metaClass("FXmlParser2", nullptr, nullptr, &CmObject::metaClass);

namespace {

// Created by the ID of its interface only.
MetaClass gNewXmlParserClass(nullptr, &FXmlParser2::create, INewXmlParser::iid.bytes());

}  // namespace

FXmlParser2::FXmlParser2(INewXmlHandler* handler, const char* encoding)
    : parser(XML_ParserCreate(encoding)), handler(handler), handed(0), depth(0), tooDeep(false) {
    if (handler)
        handler->addReference();
    installHandlers();
}

FXmlParser2::~FXmlParser2() {
    if (parser)
        XML_ParserFree(parser);
    if (handler)
        handler->dropReference();
}

FObject* FXmlParser2::create() {
    return new FXmlParser2;
}

int32 FXmlParser2::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<INewXmlParser>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

// Progress is not carried over: the copy has a fresh expat parser that stands before the start of
// a document.
FXmlParser2* FXmlParser2::clone() const {
    return new FXmlParser2(handler, nullptr);
}

// XML_ParserReset clears the callbacks and the user data, so this runs after each reset as well as
// in the constructor. handed restarts with expat's byte index, because acceptJunk subtracts one
// from the other.
void FXmlParser2::installHandlers() {
    handed = 0;
    depth = 0;
    tooDeep = false;
    if (!parser)
        return;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &forwardStart, &forwardEnd);
    XML_SetCharacterDataHandler(parser, &forwardText);
    XML_SetCommentHandler(parser, &forwardComment);
    // Never read external parameter entities or an external DTD subset; no
    // external entity handler is installed, so general ones are not read
    // either.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

// The new reference is taken before the old one is dropped, so setting the current handler again
// cannot destroy it in between.
void FXmlParser2::setHandler(INewXmlHandler* newHandler) {
    if (newHandler)
        newHandler->addReference();
    if (handler)
        handler->dropReference();
    handler = newHandler;
}

bool FXmlParser2::acceptJunk(IBStream* stream) {
    if (XML_GetErrorCode(parser) != XML_ERROR_JUNK_AFTER_DOC_ELEMENT)
        return false;
    // The stream stands behind the last byte handed over: step back to the
    // junk, wherever the stream was when parsing began.
    XML_Index junk = XML_GetCurrentByteIndex(parser);
    // The index is negative when expat has no position to give. Example: parsing began at stream
    // position 20, 100 bytes were handed over and the junk starts at index 90; the stream stands
    // at 120 and goes back to 120 - (100 - 90) = 110.
    if (junk >= 0 && stream) {
        int64 position = 0;
        if (stream->tell(&position) == kResultOk)
            stream->seek(position - (handed - junk), IBStream::kSeekSet, nullptr);
    }
    return true;
}

bool FXmlParser2::parse(IBStream* stream) {
    if (!parser || !stream)
        return false;
    for (;;) {
        // XML_GetBuffer also answers null while the parser is suspended or once it has finished,
        // so the first case needs resume and the second a reset before parse can work again.
        void* buffer = XML_GetBuffer(parser, kBlockSize);
        if (!buffer)
            return false;
        int32 count = 0;
        // A failed read counts as the end of the input; the final empty block then lets expat
        // decide whether the document was complete.
        if (stream->read(buffer, kBlockSize, &count) != kResultOk || count < 0)
            count = 0;
        handed += count;
        bool isFinal = count == 0;
        if (XML_ParseBuffer(parser, count, isFinal) == XML_STATUS_ERROR)
            return acceptJunk(stream);
        XML_ParsingStatus status;
        XML_GetParsingStatus(parser, &status);
        // True may therefore mean suspended, not finished. stop does not get here, since it makes
        // XML_ParseBuffer report an error.
        if (status.parsing == XML_SUSPENDED || isFinal)
            return true;
    }
}

void FXmlParser2::stop() {
    if (parser)
        XML_StopParser(parser, XML_FALSE);
}

int32 FXmlParser2::suspend() {
    if (parser)
        XML_StopParser(parser, XML_TRUE);
    return 1;
}

// The stream must stand where parse left it, because reading goes on from there once the held data
// is used up.
bool FXmlParser2::resume(IBStream* stream) {
    if (!parser)
        return false;
    if (XML_ResumeParser(parser) == XML_STATUS_ERROR)
        return acceptJunk(stream);
    XML_ParsingStatus status;
    XML_GetParsingStatus(parser, &status);
    if (status.parsing == XML_SUSPENDED)
        return true;
    // The held data was the last block: the document is complete.
    if (status.parsing == XML_FINISHED)
        return true;
    return parse(stream);
}

int32 FXmlParser2::reset(const char* encoding) {
    if (parser) {
        XML_ParserReset(parser, encoding);
        installHandlers();
    }
    return 1;
}

bool FXmlParser2::setEncoding(const char* encoding) {
    return parser && XML_SetEncoding(parser, encoding) == XML_STATUS_OK;
}

int32 FXmlParser2::getErrorCode() const {
    return parser ? static_cast<int32>(XML_GetErrorCode(parser)) : 0;
}

int32 FXmlParser2::getCurrentLine() const {
    if (!parser)
        return 0;
    int32 line = static_cast<int32>(XML_GetCurrentLineNumber(parser));
    if (XML_GetErrorCode(parser) == XML_ERROR_ABORTED)
        --line;
    return line;
}

bool FXmlParser2::getErrorText(IStringResult* result) {
    int32 code = getErrorCode();
    if (code <= 0)
        return false;
    // Passing the depth limit aborts expat, whose own text would only speak of an abort, so
    // tooDeep selects a message that gives the cause.
    const char* message =
        tooDeep ? "elements nested too deeply" : XML_ErrorString(static_cast<XML_Error>(code));
    if (!message)
        return false;
    char text[512];
    std::snprintf(text, sizeof text, "Xml Error: %s \r\n Line: %lld", message,
                  static_cast<long long>(getCurrentLine()));
    if (result)
        result->setText(text);
    return true;
}

// Expat's callbacks

void FXmlParser2::forwardStart(void* userData, const char* name, const char** attributes) {
    auto* self = static_cast<FXmlParser2*>(userData);
    if (!self)
        return;
    // Counted even without a handler, so the limit holds there too. Element 1024 in a nest still
    // reaches the handler; number 1025 stops the parse for good and is not reported as started.
    if (++self->depth > kMaxDepth) {
        self->tooDeep = true;
        XML_StopParser(self->parser, XML_FALSE);
        return;
    }
    if (self->handler)
        self->handler->startElement(self, name, attributes);
}

void FXmlParser2::forwardEnd(void* userData, const char* name) {
    auto* self = static_cast<FXmlParser2*>(userData);
    if (!self)
        return;
    --self->depth;
    if (self->handler)
        self->handler->endElement(self, name);
}

void FXmlParser2::forwardText(void* userData, const char* text, int length) {
    auto* self = static_cast<FXmlParser2*>(userData);
    if (self && self->handler)
        self->handler->characterData(self, text, length);
}

void FXmlParser2::forwardComment(void* userData, const char* text) {
    auto* self = static_cast<FXmlParser2*>(userData);
    if (self && self->handler)
        self->handler->comment(self, text);
}

}  // namespace Kestrovan
