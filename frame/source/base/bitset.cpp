/*
 * Keeps a growable set of bits in 32-bit words and, in IDSet, hands out the lowest free number
 * from it. Single-bit changes go through changeBit, which grows the set on demand and leaves the
 * call of bitsChanged to its caller. Counts and searches mask the last word, because setAll fills
 * whole words, beyond bitCount too. When memory runs out, setBitCount and assign leave the set
 * empty.
 */
#include "base/bitset.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Kestrovan {

namespace {

// 40 bits need 2 words, 64 also 2. Adding the remainder separately avoids the overflow that
// rounding up with bits + 31 could cause.
uint32 wordsFor(uint32 bits) {
    return bits / 32 + (bits % 32 != 0 ? 1 : 0);
}

// The bits of word w that lie below bitCount.
uint32 validMask(uint32 w, uint32 bitCount) {
    // For 40 bits, word 0 gives all ones, word 1 gives (1 << 8) - 1 = 0xFF and word 2 gives 0.
    // Full words are answered first because a shift by 32 is undefined.
    uint32 first = w * 32;
    if (bitCount >= first + 32)
        return 0xFFFFFFFF;
    if (bitCount <= first)
        return 0;
    return (uint32(1) << (bitCount - first)) - 1;
}

// Zeroed memory, so words added by growth start clear.
uint32* allocateWords(uint32 count) {
    return static_cast<uint32*>(std::calloc(count, sizeof(uint32)));
}

}  // namespace

//------------------------------------------------------------------------
// BitSet
//------------------------------------------------------------------------

BitSet::BitSet() = default;

BitSet::BitSet(uint32 bitCount) {
    setBitCount(bitCount);
}

BitSet::BitSet(const BitSet& other) {
    assign(other);
}

BitSet::~BitSet() {
    freeWords();
}

void BitSet::freeWords() {
    std::free(words);
    words = nullptr;
    wordCount = 0;
    bitCount = 0;
}

void BitSet::setBitCount(uint32 n) {
    if (n == 0) {
        freeWords();
        return;
    }
    uint32 needed = wordsFor(n);
    // The storage is kept. Going from 40 to 35 bits clears bits 35 to 39 with a bitsChanged call
    // for each, while bitCount still has its old value; growing skips the loop.
    if (needed == wordCount) {
        for (uint32 i = n; i < bitCount; i++) {
            words[i / 32] &= ~(uint32(1) << (i % 32));
            bitsChanged();
        }
        bitCount = n;
        return;
    }
    uint32* newWords = allocateWords(needed);
    if (newWords == nullptr) {
        freeWords();
        return;
    }
    if (words != nullptr)
        std::memcpy(newWords, words, std::min(needed, wordCount) * sizeof(uint32));
    std::free(words);
    words = newWords;
    wordCount = needed;
    bitCount = n;
}

// An index outside the set reads as clear and, unlike in changeBit, does not grow it.
bool BitSet::test(int32 index) const {
    if (index < 0 || static_cast<uint32>(index) >= bitCount)
        return false;
    return (words[index / 32] >> (index % 32)) & 1;
}

bool BitSet::changeBit(int32 index, Change change) {
    if (index < 0)
        return false;
    uint32 i = static_cast<uint32>(index);
    // Every kind of change grows the set, clearing included: clearing bit 50 of a 40-bit set makes
    // it 51 bits long.
    if (i >= bitCount) {
        setBitCount(i + 1);
        if (i >= bitCount)  // no memory for the larger set
            return false;
    }
    uint32 mask = uint32(1) << (i % 32);
    switch (change) {
        case Change::kSet:
            words[i / 32] |= mask;
            break;
        case Change::kClear:
            words[i / 32] &= ~mask;
            break;
        case Change::kToggle:
            words[i / 32] ^= mask;
            break;
    }
    return true;
}

void BitSet::setBit(int32 index) {
    if (changeBit(index, Change::kSet))
        bitsChanged();
}

void BitSet::clearBit(int32 index) {
    if (changeBit(index, Change::kClear))
        bitsChanged();
}

void BitSet::toggleBit(int32 index) {
    if (changeBit(index, Change::kToggle))
        bitsChanged();
}

void BitSet::setAll() {
    for (uint32 w = 0; w < wordCount; w++) words[w] = 0xFFFFFFFF;
    bitsChanged();
}

void BitSet::clearAll() {
    for (uint32 w = 0; w < wordCount; w++) words[w] = 0;
    bitsChanged();
}

bool BitSet::isAllClear() const {
    return firstSet() == kNoBit;
}

// With n = 35, word 0 counts whole and word 1 only in bits 32 to 34. An n beyond the end counts
// the whole set.
uint32 BitSet::countSet(uint32 n) const {
    uint32 limit = n == kAllBits ? bitCount : std::min(n, bitCount);
    uint32 count = 0;
    for (uint32 w = 0; w < wordsFor(limit); w++)
        count += std::popcount(words[w] & validMask(w, limit));
    return count;
}

int32 BitSet::firstSet() const {
    for (uint32 w = 0; w < wordsFor(bitCount); w++) {
        uint32 bits = words[w] & validMask(w, bitCount);
        if (bits != 0)
            return static_cast<int32>(w * 32 + std::countr_zero(bits));
    }
    return kNoBit;
}

int32 BitSet::lastSet() const {
    // The test comes before the decrement, so the unsigned index stops after word 0. If word 1
    // holds 0x18, it has 27 leading zeros and the answer is 32 + 31 - 27 = 36.
    for (uint32 w = wordsFor(bitCount); w-- > 0;) {
        uint32 bits = words[w] & validMask(w, bitCount);
        if (bits != 0)
            return static_cast<int32>(w * 32 + 31 - std::countl_zero(bits));
    }
    return kNoBit;
}

int32 BitSet::firstClear() const {
    if (bitCount == 0)
        return kNoBit;
    for (uint32 w = 0; w < wordsFor(bitCount); w++) {
        // Inverted before masking, so positions past bitCount are not offered as free.
        uint32 clear = ~words[w] & validMask(w, bitCount);
        if (clear != 0)
            return static_cast<int32>(w * 32 + std::countr_zero(clear));
    }
    return kAllSet;
}

BitSet& BitSet::assign(const BitSet& other) {
    if (&other == this)
        return *this;
    // Storage of the same word count is reused; otherwise the old words go first, so a failed
    // allocation loses the former content. bitsChanged is not called.
    if (wordCount != other.wordCount) {
        freeWords();
        if (other.wordCount > 0) {
            words = allocateWords(other.wordCount);
            if (words == nullptr)
                return *this;
            wordCount = other.wordCount;
        }
    }
    bitCount = other.bitCount;
    if (wordCount > 0)
        std::memcpy(words, other.words, wordCount * sizeof(uint32));
    return *this;
}

//------------------------------------------------------------------------
// IDSet
//------------------------------------------------------------------------

IDSet::IDSet(int32 firstID, uint32 bitCount)
    : BitSet(bitCount), firstID(firstID), growStep(bitCount) {}

int32 IDSet::allocateID() {
    int32 index = firstClear();
    // Covers both the empty and the full set. With firstID 100, growStep 8 and 8 bits all set, the
    // index is 8, the set grows to 16 bits and the ID is 108.
    if (index < 0) {
        uint32 count = getBitCount();
        index = static_cast<int32>(count);
        uint32 grown = count + growStep;
        // A growStep of 0, or a sum that wraps, would not enlarge the set, so it then grows by one
        // bit.
        setBitCount(grown > count ? grown : count + 1);
    }
    changeBit(index, Change::kSet);
    bitsChanged();
    // Added as unsigned, since overflow of a signed sum would be undefined.
    return static_cast<int32>(static_cast<uint32>(index) + static_cast<uint32>(firstID));
}

void IDSet::releaseID(int32 id) {
    // Only an ID the set can have handed out is freed: one before its first
    // ID or past its end never was, and is ignored without growing the set
    // (an ID near INT32_MAX would otherwise reserve hundreds of megabytes).
    int64 index = int64(id) - firstID;
    if (index < 0 || index >= int64(getBitCount()))
        return;
    if (changeBit(static_cast<int32>(index), Change::kClear))
        bitsChanged();
}

}  // namespace Kestrovan
