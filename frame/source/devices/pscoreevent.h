// The score events: PDirection, a direction of the score (status 0x50), and
// PCrescendo, a dynamic (status 0x60). The MIDI layer only stores and copies
// their values.
#pragma once

#include "devices/pmidievent.h"

class PDirection : public PMidiEvent {
    CMCLASS(PDirection, PMidiEvent)

public:
    // The value goes to userWord4.
    explicit PDirection(int32 value = 0, uint8 data1 = 0, uint8 data2 = 0);
    PDirection(const PDirection& other);
    ~PDirection() override;

    PDirection* clone() const override;
    static Kestrovan::FObject* create();

    int32 getValue() const { return userWord4; }
};

class PCrescendo : public PMidiEvent {
    CMCLASS(PCrescendo, PMidiEvent)

public:
    // Data bytes 0; both times -1.0. The class factory makes (100, 100).
    PCrescendo(int32 first, int32 second);
    PCrescendo(const PCrescendo& other);
    ~PCrescendo() override;

    PCrescendo* clone() const override;
    static Kestrovan::FObject* create();

    int32 getFirst() const { return first; }
    int32 getSecond() const { return second; }
    double getFirstTime() const { return firstTime; }
    void setFirstTime(double time) { firstTime = time; }
    double getSecondTime() const { return secondTime; }
    void setSecondTime(double time) { secondTime = time; }

private:
    double firstTime = -1.0;
    double secondTime = -1.0;
    int32 first;
    int32 second;
};
