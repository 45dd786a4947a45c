// Data packages and the data converter: the standard package's answers,
// and the converter's derived kinds: made lazily through the converter
// registry, from the source's objects for text, paths and bitmaps, and from
// paths, text and bitmap for objects; rich text is never derived.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/cmstring.h"
#include "gui/graphics/ubitmap.h"
#include "gui/values/uconverter.h"
#include "gui/values/udataconverter.h"
#include "gui/values/ustddatapackage.h"
#include "storage/fnpath.h"
#include "storage/furl.h"
#include "support/nativepaths.h"

namespace Kestrovan {
namespace {

using KestrovanTest::text8;

// A framework object of the tests: it converts to text, to a path or to a
// bitmap as it was made to.
class Card : public CmObject {
    FCLASS(Card, CmObject)

public:
    // A null text or path is stored as an empty string, which the converter reads as "does not
    // convert to that".
    Card(const char* text, const char* path, bool picture)
        : text(text ? text : ""), path(path ? path : ""), picture(picture) {}
    std::string text, path;
    bool picture;
};

// Converts cards, and native paths ending in ".png" into bitmaps; counts
// its conversions and notes every path it is asked about.
class CardConverter : public FObject, public IObjectConverter {
public:
    int32 getInterface(const FUID& id, void** obj) override {
        if (supplyInterface<IObjectConverter>(this, id, obj))
            return kResultOk;
        return FObject::getInterface(id, obj);
    }
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }
    int32 canConvert(FUnknown* object, const char* target) override {
        std::string to(target);
        // Paths are handled before cards and noted whatever the target is. Of the paths used
        // below, "/home/user/one.png" is claimed for "UBitmap" and "/home/user/two.txt" is
        // refused.
        if (auto* path = static_cast<FNPath*>(objectOfClass(object, FNPath::kClassName))) {
            String full;
            path->getFullPath(full);
            full.narrow(65001);
            pathsAsked.push_back(full.chars8());
            return to == "UBitmap" && pathsAsked.back().ends_with(".png") ? kCanConvert
                                                                          : kCannotConvert;
        }
        auto* card = static_cast<Card*>(objectOfClass(object, Card::kClassName));
        if (!card)
            return kCannotConvert;
        // Each target depends on its own field, so a card made with only a path is refused for
        // text and bitmap.
        bool can = (to == "CmString" && !card->text.empty()) ||
                   (to == "FPath" && !card->path.empty()) || (to == "UBitmap" && card->picture);
        return can ? kCanConvert : kCannotConvert;
    }
    FUnknown* convert(FUnknown* object, const char* target) override {
        // Counts every call, bitmaps included, so a test can tell a kept result from one converted
        // again.
        conversions++;
        std::string to(target);
        // Must come before the card is looked up and used: the object may be a path here, for
        // which the card pointer would be null. The bitmap has a fixed size and nothing of the
        // source in it.
        if (to == "UBitmap")
            return static_cast<FObject*>(new UBitmap(Point(2, 2)));
        auto* card = static_cast<Card*>(objectOfClass(object, Card::kClassName));
        if (to == "CmString")
            return static_cast<FObject*>(new CmString(card->text.c_str()));
        // Reached for "FPath", the remaining target that canConvert accepts for a card. The result
        // is an FNPath.
        return static_cast<FObject*>(new FNPath(String(card->path.c_str()), FPath::kFile));
    }
    int32 conversions = 0;
    std::vector<std::string> pathsAsked;
};

CardConverter& cards() {
    // Made and registered at the first call and then kept for the rest of the run, because the
    // registry is shared by the whole process. Registering one per test would leave several
    // converters answering for the same cards.
    static CardConverter* converter = [] {
        auto* made = new CardConverter;
        made->addReference();  // one for the registry, one kept here
        Converter::instance()->addConverter(made);
        return made;
    }();
    return *converter;
}

// Holds the caller's reference to a package for the scope.
struct Package {
    // The package comes with one reference, which the destructor drops. Do not copy this struct:
    // both copies would drop the same reference.
    IDataPackage* package = UStdDataPackage::create();
    ~Package() { package->dropReference(); }
    IDataPackage* operator->() const { return package; }
    operator IDataPackage*() const { return package; }
};

class DataPackageTest : public ::testing::Test {
protected:
    // The converter outlives each test, so its counters have to be reset here for the counts below
    // to hold.
    void SetUp() override {
        cards().conversions = 0;
        cards().pathsAsked.clear();
    }
};

TEST_F(DataPackageTest, ANewPackageHasNothingAndOneObjectMakesOnlyObjects) {
    Package package;
    String text(u"kept");
    EXPECT_FALSE(package->hasObjects() || package->hasText() || package->hasRTF() ||
                 package->hasPaths() || package->hasBitmap());
    EXPECT_EQ(package->countObjects() + package->countPaths(), 0);
    EXPECT_EQ(package->getObject(0), nullptr);
    EXPECT_EQ(package->getPath(0), nullptr);
    EXPECT_EQ(package->getBitmap(), nullptr);
    EXPECT_FALSE(package->getText(text));
    EXPECT_EQ(text8(text), "kept") << "untouched without text";

    auto* card = new Card("x", nullptr, false);
    // The package adds its own reference, so the test drops its first one afterwards and can still
    // compare the pointer while the package lives.
    EXPECT_TRUE(package->addObject(static_cast<FObject*>(card)));
    EXPECT_EQ(card->getReferenceCount(), 2) << "the package shares the object";
    card->dropReference();
    EXPECT_TRUE(package->hasObjects());
    EXPECT_EQ(package->countObjects(), 1);
    EXPECT_EQ(package->getObject(0), static_cast<FUnknown*>(static_cast<FObject*>(card)));
    EXPECT_EQ(package->getObject(1), nullptr);
    EXPECT_EQ(package->getObject(-1), nullptr);
    // The card could be converted to text, but a plain package answers only for what was put in.
    // Deriving is the work of UDataConverter.
    EXPECT_FALSE(package->hasText() || package->hasPaths() || package->hasBitmap());
    EXPECT_FALSE(package->addObject(nullptr));
}

TEST_F(DataPackageTest, WithoutObjectDerivationTheObjectsGivePathsButNotText) {
    Package package;
    auto* card = new Card(nullptr, "/tmp/from card", false);
    package->addObject(static_cast<FObject*>(card));
    card->dropReference();
    // With true as second argument no objects are derived from other kinds. The opposite direction
    // stays on, so paths can still come from the card.
    auto* converter = new UDataConverter(package, true);
    EXPECT_TRUE(converter->hasPaths());
    EXPECT_TRUE(converter->hasObjects());
    // The card was made without text, so nothing can be derived. The same flag does not stop a
    // card that has text from giving it, as a later test shows.
    EXPECT_FALSE(converter->hasText());
    EXPECT_EQ(cards().conversions, 0) << "asking converts nothing";
    EXPECT_EQ(converter->countPaths(), 1);
    ASSERT_NE(converter->getPath(0), nullptr);
    String full;
    converter->getPath(0)->getFullPath(full);
    EXPECT_EQ(text8(full), "/tmp/from card");
    EXPECT_EQ(converter->getPath(1), nullptr);
    converter->countPaths();
    // Two counts and several calls of getPath share one conversion: the first call that needs the
    // paths makes them all.
    EXPECT_EQ(cards().conversions, 1) << "derived once and kept";
    EXPECT_FALSE(converter->getRTF(full)) << "rich text is never derived";
    converter->dropReference();
}

TEST_F(DataPackageTest, ObjectsDerivedFromPathsAndTextAreTheirConversionsAndPicturesAreOffered) {
    Package package;
    package->addPath(new FNPath(String("/home/user/one.png"), FPath::kFile));
    package->addPath(new FNPath(String("/home/user/two.txt"), FPath::kFile));
    package->setText(String(u"dropped words"));
    // Both rounds use the same package but a new converter, so nothing derived in the first round
    // is carried into the second.
    for (bool derive : {true, false}) {
        auto* converter = new UDataConverter(package, !derive);
        // A path becomes the registry's object for it: the file layer's
        // converter, asked first, makes its file URL.
        if (derive) {
            EXPECT_TRUE(converter->hasObjects());
            // Two paths and one text make three objects, the paths first in their order and the
            // text last. The bitmap offered further down is not counted among them.
            ASSERT_EQ(converter->countObjects(), 3);
            for (int32 i = 0; i < 2; i++) {
                FObject* url = objectOfClass(converter->getObject(i), FUrl::kClassName);
                ASSERT_NE(url, nullptr) << i;
                EXPECT_TRUE(static_cast<FUrl*>(url)->isFileUrl()) << i;
            }
            FObject* text = objectOfClass(converter->getObject(2), CmString::kClassName);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text8(*static_cast<CmString*>(text)), "dropped words");
        } else {
            // Paths and text are still in the package, but with deriving switched off they do not
            // count as objects.
            EXPECT_FALSE(converter->hasObjects());
        }
        // A picture file among the paths is offered as a bitmap either way.
        EXPECT_TRUE(converter->hasBitmap()) << derive;
        UBitmap* bitmap = converter->getBitmap();
        ASSERT_NE(bitmap, nullptr) << derive;
        // The same pointer shows that the bitmap was not converted a second time.
        EXPECT_EQ(converter->getBitmap(), bitmap) << "kept";
        converter->dropReference();
    }
}

TEST_F(DataPackageTest, ASourceThatHasAKindAnswersForItItself) {
    Package package;
    // The card could give text, a path and a bitmap, so a converter that preferred deriving would
    // be noticed.
    auto* card = new Card("from the card", "/tmp/card", true);
    package->addObject(static_cast<FObject*>(card));
    card->dropReference();
    package->setText(String(u"the package's own"));
    auto* converter = new UDataConverter(package, false);
    // Deriving objects is allowed here, yet the package's text is not added as a second object:
    // since the source has objects, nothing is derived for that kind.
    EXPECT_EQ(converter->countObjects(), 1) << "the source's objects only";
    EXPECT_EQ(converter->getObject(0), static_cast<FUnknown*>(static_cast<FObject*>(card)));
    String text;
    ASSERT_TRUE(converter->getText(text));
    EXPECT_EQ(text8(text), "the package's own");
    EXPECT_FALSE(converter->hasRTF());
    EXPECT_FALSE(converter->getRTF(text));
    // Neither the card's text nor an object for the package's text was made on the way.
    EXPECT_EQ(cards().conversions, 0);
    converter->dropReference();
}

TEST_F(DataPackageTest, DerivedTextIsMadeOnceAndACopyKeepsItsOwnReference) {
    Package package;
    auto* card = new Card("card text", nullptr, false);
    package->addObject(static_cast<FObject*>(card));
    card->dropReference();
    auto* converter = new UDataConverter(package, true);
    ASSERT_TRUE(converter->hasText());
    String text;
    ASSERT_TRUE(converter->getText(text));
    EXPECT_EQ(text8(text), "card text");
    // The clone is taken after the text was derived, so it has to carry the result along.
    auto* copy = static_cast<UDataConverter*>(converter->clone());
    converter->dropReference();
    String again;
    ASSERT_TRUE(copy->getText(again));
    EXPECT_EQ(text8(again), "card text");
    // Still 1 although two converters gave the text: the copy neither converted again nor lost the
    // text when the first converter was dropped.
    EXPECT_EQ(cards().conversions, 1);
    copy->dropReference();
}

TEST_F(DataPackageTest, AConverterWithoutSourceHasNothing) {
    // Lives on the stack and is therefore not dropped. A null source is allowed and makes each
    // query answer false, 0 or null.
    UDataConverter empty(nullptr, false);
    String text;
    EXPECT_FALSE(empty.hasObjects() || empty.hasText() || empty.hasPaths() || empty.hasBitmap() ||
                 empty.getText(text) || empty.hasRTF());
    EXPECT_EQ(empty.countObjects() + empty.countPaths(), 0);
    EXPECT_EQ(empty.getBitmap(), nullptr);
}

}  // namespace
}  // namespace Kestrovan
