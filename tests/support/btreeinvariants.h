// Checks on the shape of a CmBTree for the tests: every invariant of the tree
// (fill of the nodes, order of the items, parent links, leaves at one depth,
// the size), and the tree drawn level by level.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "containers/cmbtree.h"

namespace KestrovanTest {

// Succeeds when the tree keeps every invariant: each node holds at most
// order - 1 items and, below the root, at least (order - 1) / 2; items are
// ascending by compare and slots past the count are null; a leaf has no
// child, an inner node count + 1 children whose parent is that node; all
// leaves are at one depth; the in-order sequence never decreases; the
// iterator walks that sequence forward and backward; the size is the number
// of items; every block of nodes the tree holds has a node in use, but for
// one.
::testing::AssertionResult btreeHolds(const Kestrovan::CmBTree& tree);

// Each level of the tree from the root down, its nodes in order, each node
// its items named by name: {"[4]", "[2] [6]", "[1] [3] [5] [7]"}. By default
// an item is named by the value of a CountedObject.
typedef std::function<std::string(const Kestrovan::CmObject*)> ItemName;
std::vector<std::string> btreeLevels(const Kestrovan::CmBTree& tree, const ItemName& name = {});

}  // namespace KestrovanTest
