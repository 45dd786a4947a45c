// The menus that the module manager and the component registry make through
// the menus library's maker.
#include "components/umenumaker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fcomponentregistry.h"
#include "components/fmodulebase.h"
#include "components/fmodulemanager.h"
#include "gui/menus/umenu.h"
#include "storage/fnpath.h"
#include "support/listedmodules.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The defaulted comparison lets a test check a whole menu, order included, with a single
// EXPECT_EQ.
struct Row {
    std::u16string title;
    int32 tag;
    std::string text;
    bool operator==(const Row&) const = default;
};

// Checks the handler and the check mark of each entry on the way, and gives an empty text for an
// entry without the text attribute.
std::vector<Row> rowsOf(const UMenu& menu, CmObject* handler) {
    std::vector<Row> rows;
    for (int32 i = 0; i < menu.countItems(); i++) {
        UMenuItem* item = menu.getItem(i);
        EXPECT_EQ(item->getHandler(), handler);
        EXPECT_FALSE(item->isChecked());
        FStringIDAttribute* text = item->find(MenuMaker::kTextAttribute);
        rows.push_back({item->getTitleText(), item->getItemTag(),
                        text ? std::string(text->getString8()) : std::string()});
    }
    return rows;
}

}  // namespace

TEST(MenuMaker, ModuleMenuHasOneEntryPerModuleTaggedByPosition) {
    ListedModules manager;
    manager.list("/opt/a/Alpha.bundle");
    manager.list("/opt/b/Beta.bundle");
    CmObject handler;
    UMenu* menu = manager.createModuleMenu(&handler);
    ASSERT_NE(menu, nullptr);
    // The title is the last part of the path without its extension: "/opt/a/Alpha.bundle" gives
    // "Alpha".
    EXPECT_EQ(rowsOf(*menu, &handler), (std::vector<Row>{{u"Alpha", 0, ""}, {u"Beta", 1, ""}}));
    menu->dropReference();

    // A manager without modules still makes a menu, an empty one, so the caller has a reference to
    // drop here too.
    UMenu* empty = ListedModules().createModuleMenu(&handler);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->countItems(), 0);
    empty->dropReference();
}

TEST(MenuMaker, ComponentMenuCarriesEachClassIdAndNothingForAnEmptyCategory) {
    FComponentRegistry registry;
    const FUID zetaID(0x0A0B0C0D, 1, 2, 3), alphaID(4, 5, 6, 7), betaID(0xFEDCBA98, 8, 9, 0x10);
    // Beta is registered after zeta but listed before it, so the tags 0 and 1 count menu
    // positions, not registrations. Alpha belongs to another category and uses up no tag.
    registry.registerComponent("Tools", "zeta", &makeNothing, 1, &zetaID);
    registry.registerComponent("Other", "alpha", &makeNothing, 1, &alphaID);
    registry.registerComponent("Tools", "beta", &makeNothing, 1, &betaID);
    // The class id is written as four words of eight upper-case hex digits with leading zeros, so
    // the last word 0x10 becomes "00000010".
    const char* beta = "FEDCBA98000000080000000900000010";
    const char* zeta = "0A0B0C0D000000010000000200000003";

    CmObject handler;
    UMenu* menu = registry.createComponentMenu("Tools", &handler);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(rowsOf(*menu, &handler), (std::vector<Row>{{u"beta", 0, beta}, {u"zeta", 1, zeta}}));
    menu->dropReference();

    // Unlike the module menu, a category without components gives no menu at all.
    EXPECT_EQ(registry.createComponentMenu("Missing", &handler), nullptr);
}
