// The uniform types, file references and content types of the CoreServices
// stand-in, on a small folder of files, folders and symbolic links.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "coreservices/fsref.h"
#include "coreservices/lsinfo.h"
#include "coreservices/uttype.h"
#include "support/temporaryfolder.h"

namespace {

using KestrovanTest::TemporaryFolder;

// Owns one reference and releases it at the end of the scope. Null is accepted, because several
// calls under test are expected to return no object. It must not be copied: both copies would
// release the same reference.
struct CFHeld {
    CFTypeRef object;
    explicit CFHeld(CFTypeRef object) : object(object) {}
    ~CFHeld() {
        if (object)
            CFRelease(object);
    }
    // The cast is unchecked, so this is only for a held object that is a string or null.
    CFStringRef str() const { return static_cast<CFStringRef>(object); }
};

// The caller owns the returned string and has to release it, usually by putting it in a CFHeld.
CFStringRef text(const char* utf8) {
    return CFStringCreateWithCString(kCFAllocatorDefault, utf8, kCFStringEncodingUTF8);
}

std::string utf8(CFStringRef string) {
    char buffer[256] = {};
    return string && CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8)
               ? buffer
               : "<none>";
}

// The tag is released on return, while the identifier belongs to the caller. It may be null, as
// for an empty extension, so callers hold it in a CFHeld.
CFStringRef typeOfExtension(const char* extension) {
    CFHeld tag(text(extension));
    return UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, tag.str(), nullptr);
}

// The content type of the item at the path, or "<error N>".
std::string contentTypeOf(const std::string& path) {
    FSRef ref;
    // The path goes in as raw bytes, so a name that is not valid UTF-8 reaches the call unchanged.
    // The last argument is null because the directory flag is not wanted here.
    OSStatus status = FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr);
    if (status != kCSNoErr)
        return "<error " + std::to_string(status) + ">";
    CFTypeRef value = nullptr;
    // On success the caller owns the value, which is why it is put in a CFHeld only after the
    // status has been checked.
    status = LSCopyItemAttribute(&ref, kLSRolesAll, kLSItemContentType, &value);
    if (status != kCSNoErr)
        return "<error " + std::to_string(status) + ">";
    CFHeld held(value);
    return utf8(held.str());
}

TEST(UniformTypes, IdentifiersComeFromExtensionsAndKeepTheirCase) {
    CFHeld chf(typeOfExtension("chf")), upper(typeOfExtension("CHF")), bin(typeOfExtension("bin"));
    ASSERT_NE(chf.object, nullptr);
    EXPECT_EQ(utf8(chf.str()), "kestrovan.extension.chf");
    // Another case is another type: only the preferred extensions compare
    // equal ignoring case.
    EXPECT_FALSE(UTTypeConformsTo(chf.str(), upper.str()));
    // The tag keeps the case it was made with, so "chf" and "CHF" come back as different strings
    // that are equal only when case is ignored.
    CFHeld tagA(UTTypeCopyPreferredTagWithClass(chf.str(), kUTTagClassFilenameExtension));
    CFHeld tagB(UTTypeCopyPreferredTagWithClass(upper.str(), kUTTagClassFilenameExtension));
    EXPECT_EQ(utf8(tagA.str()), "chf");
    EXPECT_EQ(CFStringCompare(tagA.str(), tagB.str(), kCFCompareCaseInsensitive),
              kCFCompareEqualTo);
    // No identifier for an empty tag or another tag class; no extension
    // for the fixed types.
    CFHeld empty(typeOfExtension(""));
    EXPECT_EQ(empty.object, nullptr);
    // A type constant stands where the tag class belongs, so the class is not the filename
    // extension one and no identifier is made.
    CFHeld otherClass(UTTypeCreatePreferredIdentifierForTag(kUTTypeData, chf.str(), nullptr));
    EXPECT_EQ(otherClass.object, nullptr);
    CFHeld folderTag(UTTypeCopyPreferredTagWithClass(kUTTypeFolder, kUTTagClassFilenameExtension));
    EXPECT_EQ(folderTag.object, nullptr);

    // Pairs listed in both directions show that conformance runs one way: a volume is a folder,
    // but a folder is not a volume. The rows borrow the strings of chf and bin, which stay held
    // until the test ends.
    struct Case {
        CFStringRef type, conformsTo;
        bool expected;
    } cases[] = {
        {chf.str(), chf.str(), true},          {chf.str(), bin.str(), false},
        {chf.str(), kUTTypeData, true},        {chf.str(), kUTTypeItem, true},
        {kUTTypeData, chf.str(), false},       {kUTTypeVolume, kUTTypeFolder, true},
        {kUTTypeFolder, kUTTypeVolume, false}, {kUTTypeFolder, kUTTypeData, false},
        {kUTTypeAliasFile, kUTTypeItem, true}, {kUTTypeAliasFile, kUTTypeData, false},
        {nullptr, kUTTypeItem, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(UTTypeConformsTo(c.type, c.conformsTo)), c.expected)
            << utf8(c.type) << " -> " << utf8(c.conformsTo);
}

// googletest builds a new fixture object for each test, so the tests do not share a folder. A
// failed ASSERT in SetUp keeps the test body from running on a half-made folder.
class ItemsOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(folder.write("a.chf", "x"));
        ASSERT_TRUE(folder.write("noext", "x"));
        ASSERT_TRUE(folder.write(".hidden", "x"));
        // The bytes 0xEF and 0xFF make this name invalid UTF-8. The hex escapes end at "v" and
        // ".", which are not hex digits.
        ASSERT_TRUE(folder.write("na\xefve\xff.bin", "x"));
        ASSERT_EQ(mkdir((folder / "sub").c_str(), 0700), 0);
        // The four links differ on purpose: a relative target, an absolute one, a link to another
        // link, and a target that is never created.
        ASSERT_EQ(symlink("a.chf", (folder / "toFile").c_str()), 0);
        ASSERT_EQ(symlink((folder / "sub").c_str(), (folder / "toFolder").c_str()), 0);
        ASSERT_EQ(symlink("toFile", (folder / "toLink").c_str()), 0);
        ASSERT_EQ(symlink("missing", (folder / "dangling").c_str()), 0);
    }
    TemporaryFolder folder;
};

TEST_F(ItemsOnDisk, ContentTypesComeFromTheItemItself) {
    struct Case {
        std::string name, type;
    } cases[] = {
        {"a.chf", "kestrovan.extension.chf"},
        {"noext", "kestrovan.data"},
        {".hidden", "kestrovan.data"},
        // Names are bytes: an invalid one still has a type.
        {"na\xefve\xff.bin", "kestrovan.extension.bin"},
        {"sub", "kestrovan.folder"},
        {"toFile", "kestrovan.alias-file"},
        {"dangling", "kestrovan.alias-file"},
        {"missing", "<error -43>"},
    };
    // Links are not followed: toFile is typed as an alias file although it leads to a.chf, and
    // dangling has a type although its target does not exist.
    for (const Case& c : cases) EXPECT_EQ(contentTypeOf(folder / c.name), c.type) << c.name;
    EXPECT_EQ(contentTypeOf("/"), "kestrovan.volume");

    FSRef ref;
    EXPECT_EQ(FSPathMakeRef(nullptr, &ref, nullptr), kCSParamErr);
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.path().c_str()), &ref, nullptr),
              kCSNoErr);
    CFTypeRef value = nullptr;
    // A type constant is no attribute name, so the call is refused and value stays null, leaving
    // nothing to release.
    EXPECT_EQ(LSCopyItemAttribute(&ref, kLSRolesAll, kUTTypeData, &value), kCSParamErr);
    EXPECT_EQ(value, nullptr);
}

TEST_F(ItemsOnDisk, ALinkIsResolvedOneLevelAndAMissingTargetIsAnError) {
    struct Case {
        std::string name;
        OSErr status;
        std::string target;
        bool folder, aliased;
    } cases[] = {
        {"toFile", kCSNoErr, "a.chf", false, true},
        {"toFolder", kCSNoErr, "sub", true, true},
        // A chain stops after one level, at the next link.
        {"toLink", kCSNoErr, "toFile", false, true},
        {"a.chf", kCSNoErr, "a.chf", false, false},
        {"dangling", kCSFileNotFoundErr, "dangling", false, false},
    };
    for (const Case& c : cases) {
        FSRef ref;
        // Starts as true so that the false expected below shows the call wrote it. Even toFolder
        // gives false, because the reference is to the link and not to the folder behind it.
        Boolean isDirectory = true;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>((folder / c.name).c_str()), &ref,
                                &isDirectory),
                  kCSNoErr);
        EXPECT_FALSE(isDirectory) << c.name;
        Boolean targetIsFolder = false, wasAliased = false;
        // The reference is changed in place: for toFile its path goes from folder/toFile to
        // folder/a.chf, the relative target being joined to the link's folder. When the target is
        // missing, the path stays that of the link.
        EXPECT_EQ(FSResolveAliasFile(&ref, true, &targetIsFolder, &wasAliased), c.status) << c.name;
        EXPECT_EQ(ref.path, folder / c.target) << c.name;
        // The flags are compared only after success, so those in the dangling row are not used.
        if (c.status == kCSNoErr) {
            EXPECT_EQ(bool(targetIsFolder), c.folder) << c.name;
            EXPECT_EQ(bool(wasAliased), c.aliased) << c.name;
        }
    }
}

}  // namespace
