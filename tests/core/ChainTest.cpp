// Intrusive chains: order, count and the ignored misuses.
#include <gtest/gtest.h>

#include <vector>

#include "ZQ/Core/Chain.h"

namespace {

struct Node {
    int id;
    ZQ_Chain_Item link{this};
};

std::vector<int> ids(ZQ_Chain& chain) {
    std::vector<int> out;
    chain.forEach<Node>([&](Node* n) { out.push_back(n->id); });
    return out;
}

TEST(Chain, AppendsInOrderAndInsertsBefore) {
    ZQ_Chain chain;
    Node a{1}, b{2}, c{3};
    EXPECT_TRUE(ids(chain).empty());
    chain.insert(&a.link);
    chain.insert(&b.link, nullptr);
    EXPECT_EQ(ids(chain), (std::vector<int>{1, 2}));
    EXPECT_EQ(chain.count, 2);
    // The second argument is the item to go before; leaving it out or passing null appends, so 3
    // put before 2 gives 1, 3, 2.
    chain.insert(&c.link, &b.link);
    EXPECT_EQ(ids(chain), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(chain.count, 3);
    EXPECT_EQ(a.link.chain, &chain);
}

TEST(Chain, ItemInAnotherChainIsLeftAlone) {
    ZQ_Chain first, second;
    Node a{1}, b{2};
    first.insert(&a.link);
    second.insert(&b.link);
    // The item already belongs to first, so this call is ignored instead of moving it, and both
    // counts stay 1.
    second.insert(&a.link);
    EXPECT_EQ(ids(first), (std::vector<int>{1}));
    EXPECT_EQ(ids(second), (std::vector<int>{2}));
    second.remove(&a.link);  // wrong chain
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 1);
    EXPECT_EQ(a.link.chain, &first);
    // A mark of another chain would splice across chains.
    Node c{3};
    // The new item is free but its mark sits in second, so nothing is inserted, not even at the
    // end of first.
    first.insert(&c.link, &b.link);
    EXPECT_EQ(c.link.chain, nullptr);
    EXPECT_EQ(ids(second), (std::vector<int>{2}));
}

TEST(Chain, RemoveThenInsertElsewhere) {
    ZQ_Chain first, second;
    Node a{1}, b{2};
    first.insert(&a.link);
    first.insert(&b.link);
    first.remove(&a.link);
    // Removing clears the item's chain, which is what lets second take it.
    EXPECT_EQ(a.link.chain, nullptr);
    EXPECT_EQ(ids(first), (std::vector<int>{2}));
    second.insert(&a.link);
    EXPECT_EQ(ids(second), (std::vector<int>{1}));
    EXPECT_EQ(first.count + second.count, 2);
}

TEST(Chain, VisitorMayRemoveTheItemItIsGiven) {
    ZQ_Chain chain;
    Node nodes[4] = {{1}, {2}, {3}, {4}};
    for (Node& n : nodes) chain.insert(&n.link);
    // Items 1 and 3 are unlinked in mid-walk; 3 goes only if the walk gets past the removed 1.
    chain.forEach<Node>([&](Node* n) {
        if (n->id % 2) chain.remove(&n->link);
    });
    EXPECT_EQ(ids(chain), (std::vector<int>{2, 4}));
}

}  // namespace
