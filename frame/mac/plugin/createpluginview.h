// createPlugInView: the view of a plug-in that describes its editor with a
// description text of its own (IPlugGuiProvider), built by a private view
// builder over the plug-in's controller, its resources read from the plug-in.
#pragma once

#include "base/funknown.h"
#include "frame/mac/plugin/iplugcontroller.h"

namespace Kestrovan {

class IController;
class UView;

class IPlugGuiProvider : public FUnknown {
public:
    static constexpr FUID iid{0xA4D92B06, 0x6E1F4C3A, 0x95B80E7D, 0xF23C51A8};
    // The size of the template name buffer, terminator included.
    static constexpr int32 kTemplateNameSize = 128;

    // The controller of the view, with one reference for the caller. 0: found.
    virtual int32 getController(const char* viewName, IPlugController** controller) = 0;
    // Any of the outs may be null: the template name (kTemplateNameSize
    // bytes), the description text (*textSize bytes) and its size. 0: done.
    virtual int32 getDescription(const char* viewName, char* templateName, char* text,
                                 int32* textSize) = 0;

protected:
    ~IPlugGuiProvider() = default;
};

// A plug-in that hands over a view object of the first generation instead
// of a description. 0: done.
class IPlugViewProviderObsolete : public FUnknown {
public:
    static constexpr FUID iid{0x85F1C3D9, 0x2A6E4B70, 0xBC94D1E5, 0x0F37A82C};

    virtual int32 getViewRect(const char* viewName, PlugRect* rect) = 0;
    // The view (one reference for the caller) into out.
    virtual int32 createView(const char* viewName, const PlugRect& rect,
                             IPlugViewObsolete** out) = 0;

protected:
    ~IPlugViewProviderObsolete() = default;
};

// The built view (one reference for the caller), or null. The host
// controller answers what the plug-in's controller does not; a plug-in
// without a description but with IPlugViewProviderObsolete gets a base
// view of its rectangle holding its view.
UView* createPlugInView(FUnknown* plugIn, const char* viewName, IController* hostController);

}  // namespace Kestrovan
