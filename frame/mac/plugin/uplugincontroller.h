// UPluginController: a plug-in's controller (IPlugController) as a framework
// controller, so that views built from a template for the plug-in bind to
// its parameters by name, ask it for conditions and sub-controllers, pass it
// command and apply messages, and store its state as presets.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "frame/mac/plugin/iplugcontroller.h"
#include "gui/menus/upresetlistvalue.h"
#include "gui/values/fcontroller.h"

namespace Kestrovan {

class FViewNode;

class UPluginValue;

class UPluginController : public FController, public IPresetStorage {
    FCLASS(UPluginController, FController)

public:
    // Holds the plug-in's controller (null allowed) with a reference. The
    // owner is handed down to sub-controllers; it is not held.
    UPluginController(IPlugController* plugController, CmObject* owner = nullptr);
    // Copies hold interfaces without references of their own; refused.
    UPluginController(const UPluginController&) = delete;
    UPluginController& operator=(const UPluginController&) = delete;
    // Releases the sub-controllers, the plug-in's controller, the delegate and
    // the values.
    ~UPluginController() override;

    // The description service's controller wrapper: a new controller
    // (one reference for the caller) over a plug-in's IPlugController, or
    // null when the object offers none.
    static IController* wrap(FUnknown* pluginController);

    IPlugController* getPlugController() const { return plugController; }
    // A host controller asked first for values and last for views and
    // messages; held with a reference (null allowed).
    void setDelegate(IController* delegate);
    IController* getDelegate() const { return delegate; }

    // IController
    // The delegate's value, else one already made for the name, else the
    // plug-in's parameter: a framework value as it is, any other parameter
    // wrapped in a UPluginValue kept by the controller. No reference added.
    UValue* getValue(const char* name) override;
    bool testCondition(const ConstString& condition) override;
    // The plug-in's sub-controller of that name, wrapped once and kept.
    IController* getController(const char* name) override;
    UView* createView(FTagNode* element) override;

    // "Interpret"/"CanInterpret" to the plug-in's command interpreter (0 gives
    // 1, 4 gives -1), "Apply"/"modal apply" to its apply target (4 gives -1,
    // else 1), "Selection Changed" to its message receiver (1); everything
    // else, and what the plug-in does not handle, to the delegate.
    int32 handleMessage(FMessage& message) override;

    // IPresetStorage through the plug-in's IObjectPersistence.
    FAttributes* createPresetState(CmObject* owner) override;
    bool restorePresetState(CmObject* owner, FAttributes* state) override;

private:
    // A framework view for the plug-in's view of the pair (the pair's
    // references taken over or dropped); null for an empty pair.
    UView* makePlugView(FViewNode* node, const PlugRect& rect, PlugViewPair& pair);
    // The "Preset" controller, made on first request when the plug-in can
    // store its state: a preset list of the global pool named by the
    // plug-in's class ID in hexadecimal.
    IController* getPresetController();

    IPlugController* plugController;
    CmObject* owner;
    IController* delegate = nullptr;
    FController* presetController = nullptr;
    // The values made so far, each held with one reference.
    std::vector<UPluginValue*> values;
    // The sub-controllers made so far by name, each held with one reference.
    std::map<std::string, UPluginController*> subControllers;

    template <class I>
    I* plugInterface() const {
        return queryInterface<I>(plugController);
    }
};

}  // namespace Kestrovan
