#include "devices/pstudio.h"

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
