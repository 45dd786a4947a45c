/*
 * Checks a reference-counted string object from three sides: the interfaces and class names it
 * answers to, the text it stores in 8-bit or 16-bit form, and its part as a receiver of delivered
 * text. The interface test works on a heap object and balances each reference by hand, while the
 * others use stack objects. Reading text can change the stored width, so the order of the checks
 * in the conversion test matters.
 */
#include "base/stringobject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace Kestrovan;

namespace {

// A receiver that speaks only IStringResult and keeps what it was given.
class TextCollector : public FObject, public IStringResult {
public:
    int32 getInterface(const FUID& iid, void** obj) override {
        if (supplyInterface<IStringResult>(this, iid, obj))
            return kResultOk;
        return FObject::getInterface(iid, obj);
    }
    // Both bases declare the counting methods, so these overrides send calls through either one to
    // the single count in FObject.
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }
    void setText(const char* text) override { received = text; }

    std::string received;
};

}  // namespace

TEST(StringObject, AnswersItsInterfacesWithOneReferenceCount) {
    StringObject* object = new StringObject;
    EXPECT_EQ(1, object->getReferenceCount());
    EXPECT_TRUE(object->isWideText());
    EXPECT_EQ(0, object->length());

    void* found = nullptr;
    ASSERT_EQ(kResultOk, object->getInterface(IString::iid, &found));
    EXPECT_EQ(static_cast<IString*>(object), found);
    EXPECT_EQ(2, object->getReferenceCount());
    ASSERT_EQ(kResultOk, object->getInterface(IStringResult::iid, &found));
    EXPECT_EQ(static_cast<IStringResult*>(object), found);
    ASSERT_EQ(kResultOk, object->getInterface(FObject::iid, &found));
    EXPECT_EQ(static_cast<FObject*>(object), found);
    // Each successful query added one reference to the creator's, so three queries give 4. The
    // failed query below adds none and clears the out pointer.
    EXPECT_EQ(4, object->getReferenceCount());
    EXPECT_EQ(kNoInterface, object->getInterface(FUID(1, 2, 3, 4), &found));
    EXPECT_EQ(nullptr, found);

    // Drops through three different base pointers must all reach the same count, taking it from 4
    // to 1. The last drop gives up the creator's reference.
    IString* string = object;
    string->dropReference();
    static_cast<IStringResult*>(object)->dropReference();
    object->dropReference();
    EXPECT_EQ(1, object->getReferenceCount());
    object->dropReference();
}

TEST(StringObject, IsNamedStringObjectAndDerivesFromFObjectOnly) {
    StringObject object;
    EXPECT_STREQ("StringObject", object.getClassName());
    EXPECT_TRUE(object.isOfClass("StringObject", false));
    // The String base is not reported as a class even when ancestors are included.
    EXPECT_FALSE(object.isOfClass("String", true));
    EXPECT_FALSE(object.isOfClass("FObject", false));
    EXPECT_TRUE(object.isOfClass("FObject", true));
    EXPECT_FALSE(object.isExactClass("FObject"));
}

TEST(StringObject, HoldsTextOfEitherWidthAndConvertsWhenRead) {
    StringObject object;
    IString& string = object;
    string.setText8("abc");
    EXPECT_FALSE(string.isWideString());
    // Reading in the other width converts the stored text itself, which is why the flag flips
    // after a mere getter.
    EXPECT_EQ(std::u16string(u"abc"), string.getText16());
    EXPECT_TRUE(string.isWideString());
    string.setText16(u"\u00E4");
    EXPECT_STREQ("\x8A", string.getText8());  // narrowed with code page 0
    EXPECT_FALSE(string.isWideString());
    static_cast<IStringResult&>(object).setText("result");
    EXPECT_STREQ("result", string.getText8());

    auto* units = static_cast<char16*>(std::malloc(3 * sizeof(char16)));
    units[0] = u'x';
    units[1] = u'y';
    units[2] = 0;
    string.take(units, true);  // freed by the object
    EXPECT_TRUE(string.isWideString());
    EXPECT_EQ(2, object.length());

    String taken;
    taken.moveFrom(object);
    EXPECT_EQ(std::u16string(u"xy"), taken.chars16());
    EXPECT_EQ(0, object.length());
}

TEST(StringObject, DeliversTextInTheWidthTheReceiverTakes) {
    StringObject receiver;
    ConstString(u"\u4E00").deliverTo(&receiver);
    EXPECT_TRUE(receiver.isWideText());
    EXPECT_EQ(std::u16string(u"\u4E00"), receiver.chars16());
    ConstString("abc").deliverTo(&receiver);
    EXPECT_FALSE(receiver.isWideText());
    EXPECT_STREQ("abc", receiver.chars8());
    EXPECT_EQ(1, receiver.getReferenceCount());

    TextCollector collector;
    ConstString(u"\u00E4b").deliverTo(&collector);
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one.
    EXPECT_EQ(
        "\x8A"
        "b",
        collector.received);  // narrowed with code page 0
    ConstString(u"\u4E00").deliverTo(&collector);
    EXPECT_EQ("?", collector.received);
    ConstString("").deliverTo(nullptr);
}
