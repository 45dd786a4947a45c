/*
 * Checks an array of key and value pairs, and the dictionary that differs from it in allowing a
 * key once. The plain pair array keeps equal keys in the order added, and lookup and removal take
 * the first match. Keys are compared with their own type's equality, so character pointers match
 * by address and strings by content. A failed lookup answers null, whereas a failed at answers the
 * empty element.
 */
#include "containers/tassociationarray.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "containers/tdictionary.h"
#include "support/containerwalk.h"

using namespace Kestrovan;

namespace {

typedef TAssociationArray<const char*, int32> Languages;

}  // namespace

TEST(TAssociationArray, EqualKeysAreBothKeptAndTheFirstIsFound) {
    Languages array;
    const char* en = "en";
    EXPECT_TRUE(array.add(en, 1));
    EXPECT_TRUE(array.add(en, 2));
    EXPECT_EQ(2, array.getCount());
    EXPECT_EQ(0, array.indexOfKey(en));
    EXPECT_EQ(1, *array.lookup(en));
    // The probe pair is built from the key alone and matches pairs with values 1 and 2, so
    // equality of pairs ignores the value.
    EXPECT_EQ(2, array.countEqual(Languages::Association(en)));
    EXPECT_TRUE(array.removeKey(en));
    // Removal took the first pair, which uncovers the second.
    EXPECT_EQ(2, *array.lookup(en));
}

TEST(TAssociationArray, TextKeysAreComparedByAddress) {
    Languages array;
    // A named array and a string's buffer are sure to have different addresses; two equal literals
    // might share one.
    static const char en[] = "en";
    std::string sameText = "en";
    array.add(en, 1);
    EXPECT_EQ(-1, array.indexOfKey(sameText.c_str()));
    EXPECT_EQ(nullptr, array.lookup(sameText.c_str()));
    EXPECT_FALSE(array.containsKey(sameText.c_str()));
    EXPECT_TRUE(array.containsKey(en));

    TAssociationArray<std::string, int32> byText;
    byText.add("en", 1);
    EXPECT_TRUE(byText.containsKey(sameText));
}

TEST(TAssociationArray, RemoveAtMovesTheLaterPairsDown) {
    TAssociationArray<int32, int32> array;
    array.add(1, 10);
    array.add(2, 20);
    EXPECT_TRUE(array.removeAt(0));
    EXPECT_EQ(2, array.at(0)->key);
    // One pair is left, so index 1 is already out of range although the slot exists.
    EXPECT_EQ(&array.getEmptyElement(), array.at(1));
    EXPECT_FALSE(array.removeAt(1));
    EXPECT_EQ(10, array.getSize());
}

TEST(TAssociationArray, NewInstanceIsAPlainArrayOfPairs) {
    Languages array;
    std::unique_ptr<TContainer<Languages::Association>> made(array.newInstance());
    // The made object is polymorphic, so typeid gives its real type: it lacks the key operations
    // and must not be cast to the pair array type.
    EXPECT_EQ(typeid(TArray<Languages::Association>), typeid(*made));
    EXPECT_TRUE(made->isEmpty());
    // No block exists until the first add, which brings 10 slots.
    EXPECT_EQ(0, made->getSize());
    made->add(Languages::Association("x", 1));
    EXPECT_EQ(10, made->getSize());
}

TEST(TDictionary, InsertingAPresentKeyReplacesItsValue) {
    TDictionary<std::string, std::string> aliases;
    EXPECT_TRUE(aliases.insert("Mixer", "Console"));
    EXPECT_TRUE(aliases.insert("Drum", "Kit"));
    // The key is present, so its value changes from "Console" to "Desk" and the count stays 2.
    EXPECT_TRUE(aliases.insert("Mixer", "Desk"));
    EXPECT_EQ(2, aliases.getCount());
    ASSERT_NE(nullptr, aliases.lookup("Mixer"));
    EXPECT_EQ("Desk", *aliases.lookup("Mixer"));
    EXPECT_EQ(nullptr, aliases.lookup("Piano"));
    EXPECT_TRUE(aliases.containsKey("Drum"));
    EXPECT_TRUE(aliases.removeKey("Drum"));
    EXPECT_FALSE(aliases.removeKey("Drum"));
    EXPECT_FALSE(aliases.containsKey("Drum"));
    auto pairs = KestrovanTest::walkForwards(aliases);
    ASSERT_EQ(1u, pairs.size());
    EXPECT_EQ("Desk", pairs[0].value);

    std::unique_ptr<TContainer<TAssociation<std::string, std::string>>> made(aliases.newInstance());
    // Unlike the pair array, a dictionary makes another dictionary; the cast would give null for
    // any other type.
    EXPECT_NE(nullptr, (dynamic_cast<TDictionary<std::string, std::string>*>(made.get())));
}
