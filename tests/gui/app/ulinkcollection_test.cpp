// Link collections: the language chosen, which entries are kept, texts in
// pieces and in UTF-8, and where the reading stops.
#include "gui/app/ulinkcollection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "gui/core/ulanguage.h"
#include "support/fuzzseedfile.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The format byte of the help-map fuzz target's seeds.
constexpr char kLinkCollectionSeed = 1;

// Switches the process-wide language for one scope. The old language is read in the initialiser
// list, before the body changes it, so the destructor can put it back even when a failed ASSERT
// leaves the test early.
class ScopedLanguage {
public:
    explicit ScopedLanguage(const char* code) : saved(ULanguage::instance().getLanguage()) {
        ULanguage::instance().setLanguage(ULanguage::findCode(code));
    }
    ~ScopedLanguage() { ULanguage::instance().setLanguage(saved); }

private:
    int32 saved;
};

bool load(ULinkCollection& links, std::string text, const char* seed = nullptr) {
    if (seed) {
        std::string kept = kLinkCollectionSeed + text;
        keepFuzzSeed("helpmap", seed, kept.data(), kept.size());
    }
    // The stream is built over text, a by-value parameter that outlives it, so the bytes stay
    // valid for the whole load.
    Held<FMemoryStream> stream(new FMemoryStream(text.data(), int32(text.size())));
    return links.load(stream.get());
}

// Widening changes the string, so it is done on a copy and the const argument keeps its form. The
// result owns its characters and outlives that copy.
std::u16string u16(const String& text) {
    String copy(text);
    copy.widen(0);
    return copy.chars16();
}

// "id=title=url" of each link.
std::vector<std::u16string> listed(const ULinkCollection& links) {
    std::vector<std::u16string> out;
    for (int32 i = 0; i < links.getLinks().getCount(); i++) {
        auto* entry = static_cast<ULinkCollectionEntry*>(links.getLinks().at(i));
        out.push_back(u16(entry->getId()) + u"=" + u16(entry->getTitle()) + u"=" +
                      u16(entry->getUrl()));
    }
    return out;
}

// German stands first in the languages list while news gives its us texts first, so a fallback to
// the first listed language can be told from one to the first texts of an entry. In nourl the de
// part lacks a url and the us part lacks a title.
const std::string kTwoLanguages =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<LinkCollection>\n"
    " <languages><de/><us/></languages>\n"
    " <entry id=\"news\">\n"
    "  <us><title>News</title><url>http://example.invalid/news</url></us>\n"
    "  <de><title>Neuigkeiten</title><url>http://example.invalid/de/news</url></de>\n"
    " </entry>\n"
    " <entry id=\"nourl\"><de><title>Ohne</title></de><us><url>http://x</url></us></entry>\n"
    "</LinkCollection>\n";

}  // namespace

TEST(ULinkCollection, TakesTheApplicationsLanguageElseTheFirstListed) {
    struct Case {
        const char* language;
        std::vector<std::u16string> links;
    } cases[] = {
        {"de", {u"news=Neuigkeiten=http://example.invalid/de/news"}},
        {"fr", {u"news=Neuigkeiten=http://example.invalid/de/news"}},
        {"us", {u"news=News=http://example.invalid/news"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Built inside the loop, so the former language is back before the next case starts. With
        // us, nourl has a url but no title and is expected to be missing too.
        ScopedLanguage language(c.language);
        ULinkCollection links;
        EXPECT_TRUE(load(links, kTwoLanguages, "twolanguages.xml"));
        EXPECT_EQ(listed(links), c.links) << "an entry without url in its language is dropped";
    }
}

TEST(ULinkCollection, WithoutLanguagesTakesUsAndKeepsTextsWhole) {
    ScopedLanguage language("de");
    ULinkCollection links;
    // The set language is de and its texts come first, yet us is expected because no languages
    // element is given. The title literal is split after \xBC since the b of "ber" is a hex digit
    // and would be read into the escape.
    EXPECT_TRUE(load(links,
                     "<LinkCollection><entry id=\"tips\">"
                     "<de><title>Nein</title><url>http://no</url></de>"
                     "<us><title>Tips &amp; Tricks &#x2014; \xC3\xBC"
                     "ber</title><url>http://x/?a=1&amp;b=2</url></us>"
                     "</entry></LinkCollection>",
                     "links.xml"));
    EXPECT_EQ(listed(links), std::vector<std::u16string>{
                                 u"tips=Tips & Tricks \u2014 \u00FCber=http://x/?a=1&b=2"});
    ULinkCollectionEntry* found = links.findEntry("tips");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(links.findEntry("Tips"), nullptr);
    // The clone brings its own reference, dropped at the end, and its own entries: the same id
    // finds another object with the same title.
    auto* copy = static_cast<ULinkCollection*>(links.clone());
    ASSERT_EQ(copy->getLinks().getCount(), 1);
    EXPECT_NE(copy->findEntry("tips"), found);
    EXPECT_EQ(u16(copy->findEntry("tips")->getTitle()), u16(found->getTitle()));
    copy->dropReference();
}

TEST(ULinkCollection, StopsAtTheRootsEndAndFailsAtAnEntryWithoutId) {
    ScopedLanguage language("us");
    struct Case {
        const char* name;
        std::string text;
        bool loaded;
        std::vector<std::u16string> links;
    } cases[] = {
        {"what follows the root is not read",
         "<LinkCollection><entry id=\"a\"><us><title>A</title><url>u</url></us></entry>"
         "</LinkCollection><junk",
         true,
         {u"a=A=u"}},
        {"an entry without id stops the reading",
         "<LinkCollection><entry id=\"a\"><us><title>A</title><url>u</url></us></entry>"
         "<entry><us><title>B</title><url>v</url></us></entry>"
         "<entry id=\"c\"><us><title>C</title><url>w</url></us></entry></LinkCollection>",
         false,
         {u"a=A=u"}},
        {"elements before the root are ignored",
         "<Other><entry id=\"z\"><us><title>Z</title><url>z</url></us></entry></Other>",
         false,
         {}},
        {"a broken document", "<LinkCollection><entry id=\"a\">", false, {}},
        {"an empty document", "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ULinkCollection links;
        // A failed load may still leave links: in the second case a was complete before the entry
        // without id, so it stays, while c behind it is not reached.
        EXPECT_EQ(load(links, c.text), c.loaded);
        EXPECT_EQ(listed(links), c.links);
    }
    // Loading again starts afresh.
    ULinkCollection links;
    load(links, cases[0].text);
    // The first load leaves one link, so a count of 0 after the broken text shows that the old
    // links go even when the new load fails.
    EXPECT_FALSE(load(links, "<x"));
    EXPECT_EQ(links.getLinks().getCount(), 0);
}
