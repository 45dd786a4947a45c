// URLs from their text (well-formed absolute URLs only) and the text of
// file URLs made from paths.
#include "corefoundation/cfurl.h"

#include <gtest/gtest.h>

#include <string>

#include "support/cfstringtext.h"

namespace {

// Reads the text as UTF-8 and returns a URL the caller must release, or null when the text is
// refused. With no base URL, a relative text has nothing to resolve against.
CFURLRef urlOf(const char* text) {
    CFStringRef string =
        CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithString(kCFAllocatorDefault, string, nullptr);
    CFRelease(string);
    return url;
}

TEST(CFURLText, OnlyWellFormedAbsoluteTextsMakeAUrl) {
    struct Case {
        const char* text;
        bool made;
    } cases[] = {
        {"http://example.org/a?b=c#d", true},
        {"mailto:a@b.org?subject=Hi%20there", true},
        {"x-custom+v1.2:thing", true},
        {"http://example.org/a b", false},       // space
        {"http://example.org/\xc3\xa9", false},  // not ASCII
        {"http://example.org/%zz", false},       // broken escape
        {"http://example.org/%4", false},        // escape cut at the end
        {"http://example.org/\"x\"", false},     // quote
        {"http://example.org/\n", false},        // control character
        {"relative/path", false},
        {":nothing", false},
        {"1http://x", false},
        {"", false},
    };
    for (const Case& c : cases) {
        CFURLRef url = urlOf(c.text);
        EXPECT_EQ(url != nullptr, c.made) << c.text;
        // Refused texts give null, which CFRelease must not receive.
        if (url) {
            // The text comes back unchanged: %20 in the mailto case stays an escape.
            EXPECT_EQ(KestrovanTest::utf8Of(CFURLGetString(url)), c.text);
            CFRelease(url);
        }
    }
}

TEST(CFURLText, AFileUrlEncodesItsPathAndAFileTextDecodesBack) {
    // Left bare in a URL, # would start a fragment and % an escape, so both must be encoded, as
    // must the space and the non-ASCII letter.
    CFStringRef path = CFStringCreateWithCString(kCFAllocatorDefault, "/tmp/a b#c%d/\xc3\xa9.html",
                                                 kCFStringEncodingUTF8);
    CFURLRef file =
        CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, false);
    CFRelease(path);
    ASSERT_NE(file, nullptr);
    std::string text = KestrovanTest::utf8Of(CFURLGetString(file));
    // Escapes stand for UTF-8 bytes, so the one letter \xc3\xa9 becomes two, %C3%A9, while the
    // slashes stay as separators.
    EXPECT_EQ(text, "file:///tmp/a%20b%23c%25d/%C3%A9.html");
    CFRelease(file);

    // The added fragment is no part of the path and must be gone from the decoded result.
    CFURLRef back = urlOf((text + "#part").c_str());
    ASSERT_NE(back, nullptr);
    CFStringRef decoded = CFURLCopyFileSystemPath(back, kCFURLPOSIXPathStyle);
    EXPECT_EQ(KestrovanTest::utf8Of(decoded), "/tmp/a b#c%d/\xc3\xa9.html");
    // EXPECT_EQ does not end the test, so a null result can still get here.
    if (decoded)
        CFRelease(decoded);
    CFRelease(back);

    // A web URL names no file.
    CFURLRef web = urlOf("http://example.org/x");
    UInt8 buffer[64];
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(web, true, buffer, sizeof buffer));
    EXPECT_EQ(CFURLCopyFileSystemPath(web, kCFURLPOSIXPathStyle), nullptr);
    CFRelease(web);
}

}  // namespace
