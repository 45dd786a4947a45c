/*
 * Builds presence datagrams with NPresence::buildDatagram and hands them, along with handwritten
 * texts, to an NPresenceReader that stands for the host "BETA". A read takes the bytes, their
 * length and the source address, and yields a kind (hello, bye or ignored) plus either one entry
 * or a reason. The tests fix how blanks in a name travel as underscores, how the source address
 * must agree with the addresses listed in the text, and where reading stops. The last test can
 * also write its datagrams out as seed files.
 */
#include "storage/npresence.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Kestrovan;

namespace {

// Program name and version both contain a blank, so every datagram built from this identity
// exercises the blank-to-underscore step. It lists two addresses, which lets a test pick either
// one as the source.
NPresence::Identity identity() {
    NPresence::Identity made;
    made.programName = "Pulse Tool";
    made.programVersion = "1.2 beta";
    made.tcpPort = 7001;
    made.hostName = "alpha";
    made.addresses = {"10.0.0.1", "10.0.0.2"};
    return made;
}

// A reader for the host "BETA".
NPresenceReader reader() {
    // The upper-case name matters: datagrams from "beta" and "Beta" must both be recognised as
    // this host's own, so the comparison has to ignore case.
    return NPresenceReader("BETA");
}

// Each call uses a new reader, so nothing carries over between reads except what the caller keeps
// in entries and reason. The default source is not among the addresses of identity(); a datagram
// built from that identity needs one of its own addresses passed as source, or it is ignored as
// naming another host.
NPresenceReader::Kind readText(const std::string& text, std::vector<NPresenceEntry>& entries,
                               std::string& reason, const char* source = "198.51.100.1") {
    return reader().read(text.data(), static_cast<int64>(text.size()), source, entries, reason);
}

}  // namespace

TEST(NPresence, HelloCarriesTheProgramAndTheAddressItCameFrom) {
    std::string datagram = NPresence::buildDatagram(true, identity());
    // Fields are separated by blanks, so blanks inside a field have to become underscores. The
    // closing zero byte belongs to the datagram and is appended separately, because building a
    // std::string from a literal drops the literal's terminator.
    EXPECT_EQ(datagram, std::string("pock...pock...KESTROVAN Pulse_Tool 1.2_beta 7001 alpha "
                                    "10.0.0.1 10.0.0.2") +
                            '\0');
    // Whichever of its addresses the datagram came from is the one peer.
    for (const char* source : {"10.0.0.1", "10.0.0.2"}) {
        SCOPED_TRACE(source);
        std::vector<NPresenceEntry> entries;
        std::string reason;
        ASSERT_EQ(readText(datagram, entries, reason, source), NPresenceReader::kHello) << reason;
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].programName, "Pulse Tool");
        EXPECT_EQ(entries[0].programVersion, "1.2 beta");
        EXPECT_EQ(entries[0].port, 7001);
        EXPECT_EQ(entries[0].sender, "alpha");
        EXPECT_EQ(entries[0].address, source);
    }
}

TEST(NPresence, ByeFollowsItsTextWithoutABlank) {
    NPresence::Identity made = identity();
    // An underscore in the original name cannot be told from an encoded blank: "under_score" goes
    // out unchanged and comes back as "under score".
    made.programName = "under_score";
    std::string datagram = NPresence::buildDatagram(false, made);
    // rfind with start position 0 can only match at the beginning, so this is a prefix check.
    EXPECT_EQ(datagram.rfind("bye byeunder_score 1.2_beta 7001 alpha", 0), 0u);
    std::vector<NPresenceEntry> entries;
    std::string reason;
    ASSERT_EQ(readText(datagram, entries, reason, "10.0.0.1"), NPresenceReader::kBye) << reason;
    EXPECT_EQ(entries[0].programName, "under score");
    EXPECT_EQ(entries[0].address, "10.0.0.1");
}

// A peer is only ever contacted where its datagram came from: a datagram
// cannot point this program at a third host.
TEST(NPresence, ThePeerIsTheSourceOfTheDatagram) {
    struct Case {
        std::string text;
        const char* source;
        const char* address;  // null: ignored
    } cases[] = {
        // Without addresses of its own: the source, whatever the host name.
        {"pock...pock...KESTROVAN a b 9 gamma", "198.51.100.1", "198.51.100.1"},
        {"pock...pock...KESTROVAN a b 9 localhost", "198.51.100.1", "198.51.100.1"},
        // Fields that are no dotted addresses name nothing.
        {"pock...pock...KESTROVAN a b 9 delta evil.example", "198.51.100.1", "198.51.100.1"},
        {"pock...pock...KESTROVAN a b 9 delta evil.example 10.1.1.1", "10.1.1.1", "10.1.1.1"},
        // Addresses that do not include the source name another host.
        {"pock...pock...KESTROVAN a b 9 delta 10.1.1.1", "198.51.100.1", nullptr},
        {"pock...pock...KESTROVAN a b 9 delta 192.0.2.1 192.0.2.2", "198.51.100.1", nullptr},
        {"bye byea b 9 delta 10.1.1.1", "198.51.100.1", nullptr},
    };
    // Rows with a null address expect an ignored datagram, its reason and no entry. The others
    // expect exactly one entry that carries the source address.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<NPresenceEntry> entries;
        std::string reason;
        NPresenceReader::Kind kind = readText(c.text, entries, reason, c.source);
        if (!c.address) {
            EXPECT_EQ(kind, NPresenceReader::kIgnored);
            EXPECT_EQ(reason, "names another host");
            EXPECT_TRUE(entries.empty());
            continue;
        }
        ASSERT_NE(kind, NPresenceReader::kIgnored) << reason;
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].address, c.address);
    }
}

TEST(NPresence, ReadsUpToTheZeroByteAndNeverBeyondTheLength) {
    // The explicit length 57 keeps the zero byte and the address behind it in the string; without
    // it the text would end at the zero. The two leading blanks show that the reader skips blanks
    // before the greeting.
    std::string text("  pock...pock...KESTROVAN a b 9 delta 10.1.1.1 \0 10.2.2.2", 57);
    std::vector<NPresenceEntry> entries;
    std::string reason;
    // What follows the zero byte is not read: 10.2.2.2 is not among the
    // datagram's addresses.
    EXPECT_EQ(readText(text, entries, reason, "10.2.2.2"), NPresenceReader::kIgnored);
    ASSERT_EQ(readText(text, entries, reason, "10.1.1.1"), NPresenceReader::kHello) << reason;
    EXPECT_EQ(entries.size(), 1u);
    // The length ends the text inside the last address: "10.2.2" is none.
    std::string cut = "pock...pock...KESTROVAN a b 9 delta 10.1.1.1 10.2.2.2";
    EXPECT_EQ(
        reader().read(cut.data(), static_cast<int64>(cut.size()) - 2, "10.2.2.2", entries, reason),
        NPresenceReader::kIgnored);
    ASSERT_EQ(
        reader().read(cut.data(), static_cast<int64>(cut.size()) - 2, "10.1.1.1", entries, reason),
        NPresenceReader::kHello);
    // The vector already held the entry of an earlier successful read, so a size of one shows that
    // a read replaces the entries and does not append to them.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].address, "10.1.1.1");
}

TEST(NPresence, IgnoresDatagramsThatAreNotAWholePresence) {
    struct Case {
        std::string text;
        // The reason expected from the reader, except for "port 5", which only marks the one row
        // that is accepted.
        const char* reason;
    } cases[] = {
        {"", "empty datagram"},
        {"hello there a b 9 delta", "not a presence datagram"},
        {"pock...pock...KESTROVAN a b 9", "fewer than four fields"},
        {"bye byea b 9", "fewer than four fields"},
        {"pock...pock...KESTROVAN a b 9 beta", "own datagram"},
        {"pock...pock...KESTROVAN a b 9 Beta 10.0.0.1", "own datagram"},
        {"pock...pock...KESTROVAN a b x delta", "no port"},
        {"pock...pock...KESTROVAN a b 0 delta", "no port"},
        {"pock...pock...KESTROVAN a b 65536 delta", "no port"},
        {"pock...pock...KESTROVAN a b -5 delta", "port 5"},
        {std::string("pock...pock...KESTROVAN a b 9 delta ") + std::string(1000, 'x'),
         "datagram too long"},
    };
    for (const Case& test : cases) {
        std::vector<NPresenceEntry> entries;
        std::string reason;
        NPresenceReader::Kind kind = readText(test.text, entries, reason);
        if (std::string(test.reason) == "port 5") {
            // Leading non-digits are skipped.
            ASSERT_EQ(kind, NPresenceReader::kHello);
            // "-5" loses its minus sign as a leading non-digit and gives port 5, whereas "x" has
            // no digit at all, and 0 and 65536 lie outside 1 to 65535.
            EXPECT_EQ(entries.at(0).port, 5);
            continue;
        }
        EXPECT_EQ(kind, NPresenceReader::kIgnored) << test.text;
        EXPECT_EQ(reason, test.reason) << test.text;
        EXPECT_TRUE(entries.empty());
    }
}

// The seeds of fuzz/corpus/presence, written with KESTROVAN_FUZZ_SEEDS set.
TEST(NPresence, SeedsReadBack) {
    NPresence::Identity made = identity();
    std::vector<std::pair<std::string, std::string>> seeds = {
        {"hello", NPresence::buildDatagram(true, made)},
        {"bye", NPresence::buildDatagram(false, made)}};
    for (const auto& [file, datagram] : seeds) {
        std::vector<NPresenceEntry> entries;
        std::string reason;
        // The source has to be one of the identity's addresses, otherwise both datagrams would be
        // ignored. Hello and bye are both accepted here.
        EXPECT_NE(readText(datagram, entries, reason, "10.0.0.1"), NPresenceReader::kIgnored)
            << file;
    }
    // Without the variable the test ends after the read-back checks and leaves the disk untouched.
    const char* folder = std::getenv("KESTROVAN_FUZZ_SEEDS");
    if (!folder)
        return;
    std::filesystem::path target = std::filesystem::path(folder) / "presence";
    std::filesystem::create_directories(target);
    // Binary mode writes the bytes unchanged, closing zero included, and a seed file that already
    // exists is replaced.
    for (const auto& [file, datagram] : seeds)
        std::ofstream(target / file, std::ios::binary) << datagram;
}
