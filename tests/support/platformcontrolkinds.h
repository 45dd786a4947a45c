// Platform controls as the native-control tests make them: the help button
// (its own class) and a stand-in for the progress bar, whose class is not in
// the tree yet (a platform control answering "UPlatformProgressBar"). The
// native-control factory tells kinds apart by these class names.
#pragma once

#include <cstring>

#include "gui/controls/uhelpbutton.h"
#include "gui/controls/uplatformcontrol.h"
#include "gui/controls/utextbutton.h"

namespace KestrovanTest {

template <class Base>
class NamedControl : public Base {
public:
    template <class... Args>
    NamedControl(const char* name, Args&&... args)
        : Base(std::forward<Args>(args)...), name(name) {}
    const char* getClassName() const override { return name; }
    bool isExactClass(const char* other) const override { return isOfClass(other, false); }
    bool isOfClass(const char* other, bool bases) const override {
        if (other && std::strcmp(other, name) == 0)
            return true;
        return bases && Base::isOfClass(other, true);
    }

private:
    const char* name;
};

// A help button titled "?", bound to the value when one is given.
inline Kestrovan::UTextButton* makeHelpButton(const Kestrovan::URect& frame,
                                              Kestrovan::UValue* value) {
    auto* button = new Kestrovan::UHelpButton(frame, u"?", "");
    if (value)
        button->setValue(value);
    return button;
}

// A progress bar; style bit 4: indeterminate.
inline Kestrovan::UPlatformControl* makeProgressBar(const Kestrovan::URect& frame,
                                                    Kestrovan::UValue* value, int32 style) {
    return new NamedControl<Kestrovan::UPlatformControl>("UPlatformProgressBar", frame, u"", value,
                                                         style);
}

}  // namespace KestrovanTest
