// Scales: positions of cell boundaries with and without tabs, tabs that
// insert and remove cells, the zoom curve of the zoom value, the answers for
// a zoom or a cell size of 0, the zoom edits passed to the owner, and
// copies sharing the zoom value.
#include "gui/values/uscale.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "gui/values/valuetesting.h"

using namespace Kestrovan;
using KestrovanTest::Owned;

namespace {

// Counts the scale's changes (message 1) and notes whether each was a
// zoom change.
struct ScaleListener : CmObject {
    explicit ScaleListener(UScale* scale) : scale(scale) {
        UpdateHandler::instance(true);
        scale->attachDependent(this);
    }
    ~ScaleListener() override { scale->detachDependent(this); }
    void objectUpdated(CmObject*, int32 message) override {
        seen.push_back(message * 10 + ((scale->getFlags() & UScale::kZoomChange) ? 1 : 0));
    }
    UScale* scale;
    std::vector<int32> seen;
};

std::vector<std::pair<int32, int32>> tabsOf(const UScale& scale) {
    std::vector<std::pair<int32, int32>> out;
    for (const UTab& tab : scale.getTabs()) out.emplace_back(tab.index, tab.size);
    return out;
}

TEST(ScaleTest, BoundariesAndCellsWithAndWithoutTabs) {
    Owned<UScale> plain(new UScale(1.0, 0.5, 8.0));
    Owned<UScale> tabbed(new UScale(1.0, 0.5, 8.0));
    tabbed->setTab(3, 50);
    struct Case {
        UScale* scale;
        int32 index, position;
    } boundaries[] = {{plain.get(), 5, 100}, {plain.get(), 0, 0},   {tabbed.get(), 1, 20},
                      {tabbed.get(), 2, 40}, {tabbed.get(), 3, 90}, {tabbed.get(), 4, 110}};
    for (const Case& c : boundaries) {
        int32 position = -1;
        EXPECT_EQ(c.scale->indexToPosition(c.index, position), 1);
        EXPECT_EQ(position, c.position) << c.index;
    }
    struct Back {
        UScale* scale;
        int32 position, index;
        bool inside;
    } cells[] = {{plain.get(), 99, 4, false},
                 {tabbed.get(), 60, 2, true},
                 {tabbed.get(), 95, 3, false},
                 {tabbed.get(), 39, 1, true}};
    for (const Back& c : cells) {
        int32 index = -1;
        EXPECT_EQ(c.scale->positionToIndex(c.position, index), c.inside) << c.position;
        EXPECT_EQ(index, c.index) << c.position;
    }
    // Zoomed sizes: everything times the zoom, positions divided back.
    tabbed->setFlags(UScale::kZoomedSizes);
    tabbed->setZoom(2.0);
    int32 position = 0;
    tabbed->indexToPosition(3, position);
    EXPECT_EQ(position, 180);
    EXPECT_EQ(tabbed->getDefaultSize(), 40);
    EXPECT_EQ(tabbed->getTabSize(0), 100);
    int32 index = 0;
    tabbed->positionToIndex(120, index);
    EXPECT_EQ(index, 2);
}

TEST(ScaleTest, TabsInsertAndRemoveCells) {
    Owned<UScale> scale(new UScale(1.0, 0.5, 8.0));
    ScaleListener listener(scale.get());
    scale->setTab(3, 50);
    scale->setTab(2, 30);
    EXPECT_EQ(tabsOf(*scale.get()), (std::vector<std::pair<int32, int32>>{{2, 30}, {4, 50}}));
    scale->setTab(4, 60);  // an existing tab gets its new size
    scale->setTab(4, 60);  // unchanged: no change signalled
    EXPECT_EQ(listener.seen, (std::vector<int32>{10, 10, 10}));
    scale->removeTab(2);
    EXPECT_EQ(tabsOf(*scale.get()), (std::vector<std::pair<int32, int32>>{{3, 60}}));
    scale->removeTab(7);  // none there: later cells only
    EXPECT_EQ(tabsOf(*scale.get()), (std::vector<std::pair<int32, int32>>{{3, 60}}));
    scale->removeAllTabs();
    EXPECT_EQ(scale->getTabCount(), 0);
    EXPECT_EQ(listener.seen.size(), 4u);  // removing one tab signals nothing
}

TEST(ScaleTest, TheZoomValueFollowsAQuadraticCurve) {
    Owned<UScale> scale(new UScale(1.0, 0.5, 8.9));
    EXPECT_EQ(scale->getMaxZoom(), 8.0);  // the fraction is dropped
    UZoomValue* zoom = scale->getZoomValue();
    zoom->setValue(5000);
    EXPECT_DOUBLE_EQ(scale->getZoom(), 0.5 + 7.5 * 0.25);
    zoom->setZoom(2.375, false);
    EXPECT_EQ(zoom->getValue(), 5000);
    zoom->setZoom(0.5 + 7.5 * 0.5, false);
    EXPECT_EQ(zoom->getValue(), 7071);
    zoom->setZoom(100.0, false);  // clamped
    EXPECT_EQ(scale->getZoom(), 8.0);
    EXPECT_EQ(zoom->getValue(), 10000);
    // A range with min >= max changes nothing; a narrower one clamps.
    scale->setZoomRange(4.0, 4.0);
    EXPECT_EQ(scale->getMinZoom(), 0.5);
    scale->setZoomRange(1.0, 2.0);
    EXPECT_EQ(scale->getZoom(), 2.0);
    EXPECT_EQ(zoom->getValue(), 10000);
}

TEST(ScaleTest, AZoomOrACellSizeOfZeroAnswersZero) {
    Owned<UScale> scale(new UScale(0.0, 0.0, 1.0));
    EXPECT_EQ(scale->getZoom(), 0.0);
    EXPECT_EQ(scale->pixelToValue(50), 0);
    EXPECT_EQ(scale->pixelToValue(50.0), 0);
    EXPECT_EQ(scale->valueToPixel(50), 0);
    scale->setFlags(UScale::kZoomedSizes);
    int32 index = -1;
    scale->positionToIndex(40, index);
    EXPECT_EQ(index, 0);
    scale->setFlags(0);
    scale->setDefaultSize(0);
    index = -1;
    EXPECT_FALSE(scale->positionToIndex(40, index));
    EXPECT_EQ(index, 0);
    scale->setTab(2, 10);
    EXPECT_TRUE(scale->positionToIndex(5, index));
    EXPECT_EQ(index, 1);
}

// Hears the edit gestures the scale passes on.
class EditTarget : public CmObject {
public:
    int32 handleMessage(FMessage& message) override {
        heard.push_back(std::string(message.getID()) +
                        (message.getObject("Scale") == scale ? " scale" : ""));
        return 1;
    }
    std::vector<std::string> heard;
    CmObject* scale = nullptr;
};

TEST(ScaleTest, ZoomEditsReachTheOwnerAndMarkZoomChanges) {
    Owned<UScale> scale(new UScale(1.0, 0.5, 8.0));
    EditTarget target;
    target.scale = scale.get();
    scale->setEditTarget(&target);
    UZoomValue* zoom = scale->getZoomValue();
    FMessage begin("BeginEdit");
    begin.setObject("Value", zoom, FMessage::kBorrow);
    EXPECT_EQ(scale->handleMessage(begin), 1);
    FMessage other("BeginEdit");
    other.setObject("Value", scale.get(), FMessage::kBorrow);
    scale->handleMessage(other);
    EXPECT_EQ(target.heard, (std::vector<std::string>{"BeginEdit scale"}));

    // A user edit of the zoom: dependents hear change 1 while kZoomChange
    // is set, which is gone afterwards.
    ScaleListener listener(scale.get());
    zoom->setValue(100);
    zoom->performed();
    EXPECT_EQ(listener.seen, (std::vector<int32>{11}));
    EXPECT_FALSE(scale->getFlags() & UScale::kZoomChange);
}

TEST(ScaleTest, ACopySharesTheZoomValueAndOutlivesTheOriginal) {
    auto* scale = new UScale(1.0, 0.5, 8.0);
    scale->setTab(2, 30);
    scale->setDefaultSize(12);
    auto* copy = static_cast<UScale*>(scale->clone());
    EXPECT_TRUE(copy->isEqual(scale));
    EXPECT_EQ(copy->getZoomValue(), scale->getZoomValue());
    copy->setTab(5, 1);
    EXPECT_FALSE(copy->isEqual(scale));
    scale->dropReference();
    // The value no longer reports to the scale that went.
    EXPECT_EQ(copy->getZoomValue()->getTarget(), nullptr);
    copy->getZoomValue()->setValueAndPerform(10000);
    EXPECT_EQ(copy->getZoom(), 8.0);
    copy->dropReference();
}

}  // namespace
