// The object converter registry: the order in which converters are asked,
// the answers 0 and 4, the typed conversions that fall back on the object's
// own class, and the file filters.
#include "gui/values/uconverter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/cmstring.h"
#include "storage/fnpath.h"
#include "storage/furl.h"

namespace Kestrovan {
namespace {

// Answers canConvert as told and converts into a new text naming itself,
// or into nothing.
class ScriptedConverter : public FObject, public IObjectConverter {
public:
    ScriptedConverter(const char* name, int32 answer, bool gives, std::vector<std::string>* log)
        : name(name), answer(answer), gives(gives), log(log) {}
    int32 getInterface(const FUID& id, void** obj) override {
        // Answers for the converter interface itself and leaves the other ids to FObject.
        if (supplyInterface<IObjectConverter>(this, id, obj))
            return kResultOk;
        return FObject::getInterface(id, obj);
    }
    // Calls through either base must reach the one count kept by FObject, so both methods forward
    // there.
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }
    int32 canConvert(FUnknown*, const char* target) override {
        log->push_back(name + " can " + target);
        return answer;
    }
    FUnknown* convert(FUnknown*, const char* target) override {
        log->push_back(name + " convert " + target);
        if (!gives)
            return nullptr;
        // The text carries the converter's name, which lets a test see who made the result. The
        // caller owns the new object's reference and has to drop it.
        return static_cast<FObject*>(new CmString(name.c_str()));
    }
    std::string name;
    int32 answer;
    bool gives;
    std::vector<std::string>* log;
};

std::string textOf(FUnknown* made) {
    // Gives "-" for an object that is not a CmString. No reference is dropped here, so the caller
    // still has to release what it passed in.
    FObject* object = objectOfClass(made, CmString::kClassName);
    if (!object)
        return "-";
    // Narrowing is done on a local String, not on the object under test.
    String text(*static_cast<CmString*>(object));
    text.narrow(65001);
    return text.chars8();
}

class ConverterTest : public ::testing::Test {
protected:
    void add(const char* name, int32 answer, bool gives = true) {
        // The new converter's first reference goes to the registry, so the tests keep no pointer
        // and drop nothing.
        registry.addConverter(new ScriptedConverter(name, answer, gives, &log));
    }
    // Members are destroyed in reverse order, so the log is gone before the registry. Converters
    // may therefore use it only while they are asked, not in a destructor.
    Converter registry;
    std::vector<std::string> log;
    CmString text{"hello"};
};

TEST_F(ConverterTest, WithoutConvertersOnlyTheObjectsOwnClassCounts) {
    EXPECT_TRUE(registry.canConvertToString(static_cast<FObject*>(&text)));
    FUnknown* same = registry.convertToString(static_cast<FObject*>(&text));
    // The result is the same object, not a copy, so its address is compared along the same path of
    // casts through FObject.
    EXPECT_EQ(same, static_cast<FUnknown*>(static_cast<FObject*>(&text)));
    EXPECT_EQ(text.getReferenceCount(), 2) << "handed out with a reference added";
    same->dropReference();
    EXPECT_FALSE(registry.canConvertToPath(static_cast<FObject*>(&text)));
    EXPECT_EQ(registry.convertToPath(static_cast<FObject*>(&text)), nullptr);
    // The untyped queries ask converters only. They do not look at the object's own class, so a
    // CmString is not even convertible to "CmString" here.
    EXPECT_FALSE(registry.canConvert(static_cast<FObject*>(&text), "CmString"));
    EXPECT_EQ(registry.convert(static_cast<FObject*>(&text), "CmString"), nullptr);
    EXPECT_FALSE(registry.canConvertToString(nullptr));
}

TEST_F(ConverterTest, AnswerFourEndsCanConvertButNotTheSearchOfConvert) {
    add("first", IObjectConverter::kStopAsking);
    add("second", IObjectConverter::kCanConvert);
    // The first converter's answer ends the question with false, although the second could
    // convert.
    EXPECT_FALSE(registry.canConvert(static_cast<FObject*>(&text), "FUrl"));
    EXPECT_EQ(log, (std::vector<std::string>{"first can FUrl"}));
    log.clear();
    FUnknown* made = registry.convert(static_cast<FObject*>(&text), "FUrl");
    EXPECT_EQ(textOf(made), "second");
    made->dropReference();
    // For convert the same answer only means that this converter is passed over. The first is
    // never told to convert, and the search goes on to the second.
    EXPECT_EQ(log, (std::vector<std::string>{"first can FUrl", "second can FUrl",
                                             "second convert FUrl"}));
}

TEST_F(ConverterTest, TypedQueriesStopAtFourThenAskTheObjectsClass) {
    add("first", IObjectConverter::kStopAsking);
    add("second", IObjectConverter::kCanConvert);
    EXPECT_TRUE(registry.canConvertToString(static_cast<FObject*>(&text)))
        << "the text is a CmString itself";
    EXPECT_FALSE(registry.canConvertToBitmap(static_cast<FObject*>(&text)));
    // The second converter is missing from the log in both queries. The string query is true only
    // through the object's class, and for a bitmap the text's class does not help.
    EXPECT_EQ(log, (std::vector<std::string>{"first can CmString", "first can UBitmap"}));
}

TEST_F(ConverterTest, AClaimingConverterThatGivesNothingEndsTheTypedConversion) {
    add("claims", IObjectConverter::kCanConvert, false);
    add("would", IObjectConverter::kCanConvert);
    FNPath path(String("/tmp/picture.png"), FPath::kFile);
    // The first converter claims the path and returns nothing, and "would" is not tried in its
    // place. A path is not a bitmap itself either, so the result is null.
    EXPECT_EQ(registry.convertToBitmap(static_cast<FObject*>(&path)), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"claims can UBitmap", "claims convert UBitmap"}));
    // The object's own class is still taken.
    FUnknown* own = registry.convertToString(static_cast<FObject*>(&text));
    EXPECT_EQ(own, static_cast<FUnknown*>(static_cast<FObject*>(&text)));
    own->dropReference();
}

TEST_F(ConverterTest, FileFiltersAreFoundByIndexTypeAndName) {
    registry.addFileFilter(new UFileFilter(FFileType("Preset", "KPRS", "kpr"), "Presets"));
    registry.addFileFilter(new UFileFilter(FFileType("Firmware", "KFRM", "chf"), "Firmware"));
    // A null filter is not stored, which is why index 2 is still out of range below.
    registry.addFileFilter(nullptr);
    EXPECT_EQ(registry.getFileFilter(-1), nullptr);
    EXPECT_EQ(registry.getFileFilter(2), nullptr);
    ASSERT_NE(registry.getFileFilter(1), nullptr);
    EXPECT_STREQ(registry.getFileFilter(1)->getName(), "Firmware");
    // The type is built anew, so the match goes by its contents and not by its address.
    UFileFilter* found = registry.findFileFilter(FFileType("Firmware", "KFRM", "chf"));
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->getName(), "Firmware");
    EXPECT_EQ(registry.findFileFilter(FFileType("Other", "OTHR", "oth")), nullptr);
    EXPECT_EQ(registry.findFileFilterByName("Presets"), registry.getFileFilter(0));
    EXPECT_EQ(registry.findFileFilterByName("presets"), nullptr) << "byte for byte";
    EXPECT_EQ(registry.findFileFilterByName(nullptr), nullptr);
}

TEST(ConverterRegistry, TheProcessRegistryTurnsNativePathsIntoFileUrls) {
    // Nothing is registered in this test: the shared registry must already bring a converter from
    // native paths to URLs.
    Converter* registry = Converter::instance();
    ASSERT_NE(registry, nullptr);
    FNPath path(String("/tmp/a file.txt"), FPath::kFile);
    ASSERT_TRUE(registry->canConvert(static_cast<FObject*>(&path), "FUrl"));
    FUnknown* made = registry->convert(static_cast<FObject*>(&path), "FUrl");
    FObject* url = objectOfClass(made, FUrl::kClassName);
    ASSERT_NE(url, nullptr);
    EXPECT_TRUE(static_cast<FUrl*>(url)->isFileUrl());
    // The url pointer refers to the same object as made and must not be used after this.
    made->dropReference();
}

}  // namespace
}  // namespace Kestrovan
