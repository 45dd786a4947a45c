// Walks over the chains of the intrusive lists, whose elements are their own
// nodes and lead to the following one through getNext.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {
namespace LinkChain {

// The link index steps from head; the caller checks the index.
template <class Link>
Link* at(Link* head, int32 index) {
    Link* link = head;
    for (int32 i = 0; link && i < index; i++) link = link->getNext();
    return link;
}

// The first link from head that passes the test, or null. Its position goes
// to index when one is given (-1 when none passes).
template <class Link, class Test>
Link* find(Link* head, Test test, int32* index = nullptr) {
    int32 position = 0;
    for (Link* link = head; link; link = link->getNext(), position++) {
        if (test(link)) {
            if (index)
                *index = position;
            return link;
        }
    }
    if (index)
        *index = -1;
    return nullptr;
}

// The number of links from head that pass the test.
template <class Link, class Test>
int32 count(Link* head, Test test) {
    int32 passed = 0;
    for (Link* link = head; link; link = link->getNext()) {
        if (test(link))
            passed++;
    }
    return passed;
}

}  // namespace LinkChain
}  // namespace Kestrovan
