// CountedLink: an element of the intrusive lists (Link is CmILink or CmIDLink)
// with an int32 value, counted among the CountedObjects alive through the one
// it carries, so that CountedObjectTest checks that every link a list owned
// or shared was released exactly once. Equal and ordered by value; clones
// copy the value.
#pragma once

#include <memory>
#include <vector>

#include "containers/cmcontainer.h"
#include "support/countedobject.h"

namespace KestrovanTest {

template <class Link>
class CountedLink : public Link {
public:
    explicit CountedLink(int32 value = 0) : counted(value) {}

    bool isEqual(const Kestrovan::CmObject* other) const override {
        auto* link = dynamic_cast<const CountedLink*>(other);
        return link && link->value() == value();
    }
    int32 compare(const Kestrovan::CmObject* other) const override {
        auto* link = dynamic_cast<const CountedLink*>(other);
        if (!link)
            return Link::compare(other);
        return value() < link->value() ? -1 : value() > link->value() ? 1 : 0;
    }
    CountedLink* clone() const override { return new CountedLink(value()); }

    int32 value() const { return counted.value; }

private:
    CountedObject counted;
};

// The values of a list of CountedLinks in iteration order, -1 for any other
// element; forward, or backward (last, then previous until done).
template <class Link>
std::vector<int32> linkValuesOf(const Kestrovan::CmContainer& list, bool backward = false) {
    std::vector<int32> values;
    std::unique_ptr<Kestrovan::CmIterator> iterator(list.newIterator());
    if (backward)
        iterator->last();
    while (!iterator->done()) {
        auto* link = dynamic_cast<const CountedLink<Link>*>(backward ? iterator->previous()
                                                                     : iterator->next());
        values.push_back(link ? link->value() : -1);
    }
    return values;
}

}  // namespace KestrovanTest
