// Type-ahead: which entry a typed key selects, when the typed text is
// forgotten, and the selector's life among the controller's idle receivers.
#include "gui/core/ukeyselector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "gui/app/controllerfixture.h"
#include "mach/platformclock.h"
#include "support/clockscale.h"

using namespace Kestrovan;

namespace {

// A list of texts with a current entry; selecting moves the current entry.
class ListClient : public IKeySelector {
public:
    // current has to be a valid index unless the list is empty, because getCurrentItem uses it
    // unchecked.
    explicit ListClient(std::vector<std::string> entries, int32 current = 0)
        : entries(std::move(entries)), current(current) {}

    // The number 77 given out here is what getNextItem and selectItem expect back, so a selector
    // that loses or alters the cookie fails the test.
    bool getCurrentItem(int32& item, int32& cookie, String& text) override {
        if (entries.empty())
            return false;
        item = current;
        cookie = 77;
        text = String(entries[size_t(item)].c_str());
        return true;
    }
    // The walk wraps: with five entries, item 4 is followed by item 0. It answers false just for
    // an empty list, so the caller has to notice for itself when it has come full round.
    bool getNextItem(int32& item, int32 cookie, String& text) override {
        EXPECT_EQ(cookie, 77);
        if (entries.empty())
            return false;
        item = item + 1 >= int32(entries.size()) ? 0 : item + 1;
        text = String(entries[size_t(item)].c_str());
        return true;
    }
    // A negative item is recorded but leaves the current entry alone, so tests can tell a call
    // that selects nothing from no call at all.
    void selectItem(int32 item, int32 cookie) override {
        EXPECT_EQ(cookie, 77);
        selected.push_back(item);
        if (item >= 0)
            current = item;
    }

    std::vector<std::string> entries;
    int32 current;
    std::vector<int32> selected;
};

// The 8-bit text may be null; it then counts as "", since building a std::string from null is
// undefined.
std::string typed(const UKeySelector& selector) {
    String text = selector.getTypedText();
    return text.chars8() ? text.chars8() : "";
}

UKeyCode letter(char16 c, uint8 modifiers = 0) {
    return UKeyCode(c, 0, modifiers);
}

TEST(UKeySelector, TypedLettersSelectTheNextEntryThatBeginsWithThem) {
    ListClient client({"Alpha", "beta", "Gamma", "Bravo", "bbq"});
    UKeySelector selector(&client);
    struct Step {
        char16 key;
        bool matched;
        int32 selected;
        const char* typed;
    };
    // The steps build on one another. From entry 0, "b" goes on to "beta" at 1; "bb" no longer
    // fits that entry and moves to "bbq" at 4. "bbx" fits nothing, so the x is dropped again, and
    // the q that follows makes "bbq" rather than "bbxq".
    const Step steps[] = {
        {u'b', true, 1, "b"},     // past the current entry
        {u'b', true, 4, "bb"},    // from the current entry, both letters
        {u'x', false, -1, "bb"},  // nothing: selection and text stay
        {u'q', true, -1, "bbq"},  // the current entry itself: no new selection
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(1, char(step.key)));
        EXPECT_EQ(selector.addKey(letter(step.key)), step.matched);
        // A fatal check, because back() on an empty vector is undefined.
        ASSERT_FALSE(client.selected.empty());
        EXPECT_EQ(client.selected.back(), step.selected);
        EXPECT_EQ(typed(selector), step.typed);
    }
    EXPECT_EQ(client.current, 4);
    EXPECT_TRUE(selector.isSearching());
}

TEST(UKeySelector, KeysWithModifiersOrWithoutPrintableCharactersEndTheSearch) {
    struct Case {
        UKeyCode key;
        const char* what;
    };
    const Case cases[] = {
        {letter(u'B', UKeyCode::kShift), "a capital typed with Shift"},
        {letter(u'a', UKeyCode::kCommand), "Command"},
        {UKeyCode(0, 3, 0), "an arrow key"},
        {UKeyCode(u'\r', 0, 0), "Return"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListClient client({"Alpha", "Beta", "Bravo"});
        UKeySelector selector(&client);
        ASSERT_TRUE(selector.addKey(letter(u'b')));
        // Forgets the selection made by the first letter, so the check below sees just what the
        // second key caused.
        client.selected.clear();
        EXPECT_FALSE(selector.addKey(c.key));
        EXPECT_FALSE(selector.isSearching());
        EXPECT_EQ(typed(selector), "");
        EXPECT_TRUE(client.selected.empty());
    }
}

// The search starts at "Beta", so "a" wraps round to entry 0. "al" still fits "alpha" and stays
// there; "alf" does not, and moves on to "ALFA" at 1. The capital L comes without the Shift
// modifier and is therefore taken as text.
TEST(UKeySelector, CaseIsIgnoredAndASingleEntryStillCountsAsAMatch) {
    ListClient client({"alpha", "ALFA", "Beta"}, 2);
    UKeySelector selector(&client);
    EXPECT_TRUE(selector.addKey(letter(u'a')));
    EXPECT_EQ(client.current, 0);
    EXPECT_TRUE(selector.addKey(letter(u'L')));
    EXPECT_TRUE(selector.addKey(letter(u'f')));
    EXPECT_EQ(client.current, 1);

    ListClient one({"Solo"});
    UKeySelector single(&one);
    EXPECT_TRUE(single.addKey(letter(u's')));
    // Looking past the sole entry leads back to it. That is a match, but as the entry is already
    // current the client is told -1.
    EXPECT_EQ(one.selected, std::vector<int32>{-1});
    EXPECT_FALSE(single.addKey(letter(u'x')));

    ListClient empty({});
    UKeySelector none(&empty);
    EXPECT_FALSE(none.addKey(letter(u'a')));
    UKeySelector clientless(nullptr);
    EXPECT_FALSE(clientless.addKey(letter(u'a')));
}

TEST(UKeySelector, ACopyTakesTheTypedTextAndTheClient) {
    ListClient client({"Alpha", "Beta", "Bravo"});
    UKeySelector selector(&client);
    ASSERT_TRUE(selector.addKey(letter(u'b')));
    // The clone carries a reference of its own, given back by dropReference at the end. Both
    // selectors point at the same client, so the copy goes on from "Beta", which the original
    // selected.
    auto* copy = static_cast<UKeySelector*>(selector.clone());
    EXPECT_EQ(copy->getClient(), &client);
    EXPECT_EQ(typed(*copy), "b");
    EXPECT_TRUE(copy->isSearching());
    EXPECT_TRUE(copy->addKey(letter(u'r')));
    EXPECT_EQ(client.current, 2);
    copy->dropReference();
}

// With the controller: the selector is an idle receiver while it searches.
class KeySelectorTiming : public KestrovanTest::ControllerFixture {};

TEST_F(KeySelectorTiming, TheTypedTextIsForgottenAfterMoreThan1000MillisecondsWithoutAMatch) {
    SKIP_UNLESS_CLOCK_SCALES();
    ClockScale faster(20.0);
    ListClient client({"Alpha", "Beta", "Bravo", "Brown"});
    auto* selector = new UKeySelector(&client);
    // Taken before the first key, so less than 1000 milliseconds since this moment, counted in
    // nanoseconds, means that the span cannot have run out.
    const uint64_t before = PlatformClock::now();
    ASSERT_TRUE(selector->addKey(letter(u'b')));
    // A matching key restarts the span.
    ASSERT_TRUE(selector->addKey(letter(u'r')));
    // Taken after the second key, so that waiting from here surely outlasts the span which that
    // key restarted.
    const uint64_t again = PlatformClock::now();
    EXPECT_EQ(typed(*selector), "br");
    nextPass();
    // Still within the span when this pass came soon enough after the keys.
    if (PlatformClock::now() - before < 1000 * 1000000ull) {
        EXPECT_TRUE(selector->isSearching());
    }
    while (PlatformClock::now() - again <= 1001 * 1000000ull) nextPass();
    // The last pass of the loop may have run just before the time was up; this one surely comes
    // after it.
    nextPass();
    EXPECT_FALSE(selector->isSearching());
    EXPECT_EQ(typed(*selector), "");
    // A new first letter looks past the current entry again.
    EXPECT_TRUE(selector->addKey(letter(u'b')));
    // "br" had reached "Bravo" at 2. A fresh "b" goes on to "Brown" at 3, whereas a remembered
    // text would have become "brb" and matched nothing.
    EXPECT_EQ(client.current, 3);
    // Released while searching, the selector leaves the idle receivers (a
    // later pass would reach it otherwise).
    selector->dropReference();
    nextPass();
}

TEST_F(KeySelectorTiming, OtherMessagesAreNotHandled) {
    ListClient client({"Alpha"});
    UKeySelector selector(&client);
    FMessage other("Timer");
    // The answer is compared with that of the base class rather than with a fixed number, so the
    // test holds whatever the base class answers.
    EXPECT_EQ(selector.handleMessage(other), CmObject().handleMessage(other));
    FMessage idle("Idle");
    EXPECT_EQ(selector.handleMessage(idle), 1);
}

}  // namespace
