#include "storage/furl.h"

#include <gtest/gtest.h>

#include <memory>

#include "containers/cmstring.h"
#include "containers/fmemorystream.h"
#include "containers/fstream.h"
#include "storage/fnewarchive.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/fsimplearchive.h"
#include "storage/furlhandler.h"
#include "support/archiveroundtrip.h"
#include "support/nativepaths.h"
#include "support/temporaryfolder.h"
#include "support/testattributes.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

std::string textOf(const ConstString& text) {
    return text8(text);
}

std::string urlText(const FUrl& url) {
    String text;
    url.getUrlText(text);
    return text8(text);
}

// A protocol of the tests' own with a default port, and one whose handler
// refuses every URL.
FUrlHandler* noHandler(FUrl*) {
    return nullptr;
}

class FUrlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        FUrlFileHandler::registerKind();
        static bool registered = false;
        if (!registered) {
            FUrlHandler::registerHandler(ConstString(u"http"), 80, &noHandler);
            registered = true;
        }
    }
};

TEST_F(FUrlTest, ParsesTheFieldsOfAUrlText) {
    FUrl url(u"  http://joe:secret@example.org:81/a/b.html ");
    EXPECT_EQ(textOf(url.getProtocol()), "http");
    EXPECT_EQ(textOf(url.getUser()), "joe");
    EXPECT_EQ(textOf(url.getPassword()), "secret");
    EXPECT_EQ(textOf(url.getHost()), "example.org");
    EXPECT_EQ(url.getPort(), 81);
    EXPECT_EQ(textOf(url.getFile()), "a/b.html");
    EXPECT_EQ(textOf(url.getFolder()), "http://example.org:81/a");
    EXPECT_EQ(textOf(url.getName()), "b.html");
    EXPECT_TRUE(url.isFile());

    // A user part without ':' changes neither user nor password.
    url.setUrl(u"http://someone@other.org/");
    EXPECT_EQ(textOf(url.getUser()), "joe");
    EXPECT_EQ(textOf(url.getHost()), "other.org");
    EXPECT_EQ(url.getPort(), 80);
    EXPECT_EQ(textOf(url.getFile()), "");
}

TEST_F(FUrlTest, TakesTheDefaultPortAndGivesASingleSlash) {
    FUrl url(u"http://example.org");
    EXPECT_EQ(url.getPort(), 80);
    EXPECT_TRUE(url.isRoot());
    EXPECT_EQ(urlText(url), "http://example.org:80/");
    EXPECT_EQ(textOf(url.getFolder()), "http://example.org:80");
    EXPECT_EQ(textOf(url.getName()), "");
    EXPECT_TRUE(url.isFolder());

    // The scheme is compared whole and case-sensitive.
    FUrl upper(u"HTTP://example.org");
    EXPECT_EQ(upper.getPort(), 0);
    FUrl made("http", " h ", u" x ");
    EXPECT_EQ(made.getPort(), 80);
    EXPECT_EQ(urlText(made), "http://h:80/x");
}

TEST_F(FUrlTest, KeepsThePreviousProtocolAndReadsPortDigits) {
    FUrl url(u"h:99/x");
    EXPECT_EQ(textOf(url.getProtocol()), "");
    EXPECT_EQ(textOf(url.getHost()), "h");
    EXPECT_EQ(url.getPort(), 99);
    EXPECT_EQ(textOf(url.getFile()), "x");
    url.setUrl(u"h:81abc/y");
    EXPECT_EQ(url.getPort(), 81);
    url.setUrl(u"h:70000/y");
    EXPECT_EQ(url.getPort(), 4464);
    url.setUrl(u"h:999999999999999999999999/y");
    EXPECT_EQ(url.getPort(), 65535);
}

TEST_F(FUrlTest, RoundTripsOddUrls) {
    const char16* cases[] = {
        u"http://h:8080/",
        u"http://h:8080/a//b/",
        u"http://h:8080/a/../b/./c.txt",
        u"http://h:8080/%20%25%3a",
        u"http://[::1]:8080/x",
        u"http://[fe80::1%25eth0]:443/",
        u"ftp://:21/",
        u"file:///a/b%20c/",
        u"file://",
        u"qnmp://peer:6991/a?b=c&d=~e",
    };
    for (const char16* text : cases) {
        FUrl url(text);
        String form;
        url.getUrlText(form);
        FUrl again(form.chars16());
        EXPECT_TRUE(url.isEqual(&again)) << text8(text);
        String twice;
        again.getUrlText(twice);
        EXPECT_EQ(text8(form), text8(twice));
    }
    FUrl six(u"http://[::1]:8080/x");
    EXPECT_EQ(textOf(six.getHost()), "[::1]");
    EXPECT_EQ(six.getPort(), 8080);
}

TEST_F(FUrlTest, FileUrlsKeepTheirTextWhole) {
    FUrl url(u" file:///Users/x/a%20b.txt\t");
    EXPECT_EQ(textOf(url.getFile()), "/Users/x/a%20b.txt");
    EXPECT_EQ(urlText(url), "file:///Users/x/a%20b.txt");
    EXPECT_EQ(textOf(url.getFolder()), "file:///Users/x");
    EXPECT_EQ(textOf(url.getName()), "a%20b.txt");
    EXPECT_TRUE(url.isFile());
    String native;
    ASSERT_TRUE(url.getNativePathText(native));
    EXPECT_EQ(text8(native), "/Users/x/a b.txt");
}

TEST_F(FUrlTest, EscapesAndDecodesPercentTexts) {
    struct Case {
        const char16* plain;
        const char* escaped;
    } cases[] = {
        {u" ", "%20"},
        {u"\t", "%09"},
        {u"\u00fc", "%c3%bc"},
        {u"a/b-c.d", "a/b-c.d"},
        {u":@%#", "%3a%40%25%23"},
        {u"&+=?_~", "&+=?_~"},
    };
    for (const Case& c : cases) {
        String text(c.plain);
        FUrl::escapeText(text);
        EXPECT_EQ(text8(text), c.escaped);
        FUrl::unescapeText(text);
        EXPECT_EQ(text8(text), text8(c.plain));
    }
    struct Decoded {
        const char16* text;
        const char* plain;
    } decoded[] = {
        {u"%41%4a", "AJ"},
        {u"%4a%4A", "JJ"},
        {u"%2541", "%41"},
        // A missing or non-hexadecimal character counts as 0 ...
        {u"a%4", "a@"},
        {u"%4z.txt", "@.txt"},
        {u"%z4", "\x04"},
        // ... but an escape whose byte would be 0 stays as it is written,
        // and what follows it is still decoded.
        {u"100%.txt", "100%.txt"},
        {u"x%zz/y", "x%zz/y"},
        {u"a%00b", "a%00b"},
        {u"%", "%"},
        {u"%0%41", "%0A"},
    };
    for (const Decoded& d : decoded) {
        String text(d.text);
        FUrl::unescapeText(text);
        EXPECT_EQ(text8(text), d.plain) << text8(d.text);
    }
}

TEST_F(FUrlTest, WalksUpAndDownTheFilePart) {
    FUrl url("http", "h", 0, u"", nullptr, nullptr);
    url.descend(u"my dir", FPath::kFolder);
    url.descend(u"a.txt", FPath::kFile);
    EXPECT_EQ(textOf(url.getFile()), "my%20dir/a.txt");
    EXPECT_EQ(textOf(url.getName()), "a.txt");
    EXPECT_TRUE(url.ascend());
    EXPECT_EQ(textOf(url.getFile()), "my%20dir/");
    EXPECT_TRUE(url.isFolder());
    EXPECT_TRUE(url.ascend());
    EXPECT_EQ(textOf(url.getFile()), "");
    EXPECT_FALSE(url.ascend());
    url.setName(u"b c");
    EXPECT_EQ(textOf(url.getName()), "b%20c");
    EXPECT_EQ(textOf(url.getFile()), "");
}

TEST_F(FUrlTest, ComparesAllSixFieldsCaseSensitively) {
    FUrl a(u"http://Host/x");
    FUrl b(u"http://host/x");
    FUrl c(u"http://Host/x");
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_TRUE(a.isEqual(&c));
    FPath plain(ConstString(u"x"), ConstString(u"http://Host/"), FPath::kFile);
    EXPECT_FALSE(a.isEqual(&plain));
}

TEST_F(FUrlTest, SavesAndLoadsItsBinaryAndAttributeForms) {
    FUrl url(u"http://u:p@h:81/d/f");
    ArchiveRoundTrip archive;
    ASSERT_TRUE(archive.save(url));
    FUrl loaded;
    ASSERT_TRUE(archive.load(loaded));
    EXPECT_EQ(textOf(loaded.getHost()), "h");
    EXPECT_EQ(loaded.getPort(), 81);
    EXPECT_EQ(textOf(loaded.getFile()), "d/f");
    EXPECT_EQ(textOf(loaded.getUser()), "u");
    EXPECT_EQ(textOf(loaded.getPassword()), "p");
    EXPECT_EQ(textOf(loaded.getName()), "f");
    EXPECT_GT(archive.stream.memory.bytes.size(), 20u);

    TestAttributes attributes;
    ASSERT_TRUE(url.saveAttributes(attributes));
    FUrl fromAttributes;
    ASSERT_TRUE(fromAttributes.loadAttributes(attributes));
    EXPECT_TRUE(url.isEqual(&fromAttributes));

    FUrl bare(u"http://h:81/");
    TestAttributes few;
    bare.saveAttributes(few);
    EXPECT_EQ(few.getString16(FUrl::kFileKey), nullptr);
    EXPECT_NE(few.getString16(FUrl::kHostKey), nullptr);
}

// A URL record of class version 0, as earlier writers made it: with user and
// password after the file, or, older still, without them.
class UrlOfVersion0 : public CmObject {
public:
    static MetaClass metaClass;
    const MetaClass* getMetaClass() const override { return &metaClass; }
    explicit UrlOfVersion0(bool withLogin) : withLogin(withLogin) {}
    bool save(FArchive& archive) override {
        bool saved =
            CmString("http").writeToArchive(archive) && CmString("h").writeToArchive(archive) &&
            archive.getStream()->writeUInt16(81) && CmString("d/f").writeToArchive(archive);
        if (saved && withLogin)
            saved = CmString("u").writeToArchive(archive) && CmString("p").writeToArchive(archive);
        return saved;
    }
    bool withLogin;
};
// Not registered: written under the name "FUrl" with version 0, read as FUrl.
MetaClass UrlOfVersion0::metaClass("FUrl", nullptr);

enum class UrlArchiveKind { kNew, kSimple };
enum class UrlRecord { kCurrent, kVersion0WithLogin, kVersion0WithoutLogin };

TEST_F(FUrlTest, ArchivesReadTheLoginAndTheObjectAfterTheUrl) {
    struct Case {
        UrlArchiveKind archive;
        UrlRecord record;
        const char* user;
        int32 version;  // the class version the record carries (a simple archive keeps none)
    };
    const Case cases[] = {
        {UrlArchiveKind::kNew, UrlRecord::kCurrent, "u", 1},
        {UrlArchiveKind::kNew, UrlRecord::kVersion0WithLogin, "u", 0},
        {UrlArchiveKind::kNew, UrlRecord::kVersion0WithoutLogin, "", 0},
        {UrlArchiveKind::kSimple, UrlRecord::kCurrent, "u", 0},
        {UrlArchiveKind::kSimple, UrlRecord::kVersion0WithLogin, "u", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.archive) * 10 + static_cast<int>(c.record));
        auto makeArchive = [&](FStream* stream, int32 mode) -> std::unique_ptr<FArchive> {
            if (c.archive == UrlArchiveKind::kNew)
                return std::make_unique<FNewArchive>(stream, mode);
            return std::make_unique<FSimpleArchive>(stream, mode);
        };
        FMemoryStream stream;
        FUrl current(u"http://u:p@h:81/d/f");
        UrlOfVersion0 old(c.record == UrlRecord::kVersion0WithLogin);
        CmObject* written =
            c.record == UrlRecord::kCurrent ? static_cast<CmObject*>(&current) : &old;
        CmString after("after");
        {
            auto writer = makeArchive(&stream, FArchive::kWriting);
            ASSERT_TRUE(writer->writeObject(written));
            ASSERT_TRUE(writer->writeObject(&after));
        }
        stream.seek(0, FStreamer::kSeekSet);
        auto reader = makeArchive(&stream, FArchive::kReading);
        CmObject* url = reader->readObject(FUrl::kClassName);
        ASSERT_NE(url, nullptr);
        EXPECT_EQ(textOf(static_cast<FUrl*>(url)->getFile()), "d/f");
        EXPECT_EQ(textOf(static_cast<FUrl*>(url)->getUser()), c.user);
        EXPECT_EQ(reader->getClassVersion(FUrl::kClassName), c.version);
        CmObject* next = reader->readObject(CmString::kClassName);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(text8(*static_cast<CmString*>(next)), "after");
        url->dropReference();
        next->dropReference();
    }
}

TEST_F(FUrlTest, OpensFileUrlsThroughTheFileHandler) {
    TemporaryFolder folder;
    folder.write("a b.txt", "hello");
    String text;
    text.assignUtf8(("file://" + folder.path() + "/a%20b.txt").c_str());
    FUrl url(text.chars16());
    ASSERT_TRUE(FUrl::findHandler(&url));
    EXPECT_EQ(url.getHandler()->getSize(), 0);
    IBStream* stream = nullptr;
    EXPECT_EQ(url.openStream(nullptr), FUrl::kNoOutPointer);
    ASSERT_EQ(url.openStream(&stream), FUrl::kOpened);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(url.getHandler()->getSize(), 5);
    char bytes[8] = {};
    int32 read = 0;
    stream->read(bytes, 5, &read);
    EXPECT_EQ(std::string(bytes, 5), "hello");

    FUrlHandler* copy = url.getHandler()->clone();
    EXPECT_EQ(copy->getStream(), url.getHandler()->getStream());
    EXPECT_EQ(copy->getUrl(), &url);
    copy->dropReference();

    EXPECT_TRUE(url.getHandler()->close());
    EXPECT_EQ(url.getHandler()->getStream(), nullptr);
    EXPECT_FALSE(url.getHandler()->close());

    FUrl missing(u"file:///nonexistent/kestrovan/missing.txt");
    EXPECT_EQ(missing.openStream(&stream), FUrl::kNotOpened);
    FUrl refused(u"http://h/x");
    EXPECT_EQ(refused.openStream(&stream), FUrl::kNotOpened);
    FUrl unknown(u"gopher://h/x");
    EXPECT_FALSE(FUrl::findHandler(&unknown));
}

TEST_F(FUrlTest, AssignmentDropsTheHandlerOfTheOldFields) {
    FUrl url(u"file:///tmp/x");
    ASSERT_TRUE(FUrl::findHandler(&url));
    FUrl copy(url);
    EXPECT_NE(copy.getHandler(), nullptr);
    EXPECT_NE(copy.getHandler(), url.getHandler());
    FUrl other(u"gopher://h/");
    copy = other;
    EXPECT_EQ(copy.getHandler(), nullptr);
}

TEST_F(FUrlTest, TheNativeFileSystemTakesFileUrls) {
    TemporaryFolder folder;
    folder.write("f.txt", "abc");
    String text;
    text.assignUtf8(("file://" + folder.path() + "/f.txt").c_str());
    FUrl url(text.chars16());
    FNFileSystem* system = FNFileSystem::instance();
    Held<FNPath> native(system->toNativePath(&url));
    ASSERT_TRUE(native);
    EXPECT_EQ(posixOf(native.get()), folder / "f.txt");
    EXPECT_EQ(system->getFileSize(&url), 3);
    FStream* stream = system->openRead(&url, 1, nullptr);
    ASSERT_NE(stream, nullptr);
    system->closeStream(stream);

    FUrl web(u"http://h/x");
    EXPECT_EQ(system->toNativePath(&web), nullptr);
    EXPECT_EQ(system->openRead(&web, 1, nullptr), nullptr);
}

TEST_F(FUrlTest, ConvertsBetweenNativePathsAndFileUrls) {
    PathPtr native = nativePath("/a/b c.txt");
    EXPECT_EQ(UrlPathConverter::canConvert(native.get(), "FUrl"), UrlPathConverter::kCanConvert);
    EXPECT_EQ(UrlPathConverter::canConvert(native.get(), "FNPath"),
              UrlPathConverter::kCannotConvert);
    EXPECT_EQ(UrlPathConverter::canConvert(nullptr, "FUrl"), UrlPathConverter::kCannotConvert);
    Held<CmObject> url(UrlPathConverter::convert(native.get(), "FUrl"));
    ASSERT_TRUE(url && url->isOfClass("FUrl", true));
    EXPECT_EQ(urlText(*static_cast<FUrl*>(url.get())), "file:///a/b c.txt");

    FUrl escaped(u"file:///a/b%20c.txt");
    EXPECT_EQ(UrlPathConverter::canConvert(&escaped, "FNPath"), UrlPathConverter::kCanConvert);
    Held<CmObject> back(UrlPathConverter::convert(&escaped, "FNPath"));
    ASSERT_TRUE(back && back->isOfClass("FNPath", true));
    EXPECT_EQ(posixOf(static_cast<FPath*>(back.get())), "/a/b c.txt");
    FUrl web(u"http://h/");
    EXPECT_EQ(UrlPathConverter::convert(&web, "FNPath"), nullptr);
}

}  // namespace
