// The main bundle (the running executable) and the support-files folder of
// bundles.
#include "corefoundation/cfbundle.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temporaryfolder.h"

namespace {

// Takes over the reference and releases it, so it suits the results of Copy functions. A null or
// unreadable URL gives "(none)", which equals no expected path and shows up plainly in a failure.
std::string pathOf(CFURLRef url) {
    char buffer[4096] = {};
    bool ok = url && CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(buffer),
                                                      sizeof(buffer));
    if (url)
        CFRelease(url);
    return ok ? std::string(buffer) : std::string("(none)");
}

// readlink writes no terminator, so the string is built from the returned length; on failure it is
// empty.
std::string runningProgram() {
    char buffer[4096] = {};
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return length > 0 ? std::string(buffer, size_t(length)) : std::string();
}

// Set in the copy of this program that the test below starts.
const char* const kExpectedContents = "CFBUNDLE_EXPECTED_CONTENTS";

}  // namespace

TEST(CFBundle, theMainBundleIsTheRunningProgram) {
    if (std::getenv(kExpectedContents))
        GTEST_SKIP() << "a copy started by the test of the Contents folder";
    CFBundleRef main = CFBundleGetMainBundle();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(CFBundleGetMainBundle(), main);
    std::string program = runningProgram();
    EXPECT_EQ(pathOf(CFBundleCopyBundleURL(main)), program);
    // No "Contents" beside the test programs: the program's own folder.
    std::string folder = program.substr(0, program.rfind('/'));
    ASSERT_FALSE(std::filesystem::exists(folder + "/Contents"));
    // The path of a folder URL may end in a slash, so trailing ones are cut before comparing,
    // though a lone "/" is kept.
    std::string support = pathOf(CFBundleCopySupportFilesDirectoryURL(main));
    while (support.size() > 1 && support.back() == '/') support.pop_back();
    EXPECT_EQ(support, folder);
    EXPECT_EQ(CFBundleCopyBundleURL(nullptr), nullptr);
    EXPECT_EQ(CFBundleCopySupportFilesDirectoryURL(nullptr), nullptr);
}

// Runs in two processes. The parent copies this program beside a "Contents" folder and starts the
// copy with the variable set; the copy takes the first branch, compares and returns, so it never
// starts another copy. Its exit status carries the result back.
TEST(CFBundle, theContentsFolderBesideTheProgramHoldsItsSupportFiles) {
    if (const char* expected = std::getenv(kExpectedContents)) {
        std::string support = pathOf(CFBundleCopySupportFilesDirectoryURL(CFBundleGetMainBundle()));
        while (support.size() > 1 && support.back() == '/') support.pop_back();
        EXPECT_EQ(support, expected);
        return;
    }
    // A copy of this program in a folder with "Contents" finds it there.
    KestrovanTest::TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid() && folder.makeFolder("Contents"));
    std::string copy = folder / "program";
    std::filesystem::copy_file(runningProgram(), copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv(kExpectedContents, (folder / "Contents").c_str(), 1);
        // The filter has to follow this test's name if it is renamed. execl returns only on
        // failure, and _exit then ends the child without running the destructors and exit handlers
        // it inherited.
        execl(copy.c_str(), copy.c_str(),
              "--gtest_filter=CFBundle.theContentsFolderBesideTheProgramHoldsItsSupportFiles",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal fails the first half, and one that could not start the copy fails
    // with 127.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(CFBundle, aFolderBundleKeepsItsSupportFilesInContents) {
    if (std::getenv(kExpectedContents))
        GTEST_SKIP() << "a copy started by the test of the Contents folder";
    KestrovanTest::TemporaryFolder folder;
    ASSERT_TRUE(folder.makeFolder("Tool.bundle"));
    std::string path = folder / "Tool.bundle";
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.data()), CFIndex(path.size()),
        true);
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    ASSERT_NE(bundle, nullptr);
    std::string location = pathOf(CFBundleCopyBundleURL(bundle));
    while (location.size() > 1 && location.back() == '/') location.pop_back();
    EXPECT_EQ(location, path);
    // No "Contents" folder was made here: for a folder bundle the answer is formed from its path,
    // without the folder having to exist.
    std::string support = pathOf(CFBundleCopySupportFilesDirectoryURL(bundle));
    while (support.size() > 1 && support.back() == '/') support.pop_back();
    EXPECT_EQ(support, path + "/Contents");
    // A created bundle belongs to the caller, unlike the main bundle above, which is only
    // borrowed.
    CFRelease(bundle);
}
