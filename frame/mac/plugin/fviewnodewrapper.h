// FViewNodeWrapper: the description element a plug-in view is built for, as
// the plug-in reads it (IViewNode). It lives on the builder's stack for one
// request; every text it hands out is a copy it keeps until it goes.
#pragma once

#include <deque>
#include <string>

#include "base/fstring.h"
#include "frame/mac/plugin/iplugcontroller.h"

namespace Kestrovan {

class FViewNode;

class FViewNodeWrapper : public IViewNode {
public:
    explicit FViewNodeWrapper(FViewNode* node);
    FViewNodeWrapper(const FViewNodeWrapper&) = delete;
    FViewNodeWrapper& operator=(const FViewNodeWrapper&) = delete;
    virtual ~FViewNodeWrapper() = default;

    // FUnknown and IViewNode; the count starts at 1.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return ++references; }
    int32 dropReference() override { return --references; }

    const char16* getName() override;
    const char16* getTitle() override;
    const char16* getTooltip() override;
    const char* getAttribute(const char* name) override;
    int32 getIntAttribute(const char* name, int32 defaultValue) override;
    int32 countProperties() override;
    const char* getPropertyName(int32 index) override;
    const char* getPropertyValue(int32 index) override;
    const char* getProperty(const char* name) override;
    int32 getIntProperty(const char* name, int32 defaultValue) override;
    bool getBoolProperty(const char* name, bool defaultValue) override;

private:
    FViewNode* node;
    int32 references = 1;
    // The texts handed out; a deque keeps earlier ones in place.
    std::deque<std::string> texts8;
    std::deque<String> texts16;

    const char* keep8(const String* text);
    const char16* keep16(const String& text);
};

}  // namespace Kestrovan
