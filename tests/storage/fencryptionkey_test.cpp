/*
 * Checks how keys turn into text and back, how they are generated, copied and compared, and how a
 * ring keeps them by name and loads them from a folder. Many checks compare a key's raw bytes as a
 * std::string, which can hold zeros. The folder tests write real files and set their modes,
 * because the mode helps decide whether a file is loaded. The last test sends one key through both
 * ways, text and file, and hands each form on as a fuzz seed.
 */
#include "storage/fencryptionkey.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "storage/fnpath.h"
#include "support/fuzzseedfile.h"
#include "support/nativepaths.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

std::string textOf(const FEncryptionKey& key) {
    String text;
    return text8(key.toText(text));
}

// The length is passed on because a key may contain zero bytes. A null key, the ring's answer for
// an unknown name, becomes a text, so that a comparison fails with a message instead of a crash.
std::string keyBytesOf(const FEncryptionKey* key) {
    return key ? std::string(reinterpret_cast<const char*>(key->getBytes()),
                             static_cast<size_t>(key->getLength()))
               : "<none>";
}

TEST(FEncryptionKey, TextIsTwoLowerCaseDigitsPerByteAndReadsBack) {
    // 0x00 and 0x0A need their leading zero in the text. Written as one digit they would shift the
    // pairs behind them, and the text would read back as another key.
    const uint8 bytes[] = {0x00, 0x0A, 0xAB, 0xFF, 0x10};
    FEncryptionKey key(bytes, 5);
    EXPECT_EQ(textOf(key), "000aabff10");
    FEncryptionKey back;
    back.fromText(FString(u"000aabff10"));
    EXPECT_TRUE(back.isEqual(&key));
    EXPECT_EQ(textOf(FEncryptionKey()), "");
}

TEST(FEncryptionKey, LooseTextIsReadPairByPair) {
    // A count of -1 takes the whole text. In "abc" the pair ab gives 0xab and the single c gives
    // 0x0c, not 0xc0; "abcdef" with a count of 3 gives the same. "zz" has no digit at all and
    // still gives one zero byte, not an empty key.
    const struct {
        const char16* text;
        int32 count;
        std::string bytes;
    } cases[] = {
        {u"g5", -1, "\x05"},  // a leading non-digit is passed over
        {u"zz", -1, std::string(1, '\0')},
        {u"abc", -1, "\xab\x0c"},    // the last byte from the last digit alone
        {u"abcdef", 3, "\xab\x0c"},  // only the characters counted
        {u"5g", -1, "\x05"},
    };
    for (const auto& c : cases) {
        FEncryptionKey key;
        key.fromText(FString(c.text), c.count);
        EXPECT_EQ(keyBytesOf(&key), c.bytes) << text8(FString(c.text));
    }
}

TEST(FEncryptionKey, LengthMinusOneStopsAtTheFirstZero) {
    FEncryptionKey key("abc\0def", -1);
    EXPECT_EQ(keyBytesOf(&key), "abc");
    // A null pointer gives an empty key, whatever length comes with it.
    FEncryptionKey none(nullptr, 5);
    EXPECT_EQ(none.getLength(), 0);
}

TEST(FEncryptionKey, GeneratedKeysHaveTheAskedDigitsAndDiffer) {
    FEncryptionKey a, b, c, d;
    // The argument counts hexadecimal digits, two to a byte: 32 gives 16 bytes, 64 gives 32, and 5
    // is rounded up to 3 bytes. 0 gives 16 bytes, as 32 does.
    ASSERT_TRUE(a.generate(0));
    ASSERT_TRUE(b.generate(32));
    ASSERT_TRUE(c.generate(64));
    ASSERT_TRUE(d.generate(5));
    EXPECT_EQ(a.getLength(), 16);
    EXPECT_EQ(b.getLength(), 16);
    EXPECT_EQ(c.getLength(), 32);
    EXPECT_EQ(d.getLength(), 3);
    EXPECT_LT(d.getBytes()[2], 16);  // the fifth digit alone
    // Two random keys of 128 bits are equal so rarely that this does not fail by chance.
    EXPECT_FALSE(a.isEqual(&b));
}

TEST(FEncryptionKey, EqualityAndCopies) {
    FEncryptionKey key("secret", -1);
    FEncryptionKey* copy = key.clone();
    EXPECT_TRUE(copy->isEqual(&key));
    // The clone has its own bytes, so a change to the original does not reach it.
    key.setKey("other", -1);
    EXPECT_FALSE(copy->isEqual(&key));
    copy->assign(key);
    EXPECT_TRUE(copy->isEqual(&key));
    // isEqual takes any CmObject, so it has to find out that this one is no key before it looks
    // for bytes.
    CmObject plain;
    EXPECT_FALSE(key.isEqual(&plain));
    copy->dropReference();
}

TEST(FEncryptionKeyRing, StoresCopiesAndReplacesByName) {
    // An empty name is replaced by the default "Keys".
    FEncryptionKeyRing ring(FString(u""));
    EXPECT_EQ(text8(ring.getName()), "Keys");
    FEncryptionKey key("one", -1);
    ring.setKey(FString(u"k"), key);
    // The caller's key changes after it was stored. The ring still answers "one", and the new
    // bytes arrive only with the second setKey, which replaces the entry and leaves the count at
    // 1.
    key.setKey("two", -1);
    EXPECT_EQ(keyBytesOf(ring.getKey(FString(u"k"))), "one");
    ring.setKey(FString(u"k"), key);
    EXPECT_EQ(keyBytesOf(ring.getKey(FString(u"k"))), "two");
    EXPECT_EQ(ring.countKeys(), 1);
    EXPECT_EQ(ring.getKey(FString(u"missing")), nullptr);
}

TEST(FEncryptionKeyRing, LoadsOnlyPrivateKeyFilesOfTheUser) {
    TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    // The mode is set by chmod after writing, because the umask can take bits from a file's mode
    // at creation but has no effect on chmod. A failed ASSERT leaves just this lambda; the test
    // itself goes on.
    auto keyFile = [&](const std::string& name, const std::string& bytes, mode_t mode) {
        ASSERT_TRUE(folder.write(name, bytes));
        ASSERT_EQ(chmod((folder / name).c_str(), mode), 0);
    };
    keyFile("good.key", "abc", 0600);
    keyFile("shared.key", "abc", 0644);
    keyFile("group.key", "abc", 0640);
    keyFile("empty.key", "", 0600);
    keyFile("large.key", std::string(4097, 'x'), 0600);
    keyFile("largest.key", std::string(4096, 'y'), 0600);
    keyFile("note.txt", "abc", 0600);
    ASSERT_EQ(symlink((folder / "good.key").c_str(), (folder / "link.key").c_str()), 0);

    FEncryptionKeyRing ring(FString(u"ring"));
    PathPtr path = nativePath(folder.path(), FPath::kFolder);
    // Two of the eight entries count: good.key and largest.key, which has exactly the 4096 bytes
    // allowed. Refused are the files that group or others may read, the empty one, the one of 4097
    // bytes, the one with another ending, and the link, even though it points to a good file.
    EXPECT_EQ(ring.loadFolder(path.get()), 2);
    EXPECT_EQ(keyBytesOf(ring.getKey(FString(u"good"))), "abc");
    EXPECT_EQ(keyBytesOf(ring.getKey(FString(u"largest"))), std::string(4096, 'y'));
    EXPECT_EQ(ring.getKey(FString(u"shared")), nullptr);
    EXPECT_EQ(ring.getKey(FString(u"link")), nullptr);
}

// The seeds of fuzz/corpus/encryptionkey: a key's text as 8-bit and as
// 16-bit text (0 or 1, then 255: all characters), and a key file (2, then
// the file's bytes). Each reads back to the key.
TEST(FEncryptionKeyRing, FuzzSeedsReadBackToTheKey) {
    // The values include both ends of a byte, the step from one digit to two, and the step from
    // 0x7f to 0x80, where a signed char turns negative.
    const uint8 raw[] = {0x00, 0x0f, 0x10, 0x7f, 0x80, 0xff, 0x42};
    FEncryptionKey key(raw, static_cast<int32>(sizeof raw));
    String text;
    key.toText(text);
    text.narrow(0);
    std::string narrow = text.chars8();

    FEncryptionKey fromNarrow;
    fromNarrow.fromText(FString(narrow.c_str()));
    EXPECT_TRUE(fromNarrow.isEqual(&key));
    // The length 2 is given because the first seed byte is zero, which would otherwise end the
    // literal at once.
    std::string seed = std::string("\x00\xff", 2) + narrow;
    keepFuzzSeed("encryptionkey", "text8", seed.data(), seed.size());

    std::string wide = std::string("\x01\xff", 2);
    // Each character becomes two bytes, the zero first.
    for (char c : narrow) wide += std::string{'\0', c};
    keepFuzzSeed("encryptionkey", "text16", wide.data(), wide.size());

    TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    std::string bytes(reinterpret_cast<const char*>(key.getBytes()),
                      static_cast<size_t>(key.getLength()));
    ASSERT_TRUE(folder.write("seed.key", bytes));
    // Without this mode the ring might refuse the file, as the test before shows for files open to
    // others.
    ASSERT_EQ(chmod((folder / "seed.key").c_str(), 0600), 0);
    FEncryptionKeyRing ring(FString(u""));
    PathPtr path = nativePath(folder.path(), FPath::kFolder);
    ASSERT_EQ(ring.loadFolder(path.get()), 1);
    EXPECT_TRUE(ring.getKey(FString(u"seed"))->isEqual(&key));
    std::string file = "\x02" + bytes;
    keepFuzzSeed("encryptionkey", "keyfile", file.data(), file.size());
}

}  // namespace
