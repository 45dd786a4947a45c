// GPrefLink: a preference shown as a clickable link (a ULinkView with the
// title as its text). It carries no value and is stored nowhere.
#pragma once

#include "edit/commands/gpreference.h"

namespace Kestrovan {

class GPrefLink : public GPreference {
    FCLASS(GPrefLink, GPreference)

public:
    GPrefLink(const char16* title, const char16* link) : GPreference(title), link(link) {}
    GPrefLink& operator=(const GPrefLink&) = delete;

    const String& getLink() const { return link; }

    // A link view of the title and the link (one reference for the caller);
    // null when either is empty.
    UView* createView(const URect& rect) override;
    // Shown as an entry of its page, like the value preferences.
    bool hasValue() const override { return true; }
    GPrefLink* clone() const override { return new GPrefLink(*this); }

private:
    GPrefLink(const GPrefLink& other) = default;

    String link;
};

}  // namespace Kestrovan
