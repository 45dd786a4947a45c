/*
 * Checks OneTimeProcedure, which registers start-up and termination procedures as its records are
 * constructed and later runs them by ascending priority. initializeAll takes a level and runs the
 * waiting records whose priority does not exceed it, so start-up can happen in stages;
 * terminateAll runs the termination list. The lists are shared by the whole process, so the
 * fixture empties them around each of its tests. Procedures log their names in ran, which the
 * tests compare with the expected order.
 */
#include "base/onetimeprocedure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Kestrovan;

namespace {

// Shared by both procedures below and cleared in SetUp, so names from an earlier test don't count.
std::vector<std::string> ran;

bool succeed(OneTimeProcedure* record) {
    ran.push_back(record->name);
    return true;
}

bool fail(OneTimeProcedure* record) {
    ran.push_back(record->name);
    return false;
}

// Every test starts from empty lists; records live as long as the lists may.
class OneTimeProcedures : public ::testing::Test {
protected:
    void SetUp() override {
        OneTimeProcedure::deleteLists();
        ran.clear();
    }
    void TearDown() override { OneTimeProcedure::deleteLists(); }

    // Constructing the record is what registers it; the fixture keeps the pointer just to delete
    // it later.
    OneTimeProcedure& make(bool initialize, const char* name, uint32 priority,
                           OneTimeProcedure::Procedure procedure = succeed) {
        records.push_back(new OneTimeProcedure(initialize, procedure, name, priority));
        return *records.back();
    }
    // Runs after TearDown has deleted the lists, so no list still points to a record when it is
    // freed.
    ~OneTimeProcedures() override {
        for (OneTimeProcedure* record : records) delete record;
    }

    std::vector<OneTimeProcedure*> records;
    using Names = std::vector<std::string>;
};

}  // namespace

TEST_F(OneTimeProcedures, RunByAscendingPriorityEqualOnesInRegistrationOrder) {
    make(true, "first 50", 50);
    make(true, "first 0", 0);
    make(true, "second 50", 50);
    make(true, "second 0", 0);
    EXPECT_TRUE(OneTimeProcedure::initializeAll(100));
    EXPECT_EQ((Names{"first 0", "second 0", "first 50", "second 50"}), ran);
}

TEST_F(OneTimeProcedures, RunInStagesAndNeverTwice) {
    make(true, "a 50", 50);
    make(true, "b 0", 0);
    make(true, "c 50", 50);
    // The level is inclusive: priority 0 runs at level 0, while both records of priority 50 stay
    // waiting for a later call.
    EXPECT_TRUE(OneTimeProcedure::initializeAll(0));
    EXPECT_EQ((Names{"b 0"}), ran);
    EXPECT_TRUE(OneTimeProcedure::initializeAll(99));
    EXPECT_EQ((Names{"b 0", "a 50", "c 50"}), ran);
    EXPECT_TRUE(OneTimeProcedure::initializeAll(100));
    EXPECT_EQ(3u, ran.size());
}

TEST_F(OneTimeProcedures, ALevelBelowEveryPriorityRunsAndRemovesNothing) {
    make(true, "10", 10);
    make(true, "20", 20);
    EXPECT_TRUE(OneTimeProcedure::initializeAll(5));
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(OneTimeProcedure::initializeAll(100));
    EXPECT_EQ((Names{"10", "20"}), ran);
}

TEST_F(OneTimeProcedures, AFailureStopsTheRunAndDiscardsTheRest) {
    make(true, "ok", 0);
    make(true, "fails", 0, fail);
    make(true, "never", 0);
    make(true, "never either", 50);
    EXPECT_FALSE(OneTimeProcedure::initializeAll(100));
    EXPECT_EQ((Names{"ok", "fails"}), ran);
    // The failed run dropped the remaining records, so even the largest level finds nothing and
    // reports success.
    EXPECT_TRUE(OneTimeProcedure::initializeAll(0xFFFFFFFF));
    EXPECT_EQ(2u, ran.size());
}

TEST_F(OneTimeProcedures, TheLargestPriorityRunsOnlyAtTheLargestLevel) {
    make(true, "last", 0xFFFFFFFF);
    // As a signed number this priority would be negative and run too early, so the comparison must
    // be unsigned.
    make(true, "high", 0x80000000);
    EXPECT_TRUE(OneTimeProcedure::initializeAll(0x7FFFFFFF));
    EXPECT_TRUE(ran.empty());
    // One below the largest level: "high" runs, but "last" must still wait.
    EXPECT_TRUE(OneTimeProcedure::initializeAll(0xFFFFFFFE));
    EXPECT_EQ((Names{"high"}), ran);
    EXPECT_TRUE(OneTimeProcedure::initializeAll(static_cast<uint32>(-1)));
    EXPECT_EQ((Names{"high", "last"}), ran);
}

TEST_F(OneTimeProcedures, TerminationRunsEveryProcedureOnceWhateverTheyAnswer) {
    make(false, "t 50", 50);
    make(false, "t 0 fails", 0, fail);
    make(false, "t 0", 0);
    make(true, "init", 0);
    // A start-up comes first because termination procedures run only after one, as the
    // fresh-process test at the end shows.
    EXPECT_TRUE(OneTimeProcedure::initializeAll(0));
    ran.clear();
    // Unlike start-up, a failing procedure neither stops the others nor changes the answer.
    EXPECT_TRUE(OneTimeProcedure::terminateAll());
    EXPECT_EQ((Names{"t 0 fails", "t 0", "t 50"}), ran);
    EXPECT_TRUE(OneTimeProcedure::terminateAll());
    EXPECT_EQ(3u, ran.size());
}

TEST_F(OneTimeProcedures, DeletedListsNeverRun) {
    make(true, "init", 0);
    make(false, "term", 0);
    OneTimeProcedure::deleteLists();
    EXPECT_TRUE(OneTimeProcedure::initializeAll(100));
    EXPECT_TRUE(OneTimeProcedure::terminateAll());
    EXPECT_TRUE(ran.empty());
}

TEST(OneTimeProceduresFresh, TerminationBeforeAnyStartUpRunsNothingButDeletesTheList) {
    // A fresh process: no start-up may have run in this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process and reports through its exit code. The first
    // terminateAll succeeds without running "term" but drops it, so the start-up and second
    // termination that follow find nothing to run either.
    EXPECT_EXIT(
        {
            static OneTimeProcedure term(false, succeed, "term", 0);
            bool ok = OneTimeProcedure::terminateAll() && ran.empty();
            ok = ok && OneTimeProcedure::initializeAll(0) && OneTimeProcedure::terminateAll();
            std::exit(ok && ran.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
