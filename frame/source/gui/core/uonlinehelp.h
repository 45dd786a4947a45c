// UOnlineHelp: the application's online help as the dialogs reach it. A help
// button is offered only while a help service is installed; none is
// installed until the help system exists, so dialogs show no help button.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

class UOnlineHelp {
public:
    virtual ~UOnlineHelp() = default;
    // Shows the help page of the identifier; true when it was shown.
    virtual bool showHelp(const char* helpId) = 0;

    // The installed service (inline, one per process), or null.
    static inline UOnlineHelp* instance = nullptr;
};

}  // namespace Kestrovan
