// PPulsarbrickLoader: the device of the studio that stands for the connected
// Pulsarbrick. It holds the selected firmware, the texts the uploader window
// shows (device versions, file versions, status) and the semaphore on which
// the upload thread learns of the device's answers; it uploads the firmware
// on PPulsarbrickLoaderThread and decodes the answers on the thread that
// delivers MIDI input.
//
// Threads: the upload runs on its own thread and sets the loader's values
// there; the change of the upload value reaches the loader's dependents as a
// deferred change, delivered on the main thread. Replies arrive on the MIDI
// input thread; a reply counts only while a request waits for a reply of its
// kind, one reply answers one request, a reply stamped by the MIDI input
// before the request was sent answers none, and every request first drains
// what earlier replies left, so neither a late reply nor a duplicate
// satisfies a later wait. Acknowledgements carry no message number: one that
// arrives while a part is being sent and none is awaited, or one that a MIDI
// input stamped before the message it would answer can have crossed a MIDI
// wire, shows that the device's answers are out of step with the messages,
// and the part fails. A stray acknowledgement that comes later than that,
// in place of an answer the device never gave, cannot be told from a slow
// answer: the versions the device reports after the reset have the last
// word. The verification compares the versions of the reply that answered
// it, not those of a reply that came unasked; the three device texts always
// come from one reply, or all read "not verified" when the verification ran
// out of time (a reply that comes after that is dropped). stopUpload (also
// run by the destructor) ends a running upload at its next wait.
#pragma once

#include <atomic>
#include <mutex>

#include "base/fcondition.h"
#include "base/fthread.h"
#include "devices/pmididevice.h"
#include "devices/pmidiport.h"
#include "devices/ppulsarbricksysex.h"

namespace Kestrovan {
class PPulsarbrickFirmware;
class UValueContainer;
}  // namespace Kestrovan

class PPulsarbrickLoader;

// The upload thread: its run operation is the loader's upload sequence. It
// holds a plain pointer to its loader, which outlives it.
class PPulsarbrickLoaderThread : public Kestrovan::FThread {
public:
    explicit PPulsarbrickLoaderThread(PPulsarbrickLoader* loader);
    ~PPulsarbrickLoaderThread() override;

    int32 run() override;

private:
    PPulsarbrickLoader* loader;
};

class PPulsarbrickLoader : public PMidiDevice, public IMidiEventReceiver {
    CMCLASS(PPulsarbrickLoader, PMidiDevice)

public:
    static constexpr const char* kDeviceName = "PulsarbrickLoader";
    static constexpr const char* kSuccessMessage = "FirmwareUploadSuccessful";
    // The flags of the loader's own word.
    enum LoaderFlags : uint32 { kBusy = 0x2, kUploadHardware = 0x4, kUploadSoftware = 0x8 };
    // The tags of the loader's values.
    enum Tag : int32 {
        kCoreVersionTag = 5200,
        kSoftwareVersionTag = 5201,
        kHardwareVersionTag = 5202,
        kFileDateTag = 5203,
        kFileSoftwareVersionTag = 5204,
        kFileHardwareVersionTag = 5205,
        kStatusTag = 5206,
        kStatusVisibleTag = 5207,
        kUploadProcessTag = 5208
    };
    // The pauses and time-outs of the dialogue, in milliseconds.
    static constexpr int32 kStartPause = 500;
    static constexpr int32 kDataTimeout = 3000;
    static constexpr int32 kEndPause = 500;
    static constexpr int32 kEndTimeout = 5000;
    static constexpr int32 kPartDonePause = 1000;
    static constexpr int32 kResetSteps = 6;
    static constexpr int32 kResetStepPause = 1000;
    static constexpr int32 kVerifyPause = 500;
    static constexpr int32 kVersionTimeout = 1500;
    // The time a byte takes on a MIDI wire (31250 baud, 10 bits a byte), in
    // seconds: no answer to a message is stamped before the message's bytes
    // have crossed.
    static constexpr double kWireSecondsPerByte = 0.00032;

    // The device "PulsarbrickLoader" with its two ports (not registered), its
    // nine values, no firmware, no thread, flags 0.
    PPulsarbrickLoader();
    // Ends a running upload, disconnects the input, releases the firmware,
    // takes back what is posted or deferred for the loader, then the values
    // and the device.
    ~PPulsarbrickLoader() override;

    // A loader that is not added to the studio.
    static Kestrovan::FObject* create();
    // A new loader with the node part and the part flags; no firmware,
    // thread or semaphore of this one.
    PPulsarbrickLoader* clone() const override;

    // The upload value (5208) changed: the loader's change 1, deferred so
    // that its dependents learn of it on the main thread.
    void objectUpdated(Kestrovan::CmObject* changed, int32 message) override;
    // "FirmwareUploadSuccessful": the information alert (1); else 0.
    int32 handleMessage(Kestrovan::FMessage& message) override;
    // The node's lookup first, then the loader's own values.
    Kestrovan::UValue* findValue(const char* name) override;
    // Kind 100: the MIDI device's port setup view; null otherwise.
    Kestrovan::UView* createSetupView(int32 kind) override;
    bool connectPorts() override;
    bool disconnectPorts() override;

    // IMidiEventReceiver, on the MIDI input thread: 1 for a version reply
    // (which always updates the device texts), else 0. A reply signals the
    // semaphore only while a request waits for a reply of its kind.
    int32 receiveMidiEvent(int32 cookie, PEvent* event) override;

    // The bytes up to and including the first 0xF7 (within length) as one
    // SysEx event through the first output port.
    void sendSysex(const uint8* bytes, int32 length);
    // 5207 = 1 for a text that is not empty, then 5206 = the text.
    void setStatus(const char16* text);
    // A valid firmware becomes the selected one (the previous one released);
    // null or an invalid one clears the selection. Fills the file texts.
    void setFirmware(Kestrovan::PPulsarbrickFirmware* firmware);
    // The selected firmware, no reference added.
    Kestrovan::PPulsarbrickFirmware* getFirmware() const;

    // Sets the busy flag and starts the upload thread (after joining an
    // earlier one); false, nothing started, while busy or stopping or when
    // no thread can be made.
    bool startUploadThread();
    // Ends a running upload at its next wait and joins the thread.
    void stopUpload();
    // Waits at most the time (negative: no limit) for the upload thread to
    // end; true when none runs. Main thread.
    bool joinUploadThread(int32 milliseconds);
    // The upload sequence (the thread's run operation).
    void runUpload();
    bool uploadPart(int32 part);
    // One data message of an upload: the count bytes sent as a packed message
    // of the part code, the wait (at most kDataTimeout) for its
    // acknowledgement and then the status text of the bytes done. False on
    // time-out or stop (the status unchanged).
    bool sendDataMessage(uint8 code, const uint8* data, int32 count, int32 doneAfter);
    void resetDevice();
    // Asks the device for its versions and waits for the reply; false, and
    // the device texts "not verified", when none comes. Does nothing (false)
    // while an upload runs.
    bool verifyDevice();
    // Null empties the three device texts. The three are written together:
    // no other writer of them comes in between.
    void updateVersionTexts(const Kestrovan::PPulsarbrickDeviceVersions* versions);

    bool isBusy() const { return (loaderFlags.load() & kBusy) != 0; }
    uint32 getLoaderFlags() const { return loaderFlags.load(); }
    // Sets or clears the part flags (kUploadHardware, kUploadSoftware).
    void setPartFlags(uint32 parts, bool on);
    Kestrovan::UValueContainer* getValues() const { return values; }
    Kestrovan::PPulsarbrickDeviceVersions getDeviceVersions() const;

private:
    // Sets the text of the tag's value when it is a string value.
    void setText(int32 tag, const char16* text);
    void setText8(int32 tag, const char* text);
    // Sleeps; false when the upload is asked to stop.
    bool pause(int32 milliseconds);
    // Drains the semaphore, wakes all its waiters and sends the message; the
    // reply of that kind is then awaited.
    void request(const Kestrovan::PPulsarbrickMessage& message, int32 replyKind);
    // Waits for the awaited reply; false on time-out or stop, and while a
    // part is sent, when an acknowledgement came out of step.
    bool awaitReply(int32 milliseconds);
    // Whether an acknowledgement came out of step while acknowledgements
    // were watched.
    bool outOfStep() const { return watchingAcks.load() && acksOutOfStep.load(); }
    // Now on the host clock of MIDI time stamps, in seconds.
    static double hostSeconds();
    // A reply from a MIDI input stamped before the last request was sent.
    bool sentBeforeRequest(PEvent* event) const;
    // A reply from a MIDI input stamped before the last request's bytes
    // could have crossed the wire to the device.
    bool sentBeforeCrossing(PEvent* event) const;
    // The texts of the versions, or the "not verified" texts for null; the
    // caller holds versionTextLock.
    void writeVersionTexts(const Kestrovan::PPulsarbrickDeviceVersions* versions,
                           const char* missing);
    // The reply handler's texts of a version reply: dropped whole when the
    // verification it did not answer has already run out of time.
    void showRepliedVersions(const Kestrovan::PPulsarbrickDeviceVersions& versions, bool answers);
    // A warning alert of the upload thread unless it is stopping.
    void warn(const char16* text);
    // The upload of one part of the firmware (uploadPart's steps after the
    // firmware check).
    bool sendPart(Kestrovan::PPulsarbrickFirmware* source, int32 part);
    // The selected firmware with a reference for the caller; null when none.
    Kestrovan::PPulsarbrickFirmware* takeFirmware() const;
    // verifyDevice's request and wait, also for the upload thread.
    bool readVersions();
    // Whether the versions of the reply that answered the last version
    // request are those of the parts sent (upload thread).
    bool confirmsSentParts() const;

    Kestrovan::UValueContainer* values;
    std::atomic<uint32> loaderFlags;
    Kestrovan::FSemaphore replies;
    mutable std::mutex firmwareLock;
    Kestrovan::PPulsarbrickFirmware* firmware;
    PPulsarbrickLoaderThread* thread;
    // The parts the running upload sent (kUploadSoftware, kUploadHardware)
    // and the file's versions of them, by part; upload thread only.
    uint32 sentParts = 0;
    Kestrovan::PPulsarbrickVersion sentVersions[2];
    // The reply kind a request waits for (PPulsarbrickReply::Kind).
    std::atomic<int32> awaited;
    // When the last request was sent (hostSeconds), and when its bytes had
    // crossed the wire at the earliest.
    std::atomic<double> requestTime;
    std::atomic<double> answerableFrom;
    std::atomic<bool> stopping;
    // From a part's first message to the end of its end wait every
    // acknowledgement must answer a message; one that answers none is out
    // of step.
    std::atomic<bool> watchingAcks;
    std::atomic<bool> acksOutOfStep;
    Kestrovan::FCondition stopWake;
    // The device versions and the reply buffer: written on the MIDI input
    // thread.
    mutable std::mutex replyLock;
    Kestrovan::PPulsarbrickDeviceVersions deviceVersions;
    // The versions of the reply that answered the last version request, and
    // whether one did.
    Kestrovan::PPulsarbrickDeviceVersions answeredVersions;
    bool versionAnswered = false;
    Kestrovan::PPulsarbrickReply reply;
    // Held while the three device texts are written (taken before
    // replyLock). Whether the last version request ran out of time before a
    // reply answered it: its "not verified" texts stay until the next one.
    std::mutex versionTextLock;
    std::atomic<bool> versionsTimedOut;
};
