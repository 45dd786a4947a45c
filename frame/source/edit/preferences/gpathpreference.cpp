/*
 * Lets the user edit a path object that the program shares with this preference. createView opens
 * a selector over a copy, apply assigns that copy to the shared object, and endEdit drops the
 * selector. While the selector is open, attributes are saved from and loaded into its copy;
 * otherwise the shared path is used. Values are always assigned into the existing object, so its
 * other holders see the change.
 */
#include "edit/preferences/gpathpreference.h"

#include "containers/fattributes.h"
#include "containers/translatedstring.h"
#include "edit/preferences/gpreferencesupport.h"
#include "gui/app/upathselectorview.h"
#include "storage/fdefaults.h"
#include "storage/fnpath.h"

namespace Kestrovan {

namespace {

TranslatedString browseText{u"Browse...", {}};

}  // namespace

GPathPreference::GPathPreference(const char16* title, FNPath* path) : GPreference(title) {
    if (!path)
        return;
    this->path = path;
    path->addReference();
    // A separate object, so later changes to the shared path do not alter the default.
    defaultPath = new FNPath(*path);
}

// A clone shares the program's path but has its own default, and it starts without a selector.
GPathPreference::GPathPreference(const GPathPreference& other) : GPreference(other) {
    if (other.path) {
        path = other.path;
        path->addReference();
    }
    if (other.defaultPath)
        defaultPath = new FNPath(*other.defaultPath);
}

GPathPreference::~GPathPreference() {
    endEdit();
    if (path)
        path->dropReference();
    if (defaultPath)
        defaultPath->dropReference();
}

GPathPreference* GPathPreference::clone() const {
    return new GPathPreference(*this);
}

bool GPathPreference::saveAttributes(FAttributes& attributes) {
    if (pathView && pathView->getPath())
        pathView->getPath()->saveAttributes(attributes);
    else if (path)
        path->saveAttributes(attributes);
    return true;
}

bool GPathPreference::loadAttributes(FAttributes& attributes) {
    // With the selector open the loaded path goes to its copy only and waits there for apply.
    if (pathView && pathView->getPath()) {
        pathView->getPath()->loadAttributes(attributes);
        pathView->updateText();
    } else if (path) {
        path->loadAttributes(attributes);
    }
    return true;
}

void GPathPreference::resetToDefault() {
    if (path && defaultPath)
        *path = *defaultPath;
    // The selector's copy has to follow, or the next apply would write the former path back.
    if (pathView && defaultPath && pathView->getPath()) {
        *pathView->getPath() = *defaultPath;
        pathView->updateText();
    }
}

void GPathPreference::apply() {
    if (pathView && path && pathView->getPath())
        *path = *pathView->getPath();
}

UView* GPathPreference::createView(const URect& rect) {
    const int32 bh = preferenceMetric("buttonheight", 20);
    // Only the height is changed: with a button height of 20 and top at 10 the bottom is 50.
    URect frame(rect.left, rect.top, rect.right, rect.top + 2 * bh);
    // The view edits a copy, so that only Apply reaches the program's path.
    FNPath* edited = path ? new FNPath(*path) : new FNPath();
    auto* view = new UPathSelectorView(frame, 0x21, edited, title.chars16(),
                                       TranslatedString::get(browseText), nullptr);
    // The selector keeps the copy alive from here on, so the reference from new goes back.
    edited->dropReference();
    if (pathView)
        pathView->dropReference();
    pathView = view;
    pathView->addReference();  // until the edit ends
    view->updateText();
    return view;
}

void GPathPreference::endEdit() {
    if (pathView)
        pathView->dropReference();
    pathView = nullptr;
}

int32 GPathPreference::bindDefaults(const char* newSection, const char* newKey) {
    GPreference::bindDefaults(newSection, newKey);
    FDefaults* group = preferenceDefaults(section);
    if (!group)
        return 0;
    // Seeds the defaults with the current path when no path is stored there yet. The answer is 0
    // only when there is no defaults group.
    if (key.isEmpty() || !path || group->getObject(key.chars8(), "FNPath"))
        return 1;
    // A clone is stored, so later edits of the shared path do not reach the defaults by
    // themselves.
    group->setObject(key.chars8(), static_cast<CmObject*>(path->clone()));
    return 1;
}

void GPathPreference::storeToDefaults() {
    if (!isStored() || !path)
        return;
    if (FDefaults* group = preferenceDefaults(section))
        group->setObject(key.chars8(), static_cast<CmObject*>(path->clone()));
}

void GPathPreference::loadFromDefaults() {
    if (!isStored() || !path)
        return;
    FDefaults* group = preferenceDefaults(section);
    if (!group)
        return;
    // Without a stored path the current one stays.
    if (CmObject* stored = group->getObject(key.chars8(), "FNPath"))
        *path = *static_cast<FNPath*>(stored);
}

}  // namespace Kestrovan
