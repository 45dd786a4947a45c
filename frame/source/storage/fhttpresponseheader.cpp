/*
 * Turns the bytes of a stream into the fields of an HTTP response header. One method gathers a
 * line byte by byte, which leaves the stream right behind the last line taken, and hands it to
 * another that interprets it by its place and by the status already noted. The first outcome other
 * than kNextLine ends the reading. The counters and fields are not reset, so another call to read
 * continues the same header, and a new response needs a new object.
 */
#include "storage/fhttpresponseheader.h"

#include <cstdint>
#include <cstring>

#include "containers/fstream.h"

namespace Kestrovan {

namespace {

// The line has no terminating zero, so its length is checked before the bytes are compared.
bool startsWith(const char* line, int32 length, const char* name) {
    int32 n = static_cast<int32>(std::strlen(name));
    return length >= n && std::memcmp(line, name, n) == 0;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The decimal number at or after the offset (characters that are no digits
// before it are skipped): 1 when one was read, 0 when there is none, -1 when
// it is larger than the limit.
int32 readNumber(const char* line, int32 length, int32 offset, int64 limit, int64& value) {
    int32 at = offset;
    while (at < length && !isDigit(line[at])) at++;
    if (at >= length)
        return 0;
    int64 number = 0;
    for (; at < length && isDigit(line[at]); at++) {
        int32 digit = line[at] - '0';
        // Tested before multiplying, so the number cannot overflow. With a limit of 999999, 99999
        // followed by 9 passes, while 100000 followed by any digit fails.
        if (number > (limit - digit) / 10)
            return -1;
        number = number * 10 + digit;
    }
    value = number;
    return 1;
}

}  // namespace

// Keeps the pointer without copying the text, so the reason must outlive this object, as a string
// literal does.
FHttpResponseHeader::Outcome FHttpResponseHeader::fail(const char* reason) {
    error = reason;
    return kFailed;
}

FHttpResponseHeader::Outcome FHttpResponseHeader::read(FStream& stream) {
    // Room for the longest line and the carriage return before its end.
    char line[kMaxLineLength + 1];
    for (;;) {
        int32 length = 0;
        bool ended = false;
        bool gotByte = false;
        char c = 0;
        while (stream.readRaw(&c, 1) == 1) {
            gotByte = true;
            // Line ends count too, and the sum runs across all lines.
            if (++size > kMaxHeaderSize)
                return fail("The response header is too long");
            // A zero byte ends a line just as a newline does.
            if (c == '\n' || c == 0) {
                ended = true;
                break;
            }
            // The array is full at 8193 characters. A line of 8192 plus its carriage return still
            // fits, and the check after stripping rejects 8193 without one.
            if (length == kMaxLineLength + 1)
                return fail("A line of the response header is too long");
            line[length++] = c;
        }
        if (!gotByte) {
            // The connection ended between lines.
            if (lines == 0)
                return fail("The server sent no answer");
            return kEndedEarly;
        }
        if (!ended)
            return fail("The response header was cut off");
        // A line of only a carriage return and newline thus gets length 0, the mark of the
        // header's end.
        if (c == '\n' && length > 0 && line[length - 1] == '\r')
            length--;
        if (length > kMaxLineLength)
            return fail("A line of the response header is too long");
        Outcome outcome = takeLine(line, length);
        if (outcome != kNextLine)
            return outcome;
    }
}

FHttpResponseHeader::Outcome FHttpResponseHeader::takeLine(const char* line, int32 length) {
    // Stored before it is interpreted, so a line that stops the reading is in the text as well.
    if (length > 0) {
        headerText.appendText8(line, length);
        headerText.appendText8("\n");
    }
    if (lines++ == 0) {
        if (length == 0)
            return fail("The server's answer has no status line");
        const void* blank = std::memchr(line, ' ', length);
        if (blank) {
            int64 value = 0;
            // Starting at the first blank passes over the version's digits: "HTTP/1.1 200 OK" is
            // read from offset 8 and gives 200. Without a number the status stays 0.
            int32 offset = static_cast<int32>(static_cast<const char*>(blank) - line);
            if (readNumber(line, length, offset, 999999, value) < 0)
                return fail("The status of the answer is out of range");
            status = static_cast<int32>(value);
        }
        return kNextLine;
    }
    if (length == 0)
        return kComplete;
    if (startsWith(line, length, "Content-Length:")) {
        int64 value = 0;
        int32 found = readNumber(line, length, 16, INT64_MAX, value);
        if (found < 0)
            return fail("The content length is out of range");
        // A line without digits leaves the length and its flag unchanged.
        if (found > 0) {
            contentLength = value;
            contentLengthFound = true;
        }
        return kNextLine;
    }
    // With another status the line is passed over. The text kept begins right after the colon,
    // including a blank there.
    if (startsWith(line, length, "Location:") &&
        (status == 301 || status == 302 || status == 307)) {
        location.assignText8(line + 9, length - 9);
        return kRedirect;
    }
    // The length test keeps length - 20 from going negative. Another scheme falls through, so a
    // later Basic line can still match.
    if (startsWith(line, length, "Proxy-Authenticate:") && status == 407 && length >= 20 &&
        startsWith(line + 20, length - 20, "Basic"))
        return kProxyAuthenticate;
    if (startsWith(line, length, "WWW-Authenticate:") && status == 401 && length >= 18 &&
        startsWith(line + 18, length - 18, "Basic"))
        return kServerAuthenticate;
    return kNextLine;
}

}  // namespace Kestrovan
