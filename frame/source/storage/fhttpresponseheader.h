// FHttpResponseHeader: the response header of an HTTP request, read line by
// line from a stream: the status line, then header lines up to the empty
// line that ends the header, after which the stream stands at the body.
//
// It notes the status, the content length and the lines received, and stops
// early at the lines that decide what the request does next: a redirection
// ("Location:" with the status 301, 302 or 307) and a request for Basic
// credentials ("Proxy-Authenticate:" with 407, "WWW-Authenticate:" with 401).
// Header names match whole, at the start of a line, in the case shown.
//
// What comes from the peer is bounded: a line longer than kMaxLineLength, a
// header longer than kMaxHeaderSize, a line cut off by the end of the
// connection and a number too large for its field all fail the header.
#pragma once

#include "base/fstring.h"

namespace Kestrovan {

class FStream;

class FHttpResponseHeader {
public:
    static constexpr int32 kMaxLineLength = 8192;
    static constexpr int32 kMaxHeaderSize = 65536;

    enum Outcome : int32 {
        // More lines are needed (never the answer of read).
        kNextLine,
        // The empty line after the status line: the body follows.
        kComplete,
        // The connection ended after whole lines, before the empty line.
        kEndedEarly,
        // Nothing or an empty status line received, a bound exceeded, a line
        // cut off or a number out of range.
        kFailed,
        // A "Location:" line with the status 301, 302 or 307.
        kRedirect,
        // A "Proxy-Authenticate: Basic" line with the status 407.
        kProxyAuthenticate,
        // A "WWW-Authenticate: Basic" line with the status 401.
        kServerAuthenticate
    };

    // Reads lines from the stream's position until the outcome is known.
    Outcome read(FStream& stream);

    // 0 until a status line with a number arrived.
    int32 getStatus() const { return status; }
    // The value of the last "Content-Length:" line; hasContentLength tells
    // whether there was one.
    bool hasContentLength() const { return contentLengthFound; }
    int64 getContentLength() const { return contentLength; }
    // The text after "Location:" of a redirection.
    const String& getLocation() const { return location; }
    // Every non-empty line received, each followed by "\n".
    const String& getHeaderText() const { return headerText; }
    // Why the header failed, in English; empty otherwise.
    const char* getError() const { return error; }

private:
    Outcome fail(const char* reason);
    // Takes one line (without its line end): kNextLine while the header goes
    // on, else the outcome.
    Outcome takeLine(const char* line, int32 length);

    int32 status = 0;
    int32 lines = 0;
    // The bytes read so far.
    int64 size = 0;
    bool contentLengthFound = false;
    int64 contentLength = 0;
    String location;
    String headerText;
    const char* error = "";
};

}  // namespace Kestrovan
