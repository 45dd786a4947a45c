// A fresh desktop as the process's desktop for the scope of a test: its
// window order, focus, cursors and flags start empty and go with it. The
// windows a test puts into its order must be gone (or closed) before it
// goes, since the desktop releases the windows still in its order.
#pragma once

#include "gui/views/udesktop.h"

namespace KestrovanTest {

class ScopedDesktop {
public:
    ScopedDesktop() : desktop(new Kestrovan::UDesktop) {}
    ~ScopedDesktop() { desktop->dropReference(); }
    ScopedDesktop(const ScopedDesktop&) = delete;
    ScopedDesktop& operator=(const ScopedDesktop&) = delete;

    Kestrovan::UDesktop* operator->() const { return desktop; }
    Kestrovan::UDesktop* get() const { return desktop; }

private:
    Kestrovan::UDesktop* desktop;
};

}  // namespace KestrovanTest
