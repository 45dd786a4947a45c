// The filters that searches of a view tree take (built on the stack for one
// search): by class, by identity, and the view filters, which pass only
// views on to their own test: views that can take the keyboard focus, and
// views that want right-button clicks.
#pragma once

#include "containers/cmobjectfilter.h"
#include "gui/views/uview.h"

namespace Kestrovan {

// Accepts objects of a class, bases included.
class CmTypeFilter : public CmObjectFilter {
public:
    explicit CmTypeFilter(const char* className) : className(className) {}
    bool accept(CmObject* object) override {
        return object && className && object->isOfClass(className, true);
    }

private:
    const char* className;
};

// Accepts exactly one object.
class CmIdentityFilter : public CmObjectFilter {
public:
    explicit CmIdentityFilter(const CmObject* object) : object(object) {}
    bool accept(CmObject* candidate) override { return candidate && candidate == object; }

private:
    const CmObject* object;
};

class UViewFilter : public CmObjectFilter {
public:
    // Objects that are not a "UView" are refused.
    bool accept(CmObject* object) override {
        return object && object->isOfClass(UView::kClassName, true) &&
               acceptView(static_cast<UView*>(object));
    }

    virtual bool acceptView(UView* view) = 0;
};

// Views that want the focus, are open, enabled and not wholly clipped away.
class UFindFocusFilter : public UViewFilter {
public:
    bool acceptView(UView* view) override {
        URect visible;
        return view->wantsFocus() && view->isOpen() && !(view->getFlags() & UView::kDisabled) &&
               view->getVisibleRect(visible);
    }
};

// Views with flag 0x8: they want right-button clicks.
class UWantRightMouseFilter : public UViewFilter {
public:
    bool acceptView(UView* view) override {
        return (view->getFlags() & UView::kWantsRightClicks) != 0;
    }
};

}  // namespace Kestrovan
