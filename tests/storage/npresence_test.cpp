#include "storage/npresence.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Kestrovan;

namespace {

NPresence::Identity identity() {
    NPresence::Identity made;
    made.programName = "Pulse Tool";
    made.programVersion = "1.2 beta";
    made.tcpPort = 7001;
    made.hostName = "alpha";
    made.addresses = {"10.0.0.1", "10.0.0.2"};
    return made;
}

// A reader for the host "BETA" whose resolver knows only "gamma".
NPresenceReader reader() {
    return NPresenceReader("BETA", [](const std::string& host, std::string& address) {
        if (host != "gamma")
            return false;
        address = "192.0.2.7";
        return true;
    });
}

NPresenceReader::Kind readText(const std::string& text, std::vector<NPresenceEntry>& entries,
                               std::string& reason) {
    return reader().read(text.data(), static_cast<int64>(text.size()), "198.51.100.1", entries,
                         reason);
}

}  // namespace

TEST(NPresence, HelloCarriesTheProgramAndEveryAddress) {
    std::string datagram = NPresence::buildDatagram(true, identity());
    EXPECT_EQ(datagram, std::string("pock...pock...KESTROVAN Pulse_Tool 1.2_beta 7001 alpha "
                                    "10.0.0.1 10.0.0.2") +
                            '\0');
    std::vector<NPresenceEntry> entries;
    std::string reason;
    ASSERT_EQ(readText(datagram, entries, reason), NPresenceReader::kHello) << reason;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].programName, "Pulse Tool");
    EXPECT_EQ(entries[0].programVersion, "1.2 beta");
    EXPECT_EQ(entries[0].port, 7001);
    EXPECT_EQ(entries[0].sender, "alpha");
    EXPECT_EQ(entries[0].address, "10.0.0.1");
    EXPECT_EQ(entries[1].address, "10.0.0.2");
    EXPECT_EQ(entries[1].port, 7001);
}

TEST(NPresence, ByeFollowsItsTextWithoutABlank) {
    NPresence::Identity made = identity();
    made.programName = "under_score";
    std::string datagram = NPresence::buildDatagram(false, made);
    EXPECT_EQ(datagram.rfind("bye byeunder_score 1.2_beta 7001 alpha", 0), 0u);
    std::vector<NPresenceEntry> entries;
    std::string reason;
    ASSERT_EQ(readText(datagram, entries, reason), NPresenceReader::kBye) << reason;
    EXPECT_EQ(entries[0].programName, "under score");
}

TEST(NPresence, PeerAddressWithoutAddressFields) {
    std::vector<NPresenceEntry> entries;
    std::string reason;
    // Resolved from the host name, else the datagram's source.
    ASSERT_EQ(readText("pock...pock...KESTROVAN a b 9 gamma", entries, reason),
              NPresenceReader::kHello);
    EXPECT_EQ(entries.at(0).address, "192.0.2.7");
    ASSERT_EQ(readText("pock...pock...KESTROVAN a b 9 delta", entries, reason),
              NPresenceReader::kHello);
    EXPECT_EQ(entries.at(0).address, "198.51.100.1");
    // A field that is no dotted address is never taken as one.
    ASSERT_EQ(
        readText("pock...pock...KESTROVAN a b 9 delta evil.example 10.1.1.1", entries, reason),
        NPresenceReader::kHello);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].address, "10.1.1.1");
}

TEST(NPresence, ReadsUpToTheZeroByteAndNeverBeyondTheLength) {
    std::string text("  pock...pock...KESTROVAN a b 9 delta 10.1.1.1 \0 10.2.2.2", 57);
    std::vector<NPresenceEntry> entries;
    std::string reason;
    ASSERT_EQ(readText(text, entries, reason), NPresenceReader::kHello) << reason;
    EXPECT_EQ(entries.size(), 1u);
    // The length ends the text inside the last address.
    std::string cut = "pock...pock...KESTROVAN a b 9 delta 10.1.1.1 10.2.2.2";
    ASSERT_EQ(reader().read(cut.data(), static_cast<int64>(cut.size()) - 2, "198.51.100.1", entries,
                            reason),
              NPresenceReader::kHello);
    // "10.2.2" is no address.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].address, "10.1.1.1");
}

TEST(NPresence, IgnoresDatagramsThatAreNotAWholePresence) {
    struct Case {
        std::string text;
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
        EXPECT_NE(readText(datagram, entries, reason), NPresenceReader::kIgnored) << file;
    }
    const char* folder = std::getenv("KESTROVAN_FUZZ_SEEDS");
    if (!folder)
        return;
    std::filesystem::path target = std::filesystem::path(folder) / "presence";
    std::filesystem::create_directories(target);
    for (const auto& [file, datagram] : seeds)
        std::ofstream(target / file, std::ios::binary) << datagram;
}
