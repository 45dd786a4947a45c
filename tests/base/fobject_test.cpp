/*
 * Checks the life, identity and change messages of FObject through small test classes. Probe
 * counts its destructions in an int owned by the test, which can still be read when the object is
 * gone, and counts the changes delivered to it. RecordingHandler stands in as the global update
 * handler and writes down each request. Handler and singletons are state of the whole process, so
 * one test takes its handler out again and another does its work in a child process.
 */
#include "base/fobject.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/iupdatehandler.h"

using namespace Kestrovan;

namespace {

// Counts its destructions; optionally takes and drops a reference inside its
// destructor as destructor work may.
class Probe : public FObject {
public:
    explicit Probe(int* destroyed, bool touchInDestructor = false)
        : destroyed(destroyed), touchInDestructor(touchInDestructor) {}
    ~Probe() override {
        if (touchInDestructor) {
            // The count is -1000 while the destructor runs, so this gives -999 and the drop
            // returns to -1000. It never reaches 0 again, which would start a second destruction.
            countsSeen.push_back(addReference());
            countsSeen.push_back(dropReference());
            countsSeen.push_back(getReferenceCount());
        }
        (*destroyed)++;
    }
    // Counts direct deliveries, so a test can tell them from requests that went to an update
    // handler.
    void changeDelivered() override { delivered++; }

    int* destroyed;
    bool touchInDestructor;
    int delivered = 0;
    // Static so that the values outlive the object whose destructor records them. A test has to
    // clear it before use.
    static std::vector<int32> countsSeen;
};
std::vector<int32> Probe::countsSeen;

class Derived : public Probe {
    // Names FObject as the parent, although the C++ base is Probe, which has no FCLASS of its own.
    // The class name tests therefore step from Derived straight to FObject.
    FCLASS(Derived, FObject)
public:
    using Probe::Probe;
};

}  // namespace

TEST(FObject, LastReleaseDestroysOnce) {
    int destroyed = 0;
    Probe* probe = new Probe(&destroyed);
    EXPECT_EQ(1, probe->getReferenceCount());
    EXPECT_EQ(2, probe->addReference());
    EXPECT_EQ(3, probe->addReference());
    EXPECT_EQ(2, probe->dropReference());
    EXPECT_EQ(1, probe->dropReference());
    EXPECT_EQ(0, destroyed);
    // The object is gone after this call; only the returned 0 and the test's own counter may be
    // used.
    EXPECT_EQ(0, probe->dropReference());
    EXPECT_EQ(1, destroyed);
}

TEST(FObject, ReferenceWorkInsideDestructorDoesNotDestroyAgain) {
    int destroyed = 0;
    Probe::countsSeen.clear();
    (new Probe(&destroyed, true))->dropReference();
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ((std::vector<int32>{-999, -1000, -1000}), Probe::countsSeen);
}

TEST(FObject, ManyThreadsEndWithOneDestruction) {
    int destroyed = 0;
    Probe* probe = new Probe(&destroyed);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++)
        threads.emplace_back([probe] {
            // Each thread pairs every add with a drop, so the 160000 pairs cancel out and only the
            // test's own reference remains. That reference also keeps the count from touching 0
            // while the threads run.
            for (int i = 0; i < 20000; i++) {
                probe->addReference();
                probe->dropReference();
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(1, probe->getReferenceCount());
    probe->dropReference();
    EXPECT_EQ(1, destroyed);
}

TEST(FObject, AnswersItsOwnInterfacesOnly) {
    int destroyed = 0;
    Probe* probe = new Probe(&destroyed);
    for (const FUID* id : {&FUnknown::iid, &IDependent::iid, &FObject::iid}) {
        void* obj = nullptr;
        EXPECT_EQ(kResultOk, probe->getInterface(*id, &obj));
        EXPECT_EQ(static_cast<void*>(probe), obj);
        // A successful query adds a reference for the caller, hence 2, and the drop below gives it
        // back before the next round.
        EXPECT_EQ(2, probe->getReferenceCount());
        probe->dropReference();
    }
    // Starts as a non-null value, so the check for null shows that a failed query clears the
    // pointer.
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(kNoInterface, probe->getInterface(IUpdateHandler::iid, &obj));
    EXPECT_EQ(nullptr, obj);
    EXPECT_EQ(1, probe->getReferenceCount());
    EXPECT_EQ(probe, FObject::unknownToObject(probe));
    probe->dropReference();
    probe->dropReference();
}

TEST(FObject, ClassNameTests) {
    int destroyed = 0;
    FObject* plain = new FObject;
    EXPECT_STREQ("FObject", plain->getClassName());
    EXPECT_TRUE(plain->isOfClass("FObject", false));
    EXPECT_TRUE(plain->isExactClass("FObject"));
    // A null name matches nothing, and the next check shows that upper and lower case count.
    EXPECT_FALSE(plain->isOfClass(nullptr, true));
    EXPECT_FALSE(plain->isOfClass("fobject", true));
    plain->dropReference();

    Derived* derived = new Derived(&destroyed);
    EXPECT_STREQ("Derived", derived->getClassName());
    EXPECT_TRUE(derived->isExactClass("Derived"));
    EXPECT_FALSE(derived->isExactClass("FObject"));
    // The flag decides whether parent classes count: with false only the object's own class name
    // matches, with true FObject does as well.
    EXPECT_FALSE(derived->isOfClass("FObject", false));
    EXPECT_TRUE(derived->isOfClass("FObject", true));
    derived->dropReference();
}

TEST(FObject, WithoutUpdateHandlerChangesAreDeliveredAtOnce) {
    // The test relies on no handler being set. One left behind by another test would receive the
    // changes in place of the probe.
    ASSERT_EQ(nullptr, FObject::getUpdateHandler());
    int destroyed = 0;
    Probe* probe = new Probe(&destroyed);
    probe->signalChange(1);
    EXPECT_EQ(1, probe->delivered);
    // With no handler to queue it, a deferred change arrives during the call, just like a
    // signalled one.
    probe->deferChange(1);
    EXPECT_EQ(2, probe->delivered);
    probe->attachDependent(probe);  // not remembered: nothing to call back
    probe->signalChange(1);
    EXPECT_EQ(3, probe->delivered);
    probe->dropReference();
}

namespace {

// Records what FObject asks of the global update handler.
class RecordingHandler : public IUpdateHandler {
public:
    int32 getInterface(const FUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // The handler lives on the test's stack, so references are not counted and a drop never
    // destroys it.
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
    int32 attachDependent(FUnknown* o, IDependent* d) override { return log("attach", o, d, 0); }
    int32 detachDependent(FUnknown* o, IDependent* d) override { return log("detach", o, d, 0); }
    int32 notifyDependents(FUnknown* o, int32 m) override { return log("notify", o, nullptr, m); }
    int32 queueDeferredChange(FUnknown* o, int32 m) override { return log("queue", o, nullptr, m); }

    // Builds one line per request: its name, then o and d for the pointers that are not null, then
    // the message. Attaching gives "attach o d 0", while a notification with message 7 gives
    // "notify o 7".
    int32 log(const char* what, FUnknown* o, IDependent* d, int32 m) {
        calls.push_back(std::string(what) + (o ? " o" : "") + (d ? " d" : "") + " " +
                        std::to_string(m));
        return 0;
    }
    std::vector<std::string> calls;
};

}  // namespace

TEST(FObject, ChangesGoThroughTheGlobalUpdateHandler) {
    RecordingHandler handler;
    FObject::setUpdateHandler(&handler);
    int destroyed = 0;
    Probe* probe = new Probe(&destroyed);
    probe->signalChange(7);
    probe->deferChange(8);
    probe->attachDependent(probe);
    probe->detachDependent(probe);
    // Taken out before the handler goes out of scope, as the global pointer would otherwise
    // dangle, and before the probe is dropped, so the recorded list is final.
    FObject::setUpdateHandler(nullptr);
    // The handler only records and passes nothing on, so a count of 0 shows that the object did
    // not also deliver the changes itself.
    EXPECT_EQ(0, probe->delivered);
    EXPECT_EQ((std::vector<std::string>{"notify o 7", "queue o 8", "attach o d 0", "detach o d 0"}),
              handler.calls);
    probe->dropReference();
}

// Singletons are registered by the address of their pointer, which lets the release set that
// pointer to null. After the first release both probes are destroyed and both pointers are null.
// The third is registered too late to be kept: the second release leaves its pointer set and the
// count at 2. The child turns the result into exit code 0 or 1, since its variables cannot be seen
// from the parent.
TEST(FObject, SingletonsAreReleasedInOrderAndNotKeptAfterwards) {
    // Runs in a child process: releasing the singletons ends the process's
    // ability to keep any.
    EXPECT_EXIT(
        {
            int destroyed = 0;
            static FObject* first = nullptr;
            static FObject* second = nullptr;
            first = new Probe(&destroyed);
            second = new Probe(&destroyed);
            FObject::registerSingleton(&first);
            FObject::registerSingleton(&second);
            FObject::releaseSingletons();
            bool ok = destroyed == 2 && !first && !second && FObject::isTerminating();
            static FObject* late = new Probe(&destroyed);
            FObject::registerSingleton(&late);
            FObject::releaseSingletons();
            ok = ok && late && destroyed == 2;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The ID stays the same within one process, so a separate program is started twice and its printed
// IDs are compared.
TEST(FObject, OwnInterfaceIDDiffersBetweenRuns) {
    std::string first, second;
    for (std::string* out : {&first, &second}) {
        FILE* pipe = popen(FOBJECT_IID_PRINTER, "r");
        ASSERT_NE(nullptr, pipe);
        // Room for 32 digits, the line feed and the closing zero, so fgets gets the whole line in
        // one call.
        char line[64] = {};
        ASSERT_NE(nullptr, fgets(line, sizeof(line), pipe));
        pclose(pipe);
        *out = line;
    }
    EXPECT_EQ(33u, first.size());  // 32 digits and the line feed
    EXPECT_NE(first, second);
}
