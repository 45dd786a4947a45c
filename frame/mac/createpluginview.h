// createPlugInView: the view of a plug-in that describes its editor with a
// description text of its own (IPlugGuiProvider), built by a private view
// builder over the plug-in's controller, its resources read from the plug-in.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IController;
class IPlugController;
class UView;

class IPlugGuiProvider : public FUnknown {
public:
    static constexpr FUID iid{0xA4D92B06, 0x6E1F4C3A, 0x95B80E7D, 0xF23C51A8};
    // The size of the template name buffer, terminator included.
    static constexpr int32 kTemplateNameSize = 128;

    // The controller (no reference added) of the view. 0: found.
    virtual int32 getController(const char* viewName, IPlugController** controller) = 0;
    // Any of the outs may be null: the template name (kTemplateNameSize
    // bytes), the description text (*textSize bytes) and its size. 0: done.
    virtual int32 getDescription(const char* viewName, char* templateName, char* text,
                                 int32* textSize) = 0;

protected:
    ~IPlugGuiProvider() = default;
};

// The built view (one reference for the caller), or null. The host
// controller answers what the plug-in's controller does not.
UView* createPlugInView(FUnknown* plugIn, const char* viewName, IController* hostController);

}  // namespace Kestrovan
