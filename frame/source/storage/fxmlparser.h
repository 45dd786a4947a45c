// FXmlParser: the framework's own XML reader. A byte-oriented tokenizer that
// pulls 8-bit bytes from a stream and calls a subclass for each start tag,
// end tag, run of text and comment. It is no conforming XML parser: its
// grammar is what the token rules below accept. The GUI-description parser,
// the attribute-file reader and the component face (FPlugXmlParser) derive
// from it.
//
// What outside input can cost is bounded: tokens, names, values and text
// pieces have fixed maximum sizes, references decode to one byte each, and
// elements nest at most kMaxDepth deep. A document cut short anywhere ends
// the parse without reading past what the stream delivered.
#pragma once

#include <string>

#include "base/fstring.h"
#include "containers/cmarray.h"
#include "containers/cmstack.h"

namespace Kestrovan {

class CmContainer;
class FStream;
class FXmlAttribute;

// The context of foldText: its flags and the caller's output block, which
// holds at least as many bytes as the text folded.
struct FXmlFoldContext {
    enum Flags : uint32 {
        kJoinLines = 0x1,         // a line end becomes a space, not a line feed
        kDecodeReferences = 0x2,  // "&name;" and "&#n;" become their byte
    };
    uint32 flags;
    char* output;
};

class FXmlParser {
public:
    enum Options : uint32 {
        kReadComments = 0x01,            // comments go to comment(); else skipped
        kBackslashQuotes = 0x02,         // \" inside a quoted value keeps the quote
        kCommentOpenerEndsPiece = 0x04,  // an inner "<!--" ends a comment piece
        kKeepWhitespace = 0x08,          // spaces and tabs are ordinary characters
        kStopAfterRoot = 0x10,           // parse returns when no element is open
        kWidenHighValues = 0x20,         // values with decoded high bytes widen
        kIsoEntities = 0x40,             // named references in ISO 8859-1
    };

    enum ErrorCode : int32 {
        kNoError = 0,
        kMalformed = 1,
        kUnexpectedTagOrAttributes = 2,
        kUnexpectedEndOfFile = 3,
        kNotEnoughAttributes = 4,
        kUnexpectedTag = 5,
    };

    enum TokenKind : int32 {
        kEndToken = 0,
        kErrorToken = 1,
        kStartTagToken = 2,
        kEndTagToken = 3,
        kEmptyEndToken = 4,
        kAttributeToken = 5,
        kTagEndToken = 6,
        kTextToken = 7,
        kLineEndToken = 8,
        kWhitespaceToken = 9,
        kInstructionToken = 10,
        kInstructionEndToken = 11,
        kCommentToken = 12,
        kCDataToken = 14,
        kDoctypeToken = 16,
    };

    // The input is read in blocks of this size; no token is longer, except
    // an attribute's, whose value may reach kMaxValueLength.
    static constexpr int32 kBlockSize = 4096;
    static constexpr int32 kMaxTokenLength = 4096;
    // Comment text is delivered in pieces of at most this many bytes.
    static constexpr int32 kCommentBlockSize = 4094;
    // The longest attribute name and value (as written, before references
    // are decoded). The value's bound holds every value the attribute-file
    // writer writes (it refuses a longer one before the file is replaced)
    // and keeps what a hostile file can make the reader hold to a few MB.
    static constexpr int32 kMaxNameLength = 47;
    static constexpr int32 kMaxValueLength = 1 << 20;
    // The most elements open at once; a start tag beyond it is malformed.
    static constexpr int32 kMaxDepth = 256;

    // All counters, flags and options 0, code page 0; holds a reference to
    // the input when one is given.
    explicit FXmlParser(FStream* input = nullptr);
    // Releases the input, the open element names and the attribute pool.
    virtual ~FXmlParser();

    FXmlParser(const FXmlParser&) = delete;
    FXmlParser& operator=(const FXmlParser&) = delete;

    // A start tag. attributes holds FXmlAttributes in document order; they
    // belong to the parser and are reused once the call returns. The name of
    // a non-empty element stays valid until its end tag. False makes the
    // parse fail with kUnexpectedTagOrAttributes.
    virtual bool startElement(const char* name, CmContainer* attributes, int32 isEmpty,
                              void* userData) = 0;
    // An end tag of an element opened with isEmpty 0; the default accepts.
    virtual bool endElement(const char* name, void* userData);
    // A piece of a text run; a run ends with a call of length 0 (unless the
    // input ends inside it). The default does nothing.
    virtual void characterData(const char* text, int32 length, void* userData);
    // A piece of comment text, zero-terminated; isLast ends a comment (or a
    // piece cut at an inner opener). Only with kReadComments.
    virtual void comment(const char* text, void* userData, int32 isLast);

    // Reads tokens until the end of the input (true, even with elements still
    // open), an error (false), a stop request (true) or the end tag of the
    // element that was innermost when the call began (true). A start handler
    // may call it to read the content of the element it was given.
    bool parse(void* userData);
    // Reads over the element just opened without calling the end and text
    // handlers (start handlers are called and test skipping themselves).
    bool skipElement();

    // The text of the error code; empty for none.
    const char16* getErrorText() const;
    // "Line %d" with the current line counted from 1.
    void getLineText(String& out) const;
    // The innermost open element's name, or "".
    const char* getCurrentElementName() const;

    // Copies length bytes of text to the context's output with the lines
    // folded: spaces and tabs at the start of each line dropped, each line
    // end (CR, LF, or a CR LF or LF CR pair) one line feed or, with
    // kJoinLines, one space. With kDecodeReferences a complete reference of
    // at most 10 bytes without white space becomes its byte. Answers the
    // bytes written, never more than length.
    static int32 foldText(FXmlFoldContext& context, const char* text, int32 length);

    // Replaces the input (a reference is held) and forgets what was read
    // ahead of the old one.
    void setInput(FStream* newInput);
    FStream* getInput() const { return input; }
    // The bytes read from the stream but not consumed yet.
    int64 getUnreadCount() const { return fillSize - readIndex; }
    // Seeks the input back by the bytes read ahead, so that the stream stands
    // at the first byte not consumed; the read-ahead is dropped.
    void syncInputPosition();

    int32 getLineCount() const { return lineCount; }
    int32 getErrorCode() const { return errorCode; }
    uint32 getOptions() const { return options; }
    void setOptions(uint32 newOptions) { options = newOptions; }
    int32 getCodePage() const { return codePage; }

    // Decodes the references of text[0..length) in place, left to right
    // (see the attribute rules); answers true when one gave a byte of 0x80 or
    // above. length is updated.
    static bool decodeReferences(char* text, int32& length, bool iso);

protected:
    FStream* input;
    int32 lineCount;
    // While nonzero, endElement and characterData are not called.
    int32 skipping;
    // Set by a handler: parse returns true before its next token.
    int32 stopRequested;
    int32 errorCode;
    uint32 options;
    // 0 (the process default) until a declaration says encoding="utf-8";
    // then 65001.
    int32 codePage;
    // CmStrings, innermost on top; owning.
    CmStack openElements;
    // Attribute objects reused from one tag to the next; owning.
    CmArray attributePool;

    // One token of the content (inTag false) or of a tag, zero-terminated
    // in contentToken or tagToken; length is set.
    int32 nextToken(bool inTag, int32& length);
    // The byte at the read position, consumed; 0 at the end of the input.
    uint8 getChar() {
        if (readIndex == fillSize && !fillTo(1))
            return 0;
        return window[readIndex++];
    }
    // The byte offset bytes ahead of the read position, not consumed; 0 at
    // the end of the input.
    uint8 peekChar(uint32 offset = 0) {
        if (fillSize - readIndex <= offset && !fillTo(offset + 1))
            return 0;
        return window[readIndex + offset];
    }
    // Steps back over the byte just read; nothing for 0.
    void ungetChar(uint8 c) {
        if (c != 0 && readIndex > 0)
            --readIndex;
    }

private:
    // Reads blocks until count bytes lie ahead of the read position; false
    // when the input ended first.
    bool fillTo(uint32 count);
    // Absorbs the partner of a line end (CR LF or LF CR) and counts the line.
    void readLineEnd(uint8 c);
    int32 readContentToken(uint8 c, char* buffer, int32 maxLength, int32& length);
    int32 readTagToken(uint8 c, int32& length);
    int32 readTextToken(uint8 c, char* buffer, int32 maxLength, int32& length);
    // After a '<' of text: whether it starts the innermost element's end tag.
    bool endsText();

    void readStartTag(const char* name, void* userData);
    bool parseAttribute(const char* token, CmArray& list);
    bool readEndTag(const char* token, void* userData);
    void readText(const char* token, int32 length, void* userData);
    void readDeclaration();
    // Reads a comment's body, collecting it for comment() when collect is
    // set.
    void readComment(bool collect, void* userData);
    void skipCData();
    void skipDoctype();
    // Moves the attributes of list into the pool.
    void recycle(CmArray& list);

    // The read window: a few bytes already consumed (so that pushing back
    // never has to seek), then the bytes read ahead.
    uint8* window;
    uint32 readIndex;
    uint32 fillSize;
    // Blocks of the size of a token: the content token, a piece of text and
    // a piece of comment.
    char* contentToken;
    char* textBlock;
    char* commentBlock;
    // The tag token and an attribute's decoded value, grown as a long value
    // needs (up to kMaxValueLength and a little more).
    std::string tagToken;
    std::string decodedValue;
};

}  // namespace Kestrovan
