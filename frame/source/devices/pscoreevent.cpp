/*
 * Builds and copies two kinds of score event on top of PMidiEvent. Each kind has a static create
 * for its MetaClass and a clone that goes through the copy constructor, so whatever the copy
 * constructor leaves out is missing from clones too.
 */
#include "devices/pscoreevent.h"

using namespace Kestrovan;

MetaClass PDirection::metaClass("PDirection", &PDirection::create, nullptr, &PMidiEvent::metaClass);
MetaClass PCrescendo::metaClass("PCrescendo", &PCrescendo::create, nullptr, &PMidiEvent::metaClass);

// --- PDirection -----------------------------------------------------------------

PDirection::PDirection(int32 value, uint8 data1, uint8 data2)
    : PMidiEvent(kScoreDirection, data1, data2) {
    userWord4 = value;
}

PDirection::PDirection(const PDirection& other) : PMidiEvent(other) {}

PDirection::~PDirection() = default;

PDirection* PDirection::clone() const {
    return new PDirection(*this);
}

FObject* PDirection::create() {
    return new PDirection;
}

// --- PCrescendo -----------------------------------------------------------------

PCrescendo::PCrescendo(int32 first, int32 second)
    : PMidiEvent(kScoreDynamic, 0, 0), first(first), second(second) {}

// Both times are copied along with the two numbers. A field added to the class needs an entry
// here, or clones would lose its value.
PCrescendo::PCrescendo(const PCrescendo& other)
    : PMidiEvent(other),
      firstTime(other.firstTime),
      secondTime(other.secondTime),
      first(other.first),
      second(other.second) {}

PCrescendo::~PCrescendo() = default;

PCrescendo* PCrescendo::clone() const {
    return new PCrescendo(*this);
}

FObject* PCrescendo::create() {
    return new PCrescendo(100, 100);
}
