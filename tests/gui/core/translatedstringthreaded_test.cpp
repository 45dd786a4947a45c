// Translated-string holders asked for the first time from several threads at
// once.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "containers/translatedstring.h"
#include "support/fixedtranslator.h"

using namespace Kestrovan;

// Eight threads ask one empty holder for its translation together, and the test checks that they
// all end up with the same pointer, which the holder also keeps.
TEST(TranslatedStringThreaded, ThreadsAskingFirstAtOnceAllGetTheOneStoredText) {
    KestrovanTest::FixedTranslator translator(u"Shared", u"Geteilt");
    for (int round = 0; round < 50; round++) {
        // A new holder with a null cache each round makes every round a first request again.
        TranslatedString holder{u"Shared", nullptr};
        std::vector<const char16*> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < seen.size(); i++)
            threads.emplace_back([&, i] { seen[i] = TranslatedString::get(holder); });
        for (std::thread& thread : threads) thread.join();
        for (const char16* text : seen) {
            ASSERT_EQ(text, seen[0]);
            EXPECT_EQ(std::u16string(text), u"Geteilt");
        }
        EXPECT_EQ(holder.cached.load(), seen[0]);
    }
}
