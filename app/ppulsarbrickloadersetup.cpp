/*
 * Runs the uploader's modal window and turns its controls into loader calls. The constructor finds
 * the loader in the studio, attaches to it and makes the values; the wizard then builds the window
 * and comes back here for its two special views. From there objectUpdated is the hub: a change of
 * the loader refreshes which controls are enabled, and a changed value is dispatched by its tag to
 * an upload, a verify, a path load, a quit or a part choice. The loader pointer may stay null, so
 * entry points test it before their helpers use it.
 */
#include "app/ppulsarbrickloadersetup.h"

#include <string>

#include "components/fmessage.h"
#include "containers/translatedstring.h"
#include "devices/pmidisetupview.h"
#include "devices/ppulsarbrickfirmware.h"
#include "devices/ppulsarbrickloader.h"
#include "devices/pstudio.h"
#include "gui/app/upathselectorview.h"
#include "gui/app/ustandarddialog.h"
#include "gui/descriptions/fviewnode.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/uvaluecontainer.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/ualert.h"

using namespace Kestrovan;

MetaClass PPulsarbrickLoaderSetup::metaClass("PPulsarbrickLoaderSetup", nullptr, nullptr,
                                             &FController::metaClass);

namespace {

TranslatedString invalidFile{u"Invalid firmware file.", nullptr};

// Returns a std::string, so callers compare the text with == and the result outlives the local
// String.
std::string nameOf(FTagNode* element) {
    String name(element->name);
    return name.chars8();
}

}  // namespace

// The controller and the wizard are created here and released only after runWithView returns,
// because the window calls back into the controller while it runs.
int32 PPulsarbrickLoaderSetup::runDialog() {
    auto* controller = new PPulsarbrickLoaderSetup;
    auto* wizard = new UIWizard;
    wizard->addDescription(kPulsarbrickLoaderSetupText);
    int32 result = 0;
    if (UView* view = wizard->createView("PulsarbrickLoaderSetup", controller, nullptr))
        result =
            UStandardDialog::runWithView(view, kDialogFlags, false, nullptr, controller) ? 1 : 0;
    wizard->dropReference();
    controller->dropReference();
    return result;
}

PPulsarbrickLoaderSetup::PPulsarbrickLoaderSetup() : values(new UValueContainer) {
    if (PStudio* studio = PStudio::getStudio()) {
        PDevice* device = studio->findDevice(PPulsarbrickLoader::kDeviceName);
        // The class is checked before the static_cast, since a device is found by name alone. If
        // it doesn't match, loader stays null and objectUpdated ignores every change.
        if (device && device->isOfClass("PPulsarbrickLoader", true)) {
            loader = static_cast<PPulsarbrickLoader*>(device);
            loader->attachDependent(this);
        }
    }
    values->addStringValue(this, kPathTag, "path");
    values->addBoolValue(this, kVerifyTag, "verifyPulsarbrick");
    values->addBoolValue(this, kQuitTag, "quit");
    values->addBoolValue(this, kSoftwareTag, "softwareFile");
    values->addBoolValue(this, kHardwareTag, "hardwareFile");
    values->addBoolValue(this, kCombinedTag, "combinedFile");
    values->addBoolValue(this, kUploadTag, "uploadPulsarbrickFirmware");
    values->setEnabledOf(kUploadTag, false);
    // Tag 0 is none of the three parts, so this selects combined without a callback and leaves all
    // three choices disabled until a valid file is loaded.
    setPartSelection(0);
}

PPulsarbrickLoaderSetup::~PPulsarbrickLoaderSetup() {
    // Detached first, so the loader can't notify an object that is being destroyed.
    if (loader)
        loader->detachDependent(this);
    if (midiSetupView)
        midiSetupView->dropReference();
    // The values may outlive the container in the window's controls: they
    // must no longer tell this controller.
    for (int32 i = 0; i < values->getValueCount(); i++)
        values->getValueAt(i)->setTarget(nullptr, values->getValueAt(i)->getTag(), false);
    values->dropReference();
}

UValue* PPulsarbrickLoaderSetup::getValue(const char* name) {
    // On a name both sides know, the loader's value wins over the window's.
    if (loader)
        if (UValue* found = loader->findValue(name))
            return found;
    return values->getValue(name);
}

UView* PPulsarbrickLoaderSetup::createView(FTagNode* element) {
    if (!element)
        return nullptr;
    std::string name = nameOf(element);
    URect frame;
    if (element->getTagId() == FTagNode::kView) {
        const FViewNode::Size& size = static_cast<FViewNode*>(element)->size;
        // The size holds an origin and an extent, the rectangle two corners: x 10, y 20, width
        // 100, height 30 become (10, 20, 110, 50).
        frame = URect(size.x, size.y, size.x + size.width, size.y + size.height);
    }
    if (name == "pathSelector") {
        UValue* path = values->getValueByTag(kPathTag);
        // The path value has no target while the selector is built on it, so nothing the
        // construction writes into it can start choosePath. The target returns below, once
        // pathSelector is set.
        path->setTarget(nullptr, kPathTag, false);
        pathSelector = new UPathSelectorView(frame, kPathSelectorStyle, nullptr, nullptr,
                                             browseButtonTitle(), path);
        pathSelector->addFileType(const_cast<FFileType*>(&PPulsarbrickFirmware::getFileType()));
        path->setTarget(this, kPathTag, false);
        return pathSelector;
    }
    if (name == "midiPortSelector") {
        if (!loader)
            return nullptr;
        // A second request for this view replaces the first, whose reference has to be given up
        // here.
        if (midiSetupView)
            midiSetupView->dropReference();
        midiSetupView = loader->createSetupView(PMidiDevice::kSetupViewKind);
        // The controller's own reference, apart from the one that goes to the caller; the
        // destructor drops it.
        if (midiSetupView)
            midiSetupView->addReference();
        return midiSetupView;
    }
    return nullptr;
}

bool PPulsarbrickLoaderSetup::testCondition(const ConstString& name) {
    String text(name);
    return std::string(text.chars8()) == "hasOwnButtons";
}

int32 PPulsarbrickLoaderSetup::handleMessage(FMessage& message) {
    if (message.isMessage("modal apply")) {
        if (!loader)
            return 0;
        applyPortSettings();
        return 1;
    }
    if (message.isMessage("MsgCloseRequest"))
        return loader && loader->isBusy() ? -1 : 0;
    return 0;
}

void PPulsarbrickLoaderSetup::applyPortSettings() {
    if (!midiSetupView)
        return;
    FMessage apply("Apply");
    midiSetupView->handleMessage(apply);
}

// The caller must have checked that loader is not null. A value of 0 starts nothing, so only the
// press counts. The port choice is applied before the reconnect, which would otherwise still use
// the earlier ports.
bool PPulsarbrickLoaderSetup::prepareDevice(UValue* value) {
    if (value->getValue() == 0 || loader->isBusy())
        return false;
    applyPortSettings();
    loader->reconnectPorts();
    return true;
}

void PPulsarbrickLoaderSetup::objectUpdated(CmObject* changed, int32 message) {
    if (!loader || !changed)
        return;
    if (changed == loader) {
        updateEnabling();
        return;
    }
    // Past this test the object is known to be a UValue, which the cast below relies on.
    if (!changed->isOfClass("UValue", true)) {
        FController::objectUpdated(changed, message);
        return;
    }
    auto* value = static_cast<UValue*>(changed);
    switch (value->getTag()) {
        case kUploadTag:
            if (prepareDevice(value))
                loader->startUploadThread();
            break;
        case kVerifyTag:
            if (prepareDevice(value))
                loader->verifyDevice();
            break;
        case kPathTag:
            choosePath(value);
            break;
        case kQuitTag:
            if (value->getValue() != 0)
                quitUnlessBusy();
            break;
        case kSoftwareTag:
            // The wanted part is set before the other is cleared, so at no point between the calls
            // are both off.
            loader->setPartFlags(PPulsarbrickLoader::kUploadSoftware, true);
            loader->setPartFlags(PPulsarbrickLoader::kUploadHardware, false);
            break;
        case kHardwareTag:
            loader->setPartFlags(PPulsarbrickLoader::kUploadHardware, true);
            loader->setPartFlags(PPulsarbrickLoader::kUploadSoftware, false);
            break;
        case kCombinedTag:
            loader->setPartFlags(
                PPulsarbrickLoader::kUploadHardware | PPulsarbrickLoader::kUploadSoftware, true);
            break;
        default:
            break;
    }
}

void PPulsarbrickLoaderSetup::choosePath(UValue* value) {
    String text;
    value->toString(text);
    // Example: "/a/missing" is typed while the selector holds "/a/good". The first call stores
    // "/a/good" as restoreText and shows the alert; the second arrives with "/a/good", matches and
    // is marked restored. The flag is cleared on every call, even for an empty text, so it covers
    // just the next change.
    const bool restored = awaitingRestore && text.compareFrom(0, restoreText) == 0;
    awaitingRestore = false;
    if (text.isEmpty())
        return;
    // The old firmware goes before the new file is judged, so after an invalid file updateEnabling
    // finds none and keeps Upload disabled.
    loader->setFirmware(nullptr);
    auto* path = new FNPath(text, FNPath::kFile);
    auto* firmware = new PPulsarbrickFirmware(path);
    if (firmware->isValid()) {
        loader->setFirmware(firmware);
        values->setEnabledOf(kUploadTag, true);
        // A valid file with neither flag leaves the part selection as it was.
        const bool software = firmware->getFlags() & PPulsarbrickFirmware::kSoftwarePresent;
        const bool hardware = firmware->getFlags() & PPulsarbrickFirmware::kHardwarePresent;
        if (software && hardware)
            setPartSelection(kCombinedTag);
        else if (hardware)
            setPartSelection(kHardwareTag);
        else if (software)
            setPartSelection(kSoftwareTag);
    } else {
        // Disabled before the alert: its modal loop delivers the path
        // selector's answer to a path it refuses, the previous path, whose
        // file is loaded (and Upload enabled) while the alert is up.
        values->setEnabledOf(kUploadTag, false);
        if (!restored) {
            if (pathSelector && (pathSelector->getStyle() & UPathSelectorView::kMustExist) &&
                !FNFileSystem::instance()->fileExists(path)) {
                // As the selector puts it into the value.
                String previous;
                pathSelector->getPath()->getFullPath(previous);
                restoreText = String(previous.chars16());
                awaitingRestore = true;
            }
            // A nested choosePath may load the previous file during this call, so nothing after it
            // touches the loader or the values.
            showAlert(TranslatedString::get(invalidFile), 0);
        }
    }
    firmware->dropReference();
    path->dropReference();
}

// False tells the caller that the window is still there, so a pending quit request can be tried
// again later.
bool PPulsarbrickLoaderSetup::quitUnlessBusy() {
    if (loader && loader->isBusy())
        return false;
    UDesktop* desktop = UDesktop::peekInstance();
    UWindow* window = desktop ? desktop->findWindowByController(this) : nullptr;
    if (!window)
        return false;
    window->closeWindow();
    return true;
}

void PPulsarbrickLoaderSetup::setPartSelection(int32 tag) {
    const bool known = tag == kSoftwareTag || tag == kHardwareTag || tag == kCombinedTag;
    // A known tag is performed, which brings it back through objectUpdated to set the loader's
    // part flags.
    if (known)
        values->setValueAndPerformOf(tag, 1);
    else if (UValue* combined = values->getValueByTag(kCombinedTag))
        combined->setValue(1);
    // The user has a choice only when the file holds both parts. A software-only file selects
    // kSoftwareTag and disables all three.
    const bool enabled = tag == kCombinedTag;
    for (int32 each : {kSoftwareTag, kHardwareTag, kCombinedTag})
        values->setEnabledOf(each, enabled);
}

void PPulsarbrickLoaderSetup::updateEnabling() {
    const bool idle = loader && !loader->isBusy();
    if (pathSelector)
        pathSelector->setPathEnabled(idle);
    if (midiSetupView && midiSetupView->isOfClass("PMidiSetupView", true))
        midiSetupView->setEnabled(idle);
    values->setEnabledOf(kVerifyTag, idle);
    values->setEnabledOf(kQuitTag, idle);
    // Being idle is not enough for Upload: the loader must also hold a firmware.
    values->setEnabledOf(kUploadTag, idle && loader && loader->getFirmware());
}
