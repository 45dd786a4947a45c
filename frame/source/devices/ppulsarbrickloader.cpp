#include "devices/ppulsarbrickloader.h"

#include <algorithm>

#include "base/onetimeprocedure.h"
#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/translatedstring.h"
#include "coreaudio/hosttime.h"
#include "devices/ppulsarbrickfirmware.h"
#include "devices/pstudio.h"
#include "devices/psysexevent.h"
#include "gui/app/uthreadui.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/uvaluecontainer.h"
#include "storage/ualert.h"

using namespace Kestrovan;

MetaClass PPulsarbrickLoader::metaClass("PPulsarbrickLoader", &PPulsarbrickLoader::create, nullptr,
                                        &PMidiDevice::metaClass);

namespace {

// The loader's start-up: a loader added to the studio as a device that cannot
// be removed and stays out of the stored device list.
bool addLoaderToStudio(OneTimeProcedure*) {
    if (PStudio* studio = PStudio::getStudio())
        studio->addDevice(new PPulsarbrickLoader, 0x80);
    return true;
}

OneTimeProcedure loaderStartup(true, &addLoaderToStudio, "PPulsarbrickLoader", 50);

TranslatedString notConfirmed{u"The firmware was sent, but the Pulsarbrick did not confirm it.",
                              nullptr};

constexpr int32 kNoReply = PPulsarbrickReply::kIgnored;

String formatted(const char* format, int32 a, int32 b = 0, int32 c = 0, int32 d = 0, int32 e = 0) {
    String text;
    text.format8(format, a, b, c, d, e);
    return text;
}

String versionText(const PPulsarbrickVersion& version) {
    return formatted("%02d.%02d - %02d/%02d/%02d", version.major, version.minor, version.getDay(),
                     version.getMonth(), version.getYear());
}

}  // namespace

// --- PPulsarbrickLoaderThread ------------------------------------------------------

PPulsarbrickLoaderThread::PPulsarbrickLoaderThread(PPulsarbrickLoader* loader)
    : FThread("FThread"), loader(loader) {}

PPulsarbrickLoaderThread::~PPulsarbrickLoaderThread() {
    join();
}

int32 PPulsarbrickLoaderThread::run() {
    if (loader)
        loader->runUpload();
    return 0;
}

// --- PPulsarbrickLoader ------------------------------------------------------------

PPulsarbrickLoader::PPulsarbrickLoader()
    : PMidiDevice(kDeviceName),
      values(new UValueContainer),
      loaderFlags(0),
      replies(0),
      firmware(nullptr),
      thread(nullptr),
      awaited(kNoReply),
      requestTime(0.0),
      answerableFrom(0.0),
      stopping(false),
      watchingAcks(false),
      acksOutOfStep(false),
      versionsTimedOut(false) {
    addInputPort(new PMidiInput(this, "PulsarbrickLoader Input", nullptr, this, 0), false);
    addOutputPort(new PMidiOutput(this, "PulsarbrickLoader Output", nullptr), false);
    values->addStringValue(this, kCoreVersionTag, "qortaCoreVersion");
    values->addStringValue(this, kHardwareVersionTag, "qortaHardwareVersion");
    values->addStringValue(this, kSoftwareVersionTag, "qortaSoftwareVersion");
    values->addStringValue(this, kFileDateTag, "firmwareFileDate");
    values->addStringValue(this, kFileHardwareVersionTag, "firmwareHardwareVersion");
    values->addStringValue(this, kFileSoftwareVersionTag, "firmwareSoftwareVersion");
    values->addStringValue(this, kStatusTag, "firmwareUploadStatus");
    values->addBoolValue(this, kStatusVisibleTag, "firmwareUploadStatusVisible");
    values->addBoolValue(this, kUploadProcessTag, "firmwareUploadProcess");
}

PPulsarbrickLoader::~PPulsarbrickLoader() {
    stopUpload();
    // No reply may reach the loader once it lets go of its values: the input
    // is disconnected first (a reply being delivered is waited for).
    for (int32 i = 0; i < countInputPorts(nullptr); i++)
        if (PPort* input = getInputPort(i, nullptr))
            input->disconnectAll();
    setFirmware(nullptr);
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(static_cast<CmObject*>(this));
    if (UpdateHandler* handler = UpdateHandler::instance(false))
        handler->cancelDeferredChanges(static_cast<CmObject*>(this));
    values->dropReference();
}

FObject* PPulsarbrickLoader::create() {
    return new PPulsarbrickLoader;
}

PPulsarbrickLoader* PPulsarbrickLoader::clone() const {
    auto* copy = new PPulsarbrickLoader;
    copy->copyNodeFrom(*this);
    copy->loaderFlags.store(loaderFlags.load() & (kUploadHardware | kUploadSoftware));
    return copy;
}

void PPulsarbrickLoader::objectUpdated(CmObject* changed, int32) {
    if (changed && changed->isOfClass(UValue::kClassName, true) &&
        static_cast<UValue*>(changed)->getTag() == kUploadProcessTag)
        deferChange(1);
}

int32 PPulsarbrickLoader::handleMessage(FMessage& message) {
    if (!message.isMessage(kSuccessMessage))
        return 0;
    showAlert(u"Firmware Upload was successful.", 2);
    return 1;
}

UValue* PPulsarbrickLoader::findValue(const char* name) {
    if (UValue* value = PDeviceNode::findValue(name))
        return value;
    return values->getValue(name);
}

UView* PPulsarbrickLoader::createSetupView(int32 kind) {
    return kind == kSetupViewKind ? PMidiDevice::createSetupView(kind) : nullptr;
}

bool PPulsarbrickLoader::connectPorts() {
    // The MIDI device's connect opens the ports first.
    PMidiDevice::connectPorts();
    return true;
}

bool PPulsarbrickLoader::disconnectPorts() {
    PMidiDevice::disconnectPorts();
    return true;
}

int32 PPulsarbrickLoader::receiveMidiEvent(int32, PEvent* event) {
    PPulsarbrickDeviceVersions versions;
    int32 kind;
    bool answers = false;
    {
        std::lock_guard<std::mutex> guard(replyLock);
        kind = reply.decode(event);
        if (kind == kNoReply)
            return 0;
        if (kind == PPulsarbrickReply::kVersionReply)
            versions = reply.getVersions();
        // One reply answers one request: the awaited kind is taken back as
        // the reply arrives, so a second reply of the kind finds nothing
        // awaited, and a request made while this reply's texts are being
        // filled is not answered by it. A reply that a MIDI input stamped
        // before the request went out (a duplicate of the last answer, still
        // on its way) answers nothing either, whenever it is read; nor does
        // an acknowledgement of a part stamped before the message could have
        // reached the device (a duplicate of the last answer that followed
        // it closely).
        const bool watched = kind == PPulsarbrickReply::kAcknowledgement && watchingAcks.load();
        int32 expected = kind;
        answers = !sentBeforeRequest(event) && !(watched && sentBeforeCrossing(event)) &&
                  awaited.compare_exchange_strong(expected, kNoReply);
        // What the verification compares: the answer's versions, which a
        // reply that comes unasked afterwards does not change.
        if (answers && kind == PPulsarbrickReply::kVersionReply) {
            answeredVersions = versions;
            versionAnswered = true;
        }
    }
    // An acknowledgement that answers no message while a part is sent: the
    // device answered a message twice, or one not sent yet, and every answer
    // from here on may belong to another message. The waiting sender learns
    // of it at once.
    if (kind == PPulsarbrickReply::kAcknowledgement && !answers && watchingAcks.load()) {
        acksOutOfStep.store(true);
        replies.signal(1);
    }
    // The texts are filled before the waiting request learns of the reply.
    if (kind == PPulsarbrickReply::kVersionReply)
        showRepliedVersions(versions, answers);
    if (answers)
        replies.signal(1);
    return kind == PPulsarbrickReply::kVersionReply ? 1 : 0;
}

PPulsarbrickDeviceVersions PPulsarbrickLoader::getDeviceVersions() const {
    std::lock_guard<std::mutex> guard(replyLock);
    return deviceVersions;
}

void PPulsarbrickLoader::sendSysex(const uint8* bytes, int32 length) {
    if (!bytes || length < 1)
        return;
    int32 end = 0;
    while (end < length && bytes[end] != PPulsarbrickMessage::kSysexEnd) end++;
    if (end == length)
        return;  // no end byte: not a message
    PPort* output = getOutputPort(0, nullptr);
    if (!output)
        return;
    // A failed allocation on the way (of the event, or of whatever a port
    // makes of it) loses this message and nothing else: the dialogue notices
    // the missing answer.
    PSysexEvent* event = nullptr;
    try {
        event = new PSysexEvent(bytes, end + 1);
        output->sendEvent(event);
    } catch (...) {
    }
    if (event)
        event->dropReference();
}

void PPulsarbrickLoader::setText(int32 tag, const char16* text) {
    UValue* value = values->getValueByTag(tag);
    if (value && value->isOfClass(UStringValue::kClassName, true))
        static_cast<UStringValue*>(value)->setString(text);
}

void PPulsarbrickLoader::setText8(int32 tag, const char* text) {
    setText(tag, String(text).chars16());
}

void PPulsarbrickLoader::setStatus(const char16* text) {
    UValue* status = values->getValueByTag(kStatusTag);
    UValue* visible = values->getValueByTag(kStatusVisibleTag);
    if (!status || !visible || !status->isOfClass(UStringValue::kClassName, true))
        return;
    visible->setValue(text && text[0] ? 1 : 0);
    static_cast<UStringValue*>(status)->setString(text);
}

void PPulsarbrickLoader::setFirmware(PPulsarbrickFirmware* newFirmware) {
    bool valid = newFirmware && newFirmware->isValid();
    if (valid)
        newFirmware->addReference();
    PPulsarbrickFirmware* old;
    {
        std::lock_guard<std::mutex> guard(firmwareLock);
        old = firmware;
        firmware = valid ? newFirmware : nullptr;
    }
    if (old)
        old->dropReference();
    if (!valid) {
        setText8(kFileDateTag, "");
        setText8(kFileSoftwareVersionTag, "");
        setText8(kFileHardwareVersionTag, "");
        return;
    }
    int32 day = 0, month = 0, year = 0;
    newFirmware->getFileDate(&day, &month, &year);
    String date = formatted("%02d/%02d/%02d - ", day, month, year);
    date.appendString(newFirmware->getName());
    setText(kFileDateTag, date.chars16());
    const PPulsarbrickVersion& hardware = newFirmware->getVersion(0);
    setText8(kFileHardwareVersionTag,
             hardware.isPresent()
                 ? formatted("%02d - %02d/%02d/%02d", hardware.major, hardware.getDay(),
                             hardware.getMonth(), hardware.getYear())
                       .chars8()
                 : "n/a");
    const PPulsarbrickVersion& software = newFirmware->getVersion(2);
    setText8(kFileSoftwareVersionTag,
             software.isPresent() ? versionText(software).chars8() : "n/a");
}

PPulsarbrickFirmware* PPulsarbrickLoader::getFirmware() const {
    std::lock_guard<std::mutex> guard(firmwareLock);
    return firmware;
}

PPulsarbrickFirmware* PPulsarbrickLoader::takeFirmware() const {
    std::lock_guard<std::mutex> guard(firmwareLock);
    if (firmware)
        firmware->addReference();
    return firmware;
}

void PPulsarbrickLoader::setPartFlags(uint32 parts, bool on) {
    parts &= kUploadHardware | kUploadSoftware;
    if (on)
        loaderFlags.fetch_or(parts);
    else
        loaderFlags.fetch_and(~parts);
}

bool PPulsarbrickLoader::startUploadThread() {
    if (stopping.load())
        return false;
    // Busy is taken before the thread exists, so a second start cannot race.
    if (loaderFlags.fetch_or(kBusy) & kBusy)
        return false;
    if (thread) {
        thread->join();
        delete thread;
    }
    thread = new PPulsarbrickLoaderThread(this);
    thread->start();
    // Not running at once means the platform made no thread.
    if (!thread->isRunning()) {
        loaderFlags.fetch_and(~uint32(kBusy));
        return false;
    }
    return true;
}

void PPulsarbrickLoader::stopUpload() {
    stopping.store(true);
    stopWake.signal();
    replies.signal(1);
    if (thread) {
        thread->join();
        delete thread;
        thread = nullptr;
    }
    while (replies.wait(0)) {
    }
    stopWake.reset();
    stopping.store(false);
}

bool PPulsarbrickLoader::joinUploadThread(int32 milliseconds) {
    return !thread || thread->join(milliseconds);
}

void PPulsarbrickLoader::runUpload() {
    loaderFlags.fetch_or(kBusy);
    UValue* process = findValue("firmwareUploadProcess");
    if (process)
        process->setValueAndPerform(1);
    sentParts = 0;
    bool ok = uploadPart(PPulsarbrickFirmware::kSoftwarePart);
    if (ok)
        ok = uploadPart(PPulsarbrickFirmware::kHardwarePart);
    if (ok && sentParts == 0) {
        // Nothing of the firmware was wanted or there: nothing to reset,
        // nothing to report as done.
        warn(u"There is no valid firmware file selected.");
        ok = false;
    }
    if (ok) {
        resetDevice();
        setStatus(u"");
        ok = pause(kVerifyPause);
        if (ok) {
            // Only the device's word that it runs what was sent counts as
            // success.
            const bool confirmed = readVersions() && confirmsSentParts();
            ok = !stopping.load();
            if (ok && !confirmed) {
                warn(TranslatedString::get(notConfirmed));
                ok = false;
            }
        }
    }
    loaderFlags.fetch_and(~uint32(kBusy));
    if (process)
        process->setValueAndPerform(0);
    if (ok) {
        if (FMessenger* messenger = FMessenger::instance())
            messenger->post(static_cast<CmObject*>(this), new FMessage(kSuccessMessage));
    }
}

bool PPulsarbrickLoader::pause(int32 milliseconds) {
    if (stopping.load())
        return false;
    stopWake.waitTimeout(static_cast<uint32>(milliseconds));
    return !stopping.load();
}

void PPulsarbrickLoader::request(const PPulsarbrickMessage& message, int32 replyKind) {
    // Replies stamped from now on may answer the request; acknowledgements
    // only once its bytes can have crossed the wire. The time is taken
    // before the message goes out, so an answer is never judged too early.
    const double now = hostSeconds();
    answerableFrom.store(now + message.getLength() * kWireSecondsPerByte);
    requestTime.store(now);
    awaited.store(replyKind);
    // What earlier replies left counts for nothing now.
    while (replies.wait(0)) {
    }
    replies.signal(0);
    sendSysex(message.getBytes(), message.getLength());
}

double PPulsarbrickLoader::hostSeconds() {
    return static_cast<double>(AudioConvertHostTimeToNanos(AudioGetCurrentHostTime())) /
           1000000000.0;
}

bool PPulsarbrickLoader::sentBeforeRequest(PEvent* event) const {
    // Events of a MIDI input carry their packet's time on the host clock;
    // others carry no time of arrival and are judged by their order alone.
    return (event->getFlags() & PEvent::kMidiInput) && event->getStart() >= 0.0 &&
           event->getStart() < requestTime.load();
}

bool PPulsarbrickLoader::sentBeforeCrossing(PEvent* event) const {
    // Holds for a device behind a MIDI wire, as the Pulsarbrick is: it
    // answers a message once the message's last byte has reached it.
    return (event->getFlags() & PEvent::kMidiInput) && event->getStart() >= 0.0 &&
           event->getStart() < answerableFrom.load();
}

bool PPulsarbrickLoader::awaitReply(int32 milliseconds) {
    // A stop that came before the request drained the semaphore is seen here;
    // one that comes later leaves its signal for the wait.
    bool obtained = !stopping.load() && !outOfStep() && replies.wait(milliseconds);
    awaited.store(kNoReply);
    return obtained && !stopping.load() && !outOfStep();
}

void PPulsarbrickLoader::warn(const char16* text) {
    if (!stopping.load())
        UThreadUI::alert(text, 0);
}

bool PPulsarbrickLoader::uploadPart(int32 part) {
    PPulsarbrickFirmware* source = takeFirmware();
    if (!source) {
        warn(u"There is no valid firmware file selected.");
        return false;
    }
    bool result = sendPart(source, part);
    source->dropReference();
    return result;
}

bool PPulsarbrickLoader::sendPart(PPulsarbrickFirmware* source, int32 part) {
    bool software = part == PPulsarbrickFirmware::kSoftwarePart;
    if (!(loaderFlags.load() & (software ? kUploadSoftware : kUploadHardware)))
        return true;
    setStatus(u"Uploading Firmware");
    const uint8* data = nullptr;
    int32 size = 0;
    if (!source->getPartData(part, &data, &size)) {
        setStatus(u"");
        return true;
    }
    uint8 code = PPulsarbrickMessage::partCode(part);
    PPulsarbrickMessage start = PPulsarbrickMessage::startUpload();
    // The start message wants no answer: from it on every acknowledgement
    // must answer a message of the part.
    acksOutOfStep.store(false);
    watchingAcks.store(true);
    sendSysex(start.getBytes(), start.getLength());
    bool sent = false;
    if (pause(kStartPause)) {
        int32 done = 0;
        while (done < size) {
            int32 n = std::min(size - done, PPulsarbrickMessage::kMaxDataBytes);
            if (!sendDataMessage(code, data + done, n, done + n))
                break;
            done += n;
        }
        if (done == size && pause(kEndPause)) {
            request(PPulsarbrickMessage::command(code), PPulsarbrickReply::kAcknowledgement);
            // An answer the device still owes after the end is seen in the
            // pause that follows it.
            sent = awaitReply(kEndTimeout) && pause(kPartDonePause) && !outOfStep();
        }
    }
    watchingAcks.store(false);
    if (sent) {
        setStatus(u"");
        sentParts |= software ? kUploadSoftware : kUploadHardware;
        sentVersions[part] = source->getVersion(software ? PPulsarbrickFirmware::kSoftwareRecord
                                                         : PPulsarbrickFirmware::kHardwareRecord);
        return true;
    }
    warn(software ? u"Software Upload failed." : u"Hardware Upload failed.");
    setStatus(u"Firmware Upload failed.");
    return false;
}

bool PPulsarbrickLoader::sendDataMessage(uint8 code, const uint8* data, int32 count,
                                         int32 doneAfter) {
    request(PPulsarbrickMessage::packed(code, data, count), PPulsarbrickReply::kAcknowledgement);
    if (!awaitReply(kDataTimeout))
        return false;
    setStatus(formatted("%02X", doneAfter).chars16());
    return true;
}

void PPulsarbrickLoader::resetDevice() {
    PPulsarbrickMessage reset = PPulsarbrickMessage::reset();
    sendSysex(reset.getBytes(), reset.getLength());
    for (int32 i = kResetSteps; i >= 1; i--) {
        String text("Resetting Pulsarbrick");
        text.appendString(formatted(" ~ %d sec", i));
        setStatus(text.chars16());
        if (!pause(kResetStepPause))
            return;
    }
}

bool PPulsarbrickLoader::verifyDevice() {
    // While an upload runs the device is the upload's: a version request now
    // would take an answer the upload waits for.
    if (isBusy())
        return false;
    return readVersions();
}

bool PPulsarbrickLoader::readVersions() {
    {
        std::lock_guard<std::mutex> texts(versionTextLock);
        versionsTimedOut.store(false);
        {
            std::lock_guard<std::mutex> guard(replyLock);
            versionAnswered = false;
        }
        writeVersionTexts(nullptr, "");
    }
    request(PPulsarbrickMessage::versionRequest(), PPulsarbrickReply::kVersionReply);
    if (awaitReply(kVersionTimeout))
        return true;
    // The wait is over and nothing is awaited any more: a reply either
    // answered before that or answers nothing. The texts show the one
    // outcome, whole.
    std::lock_guard<std::mutex> texts(versionTextLock);
    PPulsarbrickDeviceVersions answered;
    bool replied;
    {
        std::lock_guard<std::mutex> guard(replyLock);
        replied = versionAnswered;
        answered = answeredVersions;
    }
    if (replied) {
        // It answered as the wait ran out: its texts, written now so that
        // they are there when the caller looks.
        writeVersionTexts(&answered, nullptr);
        return true;
    }
    versionsTimedOut.store(true);
    writeVersionTexts(nullptr, "not verified");
    return false;
}

bool PPulsarbrickLoader::confirmsSentParts() const {
    PPulsarbrickDeviceVersions device;
    {
        std::lock_guard<std::mutex> guard(replyLock);
        device = answeredVersions;
    }
    // A part whose version the file does not give cannot be compared. The
    // software version is major.minor; the device's hardware version is one
    // number, the file's hardware major.
    const PPulsarbrickVersion& software = sentVersions[PPulsarbrickFirmware::kSoftwarePart];
    if ((sentParts & kUploadSoftware) && software.isPresent() &&
        (device.software.major != software.major || device.software.minor != software.minor))
        return false;
    const PPulsarbrickVersion& hardware = sentVersions[PPulsarbrickFirmware::kHardwarePart];
    if ((sentParts & kUploadHardware) && hardware.isPresent() && device.hardware != hardware.major)
        return false;
    return true;
}

void PPulsarbrickLoader::updateVersionTexts(const PPulsarbrickDeviceVersions* versions) {
    std::lock_guard<std::mutex> texts(versionTextLock);
    writeVersionTexts(versions, "");
}

void PPulsarbrickLoader::showRepliedVersions(const PPulsarbrickDeviceVersions& versions,
                                             bool answers) {
    // The verification that ran out of time has shown its outcome: a reply
    // that answered nothing does not undo it, in part or whole. It is seen
    // before the texts are waited for, and again once they are free.
    if (!answers && versionsTimedOut.load())
        return;
    std::lock_guard<std::mutex> texts(versionTextLock);
    if (!answers && versionsTimedOut.load())
        return;
    {
        std::lock_guard<std::mutex> guard(replyLock);
        deviceVersions = versions;
    }
    writeVersionTexts(&versions, nullptr);
}

void PPulsarbrickLoader::writeVersionTexts(const PPulsarbrickDeviceVersions* versions,
                                           const char* missing) {
    if (!versions) {
        setText8(kCoreVersionTag, missing);
        setText8(kHardwareVersionTag, missing);
        setText8(kSoftwareVersionTag, missing);
        return;
    }
    setText(kCoreVersionTag, versionText(versions->core).chars16());
    setText(kHardwareVersionTag, formatted("%02d", versions->hardware).chars16());
    setText(kSoftwareVersionTag, versionText(versions->software).chars16());
}
