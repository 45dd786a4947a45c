// Walks of the template containers for the tests: the elements in the order an
// iterator visits them forwards (next until done) and backwards (last, then
// previous until done).
#pragma once

#include <memory>
#include <vector>

#include "base/tcontainer.h"

namespace KestrovanTest {

template <class T>
std::vector<T> walkForwards(const Kestrovan::TContainer<T>& container) {
    std::vector<T> seen;
    std::unique_ptr<Kestrovan::TIterator<T>> it(container.newIterator());
    while (!it->done()) seen.push_back(*it->next());
    return seen;
}

template <class T>
std::vector<T> walkBackwards(const Kestrovan::TContainer<T>& container) {
    std::vector<T> seen;
    std::unique_ptr<Kestrovan::TIterator<T>> it(container.newIterator());
    it->last();
    while (!it->done()) seen.push_back(*it->previous());
    return seen;
}

}  // namespace KestrovanTest
