/*
 * Feeds response bytes from memory to FHttpResponseHeader::read() and checks the outcome, the
 * values taken from the header and how much of the stream was consumed. The parse() helper does
 * the reading for every test. Together they fix which lines decide the outcome for a status, how
 * strictly names are compared, and where numbers and lengths become too large.
 */
#include "storage/fhttpresponseheader.h"

#include <gtest/gtest.h>

#include <string>

#include "containers/fmemorystream.h"

using namespace Kestrovan;

namespace {

struct Parsed {
    FHttpResponseHeader::Outcome outcome;
    FHttpResponseHeader header;
    int64 left;
};

// Reads the header from the bytes; left is what the stream still holds.
Parsed parse(std::string bytes) {
    // The text is a by-value parameter, which gives the stream a writable block that lives until
    // the function returns. The stream only borrows it.
    Parsed parsed;
    FMemoryStream stream(bytes.data(), static_cast<int32>(bytes.size()));
    parsed.outcome = parsed.header.read(stream);
    parsed.left = stream.bytesLeft();
    return parsed;
}

}  // namespace

TEST(FHttpResponseHeader, ReadsStatusLengthAndLinesAndStopsAtTheBody) {
    Parsed parsed = parse("HTTP/1.0 200 OK\r\nContent-Length: 1000\r\nServer: s\r\n\r\nbody");
    EXPECT_EQ(parsed.outcome, FHttpResponseHeader::kComplete);
    EXPECT_EQ(parsed.header.getStatus(), 200);
    EXPECT_TRUE(parsed.header.hasContentLength());
    EXPECT_EQ(parsed.header.getContentLength(), 1000);
    // The kept text ends each line with a single newline whatever the input used, and leaves out
    // the blank line. Reading stops right behind that line, so the 4 bytes of "body" are left for
    // the caller.
    EXPECT_EQ(std::string(parsed.header.getHeaderText().chars8()),
              "HTTP/1.0 200 OK\nContent-Length: 1000\nServer: s\n");
    EXPECT_EQ(parsed.left, 4);
}

TEST(FHttpResponseHeader, DecidesByTheLinesThatMatterForTheStatus) {
    struct Case {
        const char* bytes;
        FHttpResponseHeader::Outcome outcome;
        int32 status;
    } cases[] = {
        {"HTTP/1.0 302 Found\r\nLocation: http://h/x\r\n\r\n", FHttpResponseHeader::kRedirect, 302},
        {"HTTP/1.0 200 OK\r\nLocation: http://h/x\r\n\r\n", FHttpResponseHeader::kComplete, 200},
        {"HTTP/1.0 407 P\r\nProxy-Authenticate: Basic realm=x\r\n\r\n",
         FHttpResponseHeader::kProxyAuthenticate, 407},
        {"HTTP/1.0 407 P\r\nProxy-Authenticate: Digest x\r\n\r\n", FHttpResponseHeader::kComplete,
         407},
        {"HTTP/1.0 401 U\r\nWWW-Authenticate: Basic\r\n\r\n",
         FHttpResponseHeader::kServerAuthenticate, 401},
        {"HTTP/1.0 401 U\r\nwww-authenticate: Basic\r\n\r\n", FHttpResponseHeader::kComplete, 401},
        {"NOBLANK\r\n\r\n", FHttpResponseHeader::kComplete, 0},
        {"HTTP/1.0 abc404\n\n", FHttpResponseHeader::kComplete, 404},
        {"HTTP/1.0 200 OK\r\nX: y\r\n", FHttpResponseHeader::kEndedEarly, 200},
        {"HTTP/1.0 200 OK\r\nX: y", FHttpResponseHeader::kFailed, 200},
        {"HTTP/1.0 9999999999 OK\r\n\r\n", FHttpResponseHeader::kFailed, 0},
        {"\r\nHTTP/1.0 200 OK\r\n\r\n", FHttpResponseHeader::kFailed, 0},
        {"", FHttpResponseHeader::kFailed, 0},
    };
    // A special outcome needs the right status and the right line together: Location counts with
    // 302 but not with 200, and of the authentication schemes tried only Basic does. Input that
    // stops after a finished line gives kEndedEarly, input that stops within a line kFailed.
    for (const Case& c : cases) {
        Parsed parsed = parse(c.bytes);
        EXPECT_EQ(parsed.outcome, c.outcome) << c.bytes;
        EXPECT_EQ(parsed.header.getStatus(), c.status) << c.bytes;
    }
    Parsed moved = parse("HTTP/1.0 307 T\r\nLocation: https://h/y\r\n\r\n");
    // The value is everything behind the colon, so the leading blank is still there and whoever
    // uses the address must allow for it.
    EXPECT_EQ(std::string(moved.header.getLocation().chars8()), " https://h/y");
}

TEST(FHttpResponseHeader, TakesOnlyTheExactContentLengthName) {
    Parsed other = parse("HTTP/1.0 200 OK\r\nContent-length: 7\r\n\r\n");
    EXPECT_FALSE(other.header.hasContentLength());
    EXPECT_EQ(other.header.getContentLength(), 0);
    // This is 2^63, one more than an int64 holds; the next value, 2^63 - 1, is still accepted.
    Parsed huge = parse("HTTP/1.0 200 OK\r\nContent-Length: 9223372036854775808\r\n\r\n");
    EXPECT_EQ(huge.outcome, FHttpResponseHeader::kFailed);
    Parsed largest = parse("HTTP/1.0 200 OK\r\nContent-Length: 9223372036854775807\r\n\r\n");
    EXPECT_EQ(largest.header.getContentLength(), INT64_MAX);
}

TEST(FHttpResponseHeader, RefusesLinesAndHeadersBeyondTheBounds) {
    // "X: " takes 3 characters, so this line is exactly kMaxLineLength long without its line end.
    // The next one is 3 longer.
    std::string fits =
        "HTTP/1.0 200 OK\r\nX: " + std::string(FHttpResponseHeader::kMaxLineLength - 3, 'a') +
        "\r\n\r\n";
    EXPECT_EQ(parse(fits).outcome, FHttpResponseHeader::kComplete);
    std::string longLine =
        "HTTP/1.0 200 OK\r\nX: " + std::string(FHttpResponseHeader::kMaxLineLength, 'a') + "\n\n";
    EXPECT_EQ(parse(longLine).outcome, FHttpResponseHeader::kFailed);
    std::string many = "HTTP/1.0 200 OK\r\n";
    // Each line is 105 bytes and short enough by itself, so only the total can cause the refusal,
    // as the error text confirms.
    while (static_cast<int32>(many.size()) <= FHttpResponseHeader::kMaxHeaderSize)
        many += "X: " + std::string(100, 'b') + "\r\n";
    many += "\r\n";
    Parsed parsed = parse(many);
    EXPECT_EQ(parsed.outcome, FHttpResponseHeader::kFailed);
    EXPECT_STREQ(parsed.header.getError(), "The response header is too long");
}
