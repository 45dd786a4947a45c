// Opening URLs through the desktop's opener: the URL reaches "xdg-open"
// (looked up in PATH) as one argument, untouched by any shell; a missing
// opener and a URL without a scheme are reported.
#include "coreservices/lsopen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/scopedenvironment.h"
#include "support/temporaryfolder.h"

namespace {

using KestrovanTest::ScopedEnvironment;
using KestrovanTest::TemporaryFolder;

CFURLRef urlOf(const char* text) {
    CFStringRef string =
        CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithString(kCFAllocatorDefault, string, nullptr);
    CFRelease(string);
    return url;
}

// The file's contents once it exists, waiting up to 30 s.
std::string awaitFile(const std::string& path) {
    for (int i = 0; i < 3000 && access(path.c_str(), F_OK) != 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    FILE* stream = std::fopen(path.c_str(), "rb");
    if (!stream)
        return "(not run)";
    std::string text;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, n);
    std::fclose(stream);
    return text;
}

TEST(LSOpenCFURLRef, HandsTheUrlToTheOpenerAsOneArgument) {
    TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    // The opener writes how many arguments it got and each one, then moves
    // the record into place.
    folder.write("xdg-open",
                 "#!/bin/sh\n"
                 "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$0.part\"\n"
                 "mv \"$0.part\" \"$0.args\"\n");
    chmod((folder / "xdg-open").c_str(), 0755);
    ScopedEnvironment path("PATH", (folder.path() + ":/usr/bin:/bin").c_str());

    // Characters a shell would act on stay in the one argument.
    const char* text = "http://example.org/a;touch$(x)&b='c'*";
    CFURLRef url = urlOf(text);
    ASSERT_NE(url, nullptr);
    CFURLRef launched = url;
    EXPECT_EQ(LSOpenCFURLRef(url, &launched), kCSNoErr);
    EXPECT_EQ(launched, nullptr);
    CFRelease(url);
    EXPECT_EQ(awaitFile(folder / "xdg-open.args"), std::string("1\n") + text + "\n");
}

TEST(LSOpenCFURLRef, ReportsAMissingOpenerAndUrlsItCannotOpen) {
    TemporaryFolder empty;
    ScopedEnvironment path("PATH", empty.path().c_str());
    CFURLRef url = urlOf("https://example.org/");
    EXPECT_EQ(LSOpenCFURLRef(url, nullptr), kLSApplicationNotFoundErr);
    CFRelease(url);

    EXPECT_EQ(LSOpenCFURLRef(nullptr, nullptr), kCSParamErr);
    // A relative path's URL has no scheme: it could pass for an option.
    CFStringRef relative =
        CFStringCreateWithCString(kCFAllocatorDefault, "-rf x", kCFStringEncodingUTF8);
    CFURLRef file =
        CFURLCreateWithFileSystemPath(kCFAllocatorDefault, relative, kCFURLPOSIXPathStyle, false);
    CFRelease(relative);
    EXPECT_EQ(LSOpenCFURLRef(file, nullptr), kCSParamErr);
    CFRelease(file);
}

}  // namespace
