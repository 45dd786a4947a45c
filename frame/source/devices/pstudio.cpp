#include "devices/pstudio.h"

#include "components/fdefaults.h"
#include "devices/pdevice.h"

using namespace Kestrovan;

MetaClass PStudio::metaClass("PStudio", nullptr, nullptr, &CmObject::metaClass);

namespace {

PStudio* gStudio = nullptr;

}  // namespace

PStudio::PStudio() : deviceTree(new PDeviceTree) {
    gStudio = this;
}

PStudio::~PStudio() {
    if (gStudio == this)
        gStudio = nullptr;
    deviceTree->dropReference();
}

PStudio* PStudio::getStudio() {
    return gStudio;
}

int32 PStudio::countDevices() const {
    return deviceTree->getRoot()->countChildren();
}

PDeviceNode* PStudio::getDeviceAt(int32 index) const {
    return PDeviceNode::asDeviceNode(deviceTree->getRoot()->getChild(index));
}

PDeviceNode* PStudio::findNodeByPath(const char* path) const {
    if (!path)
        return nullptr;
    return PDeviceNode::asDeviceNode(deviceTree->getRoot()->findByPath(path, false));
}

bool PStudio::addDevice(PDevice* device, uint32 flags) {
    if (!device || deviceTree->getRoot()->indexOfChild(device) >= 0)
        return false;
    device->setFlags(device->getFlags() | static_cast<int32>(flags));
    // The root takes over the caller's reference.
    return deviceTree->addDevice(device);
}

CmObject* PStudio::getDeviceSetting(const char* group, const char* key) {
    FDefaultPool* pool = FDefaultPool::instance();
    return pool ? pool->getObject(group, key, CmObject::kClassName, 0) : nullptr;
}

bool PStudio::setDeviceSetting(const char* group, const char* key, CmObject* value) {
    if (FDefaultPool* pool = FDefaultPool::instance())
        pool->setObject(group, key, value, 0);
    else if (value)
        value->dropReference();
    return true;
}
