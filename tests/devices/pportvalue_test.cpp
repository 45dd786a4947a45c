/*
 * Checks PPortValue, a menu value whose number is the index of a chosen port and whose 0 reads
 * "Not Connected". The fixture builds two devices under a studio node and an owner device outside
 * it, and each test adds the ports it needs. A test then creates a value, linked to a port or
 * given a filter alone, and has it fill its menu before reading titles, tags or columns from it.
 * Later tests change ports and connections directly and look at how the value follows, what it
 * signals and when it tells its target. The last group covers the popup list: connection texts,
 * column widths, placement on the screen and selectable rows.
 */
#include "devices/pportvalue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "containers/iptr.h"
#include "devices/pdevice.h"
#include "devices/pportfilter.h"
#include "devices/pportselectiondef.h"
#include "gui/lists/ucolumnlist.h"
#include "support/recordingportregistry.h"
#include "support/stringtext.h"
#include "support/typedport.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using KestrovanTest::RecordingPortRegistry;
using KestrovanTest::TypedInput;
using KestrovanTest::TypedOutput;

namespace {

// Counts the changes it signals and the times it tells its target.
class CountingPortValue : public PPortValue {
public:
    using PPortValue::PPortValue;
    // The message is recorded before the base class handles it, so the order in the vector is the
    // order in which the signals were raised, even if handling one raises another.
    void signalChange(int32 message) override {
        signals.push_back(message);
        PPortValue::signalChange(message);
    }
    void performed() override {
        performs++;
        PPortValue::performed();
    }
    std::vector<int32> signals;
    int32 performs = 0;
};

// The menu's titles, "-" for a separator.
std::string titles(PPortValue& value) {
    std::string result;
    UMenu* menu = value.getUMenu();
    for (int32 i = 0; i < menu->getItemCount(); i++) {
        UMenuItem* entry = menu->getItem(i);
        if (!result.empty())
            result += ",";
        result += entry->isSeparator() ? std::string("-") : chars8Of(String(entry->getTitle()));
    }
    return result;
}

// A studio node with two devices ("A" first, "B" second) whose ports are
// registered with the test's registry.
class PortValueFixture : public ::testing::Test {
protected:
    // The order of these two calls puts device A before device B, which the expected menu orders
    // rely on.
    PortValueFixture() {
        studio->addChild(deviceA);
        studio->addChild(deviceB);
    }

    // Creates a port on the device and files it on the input or output side by the flag the port
    // itself carries, so the caller picks the side only through Kind. Without a subType the port
    // belongs to no sub-type, and the type is "midi" unless given. The tests never delete the
    // returned pointer.
    template <class Kind>
    Kind* port(PDevice* device, const char* name, const char* subType = nullptr,
               const char* type = "midi") {
        auto* made = new Kind(device, name, type, subType);
        if (made->hasFlag(PPort::kInput))
            device->addInputPort(made, true);
        else
            device->addOutputPort(made, true);
        return made;
    }

    // Declared first so that it exists before any device or port and, as members are destroyed in
    // reverse order, is still there when the studio and the owner are released.
    std::unique_ptr<RecordingPortRegistry> registry{new RecordingPortRegistry};
    Held<PDeviceNode> studio{new PDeviceNode("Studio", nullptr, nullptr)};
    // Both devices take the studio as parent in their initializers, so the studio has to be
    // declared above them.
    PDevice* deviceA{new PDevice("A", studio.get())};
    PDevice* deviceB{new PDevice("B", studio.get())};
    // Has no parent and stands outside the studio, so the fixture holds it separately.
    Held<PDevice> owner{new PDevice("Owner", nullptr)};
};

using PPortValueMenu = PortValueFixture;
using PPortValueFollowing = PortValueFixture;

TEST_F(PPortValueMenu, WithoutCandidatesOffersOnlyNotConnected) {
    Held<PPortValue> value{new PPortValue(nullptr, PPortFilter(PPortFilter::kInputs))};
    value->updateMenu();
    EXPECT_EQ("Not Connected", titles(*value.get()));
    String shown;
    value->toString(shown);
    EXPECT_EQ("Not Connected", chars8Of(shown));
}

TEST_F(PPortValueMenu, SortsByTypeSubTypeDeviceAndIndexWithSeparatorsBetweenGroups) {
    // Registered out of order: B before A, a "system" port last, an alias
    // port, a port of another type and a hidden one.
    port<TypedInput>(deviceB, "B in 1");
    port<TypedInput>(deviceA, "A in 2");
    port<TypedInput>(deviceA, "A in 3");
    port<TypedInput>(deviceA, "A sys", "system");
    port<TypedInput>(deviceA, "A alias", "alias");
    port<TypedInput>(deviceA, "A audio", nullptr, "audio");
    port<TypedInput>(deviceA, "A hidden")->setVisible(false);
    port<TypedOutput>(deviceA, "A out");

    PPortFilter filter(PPortFilter::kInputs, "midi");
    Held<PPortValue> value{new PPortValue(nullptr, filter)};
    value->updateMenu();
    // Four ports are left out: the alias, the one of type "audio", the hidden one and the output.
    // "B in 1" was registered first but follows both ports of device A, and the "system" port
    // forms a group of its own behind a second separator.
    EXPECT_EQ("Not Connected,-,A in 2,A in 3,B in 1,-,A sys", titles(*value.get()));
    EXPECT_EQ(0, value->getMin());
    EXPECT_EQ(deviceA->findInputPort("A sys")->getIndex(), value->getMax());
    // Counting from 0 and including the separator, "B in 1" is item 4. Its tag is the port's
    // index, not its row in the menu.
    EXPECT_EQ(deviceB->findInputPort("B in 1")->getIndex(),
              value->getUMenu()->getItem(4)->getItemTag());

    value->releaseMenu();
    EXPECT_EQ(0, value->getUMenu()->getItemCount());
}

TEST_F(PPortValueMenu, LinkedPortChoosesTheOppositeSideAndAlwaysOffersItsConnection) {
    PPort* in = port<TypedInput>(deviceA, "A in");
    PPort* hiddenOut = port<TypedOutput>(deviceA, "A out hidden");
    port<TypedOutput>(deviceB, "B out");
    hiddenOut->setVisible(false);

    auto* linkedOutput = new TypedOutput(owner.get(), "Owner out", "midi");
    owner->addOutputPort(linkedOutput, true);
    auto* linkedInput = new TypedInput(owner.get(), "Owner in", "midi");
    owner->addInputPort(linkedInput, true);
    hiddenOut->connect(linkedInput);

    // The filter names no side here; the linked output alone makes the value offer inputs. The
    // owner's own input is among them.
    Held<PPortValue> sending{new PPortValue(linkedOutput, PPortFilter())};
    sending->updateMenu();
    // The owner has no parent: its device comes first.
    EXPECT_EQ("Not Connected,-,Owner in,A in", titles(*sending.get()));
    EXPECT_EQ(0, sending->getValue());

    Held<PPortValue> receiving{new PPortValue(linkedInput, PPortFilter())};
    // The value already stands on the connected port before any menu has been built.
    EXPECT_EQ(hiddenOut->getIndex(), receiving->getValue());
    receiving->updateMenu();
    // The hidden output is offered only because the linked input is connected to it; in the list
    // above, hidden ports are missing.
    EXPECT_EQ("Not Connected,-,Owner out,A out hidden,B out", titles(*receiving.get()));
    String shown;
    receiving->toString(shown);
    EXPECT_EQ("A out hidden", chars8Of(shown));
    (void)in;
}

TEST_F(PPortValueMenu, KeysStepOnlyThroughOfferedPorts) {
    PPort* first = port<TypedInput>(deviceA, "A in 1");
    PPort* second = port<TypedInput>(deviceB, "B in 1");
    Held<PPortValue> value{new PPortValue(nullptr, PPortFilter(PPortFilter::kInputs))};
    // The menu now holds "Not Connected", a separator, "A in 1" and "B in 1", and the value starts
    // at 0. Keys move along these items and not by adding 1 to the number.
    value->updateMenuState();
    value->increment();  // over the separator
    EXPECT_EQ(first->getIndex(), value->getValue());
    value->increment();
    EXPECT_EQ(second->getIndex(), value->getValue());
    value->increment();  // the end
    EXPECT_EQ(second->getIndex(), value->getValue());
    // Two steps lead from "B in 1" over "A in 1" back to 0, the second one passing the separator
    // again.
    value->decrement();
    value->decrement();
    EXPECT_EQ(0, value->getValue());
    value->popupEnded();
    EXPECT_EQ(0, value->getUMenu()->getItemCount());
}

TEST_F(PPortValueFollowing, ValueIsNeverClampedAndUnknownNumbersShowNotConnected) {
    PPort* in = port<TypedInput>(deviceA, "A in");
    Held<PPortValue> value{new PPortValue(nullptr, PPortFilter(PPortFilter::kInputs))};
    EXPECT_TRUE(value->setPort(in));
    EXPECT_EQ(in->getIndex(), value->getValue());
    EXPECT_EQ(in, value->getPort());
    String shown;
    value->toString(shown);
    EXPECT_EQ("A in", chars8Of(shown));
    // No port in this test has the number 9999. It is first passed in as an argument and then set
    // as the value; both ways show "Not Connected", and the value no longer leads to "A in".
    value->valueToString(9999, shown);
    EXPECT_EQ("Not Connected", chars8Of(shown));
    value->setValue(9999);
    EXPECT_EQ(nullptr, value->getPort());
    value->toString(shown);
    EXPECT_EQ("Not Connected", chars8Of(shown));
}

TEST_F(PPortValueFollowing, FollowsTheLinkedPortsConnectionAndRedrawsOnRenames) {
    PPort* in = port<TypedInput>(deviceA, "A in");
    auto* linked = new TypedOutput(owner.get(), "Owner out", "midi");
    owner->addOutputPort(linked, true);
    Held<CountingPortValue> value{new CountingPortValue(linked, PPortFilter())};
    Held<CountingPortValue> unlinked{new CountingPortValue(nullptr, PPortFilter())};

    // The connection is made on the port, not through the value, which still takes over the new
    // index. As the two agree, checkLinkedPort has nothing to tell the target.
    linked->connect(in);
    EXPECT_EQ(in->getIndex(), value->getValue());
    value->checkLinkedPort();
    EXPECT_EQ(0, value->performs);

    // Drops whatever connecting has signalled, so that the vectors hold the rename alone.
    value->signals.clear();
    unlinked->signals.clear();
    in->setUserName(u"Renamed");
    // A rename signals message 1 exactly once and leaves the number alone; only the shown text
    // changes. The value without a linked port is told as well.
    EXPECT_EQ(std::vector<int32>{1}, value->signals);
    EXPECT_EQ(std::vector<int32>{1}, unlinked->signals);
    EXPECT_EQ(in->getIndex(), value->getValue());
    String shown;
    value->toString(shown);
    EXPECT_EQ("Renamed", chars8Of(shown));

    // A rename of a port of another type passes the linked value by.
    auto* audio = new TypedInput(deviceA, "audio", "audio");
    deviceA->addInputPort(audio, true);
    // Cleared after the port was added, so that only its rename could leave a signal.
    value->signals.clear();
    audio->setUserName(u"Other");
    EXPECT_TRUE(value->signals.empty());

    linked->disconnect(in);
    EXPECT_EQ(0, value->getValue());
    value->toString(shown);
    EXPECT_EQ("Not Connected", chars8Of(shown));

    // A value the connection no longer matches tells its target.
    value->setPort(in);
    value->checkLinkedPort();
    EXPECT_EQ(1, value->performs);
}

TEST_F(PPortValueFollowing, ClonesShareNothingWithTheListOfLiveValues) {
    auto* linked = new TypedOutput(owner.get(), "Owner out", "midi");
    owner->addOutputPort(linked, true);
    // The count is shared by the whole class, so the test compares with the number found at the
    // start instead of assuming 0.
    int32 live = PPortValue::countLiveValues();
    Held<PPortValue> value{new PPortValue(linked, PPortFilter())};
    EXPECT_EQ(live + 1, PPortValue::countLiveValues());
    Held<PPortValue> copy{value->clone()};
    // Cloning leaves the count at live + 1, though the copy keeps the same linked port.
    EXPECT_EQ(live + 1, PPortValue::countLiveValues());
    EXPECT_EQ(linked, copy->getLinkedPort());
    EXPECT_TRUE(copy->isOfClass("PPortValue", false));
    EXPECT_TRUE(copy->isOfClass("UMenuValue", true));
}

using PPortPopupList = PortValueFixture;

TEST_F(PPortPopupList, ConnectionTextNamesThreePortsThenCountsTheRest) {
    PPort* many = port<TypedOutput>(deviceA, "many");
    PPort* one = port<TypedOutput>(deviceA, "one");
    PPort* none = port<TypedOutput>(deviceA, "none");
    for (const char* name : {"p1", "p2", "p3", "p4", "p5"})
        many->connect(port<TypedInput>(deviceB, name));
    one->connect(deviceB->findInputPort("p1"));

    // Starts with text in it to show that the result replaces the string and is not appended to
    // it.
    String connections("stale");
    EXPECT_TRUE(PPortValue::getConnectionText(many, connections));
    // Five connections give three names and "(+2)..." for the remaining two. A single name keeps
    // its trailing space, as the next text shows.
    EXPECT_EQ("[ p1 ] [ p2 ] [ p3 ] (+2)...", chars8Of(connections));
    EXPECT_TRUE(PPortValue::getConnectionText(one, connections));
    EXPECT_EQ("[ p1 ] ", chars8Of(connections));
    EXPECT_FALSE(PPortValue::getConnectionText(none, connections));
    // Even when the answer is false the string is written: the "[ p1 ] " from the call before is
    // gone.
    EXPECT_EQ("", chars8Of(connections));
}

TEST_F(PPortPopupList, ColumnsAreAtLeast100WideAndTheSecondOnlyWithConnections) {
    PPort* out = port<TypedOutput>(deviceA, "out");
    Held<PPortValue> value{new PPortValue(nullptr, PPortFilter(PPortFilter::kOutputs))};
    value->updateMenu();
    Held<UColumnList> alone{PPortValue::createColumnList(value.get())};
    EXPECT_EQ(1, alone->countVisibleColumns());
    EXPECT_GE(alone->getVisibleWidth(), 100);

    out->connect(port<TypedInput>(deviceB, "in"));
    // The menu is not refilled after connecting; the new list finds the connection when it is
    // created.
    Held<UColumnList> both{PPortValue::createColumnList(value.get())};
    EXPECT_EQ(2, both->countVisibleColumns());
    Held<UColumnList> without{PPortValue::createColumnList(nullptr)};
    EXPECT_EQ(100, without->getVisibleWidth());
}

// The list's "size" flag offers resize zones; a column cannot be made
// narrower than its texts were measured.
TEST_F(PPortPopupList, AColumnCannotBeNarrowedBelowItsMeasuredWidth) {
    port<TypedOutput>(deviceA, "out")->connect(port<TypedInput>(deviceB, "in"));
    Held<PPortValue> value{new PPortValue(nullptr, PPortFilter(PPortFilter::kOutputs))};
    value->updateMenu();
    Held<UColumnList> columns{PPortValue::createColumnList(value.get())};
    ASSERT_EQ(2, columns->countVisibleColumns());
    for (int32 i = 0; i < 2; i++) {
        // Positions among the visible columns are not column numbers, so each one is translated
        // before the column is looked up.
        const int32 number = columns->getVisibleColumnNumber(i);
        const int32 measured = columns->findColumn(number)->getWidth();
        // Asking for one less than the measured width returns 0 and leaves the width as it was.
        EXPECT_EQ(0, columns->setColumnWidth(number, measured - 1)) << "column " << i;
        EXPECT_EQ(measured, columns->findColumn(number)->getWidth()) << "column " << i;
    }
}

// With rows 16 high, 4 extra and a lower limit of 600, five rows at 100 end at 184 and stay put.
// Eight rows need 132, so from 500 they move up to 468. Thirty rows cannot fit: the top goes from
// 436 to 404, the width grows by the bar's 15 to 215, and the style gains the bit 2.
TEST(PPortPopupFit, MovesUpThenScrollsWhenTheRowsDoNotFitBelowThePoint) {
    struct Case {
        int32 rows, top;
        uint64 style;
        int32 movedTop, height, width;
    } cases[] = {
        {5, 100, 0x20000010, 100, 5 * 16 + 4, 200},
        // Room for ten rows: up until twelve fit, then 13 rows with the bar.
        {30, 600 - 10 * 16 - 4, 0x20000012, 600 - 12 * 16 - 4, 13 * 16 + 4, 215},
        // Eight that do not fit move up until all eight do.
        {8, 500, 0x20000010, 600 - 8 * 16 - 4, 8 * 16 + 4, 200},
    };
    for (const Case& c : cases) {
        // The point, width and height are changed by the call, so each case starts with new ones.
        UPoint where(10, c.top);
        int32 width = 200;
        int32 height = 0;
        EXPECT_EQ(c.style, PPortValue::fitPopup(c.rows, 16, 4, 15, 600, where, width, height))
            << c.rows;
        EXPECT_EQ(c.movedTop, where.v) << c.rows;
        EXPECT_EQ(c.height, height) << c.rows;
        EXPECT_EQ(c.width, width) << c.rows;
    }
}

TEST_F(PPortPopupList, SeparatorRowsAndRowsPastTheMenuCannotBeChosen) {
    port<TypedInput>(deviceA, "A in");
    port<TypedInput>(deviceA, "A sys", "system");
    Held<PPortValue> value{new PPortValue(nullptr, PPortFilter(PPortFilter::kInputs))};
    value->updateMenu();
    ASSERT_EQ("Not Connected,-,A in,-,A sys", titles(*value.get()));
    Held<PPortSelectionDef> definition{new PPortSelectionDef(value.get())};
    std::vector<bool> selectable;
    // Runs from one row before the menu to one past its five items. "Not Connected" in row 0 can
    // be chosen; the separators in rows 1 and 3 cannot.
    for (int32 row = -1; row <= 5; row++) selectable.push_back(definition->canSelectRow(row));
    EXPECT_EQ((std::vector<bool>{false, true, false, true, false, true, false}), selectable);
}

}  // namespace
