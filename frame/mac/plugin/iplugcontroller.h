// The faces between a plug-in's controller and the framework's views built
// for it: the controller and its parameters as the plug-in offers them, and
// the optional faces the framework asks the plug-in's controller for. Result
// codes: 0 yes or done, 1 no, 4 refused or not possible.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IAttributes;
class IViewNode;
class IPlugViewObsolete;
class IPlugView;

class IPlugController : public FUnknown {
public:
    static constexpr FUID iid{0x2D7F4C19, 0xA86B4E30, 0x8E51C7D2, 0x40B9F6A3};

    // 0 and the parameter of that name (no reference added), or 1 and null.
    virtual int32 getPlugParameter(const char* name, FUnknown** parameter) = 0;
    virtual int32 parameterChanged() = 0;

protected:
    ~IPlugController() = default;
};

class IPlugConditionTester : public FUnknown {
public:
    static constexpr FUID iid{0x6A1E93B7, 0x2C5D4F81, 0xB7E04A26, 0x93D8C15F};
    // 0: the condition holds.
    virtual int32 testCondition(const char* name) = 0;

protected:
    ~IPlugConditionTester() = default;
};

// What a view creator hands back: an older or a current plug-in view.
struct PlugViewPair {
    IPlugViewObsolete* obsolete = nullptr;
    IPlugView* view = nullptr;
};

// A plug-in rectangle: left, top, right, bottom.
struct PlugRect {
    int32 left = 0, top = 0, right = 0, bottom = 0;
};

class IPlugViewCreator : public FUnknown {
public:
    static constexpr FUID iid{0x0F8B52E4, 0x71D94A6C, 0x9A3E26B8, 0xC5417D90};
    virtual int32 createView(const char* name, const PlugRect& rect, PlugViewPair* out) = 0;
    // 0: the condition holds.
    virtual int32 testCondition(const char* name) = 0;

protected:
    ~IPlugViewCreator() = default;
};

class IPlugViewCreator2 : public FUnknown {
public:
    static constexpr FUID iid{0x58C3E1A0, 0x4B2F4D97, 0x86A1F03C, 0x2E9B7D64};
    // The view (one reference for the caller) into out.
    virtual int32 createView(const char* name, const PlugRect& rect, IViewNode* node,
                             FUnknown** out) = 0;

protected:
    ~IPlugViewCreator2() = default;
};

class IPlugSubControllers : public FUnknown {
public:
    static constexpr FUID iid{0xB4196D2E, 0x3F7A4C58, 0xA0D2E6B1, 0x7C84F935};
    // 0 and the sub-controller (no reference added) when found.
    virtual int32 getSubController(const char* name, IPlugController** controller) = 0;

protected:
    ~IPlugSubControllers() = default;
};

class IPlugCommandInterpreter : public FUnknown {
public:
    static constexpr FUID iid{0xE27A04C3, 0x95B14D1F, 0xBC6831E7, 0x0A5F92D8};
    // 0 done (or could be done with checkOnly), 4 refused, else not handled.
    virtual int32 interpretCommand(const char* category, const char* name, bool checkOnly) = 0;

protected:
    ~IPlugCommandInterpreter() = default;
};

class IPlugApplyTarget : public FUnknown {
public:
    static constexpr FUID iid{0x93D0F6A1, 0xC84E4B72, 0xAF1925D6, 0x6B3E0C48};
    // 4: refused.
    virtual int32 apply() = 0;

protected:
    ~IPlugApplyTarget() = default;
};

class IObjectPersistence : public FUnknown {
public:
    static constexpr FUID iid{0x4E6B8D27, 0x1A9C4F05, 0xB3D7E18A, 0x52C09F6E};
    virtual int32 getClassID(FUID* classID) = 0;
    // 0: done.
    virtual int32 saveState(IAttributes* attributes) = 0;
    virtual int32 loadState(IAttributes* attributes) = 0;

protected:
    ~IObjectPersistence() = default;
};

class IPlugParameterObservers : public FUnknown {
public:
    static constexpr FUID iid{0x71F2A5C8, 0xD0364E9B, 0x8C4B17E3, 0xA69D2F01};
    virtual int32 addObserver(IPlugController* observer) = 0;
    virtual int32 removeObserver(IPlugController* observer) = 0;

protected:
    ~IPlugParameterObservers() = default;
};

class IPlugNotificationSwitch : public FUnknown {
public:
    static constexpr FUID iid{0xC6058E3F, 0x27B94A1D, 0x9E74D0B2, 0x13F8A6C5};
    static constexpr int32 kNotification = 1;
    // Slots 3 and 4 are kept for the plug-ins' other switches.
    virtual int32 reserved1() = 0;
    virtual int32 reserved2() = 0;
    virtual int32 setSwitch(int32 kind, bool enabled) = 0;

protected:
    ~IPlugNotificationSwitch() = default;
};

// The description element a plug-in view is built for, read-only. Texts
// handed out stay valid while the node object lives.
class IViewNode : public FUnknown {
public:
    static constexpr FUID iid{0x8D2C61F4, 0xE3A04B95, 0xA27F58C1, 0x0B9E34D7};

    virtual const char16* getName() = 0;
    virtual const char16* getTitle() = 0;
    virtual const char16* getTooltip() = 0;
    // The attribute as the description would write it, or null.
    virtual const char* getAttribute(const char* name) = 0;
    // Hexadecimal after "#", else decimal; the default when missing or empty.
    virtual int32 getIntAttribute(const char* name, int32 defaultValue) = 0;
    virtual int32 countProperties() = 0;
    virtual const char* getPropertyName(int32 index) = 0;
    virtual const char* getPropertyValue(int32 index) = 0;
    virtual const char* getProperty(const char* name) = 0;
    virtual int32 getIntProperty(const char* name, int32 defaultValue) = 0;
    // True for "true" or a number equal to 1, false for other text.
    virtual bool getBoolProperty(const char* name, bool defaultValue) = 0;

protected:
    ~IViewNode() = default;
};

}  // namespace Kestrovan
