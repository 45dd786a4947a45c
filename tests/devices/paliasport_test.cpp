/*
 * Checks how an alias port takes the place of a missing port and how its connections later reach a
 * real one. describe() builds a descriptor, createAliasPort() turns it into an alias in the
 * registry, and local test ports connect to that alias. The connections then move when the port
 * with the same ID registers, or through checkMissingPorts(), with or without a dialog. An emptied
 * alias is removed by a posted message, so a test has to dispatch the queue before it looks for
 * the alias to be gone. The dialog tests use a runner function, a scripted modal window, or the
 * controller and its tree directly.
 */
#include "devices/paliasport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/cmarray.h"
#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "devices/paliasportcontroller.h"
#include "devices/paliasportinformer.h"
#include "devices/pdevice.h"
#include "devices/pmissingportsdialog.h"
#include "devices/pportcomparer.h"
#include "devices/pportdescriptor.h"
#include "devices/pportidmapping.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeentry.h"
#include "edit/treeviewer/gtreeview.h"
#include "edit/treeviewer/gtreeviewerbase.h"
#include "gui/app/dialogfixture.h"
#include "gui/app/umodaldialog.h"
#include "gui/app/ustandarddialog.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "support/recordingportregistry.h"
#include "support/stringtext.h"
#include "support/testports.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using KestrovanTest::RecordingPortRegistry;
using KestrovanTest::TestPort;

namespace {

// Counts the "CheckAliasPort" messages delivered to it.
class CheckingRegistry : public RecordingPortRegistry {
public:
    int32 handleMessage(FMessage& message) override {
        // Counted before the base class sees the message, which still goes on to it, so the real
        // handling of the alias takes place as well.
        if (message.isMessage("CheckAliasPort"))
            checks++;
        return RecordingPortRegistry::handleMessage(message);
    }
    // Lists kept by the registry, for the checks.
    bool listsAlias(PPort* port) const { return aliasPorts.indexOfIdentical(port) >= 0; }
    // The lookup answers with a position, so 0 is a hit and a negative value a miss. Tests pass an
    // alias here after its removal, so the pointer may only be compared, not followed.
    bool listsPort(PPort* port) const { return ports.indexOfIdentical(port) >= 0; }
    int32 checks = 0;
};

// A null optional argument leaves its attribute out altogether, which is how a test describes a
// port without a system name, user name or subtype. The IDs read direction, device, port: a
// leading "I" gives an alias that sends, a leading "O" one that receives.
Held<PPortDescriptor> describe(const char* id, const char* type = "midi",
                               const char* sysName = nullptr, const char* userName = nullptr,
                               const char* subType = nullptr) {
    Held<FAttributes> tree(new FAttributes);
    tree->setString8("ID", id, true);
    tree->setString8("Type", type, true);
    if (sysName)
        tree->setString8("SysName", sysName, true);
    if (userName)
        tree->setString8("UserName", userName, true);
    if (subType)
        tree->setString8("Subtype", subType, true);
    // The attributes are released when this function returns, so the descriptor must have taken
    // what it needs by the end of loadAttributes().
    Held<PPortDescriptor> descriptor(new PPortDescriptor);
    descriptor->loadAttributes(*tree);
    return descriptor;
}

std::string displayName(PPort& port) {
    String name;
    port.getDisplayName(name);
    return chars8Of(name);
}

class AliasFixture : public ::testing::Test {
protected:
    // The runner is a static setting, so one left in place would also serve the next test's
    // dialog. The queue is emptied here because the registry, a member of the fixture, still
    // exists during TearDown().
    void TearDown() override {
        PMissingPortsDialog::setRunner(nullptr);
        FMessenger::instance()->dispatchPosted();
    }
    // Posted messages wait for this call, which lets a test look at the state between the loss of
    // the last connection and the check that follows it.
    void deliver() { FMessenger::instance()->dispatchPosted(); }

    // Declared first and so destroyed last: both devices go while the registry still exists.
    CheckingRegistry registry;
    Held<PDevice> interface { new PDevice("Interface", nullptr) };
    Held<PDevice> synth{new PDevice("Synth", nullptr)};
};

using PAliasPortFace = AliasFixture;
using PAliasPortLife = AliasFixture;
using PAliasPortDialog = AliasFixture;

}  // namespace

TEST_F(PAliasPortFace, TakesNameDirectionAndNamesFromTheDescriptor) {
    // The ID is split at its separators: "I|Interface|Port 1" gives a port without the input flag,
    // the device name "Interface" and the port name "Port 1". The system name "USB 1" goes into
    // the display name only, getName() keeps the part from the ID.
    Held<PPortDescriptor> sending = describe("I|Interface|Port 1", "midi", "USB 1");
    PAliasPort out(sending.get());
    EXPECT_FALSE(out.hasFlag(PPort::kInput));
    EXPECT_TRUE(out.hasFlag(PPort::kMultiple));
    EXPECT_TRUE(out.isSubType("alias"));
    // The descriptor says "midi", so this also shows that types compare without regard to case.
    EXPECT_TRUE(out.isType("MIDI"));
    EXPECT_EQ(chars8Of(out.getName()), "Port 1");
    EXPECT_EQ(displayName(out), "Missing: USB 1");
    String deviceName;
    ASSERT_TRUE(out.getDeviceName(deviceName));
    EXPECT_EQ(chars8Of(deviceName), "Interface");
    PPortID id;
    ASSERT_TRUE(out.getPortID(id));
    EXPECT_STREQ(id.chars8(), "I|Interface|Port 1");

    Held<PPortDescriptor> receiving = describe("O|Interface|Port 2", "midi", nullptr, "Mine");
    PAliasPort in(receiving.get());
    EXPECT_TRUE(in.hasFlag(PPort::kInput));
    EXPECT_EQ(displayName(in), "Missing: Mine");

    // Without a system name or a user name: the port part of the ID.
    Held<PPortDescriptor> plain = describe("O|Interface|Port 3");
    PAliasPort bare(plain.get());
    EXPECT_EQ(displayName(bare), "Missing: Port 3");

    // Fewer than two separators: no name and no device; no port that
    // registers has such an ID, so none takes its connections.
    Held<PPortDescriptor> broken = describe("O|Interface");
    PAliasPort nameless(broken.get());
    EXPECT_TRUE(nameless.getName().isEmpty());
    // deviceName still holds the text of the earlier call, so the return value is what tells the
    // failure.
    EXPECT_FALSE(nameless.getDeviceName(deviceName));

    // The audio face answers the descriptor's role.
    IAudioPort* audio = queryInterface<IAudioPort>(static_cast<CmObject*>(&out));
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->getPort(), static_cast<IPort*>(&out));
    EXPECT_EQ(audio->getChannelCount(), 0);
    // queryInterface() handed out a reference of its own. The port is a local object, so that
    // reference has to be given back before the scope ends.
    audio->dropReference();

    // The copy shares the descriptor object instead of duplicating it, hence the comparison of
    // pointers. Its index is taken over unchanged.
    Held<PAliasPort> copy(out.clone());
    EXPECT_EQ(copy->getDescriptor(), sending.get());
    EXPECT_EQ(copy->getIndex(), out.getIndex());
}

TEST_F(PAliasPortLife, ReturningPortTakesTheConnectionsAndTheAliasGoes) {
    Held<PPortDescriptor> descriptor = describe("I|Interface|Port 1");
    PPort* alias = registry.createAliasPort(descriptor.get());
    ASSERT_NE(alias, nullptr);
    EXPECT_TRUE(alias->hasFlag(PPort::kRegistered));
    EXPECT_GT(alias->getIndex(), 0);
    TestPort first(synth.get(), "In A", true);
    TestPort second(synth.get(), "In B", true);
    first.connect(alias);
    second.connect(alias);
    // Drops what the setup recorded, so the codes counted below belong to the return of the port
    // alone.
    registry.changes.clear();

    // A sending port "Port 1" of the device "Interface" has the ID "I|Interface|Port 1", the same
    // as the descriptor's. That match is what makes registerPort() move the connections.
    TestPort returning(interface.get(), "Port 1", false);
    ASSERT_TRUE(registry.registerPort(&returning));
    EXPECT_TRUE(returning.isConnectedTo(&first));
    EXPECT_TRUE(returning.isConnectedTo(&second));
    // The alias can still be read here: it has lost both connections, but it stays in the registry
    // until the posted check is delivered.
    EXPECT_EQ(alias->getConnectionCount(), 0);

    deliver();
    EXPECT_EQ(registry.checks, 1);  // one message for the last connection only
    EXPECT_EQ(registry.findAliasPort(PPortID("I|Interface|Port 1")), nullptr);
    // The alias was listed among the ports too, so a count of 1 leaves only the returning port.
    EXPECT_EQ(registry.getPortCount(), 1);
    // 100 twice: the registration and the alias port's removal.
    std::vector<int32> codes = registry.codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 100), 2);
    EXPECT_EQ(codes.back(), 100);
    // The registry outlives this local port, so the entry is taken out by hand before the port is
    // destroyed.
    registry.unregisterPort(&returning);
}

// The check decides by the connections the alias has when the message arrives, not when it was
// posted. The first disconnect posts one check, the new connection leaves it in the queue, and the
// alias stays because it is in use again. disconnectAll() then posts a second check, which removes
// it.
TEST_F(PAliasPortLife, ReconnectedAliasSurvivesItsCheck) {
    Held<PPortDescriptor> descriptor = describe("O|Interface|Port 2");
    PPort* alias = registry.createAliasPort(descriptor.get());
    TestPort out(synth.get(), "Out", false);
    out.connect(alias);
    out.disconnect(alias);
    out.connect(alias);  // connected again before the check arrives
    deliver();
    EXPECT_EQ(registry.checks, 1);
    EXPECT_TRUE(registry.listsAlias(alias));
    out.disconnectAll();
    deliver();
    EXPECT_FALSE(registry.listsPort(alias));
}

TEST_F(PAliasPortLife, MissingPortsWithoutDialogGoToTheFirstMatchingPort) {
    Held<PPortDescriptor> descriptor = describe("O|Interface|Port 3", "midi", nullptr, "Drums");
    PPort* alias = registry.createAliasPort(descriptor.get());
    TestPort out(synth.get(), "Out", false);
    out.connect(alias);
    // This port has the right direction and registers first, so being first is not enough: the
    // name has to match as well.
    TestPort stranger(interface.get(), "Elsewhere", true);
    TestPort renamed(interface.get(), "Port 9", true);  // found by its user name
    // The missing port is "Port 3" and this one is "Port 9", so the IDs differ. The user name
    // "Drums", also given in the descriptor, is the only link between them.
    renamed.setUserNameText8("Drums");
    registry.registerPort(&stranger);
    registry.registerPort(&renamed);

    registry.checkMissingPorts(false, "audio");  // another type: nothing
    // Both ports are registered by now and the connection has not moved: registering goes by the
    // ID, and the match by user name is left to checkMissingPorts().
    EXPECT_TRUE(out.isConnectedTo(alias));
    // A null type puts no limit on the aliases to be handled.
    registry.checkMissingPorts(false, nullptr);
    EXPECT_TRUE(out.isConnectedTo(&renamed));
    deliver();
    EXPECT_FALSE(registry.listsPort(alias));
    registry.unregisterPort(&stranger);
    registry.unregisterPort(&renamed);
}

TEST(PPortComparers, DirectionTypeAndSubTypeRanks) {
    RecordingPortRegistry registry;
    // Listed from the lowest rank to the highest, so the order of the texts is part of the test.
    // The loop compares neighbours both ways; i ends at 4, which makes "extern" and "side" the
    // last pair.
    const char* ranks[] = {"merged", "virtual", "proxy", "system", "extern", "side"};
    for (int i = 0; i + 1 < 6; i++) {
        TestPort a(nullptr, "a", false, "midi", ranks[i]);
        TestPort b(nullptr, "b", false, "midi", ranks[i + 1]);
        EXPECT_LT(PPortComparer::get(2)->compare(&a, &b), 0) << ranks[i];
        EXPECT_GT(PPortComparer::get(2)->compare(&b, &a), 0) << ranks[i];
    }
    // Outside the table: the byte-wise order of the texts.
    TestPort outside(nullptr, "o", false, "midi", "alpha");
    // One text outside the table is enough to switch to the byte order: "system" has a rank, yet
    // "alpha" comes first because 'a' is less than 's'.
    TestPort inside(nullptr, "i", false, "midi", "system");
    EXPECT_LT(PPortComparer::get(2)->compare(&outside, &inside), 0);
    // Ranks are found without regard to case. A byte-wise comparison would put the capitals first
    // and could not give 0.
    TestPort sameSub(nullptr, "s", false, "midi", "SYSTEM");
    EXPECT_EQ(PPortComparer::get(2)->compare(&inside, &sameSub), 0);

    TestPort sender(nullptr, "s", false, "midi");
    TestPort receiver(nullptr, "r", true, "audio");
    EXPECT_EQ(PPortComparer::get(0)->compare(&sender, &receiver), -1);
    EXPECT_EQ(PPortComparer::get(0)->compare(&receiver, &sender), 1);
    EXPECT_GT(PPortComparer::get(1)->compare(&sender, &receiver), 0);  // "midi" after "audio"
    // The numbers 0, 1 and 2 stand for direction, type and subtype. The next one gives null
    // instead of a default comparer, so a caller that counts upwards can stop there.
    EXPECT_EQ(PPortComparer::get(3), nullptr);
    // Direction outweighs type in the standard order: the sender comes first although its type
    // "midi" sorts after "audio".
    EXPECT_EQ(PStdPortSorterComparer::compare(&sender, &receiver), -1);
}

namespace {

// The runner is a plain function without a place for the test's data, so the titles leave it
// through this global. The test clears it before the dialog runs, since the runner only appends.
std::vector<std::string> gShownRows;

// Shows the dialog's tree of rows and keeps the titles of its rows.
int32 showRows(PAliasPortController* controller, const char* templateName, int32 flags) {
    EXPECT_STREQ(templateName, "MissingPortsDialog");
    EXPECT_EQ(flags, 0x2001);
    // The controller chooses what to create by the name of the tag, so this has to be the name
    // used in the dialog's template.
    FTagNode element("Mappings");
    UView* view = controller->createView(&element);
    EXPECT_NE(view, nullptr);
    if (!view)
        return 0;
    GTreeInformer* informer = static_cast<GTreeView*>(view)->getViewer()->getInformer();
    GTree* tree = informer->getTree();
    // The rows are loaded when the root is expanded, so this has to come before the walk over its
    // children.
    tree->setExpanded(tree->getRoot(), true);
    for (GTreeEntry* row = tree->getRoot()->getFirstChild(); row; row = row->getNextSibling())
        gShownRows.push_back(chars8Of(tree->getEntryTitle(row)));
    // createView() hands over a reference. No window takes the view here, so the runner releases
    // it itself.
    view->dropReference();
    // 1 is the answer of a confirmed dialog. The connections therefore stay because no port was
    // chosen, not because the dialog was cancelled.
    return 1;
}

}  // namespace

TEST_F(PAliasPortDialog, RowsAreSortedByDirectionAndType) {
    Held<PPortDescriptor> midiIn = describe("O|Interface|Midi In", "midi");
    Held<PPortDescriptor> midiOut = describe("I|Interface|Midi Out", "midi");
    Held<PPortDescriptor> audioIn = describe("O|Interface|Line In", "audio", nullptr, "Line");
    Held<PPortDescriptor> midiOut2 = describe("I|Interface|Midi Out 2", "midi");
    TestPort peer(synth.get(), "peer", false);
    TestPort peerIn(synth.get(), "peerIn", true);
    PPort* aliases[] = {
        registry.createAliasPort(midiIn.get()), registry.createAliasPort(midiOut.get()),
        registry.createAliasPort(audioIn.get()), registry.createAliasPort(midiOut2.get())};
    // A connection needs one sender and one receiver, so the input flag picks the partner: the
    // alias for "Midi In" goes to peer, which sends, and the one for "Midi Out" to peerIn.
    for (PPort* alias : aliases) (alias->hasFlag(PPort::kInput) ? peer : peerIn).connect(alias);

    gShownRows.clear();
    PMissingPortsDialog::setRunner(&showRows);
    registry.checkMissingPorts(true, nullptr);
    // Senders first in the order they came; then the receivers, "audio"
    // before "midi"; an audio row names its device.
    EXPECT_EQ(gShownRows,
              (std::vector<std::string>{"Midi Out", "Midi Out 2", "Interface - Line", "Midi In"}));
    // Nothing was chosen: the connections stay.
    EXPECT_TRUE(peer.isConnectedTo(aliases[0]));
    // The aliases belong to the registry and outlive these local peers, so the connections are cut
    // first. The checks posted by this are dispatched in TearDown().
    peer.disconnectAll();
    peerIn.disconnectAll();
}

namespace {

// Has to be set before the runner is used. It points to a local port of the test and is valid only
// while that test runs.
TestPort* gChoice = nullptr;
// No row count can be -1, so a runner that was not called cannot be taken for one that left 0
// rows.
int32 gRowsAfterIdle = -1;

// Chooses gChoice for every row, asks for the mapping to be kept, lets one
// idle pass prune and confirms.
int32 chooseAndConfirm(PAliasPortController* controller, const char*, int32) {
    for (int32 i = 0; i < controller->countMappings(); i++) {
        // The port comes before the flag, the same order a user is held to: a click on "Map
        // Always" is refused while the row has no chosen port.
        controller->getMapping(i)->setDestPort(gChoice);
        controller->getMapping(i)->setMapAlways(1);
    }
    FMessage apply("modal apply");
    EXPECT_EQ(controller->handleMessage(apply), 1);
    // The order of the two messages matters: the idle pass drops rows whose alias has no
    // connections left, and it is the apply message that takes them away.
    FMessage idle("Idle");
    EXPECT_EQ(controller->handleMessage(idle), 1);
    gRowsAfterIdle = controller->countMappings();
    FMessage other("other");
    // 0 marks a message the controller does not handle, against the 1 of the two before.
    EXPECT_EQ(controller->handleMessage(other), 0);
    return 1;
}

}  // namespace

TEST_F(PAliasPortDialog, ApplyMovesTheConnectionsAndRemembersTheMapping) {
    Held<PPortDescriptor> descriptor = describe("O|Interface|Gone", "midi");
    PPort* alias = registry.createAliasPort(descriptor.get());
    TestPort out(synth.get(), "Out", false);
    out.connect(alias);
    TestPort replacement(interface.get(), "Here", true);
    registry.registerPort(&replacement);
    gChoice = &replacement;
    PMissingPortsDialog::setRunner(&chooseAndConfirm);

    registry.checkMissingPorts(true, "midi");
    EXPECT_TRUE(out.isConnectedTo(&replacement));
    ASSERT_EQ(registry.countMappings(), 1);
    // The mapping keeps IDs and not ports, so it can name a source that does not exist at the
    // moment. It was stored because the runner set the flag for the row.
    EXPECT_STREQ(registry.getMapping(0)->getSourceID().chars8(), "O|Interface|Gone");
    EXPECT_STREQ(registry.getMapping(0)->getDestID().chars8(), "O|Interface|Here");
    // The emptied row went at the idle pass.
    EXPECT_EQ(gRowsAfterIdle, 0);
    deliver();
    EXPECT_FALSE(registry.listsPort(alias));
    // Next time the port is missing, the mapping finds its replacement.
    EXPECT_EQ(registry.resolveMissingPort(PPortID("O|Interface|Gone"), false), &replacement);
    out.disconnectAll();
    registry.unregisterPort(&replacement);
}

// --- The dialog in a standard dialog --------------------------------------------------

namespace {

// The missing-ports dialog as the program runs it: a GUI description with
// the template, the schemes of the dialogs and scripted modal runs.
class PAliasPortStandardDialog : public KestrovanTest::DialogFixture {
protected:
    // The base fixture is set up first and torn down last, so the description is added, and the
    // posted messages are delivered, while its environment stands.
    void SetUp() override {
        DialogFixture::SetUp();
        // Two names tie this text to the code: the dialog asks for the template
        // "MissingPortsDialog", and the controller creates its tree for the view "Mappings". The
        // "ok cancel" buttons give the window the cancel control that the script looks for.
        wizard.addDescription(
            "<skin><templates>"
            "<template name=\"MissingPortsDialog\" title=\"Missing Ports\" buttons=\"ok cancel\" "
            "size=\"0,0,420,200\"><view name=\"Mappings\" size=\"0,0,420,200\"/></template>"
            "</templates></skin>");
    }
    void TearDown() override {
        FMessenger::instance()->dispatchPosted();
        DialogFixture::TearDown();
    }
    // Chooses the port for every row of the running dialog's controller,
    // then presses the key.
    void chooseThenPress(PPort* choice, uint8 key) {
        // The script runs later, inside the modal run, when this method has already returned.
        // Choice and key are therefore captured by value.
        runs.script = [choice, key](UWindow* window) {
            EXPECT_STREQ(window->getIdentifier(), "MissingPortsDialog");
            EXPECT_EQ(std::u16string(window->getTitle()), u"Missing Ports");
            EXPECT_NE(UModalDialog::findControlByTag(window, UStandardDialog::kCancelTag), nullptr);
            auto* controller = dynamic_cast<PAliasPortController*>(window->getController());
            // A failure here leaves the script at once, before the key is pressed. ASSERT can be
            // used because the lambda returns nothing.
            ASSERT_NE(controller, nullptr);
            for (int32 i = 0; i < controller->countMappings(); i++)
                controller->getMapping(i)->setDestPort(choice);
            press(window, 0, key);
        };
    }

    UIWizard wizard;
    CheckingRegistry registry;
    Held<PDevice> interface { new PDevice("Interface", nullptr) };
    Held<PDevice> synth{new PDevice("Synth", nullptr)};
};

}  // namespace

TEST_F(PAliasPortStandardDialog, OkAppliesTheChoicesCancelDoesNotAndTheAnswerTellsWhich) {
    TestPort replacement(interface.get(), "Here", true);
    registry.registerPort(&replacement);
    struct Case {
        const char* what;
        uint8 key;
        // Serves twice: as the result expected from run() and as the key to where the connection
        // must be afterwards, 1 for the replacement and 0 for the alias.
        int32 answer;
    };
    const Case cases[] = {{"OK", UModalDialog::kReturnKey, 1},
                          {"Cancel", UModalDialog::kEscapeKey, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Held<PPortDescriptor> descriptor = describe("O|Interface|Gone", "midi");
        PPort* alias = registry.createAliasPort(descriptor.get());
        TestPort out(synth.get(), "Out", false);
        out.connect(alias);
        CmArray ports(0, 10);
        ports.add(alias);
        Held<PAliasPortController> controller(new PAliasPortController(&ports));
        chooseThenPress(&replacement, c.key);
        EXPECT_EQ(PMissingPortsDialog::run(controller.get()), c.answer);
        // Read together, the two checks say that the connection is in exactly one place: OK moves
        // it away from the alias, Cancel leaves it there.
        EXPECT_EQ(out.isConnectedTo(&replacement), c.answer == 1);
        EXPECT_EQ(out.isConnectedTo(alias), c.answer == 0);
        out.disconnectAll();
        // The alias has just lost its last connection in either case. Delivering the check now
        // lets the registry drop it, so the next round can create a new alias for the same ID.
        FMessenger::instance()->dispatchPosted();
    }
    // One run for each case. The count has to reach 3 below, which proves that checkMissingPorts()
    // opens this modal dialog when no runner is set.
    EXPECT_EQ(runs.runs, 2);

    // The registry's check of the missing ports runs the same dialog.
    Held<PPortDescriptor> descriptor = describe("O|Interface|Gone", "midi");
    PPort* alias = registry.createAliasPort(descriptor.get());
    TestPort out(synth.get(), "Out", false);
    out.connect(alias);
    chooseThenPress(&replacement, UModalDialog::kReturnKey);
    registry.checkMissingPorts(true, nullptr);
    EXPECT_EQ(runs.runs, 3);
    EXPECT_TRUE(out.isConnectedTo(&replacement));
    out.disconnectAll();
    registry.unregisterPort(&replacement);
}

// --- The dialog's tree and window -----------------------------------------------------

namespace {

// The controller's tree view as the template's "Mappings" gets it; the
// informer's tree with its rows loaded.
struct MappingsView {
    // Tests keep this object in a block of its own, so the view is released before the controller
    // that made it and before the connections are cut.
    explicit MappingsView(PAliasPortController* controller) {
        FTagNode element("Mappings");
        // The cast relies on the tag's name: createView() answers null for a name it does not
        // know, such as "Other".
        view = static_cast<GTreeView*>(controller->createView(&element));
        informer = view->getViewer()->getInformer();
        tree = informer->getTree();
        // Loads the rows; before this, row() has nothing to find.
        tree->setExpanded(tree->getRoot(), true);
    }
    ~MappingsView() { view->dropReference(); }
    GTreeEntry* row(int32 index) { return tree->getRoot()->getChildAt(index); }

    GTreeView* view;
    GTreeInformer* informer;
    GTree* tree;
};

}  // namespace

TEST_F(PAliasPortDialog, TheTreeHasItsColumnsTitlesAndChildRows) {
    Held<PPortDescriptor> descriptor = describe("O|Interface|Gone", "midi");
    PPort* alias = registry.createAliasPort(descriptor.get());
    TestPort out(synth.get(), "Out", false);
    out.connect(alias);
    CmArray ports(0, 10);
    ports.add(alias);
    Held<PAliasPortController> controller(new PAliasPortController(&ports));
    FTagNode other("Other");
    EXPECT_EQ(controller->createView(&other), nullptr);
    {
        MappingsView dialog(controller.get());
        EXPECT_EQ(chars8Of(dialog.tree->getEntryTitle(dialog.tree->getRoot())), "Missing Ports");
        ASSERT_NE(dialog.row(0), nullptr);
        EXPECT_EQ(chars8Of(dialog.tree->getEntryTitle(dialog.row(0))), "Gone");
        dialog.tree->setExpanded(dialog.row(0), true);
        GTreeEntry* connected = dialog.row(0)->getFirstChild();
        ASSERT_NE(connected, nullptr);
        // The child row carries the connected port itself, but its title names the device: the
        // port is called "Out" and the row reads "Synth".
        EXPECT_EQ(connected->getData(), &out);
        EXPECT_EQ(chars8Of(dialog.tree->getEntryTitle(connected)), "Synth") << "its device's name";

        Held<UColumnList> columns(new UColumnList);
        // The last argument decides: 0 fills the column list, 1 is refused. The columns checked
        // below come from the first call.
        EXPECT_TRUE(dialog.informer->setupColumns(controller.get(), columns.get(), 0));
        EXPECT_FALSE(dialog.informer->setupColumns(controller.get(), columns.get(), 1));
        // Widths and titles run in step, by column number. Column 3, "Map Always", is the one
        // clicked in the next test.
        const int32 widths[] = {250, 35, 150, 80};
        const char* titles[] = {"Missing Ports", "I/O", "Mapped Ports", "Map Always"};
        for (int32 i = 0; i < 4; i++) {
            ASSERT_NE(columns->getColumnAt(i), nullptr);
            EXPECT_EQ(columns->getColumnAt(i)->getWidth(), widths[i]);
            EXPECT_EQ(chars8Of(columns->getColumnAt(i)->getTitle()), titles[i]);
        }
        UBitmap* icon = nullptr;
        EXPECT_EQ(dialog.informer->getIcon(controller->getMapping(0), false, icon),
                  GTreeInformer::kNoIcon)
            << "no GUI description, no bitmap";
    }
    out.disconnectAll();
}

TEST_F(PAliasPortDialog, MapAlwaysNeedsAChosenPortAndTheMenuOffersOnlyFittingPorts) {
    Held<PPortDescriptor> descriptor = describe("O|Interface|Gone", "midi");
    PPort* alias = registry.createAliasPort(descriptor.get());
    // Created with new because the synth takes the port over and releases it. With false as the
    // second argument it stays out of the registry.
    auto* synthIn = new TestPort(synth.get(), "Synth In", true);
    synth->addInputPort(synthIn, false);
    TestPort out(synth.get(), "Out", false);
    out.connect(alias);
    TestPort here(interface.get(), "Here", true);
    TestPort audio(interface.get(), "Audio", true, "audio");
    TestPort sender(interface.get(), "Sender", false);
    CmArray ports(0, 10);
    ports.add(alias);
    Held<PAliasPortController> controller(new PAliasPortController(&ports));
    PPortMapping* mapping = controller->getMapping(0);
    {
        MappingsView dialog(controller.get());
        GTreeEntry* row = dialog.row(0);
        const URect cell(0, 0, 80, 16);
        // Column 3 is "Map Always". The row has no chosen port yet, so the click is refused and
        // the flag stays 0.
        EXPECT_FALSE(dialog.informer->onEntryClick(row, cell, 3, nullptr, 0));
        EXPECT_EQ(mapping->getMapAlways(), 0);
        mapping->setDestPort(&here);
        EXPECT_TRUE(dialog.informer->onEntryClick(row, cell, 3, nullptr, 0));
        EXPECT_EQ(mapping->getMapAlways(), 1);
        // A refused click must not touch the flag. It is 1 here, and the plain click that follows
        // brings it to 0; had this one switched it too, the end value would be 1.
        EXPECT_FALSE(dialog.informer->onEntryClick(row, cell, 3, nullptr, 0x2));
        EXPECT_TRUE(dialog.informer->onEntryClick(row, cell, 3, nullptr, 0));
        EXPECT_EQ(mapping->getMapAlways(), 0);
        EXPECT_FALSE(dialog.informer->onEntryClick(row, cell, 1, nullptr, 0));
        // The root stands for no mapping, so there is nothing to switch even in the right column.
        EXPECT_FALSE(dialog.informer->onEntryClick(dialog.tree->getRoot(), cell, 3, nullptr, 0));
    }
    struct Case {
        PPort* port;
        bool offered;
    };
    // Only the first port fits. The others fail on type, on direction, on belonging to the device
    // that is already connected to the alias, and on being the missing port's own alias.
    const Case cases[] = {
        {&here, true}, {&audio, false}, {&sender, false}, {synthIn, false}, {alias, false}};
    for (const Case& c : cases)
        EXPECT_EQ(PAliasPortInformer::offersPort(mapping, c.port), c.offered)
            << displayName(*c.port);
    out.disconnectAll();
}

TEST_F(PAliasPortDialog, PruningClosesTheDialogWithItsLastRow) {
    Held<PPortDescriptor> first = describe("O|Interface|One", "midi");
    Held<PPortDescriptor> second = describe("O|Interface|Two", "midi");
    PPort* one = registry.createAliasPort(first.get());
    PPort* two = registry.createAliasPort(second.get());
    TestPort out(synth.get(), "Out", false);
    out.connect(one);
    out.connect(two);
    CmArray ports(0, 10);
    ports.add(one);
    ports.add(two);
    Held<PAliasPortController> controller(new PAliasPortController(&ports));
    // The test does not delete the window, since closing it is left to the controller. The last
    // check therefore asks the desktop by controller and does not follow this pointer.
    auto* window = new UWindow(URect(10, 10, 300, 200), "Missing", 0);
    window->setController(controller.get());
    window->open();
    UDesktop* desktop = UDesktop::instance();
    ASSERT_EQ(desktop->findWindowByController(controller.get()), window);

    FMessage idle("Idle");
    // Cutting a connection leaves the row in place until the idle pass finds its alias empty. Two
    // rows become one and the window stays; then the last row goes and the window with it.
    out.disconnect(one);
    controller->handleMessage(idle);
    EXPECT_EQ(controller->countMappings(), 1);
    EXPECT_EQ(desktop->findWindowByController(controller.get()), window) << "still open";
    out.disconnect(two);
    controller->handleMessage(idle);
    EXPECT_EQ(controller->countMappings(), 0);
    EXPECT_EQ(desktop->findWindowByController(controller.get()), nullptr) << "closed";
}

TEST_F(PAliasPortDialog, ACopyHasRowsOfItsOwn) {
    Held<PPortDescriptor> descriptor = describe("O|Interface|Gone", "midi");
    PPort* alias = registry.createAliasPort(descriptor.get());
    TestPort out(synth.get(), "Out", false);
    out.connect(alias);
    TestPort here(interface.get(), "Here", true);
    CmArray ports(0, 10);
    ports.add(alias);
    auto* controller = new PAliasPortController(&ports);
    // Chosen before the copy is made, so the copy has to bring the port along. The flag is set
    // afterwards on the copy alone and must not show up in the original.
    controller->getMapping(0)->setDestPort(&here);
    Held<PAliasPortController> copy(controller->clone());
    ASSERT_EQ(copy->countMappings(), 1);
    EXPECT_NE(copy->getMapping(0), controller->getMapping(0));
    EXPECT_EQ(copy->getMapping(0)->getDestPort(), &here);
    copy->getMapping(0)->setMapAlways(1);
    EXPECT_EQ(controller->getMapping(0)->getMapAlways(), 0);
    // Released while the copy is still in use: what the copy's rows point to must not depend on
    // the original controller.
    controller->dropReference();
    EXPECT_EQ(copy->getMapping(0)->getAliasPort(), alias) << "the copy holds the port itself";
    out.disconnectAll();
}
