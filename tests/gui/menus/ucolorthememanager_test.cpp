/*
 * Checks the colour theme manager through its process-wide instance: themes and their items,
 * notification of dependents, copies of the manager, presets and bitmaps tinted by a theme group.
 * That instance outlives a test, so the fixture swaps in a private defaults pool and removes the
 * themes it names both before and after the body. Recorders append to a log owned by the test,
 * which makes the log's order the order of notification. The fixture cleans up themes only; a test
 * must take away its own recorders and bitmaps before they go out of scope.
 */
#include "gui/menus/ucolorthememanager.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "components/fmessage.h"
#include "containers/fattributes.h"
#include "gui/graphics/ucolorthemebitmap.h"
#include "gui/graphics/udibitmap.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenuitem.h"
#include "storage/fdefaults.h"
#include "support/fontconfigleaks.h"

using namespace Kestrovan;

namespace {

using Pixel = std::array<uint8, 4>;  // alpha, red, green, blue

// A fresh manager state for each test: no themes, the in-memory defaults.
struct ColorThemeTest : ::testing::Test {
    void SetUp() override {
        previousPool = FDefaultPool::instance();
        // The pool is swapped before the manager is touched, so theme state written during a test
        // lands in the fixture's pool and not in the one used by the process.
        FDefaultPool::setInstance(&pool);
        manager = UColorThemeManager::instance();
        manager->removeTheme(UColorThemeManager::kDefaultTheme);
    }
    void TearDown() override {
        // Some tests never make A or B, so removeTheme has to accept a name it does not know.
        for (const char* name : {"A", "B", UColorThemeManager::kDefaultTheme})
            manager->removeTheme(name);
        // The pool is a member and dies with the fixture; restoring the earlier pointer keeps the
        // global from dangling.
        FDefaultPool::setInstance(previousPool);
    }
    FDefaultPool pool;
    FDefaultPool* previousPool = nullptr;
    UColorThemeManager* manager = nullptr;
};

// Several recorders share one log by reference, so the log must outlive them. The theme argument
// is dropped; the item is kept because a null one means that no single item was named.
struct Recorder : IColorThemeDependent {
    Recorder(std::vector<std::pair<Recorder*, UColorThemeItem*>>& log) : log(log) {}
    void colorThemeChanged(UColorTheme*, UColorThemeItem* item) override {
        log.push_back({this, item});
    }
    std::vector<std::pair<Recorder*, UColorThemeItem*>>& log;
};

// Copies the four bytes in memory order from row 0, so the result compares directly with an
// alpha-first Pixel. The column h must lie inside the row.
Pixel pixelAt(UBitmap& bitmap, int32 h) {
    Pixel p;
    std::memcpy(p.data(), bitmap.getRow(0) + h * 4, 4);
    return p;
}


}  // namespace

TEST_F(ColorThemeTest, ItemsClampTheirComponentsAndLoadOnlyWhatTheyAreGiven) {
    UColorThemeItem item("x");
    item.setComponents(1.5f, -0.2f, 0.5f);
    UColor colour = item.getColor();
    // 1.5 clamps to 1 and gives FF, -0.2 clamps to 0, and 0.5 * 255 = 127.5 is cut to 127, which
    // is 7F, not rounded up.
    EXPECT_EQ(colour.getRGB(), 0xFF007Fu);

    UColorTheme theme("T");
    // With false the lookup must not create anything, which the count of zero confirms; with true
    // it creates once and then answers the same object. Names differ by case.
    EXPECT_EQ(theme.getItem("x", false), nullptr);
    EXPECT_EQ(theme.getItems().size(), 0);
    UColorThemeItem* made = theme.getItem("x", true);
    EXPECT_EQ(theme.getItem("x", true), made);
    EXPECT_NE(theme.getItem("X", true), made);
    EXPECT_EQ(theme.getColor("x").getRGB(), 0u);

    FAttributes* tree = FAttributes::newTree();
    FAttributes* noId = FAttributes::newTree();
    noId->setString8("id", "", true);
    noId->setFloat("red", 0.5);
    tree->appendSubAttributes("Items", noId);
    FAttributes* redOnly = FAttributes::newTree();
    redOnly->setString8("id", "fresh", true);
    redOnly->setFloat("red", 1.0);
    tree->appendSubAttributes("Items", redOnly);
    UColorTheme loaded("L");
    loaded.loadAttributes(*tree);
    ASSERT_EQ(loaded.getItems().size(), 1);
    // Only red was stored, so green and blue have to come out as 0.
    EXPECT_EQ(loaded.getColor("fresh").getRGB(), 0xFF0000u);
    tree->dropReference();
}

TEST_F(ColorThemeTest, TheDefaultThemeIsMadeOnceAndStatesTravelThroughTheDefaults) {
    UColorTheme* current = manager->getCurrentTheme();
    EXPECT_STREQ(current->getName().chars8(), "UColorTheme");
    EXPECT_EQ(manager->getCurrentTheme(), current);
    manager->setTheme("");
    EXPECT_EQ(manager->getCurrentTheme(), current);

    manager->setTheme("A");
    manager->getCurrentTheme()->getItem("scheme.buttonface", true)->setComponents(0, 1, 0);
    manager->setTheme("B");
    // Once B has become current, the state of A must be in the pool, as an object in a group named
    // after the theme.
    FDefaults* stored = pool.getGroup("UColorTheme\\A", 0, false);
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored->getObject("State", nullptr), nullptr);
    // A fresh theme A picks its state up again.
    manager->removeTheme("A");
    manager->setTheme("A");
    // An item nobody has coloured answers black, so this green can only have come from the stored
    // state.
    EXPECT_EQ(manager->getCurrentTheme()->getColor("scheme.buttonface").getRGB(), 0x00FF00u);
}

TEST_F(ColorThemeTest, DependentsAreToldInTheOrderOfTheirOrderNumbers) {
    std::vector<std::pair<Recorder*, UColorThemeItem*>> log;
    Recorder a(log), b(log), c(log), d(log);
    // An order not below the last one's is appended, and that check has to win over the one
    // against the first, or three equal orders of 0 would come out reversed. In the second case c
    // has 0, below the last 5 and equal to the first 0, so it goes to the head. In the third, d
    // with 3 lands before b with 5.
    struct Case {
        const char* what;
        std::vector<std::pair<Recorder*, int16>> added;
        std::vector<Recorder*> told;
    } cases[] = {
        {"equal orders keep their registration", {{&a, 0}, {&b, 0}, {&c, 0}}, {&a, &b, &c}},
        {"one as early as the first goes to the head", {{&a, 0}, {&b, 5}, {&c, 0}}, {&c, &a, &b}},
        {"one between goes before the first later one",
         {{&a, 0}, {&b, 5}, {&c, 5}, {&d, 3}},
         {&a, &d, &b, &c}},
        {"one as late as the last is appended", {{&a, 1}, {&b, 5}, {&c, 5}}, {&a, &b, &c}},
    };
    for (const Case& each : cases) {
        for (auto [recorder, order] : each.added) manager->addDependent(recorder, order);
        log.clear();
        manager->applyTheme(nullptr, nullptr);
        std::vector<Recorder*> told;
        for (auto& [recorder, item] : log) {
            told.push_back(recorder);
            EXPECT_EQ(item, nullptr) << each.what;
        }
        EXPECT_EQ(told, each.told) << each.what;
        // The recorders are reused by the next case, so a registration left behind would show up
        // in its log.
        for (auto [recorder, order] : each.added) manager->removeDependent(recorder);
    }

    for (Recorder* r : {&a, &b, &c}) manager->addDependent(r, 0);
    manager->removeDependent(&b);
    log.clear();
    manager->applyTheme(nullptr, nullptr);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].first, &c);
    for (Recorder* r : {&a, &c}) manager->removeDependent(r);
}

TEST_F(ColorThemeTest, ACopySharesThemesDependentsAndTheCurrentThemeWithItsOwnReferences) {
    std::vector<std::pair<Recorder*, UColorThemeItem*>> log;
    Recorder a(log);
    manager->addDependent(&a, 0);
    UColorTheme* other = manager->getTheme("A", true);
    UColorTheme* current = manager->getCurrentTheme();
    // Taken before the copy is made, so the later checks measure only what the copy adds and gives
    // back.
    const int32 held = current->getReferenceCount();

    CmObject* copied = static_cast<CmObject*>(manager)->clone();
    ASSERT_NE(copied, nullptr);
    ASSERT_STREQ(copied->getClassName(), "UColorThemeManager");
    auto* copy = static_cast<UColorThemeManager*>(copied);
    EXPECT_EQ(copy->getTheme("A", false), other);
    EXPECT_EQ(copy->getCurrentTheme(), current);
    EXPECT_EQ(current->getReferenceCount(), held + 1);
    copy->applyTheme(nullptr, nullptr);
    // The recorder was registered with the original alone, and the copy still reaches it, exactly
    // once.
    EXPECT_EQ(log.size(), 1u);

    // Each releases its own reference: the themes outlive the copy.
    copied->dropReference();
    EXPECT_EQ(current->getReferenceCount(), held);
    EXPECT_EQ(manager->getTheme("A", false), other);
    manager->removeDependent(&a);
}

// A dependent registers with the manager of the process; when it goes it
// leaves that manager, and every copy with it: a copy that tells the
// dependents later tells only those still there, whichever copy went
// first.
TEST_F(ColorThemeTest, ADependentThatGoesLeavesEveryCopy) {
    std::vector<std::pair<Recorder*, UColorThemeItem*>> log;
    Recorder stays(log);
    manager->addDependent(&stays, 0);
    auto* picture = new UDIBitmap(Point{1, 1}, 32);
    // The bitmap registers itself as a dependent when constructed, so the count below includes it.
    auto* bitmap = new UColorThemeBitmap(picture, "knobs");
    auto* leaving = new Recorder(log);
    manager->addDependent(leaving, 0);
    const int32 registered = manager->getDependentCount();

    auto copyOf = [](UColorThemeManager* from) {
        return static_cast<UColorThemeManager*>(static_cast<CmObject*>(from)->clone());
    };
    UColorThemeManager* first = copyOf(manager);
    // A copy of a copy, to show that it carries the same dependents as one taken from the manager
    // directly.
    UColorThemeManager* ofTheFirst = copyOf(first);
    UColorThemeManager* last = copyOf(manager);
    ASSERT_EQ(ofTheFirst->getDependentCount(), registered);
    // One copy goes while the dependents are all there.
    ofTheFirst->dropReference();
    // The theme bitmap goes as its last reference does, the recorder as
    // its owner deletes it; the first copy goes after them.
    bitmap->dropReference();
    // Recorder has no destructor that unregisters it, so it must be removed before the delete, or
    // the managers would keep a dangling pointer.
    manager->removeDependent(leaving);
    delete leaving;
    first->dropReference();

    // Two have gone, the bitmap and the recorder, though neither was taken from this copy
    // directly.
    EXPECT_EQ(last->getDependentCount(), registered - 2);
    log.clear();
    last->applyTheme(nullptr, nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first, &stays);
    last->dropReference();

    // A copy going first leaves the manager of the process as it was.
    EXPECT_EQ(manager->getDependentCount(), registered - 2);
    manager->removeDependent(&stays);
    picture->dropReference();
}

// The menu's editor entry opening the editor is tested with the editor
// (gui/app).
TEST_F(ColorThemeTest, OtherMessagesAreNotTheManagersAndPresetsRestoreOnlyThemes) {
    FMessage other("Other");
    EXPECT_EQ(manager->handleMessage(other), 0);

    UColorTheme* theme = manager->getCurrentTheme();
    theme->getItem("g", true)->setComponents(0, 0, 1);
    EXPECT_EQ(manager->createPreset(manager), nullptr);
    FAttributes* preset = manager->createPreset(theme);
    ASSERT_NE(preset, nullptr);
    // Turning the item red first makes a restore visible: blue can then come only from the preset.
    theme->getItem("g", false)->setComponents(1, 0, 0);
    // Restoring to an object that is not a theme answers true yet changes nothing, so the result
    // does not tell whether a preset was applied.
    EXPECT_TRUE(manager->restorePreset(manager, preset));
    EXPECT_EQ(theme->getColor("g").getRGB(), 0xFF0000u);
    EXPECT_TRUE(manager->restorePreset(theme, preset));
    EXPECT_EQ(theme->getColor("g").getRGB(), 0x0000FFu);
    preset->dropReference();
}

TEST(ColorThemePresets, ThemeNamesBecomeOneLegalFileName) {
    EXPECT_STREQ(UColorThemeManager::presetListName(String("UColorTheme")).chars8(),
                 "UColorThemeColorTheme");
    // The first dot, both slashes, the star and the question mark turn into underscores, one for
    // one; the second dot stays. The eight characters become eight, followed by the suffix.
    EXPECT_STREQ(UColorThemeManager::presetListName(String("../a/b*?")).chars8(),
                 "_._a_b__ColorTheme");
}

TEST_F(ColorThemeTest, ThemeBitmapsKeepAlphaAndBrightnessAndFollowTheirGroup) {
    auto* picture = new UDIBitmap(Point{2, 1}, 32);
    // White takes on the item's full colour, while black stays black under any tint; the differing
    // alphas show that alpha is carried over.
    const Pixel white{128, 255, 255, 255}, black{255, 0, 0, 0};
    std::memcpy(picture->getRow(0), white.data(), 4);
    std::memcpy(picture->getRow(0) + 4, black.data(), 4);
    auto* bitmap = new UColorThemeBitmap(picture, "knobs");
    // A group the theme did not know is added, black.
    UColorThemeItem* item = manager->getCurrentTheme()->getItem("knobs", false);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(pixelAt(*bitmap->getSource(), 0), (Pixel{128, 0, 0, 0}));

    item->setComponents(1.0f, 0.5f, 0.0f);
    CGImageRelease(bitmap->getSource()->getCGImage());  // cache an image of the old pixels
    manager->applyTheme(nullptr, item);
    // White tinted by 1, 0.5 and 0 gives 255, 127 and 0, with the half cut down as in getColor.
    EXPECT_EQ(pixelAt(*bitmap->getSource(), 0), (Pixel{128, 255, 127, 0}));
    EXPECT_EQ(pixelAt(*bitmap->getSource(), 1), black);
    // The image cached above still shows the old pixels, so recolouring must leave the source
    // marked as changed.
    EXPECT_TRUE(bitmap->getSource()->isChanged());

    // Another group's item changes nothing; a null item recolours all.
    UColorThemeItem* other = manager->getCurrentTheme()->getItem("faders", true);
    // Blue would turn the first pixel into 0, 0, 255 if the bitmap wrongly followed this group.
    other->setComponents(0, 0, 1);
    manager->applyTheme(nullptr, other);
    EXPECT_EQ(pixelAt(*bitmap->getSource(), 0), (Pixel{128, 255, 127, 0}));
    // 2.0 clamps to 1, hence 255.
    item->setComponents(2.0f, 0.0f, 0.0f);
    manager->applyTheme(nullptr, nullptr);
    EXPECT_EQ(pixelAt(*bitmap->getSource(), 0), (Pixel{128, 255, 0, 0}));

    int32 before = manager->getDependentCount();
    bitmap->dropReference();
    EXPECT_EQ(manager->getDependentCount(), before - 1);
    picture->dropReference();
}

TEST_F(ColorThemeTest, TheThemeMenuStartsWithTheEditorEntry) {
    UMenu* menu = manager->createThemeMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->getItemCount(), 1);
    // The editor entry is known by its tag, so code that looks for it need not depend on the
    // title.
    EXPECT_EQ(menu->getItem(0)->getTag(), UColorThemeManager::kEditTag);
    menu->dropReference();
}
