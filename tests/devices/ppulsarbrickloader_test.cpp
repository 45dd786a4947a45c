/*
 * Runs firmware uploads against a simulated device and checks what goes over the wire, which texts
 * and alerts the user gets, and how the loader comes to rest. The threaded fixture joins loader
 * and device, speeds up the clock and records the status texts. Its tests choose a firmware and a
 * fault, run the upload on its worker thread, let finishUpload deliver what was posted, and then
 * compare messages, worker warnings and main-thread alerts. The tests after it use the loader
 * without that thread, and the last one runs the start-up procedures in a child process.
 */
#include "devices/ppulsarbrickloader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/onetimeprocedure.h"
#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/fmemorystream.h"
#include "devices/ppulsarbrickfirmware.h"
#include "devices/pstudio.h"
#include "devices/psysexevent.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/uvaluecontainer.h"
#include "containers/fmemorystream.h"
#include "platform/corefoundation/cfrunloopwaits.h"
#include "storage/fnpath.h"
#include "storage/ualert.h"
#include "support/clockscale.h"
#include "support/firmwarefiles.h"
#include "support/recordingapplication.h"
#include "support/simulatedpulsarbrick.h"
#include "support/temporaryfolder.h"
#include "uploadalerts.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

typedef PPulsarbrickLoader Loader;
typedef SimulatedPulsarbrick Sim;

// Waits, on a thread without a run loop, until the condition holds; false
// when it still does not after a time only a fault takes.
template <class Condition>
bool waitUntil(Condition&& condition) {
    // turnUntil does the checking and the giving up. What is added here is the pause of 1 ms
    // between two checks.
    return turnUntil(condition, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
}

std::string textOf(Loader* loader, int32 tag) {
    String text;
    loader->getValues()->getValueByTag(tag)->toString(text);
    return text.chars8();
}

// A firmware read from a chunk file in memory.
PPulsarbrickFirmware* firmwareOf(const FirmwareFile& file) {
    auto* firmware = new PPulsarbrickFirmware;
    auto* stream = new FMemoryStream;
    stream->writeRaw(file.bytes().data(), static_cast<int64>(file.bytes().size()));
    // The result is not looked at, because some tests need a firmware that failed to load. The
    // caller gets the object either way and has to release it.
    firmware->loadStream(stream, "chf");
    return firmware;
}

// Every text a string value takes, on the thread that sets it.
class TextRecorder : public CmObject {
public:
    void objectUpdated(CmObject* changed, int32 message) override {
        // The class is checked before the cast below, since a dependent may hear from values of
        // other kinds.
        if (message != UValue::kChanged || !changed->isOfClass(UStringValue::kClassName, true))
            return;
        // The text is fetched before the lock is taken, so the lock covers nothing but the list.
        String text = static_cast<UStringValue*>(changed)->getString();
        std::lock_guard<std::mutex> guard(lock);
        texts.push_back(text.chars8());
    }
    std::vector<std::string> taken() {
        // Status texts are set on the upload's thread while a test may read the list on its own.
        // The caller gets a copy made under the lock.
        std::lock_guard<std::mutex> guard(lock);
        return texts;
    }
    void clear() {
        std::lock_guard<std::mutex> guard(lock);
        texts.clear();
    }

private:
    std::mutex lock;
    std::vector<std::string> texts;
};

MidiBytes command(uint8_t code) {
    // A system exclusive message in six bytes: 0xF0 opens it, 0x7E marks it as universal
    // non-real-time, 0x7F addresses every device, and 0xF7 closes it. The tests tell these
    // messages apart by the code in the fourth byte.
    return {0xF0, 0x7E, 0x7F, code, 0x00, 0xF7};
}

MidiBytes data(uint8_t code, const FirmwareBytes& image, size_t from, int n) {
    // The expected bytes are packed by the same class as the real messages. Comparisons with them
    // check how an image is split and in which order it is sent, and take the packing itself as
    // given.
    PPulsarbrickMessage message = PPulsarbrickMessage::packed(code, image.data() + from, n);
    return MidiBytes(message.getBytes(), message.getBytes() + message.getLength());
}

}  // namespace

class PPulsarbrickLoaderThreaded : public ::testing::Test {
protected:
    void SetUp() override {
        // May leave SetUp before the loader exists, which is why TearDown starts by asking for it.
        SKIP_UNLESS_CLOCK_SCALES();
        // Fast, yet with room for a loaded machine: the shortest wait, the
        // version timeout, still lasts 150 ms of real time.
        scale = std::make_unique<ClockScale>(10.0);
        UpdateHandler::instance(true);
        // Installed before the loader is made, so that no alert of the upload waits for a user.
        catchAlerts();
        loader = new Loader;
        device = std::make_unique<Sim>();
        device->attach(loader);
        UValue* status = loader->getValues()->getValueByTag(Loader::kStatusTag);
        // Without this, changes are delivered later and together, and the recorder would miss the
        // short-lived texts between two deliveries.
        status->setImmediateNotification(true);
        status->attachDependent(&statuses);
    }
    void TearDown() override {
        // Null when the test was skipped, or when the test has released the loader itself, as the
        // one about stopping does.
        if (!loader)
            return;
        // The recorder is a member of the fixture. It is detached while the loader and its values
        // still exist, so the value does not keep a pointer to it.
        loader->getValues()->getValueByTag(Loader::kStatusTag)->detachDependent(&statuses);
        // The device is attached to the loader, so it goes first.
        device.reset();
        loader->dropReference();
        releaseAlerts();
    }

    void select(const FirmwareFile& file,
                uint32 parts = Loader::kUploadHardware | Loader::kUploadSoftware) {
        PPulsarbrickFirmware* firmware = firmwareOf(file);
        loader->setFirmware(firmware);
        // The loader holds a reference of its own from setFirmware on; this one gives up the
        // reference firmwareOf returned.
        firmware->dropReference();
        // Adds the given bits and leaves bits set earlier alone. A test that wants fewer parts
        // than its previous round must clear them with false first.
        loader->setPartFlags(parts, true);
    }
    // Runs one upload to its end and delivers what it posted.
    void upload() {
        // An ASSERT that fails in here leaves upload() alone, not the test that called it. The
        // test goes on to its own checks.
        ASSERT_TRUE(loader->startUploadThread());
        ASSERT_TRUE(finishUpload(loader));
    }
    std::vector<std::string> workerAlerts() {
        // The loader's boxes are warnings.
        return takeWarnings();
    }
    bool succeeded() const {
        // Exactly one alert must be there: success reported twice, or together with another alert,
        // does not count. Tests with several rounds clear mainAlerts themselves before the next.
        return mainAlerts.size() == 1 && mainAlerts[0].first == "Firmware Upload was successful." &&
               mainAlerts[0].second == 2;
    }
    void expectIdle() {
        EXPECT_FALSE(loader->isBusy());
        // The value is what the user interface sees of the busy state, so it has to return to 0
        // together with the flag.
        EXPECT_EQ(loader->getValues()->getValueByTag(Loader::kUploadProcessTag)->getValue(), 0);
    }

    std::unique_ptr<ClockScale> scale;
    Loader* loader = nullptr;
    std::unique_ptr<Sim> device;
    TextRecorder statuses;
};

TEST_F(PPulsarbrickLoaderThreaded, uploadsBothPartsResetsAndVerifiesInTheWireOrder) {
    // A data message carries up to 14 image bytes. The lengths 15 and 20 give two messages per
    // part, 14 + 1 and 14 + 6, so both a full and a partly filled message are sent.
    FirmwareBytes software = FirmwareFile::pattern(15, 1);
    FirmwareBytes hardware = FirmwareFile::pattern(20, 2);
    select(FirmwareFile::complete(software, hardware));
    upload();

    // A start command, the data and an end command for the software, the same for the hardware,
    // then one reset for both and the version request. The end command repeats the code of the
    // part's data messages: 0x04 for software, 0x02 for hardware.
    std::vector<MidiBytes> expected = {command(0x09),
                                       data(0x04, software, 0, 14),
                                       data(0x04, software, 14, 1),
                                       command(0x04),
                                       command(0x09),
                                       data(0x02, hardware, 0, 14),
                                       data(0x02, hardware, 14, 6),
                                       command(0x02),
                                       command(0x03),
                                       command(0x11)};
    EXPECT_EQ(device->received(), expected);
    // The running count of sent bytes is shown in hexadecimal: 0E is 14, 0F is 15 and 14 is 20. It
    // starts again for the second part, and an empty text closes each part.
    std::vector<std::string> expectedStatuses = {"Uploading Firmware", "0E", "0F", "",
                                                 "Uploading Firmware", "0E", "14", ""};
    for (int i = 6; i >= 1; i--)
        expectedStatuses.push_back("Resetting Pulsarbrick ~ " + std::to_string(i) + " sec");
    expectedStatuses.push_back("");
    EXPECT_EQ(statuses.taken(), expectedStatuses);
    EXPECT_EQ(textOf(loader, Loader::kCoreVersionTag), "01.02 - 27/08/03");
    EXPECT_EQ(textOf(loader, Loader::kHardwareVersionTag), "03");
    // The file made by complete() dates software 2.7 to 31/12/27, while the device answers with
    // 31/12/04. The upload still succeeds, so a different date does not stand in the way of the
    // confirmation.
    EXPECT_EQ(textOf(loader, Loader::kSoftwareVersionTag), "02.07 - 31/12/04");
    EXPECT_EQ(loader->getValues()->getValueByTag(Loader::kStatusVisibleTag)->getValue(), 0);
    EXPECT_TRUE(workerAlerts().empty());
    // No worker warning and one success alert: an upload reports its end in one of the two ways.
    EXPECT_TRUE(succeeded());
    expectIdle();
}

TEST_F(PPulsarbrickLoaderThreaded, aMisbehavingDeviceFailsTheUploadWithoutReset) {
    struct Case {
        int at;
        Sim::Fault fault;
        const char* alert;
    };
    // A 15-byte software image: acknowledgements 1 and 2 for its data, 3 for
    // its end; 4 is the hardware part's first.
    const Case cases[] = {{1, Sim::kSilent, "Software Upload failed."},
                          {3, Sim::kSilent, "Software Upload failed."},
                          {4, Sim::kSilent, "Hardware Upload failed."},
                          {1, Sim::kLate, "Software Upload failed."},
                          {2, Sim::kMalformed, "Software Upload failed."},
                          {1, Sim::kBadLength, "Software Upload failed."},
                          {1, Sim::kShortPayload, "Software Upload failed."},
                          {1, Sim::kForeignID, "Software Upload failed."},
                          {1, Sim::kSplit, "Software Upload failed."},
                          {1, Sim::kRealtimeInside, "Software Upload failed."},
                          // One answer more than the messages sent.
                          {1, Sim::kDuplicateApart, "Software Upload failed."},
                          {3, Sim::kRepeated, "Software Upload failed."},
                          {4, Sim::kRepeated, "Hardware Upload failed."}};
    for (const Case& one : cases) {
        SCOPED_TRACE(std::to_string(one.at) + " fault " + std::to_string(one.fault));
        // A new device starts with an empty list of received messages and counts its
        // acknowledgements from the beginning, as the case's number expects.
        device = std::make_unique<Sim>();
        device->attach(loader);
        // The number picks one acknowledgement to spoil. Other tests pass 0, which applies the
        // fault to all of them.
        device->faultAt(one.at, one.fault);
        mainAlerts.clear();
        select(FirmwareFile::complete(FirmwareFile::pattern(15, 1), FirmwareFile::pattern(4, 2)));
        upload();
        EXPECT_EQ(workerAlerts(), std::vector<std::string>{one.alert});
        EXPECT_EQ(textOf(loader, Loader::kStatusTag), "Firmware Upload failed.");
        // Unlike the texts of a running upload, the failure text stays on show after the end.
        EXPECT_EQ(loader->getValues()->getValueByTag(Loader::kStatusVisibleTag)->getValue(), 1);
        // After a failure the reset must not go out: the device would restart with half a
        // firmware.
        for (const MidiBytes& message : device->received()) EXPECT_NE(message, command(0x03));
        EXPECT_TRUE(mainAlerts.empty());
        expectIdle();
    }
}

TEST_F(PPulsarbrickLoaderThreaded, noAcknowledgementWaitsTheDataTimeOut) {
    // No acknowledgement comes at all. The three bytes fit into one data message, so the first
    // wait for an answer is also the last.
    device->faultAt(0, Sim::kSilent);
    select(FirmwareFile::complete(FirmwareFile::pattern(3, 1), {}));
    ClockStopwatch watch;
    upload();
    // The whole upload lasts the pause after the start command plus one time-out. A second attempt
    // or a wait after the start command would make it longer.
    watch.expectAbout(Loader::kStartPause + Loader::kDataTimeout);
    // The start command and the one data message; after the time-out not even the end command is
    // sent.
    EXPECT_EQ(device->received().size(), 2u);
    EXPECT_EQ(workerAlerts(), std::vector<std::string>{"Software Upload failed."});
    expectIdle();
}

TEST_F(PPulsarbrickLoaderThreaded, anotherDeviceIDIsStillAnAnswer) {
    device->faultAt(0, Sim::kOtherDeviceID);
    // Acknowledgements and version replies are faulted separately, so both are told to answer
    // under another ID.
    device->versionFault(Sim::kOtherDeviceID);
    select(FirmwareFile::complete(FirmwareFile::pattern(15, 1), FirmwareFile::pattern(3, 2)));
    upload();
    EXPECT_TRUE(succeeded());
    EXPECT_EQ(textOf(loader, Loader::kCoreVersionTag), "01.02 - 27/08/03");
}

TEST_F(PPulsarbrickLoaderThreaded, withoutFirmwareNothingIsSent) {
    // Both parts are wanted, so the missing firmware is the one reason left for the warning.
    loader->setPartFlags(Loader::kUploadHardware | Loader::kUploadSoftware, true);
    upload();
    EXPECT_EQ(workerAlerts(),
              std::vector<std::string>{"There is no valid firmware file selected."});
    EXPECT_TRUE(device->received().empty());
    // The refusal comes before the first status text, so the display does not flicker.
    EXPECT_TRUE(statuses.taken().empty());
    EXPECT_TRUE(mainAlerts.empty());
    expectIdle();
}

TEST_F(PPulsarbrickLoaderThreaded, anUploadWithNoPartToSendSendsAndResetsNothing) {
    // Neither part wanted; then only the hardware part wanted of a file that
    // carries the software image alone.
    FirmwareFile softwareOnly;
    softwareOnly.container()
        .revision({}, {}, {2, 7, 1, 1, 3})
        .software(FirmwareFile::pattern(15, 1));
    // In the first case there are images but no wish to send one, in the second a wish but no
    // matching image. The loader has to look at both together and gives the same warning as
    // without a firmware.
    const struct {
        FirmwareFile file;
        uint32 parts;
    } cases[] = {
        {FirmwareFile::complete(FirmwareFile::pattern(15, 1), FirmwareFile::pattern(3, 2)), 0},
        {softwareOnly, Loader::kUploadHardware},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.parts);
        // select() just adds bits, so those of the round before have to be cleared here.
        loader->setPartFlags(Loader::kUploadHardware | Loader::kUploadSoftware, false);
        select(one.file, one.parts);
        upload();
        EXPECT_TRUE(device->received().empty());
        EXPECT_EQ(workerAlerts(),
                  std::vector<std::string>{"There is no valid firmware file selected."});
        EXPECT_TRUE(mainAlerts.empty());
        expectIdle();
    }
}

TEST_F(PPulsarbrickLoaderThreaded, aFileWithADamagedImageOrNothingToSendCannotBeUploaded) {
    FirmwareFile damaged;
    damaged.container()
        .revision({3, 1, 1, 1, 3}, {}, {2, 7, 1, 1, 3})
        .software(FirmwareFile::pattern(15, 1), FirmwareFile::kWrongSum)
        .hardware(FirmwareFile::pattern(3, 2));
    FirmwareFile revisionOnly;
    revisionOnly.container().revision({1, 0, 1, 1, 3}, {}, {});
    for (const FirmwareFile& file : {damaged, revisionOnly}) {
        PPulsarbrickFirmware* firmware = firmwareOf(file);
        // The hardware image in the damaged file is good, and the firmware is invalid all the
        // same. The loader therefore has no chance to send that one part.
        EXPECT_FALSE(firmware->isValid());
        loader->setFirmware(firmware);
        firmware->dropReference();
        // Offering an invalid firmware leaves the loader with none, so the upload below ends with
        // the warning for a missing file.
        EXPECT_EQ(loader->getFirmware(), nullptr);
        loader->setPartFlags(Loader::kUploadHardware | Loader::kUploadSoftware, true);
        upload();
        EXPECT_TRUE(device->received().empty());
        EXPECT_EQ(workerAlerts(),
                  std::vector<std::string>{"There is no valid firmware file selected."});
        EXPECT_TRUE(mainAlerts.empty());
    }
}

TEST_F(PPulsarbrickLoaderThreaded, onlyTheDevicesConfirmationOfWhatWasSentIsSuccess) {
    // Success now hangs on the version reply's 1500 ms: a slower clock keeps
    // that wait long enough in real time on a loaded machine.
    scale.reset();
    scale = std::make_unique<ClockScale>(10.0);
    Sim::Versions otherSoftware;
    // Just the minor number differs from the 2.7 in the file, which is enough to withhold the
    // confirmation.
    otherSoftware.software[1] = 0x08;  // 02.08
    Sim::Versions otherHardware;
    otherHardware.hardware = 0x04;
    // A reply that cannot be read leaves "not verified" in the texts. A readable reply with the
    // wrong version is shown as it is, and the upload still counts as unconfirmed. The version of
    // a part that was not sent does not matter.
    const struct {
        const char* what;
        Sim::Fault fault;
        Sim::Versions versions;
        uint32 parts;
        bool confirmed;
        const char* coreText;
    } cases[] = {
        {"silent after the reset", Sim::kSilent, {}, 0xC, false, "not verified"},
        {"reply too long for its count", Sim::kBadLength, {}, 0xC, false, "not verified"},
        {"reply too short", Sim::kShortPayload, {}, 0xC, false, "not verified"},
        {"another software version", Sim::kNoFault, otherSoftware, 0xC, false, "01.02 - 27/08/03"},
        {"another hardware version", Sim::kNoFault, otherHardware, 0xC, false, "01.02 - 27/08/03"},
        // The hardware part was not sent: its version is not the upload's.
        {"software only", Sim::kNoFault, otherHardware, Loader::kUploadSoftware, true,
         "01.02 - 27/08/03"},
        {"both confirmed", Sim::kNoFault, {}, 0xC, true, "01.02 - 27/08/03"},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        device = std::make_unique<Sim>();
        device->attach(loader);
        // Faults the version reply alone. The acknowledgements stay good, so the data gets through
        // in every round.
        device->versionFault(one.fault);
        device->setVersions(one.versions);
        mainAlerts.clear();
        loader->setPartFlags(Loader::kUploadHardware | Loader::kUploadSoftware, false);
        select(FirmwareFile::complete(FirmwareFile::pattern(15, 1), FirmwareFile::pattern(3, 2)),
               one.parts);
        upload();
        // The whole dialogue ran: reset and version request last.
        std::vector<MidiBytes> received = device->received();
        // Stops here if fewer than two messages came, since the next line reads the one before the
        // last.
        ASSERT_GE(received.size(), 2u);
        EXPECT_EQ(received[received.size() - 2], command(0x03));
        EXPECT_EQ(received.back(), command(0x11));
        EXPECT_EQ(textOf(loader, Loader::kCoreVersionTag), one.coreText);
        if (one.confirmed) {
            EXPECT_TRUE(workerAlerts().empty());
            EXPECT_TRUE(succeeded());
        } else {
            // A warning of its own and not "Upload failed": all data was acknowledged, and what is
            // missing is the proof that the device runs it.
            EXPECT_EQ(workerAlerts(),
                      std::vector<std::string>{
                          "The firmware was sent, but the Pulsarbrick did not confirm it."});
            EXPECT_TRUE(mainAlerts.empty());
        }
        expectIdle();
    }
}

TEST_F(PPulsarbrickLoaderThreaded, verifyingDuringAnUploadDoesNothing) {
    // The device never acknowledges: the upload waits for its first answer.
    device->faultAt(0, Sim::kSilent);
    select(FirmwareFile::complete(FirmwareFile::pattern(3, 1), {}));
    // A text the loader does not write itself. If the verification touched the versions, it would
    // be gone.
    static_cast<UStringValue*>(loader->getValues()->getValueByTag(Loader::kCoreVersionTag))
        ->setString(u"shown");
    ASSERT_TRUE(loader->startUploadThread());
    // The start command and the data message are out, so from here on the upload is waiting for
    // the acknowledgement and the verification falls into that wait.
    ASSERT_TRUE(waitUntil([&] { return device->received().size() >= 2; }));
    ASSERT_EQ(device->received().size(), 2u);
    EXPECT_FALSE(loader->verifyDevice());
    ASSERT_TRUE(finishUpload(loader));
    // No version request went out and the texts stayed; the upload failed
    // as the silent device demands.
    EXPECT_EQ(device->received().size(), 2u);
    EXPECT_EQ(textOf(loader, Loader::kCoreVersionTag), "shown");
    EXPECT_EQ(workerAlerts(), std::vector<std::string>{"Software Upload failed."});
    expectIdle();
}

TEST_F(PPulsarbrickLoaderThreaded, aFailedAllocationOnTheWayLosesOnlyThatMessage) {
    device->failAllocation(true);
    const MidiBytes reset = command(0x03);
    // The failure must not leave sendSysex as an exception. The message is dropped, and the loader
    // stays usable for the next one.
    EXPECT_NO_THROW(loader->sendSysex(reset.data(), static_cast<int32>(reset.size())));
    device->failAllocation(false);
    loader->sendSysex(reset.data(), static_cast<int32>(reset.size()));
    // One message, not two: the lost one is not kept and sent later.
    EXPECT_EQ(device->received(), std::vector<MidiBytes>{reset});
}

TEST_F(PPulsarbrickLoaderThreaded, aLargeImageCountsItsBytesInHexadecimal) {
    std::string atEnd;
    // The observer reads the status when the end command arrives. After the upload it would be too
    // late, since the text has been cleared by then.
    device->setObserver([&](const MidiBytes& message) {
        if (message == command(0x04))
            atEnd = textOf(loader, Loader::kStatusTag);
    });
    select(FirmwareFile::complete(FirmwareFile::pattern(4096, 5), {}), Loader::kUploadSoftware);
    upload();
    // 4096 is 1000 in hexadecimal, one digit more than two-digit counts have room for, and no
    // digit may be cut off.
    EXPECT_EQ(atEnd, "1000");
    // One start command, 293 data messages (292 * 14 = 4088 bytes and a last one with 8), one end
    // command, then the reset and the version request.
    EXPECT_EQ(device->received().size(), 1u + 293u + 1u + 2u);
    EXPECT_TRUE(succeeded());
}

TEST_F(PPulsarbrickLoaderThreaded, aSecondStartWhileBusyDoesNothing) {
    device->faultAt(0, Sim::kSilent);
    select(FirmwareFile::complete(FirmwareFile::pattern(3, 1), {}));
    ASSERT_TRUE(loader->startUploadThread());
    // Busy from the moment the start returns, whether or not the worker has begun to run. That is
    // what makes the second start below fail.
    EXPECT_TRUE(loader->isBusy());
    EXPECT_FALSE(loader->startUploadThread());
    ASSERT_TRUE(finishUpload(loader));
    // A second worker would have sent a start command and data of its own.
    EXPECT_EQ(device->received().size(), 2u);
    expectIdle();
}

TEST_F(PPulsarbrickLoaderThreaded, repliesNobodyWaitsForCountForNothing) {
    // Acknowledgements that arrive while no request waits.
    for (int i = 0; i < 3; i++) {
        auto* ack = new PSysexEvent(Sim::acknowledgement().data(), 5);
        // The result 0 says that the loader had no use for the event; a version reply gives 1.
        EXPECT_EQ(loader->receiveMidiEvent(0, ack), 0);
        ack->dropReference();
    }
    device->faultAt(0, Sim::kSilent);
    select(FirmwareFile::complete(FirmwareFile::pattern(3, 1), {}));
    upload();
    // Had the three early acknowledgements been kept, the upload would have taken them as answers
    // and sent its end command as the third message.
    EXPECT_EQ(device->received().size(), 2u);
    EXPECT_EQ(workerAlerts(), std::vector<std::string>{"Software Upload failed."});

    // A version reply that comes after the verification ran out of time
    // changes none of its "not verified" texts, nor does it answer the next
    // request; nor does an acknowledgement answer it.
    device->versionFault(Sim::kLate);
    // Twice the time-out, so the reply is certain to come after the verification has given up.
    device->setLateDelay(Loader::kVersionTimeout * 2);
    const int sent = device->answersSent();
    EXPECT_FALSE(loader->verifyDevice());
    // Waits for the late reply to be sent; checked sooner, the texts below would prove nothing.
    EXPECT_TRUE(waitUntil([&] { return device->answersSent() > sent; }));
    for (int32 tag :
         {Loader::kCoreVersionTag, Loader::kHardwareVersionTag, Loader::kSoftwareVersionTag})
        EXPECT_EQ(textOf(loader, tag), "not verified");
    device->versionFault(Sim::kSilent);
    // Hands the loader an acknowledgement as the version request goes out, while the loader is
    // waiting for a version reply. The wrong kind of answer must not end that wait with success.
    device->setObserver([this](const MidiBytes&) {
        auto* ack = new PSysexEvent(Sim::acknowledgement().data(), 5);
        loader->receiveMidiEvent(0, ack);
        ack->dropReference();
    });
    EXPECT_FALSE(loader->verifyDevice());
    for (int32 tag :
         {Loader::kCoreVersionTag, Loader::kHardwareVersionTag, Loader::kSoftwareVersionTag})
        EXPECT_EQ(textOf(loader, tag), "not verified");
}

TEST_F(PPulsarbrickLoaderThreaded, aReplyAsTheVerificationRunsOutOfTimeLeavesNoMixedTexts) {
    // The reply arrives just as the verification, out of time, begins to
    // write "not verified": it is handed to the loader the moment the first
    // of the three texts changes, on the writer's own thread, so the reply
    // handler runs between the writes. The texts are the time-out's, all
    // three.
    struct Interrupter : CmObject {
        void objectUpdated(CmObject* changed, int32 message) override {
            // Reacts once, to the first "not verified". The flag is set before the reply is handed
            // over, so a change caused by that reply cannot start the whole thing again.
            if (message == UValue::kChanged && !fired &&
                std::string(static_cast<UStringValue*>(changed)->getString().chars8()) ==
                    "not verified") {
                fired = true;
                MidiBytes reply = Sim::versionReply(Sim::Versions());
                auto* event = new PSysexEvent(reply.data(), static_cast<int32>(reply.size()));
                loader->receiveMidiEvent(0, event);
                event->dropReference();
            }
        }
        Loader* loader = nullptr;
        bool fired = false;
    } interrupter;
    interrupter.loader = loader;
    UValue* core = loader->getValues()->getValueByTag(Loader::kCoreVersionTag);
    // With immediate notification the dependent is called from within the write of the first text,
    // before the other two are written. This places the reply exactly between them.
    core->setImmediateNotification(true);
    core->attachDependent(&interrupter);
    device->versionFault(Sim::kSilent);
    EXPECT_FALSE(loader->verifyDevice());
    // The interrupter is a local object, so it is detached before the function ends.
    core->detachDependent(&interrupter);
    // Without this check the test would also pass if the reply had never been delivered.
    EXPECT_TRUE(interrupter.fired);
    for (int32 tag :
         {Loader::kCoreVersionTag, Loader::kHardwareVersionTag, Loader::kSoftwareVersionTag})
        EXPECT_EQ(textOf(loader, tag), "not verified");

    // The next verification's reply is shown again.
    device->versionFault(Sim::kNoFault);
    EXPECT_TRUE(loader->verifyDevice());
    EXPECT_EQ(textOf(loader, Loader::kCoreVersionTag), "01.02 - 27/08/03");
    EXPECT_EQ(textOf(loader, Loader::kHardwareVersionTag), "03");
    EXPECT_EQ(textOf(loader, Loader::kSoftwareVersionTag), "02.07 - 31/12/04");
}

TEST_F(PPulsarbrickLoaderThreaded, versionRepliesAreDecodedOrRefused) {
    const struct {
        Sim::Fault fault;
        bool verified;
    } cases[] = {{Sim::kNoFault, true},
                 {Sim::kBadLength, false},
                 {Sim::kShortPayload, false},
                 {Sim::kSilent, false}};
    // The good reply comes first, so the first bad one has a real version text to replace. A
    // refused reply must not leave the old version standing.
    for (const auto& one : cases) {
        SCOPED_TRACE(one.fault);
        device->versionFault(one.fault);
        EXPECT_EQ(loader->verifyDevice(), one.verified);
        EXPECT_EQ(textOf(loader, Loader::kCoreVersionTag),
                  one.verified ? "01.02 - 27/08/03" : "not verified");
    }
}

TEST_F(PPulsarbrickLoaderThreaded, theBusyChangeReachesDependentsOnTheMainThread) {
    struct Watcher : CmObject {
        // Notes the thread of each busy message and leaves other messages aside, because the
        // loader may report other changes too.
        void objectUpdated(CmObject*, int32 message) override {
            if (message == 1)
                threads.push_back(std::this_thread::get_id());
        }
        std::vector<std::thread::id> threads;
    } watcher;
    loader->attachDependent(&watcher);
    select(FirmwareFile::complete(FirmwareFile::pattern(3, 1), {}),
           0);  // nothing to send: the upload ends at once
    upload();
    // The upload is over and the watcher has heard nothing: the worker leaves the change for the
    // update handler and does not call dependents from its own thread.
    EXPECT_TRUE(watcher.threads.empty());
    // The collected changes are delivered here, on the calling thread, which the loop below
    // confirms.
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    ASSERT_FALSE(watcher.threads.empty());
    for (std::thread::id id : watcher.threads) EXPECT_EQ(id, std::this_thread::get_id());
    loader->detachDependent(&watcher);
}

TEST_F(PPulsarbrickLoaderThreaded, stoppingDuringAnUploadEndsTheThread) {
    // In real time: a stop that waited for the answer's time-out would take
    // its 3 s, and a loaded machine has all of them to end it sooner.
    scale.reset();
    device->faultAt(0, Sim::kSilent);
    select(FirmwareFile::complete(FirmwareFile::pattern(3, 1), {}));
    ASSERT_TRUE(loader->startUploadThread());
    // The upload waits for the device's first answer.
    ASSERT_TRUE(waitUntil([&] { return device->received().size() >= 2; }));
    ClockStopwatch watch;
    // Returns when the worker has ended, as the idle check right after it requires. It has to wake
    // the worker from its wait for an answer, not sit out the time-out.
    loader->stopUpload();
    EXPECT_LT(watch.milliseconds(), Loader::kDataTimeout);
    expectIdle();
    // Stopping is no failure, so no warning is shown.
    EXPECT_TRUE(workerAlerts().empty());
    // Runs whatever the worker may have posted before it ended, so that a success alert still
    // waiting in the queue would show up in the next check.
    FMessenger::instance()->dispatchPosted();
    EXPECT_TRUE(mainAlerts.empty());

    // Destroying the loader during an upload ends it too.
    ASSERT_TRUE(loader->startUploadThread());
    // The same order of release as in TearDown, but with a running upload. Setting the pointer to
    // null then keeps TearDown from releasing the loader a second time.
    device.reset();
    loader->getValues()->getValueByTag(Loader::kStatusTag)->detachDependent(&statuses);
    loader->dropReference();
    loader = nullptr;
}

// --- The loader without its thread -----------------------------------------------

TEST(PPulsarbrickLoader, isAMidiDeviceWithItsPortsAndValues) {
    auto* loader = new Loader;
    EXPECT_STREQ(loader->getClassName(), "PPulsarbrickLoader");
    for (const char* base :
         {"PMidiDevice", "PDevice", "PDeviceNode", "FNode", "CmObject", "FObject"})
        EXPECT_TRUE(loader->isOfClass(base, true)) << base;
    EXPECT_STREQ(String(loader->getName()).chars8(), "PulsarbrickLoader");
    PPort* in = loader->getInputPort(0, nullptr);
    PPort* out = loader->getOutputPort(0, nullptr);
    ASSERT_TRUE(in && out);
    EXPECT_STREQ(String(in->getName()).chars8(), "PulsarbrickLoader Input");
    EXPECT_STREQ(String(out->getName()).chars8(), "PulsarbrickLoader Output");
    EXPECT_FALSE(in->hasFlag(PPort::kRegistered));
    // The rows follow the order of the values in the container, not the order of the tags: 5202
    // stands before 5201. The loop compares them by index.
    const struct {
        int32 tag;
        const char* name;
        bool text;
    } values[] = {
        {5200, "qortaCoreVersion", true},        {5202, "qortaHardwareVersion", true},
        {5201, "qortaSoftwareVersion", true},    {5203, "firmwareFileDate", true},
        {5205, "firmwareHardwareVersion", true}, {5204, "firmwareSoftwareVersion", true},
        {5206, "firmwareUploadStatus", true},    {5207, "firmwareUploadStatusVisible", false},
        {5208, "firmwareUploadProcess", false}};
    UValueContainer* container = loader->getValues();
    // Stops the test on another count, since the loop reads nine rows and nine values.
    ASSERT_EQ(container->getValueCount(), 9);
    for (int32 i = 0; i < 9; i++) {
        UValue* value = container->getValueAt(i);
        EXPECT_EQ(value->getTag(), values[i].tag);
        EXPECT_EQ(loader->findValue(values[i].name), value);
        EXPECT_EQ(value->isOfClass(UStringValue::kClassName, true), values[i].text);
        // The loader itself is the target, so changes made to a value are reported to it.
        EXPECT_EQ(value->getTarget(), static_cast<CmObject*>(loader));
    }
    EXPECT_EQ(loader->createSetupView(7), nullptr);
    FMessage other("Other");
    // A message the loader does not know is answered with 0, for not handled.
    EXPECT_EQ(loader->handleMessage(other), 0);
    loader->dropReference();
}

TEST(PPulsarbrickLoader, statusVisibilityFollowsTheText) {
    auto* loader = new Loader;
    loader->setStatus(u"Uploading Firmware");
    // The second value follows the first: 1 for a text, 0 for an empty one. Callers set the text
    // and need not look after the visibility.
    EXPECT_EQ(loader->getValues()->getValueByTag(Loader::kStatusVisibleTag)->getValue(), 1);
    EXPECT_EQ(textOf(loader, Loader::kStatusTag), "Uploading Firmware");
    loader->setStatus(u"");
    EXPECT_EQ(loader->getValues()->getValueByTag(Loader::kStatusVisibleTag)->getValue(), 0);
    EXPECT_EQ(textOf(loader, Loader::kStatusTag), "");
    loader->dropReference();
}

TEST(PPulsarbrickLoader, firmwareTextsAndReplacement) {
    TemporaryFolder folder;
    ASSERT_TRUE(FirmwareFile()
                    .container()
                    .revision({2, 0, 14, 3, 4}, {9, 9, 1, 1, 1}, {5, 6, 7, 8, 3})
                    .software(FirmwareFile::pattern(20, 1))
                    .write(folder / "new.chf"));
    FNPath path((folder / "new.chf").c_str(), FPath::kFile);
    auto* named = new PPulsarbrickFirmware(&path);
    ASSERT_TRUE(named->isValid());
    // Valid because of its image, but with revision records full of zeros. Such a record counts as
    // no version and is shown as "n/a".
    PPulsarbrickFirmware* bare = firmwareOf(
        FirmwareFile().container().revision({}, {}, {}).software(FirmwareFile::pattern(3, 1)));
    ASSERT_TRUE(bare->isValid());

    auto* loader = new Loader;
    loader->setFirmware(named);
    // One reference is the test's, the other the loader's.
    EXPECT_EQ(named->getReferenceCount(), 2);
    int32 day = 0, month = 0, year = 0;
    ASSERT_TRUE(named->getFileDate(&day, &month, &year));
    char date[32];
    // The date is that of the file just written, so the expected text is built from the firmware's
    // own date. %02d sets a least width, so the year appears with its four digits.
    std::snprintf(date, sizeof date, "%02d/%02d/%02d - new.chf", day, month, year);
    EXPECT_EQ(textOf(loader, Loader::kFileDateTag), date);
    // The hardware version is shown by its major number alone, the software version with major and
    // minor.
    EXPECT_EQ(textOf(loader, Loader::kFileHardwareVersionTag), "02 - 14/03/04");
    EXPECT_EQ(textOf(loader, Loader::kFileSoftwareVersionTag), "05.06 - 07/08/03");

    // Replacing the firmware releases the old one.
    loader->setFirmware(bare);
    EXPECT_EQ(named->getReferenceCount(), 1);
    EXPECT_EQ(loader->getFirmware(), bare);
    EXPECT_EQ(textOf(loader, Loader::kFileHardwareVersionTag), "n/a");
    EXPECT_EQ(textOf(loader, Loader::kFileSoftwareVersionTag), "n/a");

    // An invalid firmware clears the selection.
    auto* invalid = new PPulsarbrickFirmware;
    loader->setFirmware(invalid);
    // The former firmware is not kept when the new one is refused. Its reference is given back and
    // the texts become empty, in contrast to the "n/a" of a valid file without versions.
    EXPECT_EQ(loader->getFirmware(), nullptr);
    EXPECT_EQ(bare->getReferenceCount(), 1);
    EXPECT_EQ(textOf(loader, Loader::kFileDateTag), "");
    EXPECT_EQ(textOf(loader, Loader::kFileSoftwareVersionTag), "");

    // The loader releases its firmware when it goes.
    loader->setFirmware(bare);
    loader->dropReference();
    // Back to the test's own reference, so the loader has released what it held.
    EXPECT_EQ(bare->getReferenceCount(), 1);
    invalid->dropReference();
    bare->dropReference();
    named->dropReference();
}

TEST(PPulsarbrickLoader, aReplyDuringTeardownFindsTheInputDisconnected) {
    // The device answers once more as the loader's input lets go of it. The
    // test keeps the loader's values alive to see when that answer arrives:
    // never after the loader has released them.
    auto* loader = new Loader;
    Sim device;
    device.attach(loader);
    device.replyWhenDisconnected(true);
    UValueContainer* values = loader->getValues();
    // Keeps the container alive past the loader, so that counting its references stays possible
    // even if the loader lets go of it too early.
    values->addReference();
    struct Watch : CmObject {
        void objectUpdated(CmObject*, int32 message) override {
            if (message == UValue::kChanged)
                referencesSeen.push_back(container->getReferenceCount());
        }
        UValueContainer* container = nullptr;
        std::vector<int32> referencesSeen;
    } watch;
    watch.container = values;
    UValue* core = values->getValueByTag(Loader::kCoreVersionTag);
    // The watcher has to run during the change. A deferred notification would come after the
    // teardown and see another count.
    core->setImmediateNotification(true);
    core->attachDependent(&watch);
    loader->dropReference();
    // Exactly one change shows that the reply did arrive. The check is fatal because the next line
    // reads the first entry.
    ASSERT_EQ(watch.referencesSeen.size(), 1u);
    EXPECT_EQ(watch.referencesSeen[0], 2);  // the loader's and the test's
    core->detachDependent(&watch);
    values->dropReference();
}

TEST(PPulsarbrickLoader, aVersionReplyUpdatesTheTextsWhenNobodyWaits) {
    auto* loader = new Loader;
    MidiBytes reply = Sim::versionReply(Sim::Versions());
    auto* event = new PSysexEvent(reply.data(), static_cast<int32>(reply.size()));
    // No request is waiting and the reply is still used: 1 tells the caller that the event was
    // taken.
    EXPECT_EQ(loader->receiveMidiEvent(0, event), 1);
    event->dropReference();
    EXPECT_EQ(textOf(loader, Loader::kCoreVersionTag), "01.02 - 27/08/03");
    EXPECT_EQ(textOf(loader, Loader::kHardwareVersionTag), "03");
    EXPECT_EQ(textOf(loader, Loader::kSoftwareVersionTag), "02.07 - 31/12/04");
    EXPECT_EQ(loader->getDeviceVersions().core.major, 1);
    // A null pointer in place of versions empties the texts.
    loader->updateVersionTexts(nullptr);
    EXPECT_EQ(textOf(loader, Loader::kCoreVersionTag), "");
    loader->dropReference();
}

// The start-up procedures run once per process: this test sees those of
// level 50 of the whole library, the MIDI interface's too, in a fresh process
// of its own (a repeated run has run them already in this one). The child
// prints how many devices the studio holds, then for the loader and the MIDI
// interface how many there are and their flags of interest, then the status
// texts shown.
namespace {

[[noreturn]] void reportStartUp() {
    // Stands in for the application and keeps the status texts that the start-up procedures show.
    RecordingApplication application;
    // Made before the procedures run, since the devices they add are counted in it. It is not
    // released, as the process ends with this function.
    auto* studio = new PStudio;
    OneTimeProcedure::initializeAll(50);
    std::map<std::string, std::vector<int32>> flags;
    for (int32 i = 0; i < studio->countDevices(); i++) {
        PDeviceNode* added = studio->getDeviceAt(i);
        // Grouped by class name, so the report does not depend on the order in which the devices
        // were added.
        flags[added->getClassName()].push_back(added->getFlags());
    }
    auto masked = [&](const char* name, int32 mask) {
        // For a class that is not in the map this creates an empty entry, so the reference is
        // valid. The report then reads "0 -1", which cannot be mistaken for flags.
        const std::vector<int32>& found = flags[name];
        return std::to_string(found.size()) + " " +
               std::to_string(found.empty() ? -1 : found[0] & mask);
    };
    std::string status;
    for (const std::u16string& text : application.statusTexts)
        status += std::string(text.begin(), text.end()) + ",";
    // Written to stderr, because that is the stream in which EXPECT_EXIT looks for its pattern.
    std::fprintf(stderr, "devices %d; loader %s; midi %s; status %s;\n",
                 int(studio->countDevices()), masked("PPulsarbrickLoader", 0x80).c_str(),
                 masked("POSXMidi", 0x82).c_str(), status.c_str());
    // Ends the child with the code the test asks for. Returning is not an option in a function
    // declared noreturn.
    std::exit(0);
}

}  // namespace

TEST(PPulsarbrickLoader, startUpAddsTheLoaderAndTheMidiInterfaceToTheStudio) {
    // In this style the child starts the test program anew instead of going on from a fork, so
    // start-up procedures run by earlier tests have not happened in it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(reportStartUp(), ::testing::ExitedWithCode(0),
                "devices 2; loader 1 128; midi 1 130; status CoreMIDI,;");
}
