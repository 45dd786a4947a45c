/*
 * Tests a view that stacks one child per slot, from slot 0 through the first empty slot after the
 * last used one, or through the last slot when that is used. SlotTable plays the provider and
 * answers from a string; the tests edit that string, report the changed index through updateSlot
 * or an "Update Slot" message, and read the children back with shown(). The view asks the table
 * again on updates, so the table has to outlive it, and each test drops the view first.
 */
#include "gui/views/uslotsview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"

using namespace Kestrovan;

namespace {

// Slots that are used where the text has a '1'; each view is 10 high and
// named by its slot.
class SlotTable : public ISlotProvider {
public:
    explicit SlotTable(std::string used) : used(std::move(used)) {}
    int32 getSlotCount(int32 context) override {
        contexts.push_back(context);
        return int32(used.size());
    }
    bool isSlotEmpty(int32 index, int32) override { return used[size_t(index)] != '1'; }
    UView* createSlotView(int32 index, int32) override {
        if (index == refused)
            return nullptr;
        return new UView(URect(0, 0, 40, 10), std::to_string(index).c_str());
    }
    std::string used;
    // The index for which createSlotView answers null; -1 matches no slot.
    int32 refused = -1;
    std::vector<int32> contexts;
};

// Joins the first character of each child's title, so tables must stay within ten slots. Each top
// is checked too: the third child must start at 20, which exposes gaps and overlaps.
std::string shown(const UView& view) {
    std::string s;
    for (UView* child = view.getFirstChild(); child; child = view.getChildAfter(child)) {
        s += char(child->getTitle()[0]);
        EXPECT_EQ(child->getFrame().top, 10 * (s.size() - 1));
    }
    return s;
}

TEST(USlotsView, ShowsTheUsedSlotsAndOneEmptySlotAfterThem) {
    struct Case {
        const char* used;
        const char* shown;
    };
    // In "00100000" the last used slot is 2, so the unused slots 0 and 1 still get views and slot
    // 3 is the empty one at the end.
    const Case cases[] = {
        {"11100000", "0123"},     {"00000000", "0"}, {"00100000", "0123"},
        {"00000001", "01234567"}, {"", ""},          {"1", "0"},
    };
    for (const Case& c : cases) {
        SlotTable table(c.used);
        auto* slots = new USlotsView(URect(0, 0, 40, 0), 7, &table);
        EXPECT_EQ(shown(*slots), c.shown) << c.used;
        EXPECT_EQ(table.contexts.front(), 7);
        slots->dropReference();
    }
}

TEST(USlotsView, UpdateSlotAddsAndTrimsTheTrailingSlots) {
    SlotTable table("11100000");
    auto* slots = new USlotsView(URect(0, 0, 40, 0), 0, &table);
    FMessage update("Update Slot");
    table.used[5] = '1';
    update.setInt("Index", 5);
    EXPECT_EQ(slots->handleMessage(update), 1);
    EXPECT_EQ(shown(*slots), "0123456");
    EXPECT_EQ(slots->getHeight(), 70);

    table.used[5] = '0';
    EXPECT_TRUE(slots->updateSlot(5));
    EXPECT_EQ(shown(*slots), "0123");

    // The empty slot after the last used one filled: one more empty slot.
    table.used[3] = '1';
    EXPECT_TRUE(slots->updateSlot(3));
    EXPECT_EQ(shown(*slots), "01234");
    // A slot filled below the last one changes nothing.
    table.used[1] = '1';
    EXPECT_TRUE(slots->updateSlot(1));
    EXPECT_EQ(shown(*slots), "01234");
    // The last slot filled: nothing follows it.
    table.used[7] = '1';
    EXPECT_TRUE(slots->updateSlot(7));
    EXPECT_EQ(shown(*slots), "01234567");
    // Reporting slot 7 alone must trim all the views down to slot 0, though the other slots
    // changed as well.
    table.used = "00000000";
    EXPECT_TRUE(slots->updateSlot(7));
    EXPECT_EQ(shown(*slots), "0");

    EXPECT_FALSE(slots->updateSlot(8));
    EXPECT_FALSE(slots->updateSlot(-1));
    FMessage other("Other");
    EXPECT_EQ(slots->handleMessage(other), 0);
    slots->dropReference();
}

TEST(USlotsView, ASlotWithoutViewIsSkipped) {
    SlotTable table("11000");
    table.refused = 1;
    // Slots 0 to 2 are due, but slot 1 yields no view; slot 2 moves up to top 10, as shown()
    // checks.
    auto* slots = new USlotsView(URect(0, 0, 40, 0), 0, &table);
    EXPECT_EQ(shown(*slots), "02");
    slots->dropReference();
}

}  // namespace
