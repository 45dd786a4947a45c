// IViewStorage: offered by a window's controller that keeps a state of its
// own with the window's stored state. The window calls it last when it
// writes its state into an attribute tree and when it reads it back.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class FAttributes;
class UWindow;

class IViewStorage : public FUnknown {
public:
    static constexpr FUID iid{0x3B1F6C0E, 0x5A2D4E71, 0x9C47D2B8, 0x0E6A91F4};

    virtual bool saveViewState(UWindow* window, FAttributes& attributes) = 0;
    virtual bool restoreViewState(UWindow* window, FAttributes& attributes) = 0;

protected:
    ~IViewStorage() = default;
};

}  // namespace Kestrovan
