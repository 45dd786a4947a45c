// Run-loop timers for the timer face of the GUI core, in place of the
// application library's: while one lives, a timer started through
// UTimerFace sends "Timer" to its target every interval on the main thread
// (a base Timer underneath, so it fires inside whatever loop the test runs).
// The face's previous functions come back when it goes.
#pragma once

#include "base/ftimer.h"
#include "components/fmessage.h"
#include "containers/cmobject.h"
#include "gui/core/utimerface.h"

namespace KestrovanTest {

class RunLoopTimers {
public:
    RunLoopTimers()
        : savedMake(Kestrovan::UTimerFace::make), savedDestroy(Kestrovan::UTimerFace::destroy) {
        Kestrovan::UTimerFace::make = [](Kestrovan::CmObject* target, int32,
                                         int32 interval) -> Kestrovan::CmObject* {
            auto* timer = new FaceTimer(target);
            timer->platform = Kestrovan::Timer::create(timer, uint32(interval));
            return timer;
        };
        Kestrovan::UTimerFace::destroy = [](Kestrovan::CmObject* timer) {
            static_cast<FaceTimer*>(timer)->stop();
            timer->dropReference();
        };
    }
    ~RunLoopTimers() {
        Kestrovan::UTimerFace::make = savedMake;
        Kestrovan::UTimerFace::destroy = savedDestroy;
    }
    RunLoopTimers(const RunLoopTimers&) = delete;
    RunLoopTimers& operator=(const RunLoopTimers&) = delete;

private:
    class FaceTimer : public Kestrovan::CmObject, public Kestrovan::ITimerCallback {
    public:
        explicit FaceTimer(Kestrovan::CmObject* target) : target(target) {}
        ~FaceTimer() override { stop(); }
        void stop() {
            if (Kestrovan::Timer* stopped = platform) {
                platform = nullptr;
                stopped->stop();
                stopped->dropReference();
            }
        }
        void onTimer(Kestrovan::Timer*) override {
            auto* message = new Kestrovan::FMessage("Timer");
            message->setObject("Timer", this, Kestrovan::FMessage::kBorrow);
            target->handleMessage(*message);
            message->dropReference();
        }
        Kestrovan::CmObject* target;
        Kestrovan::Timer* platform = nullptr;
    };

    Kestrovan::UTimerFace::Make savedMake;
    Kestrovan::UTimerFace::Destroy savedDestroy;
};

}  // namespace KestrovanTest
