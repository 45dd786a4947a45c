/*
 * Copies one value's normalised position into a list of others, at once when a source or target is
 * set and later through objectUpdated when the watched source reports a change. The source pointer
 * and the dependency on it change together.
 */
#include "gui/values/uvaluelinker.h"

namespace Kestrovan {

UValueLinker::UValueLinker() : source(nullptr) {
    targets.setOwnership(CmContainer::kPointsOnly);
}

UValueLinker::~UValueLinker() {
    // Detaches the linker, so the source is not left with a dependent that no longer exists.
    setSource(nullptr);
    targets.removeAll();
}

void UValueLinker::setSource(UValue* newSource) {
    if (source)
        source->detachDependent(this);
    source = newSource;
    if (source) {
        source->attachDependent(this);
        update();
    }
}

void UValueLinker::addTarget(UValue* value) {
    if (!value || targets.containsIdentical(value))
        return;
    targets.append(value);
    update();
}

void UValueLinker::update() {
    if (!source)
        return;
    float position = source->getNormalized();
    for (int32 i = 0; i < targets.getCount(); i++) getTargetAt(i)->setNormalized(position, true);
}

void UValueLinker::objectUpdated(CmObject* changed, int32 message) {
    if (!changed || changed != source || !changed->isOfClass(UValue::kClassName, true))
        return;
    // Going through setSource ends the dependency as well, and with a null source nothing is
    // pushed.
    if (message == UValue::kDestroyed)
        setSource(nullptr);
    else
        update();
}

UValueLinker* UValueLinker::clone() const {
    UValueLinker* copy = new UValueLinker;
    for (int32 i = 0; i < targets.getCount(); i++) copy->targets.append(targets.at(i));
    copy->source = source;
    if (source)
        source->attachDependent(copy);
    return copy;
}

}  // namespace Kestrovan
