// BitSet: a growable set of bits numbered from 0, kept in 32-bit words.
// IDSet: hands out small unique integer IDs from a BitSet and takes them back.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

class BitSet {
public:
    // Answer of firstSet, lastSet and firstClear when no bit qualifies.
    static constexpr int32 kNoBit = -2;
    // Answer of firstClear when every bit is set.
    static constexpr int32 kAllSet = -1;
    // countSet over all bits.
    static constexpr uint32 kAllBits = 0xFFFFFFFF;

    BitSet();
    // A set of bitCount clear bits.
    explicit BitSet(uint32 bitCount);
    BitSet(const BitSet& other);
    BitSet& operator=(const BitSet& other) { return assign(other); }
    virtual ~BitSet();

    // Called after every change of bits; does nothing here.
    virtual void bitsChanged() {}

    // Grows or shrinks the set. Growing within the allocated words keeps what
    // the words hold above the old count (bits that setAll set there stay
    // set); new words are clear. Shrinking within the words clears the dropped
    // bits one by one. When memory for the words cannot be had the set becomes
    // empty.
    void setBitCount(uint32 n);
    uint32 getBitCount() const { return bitCount; }
    uint32 getWordCount() const { return wordCount; }
    const uint32* getWords() const { return words; }

    // False for a negative index or one at or above the bit count.
    bool test(int32 index) const;
    // An index at or above the bit count first grows the set to index + 1 bits.
    // A negative index, or one the set cannot grow to, is ignored.
    void setBit(int32 index);
    void clearBit(int32 index);
    void toggleBit(int32 index);
    // Every bit of every word, including those above the bit count.
    void setAll();
    void clearAll();

    bool isAllClear() const;
    // The set bits among indices 0 to n - 1; kAllBits counts all bits.
    uint32 countSet(uint32 n) const;
    // The lowest / highest set index below the bit count, or kNoBit.
    int32 firstSet() const;
    int32 lastSet() const;
    // The lowest clear index below the bit count; kAllSet when every bit is
    // set, kNoBit for a set without bits.
    int32 firstClear() const;

    BitSet& assign(const BitSet& other);

protected:
    enum class Change { kSet, kClear, kToggle };
    // Grows the set to hold the index when needed and changes the bit, without
    // telling bitsChanged. False (nothing changed) for an index the set does
    // not reach.
    bool changeBit(int32 index, Change change);

private:
    void freeWords();

    uint32 bitCount = 0;
    uint32 wordCount = 0;
    uint32* words = nullptr;
};

class IDSet : public BitSet {
public:
    // bitCount clear bits; when every bit is taken the set grows by as many.
    IDSet(int32 firstID, uint32 bitCount);

    // The lowest free ID; the set grows when all are taken.
    int32 allocateID();
    // Frees the ID. An ID outside the set is ignored.
    void releaseID(int32 id);

    int32 getFirstID() const { return firstID; }

private:
    int32 firstID;
    uint32 growStep;
};

// The ID set of the Carbon menus (menu IDs from 10, growing by 256).
using FIDSet = IDSet;

}  // namespace Kestrovan
