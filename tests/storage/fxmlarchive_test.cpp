#include "storage/fxmlarchive.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "containers/cmbuffer.h"
#include "containers/fattributes.h"
#include "containers/fattrlist.h"
#include "containers/fmemorystream.h"
#include "containers/fxmlobject.h"
#include "containers/iptr.h"
#include "storage/fdefaults.h"
#include "storage/ffilestream.h"
#include "storage/ffilesystem.h"
#include "storage/fxmlparser.h"
#include "storage/ualert.h"
#include "storage/uprogresshook.h"
#include "support/countedobject.h"
#include "support/deadline.h"
#include "support/forwardingfilesystem.h"
#include "support/freshprocess.h"
#include "support/fulldiskfilesystem.h"
#include "support/heldlinks.h"
#include "support/heldrenames.h"
#include "support/hiddenproc.h"
#include "support/privilegedsetup.h"
#include "support/recordedalerts.h"
#include "support/scopedenvironment.h"
#include "support/standardfolders.h"
#include "support/unprivilegeduser.h"
#include "support/usernamespace.h"

using namespace Kestrovan;

namespace {

std::string fixture(const char* name) {
    std::string here(__FILE__);
    // A compiler cache may hand the compiler this file's path relative to
    // the build folder, where the build runs; this program lies in its
    // "tests" folder.
    if (!here.empty() && here[0] != '/') {
        std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string tests = program.substr(0, program.rfind('/'));
        here = tests.substr(0, tests.rfind('/')) + "/" + here;
    }
    std::ifstream file(here.substr(0, here.rfind('/')) + "/fixtures/" + name, std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

std::string textOf(const FMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.getData()),
                       static_cast<size_t>(stream.getSize()));
}

// The document of the tree written with the root name.
std::string written(FAttributes* tree, const char* root = "Settings", bool* result = nullptr) {
    FMemoryStream stream;
    FXmlArchive archive(&stream, FXmlArchive::kWriting);
    bool done = archive.write(root, tree);
    if (result)
        *result = done;
    else
        EXPECT_TRUE(done);
    return textOf(stream);
}

// The document read into a new tree; null when the read fails.
Held<FAttributes> readTree(const std::string& document, const char* root = "Settings") {
    FMemoryStream stream;
    stream.writeRaw(document.data(), static_cast<int64>(document.size()));
    stream.rewind();
    Held<FAttributes> tree(new FAttributes);
    FXmlArchive archive(&stream, FXmlArchive::kReading);
    if (!archive.read(root, tree.get()))
        tree.reset();
    return tree;
}

std::string document(const std::string& body, const char* root = "Settings") {
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r<") + root + ">\r" + body +
           "</" + root + ">\r";
}

// A persistent object with one integer; its save fails on request.
class XmlKnob : public CmObject {
    CMCLASS(XmlKnob, CmObject)

public:
    explicit XmlKnob(int64 value = 0) : value(value) {}
    bool saveAttributes(FAttributes& tree) override {
        if (onSave)
            onSave();
        return !failSave && tree.setInt64("Value", value);
    }
    bool loadAttributes(FAttributes& tree) override { return tree.getInt64("Value", value); }
    static FObject* create() { return new XmlKnob; }

    int64 value;
    bool failSave = false;
    std::function<void()> onSave;
};
MetaClass XmlKnob::metaClass("XmlKnob", &XmlKnob::create, nullptr, &CmObject::metaClass);

Held<FAttributes> exampleTree() {
    Held<FAttributes> tree(new FAttributes);
    tree->setInt64("Count", 3);
    tree->setFloat("Volume", 0.5);
    tree->setString8("Name", "Default", true);
    auto* window = new FAttributes;
    window->setString16("Title", u"Main", true);
    tree->setObject("Window", window, FAttributes::kOwn);
    const uint8 data[] = {0x01, 0x02, 0xFF};
    tree->setBinary("Data", data, 3, true);
    tree->appendInt("Items", 1);
    tree->appendInt("Items", 2);
    return tree;
}

TEST(FXmlArchiveWriting, WritesTheExampleDocumentByteForByte) {
    Held<FAttributes> tree = exampleTree();
    EXPECT_EQ(fixture("settings.xml"), written(tree.get()));
    Held<FAttributes> empty(new FAttributes);
    EXPECT_EQ(fixture("defaults-empty.xml"), written(empty.get(), "Defaults"));
}

TEST(FXmlArchiveWriting, WritesValuesInTheirTextForms) {
    Held<FAttributes> tree(new FAttributes);
    tree->setInt64("a<b", -1);
    tree->setFloat("f", 0.1);
    tree->setFloat("one", 1.0);
    tree->setString16("w", u"\u00E9", true);
    tree->setString8("n", "x&y", true);
    tree->setObject("empty", new FIntList, FAttributes::kOwn);
    EXPECT_EQ(
        document(
            "   <int name=\"a&lt;b\" value=\"-1\"/>\r"
            "   <float name=\"f\" value=\"0.1000000000000000055511151231257827021181583404541\"/>\r"
            "   <float name=\"one\" value=\"1\"/>\r"
            "   <string name=\"w\" value=\"\xC3\xA9\" wide=\"true\"/>\r"
            "   <string name=\"n\" value=\"x&amp;y\"/>\r"),
        written(tree.get()));
}

TEST(FXmlArchiveWriting, SplitsBytesIntoLinesOfThirtyTwo) {
    Held<FAttributes> tree(new FAttributes);
    uint8 bytes[33];
    for (int i = 0; i < 33; i++) bytes[i] = static_cast<uint8>(i);
    tree->setBinary("b", bytes, 33, true);
    tree->setObject("none", new FMemoryStream, FAttributes::kOwn);
    std::string first;
    for (int i = 0; i < 32; i++) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", i);
        first += hex;
    }
    EXPECT_EQ(document("   <bin name=\"b\">\r\t\t" + first +
                       "\r\t\t20\r   </bin>\r"
                       "   <bin name=\"none\">\r   </bin>\r"),
              written(tree.get()));
}

TEST(FXmlArchiveWriting, WritesAnObjectOnceAndRefersToItAfterwards) {
    Held<FAttributes> tree(new FAttributes);
    Held<XmlKnob> knob(new XmlKnob(7));
    tree->setObject("first", knob.get(), FAttributes::kShare);
    tree->setObject("second", knob.get(), FAttributes::kShare);
    std::string id = std::to_string(FXmlObject::identityOf(knob.get()));
    EXPECT_EQ(document("   <obj class=\"XmlKnob\" name=\"first\" ID=\"" + id +
                       "\">\r"
                       "      <int name=\"Value\" value=\"7\"/>\r   </obj>\r"
                       "   <obj name=\"second\" ID=\"" +
                       id + "\"/>\r"),
              written(tree.get()));
}

TEST(FXmlArchiveWriting, DefersObjectsHeldAtDepthEight) {
    Held<FAttributes> tree(new FAttributes);
    FAttributes* level = tree.get();
    for (int depth = 1; depth < 8; depth++) {
        auto* sub = new FAttributes;
        level->setObject("m", sub, FAttributes::kOwn);
        level = sub;
    }
    Held<XmlKnob> knob(new XmlKnob(1));
    level->setObject("deep", knob.get(), FAttributes::kShare);
    std::string text = written(tree.get());
    std::string id = std::to_string(FXmlObject::identityOf(knob.get()));
    std::string indent(8 * 3, ' ');
    EXPECT_NE(std::string::npos, text.find(indent + "<obj name=\"deep\" ID=\"" + id + "\"/>\r"));
    std::string tail = "\r   <obj class=\"XmlKnob\" ID=\"" + id +
                       "\">\r"
                       "      <int name=\"Value\" value=\"1\"/>\r   </obj>\r\r</Settings>\r";
    EXPECT_EQ(tail, text.substr(text.size() - tail.size()));
    EXPECT_TRUE(readTree(text)) << "the reader takes what the writer gives";
}

TEST(FXmlArchiveWriting, FailsWhenAnObjectCannotSaveEvenInsideAMember) {
    Held<FAttributes> tree(new FAttributes);
    auto* member = new FAttributes;
    Held<XmlKnob> knob(new XmlKnob(1));
    knob->failSave = true;
    member->setObject("k", knob.get(), FAttributes::kShare);
    tree->setObject("m", member, FAttributes::kOwn);
    bool result = true;
    written(tree.get(), "Settings", &result);
    EXPECT_FALSE(result);
}

// A memory stream that takes only so many bytes.
class ShortStream : public FMemoryStream {
public:
    explicit ShortStream(int64 room) : room(room) {}
    int64 writeRaw(const void* buffer, int64 count) override {
        int64 taken = count < room ? count : room;
        room -= taken;
        return taken > 0 ? FMemoryStream::writeRaw(buffer, taken) : 0;
    }
    int64 room;
};

TEST(FXmlArchiveWriting, FailsWhenTheStreamStopsTakingBytes) {
    Held<FAttributes> tree = exampleTree();
    for (int64 room : {0, 50, 399}) {
        ShortStream stream(room);
        FXmlArchive archive(&stream, FXmlArchive::kWriting);
        EXPECT_FALSE(archive.write("Settings", tree.get())) << room;
    }
}

// A document of many blocks (the writer hands a memory stream its lines in
// blocks, other streams line by line): the bytes are those of the lines one
// after another, a stream that stops taking bytes holds exactly the start of
// that document, and a failure late in the tree leaves exactly the lines
// whole before it in the stream.
TEST(FXmlArchiveWriting, ALongDocumentIsItsLinesInOrderWhateverTheStreamTakes) {
    Held<FAttributes> tree(new FAttributes);
    std::string expected = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r<Settings>\r";
    for (int32 i = 0; i < 3000; i++) {
        std::string key = "k<" + std::to_string(i);
        tree->setInt64(key.c_str(), -i);
        tree->setString8(("s" + std::to_string(i)).c_str(), i % 2 ? "a&b" : "plain", true);
        expected += "   <int name=\"k&lt;" + std::to_string(i) + "\" value=\"" +
                    std::to_string(-i) + "\"/>\r";
        expected += "   <string name=\"s" + std::to_string(i) + "\" value=\"" +
                    (i % 2 ? "a&amp;b" : "plain") + "\"/>\r";
    }
    expected += "</Settings>\r";
    ASSERT_GT(expected.size(), 3u * 64 * 1024);
    EXPECT_EQ(expected, written(tree.get()));
    EXPECT_TRUE(readTree(expected)) << "the reader takes what the writer gives";

    for (int64 room : {int64(0), int64(65536 + 7), int64(expected.size() - 1)}) {
        ShortStream stream(room);
        FXmlArchive archive(&stream, FXmlArchive::kWriting);
        EXPECT_FALSE(archive.write("Settings", tree.get())) << room;
        EXPECT_EQ(expected.substr(0, size_t(room)), textOf(stream)) << room;
    }

    Held<XmlKnob> knob(new XmlKnob(1));
    knob->failSave = true;
    tree->setObject("late", knob.get(), FAttributes::kShare);
    bool result = true;
    std::string before = written(tree.get(), "Settings", &result);
    EXPECT_FALSE(result);
    EXPECT_EQ(expected.substr(0, expected.size() - std::strlen("</Settings>\r")), before);
}

TEST(FXmlArchiveWriting, MultiRootFormWritesAReferencedRootOnceAfterTheList) {
    Held<XmlKnob> shared(new XmlKnob(5));
    // The inline root refers to the same object as the referenced root.
    class Holder : public CmObject {
    public:
        explicit Holder(CmObject* held) : held(held) {}
        bool saveAttributes(FAttributes& tree) override {
            return tree.setObject("ref", held, FAttributes::kBorrow);
        }
        CmObject* held;
    } holder(shared.get());
    FMemoryStream stream;
    FXmlArchive archive(&stream, FXmlArchive::kWriting);
    archive.addReferencedRoot("Main", shared.get());
    archive.addInlineRoot("Pool", &holder);
    ASSERT_TRUE(archive.writeRootObjects("Presets"));
    std::string id = std::to_string(FXmlObject::identityOf(shared.get()));
    EXPECT_EQ(document("   <rootObjects>\r      <root name=\"Main\" ID=\"" + id +
                           "\"/>\r"
                           "      <root name=\"Pool\">\r         <obj name=\"ref\" ID=\"" +
                           id +
                           "\"/>\r"
                           "      </root>\r   </rootObjects>\r\r"
                           "   <obj class=\"XmlKnob\" ID=\"" +
                           id +
                           "\">\r"
                           "      <int name=\"Value\" value=\"5\"/>\r   </obj>\r\r",
                       "Presets"),
              textOf(stream));

    FMemoryStream input;
    input.writeRaw(stream.getData(), stream.getSize());
    input.rewind();
    FXmlArchive reader(&input, FXmlArchive::kReading);
    ASSERT_TRUE(reader.readRootObjects("Presets", nullptr, false));
    Held<CmObject> main(reader.getReferencedRoot("Main", "XmlKnob"));
    ASSERT_TRUE(main);
    EXPECT_EQ(5, static_cast<XmlKnob*>(main.get())->value);
    XmlKnob loaded;
    EXPECT_FALSE(reader.loadInlineRoot("Pool", &loaded)) << "the pool holds no Value";
    EXPECT_FALSE(reader.loadInlineRoot("Missing", &loaded));
}

// --- Reading ---------------------------------------------------------------------------

TEST(FXmlArchiveReading, ReadsTheExampleBackToTheSameDocument) {
    Held<FAttributes> tree = readTree(fixture("settings.xml"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(3, tree->getIntValue("Count"));
    EXPECT_EQ(0.5, tree->getFloatValue("Volume"));
    ASSERT_NE(nullptr, tree->getAttributes("Window"));
    EXPECT_EQ(std::u16string(u"Main"), tree->getAttributes("Window")->getString16("Title"));
    EXPECT_EQ(3u, tree->getBinarySize("Data"));
    EXPECT_EQ(2, tree->getListCount("Items"));
    EXPECT_EQ(fixture("settings.xml"), written(tree.get()));
}

TEST(FXmlArchiveReading, AnswersTheDocumentsItRefuses) {
    struct Case {
        const char* what;
        std::string text;
        const char* root;
    };
    const Case refused[] = {
        {"another document element", document("", "Defaults"), "Settings"},
        {"no document element", "<?xml version=\"1.0\"?>\r", "Settings"},
        {"malformed", "<Settings><int name=\"a\" value=\"1\"></Settings>", "Settings"},
        {"an object with ID 0", document("<obj class=\"XmlKnob\" name=\"k\" ID=\"0\"></obj>"),
         "Settings"},
        {"an item with content in an int list",
         document("<list name=\"l\" type=\"int\"><item value=\"1\"></item></list>"), "Settings"},
        {"an element outside the dialect", document("<thing/>"), "Settings"},
        {"a root in a single-root document", document("<root name=\"r\" ID=\"4\"/>"), "Settings"},
        {"a reference without a name", document("<obj ID=\"4\"/>"), "Settings"},
        {"a document cut off inside its elements",
         "<?xml version=\"1.0\"?>\r<Settings>\r<list name=\"l\" type=\"list\">\r<item>\r",
         "Settings"},
        {"a document cut off before its end tag", "<?xml version=\"1.0\"?>\r<Settings>\r",
         "Settings"},
    };
    for (const Case& each : refused) EXPECT_FALSE(readTree(each.text, each.root)) << each.what;
    EXPECT_TRUE(readTree(document("", "Defaults"), "Defaults"));
}

// A document of every kind of entry the writer writes, in the single-root
// form and in the multi-root form (presets).
std::vector<std::pair<std::string, bool>> documentsOfEveryKind() {
    Held<FAttributes> tree = exampleTree();
    tree->setString16("Wide", u"\u00E9t\u00E9 & <\"x\">", true);
    auto* strings = new FStringList(true);
    strings->add(u"one");
    tree->setObject("Strings", strings, FAttributes::kOwn);
    auto* floats = new FFloatList;
    floats->add(0.25);
    tree->setObject("Floats", floats, FAttributes::kOwn);
    auto* sub = new FAttributes;
    sub->setInt64("In", 1);
    tree->appendSubAttributes("Subs", sub);
    Held<XmlKnob> knob(new XmlKnob(7));
    tree->setObject("first", knob.get(), FAttributes::kShare);
    tree->setObject("again", knob.get(), FAttributes::kShare);
    tree->appendObjectAttributes("Knobs", knob.get(), false);
    std::vector<std::pair<std::string, bool>> documents{{written(tree.get()), false}};

    FMemoryStream stream;
    FXmlArchive archive(&stream, FXmlArchive::kWriting);
    archive.addReferencedRoot("Main", knob.get());
    archive.addInlineRoot("Pool", knob.get());
    EXPECT_TRUE(archive.writeRootObjects("Settings"));
    documents.push_back({textOf(stream), true});
    return documents;
}

bool readsWhole(const std::string& text, bool multiRoot) {
    if (!multiRoot)
        return static_cast<bool>(readTree(text));
    FMemoryStream input;
    input.writeRaw(text.data(), static_cast<int64>(text.size()));
    input.rewind();
    FXmlArchive reader(&input, FXmlArchive::kReading);
    return reader.readRootObjects("Settings", nullptr, false);
}

// One damaged byte must not load as a file with fewer values: the tokenizer
// takes a letter in the indentation, and everything after it up to the
// enclosing end tag, as text.
TEST(FXmlArchiveReading, ALetterInPlaceOfAnyWhiteSpaceBetweenElementsRefusesTheDocument) {
    for (const auto& [text, multiRoot] : documentsOfEveryKind()) {
        SCOPED_TRACE(multiRoot ? "multi-root" : "single-root");
        ASSERT_TRUE(readsWhole(text, multiRoot));
        if (!multiRoot) {
            EXPECT_EQ(text, written(readTree(text).get())) << "reads back as written";
        }
        int tried = 0;
        bool inTag = false, inValue = false;
        // Up to the document element's end tag (what follows it is not read).
        for (size_t at = 0; at < text.rfind("</"); at++) {
            char c = text[at];
            if (inTag) {
                if (c == '"')
                    inValue = !inValue;
                else if (c == '>' && !inValue)
                    inTag = false;
                continue;
            }
            if (c == '<') {
                inTag = true;
                continue;
            }
            // Between elements, and the digits of "bin": a letter that is no
            // hexadecimal digit in place of one.
            std::string damaged = text;
            damaged[at] = 'x';
            EXPECT_FALSE(readsWhole(damaged, multiRoot)) << "at byte " << at;
            tried++;
        }
        EXPECT_GT(tried, 50);
        // A UTF-8 byte order mark in front of the declaration, as an editor
        // may save it, is no damage; anywhere else it is.
        const std::string mark = "\xEF\xBB\xBF";
        EXPECT_TRUE(readsWhole(mark + text, multiRoot));
        const size_t declarationEnd = text.find("?>") + 2;
        EXPECT_FALSE(readsWhole(text.substr(0, declarationEnd) + mark + text.substr(declarationEnd),
                                multiRoot));
        EXPECT_FALSE(readsWhole(mark + mark + text, multiRoot));
    }
    // Defaults.xml with one space of an entry's indentation turned into a
    // letter: the value was lost and the rest loaded.
    std::string defaults = document(
        "   <int name=\"Port\" value=\"777\"/>\r   <int name=\"Next\" value=\"1\"/>\r", "Defaults");
    defaults[defaults.find("<int") - 1] = 'a';
    EXPECT_FALSE(readTree(defaults, "Defaults"));
}

TEST(FXmlArchiveReading, ReadsValuesAsTheDialectGivesThem) {
    Held<FAttributes> tree = readTree(
        document("<int name=\"a\" value=\"x42\"/><int name=\"a\" value=\"abc\"/>"
                 "<float name=\"f\" value=\"x1.5\"/><string name=\"e\" value=\"\"/>"
                 "<string value=\"nameless\"/><string name=\"w\" value=\"\xC3\xA9\" wide=\"true\"/>"
                 "<member name=\"m\"><int name=\"x\" value=\"1\"/></member>"
                 "<member name=\"m\"><int name=\"y\" value=\"2\"/></member>"
                 "<bin name=\"b\">\r\t\t0a\r\t\t1B\r</bin>"
                 "<list name=\"foo\" type=\"foo\"></list>"
                 "<member name=\"skip\"><item value=\"3\"/></member>"));
    ASSERT_TRUE(tree);
    CmArray* entries = tree->getEntries();
    ASSERT_NE(nullptr, entries);
    // Both "a" entries survive, in document order.
    auto* first = static_cast<FStringIDAttribute*>(entries->at(0));
    auto* second = static_cast<FStringIDAttribute*>(entries->at(1));
    EXPECT_EQ(42, first->getInt64());
    EXPECT_EQ(0, second->getInt64());
    EXPECT_EQ(0.0, tree->getFloatValue("f"));
    EXPECT_FALSE(tree->contains("e"));
    EXPECT_EQ(std::u16string(u"\u00E9"), tree->getString16("w"));
    ASSERT_NE(nullptr, tree->getAttributes("m"));
    EXPECT_FALSE(tree->getAttributes("m")->contains("x")) << "the second member replaces";
    EXPECT_TRUE(tree->getAttributes("m")->contains("y"));
    const uint8 expected[] = {0x0A, 0x1B};
    ASSERT_EQ(2u, tree->getBinarySize("b"));
    EXPECT_EQ(0, std::memcmp(expected, tree->getBinaryData("b"), 2));
    Held<CmObject> bytes(tree->getObject("b", FMemoryStream::kClassName));
    EXPECT_EQ(0, static_cast<FMemoryStream*>(bytes.get())->tell());
    EXPECT_FALSE(tree->contains("foo"));
    EXPECT_EQ(0, tree->getAttributes("skip")->getEntries()
                     ? tree->getAttributes("skip")->getEntries()->getCount()
                     : 0);
}

// Bytes far longer than a piece of text the reader hands on at once (with
// digit pairs cut by the pieces' ends) read back whole, and a damaged
// digit among them refuses the document.
TEST(FXmlArchiveReading, LongBytesReadBackWholeAcrossTheReadersPieces) {
    std::vector<uint8> bytes(10000);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = static_cast<uint8>(i * 7 + i / 256);
    Held<FAttributes> tree(new FAttributes);
    tree->setBinary("b", bytes.data(), static_cast<uint32>(bytes.size()), true);
    const std::string stored = written(tree.get());
    Held<FAttributes> read = readTree(stored);
    ASSERT_TRUE(read);
    ASSERT_EQ(bytes.size(), read->getBinarySize("b"));
    EXPECT_EQ(0, std::memcmp(bytes.data(), read->getBinaryData("b"), bytes.size()));

    std::string damaged = stored;
    damaged[damaged.rfind("</bin>") - 40] = 'g';
    EXPECT_FALSE(readTree(damaged));
}

TEST(FXmlArchiveReading, TiesReferencesToTheirRecordsByID) {
    Held<FAttributes> tree = readTree(document(
        "<obj name=\"early\" ID=\"16\"/><obj name=\"lost\" ID=\"99\"/>"
        "<obj class=\"XmlKnob\" name=\"knob\" ID=\"16\"><int name=\"Value\" value=\"9\"/></obj>"));
    ASSERT_TRUE(tree);
    Held<CmObject> early(tree->getObject("early", "XmlKnob"));
    ASSERT_TRUE(early);
    EXPECT_EQ(9, static_cast<XmlKnob*>(early.get())->value);
    Held<CmObject> knob(tree->getObject("knob"));
    EXPECT_EQ(early.get(), knob.get());
    Held<CmObject> lost(tree->getObject("lost"));
    EXPECT_FALSE(lost) << "a reference without a record keeps no target";
    EXPECT_NE(std::string::npos, written(tree.get()).find("<obj name=\"lost\" ID=\"99\"/>"));
}

// An instance whose state refers to it, straight or through an instance
// nested in it, would never be released once tied: the read refuses it.
TEST(FXmlArchiveReading, ARingOfInstancesFailsTheRead) {
    const char* rings[] = {
        "<obj class=\"XmlKnob\" name=\"k\" ID=\"32\"><obj name=\"self\" ID=\"32\"/></obj>",
        "<obj class=\"XmlKnob\" name=\"k\" ID=\"32\">"
        "<obj class=\"XmlKnob\" name=\"inner\" ID=\"33\"><obj name=\"up\" ID=\"32\"/></obj>"
        "</obj>",
        "<obj class=\"XmlKnob\" name=\"k\" ID=\"32\"><obj class=\"XmlKnob\" name=\"same\" "
        "ID=\"32\"><int name=\"Value\" value=\"1\"/></obj><obj name=\"r\" ID=\"32\"/></obj>",
    };
    for (const char* ring : rings) EXPECT_FALSE(readTree(document(ring))) << ring;
    EXPECT_TRUE(readTree(
        document("<obj class=\"XmlKnob\" name=\"a\" ID=\"32\"><obj name=\"b\" ID=\"33\"/></obj>"
                 "<obj class=\"XmlKnob\" name=\"c\" ID=\"33\"></obj>")))
        << "a reference to another instance is no ring";
}

TEST(FXmlArchiveReading, AppendsToWhatTheTreeHolds) {
    Held<FAttributes> tree(new FAttributes);
    tree->setInt64("a", 1);
    FMemoryStream stream;
    std::string text = document("<int name=\"a\" value=\"2\"/>");
    stream.writeRaw(text.data(), static_cast<int64>(text.size()));
    stream.rewind();
    FXmlArchive archive(&stream, FXmlArchive::kReading);
    ASSERT_TRUE(archive.read("Settings", tree.get()));
    EXPECT_EQ(2, tree->getEntries()->getCount());
}

TEST(FXmlArchiveReading, FindsValuesAndTreesByKeyPath) {
    Held<FAttributes> tree = readTree(
        document("<member name=\"Window\"><string name=\"Title\" value=\"Main\"/>"
                 "<member name=\"Frame\"><int name=\"Left\" value=\"4\"/></member></member>"
                 "<list name=\"Pages\" type=\"list\"><item><float name=\"Zoom\" "
                 "value=\"2\"/></item></list>"));
    ASSERT_TRUE(tree);
    VariantValue value;
    ASSERT_TRUE(tree->findValueByPath("Window|Title", value));
    EXPECT_EQ(VariantValue::kString8, value.kind());
    EXPECT_STREQ("Main", value.string8);
    ASSERT_TRUE(tree->findValueByPath("Window|Left", value));
    EXPECT_EQ(4, value.intValue);
    ASSERT_TRUE(tree->findValueByPath("Zoom", value));
    EXPECT_EQ(2.0, value.floatValue);
    EXPECT_FALSE(tree->findValueByPath("Nothing|Here", value));
    EXPECT_EQ(tree->getAttributes("Window")->getAttributes("Frame"),
              tree->findTreeByPath("Window|Frame"));
    EXPECT_EQ(nullptr, tree->findTreeByPath("Title"));
}

// --- Attribute files ---------------------------------------------------------------------

// The texts of the alerts shown while it lives.
class AlertRecorder {
public:
    AlertRecorder() { gSettingsFileNotice = &record; }
    ~AlertRecorder() {
        gSettingsFileNotice = nullptr;
        texts().clear();
    }
    static std::vector<std::string>& texts() {
        static std::vector<std::string> shown;
        return shown;
    }

private:
    static void record(const char16* text) { texts().push_back(String(text).chars8()); }
};

// Whether the notice tells that the file could not be saved for the reason.
void expectSaveRefused(const std::string& file, const std::string& reason) {
    ASSERT_EQ(1u, AlertRecorder::texts().size());
    const std::string& notice = AlertRecorder::texts()[0];
    EXPECT_NE(std::string::npos, notice.find("\"" + file + "\" could not be saved (" + reason))
        << notice;
}

class FXmlArchiveFiles : public KestrovanTest::StandardFolders {
protected:
    std::string contents(const std::string& relative) {
        std::ifstream file(temporary / relative, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    bool present(const std::string& relative) {
        struct stat info;
        return lstat((temporary / relative).c_str(), &info) == 0;
    }
    // The names in the folder, in order; none where there is no folder.
    std::vector<std::string> entries(const std::string& relative) {
        std::vector<std::string> names;
        std::error_code failed;
        for (const auto& entry : std::filesystem::directory_iterator(temporary / relative, failed))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The port setup's names in the preferences folder: the file, its kept
    // copy and temporary files.
    int countFiles() {
        int count = 0;
        for (const std::string& name : entries("prefs"))
            count += name == "Port Setup.xml" || name == "Port Setup_old.xml" ||
                     name.rfind("Port Setup.xml.saving", 0) == 0;
        return count;
    }
    // The preferences folder and a folder of the user's, kept/, where its
    // links lead.
    void makeLinkFolders() {
        ASSERT_EQ(0, mkdir((temporary / "prefs").c_str(), 0700));
        ASSERT_EQ(0, mkdir((temporary / "kept").c_str(), 0700));
    }
    // The entry's contents last changed the seconds given ago.
    bool changedAgo(const std::string& relative, time_t seconds) {
        const timespec then{time(nullptr) - seconds, 0};
        const timespec times[2] = {then, then};
        return utimensat(AT_FDCWD, (temporary / relative).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
    }
    bool savePortSetup(int64 value) {
        Held<FAttributes> tree(new FAttributes);
        tree->setInt64("Port", value);
        return FXmlArchive::saveFile(ConstString(u"Port Setup"), "PortSetup", tree.get(), false);
    }
    // The port setup's save at Quit and its removal, both refused: the save
    // told as refused, naming the file and the reason.
    void expectSaveAndRemovalRefused(const std::string& file, const std::string& reason) {
        AlertRecorder::texts().clear();
        {
            FXmlArchive::FailedSaves told;
            EXPECT_FALSE(savePortSetup(1));
        }
        expectSaveRefused(file, reason);
        EXPECT_FALSE(FXmlArchive::removeFile(ConstString(u"Port Setup")));
    }
    // The name of the port setup's temporary file of the process in the
    // preferences folder, "Port Setup.xml.saving-<system>-<process>" (the
    // system's mark 16 hexadecimal digits); empty when there is none.
    std::string temporaryOf(pid_t process) {
        const std::string prefix = "Port Setup.xml.saving-";
        const std::string end = "-" + std::to_string(process);
        for (const std::string& name : entries("prefs"))
            if (name.size() == prefix.size() + 16 + end.size() && name.rfind(prefix, 0) == 0 &&
                name.compare(name.size() - end.size(), end.size(), end) == 0 &&
                name.find_first_not_of("0123456789abcdef", prefix.size()) == prefix.size() + 16)
                return name;
        return std::string();
    }
};

TEST_F(FXmlArchiveFiles, SavesOverTheOldFileKeepingItUntilTheNewOneIsComplete) {
    ASSERT_TRUE(savePortSetup(1));
    std::string old = contents("prefs/Port Setup.xml");
    EXPECT_NE(std::string::npos, old.find("<int name=\"Port\" value=\"1\"/>"));
    struct stat info;
    ASSERT_EQ(0, stat((temporary / "prefs/Port Setup.xml").c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u) << "settings are the user's alone";

    XmlKnob knob(2);
    std::string keptWhileWriting;
    knob.onSave = [&] { keptWhileWriting = contents("prefs/Port Setup_old.xml"); };
    ASSERT_TRUE(FXmlArchive::saveObject(ConstString(u"Port Setup"), "PortSetup", &knob, false));
    EXPECT_EQ(old, keptWhileWriting);
    EXPECT_EQ(1, countFiles()) << "only Port Setup.xml is left";
    XmlKnob loaded;
    ASSERT_TRUE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
    EXPECT_EQ(2, loaded.value);
}

TEST_F(FXmlArchiveFiles, AFailedSaveLeavesTheOldFileAsItWas) {
    ASSERT_TRUE(savePortSetup(1));
    std::string old = contents("prefs/Port Setup.xml");
    XmlKnob knob(2);
    knob.failSave = true;
    EXPECT_FALSE(FXmlArchive::saveObject(ConstString(u"Port Setup"), "PortSetup", &knob, false));
    EXPECT_EQ(old, contents("prefs/Port Setup.xml"));
    EXPECT_EQ(1, countFiles());
}

TEST_F(FXmlArchiveFiles, AskingBeforeReplacingAsksTheUserAndOnlyReplaceReplaces) {
    ASSERT_TRUE(savePortSetup(1));
    const std::string old = contents("prefs/Port Setup.xml");
    XmlKnob knob(2);
    // Cancel, and a box closed without a button, leave the file byte for byte.
    for (int32 answer : {2, 0}) {
        SCOPED_TRACE(answer);
        KestrovanTest::recordAlerts(answer);
        EXPECT_FALSE(FXmlArchive::saveObject(ConstString(u"Port Setup"), "PortSetup", &knob, true));
        ASSERT_EQ(1u, KestrovanTest::gAlerts.size());
        EXPECT_EQ(u"Do you want to replace Port Setup?", KestrovanTest::gAlerts[0]);
        EXPECT_EQ(1, KestrovanTest::gAlertKinds[0]) << "a question";
        EXPECT_EQ((std::vector<std::u16string>{u"Replace", u"Cancel"}),
                  KestrovanTest::gAlertButtons[0]);
        EXPECT_EQ(old, contents("prefs/Port Setup.xml"));
        EXPECT_EQ(1, countFiles());
    }

    KestrovanTest::recordAlerts(1);
    EXPECT_TRUE(FXmlArchive::saveObject(ConstString(u"Port Setup"), "PortSetup", &knob, true));
    EXPECT_EQ(1u, KestrovanTest::gAlerts.size());
    XmlKnob loaded;
    ASSERT_TRUE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
    EXPECT_EQ(2, loaded.value);
    EXPECT_EQ(1, countFiles());

    // A file that is not there yet is written without a question.
    KestrovanTest::recordAlerts(2);
    EXPECT_TRUE(FXmlArchive::saveObject(ConstString(u"Other Setup"), "PortSetup", &knob, true));
    EXPECT_TRUE(KestrovanTest::gAlerts.empty());
    KestrovanTest::restoreAlertBox();
}

// The native file system, with streams that stop writing after some bytes
// (a disk that fills up midway, or at once).
class FillingFileSystem : public KestrovanTest::ForwardingFileSystem {
public:
    explicit FillingFileSystem(int32 room) : room(room) {}
    FStream* createFile(FPath* path, int32 mode, int32* error) override {
        FStream* stream = native->createFile(path, mode, error);
        if (stream)
            stream->setProgressHook(&hook);
        hook.left = room;
        hook.used = 0;
        return stream;
    }

    class Hook : public UProgressHook {
    public:
        Hook() { setCancelFlag(&full); }
        // The stream reports each write as the new total.
        void setValue(int32 value) override {
            used = value;
            if (used > left)
                full = true;
        }
        int32 getValue() const override { return used; }
        int32 left = 0;
        int32 used = 0;
        int32 full = 0;
    } hook;
    int32 room;
};

TEST_F(FXmlArchiveFiles, AStreamThatFailsMidwayOrAtOnceKeepsTheOldFile) {
    ASSERT_TRUE(savePortSetup(1));
    std::string old = contents("prefs/Port Setup.xml");
    for (int32 room : {0, 40}) {
        FillingFileSystem filling(room);
        EXPECT_FALSE(savePortSetup(2)) << room;
        EXPECT_TRUE(filling.hook.full) << room;
        EXPECT_EQ(old, contents("prefs/Port Setup.xml")) << room;
        EXPECT_EQ(1, countFiles()) << room;
    }
}

// Texts that the writer escapes past what a token of the XML reader holds:
// 2,100 letters, 700 CJK characters (2,100 bytes of UTF-8), 450 "&" (each
// "&amp;"), and 8-bit keys and values that are no UTF-8 (342 bytes 0xFF,
// each "&nbsp;").
struct HardTexts {
    std::u16string letters = std::u16string(2100, u'a');
    std::u16string cjk = std::u16string(700, u'\u6f22');
    std::u16string ampersands = std::u16string(450, u'&');
    std::string highKey = std::string(342, '\xff');
    std::string cjkKey;  // the CJK text's UTF-8 bytes, as an 8-bit key
    std::string highValue = std::string(2100, '\xe9');

    HardTexts() {
        for (int i = 0; i < 700; i++) cjkKey += "\xe6\xbc\xa2";
    }

    // A tree shaped like the port setup: a list of settings trees, each
    // holding the texts under plain and hard keys.
    Held<FAttributes> portSetup() const {
        Held<FAttributes> tree(new FAttributes);
        auto* port = new FAttributes;
        port->setString16("ID", letters.c_str(), true);
        port->setString16("Name", cjk.c_str(), true);
        port->setString16("Amps", ampersands.c_str(), true);
        port->setString8(highKey.c_str(), "caf\xe9", true);
        port->setString8("High", highValue.c_str(), true);
        port->setInt64(cjkKey.c_str(), 7);
        port->appendString("Aliases", cjk.c_str(), true);
        port->appendString("Aliases", ampersands.c_str(), true);
        tree->appendSubAttributes("Settings", port);
        return tree;
    }

    static std::u16string wide(FAttributes& tree, const char* key) {
        String text;
        EXPECT_TRUE(tree.getStringObject(key, text)) << key;
        return text.chars16();
    }
    static std::string narrow(FAttributes& tree, const char* key) {
        String text;
        EXPECT_TRUE(tree.getStringObject(key, text)) << key;
        return text.chars8();
    }
    void expectPortSetup(FAttributes& tree) const {
        ASSERT_EQ(1, tree.getListCount("Settings"));
        Held<FAttributes> port(tree.getNextSubAttributes("Settings"));
        ASSERT_TRUE(port);
        EXPECT_EQ(letters, wide(*port, "ID"));
        EXPECT_EQ(cjk, wide(*port, "Name"));
        EXPECT_EQ(ampersands, wide(*port, "Amps"));
        EXPECT_EQ("caf\xe9", narrow(*port, highKey.c_str()));
        EXPECT_EQ(highValue, narrow(*port, "High"));
        EXPECT_EQ(7, port->getIntValue(cjkKey.c_str()));
        ASSERT_EQ(2, port->getListCount("Aliases"));
        String alias;
        ASSERT_TRUE(port->getNextString("Aliases", alias));
        EXPECT_EQ(cjk, std::u16string(alias.chars16()));
        ASSERT_TRUE(port->getNextString("Aliases", alias));
        EXPECT_EQ(ampersands, std::u16string(alias.chars16()));
    }
};

TEST_F(FXmlArchiveFiles, ThePortSetupReadsBackWithLongWideAndEscapedTexts) {
    HardTexts texts;
    Held<FAttributes> tree = texts.portSetup();
    ASSERT_TRUE(FXmlArchive::saveFile(ConstString(u"Port Setup"), "PortSetup", tree.get(), false));
    Held<FAttributes> loaded(new FAttributes);
    ASSERT_TRUE(FXmlArchive::loadFile(ConstString(u"Port Setup"), "PortSetup", loaded.get()));
    texts.expectPortSetup(*loaded);
}

TEST_F(FXmlArchiveFiles, AValueBeyondWhatTheReaderTakesFailsTheSaveAndKeepsTheOldFile) {
    ASSERT_TRUE(savePortSetup(1));
    std::string old = contents("prefs/Port Setup.xml");
    // Each "&" is written as five bytes: one past the reader's bound.
    const size_t fits = FXmlParser::kMaxValueLength / 5;
    for (size_t count : {fits, fits + 1}) {
        Held<FAttributes> tree(new FAttributes);
        tree->setString16("Huge", std::u16string(count, u'&').c_str(), true);
        bool saved =
            FXmlArchive::saveFile(ConstString(u"Port Setup"), "PortSetup", tree.get(), false);
        if (count == fits) {
            ASSERT_TRUE(saved);
            Held<FAttributes> loaded(new FAttributes);
            ASSERT_TRUE(
                FXmlArchive::loadFile(ConstString(u"Port Setup"), "PortSetup", loaded.get()));
            EXPECT_EQ(count, HardTexts::wide(*loaded, "Huge").size());
            old = contents("prefs/Port Setup.xml");
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(old, contents("prefs/Port Setup.xml"));
            EXPECT_EQ(1, countFiles());
        }
    }
}

// The native file system, refusing to open any file for reading (as for a
// file its user may not read).
class RefusingFileSystem : public FillingFileSystem {
public:
    RefusingFileSystem() : FillingFileSystem(1 << 30) {}
    FStream* openRead(FPath*, int32, int32*) override { return nullptr; }
};

// What a settings file can hold that a load refuses, each made from a
// whole file of the writer's.
struct RefusedFile {
    const char* what;
    std::string (*damage)(const std::string& whole);
    // Its user may not read it (mode 000): a case for a user whom the file
    // modes bind.
    bool unreadable;
};
const RefusedFile refusedFiles[] = {
    {"cut", [](const std::string& whole) { return whole.substr(0, whole.size() / 2); }, false},
    {"empty", [](const std::string&) { return std::string(); }, false},
    {"garbage", [](const std::string&) { return std::string("\x01\xff garbage <<<"); }, false},
    {"one damaged byte",
     [](const std::string& whole) {
         std::string damaged = whole;
         damaged[damaged.find("   <int") + 2] = 'a';
         return damaged;
     },
     false},
    {"unreadable", [](const std::string& whole) { return whole; }, true},
};

// The load of the first run and the saves at its end, for each way of
// storing a refused file's name again: replaced by a save, or removed.
void runWithARefusedPortSetup(const KestrovanTest::TemporaryFolder& temporary,
                              const RefusedFile& refused, bool remove) {
    const std::string file = temporary / "prefs/Port Setup.xml";
    XmlKnob loaded;
    EXPECT_FALSE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
    // Told at once, naming the file and why; a second load tells nothing.
    EXPECT_FALSE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
    ASSERT_EQ(1u, AlertRecorder::texts().size());
    const std::string& notice = AlertRecorder::texts()[0];
    EXPECT_NE(std::string::npos, notice.find("\"" + file + "\" could not be read")) << notice;
    EXPECT_NE(std::string::npos, notice.find(refused.unreadable ? "(Permission denied)"
                                                                : "(its contents are damaged)"))
        << notice;
    EXPECT_NE(std::string::npos, notice.find("\"Port Setup.damaged\"")) << notice;

    if (remove) {
        EXPECT_TRUE(FXmlArchive::removeFile(ConstString(u"Port Setup")));
    } else {
        Held<FAttributes> tree(new FAttributes);
        tree->setInt64("Port", 2);
        ASSERT_TRUE(
            FXmlArchive::saveFile(ConstString(u"Port Setup"), "PortSetup", tree.get(), false));
        ASSERT_TRUE(
            FXmlArchive::saveFile(ConstString(u"Port Setup"), "PortSetup", tree.get(), false));
    }
    // Nothing more to tell at the end of the run.
    EXPECT_EQ(1u, AlertRecorder::texts().size());
}

TEST_F(FXmlArchiveFiles, AFileRefusedAtLoadingIsToldAtOnceAndKeptByTheSaveOrRemovalThatFollows) {
    AlertRecorder alerts;
    ASSERT_EQ(0, mkdir((temporary / "prefs").c_str(), 0700));
    ASSERT_TRUE(savePortSetup(1));
    const std::string whole = contents("prefs/Port Setup.xml");
    for (const RefusedFile& refused : refusedFiles) {
        for (bool remove : {false, true}) {
            SCOPED_TRACE(std::string(refused.what) + (remove ? ", removed" : ", replaced"));
            const std::string stored = refused.damage(whole);
            ASSERT_TRUE(temporary.write("prefs/Port Setup.xml", stored));
            std::remove((temporary / "prefs/Port Setup.damaged").c_str());
            AlertRecorder::texts().clear();
            if (refused.unreadable) {
                // As the program's user, and as one whom the mode keeps out.
                ASSERT_EQ(0, chmod((temporary / "prefs/Port Setup.xml").c_str(), 0));
                EXPECT_TRUE(KestrovanTest::runAsUnprivilegedUser(temporary.path(), [&] {
                    runWithARefusedPortSetup(temporary, refused, remove);
                }));
            } else {
                runWithARefusedPortSetup(temporary, refused, remove);
            }
            // The refused file is kept whole; the name holds the new file or
            // nothing.
            chmod((temporary / "prefs/Port Setup.damaged").c_str(), 0600);
            EXPECT_EQ(stored, contents("prefs/Port Setup.damaged"));
            if (remove) {
                EXPECT_FALSE(present("prefs/Port Setup.xml"));
            } else {
                EXPECT_NE(
                    std::string::npos,
                    contents("prefs/Port Setup.xml").find("<int name=\"Port\" value=\"2\"/>"));
            }
            EXPECT_EQ(remove ? 0 : 1, countFiles());
        }
    }

    // A file read again after a refusal is no longer refused.
    AlertRecorder::texts().clear();
    const std::string kept = contents("prefs/Port Setup.damaged");
    ASSERT_TRUE(temporary.write("prefs/Port Setup.xml", "damaged again"));
    XmlKnob loaded;
    EXPECT_FALSE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
    ASSERT_TRUE(temporary.write("prefs/Port Setup.xml",
                                document("<int name=\"Value\" value=\"4\"/>\r", "PortSetup")));
    ASSERT_TRUE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
    ASSERT_TRUE(savePortSetup(5));
    EXPECT_EQ(kept, contents("prefs/Port Setup.damaged"));
    EXPECT_EQ(1u, AlertRecorder::texts().size()) << "the refusal only";
}

// The saves that fail in ways the system refuses to root as well: the
// settings folder cannot be made (a file stands where its parent would be),
// and the disk is full; and a folder its user may not write to.
TEST_F(FXmlArchiveFiles, ASaveTheSystemRefusesIsToldWithTheFileAndTheReason) {
    AlertRecorder alerts;
    ASSERT_EQ(0, mkdir((temporary / "prefs").c_str(), 0700));
    ASSERT_TRUE(savePortSetup(1));
    const std::string old = contents("prefs/Port Setup.xml");
    const std::string file = temporary / "prefs/Port Setup.xml";
    auto toldOnce = [&](const std::string& path, const char* reason) {
        ASSERT_EQ(1u, AlertRecorder::texts().size());
        const std::string& notice = AlertRecorder::texts()[0];
        EXPECT_NE(std::string::npos,
                  notice.find("\"" + path + "\" could not be saved (" + reason + ")"))
            << notice;
    };

    {
        KestrovanTest::FullDiskFileSystem full;
        FXmlArchive::FailedSaves told;
        EXPECT_FALSE(savePortSetup(2));
        EXPECT_TRUE(AlertRecorder::texts().empty()) << "told as the save of all settings ends";
    }
    toldOnce(file, "No space left on device");
    EXPECT_EQ(old, contents("prefs/Port Setup.xml"));
    EXPECT_EQ(1, countFiles());

    AlertRecorder::texts().clear();
    ASSERT_EQ(0, chmod((temporary / "prefs").c_str(), 0500));
    EXPECT_TRUE(KestrovanTest::runAsUnprivilegedUser(temporary.path(), [&] {
        {
            FXmlArchive::FailedSaves told;
            EXPECT_FALSE(savePortSetup(3));
        }
        toldOnce(file, "Permission denied");
    }));
    chmod((temporary / "prefs").c_str(), 0700);
    EXPECT_EQ(old, contents("prefs/Port Setup.xml"));
    EXPECT_EQ(1, countFiles());

    AlertRecorder::texts().clear();
    ASSERT_TRUE(temporary.write("plain", "a file"));
    preferencesFolder().setFromPosixPath((temporary / "plain/prefs").c_str());
    {
        FXmlArchive::FailedSaves told;
        EXPECT_FALSE(savePortSetup(4));
    }
    toldOnce(temporary / "plain/prefs/Port Setup.xml", "Not a directory");

    // A replacement the user declines is no failure; a failed save alone is
    // its caller's to show.
    AlertRecorder::texts().clear();
    preferencesFolder().setFromPosixPath((temporary / "prefs").c_str());
    XmlKnob knob(6);
    {
        FXmlArchive::FailedSaves told;
        EXPECT_FALSE(FXmlArchive::saveObject(ConstString(u"Port Setup"), "PortSetup", &knob, true));
    }
    preferencesFolder().setFromPosixPath((temporary / "plain/prefs").c_str());
    EXPECT_FALSE(savePortSetup(7));
    EXPECT_TRUE(AlertRecorder::texts().empty());
}

// The save of all settings at quit: every file that fails, the hooks' and
// the pool's own, in one notice.
bool gSaveSetupInHook = false;

TEST_F(FXmlArchiveFiles, TheSaveOfAllSettingsTellsEveryFailedFileInOneNotice) {
    static bool added = false;
    if (!added) {
        FDefaultPool::addSaveHook([] {
            if (gSaveSetupInHook) {
                Held<FAttributes> tree(new FAttributes);
                tree->setInt64("Port", 1);
                FXmlArchive::saveFile(ConstString(u"Port Setup"), "PortSetup", tree.get(), false);
            }
        });
        added = true;
    }
    AlertRecorder alerts;
    ASSERT_TRUE(temporary.write("plain", "a file"));
    preferencesFolder().setFromPosixPath((temporary / "plain/prefs").c_str());
    FDefaultPool pool;
    ASSERT_TRUE(pool.applyLoadedData());
    pool.setInt("G", "K", 1);
    gSaveSetupInHook = true;
    EXPECT_FALSE(pool.save(true));
    gSaveSetupInHook = false;
    ASSERT_EQ(1u, AlertRecorder::texts().size());
    const std::string& notice = AlertRecorder::texts()[0];
    for (const char* name : {"Port Setup.xml", "Defaults.xml"})
        EXPECT_NE(std::string::npos, notice.find("/plain/prefs/" + std::string(name) +
                                                 "\" could not be saved (Not a directory)"))
            << notice;
}

TEST_F(FXmlArchiveFiles, ReadsFromTheApplicationFolderWhenThePreferencesHaveNone) {
    ASSERT_EQ(0, mkdir((temporary / "app").c_str(), 0700));
    ASSERT_TRUE(temporary.write("app/Window Layouts.xml",
                                document("<int name=\"w\" value=\"3\"/>", "Layouts")));
    Held<FAttributes> tree(new FAttributes);
    ASSERT_TRUE(FXmlArchive::loadFile(ConstString(u"Window Layouts"), "Layouts", tree.get()));
    EXPECT_EQ(3, tree->getIntValue("w"));
    EXPECT_FALSE(FXmlArchive::fileExists(ConstString(u"Window Layouts")));
    EXPECT_FALSE(FXmlArchive::loadFile(ConstString(u"Key Commands"), "KeyCommands", tree.get()));
    EXPECT_FALSE(FXmlArchive::loadFile(ConstString(u"../escape"), "Layouts", tree.get()));
    ASSERT_TRUE(savePortSetup(1));
    EXPECT_TRUE(FXmlArchive::fileExists(ConstString(u"Port Setup")));
    EXPECT_TRUE(FXmlArchive::removeFile(ConstString(u"Port Setup")));
    EXPECT_FALSE(FXmlArchive::fileExists(ConstString(u"Port Setup")));
}

// A settings file kept elsewhere through a symbolic link: the save writes
// the file the link names, the link stays, and a refused linked file is kept
// beside its target. A link to a missing file is no refused file: the save
// makes the file it names.
TEST_F(FXmlArchiveFiles, ASaveThroughASymbolicLinkWritesTheLinkedFileAndKeepsTheLink) {
    AlertRecorder alerts;
    ASSERT_NO_FATAL_FAILURE(makeLinkFolders());
    const std::string link = temporary / "prefs/Port Setup.xml";
    auto isLink = [&] {
        struct stat info;
        return lstat(link.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    };
    XmlKnob loaded;
    const struct {
        const char* what;
        const char* linked;  // relative to the link's folder, or absolute
        const char* target;  // below the temporary folder
        bool present;
    } cases[] = {
        {"a relative link to a file", "../kept/setup.xml", "kept/setup.xml", true},
        {"an absolute link to a file", nullptr, "kept/absolute.xml", true},
        {"a link to a link", "chained.xml", "kept/setup.xml", true},
        {"a dangling link", "../kept/missing.xml", "kept/missing.xml", false},
    };
    ASSERT_EQ(0, symlink("../kept/setup.xml", (temporary / "prefs/chained.xml").c_str()));
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        AlertRecorder::texts().clear();
        const std::string absolute = temporary / each.target;
        unlink(link.c_str());
        ASSERT_EQ(0, symlink(each.linked ? each.linked : absolute.c_str(), link.c_str()));
        if (each.present) {
            ASSERT_TRUE(temporary.write(
                each.target, document("<int name=\"Value\" value=\"1\"/>\r", "PortSetup")));
            ASSERT_TRUE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
            EXPECT_EQ(1, loaded.value);
        } else {
            EXPECT_FALSE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
        }
        ASSERT_TRUE(savePortSetup(2));
        EXPECT_TRUE(isLink()) << "the link was replaced by a file";
        EXPECT_NE(std::string::npos,
                  contents(each.target).find("<int name=\"Port\" value=\"2\"/>"));
        EXPECT_TRUE(AlertRecorder::texts().empty());
        for (const std::string& name : entries("kept"))
            EXPECT_EQ(std::string::npos, name.find(".saving")) << name;
        EXPECT_FALSE(present("prefs/Port Setup_old.xml"));
        std::remove(absolute.c_str());
    }

    // Damaged where the link leads: kept beside it, the link untouched.
    unlink(link.c_str());
    ASSERT_EQ(0, symlink("../kept/setup.xml", link.c_str()));
    ASSERT_TRUE(temporary.write("kept/setup.xml", "damaged"));
    EXPECT_FALSE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
    ASSERT_TRUE(savePortSetup(3));
    EXPECT_TRUE(isLink());
    EXPECT_EQ("damaged", contents("kept/Port Setup.damaged"));
    EXPECT_NE(std::string::npos, contents("kept/setup.xml").find("value=\"3\""));

    // Removed, the link goes and the refused file it names stays as it is.
    ASSERT_TRUE(temporary.write("kept/setup.xml", "damaged again"));
    EXPECT_FALSE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
    EXPECT_TRUE(FXmlArchive::removeFile(ConstString(u"Port Setup")));
    EXPECT_FALSE(present("prefs/Port Setup.xml"));
    EXPECT_EQ("damaged again", contents("kept/setup.xml"));
    EXPECT_EQ("damaged", contents("kept/Port Setup.damaged"));
}

// A refused file whose copy cannot be made (a folder holds its name, which
// can be neither linked nor moved onto a file) leaves the copy of an earlier
// refusal as it was; the next refused file, refused again in the folder's
// place, takes its place once it is there.
TEST_F(FXmlArchiveFiles, AnEarlierDamagedCopyStaysUntilTheNewCopyTakesItsPlace) {
    AlertRecorder alerts;
    ASSERT_EQ(0, mkdir((temporary / "prefs").c_str(), 0700));
    ASSERT_TRUE(temporary.write("prefs/Port Setup.damaged", "earlier"));
    ASSERT_EQ(0, mkdir((temporary / "prefs/Port Setup.xml").c_str(), 0700));
    XmlKnob loaded;
    EXPECT_FALSE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
    ASSERT_EQ(1u, AlertRecorder::texts().size()) << "refused as it was loaded";
    EXPECT_FALSE(savePortSetup(1));
    EXPECT_FALSE(FXmlArchive::removeFile(ConstString(u"Port Setup")));
    EXPECT_EQ("earlier", contents("prefs/Port Setup.damaged"));

    // The folder moves away, kept, so that the file in its place cannot
    // take its inode: only the file refused last is the one to keep.
    ASSERT_EQ(0, rename((temporary / "prefs/Port Setup.xml").c_str(),
                        (temporary / "the folder").c_str()));
    ASSERT_TRUE(temporary.write("prefs/Port Setup.xml", "damaged again"));
    EXPECT_FALSE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
    ASSERT_TRUE(savePortSetup(2));
    EXPECT_EQ("damaged again", contents("prefs/Port Setup.damaged"));
    EXPECT_EQ((std::vector<std::string>{"Port Setup.damaged", "Port Setup.xml"}), entries("prefs"));
}

// Two copies of the program saving one file over and over: each save ends
// with its own whole file in place, and no save fails for the other's.
void saveAgainAndAgain(int first, int& failures) {
    for (int i = 0; i < 300; i++) {
        Held<FAttributes> tree(new FAttributes);
        tree->setInt64("Port", first + 2 * i);
        if (!FXmlArchive::saveFile(ConstString(u"Port Setup"), "PortSetup", tree.get(), false))
            failures++;
        Held<FAttributes> read(new FAttributes);
        if (!FXmlArchive::loadFile(ConstString(u"Port Setup"), "PortSetup", read.get()))
            failures++;
    }
}

TEST_F(FXmlArchiveFiles, TwoProcessesSavingOneFileAtOnceEachWriteAFileOfTheirOwn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ASSERT_EQ(0, mkdir((temporary / "prefs").c_str(), 0700));
            ASSERT_TRUE(savePortSetup(0));
            pid_t other = fork();
            ASSERT_GE(other, 0);
            int failures = 0;
            saveAgainAndAgain(other == 0 ? 1 : 0, failures);
            if (other == 0)
                _exit(failures == 0 ? 0 : 1);
            EXPECT_EQ(0, failures) << "saves or loads that failed in this process";
            int status = 0;
            ASSERT_EQ(other, waitpid(other, &status, 0));
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "saves or loads failed in the other process";
            std::vector<std::string> left;
            for (const auto& entry : std::filesystem::directory_iterator(temporary / "prefs"))
                left.push_back(entry.path().filename().string());
            EXPECT_EQ(std::vector<std::string>{"Port Setup.xml"}, left);
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

// --- Links, modes, left-overs and refused files ----------------------------------------

// A tree with one value, saved under the name.
bool saveNamed(const char16* name, int64 value) {
    Held<FAttributes> tree(new FAttributes);
    tree->setInt64("Port", value);
    return FXmlArchive::saveFile(ConstString(name), "PortSetup", tree.get(), false);
}

// The text of the symbolic link; empty when the path is none.
std::string linkText(const std::string& link) {
    char text[4096];
    ssize_t length = readlink(link.c_str(), text, sizeof text);
    return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
}

mode_t modeOf(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Whether another user is in the group: as a member, or as that user's
// primary group.
bool anotherUserIsInGroup(gid_t group) {
    const struct passwd* me = getpwuid(geteuid());
    const std::string name = me ? me->pw_name : "";
    if (const struct group* entry = getgrgid(group))
        for (char** member = entry->gr_mem; member && *member; member++)
            if (*member != name)
                return true;
    bool found = false;
    setpwent();
    while (const struct passwd* other = found ? nullptr : getpwent())
        found = other->pw_uid != geteuid() && other->pw_gid == group;
    endpwent();
    return found;
}

// The first group the user may give a folder to (the user's groups, the
// primary one first; for root nobody's group too) that another user is in,
// or is not; none where the user has no such group.
std::optional<gid_t> groupOfTheUser(bool shared) {
    std::vector<gid_t> groups(static_cast<size_t>(getgroups(0, nullptr)));
    groups.resize(static_cast<size_t>(getgroups(static_cast<int>(groups.size()), groups.data())));
    groups.insert(groups.begin(), getegid());
    if (geteuid() == 0)
        groups.push_back(KestrovanTest::kUnprivilegedID);
    for (gid_t group : groups)
        if (anotherUserIsInGroup(group) == shared)
            return group;
    return std::nullopt;
}

// A settings file that is a symbolic link is written where it points only
// when no other user can have placed the link there: the user's own link in
// a folder nobody else may write to (its group's members aside where the
// group is the user's private group), or in a sticky folder of the link's
// owner. A folder others may write to is not used at all. Otherwise, and for
// the passwords always, the save is refused and told, naming the file; the
// link and the file it names stay as they were.
TEST_F(FXmlArchiveFiles, ASaveFollowsOnlyALinkNoOtherUserCanHavePlaced) {
    AlertRecorder alerts;
    ASSERT_NO_FATAL_FAILURE(makeLinkFolders());
    const std::string folderRefused = "the folder \"" + (temporary / "prefs") +
                                      "\" on its way is one another user may have placed";
    // The group matters only where it may write (0770).
    const gid_t anyGroup = getegid();
    const std::optional<gid_t> privateGroup = groupOfTheUser(false);
    const std::optional<gid_t> sharedGroup = groupOfTheUser(true);
    const struct {
        const char* what;
        const char16* name;
        const char* file;
        mode_t folderMode;
        std::optional<gid_t> group;
        bool followed;
        std::string refusal;
    } cases[] = {
        {"the user's own folder", u"Port Setup", "Port Setup.xml", 0700, anyGroup, true, ""},
        {"a sticky folder of the link's owner", u"Port Setup", "Port Setup.xml", 01777, anyGroup,
         true, ""},
        {"a folder everybody may write to", u"Port Setup", "Port Setup.xml", 0777, anyGroup, false,
         folderRefused},
        {"a folder a shared group may write to", u"Port Setup", "Port Setup.xml", 0770, sharedGroup,
         false, folderRefused},
        {"a folder the user's private group may write to", u"Port Setup", "Port Setup.xml", 0770,
         privateGroup, true, ""},
        {"the passwords, in the user's own folder", FXmlArchive::kPasswordsName, "Passwords.xml",
         0700, anyGroup, false, "it is a symbolic link"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        if (!each.group)
            continue;  // told at the end
        const std::string link = temporary / (std::string("prefs/") + each.file);
        const std::string text = std::string("../kept/") + each.file;
        ASSERT_TRUE(temporary.write(std::string("kept/") + each.file, "linked"));
        ASSERT_EQ(0, symlink(text.c_str(), link.c_str()));
        ASSERT_EQ(0, chown((temporary / "prefs").c_str(), geteuid(), *each.group));
        ASSERT_EQ(0, chmod((temporary / "prefs").c_str(), each.folderMode));
        AlertRecorder::texts().clear();
        bool saved;
        {
            FXmlArchive::FailedSaves told;
            saved = saveNamed(each.name, 7);
        }
        EXPECT_EQ(each.followed, saved);
        EXPECT_EQ(text, linkText(link)) << "the link stays";
        if (each.followed) {
            EXPECT_NE(std::string::npos,
                      contents(std::string("kept/") + each.file).find("value=\"7\""));
            EXPECT_TRUE(AlertRecorder::texts().empty());
        } else {
            EXPECT_EQ("linked", contents(std::string("kept/") + each.file));
            expectSaveRefused(link, each.refusal);
        }
        EXPECT_EQ(std::vector<std::string>{each.file}, entries("prefs"));
        ASSERT_EQ(0, chmod((temporary / "prefs").c_str(), 0700));
        unlink(link.c_str());
    }
    // The user's groups are each either shared or not: one case at most.
    if (!sharedGroup || !privateGroup)
        return KestrovanTest::skipPrivilegedSetUp(
            std::string("the case of a folder ") +
            (sharedGroup ? "the user's private" : "a shared") +
            " group may write to needs a group of this user's that " +
            (sharedGroup ? "no other user is in" : "another user is in too") +
            ", and this user has none; run as root, or as a user in such a group, to test it");
}

// The attack itself: as root, a link another user placed in root's settings
// folder, to a file only root may write (and that holds no settings), or
// root's own link in a sticky folder of another user. Neither is followed,
// to load or to save, nor removed: the load is told as a link not followed
// (or the folder not used), not as a damaged file.
TEST_F(FXmlArchiveFiles, ALinkAnotherUserMayHavePlacedLeavesTheFileItNamesAsItWas) {
    if (geteuid() != 0)
        return KestrovanTest::skipPrivilegedSetUp(
            "a link of another user is made as root (lchown); run as root to test it");
    AlertRecorder alerts;
    ASSERT_NO_FATAL_FAILURE(makeLinkFolders());
    const std::string link = temporary / "prefs/Port Setup.xml";
    const std::string guarded = temporary / "kept/guarded";
    ASSERT_TRUE(temporary.write("kept/guarded", "only root writes this"));
    ASSERT_EQ(0, chmod(guarded.c_str(), 0644));
    ASSERT_EQ(0, symlink(guarded.c_str(), link.c_str()));
    const struct {
        const char* what;
        uid_t linkOwner;
        uid_t folderOwner;
        mode_t folderMode;
        std::string refusal;
    } cases[] = {
        {"a link of another user in root's folder", KestrovanTest::kUnprivilegedID, 0, 0700,
         "it is a symbolic link another user may have placed"},
        {"root's link in a sticky folder of another user", 0, KestrovanTest::kUnprivilegedID, 01777,
         "the folder \"" + (temporary / "prefs") +
             "\" on its way is one another user may have placed or may change"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        ASSERT_EQ(0, lchown(link.c_str(), each.linkOwner, each.linkOwner));
        ASSERT_EQ(0, chown((temporary / "prefs").c_str(), each.folderOwner, each.folderOwner));
        ASSERT_EQ(0, chmod((temporary / "prefs").c_str(), each.folderMode));
        AlertRecorder::texts().clear();
        XmlKnob loaded;
        EXPECT_FALSE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
        // Told once, as the refusal begins.
        if (&each != cases) {
            EXPECT_TRUE(AlertRecorder::texts().empty());
        } else {
            ASSERT_EQ(1u, AlertRecorder::texts().size());
            EXPECT_NE(std::string::npos,
                  AlertRecorder::texts()[0].find(
                      "\"" + link +
                      "\" could not be read (it is a symbolic link another user may have placed: "
                      "it belongs to another user, or lies in a folder others may write to, so "
                      "it is not followed); the program goes on without it and leaves it as it "
                      "is."))
            << AlertRecorder::texts()[0];
        }
        expectSaveAndRemovalRefused(link, each.refusal);
        EXPECT_EQ("only root writes this", contents("kept/guarded"));
        EXPECT_EQ(0644u, modeOf(guarded));
        EXPECT_EQ(guarded, linkText(link));
        EXPECT_EQ(std::vector<std::string>{"Port Setup.xml"}, entries("prefs"));
    }
}

// A settings file and the passwords, saved and loaded back through the
// preferences folder as it is set; both land in landing (below the
// temporary folder), and nothing is told.
void expectSavedAndLoadedBack(const KestrovanTest::TemporaryFolder& temporary,
                              const std::string& landing, int64 value) {
    AlertRecorder::texts().clear();
    for (const char16* name : {u"Port Setup", FXmlArchive::kPasswordsName}) {
        String file(name);
        file.narrow(65001);
        SCOPED_TRACE(file.chars8());
        ASSERT_TRUE(saveNamed(name, value));
        Held<FAttributes> tree(new FAttributes);
        ASSERT_TRUE(FXmlArchive::loadFile(ConstString(name), "PortSetup", tree.get()));
        VariantValue read;
        ASSERT_TRUE(tree->findValueByPath("Port", read));
        EXPECT_EQ(value, read.intValue);
        EXPECT_NE(std::string::npos,
                  temporary.read(landing + "/" + file.chars8() + ".xml")
                      .find("value=\"" + std::to_string(value) + "\""));
    }
    EXPECT_TRUE(AlertRecorder::texts().empty());
}

// As root, another user's link on the way to the settings: the settings
// folder itself, named as the application's folder in a shared sticky
// folder (as XDG_CONFIG_HOME may name one), or the folder above it, in that
// user's own folder (root run with that user's environment). Neither is
// followed: each file's load, save and removal is refused and told, naming
// the link (or that user's folder holding it, which is not used at all),
// and what the link leads to stays as it was.
TEST_F(FXmlArchiveFiles, AnotherUsersLinkOnTheWayToTheSettingsIsFollowedNeitherToLoadNorToSave) {
    if (geteuid() != 0)
        return KestrovanTest::skipPrivilegedSetUp(
            "a link of another user is made as root (lchown); run as root to test it");
    using KestrovanTest::kUnprivilegedID;
    AlertRecorder alerts;
    const struct {
        const char* what;
        const char* holder;  // the folder holding the link, below the temporary folder
        mode_t holderMode;
        bool holderTheirs;
        const char* link;      // below the holder
        const char* settings;  // the settings folder, below the holder
        const char* below;     // the files' folder below the one the link names
    } cases[] = {
        {"the settings folder, in a shared sticky folder", "shared", 01777, false, "App", "App",
         "."},
        {"the folder above it, in that user's own folder", "theirs", 0755, true, "config",
         "config/App", "App"},
    };
    const std::vector<std::string> names = {"Passwords.xml", "Port Setup.xml"};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        const std::string planted = std::string("planted-") + each.holder;
        const std::string files = planted + "/" + each.below;
        const std::string whole = document("<int name=\"Port\" value=\"1\"/>\r", "PortSetup");
        ASSERT_EQ(0, mkdir((temporary / planted).c_str(), 0755));
        mkdir((temporary / files).c_str(), 0755);
        for (const std::string& name : names) {
            ASSERT_TRUE(temporary.write(files + "/" + name, whole));
            ASSERT_EQ(0, chmod((temporary / files + "/" + name).c_str(), 0644));
        }
        // The folder the link names is the other user's.
        ASSERT_EQ(0, nftw((temporary / planted).c_str(), KestrovanTest::handToUnprivileged, 16,
                          FTW_PHYS));
        ASSERT_EQ(0, mkdir((temporary / each.holder).c_str(), each.holderMode));
        ASSERT_EQ(0, chmod((temporary / each.holder).c_str(), each.holderMode));
        if (each.holderTheirs) {
            ASSERT_EQ(0, chown((temporary / each.holder).c_str(), kUnprivilegedID, kUnprivilegedID));
        }
        const std::string settings = temporary / each.holder + "/" + each.settings;
        const std::string link = temporary / each.holder + "/" + each.link;
        ASSERT_EQ(0, symlink((temporary / planted).c_str(), link.c_str()));
        ASSERT_EQ(0, lchown(link.c_str(), kUnprivilegedID, kUnprivilegedID));
        preferencesFolder().setFromPosixPath(settings.c_str());
        const std::string reason =
            each.holderTheirs
                ? "the folder \"" + (temporary / each.holder) +
                      "\" on its way is one another user may have placed or may change: it "
                      "belongs to another user, or others may write to it, so it is not used)"
                : "the folder \"" + link +
                      "\" on its way is a symbolic link another user may have placed: it "
                      "belongs to another user, or lies in a folder others may write to, so it "
                      "is not followed)";

        AlertRecorder::texts().clear();
        XmlKnob loaded;
        EXPECT_FALSE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
        Held<FAttributes> tree(new FAttributes);
        EXPECT_FALSE(FXmlArchive::loadFile(ConstString(FXmlArchive::kPasswordsName), "PortSetup",
                                           tree.get()));
        ASSERT_EQ(2u, AlertRecorder::texts().size());
        for (const std::string& notice : AlertRecorder::texts()) {
            EXPECT_NE(std::string::npos, notice.find(" could not be read (" + reason +
                                                     "; the program goes on without it and "
                                                     "leaves it as it is."))
                << notice;
        }
        EXPECT_NE(std::string::npos,
                  AlertRecorder::texts()[0].find("\"" + settings + "/Port Setup.xml\""));
        EXPECT_NE(std::string::npos,
                  AlertRecorder::texts()[1].find("\"" + settings + "/Passwords.xml\""));

        AlertRecorder::texts().clear();
        {
            FXmlArchive::FailedSaves told;
            EXPECT_FALSE(savePortSetup(2));
            EXPECT_FALSE(saveNamed(FXmlArchive::kPasswordsName, 2));
        }
        ASSERT_EQ(1u, AlertRecorder::texts().size());
        for (const std::string& name : names)
            EXPECT_NE(std::string::npos, AlertRecorder::texts()[0].find(
                                             "\"" + settings + "/" + name +
                                             "\" could not be saved (" + reason))
                << AlertRecorder::texts()[0];
        EXPECT_FALSE(FXmlArchive::removeFile(ConstString(u"Port Setup")));

        EXPECT_EQ(temporary / planted, linkText(link)) << "the link stays";
        EXPECT_EQ(names, entries(files));
        for (const std::string& name : names) {
            EXPECT_EQ(whole, contents(files + "/" + name)) << name;
            EXPECT_EQ(0644u, modeOf(temporary / files + "/" + name)) << name;
        }
    }
}

// As root with XDG_CONFIG_HOME in a shared sticky folder, where another user
// made the settings folder (0777) and put a file in it: the folder is not
// used. The file is not read, nor saved over, nor removed; each is told,
// naming the folder.
TEST_F(FXmlArchiveFiles, AnotherUsersRealFolderOnTheWayIsNeitherReadNorWritten) {
    if (geteuid() != 0)
        return KestrovanTest::skipPrivilegedSetUp(
            "another user's folder is made as root (chown); run as root to test it");
    AlertRecorder alerts;
    ASSERT_TRUE(temporary.makeFolder("shared") && temporary.makeFolder("shared/Kestrovan"));
    ASSERT_EQ(0, chmod((temporary / "shared").c_str(), 01777));
    ASSERT_EQ(0, chmod((temporary / "shared/Kestrovan").c_str(), 0777));
    const std::string planted = document("<int name=\"Port\" value=\"9\"/>\r", "PortSetup");
    ASSERT_TRUE(temporary.write("shared/Kestrovan/Port Setup.xml", planted));
    ASSERT_EQ(0, nftw((temporary / "shared/Kestrovan").c_str(), KestrovanTest::handToUnprivileged,
                      16, FTW_PHYS));
    preferencesFolder() = FNPath(FPath::kFolder);
    KestrovanTest::ScopedEnvironment config("XDG_CONFIG_HOME", (temporary / "shared").c_str());
    const std::string file = temporary / "shared/Kestrovan/Port Setup.xml";
    const std::string reason = "the folder \"" + (temporary / "shared/Kestrovan") +
                               "\" on its way is one another user may have placed or may "
                               "change: it belongs to another user, or others may write to it, "
                               "so it is not used";
    Held<FAttributes> tree(new FAttributes);
    EXPECT_FALSE(FXmlArchive::loadFile(ConstString(u"Port Setup"), "PortSetup", tree.get()));
    ASSERT_EQ(1u, AlertRecorder::texts().size());
    EXPECT_NE(std::string::npos,
              AlertRecorder::texts()[0].find("\"" + file + "\" could not be read (" + reason +
                                             "); the program goes on without it and leaves it "
                                             "as it is."))
        << AlertRecorder::texts()[0];
    expectSaveAndRemovalRefused(file, reason);
    EXPECT_EQ(std::vector<std::string>{"Port Setup.xml"}, entries("shared/Kestrovan"));
    EXPECT_EQ(planted, contents("shared/Kestrovan/Port Setup.xml"));
}

// In a user namespace as "unshare -U -r" makes it for an ordinary user
// (that user root inside; root and every other user outside unmapped, all
// shown as 65534): another user's link named as the settings folder in
// root's shared sticky folder shows the same owner as that folder, and is
// still not followed. Each file's load and save is refused and told, and
// the user's files the link leads to stay as they were.
TEST_F(FXmlArchiveFiles, AnotherUsersLinkInASharedStickyFolderIsNotFollowedInAUserNamespace) {
    if (geteuid() != 0)
        return KestrovanTest::skipPrivilegedSetUp(
            "another user's link is made as root (lchown); run as root to test it");
    using KestrovanTest::kUnprivilegedID;
    // The user's own folder holds root's shared sticky folder.
    ASSERT_EQ(0, chmod(temporary.path().c_str(), 0755));
    ASSERT_EQ(0, chown(temporary.path().c_str(), kUnprivilegedID, kUnprivilegedID));
    ASSERT_EQ(0, mkdir((temporary / "shared").c_str(), 01777));
    ASSERT_EQ(0, chmod((temporary / "shared").c_str(), 01777));
    ASSERT_EQ(0, mkdir((temporary / "mine").c_str(), 0700));
    const std::string whole = document("<int name=\"Value\" value=\"1\"/>\r", "PortSetup");
    ASSERT_TRUE(temporary.write("mine/Port Setup.xml", whole));
    ASSERT_EQ(0,
              nftw((temporary / "mine").c_str(), KestrovanTest::handToUnprivileged, 16, FTW_PHYS));
    const std::string link = temporary / "shared/App";
    ASSERT_EQ(0, symlink((temporary / "mine").c_str(), link.c_str()));
    ASSERT_EQ(0, lchown(link.c_str(), 54321, 54321));
    preferencesFolder().setFromPosixPath(link.c_str());
    const std::string map = "0 " + std::to_string(kUnprivilegedID) + " 1";
    const std::string reason =
        "(the folder \"" + link + "\" on its way is a symbolic link another user may have placed";
    const KestrovanTest::InUserNamespace ran =
        KestrovanTest::runInChild({kUnprivilegedID, map, map}, [&] {
            AlertRecorder alerts;
            XmlKnob loaded;
            EXPECT_FALSE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
            ASSERT_EQ(1u, AlertRecorder::texts().size());
            EXPECT_NE(std::string::npos,
                      AlertRecorder::texts()[0].find("\"" + link +
                                                     "/Port Setup.xml\" could not "
                                                     "be read " +
                                                     reason))
                << AlertRecorder::texts()[0];
            AlertRecorder::texts().clear();
            {
                FXmlArchive::FailedSaves told;
                EXPECT_FALSE(savePortSetup(2));
            }
            expectSaveRefused(link + "/Port Setup.xml", reason.substr(1));
        });
    ASSERT_EQ(0, chown(temporary.path().c_str(), 0, 0));
    if (ran == KestrovanTest::InUserNamespace::refused)
        return KestrovanTest::skipPrivilegedSetUp(
            "this system refuses a new user namespace");
    EXPECT_EQ(KestrovanTest::InUserNamespace::passed, ran) << "in the namespace";
    EXPECT_EQ(std::vector<std::string>{"Port Setup.xml"}, entries("mine"));
    EXPECT_EQ(whole, contents("mine/Port Setup.xml"));
}

// The user's own settings folder made sticky and writable for all (1777):
// another user may put a settings file there. Such a file of another
// owner's is neither read, nor replaced, nor removed: each is refused and
// told as another user's link is, and the file stays as it was. Root's
// file there stays readable.
TEST_F(FXmlArchiveFiles, ASettingsFileOfAnotherUsersIsNeitherReadNorReplacedButRootsIsRead) {
    if (geteuid() != 0)
        return KestrovanTest::skipPrivilegedSetUp(
            "another user's file is made as root (chown); run as root to test it");
    using KestrovanTest::kUnprivilegedID;
    ASSERT_EQ(0, chmod(temporary.path().c_str(), 0755));
    ASSERT_EQ(0, mkdir((temporary / "prefs").c_str(), 01777));
    ASSERT_EQ(0, chmod((temporary / "prefs").c_str(), 01777));
    ASSERT_EQ(0, chown((temporary / "prefs").c_str(), kUnprivilegedID, kUnprivilegedID));
    const std::string planted = document("<int name=\"Value\" value=\"9\"/>\r", "PortSetup");
    const std::string file = temporary / "prefs/Port Setup.xml";
    ASSERT_TRUE(temporary.write("prefs/Port Setup.xml", planted));
    ASSERT_EQ(0, chmod(file.c_str(), 0644));
    ASSERT_EQ(0, chown(file.c_str(), 54321, 54321));
    const std::string reason =
        "it is a file another user may have placed: it belongs to another "
        "user, so it is not used";
    const KestrovanTest::InUserNamespace ran =
        KestrovanTest::runInChild({kUnprivilegedID, "", ""}, [&] {
            AlertRecorder alerts;
            XmlKnob loaded;
            EXPECT_FALSE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
            ASSERT_EQ(1u, AlertRecorder::texts().size());
            EXPECT_NE(std::string::npos, AlertRecorder::texts()[0].find(
                                             "\"" + file + "\" could not be read (" + reason +
                                             "); the program goes on without it and leaves "
                                             "it as it is."))
                << AlertRecorder::texts()[0];
            expectSaveAndRemovalRefused(file, reason);
        });
    EXPECT_EQ(KestrovanTest::InUserNamespace::passed, ran) << "as the user";
    EXPECT_EQ(std::vector<std::string>{"Port Setup.xml"}, entries("prefs"));
    EXPECT_EQ(planted, contents("prefs/Port Setup.xml"));

    ASSERT_EQ(0, chown(file.c_str(), 0, 0));
    EXPECT_EQ(KestrovanTest::InUserNamespace::passed,
              KestrovanTest::runInChild({kUnprivilegedID, "", ""},
                                        [] {
                                            AlertRecorder alerts;
                                            XmlKnob loaded;
                                            EXPECT_TRUE(FXmlArchive::loadObject(
                                                ConstString(u"Port Setup"), "PortSetup", &loaded));
                                            EXPECT_TRUE(AlertRecorder::texts().empty());
                                        }))
        << "root's file, as the user";
}

// The passwords are read through no link at their name, the user's own
// neither: the load is refused and told, and the link and the file it names
// stay. A link of the user's own on the way to them is followed as for any
// file.
TEST_F(FXmlArchiveFiles, ThePasswordsAreReadThroughNoLinkAtTheirNameButThroughAFolderLink) {
    AlertRecorder alerts;
    ASSERT_NO_FATAL_FAILURE(makeLinkFolders());
    const std::string link = temporary / "prefs/Passwords.xml";
    const std::string whole = document("<int name=\"Port\" value=\"5\"/>\r", "PortSetup");
    ASSERT_TRUE(temporary.write("kept/Passwords.xml", whole));
    ASSERT_EQ(0, symlink("../kept/Passwords.xml", link.c_str()));
    Held<FAttributes> tree(new FAttributes);
    EXPECT_FALSE(FXmlArchive::loadFile(ConstString(FXmlArchive::kPasswordsName), "PortSetup",
                                       tree.get()));
    ASSERT_EQ(1u, AlertRecorder::texts().size());
    EXPECT_NE(std::string::npos,
              AlertRecorder::texts()[0].find(
                  "\"" + link +
                  "\" could not be read (it is a symbolic link, and this file is never read "
                  "through one); the program goes on without it and leaves it as it is."))
        << AlertRecorder::texts()[0];
    EXPECT_EQ(whole, contents("kept/Passwords.xml"));
    EXPECT_EQ("../kept/Passwords.xml", linkText(link));

    ASSERT_EQ(0, unlink(link.c_str()));
    ASSERT_EQ(0, symlink("prefs", (temporary / "linked").c_str()));
    preferencesFolder().setFromPosixPath((temporary / "linked").c_str());
    expectSavedAndLoadedBack(temporary, "prefs", 6);
}

// The user's own links on the way to the settings are followed, to save and
// to load: ~/.config as a link to a folder of the user's own (the settings
// folder made there), and the settings folder itself as such a link.
TEST_F(FXmlArchiveFiles, TheUsersOwnLinksOnTheWayToTheSettingsKeepWorkingBothWays) {
    const struct {
        const char* what;
        const char* link;     // below home/
        const char* linked;   // the link's text
        const char* landing;  // where the files land, below the temporary folder
    } cases[] = {
        {"~/.config", ".config", "elsewhere", "home/elsewhere/App"},
        {"the settings folder", ".config/App", "../mine", "home/mine"},
    };
    int64 value = 1;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        std::filesystem::remove_all(temporary / "home");
        ASSERT_EQ(0, mkdir((temporary / "home").c_str(), 0700));
        ASSERT_EQ(0, mkdir((temporary / "home/elsewhere").c_str(), 0700));
        ASSERT_EQ(0, mkdir((temporary / "home/mine").c_str(), 0700));
        if (std::string(each.link) != ".config") {
            ASSERT_EQ(0, mkdir((temporary / "home/.config").c_str(), 0700));
        }
        ASSERT_EQ(0, symlink(each.linked, (temporary / "home/" + each.link).c_str()));
        preferencesFolder().setFromPosixPath((temporary / "home/.config/App").c_str());
        AlertRecorder alerts;
        expectSavedAndLoadedBack(temporary, each.landing, value++);
        EXPECT_EQ(0700u, modeOf(temporary / each.landing)) << "made as the user's alone";
        EXPECT_EQ(each.linked, linkText(temporary / "home/" + each.link));
    }
}

// Root's link in a folder only root may write (/home leading elsewhere) is
// followed for every user.
TEST_F(FXmlArchiveFiles, RootsLinkInRootsFolderOnTheWayKeepsWorkingForAnotherUser) {
    if (geteuid() != 0)
        return KestrovanTest::skipPrivilegedSetUp(
            "root's link is followed by another user here, as root (setuid); run as root to "
            "test it");
    KestrovanTest::TemporaryFolder rootSide;
    ASSERT_TRUE(rootSide.isValid());
    ASSERT_EQ(0, chmod(rootSide.path().c_str(), 0755));
    ASSERT_EQ(0, mkdir((temporary / "home").c_str(), 0700));
    ASSERT_EQ(0, symlink((temporary / "home").c_str(), (rootSide / "home").c_str()));
    preferencesFolder().setFromPosixPath((rootSide / "home/.config/App").c_str());
    EXPECT_TRUE(KestrovanTest::runAsUnprivilegedUser(temporary.path(), [&] {
        AlertRecorder alerts;
        expectSavedAndLoadedBack(temporary, "home/.config/App", 4);
    }));
}

// A file reached through the user's own link keeps its mode (one kept in a
// repository of settings files); any other settings file, and the
// passwords' always, is the user's alone. A link into a folder that is not
// there makes no folder: the save is refused and told.
TEST_F(FXmlArchiveFiles, ALinkedFileKeepsItsModeAndALinkIntoAMissingFolderMakesNone) {
    AlertRecorder alerts;
    ASSERT_NO_FATAL_FAILURE(makeLinkFolders());
    const struct {
        const char* what;
        bool linked;
        mode_t before;
        mode_t after;
        const char16* name;
        const char* file;
    } cases[] = {
        {"a linked file others may read", true, 0644, 0644, u"Port Setup", "Port Setup.xml"},
        {"a linked file its group may write", true, 0660, 0660, u"Port Setup", "Port Setup.xml"},
        {"a file of its own", false, 0644, 0600, u"Port Setup", "Port Setup.xml"},
        {"the passwords", false, 0644, 0600, FXmlArchive::kPasswordsName, "Passwords.xml"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        const std::string place = std::string(each.linked ? "kept/" : "prefs/") + each.file;
        ASSERT_TRUE(temporary.write(place, "before"));
        ASSERT_EQ(0, chmod((temporary / place).c_str(), each.before));
        const std::string link = temporary / (std::string("prefs/") + each.file);
        if (each.linked) {
            ASSERT_EQ(0, symlink((temporary / place).c_str(), link.c_str()));
        }
        ASSERT_TRUE(saveNamed(each.name, 3));
        EXPECT_NE(std::string::npos, contents(place).find("value=\"3\""));
        EXPECT_EQ(each.after, modeOf(temporary / place));
        unlink(link.c_str());
        unlink((temporary / place).c_str());
    }

    AlertRecorder::texts().clear();
    const std::string link = temporary / "prefs/Port Setup.xml";
    ASSERT_EQ(0, symlink("../gone/deeper/setup.xml", link.c_str()));
    {
        FXmlArchive::FailedSaves told;
        EXPECT_FALSE(savePortSetup(4));
    }
    expectSaveRefused(link, "it is a symbolic link to \"" + (temporary / "gone/deeper/setup.xml") +
                                "\", in a folder that does not exist");
    EXPECT_FALSE(present("gone"));
    EXPECT_EQ("../gone/deeper/setup.xml", linkText(link));
}

// XDG_CONFIG_HOME holding "..": it goes up from the folder named before it,
// once that folder is checked, as the system goes, so that every file of the
// program lands in one folder. Where a folder before a ".." is missing, next
// to it or further up, the load and the save of each file tell it, and no
// folder on the way to the ".." is ever made.
TEST_F(FXmlArchiveFiles, AParentStepInTheConfigFolderGoesUpFromAFolderThatIsThere) {
    AlertRecorder alerts;
    preferencesFolder() = FNPath(FPath::kFolder);
    const struct {
        const char* config;   // below config/
        const char* missing;  // the first folder missing, below config/
        const char* made;     // the folders that let the ".." go up
    } cases[] = {
        {"sub/..", "sub", "sub"},
        {"a/b/../..", "a", "a/b"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.config);
        std::filesystem::remove_all(temporary / "config");
        ASSERT_TRUE(temporary.makeFolder("config"));
        KestrovanTest::ScopedEnvironment config(
            "XDG_CONFIG_HOME", (temporary / (std::string("config/") + each.config)).c_str());
        const std::string missing = "the folder \"" + (temporary / "config/") + each.missing +
                                    "\" on its way, before a \"..\", does not exist, so it is not "
                                    "made";
        AlertRecorder::texts().clear();
        EXPECT_EQ("", FNPath::getSettingsFolder(true));
        XmlKnob loaded;
        EXPECT_FALSE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
        ASSERT_EQ(1u, AlertRecorder::texts().size());
        EXPECT_NE(std::string::npos, AlertRecorder::texts()[0].find(
                                         "\"" + (temporary / "config/Kestrovan/Port Setup.xml") +
                                         "\" could not be read (" + missing + ")"))
            << AlertRecorder::texts()[0];
        AlertRecorder::texts().clear();
        {
            FXmlArchive::FailedSaves told;
            EXPECT_FALSE(savePortSetup(1));
        }
        expectSaveRefused(temporary / "config/Kestrovan/Port Setup.xml", missing);
        EXPECT_TRUE(entries("config").empty());

        AlertRecorder::texts().clear();
        ASSERT_TRUE(
            std::filesystem::create_directories(temporary / (std::string("config/") + each.made)));
        EXPECT_EQ(temporary / (std::string("config/") + each.config + "/Kestrovan"),
                  FNPath::getSettingsFolder(true));
        FNPath presets(u"Factory", FPath::kFile);
        EXPECT_TRUE(presets.setToStandardFolder(FNPath::kPreferencesFolder, u"Presets", true));
        EXPECT_TRUE(savePortSetup(2));
        EXPECT_EQ((std::vector<std::string>{"Port Setup.xml", "Presets"}),
                  entries("config/Kestrovan"));
        EXPECT_TRUE(entries(std::string("config/") + each.made).empty());
        EXPECT_TRUE(AlertRecorder::texts().empty());
    }
}

// A path relative to the current folder, which lies in another user's
// folder: its ".." goes up into that folder, which is not used (that user
// may rename what it holds and put a folder of their own in its place), so
// the settings beside the current folder are neither read nor written.
TEST_F(FXmlArchiveFiles, TheFolderAParentStepGoesUpToIsTrustedFirst) {
    if (geteuid() != 0)
        return KestrovanTest::skipPrivilegedSetUp(
            "another user's folder is made as root (chown); run as root to test it");
    ASSERT_EQ(0, mkdir((temporary / "theirs").c_str(), 0755));
    ASSERT_EQ(0, mkdir((temporary / "theirs/mine").c_str(), 0700));
    ASSERT_EQ(0, mkdir((temporary / "theirs/elsewhere").c_str(), 0700));
    const std::string whole = document("<int name=\"Value\" value=\"1\"/>\r", "PortSetup");
    ASSERT_TRUE(temporary.write("theirs/elsewhere/Port Setup.xml", whole));
    ASSERT_EQ(0, chown((temporary / "theirs").c_str(), KestrovanTest::kUnprivilegedID,
                       KestrovanTest::kUnprivilegedID));
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(temporary / "theirs/mine");
    preferencesFolder().setFromPosixPath("../elsewhere");
    AlertRecorder alerts;
    XmlKnob loaded;
    EXPECT_FALSE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
    const std::string reason = "\" on its way is one another user may have placed or may change";
    ASSERT_EQ(1u, AlertRecorder::texts().size());
    EXPECT_NE(std::string::npos, AlertRecorder::texts()[0].find(reason))
        << AlertRecorder::texts()[0];
    AlertRecorder::texts().clear();
    {
        FXmlArchive::FailedSaves told;
        EXPECT_FALSE(savePortSetup(2));
    }
    ASSERT_EQ(1u, AlertRecorder::texts().size());
    EXPECT_NE(std::string::npos, AlertRecorder::texts()[0].find(reason))
        << AlertRecorder::texts()[0];
    std::filesystem::current_path(started);
    EXPECT_EQ(whole, contents("theirs/elsewhere/Port Setup.xml"));
    EXPECT_EQ(std::vector<std::string>{"Port Setup.xml"}, entries("theirs/elsewhere"));
}

// A settings path longer than the program handles is told as such, at the
// load and at the save, naming the whole path.
TEST_F(FXmlArchiveFiles, ASettingsPathLongerThanTheProgramHandlesIsTold) {
    AlertRecorder alerts;
    std::string deep = temporary.path();
    while (deep.size() < size_t(FNPath::kPosixBufferSize)) deep += "/" + std::string(100, 'd');
    preferencesFolder().setFromPosixPath(deep.c_str());
    const std::string file = deep + "/Port Setup.xml";
    const std::string reason =
        "its path is too long: the program handles paths of up to 1023 bytes";
    XmlKnob loaded;
    EXPECT_FALSE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
    ASSERT_EQ(1u, AlertRecorder::texts().size());
    EXPECT_NE(std::string::npos,
              AlertRecorder::texts()[0].find("\"" + file + "\" could not be read (" + reason + ")"))
        << AlertRecorder::texts()[0];
    AlertRecorder::texts().clear();
    {
        FXmlArchive::FailedSaves told;
        EXPECT_FALSE(savePortSetup(1));
    }
    expectSaveRefused(file, reason);
}

// The native file system, swapping the preferences folder for a link to
// another folder as the first file of a save is made: after the walk that
// reached the folder.
class SwappingFileSystem : public KestrovanTest::ForwardingFileSystem {
public:
    SwappingFileSystem(std::string folder, std::string elsewhere)
        : folder(std::move(folder)), elsewhere(std::move(elsewhere)) {}
    FStream* createFile(FPath* path, int32 mode, int32* error) override {
        if (!swapped && std::rename(folder.c_str(), (folder + "-moved").c_str()) == 0 &&
            symlink(elsewhere.c_str(), folder.c_str()) == 0)
            swapped = true;
        return native->createFile(path, mode, error);
    }
    std::string folder;
    std::string elsewhere;
    bool swapped = false;
};

// A folder on the way swapped for a link once the walk has reached it is
// not followed: the save goes into the folder the walk holds, the file is
// read back and removed there; with /proc and without it (as in containers
// that mount none), where no path through the descriptor's link exists.
// Leftovers of saves whose maker cannot be told (of another system, or of
// any without /proc) go only once a day old.
TEST_F(FXmlArchiveFiles, AFolderSwappedForALinkAfterTheWalkIsNotFollowedWithOrWithoutProc) {
    if (!KestrovanTest::mayHideProc())
        return KestrovanTest::skipPrivilegedSetUp(
            "the case without /proc needs a mount namespace of its own (as root), which this "
            "system refuses");
    auto checks = [&](bool withProc) {
        if (!withProc) {
            ASSERT_TRUE(KestrovanTest::hideProc());
            ASSERT_FALSE(std::filesystem::exists("/proc/self"));
        }
        AlertRecorder alerts;
        ASSERT_NO_FATAL_FAILURE(makeLinkFolders());
        const std::string fresh = "Port Setup.xml.saving-0123456789abcdef-1";
        const std::string old = "Port Setup.xml.saving-0123456789abcdef-2";
        ASSERT_TRUE(temporary.write("prefs/" + fresh, "") && temporary.write("prefs/" + old, ""));
        const timespec twoDaysAgo[2] = {{time(nullptr) - 2 * 86400, 0},
                                        {time(nullptr) - 2 * 86400, 0}};
        ASSERT_EQ(0, utimensat(AT_FDCWD, (temporary / "prefs/" + old).c_str(), twoDaysAgo,
                               AT_SYMLINK_NOFOLLOW));
        {
            SwappingFileSystem swapping(temporary / "prefs", temporary / "kept");
            EXPECT_TRUE(savePortSetup(2));
            EXPECT_TRUE(swapping.swapped);
        }
        EXPECT_TRUE(entries("kept").empty()) << "nothing through the link";
        EXPECT_EQ((std::vector<std::string>{"Port Setup.xml", fresh}), entries("prefs-moved"));
        ASSERT_EQ(0, unlink((temporary / "prefs").c_str()));
        ASSERT_EQ(0, rename((temporary / "prefs-moved").c_str(), (temporary / "prefs").c_str()));
        Held<FAttributes> tree(new FAttributes);
        EXPECT_TRUE(FXmlArchive::loadFile(ConstString(u"Port Setup"), "PortSetup", tree.get()));
        EXPECT_TRUE(savePortSetup(3));
        EXPECT_NE(std::string::npos, contents("prefs/Port Setup.xml").find("value=\"3\""));
        EXPECT_TRUE(FXmlArchive::removeFile(ConstString(u"Port Setup")));
        EXPECT_EQ(std::vector<std::string>{fresh}, entries("prefs"));
        EXPECT_TRUE(AlertRecorder::texts().empty());
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (bool withProc : {true, false}) {
        SCOPED_TRACE(withProc ? "with /proc" : "without /proc");
        EXPECT_EXIT(
            {
                checks(withProc);
                KestrovanTest::exitWithTheFailures();
            },
            testing::ExitedWithCode(0), "");
    }
}

// The native file system, noting the permissions each new file has as it
// is made.
class ModeNotingFileSystem : public KestrovanTest::ForwardingFileSystem {
public:
    FStream* createFile(FPath* path, int32 mode, int32* error) override {
        FStream* stream = native->createFile(path, mode, error);
        struct stat info;
        if (stream && stream->isOfClass(FFileStream::kClassName, true) &&
            fstat(static_cast<FFileStream*>(stream)->getSystemDescriptor(), &info) == 0)
            modes.push_back(info.st_mode & 0777);
        return stream;
    }
    std::vector<mode_t> modes;
};

// The temporary file that will hold the settings (or the passwords) is the
// user's alone from the moment it is made, whatever the umask.
TEST_F(FXmlArchiveFiles, ATemporaryFileIsTheUsersAloneFromItsOpen) {
    ASSERT_EQ(0, mkdir((temporary / "prefs").c_str(), 0700));
    for (mode_t mask : {022, 0}) {
        SCOPED_TRACE(mask);
        const mode_t before = umask(mask);
        ModeNotingFileSystem noting;
        EXPECT_TRUE(savePortSetup(1));
        EXPECT_TRUE(saveNamed(FXmlArchive::kPasswordsName, 1));
        umask(before);
        EXPECT_EQ((std::vector<mode_t>{0600, 0600}), noting.modes);
    }
}

// The native file system, stopping the process as a save closes its file,
// just before the rename that would put it in place.
class StoppingFileSystem : public KestrovanTest::ForwardingFileSystem {
public:
    bool closeStream(FStream* stream) override {
        bool closed = native->closeStream(stream);
        raise(SIGSTOP);
        return closed;
    }
};

// A save cut short just before its rename (the process killed there)
// leaves its temporary file, named by its process: while that process
// lives (another copy saving) the file is left alone; the next save after
// its end removes it.
TEST_F(FXmlArchiveFiles, ATemporaryFileOfASaveCutShortGoesAtTheNextSaveOnceItsProcessEnded) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ASSERT_EQ(0, mkdir((temporary / "prefs").c_str(), 0700));
            ASSERT_TRUE(savePortSetup(1));
            std::fflush(nullptr);
            pid_t saver = fork();
            ASSERT_GE(saver, 0);
            if (saver == 0) {
                StoppingFileSystem stopping;
                savePortSetup(2);
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(saver, waitpid(saver, &status, WUNTRACED));
            ASSERT_TRUE(WIFSTOPPED(status));
            const std::string left = temporaryOf(saver);
            EXPECT_FALSE(left.empty()) << "named by its process";
            EXPECT_TRUE(savePortSetup(3));
            EXPECT_EQ(left, temporaryOf(saver)) << "the file of a running save is left alone";
            kill(saver, SIGKILL);
            ASSERT_EQ(saver, waitpid(saver, &status, 0));
            EXPECT_TRUE(savePortSetup(4));
            EXPECT_EQ(std::vector<std::string>{"Port Setup.xml"}, entries("prefs"));
            EXPECT_NE(std::string::npos, contents("prefs/Port Setup.xml").find("value=\"4\""));
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

// The native file system, running a step as a save closes its file, just
// before the rename that puts it in place.
class AtRenameFileSystem : public KestrovanTest::ForwardingFileSystem {
public:
    explicit AtRenameFileSystem(std::function<void()> step) : step(std::move(step)) {}
    bool closeStream(FStream* stream) override {
        bool closed = native->closeStream(stream);
        step();
        return closed;
    }
    std::function<void()> step;
};

// A process ID no process has: that of a child that has ended.
pid_t endedProcess() {
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// A save goes only with temporary files of the program's own form whose
// save can no longer be under way. A name of another form stays whatever
// process it seems to name (a file of the user's such as "Port
// Setup.xml.saving-2024"), as does a folder or a link; one of another system
// (another machine sharing the folder, a container), or of the previous
// release's form ("<name>.saving-<ID>"), stays until it has not changed for
// a day. One of this process's ID older than this process is an earlier
// process's.
TEST_F(FXmlArchiveFiles, OnlyTheProgramsOwnTemporaryFilesOfSavesThatEndedGo) {
    ASSERT_EQ(0, mkdir((temporary / "prefs").c_str(), 0700));
    const std::string prefix = "Port Setup.xml.saving-";
    std::string mine;
    {
        AtRenameFileSystem noting([&] { mine = temporaryOf(getpid()); });
        ASSERT_TRUE(savePortSetup(1));
    }
    EXPECT_FALSE(mine.empty()) << "a save's temporary file carries the system's mark";
    const std::string mark = mine.empty() ? std::string(16, '0') : mine.substr(prefix.size(), 16);
    std::string capitals = mark;
    for (char& c : capitals) c = static_cast<char>(std::toupper(c));
    const std::string other = mark == "0123456789abcdef" ? "fedcba9876543210" : "0123456789abcdef";
    const std::string ended = std::to_string(endedProcess());

    struct Entry {
        std::string name;
        char kind;  // 'f' a file, 'd' a folder, 'l' a link to a file
        bool dayOld;
        bool goes;
    };
    const Entry cases[] = {
        {prefix + ended, 'f', false, false},
        {prefix + ended + "-2", 'f', true, false},
        {prefix + "2024", 'f', false, false},
        {prefix + "17", 'f', true, true},
        {prefix + "017", 'f', true, false},
        {prefix + "18", 'l', true, false},
        {prefix + "19", 'd', true, false},
        {prefix + mark + "-" + ended + "x", 'f', false, false},
        {prefix + mark + "-0" + ended, 'f', false, false},
        {prefix + mark + "-" + ended + "-", 'f', false, false},
        {prefix + mark + "-" + ended + "-0", 'f', false, false},
        {prefix + capitals + "-" + ended, 'f', false, capitals == mark},
        {prefix + mark.substr(1) + "-" + ended, 'f', false, false},
        {prefix + mark + "-" + ended + "-4", 'd', false, false},
        {prefix + mark + "-" + ended + "-5", 'l', false, false},
        {prefix + other + "-" + ended, 'f', false, false},
        {prefix + other + "-" + ended + "-2", 'f', true, true},
        {prefix + mark + "-" + ended, 'f', false, true},
        {prefix + mark + "-" + ended + "-3", 'f', false, true},
        {prefix + mark + "-" + std::to_string(getpid()) + "-7", 'f', true, true},
        {prefix + mark + "-" + std::to_string(getpid()) + "-8", 'f', false, false},
    };
    ASSERT_TRUE(temporary.write("a file", "a file of the user's"));
    for (const Entry& entry : cases) {
        const std::string path = temporary / ("prefs/" + entry.name);
        if (entry.kind == 'd')
            ASSERT_EQ(0, mkdir(path.c_str(), 0700));
        else if (entry.kind == 'l')
            ASSERT_EQ(0, symlink((temporary / "a file").c_str(), path.c_str()));
        else
            ASSERT_TRUE(temporary.write("prefs/" + entry.name, "kept"));
        if (entry.dayOld) {
            const timespec twoDaysAgo{time(nullptr) - 2 * 24 * 60 * 60, 0};
            const timespec times[2] = {twoDaysAgo, twoDaysAgo};
            ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW));
        }
    }
    ASSERT_TRUE(savePortSetup(2));
    for (const Entry& entry : cases)
        EXPECT_EQ(!entry.goes, present("prefs/" + entry.name)) << entry.name;
    EXPECT_EQ("a file of the user's", contents("a file"));
}

// Whether this process may start processes in namespaces of their own.
bool mayMakeNamespaces() {
    pid_t child = fork();
    if (child == 0)
        _exit(unshare(CLONE_NEWUTS | CLONE_NEWPID) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Starts, in new UTS and process-ID namespaces (as on another machine
// sharing the folder, or in a container), the step in a process of the ID
// given there; the process returned here ends with the step's status.
pid_t startElsewhere(pid_t process, const std::function<int()>& step) {
    std::fflush(nullptr);
    pid_t outer = fork();
    if (outer != 0)
        return outer;
    if (unshare(CLONE_NEWUTS | CLONE_NEWPID) != 0 || sethostname("elsewhere", 9) != 0)
        _exit(4);
    // The first process in the namespace sets the ID the next one takes.
    pid_t first = fork();
    if (first == 0) {
        FILE* last = std::fopen("/proc/sys/kernel/ns_last_pid", "w");
        if (!last || std::fprintf(last, "%d", process - 1) <= 0 || std::fclose(last) != 0)
            _exit(5);
        pid_t inner = fork();
        if (inner == 0)
            _exit(getpid() == process ? step() : 6);
        int status = 0;
        _exit(waitpid(inner, &status, 0) == inner && WIFEXITED(status) ? WEXITSTATUS(status) : 7);
    }
    int status = 0;
    _exit(waitpid(first, &status, 0) == first && WIFEXITED(status) ? WEXITSTATUS(status) : 8);
}

// A save of another system, under way in the same folder with a process ID
// that no process has here, is not taken for one cut short: the save here
// leaves its temporary file, and both saves end well, leaving nothing.
TEST_F(FXmlArchiveFiles, ASaveOfAnotherSystemUnderWayIsNotBrokenByASaveHere) {
    if (geteuid() != 0)
        return KestrovanTest::skipPrivilegedSetUp(
            "starting a save in other UTS and process-ID namespaces needs root");
    if (!mayMakeNamespaces())
        return KestrovanTest::skipPrivilegedSetUp(
            "this system refuses new UTS and process-ID namespaces");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ASSERT_EQ(0, mkdir((temporary / "prefs").c_str(), 0700));
            ASSERT_TRUE(savePortSetup(1));
            // A process ID free here, below the largest the system gives.
            pid_t unused = 0;
            std::ifstream largest("/proc/sys/kernel/pid_max");
            ASSERT_TRUE(largest >> unused);
            do unused--;
            while (kill(unused, 0) == 0 || errno != ESRCH);
            int held[2];
            int release[2];
            ASSERT_EQ(0, pipe(held));
            ASSERT_EQ(0, pipe(release));
            // The other save, held at its rename.
            pid_t elsewhere = startElsewhere(unused, [&] {
                AtRenameFileSystem holding([&] {
                    char byte = 1;
                    if (write(held[1], &byte, 1) != 1 || read(release[0], &byte, 1) != 1)
                        _exit(3);
                });
                return savePortSetup(2) ? 0 : 1;
            });
            ASSERT_GT(elsewhere, 0);
            close(held[1]);
            char byte = 0;
            ASSERT_EQ(1, read(held[0], &byte, 1)) << "the other save reached its rename";
            const std::string others = temporaryOf(unused);
            EXPECT_FALSE(others.empty()) << "its temporary file is there";
            EXPECT_TRUE(savePortSetup(3));
            EXPECT_TRUE(present("prefs/" + others)) << "and stays while its save is under way";
            ASSERT_EQ(1, write(release[1], &byte, 1));
            int status = 0;
            ASSERT_EQ(elsewhere, waitpid(elsewhere, &status, 0));
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "the other save failed: status " << status;
            EXPECT_EQ(std::vector<std::string>{"Port Setup.xml"}, entries("prefs"));
            EXPECT_NE(std::string::npos, contents("prefs/Port Setup.xml").find("value=\"2\""));
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

// Two copies of the program refused one damaged file, an hour old, as they
// started, and one is held while the other saves whole: before its save (it
// then finds the other's good file in place of the refused one, and
// replaces it without touching the damaged copy); between its check of the
// file and its keeping of it (the good file taking the damaged one's place
// meanwhile), also where no hard link can be made; after its link or its
// move of the file to a name of its own, where the other's tidying must
// not take that name for a leftover (its file's times are an hour old); or
// after keeping it, so that both keep the same file. Each time the damaged
// original is the kept copy, the save ended last holds the name, and no
// other file is left. A file of the refused file's contents made anew is
// still the refused file.
TEST_F(FXmlArchiveFiles, TwoCopiesOnOneDamagedFileKeepOnlyTheOriginalWhereverOneIsHeld) {
    struct Hold {
        // The link held at, in the name it makes (none: not held there),
        // and whether it is refused as where no hard link can be made.
        const char* linkAt;
        bool refused;
        // The rename held at, in the name it renames.
        const char* renameFrom;
        const char* what;
    };
    const Hold holds[] = {
        {nullptr, false, nullptr, "before the save"},
        {".keeping", false, nullptr, "before its link"},
        {".keeping", true, nullptr, "before its link, which fails"},
        {"_old.xml", false, nullptr, "after its keep"},
        {nullptr, false, ".keeping", "after its link"},
        {".keeping", true, ".keeping", "between its renames, no link made"},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            AlertRecorder alerts;
            XmlKnob knob;
            for (const Hold& hold : holds) {
                SCOPED_TRACE(hold.what);
                std::filesystem::remove_all(temporary / "prefs");
                ASSERT_EQ(0, mkdir((temporary / "prefs").c_str(), 0700));
                ASSERT_TRUE(temporary.write("prefs/Port Setup.xml", "damaged original"));
                ASSERT_TRUE(changedAgo("prefs/Port Setup.xml", 60 * 60));
                AlertRecorder::texts().clear();
                EXPECT_FALSE(
                    FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &knob));
                ASSERT_EQ(1u, AlertRecorder::texts().size());
                EXPECT_NE(std::string::npos,
                          AlertRecorder::texts()[0].find("\"Port Setup.damaged\""));
                int held[2];
                int release[2];
                ASSERT_EQ(0, pipe(held));
                ASSERT_EQ(0, pipe(release));
                std::fflush(nullptr);
                pid_t second = fork();
                ASSERT_GE(second, 0);
                char byte = 1;
                if (second == 0) {
                    EXPECT_FALSE(
                        FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &knob));
                    if (hold.linkAt)
                        KestrovanTest::holdLinkNamed(hold.linkAt, hold.renameFrom ? -1 : held[1],
                                                     release[0], hold.refused);
                    if (hold.renameFrom)
                        KestrovanTest::holdRenameFrom(hold.renameFrom, held[1], release[0]);
                    if (!hold.linkAt && !hold.renameFrom) {
                        EXPECT_TRUE(write(held[1], &byte, 1) == 1 &&
                                    read(release[0], &byte, 1) == 1);
                    }
                    EXPECT_TRUE(savePortSetup(20));
                    _exit(testing::Test::HasFailure() ? 1 : 0);
                }
                close(held[1]);
                ASSERT_EQ(1, read(held[0], &byte, 1)) << "the second copy is held";
                EXPECT_TRUE(savePortSetup(10));
                // Unless the second copy holds it under a name of its own.
                if (!hold.refused || !hold.renameFrom) {
                    EXPECT_EQ("damaged original", contents("prefs/Port Setup.damaged"));
                }
                // That name is the second copy's while it is at work: the
                // first one's tidying leaves it, whatever the age of the
                // file's contents.
                if (hold.renameFrom) {
                    const std::string own = "Port Setup.damaged.keeping-";
                    const std::string end = "-" + std::to_string(second);
                    int kept = 0;
                    for (const std::string& name : entries("prefs"))
                        kept += name.rfind(own, 0) == 0 && name.size() > own.size() + end.size() &&
                                name.compare(name.size() - end.size(), end.size(), end) == 0 &&
                                contents("prefs/" + name) == "damaged original";
                    EXPECT_EQ(1, kept) << "the second copy's own name of the file";
                }
                ASSERT_EQ(1, write(release[1], &byte, 1));
                int status = 0;
                ASSERT_EQ(second, waitpid(second, &status, 0));
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "in the second copy";
                EXPECT_EQ("damaged original", contents("prefs/Port Setup.damaged"));
                EXPECT_NE(std::string::npos, contents("prefs/Port Setup.xml").find("value=\"20\""));
                EXPECT_EQ((std::vector<std::string>{"Port Setup.damaged", "Port Setup.xml"}),
                          entries("prefs"));
                for (int fd : {held[0], release[0], release[1]}) close(fd);
            }

            ASSERT_TRUE(temporary.write("prefs/Port Setup.xml", "damaged again"));
            EXPECT_FALSE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &knob));
            ASSERT_TRUE(temporary.write("prefs/copy", "damaged again"));
            ASSERT_EQ(0, rename((temporary / "prefs/copy").c_str(),
                                (temporary / "prefs/Port Setup.xml").c_str()));
            ASSERT_TRUE(savePortSetup(30));
            EXPECT_EQ("damaged again", contents("prefs/Port Setup.damaged"));
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

// The names a keep gives a refused file on its way to "<name>.damaged"
// ("Port Setup.damaged.keeping-<system>-<process>"), left by keeps cut
// short, are tidied by the next save: a second name of a file goes once its
// process has ended; the only name of a file never goes, and takes the
// kept name where that is free. A name of a running keep, of another
// system given less than a day ago, or of another form, stays.
TEST_F(FXmlArchiveFiles, AKeepsNamesCutShortGoOnlyAsSecondNamesAndTheOnlyNameOfAFileIsPutBack) {
    ASSERT_EQ(0, mkdir((temporary / "prefs").c_str(), 0700));
    std::string mark;
    {
        AtRenameFileSystem noting([&] {
            const std::string mine = temporaryOf(getpid());
            if (mine.size() > 22 + 16)
                mark = mine.substr(22, 16);
        });
        ASSERT_TRUE(savePortSetup(1));
    }
    ASSERT_EQ(16u, mark.size());
    const std::string other = mark == "0123456789abcdef" ? "fedcba9876543210" : "0123456789abcdef";
    const std::string keeping = "Port Setup.damaged.keeping";
    const std::string ended = std::to_string(endedProcess());
    const std::string running = std::to_string(getpid());
    ASSERT_TRUE(temporary.write("prefs/linked", "another name's"));
    struct Entry {
        std::string name;
        // The file's contents; empty: a second name of "linked".
        std::string only;
        bool stays;
    };
    const Entry cases[] = {
        {keeping + "-" + mark + "-" + ended, "lost original", false},
        {keeping + "-" + mark + "-" + ended + "-2", "", false},
        {keeping + "-" + mark + "-" + running, "", true},
        {keeping + "-" + other + "-" + ended, "another system's", true},
        {keeping + "-" + other + "-" + ended + "-2", "", true},
        {keeping, "", true},
        {keeping + "-x", "the user's", true},
        {keeping + "-" + mark + "-0" + ended, "the user's too", true},
    };
    for (const Entry& entry : cases) {
        const std::string path = "prefs/" + entry.name;
        if (entry.only.empty())
            ASSERT_EQ(0, link((temporary / "prefs/linked").c_str(), (temporary / path).c_str()));
        else
            ASSERT_TRUE(temporary.write(path, entry.only));
        // Contents of long ago: the time the name was given counts.
        ASSERT_TRUE(changedAgo(path, 2 * 24 * 60 * 60));
    }
    ASSERT_TRUE(savePortSetup(2));
    for (const Entry& entry : cases)
        EXPECT_EQ(entry.stays, present("prefs/" + entry.name)) << entry.name;
    EXPECT_EQ("lost original", contents("prefs/Port Setup.damaged"));
    EXPECT_EQ("another name's", contents("prefs/linked"));

    // Where the kept name is taken, the only name of a file stays too.
    ASSERT_TRUE(temporary.write("prefs/" + keeping + "-" + mark + "-" + ended, "lost again"));
    ASSERT_TRUE(savePortSetup(3));
    EXPECT_EQ("lost again", contents("prefs/" + keeping + "-" + mark + "-" + ended));
    EXPECT_EQ("lost original", contents("prefs/Port Setup.damaged"));

    // A keep that finds the only name of a file at its own name (of an
    // earlier process of this one's ID) leaves it and takes another.
    AlertRecorder alerts;
    const std::string own = "prefs/" + keeping + "-" + mark + "-" + running;
    ASSERT_EQ(0, unlink((temporary / own).c_str()));
    ASSERT_TRUE(temporary.write(own, "an earlier process's"));
    ASSERT_TRUE(temporary.write("prefs/Port Setup.xml", "damaged"));
    XmlKnob knob;
    EXPECT_FALSE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &knob));
    ASSERT_TRUE(savePortSetup(4));
    EXPECT_EQ("an earlier process's", contents(own));
    EXPECT_EQ("damaged", contents("prefs/Port Setup.damaged"));
}

// A folder at the kept name, which no file can replace: the keep takes
// the first numbered name no folder holds, "<name>.damaged-2", and the
// notice promises that one; the folder stays as it was. An earlier copy
// kept there gives way to the next, as one at the kept name does.
TEST_F(FXmlArchiveFiles, AKeptNameTakenByAFolderTakesANumberedName) {
    AlertRecorder alerts;
    ASSERT_EQ(0, mkdir((temporary / "prefs").c_str(), 0700));
    ASSERT_EQ(0, mkdir((temporary / "prefs/Port Setup.damaged").c_str(), 0700));
    ASSERT_TRUE(temporary.write("prefs/Port Setup.damaged/notes", "the user's"));
    for (const char* damaged : {"damaged first", "damaged again"}) {
        SCOPED_TRACE(damaged);
        ASSERT_TRUE(temporary.write("prefs/Port Setup.xml", damaged));
        AlertRecorder::texts().clear();
        XmlKnob loaded;
        EXPECT_FALSE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
        ASSERT_EQ(1u, AlertRecorder::texts().size());
        EXPECT_NE(std::string::npos,
                  AlertRecorder::texts()[0].find("keeps it as \"Port Setup.damaged-2\"."))
            << AlertRecorder::texts()[0];
        {
            FXmlArchive::FailedSaves told;
            EXPECT_TRUE(savePortSetup(1));
        }
        EXPECT_EQ(1u, AlertRecorder::texts().size()) << "the save tells nothing";
        EXPECT_EQ(damaged, contents("prefs/Port Setup.damaged-2"));
        EXPECT_EQ((std::vector<std::string>{"Port Setup.damaged", "Port Setup.damaged-2",
                                            "Port Setup.xml"}),
                  entries("prefs"));
        EXPECT_EQ(std::vector<std::string>{"notes"}, entries("prefs/Port Setup.damaged"));
    }
}

// The system gives a freed inode number to the next new file at once: a
// good file that takes the refused file's place, and its inode number, is
// still no refused file, and is replaced as any file is, without a kept
// copy.
TEST_F(FXmlArchiveFiles, AFileWithTheRefusedFilesInodeNumberIsNotTheRefusedFile) {
    AlertRecorder alerts;
    ASSERT_EQ(0, mkdir((temporary / "prefs").c_str(), 0700));
    const std::string file = temporary / "prefs/Port Setup.xml";
    ASSERT_TRUE(temporary.write("prefs/Port Setup.xml", "damaged"));
    XmlKnob loaded;
    EXPECT_FALSE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
    struct stat refused;
    ASSERT_EQ(0, stat(file.c_str(), &refused));
    ASSERT_EQ(0, unlink(file.c_str()));
    // A new file of other contents, made until it has the number (its
    // status change then lies after the refused file's).
    const std::string good = document("<int name=\"Value\" value=\"1\"/>\r", "PortSetup");
    const std::string made = temporary / "prefs/made";
    struct stat now {};
    for (int tries = 0; tries < 100000; tries++) {
        ASSERT_TRUE(temporary.write("prefs/made", good));
        ASSERT_EQ(0, stat(made.c_str(), &now));
        if (now.st_ino == refused.st_ino && (now.st_ctim.tv_sec != refused.st_ctim.tv_sec ||
                                             now.st_ctim.tv_nsec != refused.st_ctim.tv_nsec))
            break;
        ASSERT_EQ(0, unlink(made.c_str()));
    }
    if (now.st_ino != refused.st_ino)
        GTEST_SKIP() << "this file system gives no freed inode number again";
    ASSERT_EQ(0, rename(made.c_str(), file.c_str()));
    ASSERT_TRUE(savePortSetup(2));
    EXPECT_EQ((std::vector<std::string>{"Port Setup.xml"}), entries("prefs"));
}

// A FAT file system of an image, mounted at the folder in this process's
// own mount namespace while it lives (root only): one where no hard link
// can be made. Its server process, left to this one, is waited for as it
// ends at the unmount.
class FatMount {
public:
    FatMount(const std::string& image, const std::string& folder) : folder(folder) {
        if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0 || unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            failure = std::string("no mount namespace of its own: ") + std::strerror(errno);
            return;
        }
        std::ofstream(image).close();
        if (truncate(image.c_str(), 8 << 20) != 0 || mkdir(folder.c_str(), 0700) != 0 ||
            std::system(("mkfs.fat '" + image + "' >/dev/null").c_str()) != 0 ||
            std::system(("fusefat -o rw+ '" + image + "' '" + folder + "' >/dev/null").c_str()) !=
                0) {
            failure =
                "mkfs.fat or fusefat failed (scripts/setup.sh installs dosfstools and fusefat)";
            return;
        }
        struct stat mounted;
        struct stat above;
        mounted.st_dev = above.st_dev = 0;
        stat(folder.c_str(), &mounted);
        stat((folder + "/..").c_str(), &above);
        if (mounted.st_dev == above.st_dev)
            failure = "fusefat returned without the file system mounted";
    }
    ~FatMount() {
        umount2(folder.c_str(), MNT_DETACH);
        const time_t deadline = time(nullptr) + 10;
        while (waitpid(-1, nullptr, WNOHANG) >= 0 && time(nullptr) < deadline) sched_yield();
    }
    FatMount(const FatMount&) = delete;
    FatMount& operator=(const FatMount&) = delete;
    std::string failure;

private:
    std::string folder;
};

// Where no hard link can be made (a FAT file system), a keep moves the
// refused file to a name of its own and then to "<name>.damaged". Two
// copies refused the damaged file, an hour old; the second is held between
// those renames while the first saves, or ends there: the first one's
// tidying never removes the damaged original from the second's name. Held,
// the second keeps it and both saves end well; ended, the original stays,
// at the kept name or (where the file system cannot refuse to replace a
// name, as this one) at that name of its own.
TEST_F(FXmlArchiveFiles, WhereNoHardLinkCanBeMadeAKeepHeldOrEndedBetweenItsRenamesLosesNoFile) {
    if (geteuid() != 0)
        return KestrovanTest::skipPrivilegedSetUp(
            "mounting a file system in a mount namespace of its own needs root");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            AlertRecorder alerts;
            auto fat = std::make_unique<FatMount>(temporary / "fat.img", temporary / "prefs");
            ASSERT_EQ("", fat->failure);
            XmlKnob knob;
            for (bool ends : {false, true}) {
                SCOPED_TRACE(ends ? "its process ended there" : "held there");
                for (const std::string& name : entries("prefs"))
                    std::filesystem::remove_all(temporary / ("prefs/" + name));
                ASSERT_TRUE(temporary.write("prefs/Port Setup.xml", "damaged original"));
                ASSERT_TRUE(changedAgo("prefs/Port Setup.xml", 60 * 60));
                EXPECT_FALSE(
                    FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &knob));
                int held[2];
                int release[2];
                ASSERT_EQ(0, pipe(held));
                ASSERT_EQ(0, pipe(release));
                std::fflush(nullptr);
                pid_t second = fork();
                ASSERT_GE(second, 0);
                if (second == 0) {
                    KestrovanTest::holdRenameFrom(".keeping", held[1], release[0]);
                    EXPECT_TRUE(savePortSetup(20));
                    _exit(testing::Test::HasFailure() ? 1 : 0);
                }
                close(held[1]);
                char byte = 1;
                ASSERT_EQ(1, read(held[0], &byte, 1)) << "the second copy is held";
                int status = 0;
                if (ends) {
                    kill(second, SIGKILL);
                    ASSERT_EQ(second, waitpid(second, &status, 0));
                }
                EXPECT_TRUE(savePortSetup(10));
                if (!ends) {
                    ASSERT_EQ(1, write(release[1], &byte, 1));
                    ASSERT_EQ(second, waitpid(second, &status, 0));
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                        << "in the second copy";
                    EXPECT_EQ("damaged original", contents("prefs/Port Setup.damaged"));
                    EXPECT_NE(std::string::npos,
                              contents("prefs/Port Setup.xml").find("value=\"20\""));
                    EXPECT_EQ((std::vector<std::string>{"Port Setup.damaged", "Port Setup.xml"}),
                              entries("prefs"));
                } else {
                    // And a later file refused and kept does not take its place.
                    ASSERT_TRUE(temporary.write("prefs/Port Setup.xml", "damaged again"));
                    EXPECT_FALSE(
                        FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &knob));
                    EXPECT_TRUE(savePortSetup(30));
                    std::string original;
                    for (const std::string& name : entries("prefs"))
                        if (contents("prefs/" + name) == "damaged original")
                            original = name;
                    EXPECT_EQ(0u, original.rfind("Port Setup.damaged", 0))
                        << "kept as " << original;
                    EXPECT_NE(std::string::npos,
                              contents("prefs/Port Setup.xml").find("value=\"30\""));
                }
                for (int fd : {held[0], release[0], release[1]}) close(fd);
            }
            fat.reset();
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

// The notice of a refused file says what it is, shows its path as the user
// finds it, and promises the kept copy only where a save can make it.
TEST_F(FXmlArchiveFiles, ARefusedFileIsToldAsWhatItIsAndAKeptCopyPromisedOnlyWhereItCanBeMade) {
    AlertRecorder alerts;
    ASSERT_EQ(0, mkdir((temporary / "prefs").c_str(), 0700));
    ASSERT_EQ(0, mkdir((temporary / "other").c_str(), 0700));
    // The folder named with a step up and back.
    preferencesFolder().setFromPosixPath((temporary / "other/../prefs").c_str());
    const std::string file = temporary / "prefs/Port Setup.xml";
    XmlKnob loaded;
    // What the notice says at loading: its reason, and whether the kept copy
    // is promised (-1: either).
    auto expectTold = [&](const std::string& reason, int promised) {
        AlertRecorder::texts().clear();
        EXPECT_FALSE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
        ASSERT_EQ(1u, AlertRecorder::texts().size());
        const std::string& notice = AlertRecorder::texts()[0];
        EXPECT_NE(std::string::npos,
                  notice.find("\"" + file + "\" could not be read (" + reason + ")"))
            << notice;
        if (promised < 0)
            return;
        EXPECT_EQ(promised == 1,
                  notice.find("keeps it as \"Port Setup.damaged\"") != std::string::npos)
            << notice;
        EXPECT_EQ(promised == 0, notice.find("leaves it as it is") != std::string::npos) << notice;
    };
    // A file read whole again ends the refusal.
    auto readAgain = [&] {
        std::filesystem::remove_all(file);
        ASSERT_TRUE(temporary.write("prefs/Port Setup.xml",
                                    document("<int name=\"Value\" value=\"1\"/>\r", "PortSetup")));
        ASSERT_TRUE(FXmlArchive::loadObject(ConstString(u"Port Setup"), "PortSetup", &loaded));
    };

    ASSERT_TRUE(temporary.write("prefs/Port Setup.xml", "damaged"));
    expectTold("its contents are damaged", true);
    readAgain();

    ASSERT_EQ(0, unlink(file.c_str()));
    ASSERT_EQ(0, mkdir(file.c_str(), 0700));
    expectTold("it is a folder", false);
    AlertRecorder::texts().clear();
    {
        FXmlArchive::FailedSaves told;
        EXPECT_FALSE(savePortSetup(2));
    }
    expectSaveRefused(file, "it is a folder");
    EXPECT_FALSE(present("prefs/Port Setup.damaged")) << "a folder is not moved";
    readAgain();

    ASSERT_EQ(0, unlink(file.c_str()));
    ASSERT_EQ(0, symlink("loop.xml", file.c_str()));
    ASSERT_EQ(0, symlink("Port Setup.xml", (temporary / "prefs/loop.xml").c_str()));
    expectTold(std::strerror(ELOOP), false);
    ASSERT_EQ(0, unlink((temporary / "prefs/loop.xml").c_str()));
    readAgain();

    // What is no file is refused without waiting for it (a named pipe
    // would wait for a writer at its open); the save keeps it.
    ASSERT_EQ(0, unlink(file.c_str()));
    ASSERT_EQ(0, mkfifo(file.c_str(), 0600));
    {
        KestrovanTest::Deadline deadline(10, "the load of \"Port Setup.xml\", a named pipe");
        expectTold("it is a named pipe, not a file", true);
    }
    ASSERT_TRUE(savePortSetup(3));
    struct stat kept;
    ASSERT_EQ(0, lstat((temporary / "prefs/Port Setup.damaged").c_str(), &kept));
    EXPECT_TRUE(S_ISFIFO(kept.st_mode));
    EXPECT_NE(std::string::npos, contents("prefs/Port Setup.xml").find("value=\"3\""));
    ASSERT_EQ(0, unlink(file.c_str()));
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(file.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, file.c_str());
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));
    expectTold("it is a socket, not a file", true);
    close(listener);
    readAgain();
    // A device, through the user's own link (no save: the link leads out of
    // the test's folder).
    ASSERT_EQ(0, unlink(file.c_str()));
    ASSERT_EQ(0, symlink("/dev/null", file.c_str()));
    expectTold("it is a device, not a file", -1);
    readAgain();

    // A folder its user may not write to.
    ASSERT_TRUE(temporary.write("prefs/Port Setup.xml", "damaged"));
    ASSERT_EQ(0, chmod((temporary / "prefs").c_str(), 0500));
    EXPECT_TRUE(KestrovanTest::runAsUnprivilegedUser(
        temporary.path(), [&] { expectTold("its contents are damaged", false); }));
    chmod((temporary / "prefs").c_str(), 0700);
}

// The files refused while the start's notices are gathered are told as they
// end: one notice for each reason, in the order met, whose words speak of
// all its files, and which says of each file whether a save keeps it (its
// owner writes it again, and it can be kept) or leaves it as it is.
TEST_F(FXmlArchiveFiles, TheStartsRefusalsAreToldOneNoticeForEachReasonSpeakingOfEachFile) {
    AlertRecorder alerts;
    ASSERT_EQ(0, mkdir((temporary / "prefs").c_str(), 0700));
    const std::string prefs = temporary / "prefs";
    ASSERT_TRUE(temporary.write("prefs/Defaults.xml", "damaged"));
    ASSERT_TRUE(temporary.write("prefs/Port Setup.xml", "damaged too"));
    for (const char* name : {"a.cfg", "b.cfg"})
        ASSERT_EQ(0, mkfifo((prefs + "/" + name).c_str(), 0600));
    for (const char* name : {"c.cfg", "d.cfg"})
        ASSERT_EQ(0, mkdir((prefs + "/" + name).c_str(), 0700));
    auto open = [&](const char* name, const FXmlArchive::WrittenAgain& writtenAgain) {
        FNPath path(FPath::kFile);
        path.setFromPosixPath((prefs + "/" + name).c_str());
        bool refused = false;
        EXPECT_EQ(nullptr,
                  FXmlArchive::openSettingsFile(&path, path.getName(), &refused, writtenAgain));
        EXPECT_TRUE(refused) << name;
    };
    {
        FXmlArchive::RefusedLoads start;
        Held<FAttributes> tree(new FAttributes);
        EXPECT_FALSE(FXmlArchive::loadFile(ConstString(u"Defaults"), "Defaults", tree.get()));
        open("a.cfg", FXmlArchive::neverWritten);
        open("c.cfg", FXmlArchive::alwaysWritten);
        EXPECT_FALSE(FXmlArchive::loadFile(ConstString(u"Port Setup"), "PortSetup", tree.get(),
                                           FXmlArchive::neverWritten));
        open("b.cfg", FXmlArchive::alwaysWritten);
        open("d.cfg", FXmlArchive::neverWritten);
        EXPECT_TRUE(AlertRecorder::texts().empty()) << "told as the start's notices end";
    }
    auto quoted = [&](const char* name) { return "\"" + prefs + "/" + name + "\""; };
    EXPECT_EQ(
        AlertRecorder::texts(),
        (std::vector<std::string>{
            "The settings files " + quoted("Defaults.xml") + " and " + quoted("Port Setup.xml") +
                " could not be read (their contents are damaged); the program goes on "
                "without them. A save of the settings keeps " +
                quoted("Defaults.xml") + " as \"Defaults.damaged\" and leaves " +
                quoted("Port Setup.xml") + " as it is.",
            "The settings files " + quoted("a.cfg") + " and " + quoted("b.cfg") +
                " could not be read (they are named pipes, not files); the program goes "
                "on without them. A save of the settings keeps " +
                quoted("b.cfg") + " as \"b.cfg.damaged\" and leaves " + quoted("a.cfg") +
                " as it is.",
            "The settings files " + quoted("c.cfg") + " and " + quoted("d.cfg") +
                " could not be read (they are folders); the program goes on without them "
                "and leaves them as they are."}));
}

// A quit that comes while the first of the start's notices waits (a
// logout's request: the program ends from within that notice) saves the
// settings: a refused file is kept only once the notices still to be told
// have been told.
TEST_F(FXmlArchiveFiles, ARefusalStillToBeToldIsToldBeforeASaveKeepsItsFile) {
    ASSERT_EQ(0, mkdir((temporary / "prefs").c_str(), 0700));
    ASSERT_TRUE(temporary.write("prefs/Defaults.xml", "damaged"));
    const std::string file = temporary / "prefs/Port Setup.xml";
    ASSERT_EQ(0, mkfifo(file.c_str(), 0600));
    static std::vector<std::string> shown;
    static std::function<void()> quit;
    shown.clear();
    gSettingsFileNotice = [](const char16* text) {
        shown.push_back(String(text).chars8());
        if (shown.size() == 1)
            quit();
    };
    size_t toldBeforeTheKeep = 0;
    quit = [&] {
        EXPECT_TRUE(savePortSetup(1));
        toldBeforeTheKeep = shown.size();
    };
    {
        FXmlArchive::RefusedLoads start;
        Held<FAttributes> tree(new FAttributes);
        EXPECT_FALSE(FXmlArchive::loadFile(ConstString(u"Defaults"), "Defaults", tree.get()));
        EXPECT_FALSE(FXmlArchive::loadFile(ConstString(u"Port Setup"), "PortSetup", tree.get()));
    }
    gSettingsFileNotice = nullptr;
    ASSERT_EQ(2u, shown.size());
    EXPECT_NE(std::string::npos, shown[1].find("\"" + file +
                                               "\" could not be read (it is a named "
                                               "pipe, not a file)"));
    EXPECT_EQ(2u, toldBeforeTheKeep) << "kept before its notice";
    struct stat kept;
    ASSERT_EQ(0, lstat((temporary / "prefs/Port Setup.damaged").c_str(), &kept));
    EXPECT_TRUE(S_ISFIFO(kept.st_mode));
}

}  // namespace

namespace {

// A counted object of a class derived from the counted one.
class DerivedCounted : public KestrovanTest::CountedObject {
    CMCLASS(DerivedCounted, KestrovanTest::CountedObject)

public:
    static FObject* create() { return new DerivedCounted; }
};
MetaClass DerivedCounted::metaClass("DerivedCounted", &DerivedCounted::create, nullptr,
                                    &KestrovanTest::CountedObject::metaClass);

class FXmlArchiveObjectsTest : public KestrovanTest::CountedObjectTest {};

}  // namespace

// A stored record is made only as the class a reader asks for (or one
// derived from it): a value and a list item naming a class of another kind,
// or one no class has, make nothing.
TEST_F(FXmlArchiveObjectsTest, RecordsOfAnotherKindAreNotMade) {
    using KestrovanTest::CountedObject;
    Held<FAttributes> source(new FAttributes);
    source->setObject("one", new CountedObject(7), FAttributes::kOwn);
    source->appendObject("many", new CountedObject(8), true);
    ASSERT_TRUE(FAttributes::convertObjectsForStorage(source.get()));
    const std::string stored = written(source.get());
    const std::string counted = "class=\"CountedObject\"";
    ASSERT_NE(std::string::npos, stored.find(counted));
    const struct {
        const char* storedClass;
        const char* wanted;
        bool found;
    } cases[] = {
        {"CountedObject", "CountedObject", true}, {"DerivedCounted", "CountedObject", true},
        {"CountedObject", nullptr, true},         {"CountedObject", "XmlKnob", false},
        {"DerivedCounted", "XmlKnob", false},     {"NoSuchClass", "CountedObject", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.storedClass) + " as " + (c.wanted ? c.wanted : "any"));
        std::string text = stored;
        const std::string named = std::string("class=\"") + c.storedClass + "\"";
        for (size_t at = text.find(counted); at != std::string::npos;
             at = text.find(counted, at + named.size()))
            text.replace(at, counted.size(), named);
        Held<FAttributes> tree = readTree(text);
        ASSERT_TRUE(tree);
        int32 before = CountedObject::madeCount();
        Held<CmObject> one(tree->getObject("one", c.wanted));
        Held<CmObject> item(tree->getNextObject("many", c.wanted));
        EXPECT_EQ(c.found ? 2 : 0, CountedObject::madeCount() - before);
        EXPECT_EQ(c.found ? 7 : -1, KestrovanTest::valueOf(one.get()));
        EXPECT_EQ(c.found ? 8 : -1, KestrovanTest::valueOf(item.get()));
    }
}
