/*
 * Pulls bytes from a stream through a sliding window, cuts them into tokens and calls a subclass's
 * handlers as it goes, building no tree. parse is the loop: nextToken names the kind of the next
 * token, and a reader for that kind consumes the rest of the construct. The names of open elements
 * sit on a stack that decides which end tag is accepted and when a nested parse returns. Readers
 * and handlers report failure through the shared errorCode, which parse tests after each token. An
 * element's name stays in contentToken while its attributes pass through tagToken, so reading on
 * inside a tag leaves the name intact.
 */
#include "storage/fxmlparser.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/onetimeprocedure.h"
#include "containers/cmstring.h"
#include "containers/ffiletype.h"
#include "containers/fstream.h"
#include "storage/fxmlattribute.h"
#include "storage/fxmlentities.h"

namespace Kestrovan {

namespace {

// Consumed bytes kept in front of the read position for pushing back.
constexpr uint32 kHistory = 16;
// History, the longest look ahead (an end-tag name) and one block read.
constexpr uint32 kWindowSize = kHistory + FXmlParser::kMaxTokenLength + 2 + FXmlParser::kBlockSize;

bool isBlank(uint8 c) {
    return c == ' ' || c == '\t';
}

bool isLineEnd(uint8 c) {
    return c == '\r' || c == '\n';
}

bool isWhite(uint8 c) {
    return isBlank(c) || isLineEnd(c);
}

bool isAsciiLetter(uint8 c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether scanf's %x or %d may read the byte: white space, a sign, the
// "0x" prefix or a hexadecimal digit.
bool mayBeReadAsNumber(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) ||
           std::isspace(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == 'x' ||
           c == 'X';
}

// The byte a reference stands for (the text between "&" and ";"), or 0 when
// it stays as written.
uint8 decodeReference(const char* name, int32 length, bool iso) {
    // "&;" has an empty name and stays as written.
    if (length <= 0)
        return 0;
    int32 code = -1;
    if (name[0] == '#') {
        // The numeric forms are read as the C library's scanf reads them;
        // scanf reads nothing past the bytes it may take, so only those are
        // copied.
        int32 n = 1;
        while (n < length && mayBeReadAsNumber(name[n])) ++n;
        // The name runs on into the rest of the text without a zero behind it; the copy gives
        // sscanf a terminated string. Reading stops at the first byte that fits no number, so
        // "#65z" is read as 65.
        std::string text(name, static_cast<size_t>(n));
        unsigned int hex = 0;
        int decimal = 0;
        // Only the low eight bits of a number count: "#x141" gives 0x41 and "#321" gives 65, both
        // 'A'. A bare "#x" leaves the hexadecimal read an empty string and the decimal read an
        // 'x'; both fail and code stays -1.
        if (text.size() > 1 && text[1] == 'x' && std::sscanf(text.c_str() + 2, "%x", &hex) == 1)
            code = static_cast<int32>(hex & 0xFF);
        else if (std::sscanf(text.c_str() + 1, "%d", &decimal) == 1)
            code = static_cast<int32>(static_cast<unsigned int>(decimal) & 0xFF);
    } else {
        code = findXmlEntityCode(name, length, iso);
    }
    // A reference never yields a 0 byte, so decoding cannot put a terminator in the middle of a
    // text. "#256" has the low byte 0 and therefore stays as written.
    return code > 0 ? static_cast<uint8>(code) : 0;
}

// Indexed by ErrorCode, so the order must follow the enum and a new code needs its text at the
// same place.
const char16* const kErrorTexts[] = {
    u"",
    u"Xml data malformed!",
    u"Unexpected tag or invalid attributes!",
    u"Unexpected end of file!",
    u"Not enough actual attributes in tag!",
    u"Unexpected Tag!",
};

// The XML file type, registered at start-up before the application runs.
bool registerXmlFileType(OneTimeProcedure*) {
    // Static, so the address handed to registerType stays valid after this function returns.
    static FFileType xmlType("XML File", nullptr, "xml", "xml", "text/xml");
    FFileType::registerType(&xmlType);
    return true;
}

OneTimeProcedure gRegisterXmlFileType(true, &registerXmlFileType, "FXmlParser", 0);

}  // namespace

FXmlParser::FXmlParser(FStream* input)
    : input(input),
      lineCount(0),
      skipping(0),
      stopRequested(0),
      errorCode(kNoError),
      options(0),
      codePage(0),
      attributePool(0, 10),
      window(new uint8[kWindowSize]),
      readIndex(0),
      fillSize(0),
      contentToken(new char[kMaxTokenLength + 1]),
      textBlock(new char[kMaxTokenLength + 1]),
      commentBlock(new char[kCommentBlockSize + 1]) {
    // Both containers own their objects, which is why the destructor frees only the input and the
    // four plain blocks. The blocks for tokens, text and comments have one byte beyond their limit
    // for the closing zero.
    openElements.setOwnership(CmContainer::kOwns);
    attributePool.setOwnership(CmContainer::kOwns);
    if (input)
        input->addReference();
}

FXmlParser::~FXmlParser() {
    if (input)
        input->dropReference();
    delete[] window;
    delete[] contentToken;
    delete[] textBlock;
    delete[] commentBlock;
}

bool FXmlParser::endElement(const char*, void*) {
    return true;
}

void FXmlParser::characterData(const char*, int32, void*) {}

void FXmlParser::comment(const char*, void*, int32) {}

void FXmlParser::setInput(FStream* newInput) {
    // The new stream is referenced before the old one is released, so passing the current input
    // again cannot destroy it in between. Line count, open elements and error code carry over to
    // the new input.
    if (newInput)
        newInput->addReference();
    if (input)
        input->dropReference();
    input = newInput;
    readIndex = fillSize = 0;
}

void FXmlParser::syncInputPosition() {
    if (!input)
        return;
    // The stream stands behind everything read ahead: at position 8192 with 100 bytes unread, the
    // seek goes to 8092. The consumed bytes kept for pushing back are dropped too, so ungetChar
    // does nothing until another byte is read.
    int64 unread = getUnreadCount();
    input->seek(input->tell() - unread, FStreamer::kSeekSet);
    readIndex = fillSize = 0;
}

// Reading

bool FXmlParser::fillTo(uint32 count) {
    // A read may deliver less than a block, so reading repeats until enough bytes lie ahead.
    while (fillSize - readIndex < count) {
        if (!input)
            return false;
        // No room for a whole block: the window slides down, keeping the unread bytes and up to
        // kHistory consumed ones. Offsets relative to readIndex stay right, but pointers into the
        // window do not survive a call that may fill. The window size guarantees room for a block
        // after the slide as long as count stays within a token's length plus 2; a longer look
        // ahead needs a larger window.
        if (fillSize + kBlockSize > kWindowSize) {
            uint32 keep = readIndex < kHistory ? readIndex : kHistory;
            uint32 from = readIndex - keep;
            std::memmove(window, window + from, fillSize - from);
            fillSize -= from;
            readIndex = keep;
        }
        int64 got = input->readRaw(window + fillSize, kBlockSize);
        // End of input and a failed read look the same to the callers: getChar and peekChar answer
        // 0, just as for a 0 byte in the data.
        if (got <= 0)
            return false;
        fillSize += static_cast<uint32>(got);
    }
    return true;
}

void FXmlParser::readLineEnd(uint8 c) {
    uint8 next = peekChar();
    // The two bytes must differ to be one line end: CR LF counts one line, LF LF counts two, the
    // second through its own token. Stepping readIndex is enough because peekChar has already
    // loaded the partner.
    if ((c == '\r' && next == '\n') || (c == '\n' && next == '\r'))
        ++readIndex;
    ++lineCount;
}

// Tokens

int32 FXmlParser::nextToken(bool inTag, int32& length) {
    length = 0;
    // Only the first byte is cleared. Inside a tag the element's name still stands from
    // contentToken + 1 on and must survive until readStartTag has copied it or passed it to the
    // handler.
    contentToken[0] = 0;
    tagToken.clear();
    uint8 c = getChar();
    if (c == 0)
        return kEndToken;
    if (isBlank(c) && !(options & kKeepWhitespace)) {
        do c = getChar();
        while (isBlank(c));
        // The first byte behind the blanks belongs to the next token. At the end of the input c is
        // 0 and nothing is pushed back.
        ungetChar(c);
        return kWhitespaceToken;
    }
    if (isLineEnd(c)) {
        readLineEnd(c);
        return kLineEndToken;
    }
    if (inTag)
        return readTagToken(c, length);
    int32 kind = readContentToken(c, contentToken, kMaxTokenLength, length);
    contentToken[length] = 0;
    return kind;
}

namespace {

// Appends to a token buffer; false once it is full.
struct TokenText {
    char* buffer;
    int32 maxLength;
    // Bound to the caller's count, so the length is right even when a token breaks off, and
    // nextToken can put its closing zero there.
    int32& length;

    bool put(uint8 c) {
        if (length >= maxLength)
            return false;
        buffer[length++] = static_cast<char>(c);
        return true;
    }
};

}  // namespace

int32 FXmlParser::readContentToken(uint8 c, char* buffer, int32 maxLength, int32& length) {
    if (c != '<')
        return readTextToken(c, buffer, maxLength, length);
    TokenText text{buffer, maxLength, length};
    text.put('<');
    uint8 d = getChar();
    // An end tag runs up to and including its '>' and refuses white space;
    // an instruction's name stops before white space.
    auto readName = [&](bool endTag) -> int32 {
        text.put(d);
        for (;;) {
            uint8 e = getChar();
            if (e == 0)
                return kEndToken;
            if (isWhite(e)) {
                // "</a >" is an error here, while the white space behind an instruction's name is
                // given back for the attribute tokens that follow.
                if (endTag)
                    return kErrorToken;
                ungetChar(e);
                return kInstructionToken;
            }
            if (!text.put(e))
                return kErrorToken;
            // Tested after the byte is stored, so an end tag's token reads "</name>" with its '>'.
            if (endTag && e == '>')
                return kEndTagToken;
        }
    };
    switch (d) {
        case 0:
            return kEndToken;
        case '/':
            return readName(true);
        case '?':
            return readName(false);
        case '!': {
            uint8 e = getChar();
            // The number of opener bytes still to pass once e is read: one '-' for a comment,
            // "CDATA[" and "OCTYPE" with six each. The readers of these constructs start directly
            // at the body.
            int32 skip = 0;
            int32 kind = kErrorToken;
            if (e == '-') {
                skip = 1;
                kind = kCommentToken;
            } else if (e == '[') {
                skip = 6;
                kind = kCDataToken;
            } else if (e == 'D' || e == 'd') {
                skip = 6;
                kind = kDoctypeToken;
            }
            for (int32 i = 0; i < skip; ++i) getChar();
            return kind;
        }
        default:
            // A start tag's name runs up to white space, '/' or '>'.
            for (uint8 e = d;; e = getChar()) {
                if (e == 0)
                    return kEndToken;
                // The delimiter goes back because '/' and '>' are tokens of their own inside the
                // tag, and white space there may be a line end to count.
                if (isWhite(e) || e == '/' || e == '>') {
                    ungetChar(e);
                    return kStartTagToken;
                }
                if (!text.put(e))
                    return kErrorToken;
            }
    }
}

int32 FXmlParser::readTagToken(uint8 c, int32& length) {
    switch (c) {
        case '/':
            return getChar() == '>' ? kEmptyEndToken : kErrorToken;
        case '>':
            return kTagEndToken;
        case '?':
            return getChar() == '>' ? kInstructionEndToken : kErrorToken;
        default:
            break;
    }
    // An attribute: everything up to the first '=', then the quoted value.
    // The part before the value is a token's length at most, the value
    // kMaxValueLength bytes.
    int32 kind = kErrorToken;
    // White space before the '=' stays in the token and is passed over by parseAttribute; white
    // space behind the '=' is dropped here. So a = "x" becomes a ="x" in tagToken.
    for (uint8 e = c;; e = getChar()) {
        if (e == 0)
            return kEndToken;
        if (tagToken.size() >= static_cast<size_t>(kMaxTokenLength))
            return kErrorToken;
        tagToken += static_cast<char>(e);
        if (e == '=')
            break;
    }
    uint8 quote = getChar();
    while (isWhite(quote)) quote = getChar();
    if (quote == 0)
        return kEndToken;
    if (quote != '"' && quote != '\'')
        return kErrorToken;
    tagToken += static_cast<char>(quote);
    const size_t valueStart = tagToken.size();
    // Tracks the byte before e for the backslash rule. parseAttribute looks for the closing quote
    // again by the same rule, so the two must change together or they will disagree on where a
    // value ends.
    uint8 previous = 0;
    for (;;) {
        uint8 e = getChar();
        if (e == 0) {
            kind = kEndToken;
            break;
        }
        // A value of exactly kMaxValueLength bytes still passes, since its closing quote may be
        // added at that size. One more value byte makes the next round stop, with kind still
        // kErrorToken.
        if (tagToken.size() - valueStart > static_cast<size_t>(kMaxValueLength))
            break;
        tagToken += static_cast<char>(e);
        if (e == quote && !((options & kBackslashQuotes) && previous == '\\')) {
            kind = kAttributeToken;
            break;
        }
        previous = e;
    }
    length = static_cast<int32>(tagToken.size());
    return kind;
}

int32 FXmlParser::readTextToken(uint8 c, char* buffer, int32 maxLength, int32& length) {
    buffer[length++] = static_cast<char>(c);
    for (;;) {
        // A full buffer is a normal text token, not an error; readText goes on from the read
        // position with the rest of the run.
        if (length >= maxLength)
            return kTextToken;
        if (readIndex == fillSize && !fillTo(1))
            return kEndToken;
        // Copy the run of plain bytes in one go.
        const uint8* p = window + readIndex;
        // Bounded by both the bytes loaded and the room left in the buffer. Reaching this end
        // means one of the two ran out, and the top of the loop finds out which.
        const uint8* end = window + fillSize;
        if (end - p > maxLength - length)
            end = p + (maxLength - length);
        while (p < end && *p != '<' && *p != 0) buffer[length++] = static_cast<char>(*p++);
        readIndex = static_cast<uint32>(p - window);
        if (p == end)
            continue;
        // Steps over the '<' or 0 byte first, because endsText peeks from the byte behind the '<'.
        // p must not be used after that call: peeking may move the window.
        ++readIndex;
        if (*p == 0)
            return kEndToken;
        if (endsText()) {
            --readIndex;
            return kTextToken;
        }
        // A '<' that does not end the text is kept as a character: inside element a, "1<2</a>"
        // gives the token "1<2". There is room for it, as the copy stopped short of the buffer's
        // end.
        buffer[length++] = '<';
    }
}

// Only peeks, so the caller can still give the '<' back. With no element open, every '<' ends the
// text. The comparison may look ahead by the whole length of the name, which is what the window's
// size allows for.
bool FXmlParser::endsText() {
    CmString* innermost = static_cast<CmString*>(openElements.top());
    if (!innermost)
        return true;
    if (peekChar() != '/')
        return false;
    const char* name = innermost->chars8();
    for (uint32 i = 0; name[i]; ++i) {
        if (peekChar(i + 1) != static_cast<uint8>(name[i]))
            return false;
    }
    return true;
}

// Parsing

bool FXmlParser::parse(void* userData) {
    errorCode = kNoError;
    // A start handler that calls parse does so with its element already on the stack, so the end
    // tag that brings the depth to one less closes exactly that element. At top level this is 0
    // and the depth can never reach -1.
    int32 outerDepth = openElements.getCount();
    for (;;) {
        // Nothing here clears the flag, so once a handler sets it in a nested parse, each
        // enclosing parse returns as well.
        if (stopRequested)
            return true;
        int32 length = 0;
        switch (nextToken(false, length)) {
            case kEndToken:
                return true;
            case kStartTagToken:
                readStartTag(contentToken + 1, userData);
                break;
            case kEndTagToken: {
                if (!readEndTag(contentToken, userData))
                    return false;
                int32 depth = openElements.getCount();
                if (((options & kStopAfterRoot) && depth == 0) || depth == outerDepth - 1)
                    return true;
                break;
            }
            case kTextToken:
                readText(contentToken, length, userData);
                break;
            case kLineEndToken:
            case kWhitespaceToken:
                break;
            case kInstructionToken:
                readDeclaration();
                break;
            case kCommentToken:
                readComment((options & kReadComments) != 0, userData);
                break;
            case kCDataToken:
                skipCData();
                break;
            case kDoctypeToken:
                skipDoctype();
                break;
            default:
                errorCode = kMalformed;
                return false;
        }
        // The readers of start tags, text, comments and the like return nothing and report only
        // through errorCode. A failure in a nested parse also reaches the outer one here.
        if (errorCode != kNoError)
            return false;
    }
}

// To be called from a start handler for an element opened with isEmpty 0. The inner parse consumes
// the element's end tag, so endElement is not called for the skipped element itself. An empty
// element is not on the stack; for one, reading would run on to the end tag of the enclosing
// element.
bool FXmlParser::skipElement() {
    skipping = 1;
    bool result = parse(nullptr);
    skipping = 0;
    return result;
}

// Called on failure too, so the attributes of a broken tag return to the pool, which owns them.
void FXmlParser::recycle(CmArray& list) {
    for (int32 i = 0; i < list.getCount(); ++i) attributePool.add(list.at(i));
    list.removeAll();
}

// name points into contentToken and holds only until the next content token is read. For an empty
// element the handler gets that pointer; nothing is pushed and endElement is not called.
void FXmlParser::readStartTag(const char* name, void* userData) {
    CmArray attributes(0, 10);
    bool isEmpty = false;
    bool done = false;
    while (!done && errorCode == kNoError) {
        int32 length = 0;
        switch (nextToken(true, length)) {
            case kLineEndToken:
            case kWhitespaceToken:
                break;
            case kAttributeToken:
                if (!parseAttribute(tagToken.c_str(), attributes))
                    errorCode = kMalformed;
                break;
            case kEmptyEndToken:
                isEmpty = true;
                done = true;
                break;
            case kTagEndToken:
                done = true;
                break;
            default:
                errorCode = kMalformed;
                break;
        }
    }
    if (errorCode == kNoError && !isEmpty) {
        // With 256 elements open, one more non-empty start tag fails. An empty element takes no
        // place on the stack and is still accepted.
        if (openElements.getCount() >= kMaxDepth) {
            errorCode = kMalformed;
        } else {
            auto* entry = new CmString(name);
            openElements.push(entry);
            // The pushed copy outlives nested parsing of the content.
            name = entry->chars8();
        }
    }
    // Called while skipping as well. The second test of errorCode keeps a more precise code set by
    // the handler or by a parse nested in it; otherwise a refusal becomes
    // kUnexpectedTagOrAttributes.
    if (errorCode == kNoError && !startElement(name, &attributes, isEmpty ? 1 : 0, userData) &&
        errorCode == kNoError)
        errorCode = kUnexpectedTagOrAttributes;
    recycle(attributes);
}

bool FXmlParser::decodeReferences(char* text, int32& length, bool iso) {
    // One pass: bytes are copied down over the references already decoded.
    // nextStop is the first ';' after the current '&'; it stays valid for
    // every later '&' before it.
    bool high = false;
    // out never passes i, since a reference is longer than its one byte. For "a&#65;b", i is 1 and
    // nextStop 5; 'A' goes to index 1, i jumps behind the ';', 'b' goes to index 2 and length
    // becomes 3. The output is not scanned again: "&#38;#65;" ends as "&#65;".
    int32 out = 0;
    int32 nextStop = -1;
    for (int32 i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '&') {
            // Searching only when the last ';' has been passed keeps a text full of '&' from being
            // scanned once for each of them. When no ';' is left, nextStop is length and the
            // search is not repeated.
            if (nextStop <= i) {
                const void* found =
                    std::memchr(text + i + 1, ';', static_cast<size_t>(length - i - 1));
                nextStop =
                    found ? static_cast<int32>(static_cast<const char*>(found) - text) : length;
            }
            if (nextStop < length) {
                uint8 byte = decodeReference(text + i + 1, nextStop - i - 1, iso);
                if (byte != 0) {
                    text[out++] = static_cast<char>(byte);
                    i = nextStop;
                    if (byte >= 0x80)
                        high = true;
                    continue;
                }
            }
        }
        text[out++] = c;
    }
    // The closing zero may land at the old length, so the caller's buffer needs one byte beyond
    // the text.
    length = out;
    text[length] = 0;
    return high;
}

bool FXmlParser::parseAttribute(const char* token, CmArray& list) {
    const char* p = token;
    while (*p && *p != '=' && !isWhite(static_cast<uint8>(*p))) ++p;
    // The token has no 0 byte inside, as one would have ended it, so these scans can rely on its
    // terminator.
    int32 nameLength = static_cast<int32>(p - token);
    if (nameLength > kMaxNameLength)
        return false;
    while (isWhite(static_cast<uint8>(*p))) ++p;
    if (*p != '=')
        return false;
    ++p;
    while (isWhite(static_cast<uint8>(*p))) ++p;
    char quote = *p;
    if (quote != '"' && quote != '\'')
        return false;
    const char* value = ++p;
    while (*p && !(*p == quote && !((options & kBackslashQuotes) && p[-1] == '\\'))) ++p;
    int32 valueLength = static_cast<int32>(p - value);
    if (valueLength > kMaxValueLength)
        return false;

    decodedValue.assign(value, static_cast<size_t>(valueLength));
    // From here valueLength is the decoded length, while decodedValue keeps its longer size; the
    // end is marked by valueLength and the zero written behind it.
    bool high = decodeReferences(decodedValue.data(), valueLength, (options & kIsoEntities) != 0);
    const char* decoded = decodedValue.c_str();

    FXmlAttribute* attribute = nullptr;
    int32 pooled = attributePool.getCount();
    // The pool is empty only until enough attributes have come back from earlier tags; a new
    // object is made then and joins the pool through recycle.
    if (pooled > 0) {
        attribute = static_cast<FXmlAttribute*>(attributePool.at(pooled - 1));
        // Out of the owning pool with its reference, which the list takes.
        attributePool.setOwnership(CmContainer::kPointsOnly);
        attributePool.removeAt(pooled - 1);
        attributePool.setOwnership(CmContainer::kOwns);
    } else {
        attribute = new FXmlAttribute;
    }
    attribute->name.assignText8(token, nameLength);
    attribute->value.assignText8(decoded, valueLength);
    // Only high bytes that came from references count; bytes of 0x80 and above written directly
    // leave the value as 8-bit text.
    if (high && (options & kWidenHighValues))
        attribute->value.widen(0);
    list.add(attribute);
    return true;
}

bool FXmlParser::readEndTag(const char* token, void* userData) {
    // Popped before the handler runs, so getCurrentElementName inside endElement answers the
    // enclosing element. An end tag with nothing open is malformed.
    auto* innermost = static_cast<CmString*>(openElements.pop());
    if (!innermost) {
        errorCode = kMalformed;
        return false;
    }
    const char* name = innermost->chars8();
    // token + 2 passes over the "</".
    if (std::strncmp(token + 2, name, std::strlen(name)) != 0)
        errorCode = kMalformed;
    else if (!skipping && !endElement(name, userData))
        errorCode = kUnexpectedTagOrAttributes;
    // Released only now, because endElement was given a pointer into this string.
    innermost->dropReference();
    return errorCode == kNoError;
}

// token holds the start of the run, already read by readTextToken; what follows is gathered in
// textBlock and delivered in pieces. While skipping, the bytes are consumed the same way but not
// delivered.
void FXmlParser::readText(const char* token, int32 length, void* userData) {
    if (!skipping)
        characterData(token, length, userData);
    int32 count = 0;
    bool atMarkup = false;
    while (errorCode == kNoError) {
        // The run of plain bytes in the window (up to a '<', a 0 byte or
        // the block's room) in one copy.
        if (readIndex < fillSize) {
            const uint8* from = window + readIndex;
            size_t room = std::min<size_t>(fillSize - readIndex, size_t(kMaxTokenLength - count));
            // room shrinks first to the '<' and then to a 0 byte before it, so the copy stops at
            // whichever comes first. That byte is then judged one at a time below.
            if (const void* markup = std::memchr(from, '<', room))
                room = static_cast<size_t>(static_cast<const uint8*>(markup) - from);
            if (const void* zero = std::memchr(from, 0, room))
                room = static_cast<size_t>(static_cast<const uint8*>(zero) - from);
            std::memcpy(textBlock + count, from, room);
            count += static_cast<int32>(room);
            readIndex += static_cast<uint32>(room);
            if (count == kMaxTokenLength) {
                textBlock[count] = 0;
                if (!skipping)
                    characterData(textBlock, count, userData);
                count = 0;
                continue;
            }
        }
        uint8 c = getChar();
        if (c == 0) {
            errorCode = kUnexpectedEndOfFile;
            break;
        }
        if (c == '<') {
            uint8 next = peekChar();
            // A '<' counts as markup only before a byte that can open a tag, instruction or
            // declaration. In "1 < 2" a space follows it, so it stays text.
            if (next == '/' || next == '?' || next == '!' || next == '_' || isAsciiLetter(next)) {
                ungetChar(c);
                atMarkup = true;
                break;
            }
        }
        // A place is free here, since a full block is delivered and count reset as soon as the
        // limit is reached.
        textBlock[count++] = static_cast<char>(c);
        if (count == kMaxTokenLength) {
            textBlock[count] = 0;
            if (!skipping)
                characterData(textBlock, count, userData);
            count = 0;
        }
    }
    // What was gathered is delivered even when the input ended inside the run; the closing call of
    // length 0 then does not follow.
    textBlock[count] = 0;
    if (count > 0 && !skipping)
        characterData(textBlock, count, userData);
    if (atMarkup && errorCode == kNoError && !skipping)
        characterData(textBlock, 0, userData);
}

void FXmlParser::readDeclaration() {
    CmArray attributes(0, 10);
    bool done = false;
    while (!done) {
        int32 length = 0;
        switch (nextToken(true, length)) {
            case kWhitespaceToken:
                break;
            case kInstructionEndToken:
                done = true;
                break;
            case kAttributeToken:
                if (!parseAttribute(tagToken.c_str(), attributes)) {
                    errorCode = kMalformed;
                    done = true;
                }
                break;
            default:
                errorCode = kMalformed;
                done = true;
                break;
        }
    }
    for (int32 i = 0; i < attributes.getCount(); ++i) {
        auto* attribute = static_cast<FXmlAttribute*>(attributes.at(i));
        // codePage is only recorded for getCodePage; the bytes given to the handlers are not
        // converted by it.
        if (std::strcmp(attribute->name.chars8(), "encoding") == 0 &&
            std::strcmp(attribute->value.chars8(), "utf-8") == 0)
            codePage = 65001;
    }
    recycle(attributes);
}

void FXmlParser::readComment(bool collect, void* userData) {
    int32 level = 0;
    int32 count = 0;
    // count is at most kCommentBlockSize, so the zero fits in the extra byte of the block.
    auto deliver = [&](int32 isLast) {
        commentBlock[count] = 0;
        comment(commentBlock, userData, isLast);
        count = 0;
    };
    for (;;) {
        uint8 c = getChar();
        if (c == 0) {
            errorCode = kUnexpectedEndOfFile;
            return;
        }
        // Line ends inside a comment are counted but do not become part of its text.
        if (isLineEnd(c)) {
            readLineEnd(c);
            continue;
        }
        if (c == '-') {
            if (peekChar() != '-')
                continue;
            getChar();
            // In "--->" the first two hyphens are followed by a third, so the second goes back
            // and, together with the third, forms the "-->" that ends the comment.
            if (peekChar() != '>') {
                // The first hyphen is dropped; the second is read again.
                ungetChar('-');
                continue;
            }
            getChar();
            if (level == 0) {
                if (collect && count > 0)
                    deliver(1);
                return;
            }
            --level;
            continue;
        }
        if (c == '<') {
            // Only a complete "<!--" counts; the bytes of a partial one are
            // dropped.
            if (peekChar() != '!' || (getChar(), peekChar() != '-') ||
                (getChar(), peekChar() != '-'))
                continue;
            getChar();
            // Normally openers nest: "<!-- a <!-- b --> c -->" ends at the second "-->". With the
            // option set while collecting, " a " is delivered as a closed piece at the inner
            // opener, level stays 0 and the first "-->" ends the comment.
            if (collect && (options & kCommentOpenerEndsPiece)) {
                if (count > 0)
                    deliver(1);
            } else {
                ++level;
            }
            continue;
        }
        if (collect) {
            commentBlock[count++] = static_cast<char>(c);
            if (count == kCommentBlockSize)
                deliver(0);
        }
    }
}

// The content is read over and reaches no handler.
void FXmlParser::skipCData() {
    int32 brackets = 0;
    for (;;) {
        uint8 c = getChar();
        if (c == 0) {
            errorCode = kUnexpectedEndOfFile;
            return;
        }
        if (c == '>' && brackets == 2)
            return;
        if (c == ']') {
            // Capped at 2 so that further brackets still count: "]]]>" ends the section. Any other
            // byte resets the count, so "]] >" does not.
            if (brackets < 2)
                ++brackets;
            continue;
        }
        brackets = 0;
        if (isLineEnd(c))
            readLineEnd(c);
    }
}

// A '>' ends the declaration only outside double quotes and brackets. In [<!ENTITY b "]>">]> the
// quoted "]>" is ignored, the next '>' lies in the brackets, and the last one ends it.
void FXmlParser::skipDoctype() {
    bool quoted = false;
    bool bracketed = false;
    for (;;) {
        uint8 c = getChar();
        if (c == 0) {
            errorCode = kUnexpectedEndOfFile;
            return;
        }
        if (isLineEnd(c)) {
            readLineEnd(c);
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == '[')
                bracketed = true;
            else if (c == ']')
                bracketed = false;
            else if (c == '>' && !bracketed)
                return;
        }
    }
}

// Texts

const char16* FXmlParser::getErrorText() const {
    // errorCode is a plain integer that subclasses can set, so a value outside the table gets the
    // empty text.
    if (errorCode < kNoError || errorCode > kUnexpectedTag)
        return kErrorTexts[0];
    return kErrorTexts[errorCode];
}

void FXmlParser::getLineText(String& out) const {
    char text[32];
    std::snprintf(text, sizeof text, "Line %d", lineCount + 1);
    out.assignText8(text);
    out.widen(0);
}

// The pointer belongs to the stack's entry and is valid until that element's end tag has been
// handled.
const char* FXmlParser::getCurrentElementName() const {
    auto* innermost = static_cast<CmString*>(openElements.top());
    return innermost ? innermost->chars8() : "";
}

// No zero is written behind the output; the caller must use the returned count.
int32 FXmlParser::foldText(FXmlFoldContext& context, const char* text, int32 length) {
    constexpr int32 kMaxReference = 10;
    char* out = context.output;
    int32 written = 0;
    int32 i = 0;
    bool lineStart = true;
    while (i < length) {
        uint8 c = static_cast<uint8>(text[i]);
        if (lineStart && isBlank(c)) {
            ++i;
            continue;
        }
        lineStart = false;
        if (isLineEnd(c)) {
            out[written++] = (context.flags & FXmlFoldContext::kJoinLines) ? ' ' : '\n';
            ++i;
            if (i < length && isLineEnd(static_cast<uint8>(text[i])))
                ++i;
            lineStart = true;
            continue;
        }
        if (c == '&' && (context.flags & FXmlFoldContext::kDecodeReferences)) {
            // Looks for the ';' within ten bytes. In "&#65;x" end stops at 4, the name is the
            // three bytes "#65", and reading goes on at 5. Without a ';' in reach the '&' is
            // copied like any other byte.
            int32 end = i + 1;
            while (end < length && end - i - 1 < kMaxReference && text[end] != ';' &&
                   !isWhite(static_cast<uint8>(text[end])))
                ++end;
            if (end < length && text[end] == ';') {
                uint8 byte = decodeReference(text + i + 1, end - i - 1, false);
                if (byte != 0) {
                    // A decoded byte is written without passing the folding rules: "&#10;" stays a
                    // line feed even with kJoinLines, and blanks behind it are kept.
                    out[written++] = static_cast<char>(byte);
                    i = end + 1;
                    continue;
                }
            }
        }
        out[written++] = static_cast<char>(c);
        ++i;
    }
    return written;
}

}  // namespace Kestrovan
