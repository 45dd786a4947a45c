// What each container instance of the storage layer adds to its template:
// how its elements compare, what its empty element is, how its table grows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "base/tarray.h"
#include "base/torderedarray.h"
#include "containers/ffiletype.h"
#include "storage/farchivemanager.h"
#include "storage/fnewarchive.h"
#include "storage/fsimplearchive.h"

using namespace Kestrovan;

namespace {

// One container instance with its checks. The name appears in failure messages, and std::function
// lets lambdas with and without captures share one table.
struct Instance {
    const char* name;
    std::function<void()> check;
};

// at() answers an index outside the array with a pointer to an empty element, not with null, so
// the result can be dereferenced. The two indexes tried are the nearest ones outside: -1 and the
// count itself.
template <class T>
void expectEmptyOutside(TArray<T>& array, const T& empty) {
    EXPECT_EQ(empty, *array.at(-1));
    EXPECT_EQ(empty, *array.at(array.getCount()));
}

// This function and detectOther do the same but have different addresses, and the address is all
// that the detector array compares.
FFileType* detectNothing(unsigned char*, long) {
    return nullptr;
}
FFileType* detectOther(unsigned char*, long) {
    return nullptr;
}

}  // namespace

TEST(TemplateInstances, ElementsCompareAndEmptyAsTheirInstanceSays) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Instance instances[] = {
        {"TArray<double> of the float lists: a NaN equals nothing, -0.0 equals 0.0",
         [nan] {
             TArray<double> list(0, 10);
             list.add(0.0);
             list.add(nan);
             EXPECT_EQ(-1, list.indexOf(nan));
             EXPECT_FALSE(list.contains(nan));
             EXPECT_EQ(0, list.countEqual(nan));
             // A NaN does not even equal itself, so one that is stored cannot be found or removed
             // by value.
             EXPECT_FALSE(list.remove(nan));
             EXPECT_EQ(0, list.indexOf(-0.0));
             expectEmptyOutside(list, 0.0);
         }},
        {"TArray<int64> of the integer lists: all 64 bits count",
         [] {
             TArray<int64> list(0, 10);
             list.add(0);
             // This is 2 to the power of 32, whose low 32 bits are all zero. A comparison cut to
             // 32 bits would take it for the 0 at index 0, and would count two zeros below.
             list.add(4294967296LL);
             EXPECT_EQ(1, list.indexOf(4294967296LL));
             EXPECT_EQ(1, list.countEqual(0));
             expectEmptyOutside(list, int64(0));
         }},
        {"TArray<const char16*> of the text lists: pointers, never texts",
         [] {
             // Two separate arrays guarantee two addresses for the same text; equal string
             // literals might be merged into one by the compiler.
             char16 first[] = u"same";
             char16 second[] = u"same";
             TArray<const char16*> list(0, 10);
             list.add(first);
             EXPECT_FALSE(list.contains(second));
             EXPECT_FALSE(list.remove(second));
             EXPECT_TRUE(list.remove(first));
             expectEmptyOutside(list, static_cast<const char16*>(nullptr));
         }},
        {"TArray<FFileType*> and the detector array: the same pointer or function",
         [] {
             FFileType a, b;
             TArray<FFileType*> types(0, 10);
             types.add(&a);
             EXPECT_EQ(0, types.indexOf(&a));
             EXPECT_EQ(-1, types.indexOf(&b));
             expectEmptyOutside(types, static_cast<FFileType*>(nullptr));
             typedef FFileType* (*Detector)(unsigned char*, long);
             TArray<Detector> detectors(0, 10);
             detectors.add(&detectNothing);
             EXPECT_FALSE(detectors.contains(&detectOther));
             expectEmptyOutside(detectors, static_cast<Detector>(nullptr));
         }},
        {"arrays made with capacity 0 and delta 10 grow ten at a time",
         [] {
             TArray<int64> list(0, 10);
             int32 capacities[31];
             for (int32 i = 0; i < 31; ++i) {
                 list.add(i);
                 // Records the capacity after every add. The first add takes it from 0 to 10, and
                 // the 11th, 21st and 31st, at indexes 10, 20 and 30, each find the array full and
                 // add ten more.
                 capacities[i] = list.getSize();
             }
             EXPECT_EQ(10, capacities[0]);
             EXPECT_EQ(20, capacities[10]);
             EXPECT_EQ(30, capacities[20]);
             EXPECT_EQ(40, capacities[30]);
         }},
        {"TOrderedArray<FLoadedCmObject>: the position alone decides; scan up to 3, "
         "bisection beyond; a new equal position goes after its run",
         [] {
             TOrderedArray<FLoadedCmObject> objects(4096, 4096);
             // The kept value serves as a label here: it tells entries with equal positions apart
             // without taking part in the comparison.
             auto loaded = [](int32 position, int32 kept) {
                 FLoadedCmObject entry;
                 entry.position = position;
                 entry.kept = kept;
                 return entry;
             };
             // After these three adds the order is 10 (kept 2), 10 (kept 3), 30 (kept 1). The
             // array sorts on insertion, and the second 10 goes behind the first.
             objects.add(loaded(30, 1));
             objects.add(loaded(10, 2));
             objects.add(loaded(10, 3));
             EXPECT_EQ(0, objects.indexOf(loaded(10, 0)));
             EXPECT_EQ(3, objects.at(1)->kept);  // the later 10 after the first
             objects.add(loaded(20, 4));
             // The order is now 10 (2), 10 (3), 10 (5), 20 (4), 30 (1). With five entries the
             // search no longer scans, yet it must still answer the first entry of the run of
             // tens, index 0. Position 15 falls between 10 and 20 and is not found.
             objects.add(loaded(10, 5));
             ASSERT_EQ(5, objects.getCount());
             EXPECT_EQ(0, objects.indexOf(loaded(10, 9)));
             EXPECT_EQ(5, objects.at(2)->kept);
             EXPECT_EQ(3, objects.indexOf(loaded(20, 0)));
             EXPECT_EQ(-1, objects.indexOf(loaded(15, 0)));
             EXPECT_EQ(4096, objects.getSize());
         }},
        {"TOrderedArray<FLoadedCmObject> grows by 4096: 8192 with the 4097th entry",
         [] {
             TOrderedArray<FLoadedCmObject> objects(4096, 4096);
             FLoadedCmObject entry;
             for (int32 i = 0; i < 4097; ++i) {
                 entry.position = i * 4;
                 objects.add(entry);
             }
             EXPECT_EQ(8192, objects.getSize());
             // The last entry added has position 16384 and sits at index 4096, so the lookup also
             // proves that the entries survived the growth of the table.
             entry.position = 4096 * 4;
             EXPECT_EQ(4096, objects.indexOf(entry));
         }},
        {"TOrderedArray<FLoadedFClass>: an unregistered class is found by its position",
         [] {
             TOrderedArray<FLoadedFClass> classes(100, 100);
             FLoadedFClass unknown;
             unknown.position = 12;
             unknown.version = -1;
             classes.add(unknown);
             // Only the position is filled in, because nothing else is needed to find the entry.
             // What find() returns is the stored entry, not the probe.
             FLoadedFClass probe;
             probe.position = 12;
             FLoadedFClass* found = classes.find(probe);
             ASSERT_NE(nullptr, found);
             EXPECT_EQ(nullptr, found->metaClass);
             EXPECT_EQ(-1, found->version);
             EXPECT_EQ(100, classes.getSize());
         }},
        {"TArray<FLoaded> of the simple archive: the pointer alone decides; a number "
         "beyond the table gives the empty entry {0, null}; 4096 entries at a time",
         [] {
             const int32 step = FSimpleArchive::kLoadedTableStep;
             TArray<FLoaded> table(step, step);
             EXPECT_EQ(4096, table.getSize());
             // A default entry with a null pointer takes index 0, so searching for a null pointer
             // finds index 0 whatever number is asked for.
             table.add(FLoaded());
             int object = 0;
             table.add({7, &object, false});
             // Number and class flag both differ from the stored entry, and the equal pointer is
             // still enough for a match.
             EXPECT_EQ(1, table.indexOf({0, &object, true}));
             EXPECT_EQ(0, table.indexOf({5, nullptr, true}));
             const FLoaded beyond = *table.at(0x7FFFFFFF);
             EXPECT_EQ(nullptr, beyond.pointer);
             EXPECT_EQ(0, beyond.number);
             EXPECT_FALSE(beyond.isClass);
             EXPECT_EQ(nullptr, table.at(-1)->pointer);
             // Two entries are already there, and this loop brings the count to 4097, one more
             // than the first 4096 places hold, which forces the second step. The same pointer is
             // added each time, since the table accepts duplicates.
             for (int32 i = 2; i < 4097; ++i) table.add({0, &object, false});
             EXPECT_EQ(8192, table.getSize());
         }},
        {"THashDictionary<const void*, int32> of the archive writer: the address shifted "
         "right by 4 picks the bucket, the same address is the same item",
         [] {
             typedef FNewArchive::WrittenItems Table;
             Table written(FNewArchive::kWrittenBuckets, &FNewArchive::hashAddress);
             EXPECT_EQ(1000, written.getSize());
             // These addresses are used as numbers only and are never dereferenced.
             const void* low = reinterpret_cast<const void*>(uintptr_t(0x10));
             // 1000 * 16 + 0x1F is 16031. Shifted right by 4 it is 1001, and modulo 1000 that is
             // bucket 1, the same bucket as 0x10 shifted to 1. The two keys collide without being
             // equal.
             const void* high = reinterpret_cast<const void*>(uintptr_t(1000 * 16 + 0x1F));
             EXPECT_EQ(1, FNewArchive::hashAddress(Table::Association(low), 1000));
             EXPECT_EQ(1, FNewArchive::hashAddress(Table::Association(high), 1000));
             // A table size of 0 must give bucket 0, where a plain modulo would divide by zero.
             EXPECT_EQ(0, FNewArchive::hashAddress(Table::Association(low), 0));
             ASSERT_TRUE(written.addEntry(low, 40));
             ASSERT_TRUE(written.addEntry(high, 80));  // the same bucket, another item
             // An address that is already present is refused and keeps its first value, so 40 is
             // still found below.
             EXPECT_FALSE(written.addEntry(low, 120));
             EXPECT_EQ(40, written.find(Table::Association(low))->value);
             EXPECT_EQ(80, written.find(Table::Association(high))->value);
             // The address of the table itself was never added. A failed lookup still returns an
             // entry, with value 0, so the caller can read the value without a null check.
             EXPECT_EQ(0, written.find(Table::Association(&written))->value);
         }},
        {"THashDictionary<FString, ArchiveEntry*> of the archive manager: keys hashed as "
         "16-bit text, copied on add and compared whole and case-sensitive; an absent key "
         "finds a null entry",
         [] {
             typedef FArchiveManager::EntryTable Table;
             Table entries(FArchiveManager::kEntryBuckets, &FArchiveManager::hashKey);
             EXPECT_EQ(10, entries.getSize());
             // ('A' * 64 + 'b') mod 10, in both widths; the empty key in bucket 0.
             EXPECT_EQ((65 * 64 + 98) % 10,
                       FArchiveManager::hashKey(Table::Association(FString(u"Ab")), 10));
             // 65 * 64 + 98 is 4258, which is bucket 8. The 8-bit text has to land in the same
             // bucket as the 16-bit one, or a key of one width could not find an entry stored
             // under the other.
             EXPECT_EQ((65 * 64 + 98) % 10,
                       FArchiveManager::hashKey(Table::Association(FString("Ab")), 10));
             EXPECT_EQ(0, FArchiveManager::hashKey(Table::Association(FString(u"")), 10));
             // Made-up pointers that are only compared. The table stores them as plain values and
             // does not release them when entries go.
             auto* first = reinterpret_cast<ArchiveEntry*>(0x10);
             auto* second = reinterpret_cast<ArchiveEntry*>(0x20);
             const char16* const id = u"0123456789ABCDEF0123456789ABCDEF";
             FString key(id);
             ASSERT_TRUE(entries.addEntry(key, first));
             key.makeLower();  // the table keeps its own copy
             EXPECT_EQ(first, entries.find(Table::Association(FString(id)))->value);
             // The local key is lower case by now while the stored one is still upper case, so it
             // finds only the null entry. Its own add further down therefore succeeds as a second,
             // separate entry.
             EXPECT_EQ(nullptr, entries.find(Table::Association(key))->value);
             // This is the first half of the stored key, so a comparison that stopped at the
             // shorter length would wrongly match.
             EXPECT_FALSE(entries.containsKey(FString(u"0123456789ABCDEF")));
             EXPECT_FALSE(entries.addEntry(FString(id), second));
             ASSERT_TRUE(entries.addEntry(key, second));
             EXPECT_EQ(second, entries.find(Table::Association(key))->value);
             EXPECT_TRUE(entries.removeKey(FString(id)));
             // The upper-case entry is already gone, so a second removal reports false, and only
             // the lower-case entry remains in the count.
             EXPECT_FALSE(entries.removeKey(FString(id)));
             EXPECT_EQ(1, entries.getCount());
             Table copy(entries);  // the copy's keys are its own as well
             // Emptying the original must not reach into the copy, which still finds its entry
             // afterwards.
             entries.removeAll();
             EXPECT_EQ(second, copy.find(Table::Association(key))->value);
         }},
    };
    for (const Instance& instance : instances) {
        SCOPED_TRACE(instance.name);
        // A failed ASSERT leaves only the lambda it stands in, so the remaining instances are
        // still checked.
        instance.check();
    }
}
