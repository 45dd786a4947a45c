// UValueLinker: keeps any number of values in step with one source value.
// Whenever the source changes, every linked value gets the source's
// normalised position as a user edit, so values with different ranges and
// kinds move together. The linker holds no references: the owner of the
// values keeps them alive while they are linked.
#pragma once

#include "containers/cmlinkedlist.h"
#include "gui/values/uvalue.h"

namespace Kestrovan {

class UValueLinker : public CmObject {
    FCLASS(UValueLinker, CmObject)

public:
    UValueLinker();
    // Stops watching the source.
    ~UValueLinker() override;

    // Watches the new source (may be null) and pushes its position.
    void setSource(UValue* source);
    UValue* getSource() const { return source; }
    // Appends a value not linked yet and pushes the position to all targets.
    void addTarget(UValue* value);
    int32 getTargetCount() const { return targets.getCount(); }
    UValue* getTargetAt(int32 index) const { return static_cast<UValue*>(targets.at(index)); }
    // Pushes the source's position to every target; nothing without a source.
    void update();

    // A change of the source is pushed; its going away leaves no source.
    void objectUpdated(CmObject* changed, int32 message) override;
    // The same targets and source, watching the source; nothing is pushed.
    UValueLinker* clone() const override;

private:
    CmLinkedList targets;
    UValue* source;
};

}  // namespace Kestrovan
