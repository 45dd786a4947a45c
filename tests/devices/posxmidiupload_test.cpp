// The upload from end to end: the loader and the MIDI interface in the
// studio, the simulated Pulsarbrick on virtual endpoints of the in-process
// MIDI services, every message through sockets, packets and the reader.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/updatehandler.h"
#include "components/fmessenger.h"
#include "containers/cmstring.h"
#include "corefoundation/cfrunloop.h"
#include "coremidi/miditestcontrol.h"
#include "devices/posxmidi.h"
#include "devices/pportregistry.h"
#include "devices/ppulsarbrickfirmware.h"
#include "devices/ppulsarbrickloader.h"
#include "devices/ppulsarbricksysex.h"
#include "devices/pstudio.h"
#include "gui/values/uvaluecontainer.h"
#include "platform/corefoundation/cfrunloopwaits.h"
#include "storage/fnpath.h"
#include "storage/ualert.h"
#include "support/clockscale.h"
#include "support/firmwarefiles.h"
#include "support/simulatedpulsarbrick.h"
#include "support/temporaryfolder.h"
#include "uploadalerts.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef PPulsarbrickLoader Loader;
typedef SimulatedPulsarbrick Sim;

void store(const char* key, const std::string& text) {
    PStudio::setDeviceSetting(Loader::kDeviceName, key, new CmString(text.c_str()));
}

}  // namespace

class POSXMidiUploadThreaded : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_UNLESS_CLOCK_SCALES();
        MIDITestSelectServer(kMIDITestServerInProcess);
        // Every message crosses two threads of the MIDI services: the time-outs
        // keep some real time even on a loaded machine.
        scale = std::make_unique<ClockScale>(20.0);
        UpdateHandler::instance(true);
        catchAlerts();
        studio = new PStudio;
    }
    void TearDown() override {
        if (!studio)
            return;
        if (loader)
            loader->joinUploadThread(-1);
        studio->shutdown();
        device.reset();
        studio->removeAllDevices();
        studio->dropReference();
        releaseAlerts();
    }

    // The device is on the machine when the program starts: the studio
    // starts, the MIDI interface joins it and is connected at once, one
    // socket per endpoint; the loader joins and connects to the machine
    // ports chosen for it, the device's.
    void detectAndChoose() {
        device = std::make_unique<Sim>();
        ASSERT_TRUE(device->publish("Pulsarbrick"));
        storeChoice();
        ASSERT_TRUE(studio->detectDevices());
        ASSERT_TRUE(POSXMidi::createInstance());
        midi = findDevice<POSXMidi>();
        ASSERT_NE(midi, nullptr);
        ASSERT_TRUE(midi->isConnected());
        loader = new Loader;
        ASSERT_TRUE(studio->addDevice(loader, 0x80));
        expectConnected();
    }
    // The choice of the port chooser: the interface's sockets, named by the
    // endpoints' unique IDs.
    void storeChoice() {
        store(PMidiDevice::kInputDeviceKey, POSXMidi::kDeviceName);
        store(PMidiDevice::kOutputDeviceKey, POSXMidi::kDeviceName);
        store(PMidiDevice::kInputPortKey,
              std::to_string(Sim::uniqueIDOf(device->getVirtualSource())));
        store(PMidiDevice::kOutputPortKey,
              std::to_string(Sim::uniqueIDOf(device->getVirtualDestination())));
    }
    void expectConnected() {
        PPort* in = loader->getInputPort(0, nullptr);
        PPort* out = loader->getOutputPort(0, nullptr);
        ASSERT_EQ(in->getConnectionCount(), 1);
        ASSERT_EQ(out->getConnectionCount(), 1);
        EXPECT_TRUE(in->getConnection(0)->isOfClass(POSXMidiInSocket::kClassName, true));
        EXPECT_TRUE(out->getConnection(0)->isOfClass(POSXMidiOutSocket::kClassName, true));
    }
    // A device plugged in while the program runs reaches the interface as a
    // setup change; the window connects the loader again before an upload.
    void replug() {
        device = std::make_unique<Sim>();
        ASSERT_TRUE(device->publish("Pulsarbrick"));
        storeChoice();
        const std::string in = std::to_string(Sim::uniqueIDOf(device->getVirtualSource()));
        const std::string out = std::to_string(Sim::uniqueIDOf(device->getVirtualDestination()));
        ASSERT_TRUE(KestrovanTest::cfRunLoopUntil(
            [&] { return midi->findOutputPort(in.c_str()) && midi->findInputPort(out.c_str()); }));
        ASSERT_TRUE(loader->connectPorts());
        expectConnected();
    }
    template <class Kind>
    Kind* findDevice() {
        for (int32 i = 0; i < studio->countDevices(); i++)
            if (PDeviceNode* node = studio->getDeviceAt(i))
                if (node->isOfClass(Kind::kClassName, true))
                    return static_cast<Kind*>(node);
        return nullptr;
    }
    // The chunk file written to disk and loaded as the user's choice.
    void loadFirmware(const FirmwareFile& file) {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(file.write(folder / "update.chf"));
        FNPath path((folder / "update.chf").c_str(), FPath::kFile);
        auto* firmware = new PPulsarbrickFirmware(&path);
        ASSERT_TRUE(firmware->isValid());
        loader->setFirmware(firmware);
        firmware->dropReference();
        loader->setPartFlags(Loader::kUploadHardware | Loader::kUploadSoftware, true);
    }
    void upload() {
        ASSERT_TRUE(loader->startUploadThread());
        ASSERT_TRUE(finishUpload(loader));
    }
    std::string text(int32 tag) {
        String value;
        loader->getValues()->getValueByTag(tag)->toString(value);
        return value.chars8();
    }
    std::vector<std::string> workerAlerts() { return takeWarnings(); }
    bool succeeded() const {
        return mainAlerts.size() == 1 && mainAlerts[0].first == "Firmware Upload was successful." &&
               mainAlerts[0].second == 2;
    }

    PPortRegistry registry;
    TemporaryFolder folder;
    std::unique_ptr<ClockScale> scale;
    PStudio* studio = nullptr;
    POSXMidi* midi = nullptr;
    Loader* loader = nullptr;
    std::unique_ptr<Sim> device;
};

TEST_F(POSXMidiUploadThreaded, uploadsBothPartsResetsAndVerifiesThroughTheMidiServices) {
    detectAndChoose();
    const FirmwareBytes software = FirmwareFile::pattern(40, 1);
    const FirmwareBytes hardware = FirmwareFile::pattern(20, 2);
    loadFirmware(FirmwareFile::complete(software, hardware));
    upload();

    EXPECT_EQ(workerAlerts(), std::vector<std::string>{});
    EXPECT_TRUE(succeeded());
    EXPECT_EQ(text(Loader::kCoreVersionTag), "01.02 - 27/08/03");
    EXPECT_EQ(text(Loader::kHardwareVersionTag), "03");
    EXPECT_EQ(text(Loader::kSoftwareVersionTag), "02.07 - 31/12/04");
    // Start, data (14 bytes a message) and end of each part, reset, version.
    std::vector<MidiBytes> received = device->received();
    ASSERT_EQ(received.size(), (1u + 3u + 1u) + (1u + 2u + 1u) + 2u);
    EXPECT_EQ(received.back(), (MidiBytes{0xF0, 0x7E, 0x7F, 0x11, 0x00, 0xF7}));
    EXPECT_FALSE(loader->isBusy());
}

TEST_F(POSXMidiUploadThreaded, eachMisbehaviourOfTheDeviceGivesItsStatus) {
    struct Case {
        Sim::Fault fault;
        bool succeeds;
    };
    // Split answers are reassembled and a clock inside an answer goes on
    // first: both are answers. The rest are not.
    const Case cases[] = {
        {Sim::kSilent, false},       {Sim::kLate, false},         {Sim::kMalformed, false},
        {Sim::kBadLength, false},    {Sim::kShortPayload, false}, {Sim::kForeignID, false},
        {Sim::kOtherDeviceID, true}, {Sim::kSplit, true},         {Sim::kRealtimeInside, true}};
    detectAndChoose();
    loadFirmware(FirmwareFile::complete(FirmwareFile::pattern(15, 1), FirmwareFile::pattern(4, 2)));
    for (const Case& one : cases) {
        SCOPED_TRACE("fault " + std::to_string(one.fault));
        device->faultAt(1, one.fault);
        mainAlerts.clear();
        upload();
        if (one.succeeds) {
            EXPECT_EQ(workerAlerts(), std::vector<std::string>{});
            EXPECT_TRUE(succeeded());
        } else {
            EXPECT_EQ(workerAlerts(), std::vector<std::string>{"Software Upload failed."});
            EXPECT_EQ(text(Loader::kStatusTag), "Firmware Upload failed.");
            EXPECT_TRUE(mainAlerts.empty());
        }
        // The next case's device is a fresh one, plugged in anew: it counts
        // its acknowledgements from 1 again.
        replug();
    }
}

TEST_F(POSXMidiUploadThreaded, anAcknowledgementOutOfStepFailsThePart) {
    // Acknowledgements carry no message number: one more than the messages
    // sent, wherever it lands, may answer the wrong message. Each case runs
    // often, so that the extra answer meets every timing of the upload
    // thread: the answer to the next message, a data message's wait, the
    // pause before the end, the pause after it. A copy that comes before the
    // next message can have crossed the wire stands in for no answer, even
    // when the device never answers that message and the counts match.
    //
    // An answer repeated 200 ms later must land within the pause it is aimed
    // at (the one after the end lasts 1000 ms): the clock runs slower for
    // those cases, so that a loaded machine's late delivery still lands
    // there. A copy 1 ms after the answer must come while the next message
    // is on the wire (7 ms): only the real clock keeps the device's delays
    // that close.
    const struct {
        const char* what;
        Sim::Fault fault;
        int at;  // 0: every acknowledgement
        int repeatDelay;
        int runs;
        int silentAt;  // 0: the device answers every message
        double clock;
    } cases[] = {
        {"twice in one packet", Sim::kDuplicateInPacket, 0, 0, 6, 0, 20.0},
        {"twice in one list", Sim::kDuplicateInList, 0, 0, 6, 0, 20.0},
        {"twice in two lists", Sim::kDuplicateApart, 0, 0, 6, 0, 20.0},
        {"a data message answered again 200 ms later", Sim::kRepeated, 1, 200, 20, 0, 5.0},
        {"the end answered again 200 ms later", Sim::kRepeated, 4, 200, 20, 0, 5.0},
        {"an answer to the next message before it is sent", Sim::kRepeated, 1, 1, 20, 0, 20.0},
        {"a copy 1 ms later in place of the next message's answer", Sim::kRepeated, 1, 1, 10, 2,
         1.0},
        {"a copy 1 ms later in place of the end's answer", Sim::kRepeated, 3, 1, 6, 4, 20.0},
    };
    detectAndChoose();
    loadFirmware(FirmwareFile::complete(FirmwareFile::pattern(14 * 3, 1), {}));
    loader->setPartFlags(Loader::kUploadHardware, false);
    for (const auto& one : cases) {
        scale.reset();
        scale = std::make_unique<ClockScale>(one.clock);
        for (int run = 0; run < one.runs; run++) {
            SCOPED_TRACE(std::string(one.what) + ", run " + std::to_string(run));
            replug();
            device->faultAt(one.at, one.fault);
            if (one.silentAt)
                device->faultAt(one.silentAt, Sim::kSilent);
            device->setRepeatDelay(one.repeatDelay);
            mainAlerts.clear();
            upload();
            EXPECT_EQ(workerAlerts(), std::vector<std::string>{"Software Upload failed."});
            EXPECT_EQ(text(Loader::kStatusTag), "Firmware Upload failed.");
            EXPECT_TRUE(mainAlerts.empty());
            // Neither reset nor version request went out.
            for (const MidiBytes& message : device->received())
                EXPECT_TRUE(message[3] != 0x03 && message[3] != 0x11);
        }
    }
}

TEST_F(POSXMidiUploadThreaded, aStandInAcknowledgementLeavesTheLastWordToTheVersions) {
    // A copy of an earlier acknowledgement that comes in place of the answer
    // to a message the device never took, after that message went out, looks
    // to the host like a slow answer: the part is sent in full as far as it
    // can tell. The device that missed a message runs the old software after
    // the reset, and says so: the upload is not reported as done.
    const struct {
        const char* what;
        int missed;
    } cases[] = {
        {"message 2 missed, message 1's answer again in its place", 2},
        {"the end missed, message 3's answer again in its place", 4},
    };
    Sim::Versions old;
    old.software[1] = 0x06;  // 02.06
    detectAndChoose();
    loadFirmware(FirmwareFile::complete(FirmwareFile::pattern(14 * 3, 1), {}));
    loader->setPartFlags(Loader::kUploadHardware, false);
    // The copies come well inside the time-outs on a loaded machine too.
    scale.reset();
    scale = std::make_unique<ClockScale>(5.0);
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        replug();
        device->faultAt(one.missed, Sim::kStandIn);
        device->setRepeatDelay(200);
        device->setVersions(old);
        mainAlerts.clear();
        upload();
        EXPECT_EQ(workerAlerts(),
                  std::vector<std::string>{"The firmware was sent, but the Pulsarbrick did not "
                                           "confirm it."});
        EXPECT_TRUE(mainAlerts.empty());
        // The part went out whole: the reset and the version request followed.
        std::vector<MidiBytes> received = device->received();
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(received.back()[3], PPulsarbrickMessage::kVersionRequest);
    }
}

TEST_F(POSXMidiUploadThreaded, theVerificationComparesTheReplyThatAnsweredIt) {
    // The device answers the version request with the old software version,
    // then once more with the one sent: the first reply is the answer, and
    // it does not confirm the upload.
    Sim::Versions old;
    old.software[1] = 0x06;  // 02.06
    detectAndChoose();
    loadFirmware(FirmwareFile::complete(FirmwareFile::pattern(3, 1), {}));
    loader->setPartFlags(Loader::kUploadHardware, false);
    for (int repeatDelay : {0, 1}) {
        for (int run = 0; run < 10; run++) {
            SCOPED_TRACE("second reply after " + std::to_string(repeatDelay) + " ms, run " +
                         std::to_string(run));
            replug();
            device->setVersions(old);
            device->setRepeatVersions(Sim::Versions());
            device->versionFault(Sim::kRepeated);
            device->setRepeatDelay(repeatDelay);
            mainAlerts.clear();
            upload();
            EXPECT_EQ(workerAlerts(),
                      std::vector<std::string>{
                          "The firmware was sent, but the Pulsarbrick did not confirm it."});
            EXPECT_TRUE(mainAlerts.empty());
        }
    }
}
