// Port comparers: the orderings by which lists of ports are sorted, one
// criterion each. PPortComparer::get answers the comparer of a kind:
// 0 direction (ports that send events first), 1 type (byte-wise), 2 sub-type
// (by the rank table "merged", "virtual", "proxy", "system", "extern",
// "side"). PStdPortSorterComparer asks the three in this order;
// PPortSorterT is the element by which a TOrderedArray sorts ports under such
// a policy.
#pragma once

#include "base/ftypes.h"

class PPort;

class PPortComparer {
public:
    enum Kind : int32 { kDirection = 0, kType = 1, kSubType = 2 };

    virtual ~PPortComparer() = default;

    // Negative when a comes first, 0 when equal, positive when b comes
    // first.
    virtual int32 compare(const PPort* a, const PPort* b) const = 0;

    // The one comparer of the kind, made on first request; null for another
    // kind.
    static const PPortComparer* get(int32 kind);
};

// 0 when both send events or both receive them; else the one that sends
// events comes first.
class PPortDirectionComparer : public PPortComparer {
public:
    int32 compare(const PPort* a, const PPort* b) const override;
};

// 0 when a is of b's type (regardless of case); else the byte-wise order of
// the two type texts, no type counting as the empty text.
class PPortTypeComparer : public PPortComparer {
public:
    int32 compare(const PPort* a, const PPort* b) const override;
};

// 0 when a is of b's sub-type; else the order of the first ranks of the
// two; when the rank table ends before both are found, the byte-wise order
// of the two texts.
class PPortSubTypeComparer : public PPortComparer {
public:
    int32 compare(const PPort* a, const PPort* b) const override;
};

// Direction, then type, then sub-type: the first answer that is not 0.
struct PStdPortSorterComparer {
    static int32 compare(const PPort* a, const PPort* b);
};

// A port in a sorted array, ordered by the policy's compare.
template <class Comparer>
struct PPortSorterT {
    PPortSorterT(PPort* port = nullptr) : port(port) {}

    bool operator<(const PPortSorterT& other) const {
        return Comparer::compare(port, other.port) < 0;
    }
    bool operator==(const PPortSorterT& other) const {
        return Comparer::compare(port, other.port) == 0;
    }

    PPort* port;
};
