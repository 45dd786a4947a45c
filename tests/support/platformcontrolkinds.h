// Stand-ins for platform control classes whose own classes are not in the
// tree yet: a help button (a text button answering "UHelpButton") and a
// progress bar (a platform control answering "UPlatformProgressBar"). The
// native-control factory tells kinds apart by these class names.
#pragma once

#include <cstring>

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

// A help button with its title.
inline Kestrovan::UTextButton* makeHelpButton(const Kestrovan::URect& frame,
                                              Kestrovan::UValue* value) {
    return new NamedControl<Kestrovan::UTextButton>("UHelpButton", frame, value, u"?", 0);
}

// A progress bar; style bit 4: indeterminate.
inline Kestrovan::UPlatformControl* makeProgressBar(const Kestrovan::URect& frame,
                                                    Kestrovan::UValue* value, int32 style) {
    return new NamedControl<Kestrovan::UPlatformControl>("UPlatformProgressBar", frame, u"", value,
                                                         style);
}

}  // namespace KestrovanTest
