/*
 * Orders two ports for sorting by direction, then type, then sub-type. PStdPortSorterComparer
 * fetches the comparers through get and stops at the first answer that is not 0, so a later
 * criterion just breaks ties left by the earlier ones. The comparers hold no state and are shared
 * static objects, so callers must not delete them.
 */
#include "devices/pportcomparer.h"

#include <cstring>
#include <iterator>

#include "devices/pport.h"

namespace {

// The index is the rank, so the order of these entries is the sort order.
constexpr const char* kSubTypeRanks[] = {"merged", "virtual", "proxy", "system", "extern", "side"};

// A null text counts as empty because strcmp must not be given null; such a port sorts before one
// with a text.
int32 compareTexts(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "");
}

}  // namespace

const PPortComparer* PPortComparer::get(int32 kind) {
    static const PPortDirectionComparer direction;
    static const PPortTypeComparer type;
    static const PPortSubTypeComparer subType;
    switch (kind) {
        case kDirection:
            return &direction;
        case kType:
            return &type;
        case kSubType:
            return &subType;
        default:
            return nullptr;
    }
}

int32 PPortDirectionComparer::compare(const PPort* a, const PPort* b) const {
    if (a->isOutput() == b->isOutput())
        return 0;
    return a->isOutput() ? -1 : 1;
}

int32 PPortTypeComparer::compare(const PPort* a, const PPort* b) const {
    if (a->isType(b->getType()))
        return 0;
    return compareTexts(a->getType(), b->getType());
}

int32 PPortSubTypeComparer::compare(const PPort* a, const PPort* b) const {
    if (a->isSubType(b->getSubType()))
        return 0;
    int32 rankA = -1;
    int32 rankB = -1;
    for (int32 i = 0; i < static_cast<int32>(std::size(kSubTypeRanks)); i++) {
        if (rankA < 0 && a->isSubType(kSubTypeRanks[i]))
            rankA = i;
        if (rankB < 0 && b->isSubType(kSubTypeRanks[i]))
            rankB = i;
        // Both ranks are needed: "virtual" (1) against "extern" (4) gives -1, while one sub-type
        // outside the table leaves its rank at -1 and the text order below decides.
        if (rankA >= 0 && rankB >= 0)
            return rankA > rankB ? 1 : -1;
    }
    return compareTexts(a->getSubType(), b->getSubType());
}

int32 PStdPortSorterComparer::compare(const PPort* a, const PPort* b) {
    for (int32 kind : {PPortComparer::kDirection, PPortComparer::kType, PPortComparer::kSubType}) {
        if (int32 result = PPortComparer::get(kind)->compare(a, b))
            return result;
    }
    return 0;
}
