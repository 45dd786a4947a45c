/*
 * Pins down how FNPath splits, joins, compares, stores and places native paths. A path consists of
 * a folder text, a name and a kind, and the tests read these parts back as UTF-16 or turn the
 * whole into bytes with posix(). Stored forms are checked against bytes and attributes built by
 * hand and also by round trips through the archives. The FNPathOnDisk tests work in a temporary
 * folder to which the shared standard folders are redirected, then restored. Text encoding,
 * environment variables, application name and default pool are process-wide too, so tests that
 * change them put them back at their end.
 */
#include "storage/fnpath.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/classfactory.h"
#include "base/fstring.h"
#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "storage/fdefaults.h"
#include "storage/fnewarchive.h"
#include "storage/fxmlarchive.h"
#include "support/archiveroundtrip.h"
#include "support/memorydefaults.h"
#include "support/memorystream.h"
#include "support/pathtext.h"
#include "support/privilegedsetup.h"
#include "support/scopedenvironment.h"
#include "support/standardfolders.h"
#include "support/temporaryfolder.h"
#include "support/testattributes.h"
#include "support/usernamespace.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using KestrovanTest::ArchiveRoundTrip;
using KestrovanTest::TestAttributes;

namespace {

// Ignores the result of getPosixPath(), so a path that does not fit comes out as an empty string:
// a failed call leaves an empty text in the buffer.
std::string posix(const FNPath& path) {
    char buffer[FNPath::kPosixBufferSize];
    path.getPosixPath(buffer);
    return buffer;
}

// A native path of a name and a folder taken exactly as given.
struct RawPath : FNPath {
    // Writes both parts directly, without the split that a full path text goes through. Tests can
    // so build parts that a split would not give, such as the folder "//" or a ".." without its
    // separator. The parameters hide the members of the same name, hence the this-> in front.
    RawPath(const char16* name, const char16* folder, int16 kind) : FNPath(kind) {
        assignPathText(this->name, name);
        assignPathText(this->folder, folder);
    }
};

FNPath folderPath(const char16* full) {
    return FNPath(full, FPath::kFolder);
}

// Big-endian bytes of the stored forms.
struct PathBytes {
    std::vector<uint8> bytes;
    // Inside this struct int16 and int32 name these methods and no longer the integer types, so
    // the parameters are declared with other types. The conversion to uint8 keeps the low eight
    // bits: -1 is stored as FF FF.
    PathBytes& int16(int v) {
        bytes.push_back(uint8(v >> 8));
        bytes.push_back(uint8(v));
        return *this;
    }
    PathBytes& int32(int64_t v) {
        // Shifts of 24, 16, 8 and 0 put the highest byte first, so 5 becomes 00 00 00 05.
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8(v >> shift));
        return *this;
    }
    // An 8-bit stream string: count (length + 1), the bytes and a zero.
    PathBytes& text8(const std::string& s) {
        // An empty text is a count of 0 with neither characters nor a closing zero, while "f" is
        // the count 2, the letter and a zero.
        if (s.empty())
            return int32(0);
        int32(int64_t(s.size()) + 1);
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        return *this;
    }
    PathBytes& raw(size_t count, uint8 value) {
        bytes.insert(bytes.end(), count, value);
        return *this;
    }
    // Name and an empty file type, as every version begins.
    static PathBytes header(const std::string& name) {
        PathBytes b;
        // The four zero counts stand for the empty file type. The loader needs all four of them
        // before it comes to the version, so a shorter header makes the load fail.
        b.text8(name).int32(0).int32(0).int32(0).int32(0);
        return b;
    }
};

// A native path loaded from the bytes; false when the load failed.
bool loadFrom(FNPath& path, const PathBytes& bytes, ArchiveRoundTrip& roundTrip) {
    // Replaces the whole contents of the stream, so one round trip object can serve several cases
    // in turn.
    roundTrip.stream.memory.bytes = bytes.bytes;
    return roundTrip.load(path);
}

// Sets the default text encoding for a test and puts the old one back.
class ScopedTextEncoding {
public:
    // The old encoding is copied in the initialiser, which runs before the body overwrites the
    // global.
    explicit ScopedTextEncoding(uint32 encoding) : previous(defaultTextEncoding) {
        defaultTextEncoding = encoding;
    }
    ~ScopedTextEncoding() { defaultTextEncoding = previous; }

private:
    uint32 previous;
};

}  // namespace

// POSIX texts

TEST(FNPath, SplitsPosixTexts) {
    // A trailing separator is dropped and does not make a folder: "/Users/me/Documents/" gives the
    // name Documents and keeps the kind it had. Only "/" changes the kind. A leading "./"
    // disappears, so "./a/b" has the folder "a/".
    struct Case {
        const char* text;
        const char16* folder;
        const char16* name;
        int16 kind;
    } cases[] = {
        {"/Users/me/Documents/", u"/Users/me/", u"Documents", FPath::kFile},
        {"/", u"/", u"", FPath::kFolder},
        {"a.txt", u"", u"a.txt", FPath::kFile},
        {"./a/b", u"a/", u"b", FPath::kFile},
        {"/top", u"/", u"top", FPath::kFile},
        // A backslash is an ordinary character of a name on this system.
        {"\\srv\\share\\x", u"", u"\\srv\\share\\x", FPath::kFile},
        {"", u"", u"", FPath::kFile},
    };
    for (const Case& c : cases) {
        // Starts with old parts in place, so an empty folder or name in a case proves that the
        // split cleared them.
        RawPath path(u"old", u"/somewhere/", FPath::kFile);
        ASSERT_TRUE(path.setFromPosixPath(c.text)) << c.text;
        EXPECT_EQ(c.folder, utf16Of(path.getFolder())) << c.text;
        EXPECT_EQ(c.name, utf16Of(path.getName())) << c.text;
        EXPECT_EQ(c.kind, path.getKind()) << c.text;
    }
}

TEST(FNPath, KeepsTheBytesOfPosixTextsAsTheDiskHasThem) {
    // A byte that is not part of valid UTF-8 becomes the lone surrogate 0xDC00 plus the byte: FF
    // turns into U+DCFF and the cut-off C3 into U+DCC3. Encoding reverses this, which is how a
    // name that is no UTF-8 still leads to its file.
    struct Case {
        const char* text;
        const char16* name;
    } cases[] = {
        {"/tmp/Cafe\xCC\x81", u"Cafe\u0301"},  // decomposed stays decomposed
        {"/tmp/Caf\xC3\xA9", u"Caf\u00E9"},
        {"/tmp/\xFF\xFE", u"\xDCFF\xDCFE"},            // not UTF-8: each byte kept
        {"/tmp/a\xC3", u"a\xDCC3"},                    // a sequence cut short
        {"/tmp/\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},  // an encoded surrogate
        {"/tmp/\xF0\x9F\x8E\xB9", u"\U0001F3B9"},
    };
    for (const Case& c : cases) {
        FNPath path;
        ASSERT_TRUE(path.setFromPosixPath(c.text));
        EXPECT_EQ(c.name, utf16Of(path.getName())) << c.text;
        EXPECT_EQ(c.text, posix(path)) << "the same bytes go back to the system";
        // The copy is made from the UTF-16 full path, so the escaped bytes must also outlast the
        // way through FString and a second split.
        FNPath copy(FString(fullPathOf(path).c_str()), FPath::kFile);
        EXPECT_EQ(c.text, posix(copy)) << "and through the full path text";
    }
    FNPath path(u"/tmp/x", FPath::kFile);
    EXPECT_FALSE(path.setFromPosixPath(nullptr));
    EXPECT_EQ(u"/tmp/x", fullPathOf(path)) << "unchanged";
}

TEST(FNPath, NamesAreComposedOnlyToBeCompared) {
    String decomposed(u"Cafe\u0301");
    FNPath::makeComparable(decomposed);
    EXPECT_EQ(u"Caf\u00E9", utf16Of(decomposed));
    // Composition happens only where makeComparable() is called. isEqual() compares the texts as
    // they are, since the disk can hold both spellings side by side.
    FNPath onDisk(u"/tmp/Cafe\u0301", FPath::kFile);
    FNPath composed(u"/tmp/Caf\u00E9", FPath::kFile);
    EXPECT_FALSE(onDisk.isEqual(&composed)) << "two names on disk";
    std::string bytes;
    // Escapes are needed only for bytes from 0x80 up. 0x41 is the plain letter A, so accepting
    // U+DC41 would give one file name two different texts.
    EXPECT_FALSE(FNPath::encodeNativeText(ConstString(u"a\xDC41"), bytes))
        << "a lone surrogate that stands for no byte";
}

TEST(FNPath, FullPathTextsGoThroughThePosixSplit) {
    // The leading "./" and the trailing separator go, and the backslash stays an ordinary
    // character of the folder name.
    FNPath path(u"./a\\b/c/", FPath::kFolder);
    EXPECT_EQ(u"a\\b/", utf16Of(path.getFolder()));
    EXPECT_EQ(u"c", utf16Of(path.getName()));
    EXPECT_TRUE(path.isFolder());
    // The split decides here against the kind passed in: "/" has no name and can only be a folder.
    FNPath root(u"/", FPath::kFile);
    EXPECT_TRUE(root.isFolder());
    EXPECT_TRUE(root.isRoot());
}

TEST(FNPath, PosixTextsNeverOverflowTheBuffer) {
    // The buffer size includes the closing zero. One separator and 1022 letters make 1023 bytes,
    // which together with the zero fill all 1024.
    std::u16string name(FNPath::kPosixBufferSize - 2, u'n');
    RawPath fits(name.c_str(), u"/", FPath::kFile);
    EXPECT_EQ(size_t(FNPath::kPosixBufferSize - 1), posix(fits).size()) << "/ + 1022 characters";

    // One separator more makes 1024 bytes, which leaves no room for the zero.
    RawPath tooLong(name.c_str(), u"//", FPath::kFile);
    char buffer[FNPath::kPosixBufferSize];
    // Filled with letters beforehand, so the empty text found afterwards must have been written by
    // the failed call. A caller that ignores the result then gets an empty path and not a
    // truncated one.
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_FALSE(tooLong.getPosixPath(buffer));
    EXPECT_STREQ("", buffer);

    // Fewer than 1024 characters but more than 1023 bytes of UTF-8.
    std::u16string wide(600, u'\u00E9');
    // Each é takes two bytes in UTF-8, so the path needs 1 + 600 * 2 = 1201 bytes. The limit has
    // to be checked on the encoded bytes and not on the number of characters.
    RawPath wideName(wide.c_str(), u"/", FPath::kFile);
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_FALSE(wideName.getPosixPath(buffer));
    EXPECT_STREQ("", buffer);
}

// Construction and copies

TEST(FNPath, TheParentsNameAlwaysJoinsTheFolder) {
    FNPath file(u"/a/b.txt", FPath::kFile);
    // The parent's kind is not looked at: even the file b.txt is treated as a folder, giving "/a/"
    // + "b.txt" + "/" as the folder of the child.
    FNPath child(u"c", file, FPath::kFile);
    EXPECT_EQ(u"/a/b.txt/c", fullPathOf(child));

    FNPath root(u"/", FPath::kFolder);
    FNPath inRoot(u"x", root, FPath::kFile);
    EXPECT_EQ(u"//", utf16Of(inRoot.getFolder()))
        << "the root's empty name adds a second separator";
}

TEST(FNPath, CopiesKeepFlagsAndTheNativeReferenceButAssignmentsDoNot) {
    FNPath source(u"/a/B.txt", FPath::kPackage);
    source.setFlags(FPath::kInvisible);
    source.setNativeRef(77);
    source.setFileType(FFileType("T", nullptr, "txt"));

    FNPath copy(source);
    EXPECT_FALSE(copy.isVisible());
    EXPECT_EQ(77, copy.getNativeRef());

    FNPath assigned;
    // Assignment takes over name, folder, kind and file type. The invisible flag and the reference
    // 77 of the source do not follow, whereas the copy constructor and clone() carry the reference
    // along.
    assigned = source;
    EXPECT_EQ(u"/a/B.txt", fullPathOf(assigned));
    EXPECT_TRUE(assigned.isPackage());
    EXPECT_EQ(u"txt", utf16Of(assigned.getStoredFileType().getExtension()));
    EXPECT_TRUE(assigned.isVisible());
    EXPECT_EQ(0, assigned.getNativeRef()) << "no reference reads 0";

    CmObject* clone = source.clone();
    ASSERT_TRUE(clone->isOfClass("FNPath", false));
    EXPECT_EQ(77, static_cast<FNPath*>(clone)->getNativeRef());
    // The clone belongs to the caller, who has to give up its reference.
    clone->dropReference();
}

TEST(FNPath, ComparesCaseSensitivelyAndOnlyWithNativePaths) {
    // Names that differ in case are two files on this system.
    FNPath a(u"/docs/Readme", FPath::kFile);
    FNPath b(u"/docs/README", FPath::kFile);
    EXPECT_NE(0, a.compare(&b));
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_NE(a.hash(1009), b.hash(1009));
    // The hash is that of the full path text with its case kept. Kind takes no part in it or in
    // compare(), so paths that compare as equal land in the same slot of a table.
    EXPECT_EQ(ConstString::hashText16(u"/docs/Readme", 1009), a.hash(1009));
    FNPath same(u"/docs/Readme", FPath::kFolder);
    EXPECT_EQ(0, a.compare(&same)) << "the kind takes no part";
    EXPECT_EQ(a.hash(1009), same.hash(1009));

    FNPath c(u"/docs/s", FPath::kFile);
    EXPECT_EQ(-1, a.compare(&c));
    EXPECT_EQ(1, c.compare(&a));
    // With an empty name the full text is just "/docs/", the beginning of "/docs/s", and the
    // shorter text sorts first.
    RawPath emptyName(u"", u"/docs/", FPath::kFile);
    EXPECT_EQ(-1, emptyName.compare(&c));

    FPath portable(u"/docs/Readme", FPath::kFile);
    // The answer depends on which side is asked: the native path puts itself before a portable one
    // with the same text, while the portable path finds the two equal. Code that compares mixed
    // kinds must not expect symmetry.
    EXPECT_EQ(-1, a.compare(&portable));
    EXPECT_FALSE(a.isEqual(&portable));
    EXPECT_EQ(0, portable.compare(&a)) << "a portable path compares by its own rule";
    EXPECT_TRUE(a.isCaseSensitive());
}

TEST(FNPath, IsInsideTellsCaseApart) {
    FNPath path(u"/A/b/c", FPath::kFile);
    EXPECT_TRUE(path.isInside(folderPath(u"/A/b")));
    EXPECT_FALSE(path.isInside(folderPath(u"/a/B")));
    // The portable folder has the same text and the same case, and here the two kinds of path do
    // work together.
    FPath portableFolder(u"/A/b", FPath::kFolder);
    EXPECT_TRUE(path.isInside(portableFolder)) << "both tell case apart";
}

TEST(FNPath, IsMadeByNameAndByBothInterfaceIDs) {
    FObject* byName = ClassFactory::instance()->createByName("FNPath");
    ASSERT_NE(nullptr, byName);
    EXPECT_TRUE(byName->isOfClass("FPath", true));
    byName->dropReference();

    for (const FUID* id : {&IPath::iid, &IPath2::iid}) {
        // Both the older and the newer interface ID lead to the same class, so either kind of
        // caller gets an object that also answers to IPath2.
        FObject* made = ClassFactory::instance()->createByCID(id);
        ASSERT_NE(nullptr, made);
        IPath2* face = queryInterface<IPath2>(made);
        ASSERT_NE(nullptr, face);
        // Starts at -1, so the 0 read below must have been written by getKind().
        int32 kind = -1;
        face->getKind(&kind);
        EXPECT_EQ(0, kind);
        // queryInterface() gave a reference of its own. It is dropped here separately from the one
        // that came with the object, which is still used on the next line.
        face->dropReference();
        EXPECT_TRUE(made->isOfClass("FNPath", false));
        made->dropReference();
    }
}

TEST(FNPath, TakesAnotherComponentsPathThroughItsOwnConversion) {
    FPath source(u"/a/./b\\c", FPath::kFolder);
    // The cast selects the constructor for any IPath, which takes over the path as text and splits
    // it by the native rule. A "./" in the middle stays, as only a leading one is removed.
    FNPath path(static_cast<IPath*>(&source));
    EXPECT_EQ(u"/a/./", utf16Of(path.getFolder()));
    EXPECT_EQ(u"b\\c", utf16Of(path.getName())) << "a backslash belongs to the name";
    EXPECT_TRUE(path.isFolder());
    EXPECT_EQ(-1 + 1, path.getNativeRef());
}

// File URLs

TEST(FNPath, ConvertsToAndFromFileUrls) {
    FNPath folder(u"/tmp/Caf\u00E9", FPath::kFolder);
    CFURLRef url = folder.createCFURL();
    ASSERT_NE(nullptr, url);
    // The kind of the path decides whether the URL counts as a directory, without a look at the
    // disk. On the way back its trailing separator is dropped, so the name is Café again.
    EXPECT_TRUE(CFURLHasDirectoryPath(url));
    FNPath back;
    ASSERT_TRUE(back.setFromCFURL(url));
    EXPECT_EQ(u"/tmp/Caf\u00E9", fullPathOf(back));
    // By the Core Foundation rule for functions with Create in their name, the caller owns the URL
    // and has to release it.
    CFRelease(url);

    FNPath file(u"/tmp/a.txt", FPath::kFile);
    url = file.createCFURL();
    EXPECT_FALSE(CFURLHasDirectoryPath(url));
    CFRelease(url);
    EXPECT_FALSE(back.setFromCFURL(nullptr));
}

// Binary form

TEST(FNPathBinary, SavesNameTypeVersionKindAndFolder) {
    FNPath path(u"/d/f", FPath::kFolder);
    ArchiveRoundTrip roundTrip;
    ASSERT_TRUE(roundTrip.save(path));
    // 16-bit texts are stored as UTF-8 followed by a byte-order mark.
    PathBytes expected;
    // The count 5 covers the letter f, its closing zero and the three bytes of the mark.
    expected.int32(5);
    expected.bytes.insert(expected.bytes.end(), {'f', 0, 0xEF, 0xBB, 0xBF});
    expected.int32(0).int32(0).int32(0).int32(0);  // the empty type
    // Version 2 comes first, then the 16-bit kind with 1 for a folder, then the count 7 of the
    // folder text: three characters, a zero and the three bytes of the mark.
    expected.int32(2).int16(1).int32(7);
    expected.bytes.insert(expected.bytes.end(), {'/', 'd', '/', 0, 0xEF, 0xBB, 0xBF});
    EXPECT_EQ(expected.bytes, roundTrip.stream.bytes());
}

TEST(FNPathBinary, LoadsWhatItSaved) {
    FNPath path(u"/Ordner/Datei \u00FC.bin", FPath::kPackage);
    path.setFileType(FFileType("Bin", "DATA", "bin"));
    ArchiveRoundTrip roundTrip;
    ASSERT_TRUE(roundTrip.save(path));
    FNPath loaded;
    ASSERT_TRUE(roundTrip.load(loaded));
    EXPECT_EQ(u"/Ordner/Datei \u00FC.bin", fullPathOf(loaded));
    EXPECT_TRUE(loaded.isPackage());
    // The type code is its four characters read as one big-endian number: 44 41 54 41 spells DATA.
    EXPECT_EQ(0x44415441u, loaded.getStoredFileType().getMacType());
    EXPECT_EQ(u"Bin", utf16Of(loaded.getStoredFileType().getName()));
}

TEST(FNPathBinary, SavingIntoAFullStreamAnswersFalse) {
    FNPath path(u"/a/b", FPath::kFile);
    ArchiveRoundTrip roundTrip;
    roundTrip.stream.setWriteLimit(10);
    EXPECT_FALSE(roundTrip.save(path));
}

TEST(FNPathBinary, ReadsTheOlderVersions) {
    ArchiveRoundTrip roundTrip;
    struct Case {
        PathBytes bytes;
        const char16* folder;
    } cases[] = {
        // Version 1 used '\' as separator; a trailing one is added.
        {PathBytes::header("f").int32(1).int16(0).text8("C:\\a\\b"), u"C:/a/b/"},
        // Version 0 named the folder by volume and folder number: read, but
        // there are no such volumes.
        {PathBytes::header("f").int32(0).int16(0).int16(-1).int32(2).int16(0).raw(32, 'v'), u""},
        // Unknown versions and a missing version leave the folder empty.
        {PathBytes::header("f").int32(3).int16(0).text8("/a/"), u""},
        {PathBytes::header("f"), u""},
    };
    for (Case& c : cases) {
        // Starts with another folder, so the cases that expect an empty one prove that loading
        // removed the old text although the record held nothing usable.
        FNPath path(u"/old/old", FPath::kFile);
        ASSERT_TRUE(loadFrom(path, c.bytes, roundTrip));
        EXPECT_EQ(u"f", utf16Of(path.getName()));
        EXPECT_EQ(c.folder, utf16Of(path.getFolder()));
    }
}

TEST(FNPathBinary, VersionZeroIsReadWholeSoTheStreamStaysInStep) {
    // After the kind, version 0 has 2 + 4 + 2 + 32 = 40 bytes of volume data.
    PathBytes bytes =
        PathBytes::header("f").int32(0).int16(0).int16(-1).int32(2).int16(0).raw(32, 'v');
    // A marker behind the record. It can be read correctly only if load() consumed exactly the 40
    // bytes, although it has no use for them; otherwise everything stored after the path would be
    // read from the wrong place.
    bytes.int32(0x12345678);
    KestrovanTest::MemoryStream stream(bytes.bytes);
    KestrovanTest::TestArchive reader(stream, FArchive::kReading);
    FNPath path;
    ASSERT_TRUE(path.load(reader));
    int32 next = 0;
    ASSERT_TRUE(stream.readInt32(next));
    EXPECT_EQ(0x12345678, next);
}

TEST(FNPathBinary, JapaneseFoldersOfVersionOneKeepTheirDoubleByteCharacters) {
    // Shift-JIS: 0x95 0x5C is one character whose second byte has the value
    // of '\'; the application language sets this encoding exactly for
    // Japanese.
    ScopedTextEncoding japanese(kCFStringEncodingShiftJIS_X0213);
    ArchiveRoundTrip roundTrip;
    FNPath path;
    // The text holds the byte 5C three times, but the middle one is the second half of the
    // character 95 5C. It must be decoded before separators are replaced; done the other way
    // round, the character would be torn apart and a false folder level would appear.
    ASSERT_TRUE(loadFrom(path, PathBytes::header("f").int32(1).int16(0).text8("C:\\\x95\x5C\\"),
                         roundTrip));
    EXPECT_EQ(u"C:/\u8868/", utf16Of(path.getFolder()));
}

TEST(FNPathBinary, NameThatIsNoTextInTheCodePageStaysSixteenBit) {
    // The name 0xFF 0xFE is no Shift-JIS: it stayed 8-bit while the path
    // read it as 16-bit, past the end of its text.
    ScopedTextEncoding japanese(kCFStringEncodingShiftJIS_X0213);
    // The name (3 bytes), an empty file type (four fields), version 2, kind
    // 0, an empty folder.
    std::vector<uint8> stored = {0, 0, 0, 3, 0xFF, 0xFE, 0};
    stored.resize(stored.size() + 16, 0);
    for (uint8 byte : {0, 0, 0, 2, 0, 0, 0, 0, 0, 0}) stored.push_back(byte);
    FMemoryStream stream;
    stream.writeRaw(stored.data(), static_cast<int64>(stored.size()));
    stream.rewind();
    FNewArchive reader(&stream, FArchive::kReading);
    FNPath path;
    ASSERT_TRUE(path.load(reader));
    // Bytes that the encoding cannot decode are widened one by one, FF to U+00FF and FE to U+00FE.
    // The name then really is 16-bit text, as getFullPath() expects when it joins name and folder.
    EXPECT_TRUE(path.getName().isWideText());
    EXPECT_EQ(u"\u00FF\u00FE", utf16Of(path.getName()));
    String full;
    ASSERT_TRUE(path.getFullPath(full));
    EXPECT_EQ(u"\u00FF\u00FE", utf16Of(full));
}

TEST(FNPathBinary, AnUnreadableNameOrTypeFailsWithAnEmptyFolder) {
    ArchiveRoundTrip roundTrip;
    // Holds two of the four fields of a file type, so the data ends in the middle of it. The other
    // case has no bytes at all and fails at the name already.
    PathBytes shortType;
    shortType.text8("f").int32(0).int32(0);
    for (const PathBytes& bytes : {PathBytes(), shortType}) {
        FNPath path(u"/old/x", FPath::kFile);
        EXPECT_FALSE(loadFrom(path, bytes, roundTrip));
        // A failed load does not leave the path as it was: the folder "/old/" is gone, so callers
        // cannot fall back on the earlier value.
        EXPECT_EQ(u"", utf16Of(path.getFolder()));
    }
}

// Attribute form

TEST(FNPathAttributes, WritesOnlyWhatIsSet) {
    TestAttributes attributes;
    FNPath plain(u"name", FPath::kFile);
    ASSERT_TRUE(plain.saveAttributes(attributes));
    EXPECT_TRUE(attributes.hasKey("Name"));
    EXPECT_FALSE(attributes.hasKey("Path"));
    EXPECT_FALSE(attributes.hasKey("Type"));
    EXPECT_FALSE(attributes.hasKey("FileType"));
    // The marker is written even when folder, kind and file type are left out. The value 2 says
    // that the folder is stored with native separators; loaders convert backslashes in trees
    // without it.
    EXPECT_EQ(2, attributes.intAt("PathType"));

    TestAttributes folderAttributes;
    FNPath folder(u"/a/b", FPath::kFolder);
    folder.setFileType(FFileType("T", "TEXT"));
    ASSERT_TRUE(folder.saveAttributes(folderAttributes));
    // The kind is stored as a number, 1 for a folder. Kind 0, a plain file, is left out and is
    // also what a missing entry means on loading.
    EXPECT_EQ(1, folderAttributes.intAt("Type"));
    EXPECT_FALSE(folderAttributes.hasKey("FileType")) << "never for a folder";
}

TEST(FNPathAttributes, LoadsWhatItSavedWithTheFileTypeTree) {
    KestrovanTest::TestAttributesClass treeClass;
    TestAttributes attributes;
    FNPath path(u"/a/b.txt", FPath::kUnresolvedLink);
    path.setFileType(FFileType("Text", "TEXT", "txt"));
    ASSERT_TRUE(path.saveAttributes(attributes));
    ASSERT_NE(nullptr, attributes.getAttributes("FileType"));
    FNPath loaded;
    ASSERT_TRUE(loaded.loadAttributes(attributes));
    EXPECT_EQ(u"/a/b.txt", fullPathOf(loaded));
    EXPECT_TRUE(loaded.isUnresolvedLink());
    EXPECT_EQ(u"txt", utf16Of(loaded.getStoredFileType().getExtension()));
    EXPECT_EQ(u"Text", utf16Of(loaded.getStoredFileType().getName()));
}

TEST(FNPathAttributes, OldTreesUseBackslashesAndNewOnesAreTakenAsStored) {
    // With a path type of 0 or 1 the backslashes of the stored folder are turned into slashes.
    // With 2 they are ordinary characters, so "C:\a\" has no separator at its end and gets one
    // added.
    struct Case {
        int64 pathType;  // 0: missing
        const char16* folder;
    } cases[] = {{0, u"C:/a/"}, {1, u"C:/a/"}, {2, u"C:\\a\\/"}};
    for (const Case& c : cases) {
        TestAttributes attributes;
        attributes.setString16("Name", u"x", false);
        attributes.setString16("Path", u"C:\\a\\", false);
        if (c.pathType)
            attributes.setInt64("PathType", c.pathType);
        // Begins as a folder, so finding a file afterwards shows that a missing Type sets the kind
        // to 0 and does not keep the old one.
        FNPath path(u"/old/y", FPath::kFolder);
        ASSERT_TRUE(path.loadAttributes(attributes));
        EXPECT_EQ(c.folder, utf16Of(path.getFolder()));
        EXPECT_TRUE(path.isFile()) << "a missing Type is kind 0";
    }
}

TEST(FNPathAttributes, ReadsNothingWithoutAName) {
    TestAttributes attributes;
    attributes.setString16("Path", u"/x/", false);
    attributes.setInt64("Type", 1);
    FNPath path(u"/old/y", FPath::kFile);
    // The name is the one required entry. Without it the call changes nothing, neither folder nor
    // kind, unlike a failed binary load.
    EXPECT_FALSE(path.loadAttributes(attributes));
    EXPECT_EQ(u"/old/y", fullPathOf(path));
    EXPECT_TRUE(path.isFile());
}

// Stored forms keep every path

namespace {

// The path written with the object archive and read back into a new path.
bool binaryRoundTrip(FNPath& path, FNPath& loaded) {
    FMemoryStream stream;
    {
        // The writer's life ends with this block, before the stream is rewound, so nothing it does
        // at its end can disturb the reading.
        FNewArchive writer(&stream, FArchive::kWriting);
        if (!path.save(writer))
            return false;
    }
    stream.rewind();
    FNewArchive reader(&stream, FArchive::kReading);
    return loaded.load(reader);
}

// The path's attributes written as an XML document and read back into a
// new path.
bool xmlRoundTrip(FNPath& path, FNPath& loaded) {
    Held<FAttributes> tree(new FAttributes);
    if (!path.saveAttributes(*tree))
        return false;
    FMemoryStream stream;
    {
        FXmlArchive writer(&stream, FArchive::kWriting);
        if (!writer.write("Path", tree.get()))
            return false;
    }
    stream.rewind();
    Held<FAttributes> back(new FAttributes);
    FXmlArchive reader(&stream, FArchive::kReading);
    // The order matters: attributes are taken over only once the document has been read, and a
    // failed read leaves the loaded path alone.
    return reader.read("Path", back.get()) && loaded.loadAttributes(*back);
}

}  // namespace

TEST(FNPathStoredForms, NamesThatAreNoUtf8ComeBackByteForByte) {
    // The third text is the hard one. ED B3 A9 is what U+DCE9 would look like in UTF-8, and U+DCE9
    // is the escape for the single byte E9. If it were decoded as a character, the path would come
    // back with one byte in place of three.
    const char* texts[] = {
        "/tmp/caf\xe9.txt",
        "/\xff\xfe/x\xc3",
        "/a/\xed\xb3\xa9",  // a surrogate's three bytes on disk: each one escaped
        "/plain/caf\xc3\xa9.txt",
    };
    for (const char* posixText : texts) {
        SCOPED_TRACE(posixText);
        FNPath path(FPath::kFile);
        ASSERT_TRUE(path.setFromPosixPath(posixText));
        ASSERT_EQ(posixText, posix(path));
        // Begins as a different path of a different kind, so matching bytes can only come from
        // what was loaded.
        FNPath binary(u"/old", FPath::kFolder);
        ASSERT_TRUE(binaryRoundTrip(path, binary));
        EXPECT_EQ(posixText, posix(binary));
        // Compares the UTF-16 texts as well, which shows that the escapes themselves are equal and
        // not only the bytes they turn into.
        EXPECT_EQ(0, binary.compare(&path));
        FNPath attributes(u"/old", FPath::kFolder);
        ASSERT_TRUE(xmlRoundTrip(path, attributes));
        EXPECT_EQ(posixText, posix(attributes));
        EXPECT_EQ(0, attributes.compare(&path));
    }
}

TEST(FNPathStoredForms, PathsWithAnEmptyNameComeBackFromTheXmlForm) {
    // Loading refuses attributes without a name, so these paths return only if an empty name can
    // still be told from a missing one in the XML document. The three cases are the root, a folder
    // text with a doubled separator and a path with nothing set.
    FNPath root(FPath::kFolder);
    ASSERT_TRUE(root.setFromPosixPath("/"));
    RawPath doubled(u"", u"/a//", FPath::kFolder);
    FNPath empty(FPath::kFile);
    // All entries of the braced list need the same type, hence the cast of the derived RawPath.
    for (const FNPath* original : {&root, static_cast<FNPath*>(&doubled), &empty}) {
        // A copy is needed because saving takes the path as non-const.
        FNPath path(*original);
        SCOPED_TRACE(std::string(posix(path)));
        FNPath loaded(u"/old/name", FPath::kFile);
        ASSERT_TRUE(xmlRoundTrip(path, loaded));
        EXPECT_EQ(utf16Of(path.getFolder()), utf16Of(loaded.getFolder()));
        EXPECT_EQ(u"", utf16Of(loaded.getName()));
        EXPECT_EQ(path.getKind(), loaded.getKind());
    }
}

// Extensions

TEST(FNPath, AppliesTheFileTypesExtension) {
    // Without replace the extension is always appended, even after another one. With replace,
    // "a.XML" is left alone because it matches xml apart from case, and the "b c" in "a.b c" holds
    // a space and so is no extension that could be replaced. A type without an extension still
    // adds the dot.
    struct Case {
        const char16* name;
        const char* dosType;
        bool replace;
        const char16* result;
    } cases[] = {
        {u"a", "xml", false, u"a.xml"},
        {u"a.txt", "bmp", false, u"a.txt.bmp"},
        {u"a.txt", "bmp", true, u"a.bmp"},
        {u"a.XML", "xml", true, u"a.XML"},  // counts under the strict rule
        {u"a.b c", "txt", true, u"a.b c.txt"},
        {u"a", nullptr, false, u"a."},
    };
    for (const Case& c : cases) {
        FNPath path(c.name, FNPath(u"/", FPath::kFolder), FPath::kFile);
        path.setFileType(FFileType("T", nullptr, c.dosType));
        path.applyFileTypeExtension(c.replace);
        EXPECT_EQ(c.result, utf16Of(path.getName()));
    }
}

TEST(FNPath, CutsALongNameSoTheExtensionFits) {
    // The name may have at most 1024 characters. The 1100 letters are cut to 1020, and ".xml"
    // fills the last four places. The extension is kept whole at the expense of the name, so the
    // type can still be told from it.
    std::u16string name(1100, u'n');
    FNPath path(name.c_str(), FNPath(u"/", FPath::kFolder), FPath::kFile);
    path.setFileType(FFileType("T", nullptr, "xml"));
    path.applyFileTypeExtension(false);
    ASSERT_EQ(1024, path.getName().length());
    EXPECT_EQ(u".xml", utf16Of(path.getName()).substr(1020));
}

// Relative paths

TEST(FNPathRelative, ExpressesATargetRelativeToABaseFolder) {
    // In the first case the base /x/y and the target's folder /x/a/ meet in /x: one step up, then
    // down into a. A target that is the base itself becomes the name "." with no folder.
    struct Case {
        const char16* base;
        const char16* target;
        const char16* folder;
        const char16* name;
    } cases[] = {
        {u"/x/y", u"/x/a/b.txt", u"../a/", u"b.txt"},
        {u"/x", u"/x/a/b.txt", u"a/", u"b.txt"},
        {u"/x", u"/x/b.txt", u"", u"b.txt"},
        // The target's folder is looked for among the base's folders only
        // from its parent on: longer than needed, but it leads there.
        {u"/x/y/z", u"/x/b.txt", u"../../../x/", u"b.txt"},
        {u"/x/y", u"/x/y", u"", u"."},
        {u"/x/Y", u"/x/y/c.txt", u"../y/", u"c.txt"},  // Y and y are two folders
    };
    for (const Case& c : cases) {
        FNPath base = folderPath(c.base);
        FNPath target(c.target, FPath::kFile);
        target.setFileType(FFileType("T", nullptr, "txt"));
        FNPath relative(base, target);
        EXPECT_EQ(c.folder, utf16Of(relative.getFolder())) << FString(c.target).chars8();
        EXPECT_EQ(c.name, utf16Of(relative.getName()));
        EXPECT_EQ(u"txt", utf16Of(relative.getStoredFileType().getExtension()));

        // Whatever form was chosen, going back must give the target again. From /x/y/z the folder
        // "../../../x/" climbs three levels to the root and then comes down into x, where b.txt
        // lies.
        FNPath* absolute = relative.makeAbsolute(&base);
        ASSERT_NE(nullptr, absolute);
        EXPECT_TRUE(absolute->isEqual(&target)) << FString(c.target).chars8();
        absolute->dropReference();
    }
}

TEST(FNPathRelative, RefusesMissingPathsAFileBaseAndARelativeTarget) {
    FNPath base = folderPath(u"/x");
    FNPath target(u"/x/a", FPath::kFile);
    FNPath fileBase(u"/x", FPath::kFile);
    FNPath relativeTarget(u"a/b", FPath::kFile);
    FNPath path(u"/kept/p", FPath::kFile);
    EXPECT_FALSE(path.makeRelative(nullptr, &target));
    EXPECT_FALSE(path.makeRelative(&base, nullptr));
    EXPECT_FALSE(path.makeRelative(&fileBase, &target));
    EXPECT_FALSE(path.makeRelative(&base, &relativeTarget));
    // Each refusal above leaves the path as it was, so a caller can go on using it.
    EXPECT_EQ(u"/kept/p", fullPathOf(path));
    EXPECT_FALSE(relativeTarget.makeRelativeTo(&base));
}

TEST(FNPathRelative, ATargetWithNothingInCommonStaysAbsolute) {
    FNPath base = folderPath(u"/x/y");
    FNPath target(u"/q", FPath::kFile);
    FNPath path;
    ASSERT_TRUE(path.makeRelative(&base, &target));
    // The two meet only in the root, so the result climbs the two levels of /x/y and names q
    // there.
    EXPECT_EQ(u"../../", utf16Of(path.getFolder()));
    EXPECT_EQ(u"q", utf16Of(path.getName()));
}

TEST(FNPathRelative, ARelativeBaseFolderEnds) {
    // A base that cannot ascend to meet the target ends the search.
    FNPath base(u"rel", FPath::kFolder);
    FNPath target(u"/a/b", FPath::kFile);
    FNPath path;
    // The call succeeds although the path then holds the full text of the target. A result of true
    // therefore does not promise that the path is relative.
    ASSERT_TRUE(path.makeRelative(&base, &target));
    EXPECT_EQ(u"/a/b", fullPathOf(path));
}

TEST(FNPathRelative, ResolvesParentGroupsAndTheDotNames) {
    FNPath base = folderPath(u"/x/y/z");
    // Each leading ".." removes one folder of the base: "../../" takes /x/y/z to /x, where a is
    // added. The names "." and ".." are resolved too, to the base itself and to its parent, and
    // leave no dots in the result.
    struct Case {
        const char16* folder;
        const char16* name;
        const char16* resolved;
    } cases[] = {
        {u"../../", u"a", u"/x/a"}, {u"../b/c/", u"d", u"/x/y/b/c/d"}, {u"", u".", u"/x/y/z"},
        {u"", u"..", u"/x/y"},      {u"..", u"e", u"/x/y/e"},  // a group without its separator
    };
    for (const Case& c : cases) {
        RawPath relative(c.name, c.folder, FPath::kFile);
        // makeAbsolute() hands out a new path, which the caller must drop, and keeps the relative
        // one unchanged.
        FNPath* absolute = relative.makeAbsolute(&base);
        ASSERT_NE(nullptr, absolute);
        EXPECT_EQ(c.resolved, fullPathOf(*absolute)) << FString(c.folder).chars8();
        absolute->dropReference();
        // This call overwrites the path itself, so it has to come after the one that still needs
        // the relative form.
        ASSERT_TRUE(relative.resolveRelative(&base));
        EXPECT_EQ(c.resolved, fullPathOf(relative));
    }
    FNPath absolutePath(u"/a/b", FPath::kFile);
    // A path that is already absolute is refused by both calls. Null therefore does not always
    // mean an error, and the caller should keep using the path it has.
    EXPECT_EQ(nullptr, absolutePath.makeAbsolute(&base));
    EXPECT_FALSE(absolutePath.resolveRelative(&base));
}

TEST(FNPathRelative, CountsTheLeadingParentGroups) {
    // Counting stops at the first folder with another name. The last ".." here comes after "a" and
    // does not leave the base, so the answer is 2.
    EXPECT_EQ(2, RawPath(u"x", u"../../a/../", FPath::kFile).countParentReferences());
    EXPECT_EQ(0, RawPath(u"x", u"a/../", FPath::kFile).countParentReferences());
    EXPECT_EQ(0, RawPath(u"x", u"", FPath::kFile).countParentReferences());
}

// Remembered folders

TEST(FNPathDefaults, StoresAndLoadsTheFullPathUnderAKey) {
    // The pool is not passed to any call below; the paths find it as the default pool of the
    // process while it exists.
    KestrovanTest::MemoryDefaultPool pool;
    FNPath path(u"/music/Tracks", FPath::kFolder);
    path.storeAsDefaultPath("Import");
    EXPECT_EQ(u"/music/Tracks", pool.group.texts["Import"]);
    EXPECT_EQ(std::vector<std::string>{"Default Paths/0+"}, pool.asked);

    // Given a kind, a flag and a type of its own, to tell which of them loading a default path
    // replaces. Only text is stored under the key, so there is no kind or flag in it that could be
    // taken over.
    FNPath loaded(u"/other/x", FPath::kFile);
    loaded.setFlags(FPath::kInvisible);
    loaded.setFileType(FFileType("T", nullptr, "txt"));
    ASSERT_TRUE(loaded.loadDefaultPath("Import"));
    EXPECT_EQ(u"/music/Tracks", fullPathOf(loaded));
    EXPECT_TRUE(loaded.isFile()) << "kind and flags are kept";
    EXPECT_FALSE(loaded.isVisible());
    EXPECT_FALSE(loaded.getStoredFileType().isDefined()) << "the type is the stored path's";

    EXPECT_FALSE(loaded.loadDefaultPath("Missing"));
    path.storeAsDefaultPath("");
    path.storeAsDefaultPath(nullptr);
    // Still the one entry from the beginning: an empty or a null key is ignored, not stored under
    // an empty name.
    EXPECT_EQ(1u, pool.group.texts.size());
}

TEST(FNPathDefaults, WithoutAStoreNothingIsKept) {
    // The process's own pool is there whenever the components library is
    // loaded: this test takes it away for its own run.
    FDefaultPool* process = FDefaultPool::instance();
    // Only EXPECT checks follow, which do not leave the function when they fail, so the process's
    // pool is put back in any case.
    FDefaultPool::setInstance(nullptr);
    FNPath path(u"/music", FPath::kFolder);
    path.storeAsDefaultPath("Import");
    EXPECT_FALSE(path.loadDefaultPath("Import"));
    EXPECT_EQ(u"/music", fullPathOf(path));
    FDefaultPool::setInstance(process);
}

// On the disk: every test works in a fresh temporary folder, and the
// controller's standard folders point into it.

namespace {

class FNPathOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temporary.isValid());
        root = temporary.path();
        // The old folders have to be saved before the loop below overwrites them, because these
        // objects are shared by the whole process.
        saved[0] = KestrovanTest::preferencesFolder();
        saved[1] = KestrovanTest::localScratchFolder();
        saved[2] = KestrovanTest::applicationFolder();
        saved[3] = KestrovanTest::secondFolder();
        // The order is that of the location numbers: index 0 belongs to location 1, index 3 to
        // location 4.
        const char* names[] = {"prefs", "utmp", "app", "second"};
        FNPath* folders[] = {&KestrovanTest::preferencesFolder(),
                             &KestrovanTest::localScratchFolder(),
                             &KestrovanTest::applicationFolder(), &KestrovanTest::secondFolder()};
        // Sets only the paths and creates nothing. Several tests rely on these folders being
        // absent until they are asked for.
        for (int i = 0; i < 4; i++) folders[i]->setFromPosixPath((root + "/" + names[i]).c_str());
        setApplication(KestrovanTest::applicationMark());
    }
    void TearDown() override {
        setApplication(nullptr);
        KestrovanTest::preferencesFolder() = saved[0];
        KestrovanTest::localScratchFolder() = saved[1];
        KestrovanTest::applicationFolder() = saved[2];
        KestrovanTest::secondFolder() = saved[3];
    }

    // A native path below the temporary folder.
    FNPath at(const std::string& relative, int16 kind = FPath::kFile) {
        // A POSIX text keeps the kind a path already has, except for "/", so the one chosen here
        // lasts.
        FNPath path(kind);
        path.setFromPosixPath((root + "/" + relative).c_str());
        return path;
    }
    std::u16string below(const std::string& relative) {
        FNPath path = at(relative);
        return fullPathOf(path);
    }

    KestrovanTest::TemporaryFolder temporary;
    std::string root;
    FNPath saved[4];
};

}  // namespace

TEST_F(FNPathOnDisk, StandardFoldersNeedTheApplicationObject) {
    // Undoes what SetUp() did. Without an application object the call must give up before it makes
    // any folder, even though it is asked to.
    setApplication(nullptr);
    FNPath path(u"x", FPath::kFile);
    EXPECT_FALSE(path.setToStandardFolder(FNPath::kPreferencesFolder, nullptr, true));
    EXPECT_FALSE(temporary.exists("prefs"));
}

TEST_F(FNPathOnDisk, AStandardFolderThatWasNotFoundIsNotTheRoot) {
    // A path with no text stands for a folder that was not found. If it were joined like any
    // other, its parts would shrink to a separator and the file would be placed in the root of the
    // disk.
    KestrovanTest::localScratchFolder() = FNPath(FPath::kFolder);
    FNPath path(u"x", FPath::kFile);
    EXPECT_FALSE(path.setToStandardFolder(FNPath::kLocalUtmpFolder, nullptr, true));
    EXPECT_TRUE(path.getFolder().isEmpty());
}

// Without a preferences folder from the application core, the settings
// folder of the application: under XDG_CONFIG_HOME when it is absolute, else
// under ~/.config; made private.
TEST_F(FNPathOnDisk, UnsetPreferencesFolderIsTheSettingsFolder) {
    KestrovanTest::preferencesFolder() = FNPath(FPath::kFolder);
    struct Case {
        const char* config;  // null: unset
        std::string expected;
    } cases[] = {
        {"xdg", "xdg/Kestrovan"},
        {"relative/xdg", "home/.config/Kestrovan"},
        {nullptr, "home/.config/Kestrovan"},
    };
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied at once, because setenv() may invalidate the texts that getenv() returned. The
    // pointers themselves are used later only to tell a set variable from an unset one.
    std::string keptConfig = savedConfig ? savedConfig : "";
    std::string keptHome = savedHome ? savedHome : "";
    setenv("HOME", (root + "/home").c_str(), 1);
    ASSERT_TRUE(temporary.makeFolder("home"));
    for (const Case& c : cases) {
        // The first letter tells the cases apart: the relative value is passed as it stands, while
        // "xdg" is first made absolute below the temporary folder.
        if (!c.config)
            unsetenv("XDG_CONFIG_HOME");
        else if (c.config[0] == 'r')
            setenv("XDG_CONFIG_HOME", c.config, 1);
        else
            setenv("XDG_CONFIG_HOME", (root + "/" + c.config).c_str(), 1);
        FNPath path(u"Defaults.xml", FPath::kFile);
        // Without permission to create, the answer is simply whether the folder is there. That
        // differs between the cases: the third expects the same folder as the second, which has
        // made it by then, so it is found without being made.
        EXPECT_EQ(temporary.exists(c.expected),
                  path.setToStandardFolder(FNPath::kPreferencesFolder, nullptr, false));
        ASSERT_TRUE(path.setToStandardFolder(FNPath::kPreferencesFolder, nullptr, true));
        EXPECT_EQ(below(c.expected + "/Defaults.xml"), fullPathOf(path));
        struct stat status;
        ASSERT_EQ(0, stat((root + "/" + c.expected).c_str(), &status));
        // Only the owner has access, whichever variable led to the folder.
        EXPECT_EQ(0700u, status.st_mode & 0777);
    }
    // The application name is the last folder of the settings path and may contain a space. Null
    // restores the default name, which later tests in this process depend on.
    FNPath::setApplicationName("Other Program");
    setenv("XDG_CONFIG_HOME", (root + "/xdg").c_str(), 1);
    FNPath path(u"x", FPath::kFile);
    EXPECT_TRUE(path.setToStandardFolder(FNPath::kPreferencesFolder, nullptr, true));
    EXPECT_EQ(below("xdg/Other Program/x"), fullPathOf(path));
    FNPath::setApplicationName(nullptr);
    EXPECT_STREQ(FNPath::kDefaultApplicationName, FNPath::getApplicationName());
    if (savedConfig)
        setenv("XDG_CONFIG_HOME", keptConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    if (savedHome)
        setenv("HOME", keptHome.c_str(), 1);
    else
        unsetenv("HOME");
}

// As root, run with another user's environment or with XDG_CONFIG_HOME in
// a shared folder: the settings folder is made in no folder of that user's
// (one they may have placed, or may change), at start or later, nor used
// where that user made it; nor is a subfolder made of a preferences folder
// that is, or lies in, such a folder.
TEST_F(FNPathOnDisk, NoSettingsFolderIsMadeInAnotherUsersFolder) {
    if (geteuid() != 0)
        return KestrovanTest::skipPrivilegedSetUp(
            "another user's folder is made as root (chown); run as root to test it");
    const uid_t other = 65534;
    // The parts are evaluated from left to right, so each folder exists before the one inside it
    // is made.
    ASSERT_TRUE(temporary.makeFolder("home") && temporary.makeFolder("shared") &&
                temporary.makeFolder("shared/theirs") && temporary.makeFolder("their-home") &&
                temporary.makeFolder("shared/Kestrovan"));
    // Anyone may add entries to a folder with mode 01777, but its sticky bit lets only their
    // owners, the folder's owner and root remove them. An entry found there may thus come from any
    // user.
    ASSERT_EQ(0, chmod((root + "/shared").c_str(), 01777));
    ASSERT_EQ(0, chmod((root + "/shared/theirs").c_str(), 0777));
    ASSERT_EQ(0, chown((root + "/shared/theirs").c_str(), other, other));
    ASSERT_EQ(0, chmod((root + "/shared/Kestrovan").c_str(), 0755));
    ASSERT_EQ(0, chown((root + "/shared/Kestrovan").c_str(), other, other));
    ASSERT_EQ(0, chmod((root + "/their-home").c_str(), 0755));
    ASSERT_EQ(0, chown((root + "/their-home").c_str(), other, other));
    const struct {
        const char* what;
        const char* config;  // XDG_CONFIG_HOME below the temporary folder; null: unset
        const char* home;
        const char* theirs;  // the folder that stays empty
    } cases[] = {
        {"XDG_CONFIG_HOME, another user's folder in a shared sticky one", "shared/theirs", "home",
         "shared/theirs"},
        {"HOME, another user's", nullptr, "their-home", "their-home"},
        {"XDG_CONFIG_HOME a shared sticky folder, where another user made the settings folder",
         "shared", "home", "shared/Kestrovan"},
    };
    KestrovanTest::preferencesFolder() = FNPath(FPath::kFolder);
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        const std::string config = each.config ? root + "/" + each.config : std::string();
        KestrovanTest::ScopedEnvironment configHome("XDG_CONFIG_HOME",
                                                    each.config ? config.c_str() : nullptr);
        KestrovanTest::ScopedEnvironment home("HOME", (root + "/" + each.home).c_str());
        // An empty text is the refusal. The same must hold for the call below, which takes the way
        // through the standard folders and asks for a subfolder as well.
        EXPECT_EQ("", FNPath::getSettingsFolder(true));
        FNPath path(u"Defaults.xml", FPath::kFile);
        EXPECT_FALSE(path.setToStandardFolder(FNPath::kPreferencesFolder, u"Presets", true));
        // Looks at the disk in addition to the results, since a folder could have been made before
        // the call was refused.
        EXPECT_TRUE(std::filesystem::is_empty(root + "/" + each.theirs));
    }

    // A preferences folder set in their folder, or to their folder itself:
    // no subfolder is made there.
    ASSERT_TRUE(temporary.makeFolder("shared/theirs/App"));
    // This folder is made only after the loop, whose first case requires shared/theirs to be
    // empty.
    ASSERT_EQ(0, chown((root + "/shared/theirs/App").c_str(), other, other));
    for (const char* theirs : {"shared/theirs/App", "shared/Kestrovan"}) {
        SCOPED_TRACE(theirs);
        KestrovanTest::preferencesFolder().setFromPosixPath((root + "/" + theirs).c_str());
        FNPath path(u"Defaults.xml", FPath::kFile);
        EXPECT_FALSE(path.setToStandardFolder(FNPath::kPreferencesFolder, u"Presets", true));
        // Nothing would have to be made here, and it fails all the same: such a folder is refused
        // for use too, not only for creating something in it.
        EXPECT_FALSE(path.setToStandardFolder(FNPath::kPreferencesFolder, nullptr, false));
        EXPECT_TRUE(std::filesystem::is_empty(root + "/" + theirs));
    }
}

// In a user namespace (a sandbox, a rootless container) the folders of users
// it does not map show as the overflow owner (65534), which counts as root
// for a folder no other user may write to: the settings below such a folder
// are reached there (the program cannot tell root's from another user's),
// and not outside, where that owner is a user of its own. In a folder
// others may write to (a shared sticky one), such a folder may be any
// user's and is not used. A namespace that maps 65534 shows that user's own
// folders as the real user's, not root's.
TEST_F(FNPathOnDisk, AnUnmappedOwnerCountsAsRootOnlyForAFolderNoOtherUserMayWriteTo) {
    if (geteuid() != 0)
        return KestrovanTest::skipPrivilegedSetUp(
            "a folder of another user is made as root (chown); run as root");
    ASSERT_TRUE(temporary.makeFolder("shared"));
    ASSERT_EQ(0, chmod((root + "/shared").c_str(), 01777));
    // A map reads as first ID inside, first ID outside, and count. "0 0 1" maps root alone, so
    // 54321 shows as the overflow owner inside the namespace. "0 0 65536" maps 0 to 65535, which
    // includes 65534, so that owner is then a real user.
    const struct {
        const char* what;
        const char* map;  // the namespace's maps; null: none
        const char* holder;
        uid_t owner;
        bool reached;
    } cases[] = {
        {"an ordinary user's folder, outside any namespace", nullptr, ".", 54321, false},
        {"a user the namespace does not map, in root's private folder", "0 0 1", ".", 54321, true},
        {"a user the namespace does not map, in a shared sticky folder", "0 0 1", "shared", 54321,
         false},
        {"the user 65534, whom the namespace maps", "0 0 65536", ".", 65534, false},
    };
    int made = 0;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        // Every case gets a folder of its own through the running number, so an owner set by one
        // cannot influence the next.
        const std::string folder = root + "/" + each.holder + "/theirs-" + std::to_string(made++);
        ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
        // mkdir() takes the umask away from the mode it is given, chmod() does not. The mode must
        // be exact because the outcome depends on who may write to the folder.
        ASSERT_EQ(0, chmod(folder.c_str(), 0755));
        ASSERT_EQ(0, mkdir((folder + "/App").c_str(), 0700));
        // Only the outer folder changes hands. App stays with root and keeps mode 0700, so a
        // refusal can only be due to the folder above it.
        ASSERT_EQ(0, chown(folder.c_str(), each.owner, each.owner));
        KestrovanTest::preferencesFolder().setFromPosixPath((folder + "/App").c_str());
        const auto reach = [&] {
            FNPath path(u"Defaults.xml", FPath::kFile);
            EXPECT_EQ(each.reached,
                      path.setToStandardFolder(FNPath::kPreferencesFolder, nullptr, false));
        };
        if (!each.map) {
            reach();
            continue;
        }
        // The child runs the same check as the case without a namespace, but a failed expectation
        // in another process does not reach this one. Its outcome comes back as the returned
        // value, which is checked below.
        const KestrovanTest::InUserNamespace ran =
            KestrovanTest::runInChild({static_cast<uid_t>(-1), each.map, each.map}, reach);
        if (ran == KestrovanTest::InUserNamespace::refused)
            return KestrovanTest::skipPrivilegedSetUp("this system refuses a new user namespace");
        EXPECT_EQ(KestrovanTest::InUserNamespace::passed, ran) << "in the namespace";
    }
}

TEST_F(FNPathOnDisk, PlacesAPathInEachStandardFolder) {
    const char* names[] = {"prefs", "utmp", "app", "second"};
    for (int32 location = 1; location <= 4; location++) {
        // The folder must exist first, since the constructor below is told not to create it.
        ASSERT_TRUE(temporary.makeFolder(names[location - 1]));
        FNPath path(u"settings.xml", location, FPath::kFile, nullptr, false);
        EXPECT_EQ(below(std::string(names[location - 1]) + "/settings.xml"), fullPathOf(path));
    }
}

TEST_F(FNPathOnDisk, MakesMissingStandardFoldersAndSubfoldersOnlyWhenAsked) {
    FNPath path(u"a.txt", FPath::kFile);
    // Fails because the standard folder itself is missing, before the subfolder matters. The next
    // call is allowed to create and makes both levels at once.
    EXPECT_FALSE(path.setToStandardFolder(FNPath::kLocalUtmpFolder, u"sub", false));
    EXPECT_FALSE(temporary.exists("utmp"));

    ASSERT_TRUE(path.setToStandardFolder(FNPath::kLocalUtmpFolder, u"sub", true));
    EXPECT_TRUE(temporary.exists("utmp/sub"));
    EXPECT_EQ(below("utmp/sub/a.txt"), fullPathOf(path));

    // An existing standard folder with a missing subfolder not made.
    FNPath other(u"b.txt", FPath::kFile);
    ASSERT_TRUE(other.setToStandardFolder(FNPath::kLocalUtmpFolder, u"later", false));
    // The path is set although "later" does not exist. Without permission to create, a result of
    // true speaks for the standard folder only, so callers must not assume that they can write
    // there yet.
    EXPECT_EQ(below("utmp/later/b.txt"), fullPathOf(other));
    EXPECT_FALSE(temporary.exists("utmp/later"));
}

TEST_F(FNPathOnDisk, AnUnknownLocationKeepsTheFolderButStillTestsIt) {
    FNPath path = at("kept/x.txt");
    // An unknown number leaves the old folder in place, and the usual test for its existence still
    // follows. It is missing, hence false; the second call may create it, and does.
    EXPECT_FALSE(path.setToStandardFolder(9, nullptr, false));
    EXPECT_EQ(below("kept/x.txt"), fullPathOf(path));
    ASSERT_TRUE(path.setToStandardFolder(9, nullptr, true));
    EXPECT_TRUE(temporary.exists("kept"));
}

TEST_F(FNPathOnDisk, MakeUniqueNumbersTakenNames) {
    ASSERT_TRUE(temporary.write("report.txt", "x"));
    ASSERT_TRUE(temporary.write("report-07.txt", "x"));
    ASSERT_TRUE(temporary.write("free-form", "x"));
    ASSERT_TRUE(temporary.makeFolder("Data"));
    // The number goes in front of the extension and has at least two digits. A number already
    // there is counted on, 07 to 08, while "-form" is no number and stays part of the name.
    // Package and folder count as the same sort of item, so Data is taken for both.
    struct Case {
        const char* name;
        int16 kind;
        const char* unique;
    } cases[] = {
        {"report.txt", FPath::kFile, "report-01.txt"},
        {"report-07.txt", FPath::kFile, "report-08.txt"},
        {"Data", FPath::kFolder, "Data-01"},
        {"free-form", FPath::kFile, "free-form-01"},
        {"nothing.txt", FPath::kFile, "nothing.txt"},
        // A file is not taken by a folder of its name, nor the other way round.
        {"Data", FPath::kPackage, "Data-01"},
        {"report.txt", FPath::kFolder, "report.txt"},
    };
    for (const Case& c : cases) {
        FNPath path = at(c.name, c.kind);
        EXPECT_TRUE(path.makeUnique());
        EXPECT_EQ(below(c.unique), fullPathOf(path)) << c.name;
    }
}

TEST_F(FNPathOnDisk, MakeUniqueNamesAnEmptyNameUntitled) {
    FNPath path = at("Untitled");
    // The name is removed only after at() has used it to set the folder. No item called Untitled
    // exists, so the name is used without a number.
    path.setName(u"");
    EXPECT_TRUE(path.makeUnique());
    EXPECT_EQ(below("Untitled"), fullPathOf(path));
}

TEST_F(FNPathOnDisk, MakeUniqueDropsAnExtensionThatIsNotTheTypes) {
    ASSERT_TRUE(temporary.write("a.txt", "x"));
    FNPath path = at("a.txt");
    // The type says bmp, so ".txt" is not its extension. The number is put after the bare "a", and
    // no new extension is added.
    path.setFileType(FFileType("Bitmap", nullptr, "bmp"));
    path.makeUnique();
    EXPECT_EQ(below("a-01"), fullPathOf(path));
}

TEST_F(FNPathOnDisk, MakeUniqueContinuesAfterTheHighestNumberInTheFolder) {
    for (const char* name : {"take.txt", "take-01.txt", "take-02.txt", "Take-05.TXT", "take-3x.txt",
                             "tale-09.txt", "other-40.txt"})
        ASSERT_TRUE(temporary.write(name, "x"));
    // The first free number would be 03. The search takes the highest one in the folder instead,
    // here 09 from "tale", and adds one. "take-3x" ends in no number and "other-40" is too
    // different, so neither counts.
    FNPath path = at("take.txt");
    path.makeUnique();
    // take-05 is the highest of the names that agree with "take", ignoring
    // case; "tale" differs within the tolerated last characters.
    EXPECT_EQ(below("take-10.txt"), fullPathOf(path));
}

TEST_F(FNPathOnDisk, MakeUniqueWritesNumbersPast99InFull) {
    for (const char* name : {"n.txt", "n-01.txt", "n-150.txt"})
        ASSERT_TRUE(temporary.write(name, "x"));
    // The two-digit width is a minimum and not a limit: 150 is read whole and becomes 151, even
    // though 02 would be free.
    FNPath path = at("n.txt");
    path.makeUnique();
    EXPECT_EQ(below("n-151.txt"), fullPathOf(path));
}

TEST_F(FNPathOnDisk, DetectsTypesFromRegisteredExtensionsThenFromContents) {
    // Static, because the registry and the detector keep using these types after the test has
    // returned.
    static FFileType registered("Zq Type", "ZQTY", "zqx");
    static FFileType detected("Zq Contents", "ZQCO", "zqc");
    // Runs a single time per process, so a repeated run of this test does not register the type
    // and the detector again.
    static bool once = [] {
        FFileType::registerType(&registered);
        FFileType::addDetector([](uint8* bytes, int32 size) -> FFileType* {
            // The size is checked first, since comparing six bytes of a shorter content would read
            // past its end.
            return size >= 6 && std::memcmp(bytes, "ZQMAGC", 6) == 0 ? &detected : nullptr;
        });
        return true;
    }();
    (void)once;
    ASSERT_TRUE(temporary.write("a.ZQX", "anything"));
    ASSERT_TRUE(temporary.write("magic", "ZQMAGC and more"));
    ASSERT_TRUE(temporary.write("magic.unknownext", "ZQMAGC"));

    FNPath byExtension = at("a.ZQX");
    // The extension is matched without regard to case: ".ZQX" finds the type registered as "zqx".
    // The contents would not lead to it.
    byExtension.detectFileType(true);
    EXPECT_EQ(0x5A515459u, byExtension.getStoredFileType().getMacType());

    // The detectors are global: whichever answers first for these bytes.
    KestrovanTest::MemoryStream contents(std::vector<uint8>{'Z', 'Q', 'M', 'A', 'G', 'C'});
    const FFileType* expected = FFileType::detectFromStream(&contents);
    ASSERT_NE(nullptr, expected);

    FNPath byContents = at("magic");
    byContents.detectFileType(true);
    EXPECT_EQ(expected->getMacType(), byContents.getStoredFileType().getMacType());

    FNPath notRead = at("magic");
    notRead.detectFileType(false);
    EXPECT_EQ(u"???", utf16Of(notRead.getStoredFileType().getExtension()));
    EXPECT_EQ(0u, notRead.getStoredFileType().getMacType());

    FNPath unknownExtension = at("magic.unknownext");
    unknownExtension.detectFileType(true);
    EXPECT_EQ(expected->getMacType(), unknownExtension.getStoredFileType().getMacType());

    FNPath missing = at("absent.Other");
    // The old type must not shine through: for a file that cannot be read, only the extension of
    // the name is left, in lower case.
    missing.setFileType(FFileType("Old", "OLD "));
    missing.detectFileType(true);
    EXPECT_EQ(u"other", utf16Of(missing.getStoredFileType().getExtension()));
    EXPECT_EQ(0u, missing.getStoredFileType().getMacType()) << "the old type was cleared";
}

TEST_F(FNPathOnDisk, AFolderKeepsAnEmptyTypeAndPackagesAndHiddenItemsAreTold) {
    ASSERT_TRUE(temporary.makeFolder("Tool.app"));
    ASSERT_TRUE(temporary.makeFolder("Plug.BUNDLE"));
    ASSERT_TRUE(temporary.makeFolder("plain"));
    ASSERT_TRUE(temporary.write("file.app", "x"));
    ASSERT_TRUE(temporary.write(".hidden", "x"));
    // A bundle extension turns a folder into a package, whatever its case, but has no such effect
    // on a file. The leading dot hides an item only if it exists: ".absent" stays visible.
    struct Case {
        const char* name;
        int16 kind;
        int16 detectedKind;
        bool visible;
    } cases[] = {
        {"Tool.app", FPath::kFolder, FPath::kPackage, true},
        {"Plug.BUNDLE", FPath::kFolder, FPath::kPackage, true},
        {"plain", FPath::kFolder, FPath::kFolder, true},
        {"file.app", FPath::kFile, FPath::kFile, true},
        {".hidden", FPath::kFile, FPath::kFile, false},
        {".absent", FPath::kFile, FPath::kFile, true},
    };
    for (const Case& c : cases) {
        FNPath path = at(c.name, c.kind);
        path.detectFileType(true);
        EXPECT_EQ(c.detectedKind, path.getKind()) << c.name;
        EXPECT_EQ(c.visible, path.isVisible()) << c.name;
    }
    FNPath folder = at("plain", FPath::kFolder);
    folder.detectFileType(true);
    EXPECT_FALSE(folder.getStoredFileType().isDefined());
}

TEST(FNPath, AbsoluteOnlyWithAFolderFromTheRoot) {
    EXPECT_TRUE(FNPath(u"/a/b", FPath::kFile).isAbsolute());
    EXPECT_FALSE(FNPath(u"a/b", FPath::kFile).isAbsolute());
    EXPECT_FALSE(FNPath(u"../a/b", FPath::kFile).isAbsolute());
    EXPECT_FALSE(FNPath(u"b", FPath::kFile).isAbsolute()) << "unlike a portable path";
}

TEST(FNPath, MakeValidCleansNameAndFolder) {
    FNPath path(u"x", FPath::kFile);
    // setName() does not split its text, so a separator can get into the name. makeValid()
    // replaces it there, because it would act as a folder level, and also removes the spaces at
    // both ends. In the folder the separators keep their meaning and only characters such as * and
    // ? are replaced.
    path.setName(u"  a/b*c?  ");
    path.setFolder(u"/in*to?/");
    EXPECT_TRUE(path.makeValid(u'-'));
    EXPECT_EQ(u"a-b-c-", utf16Of(path.getName()));
    EXPECT_EQ(u"/in-to-/", utf16Of(path.getFolder()));
}
