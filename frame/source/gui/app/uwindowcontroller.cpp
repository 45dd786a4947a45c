/*
 * Ties five value objects to one window in both directions: a changed value drives the window
 * through objectUpdated, and window messages given to notify write the window's state back into
 * the values. The window is not stored but looked up through the owner at each use, so without an
 * owner a changed value has no effect. Clones share the same value objects under their own
 * references, while the values keep the target they already had.
 */
#include "gui/app/uwindowcontroller.h"

#include <cstring>

#include "components/fmessage.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

UWindowController::UWindowController()
    : minimizeValue(new UValue),
      maximizeValue(new UValue),
      closeValue(new UValue),
      titleValue(new UStringValue),
      opacityValue(new UIntValue(0, 100)) {
    // titleValue gets no target here: the title runs from the window to the value in notify, and
    // objectUpdated has no branch for it.
    minimizeValue->setTarget(this, 0, false);
    maximizeValue->setTarget(this, 1, false);
    closeValue->setTarget(this, 2, false);
    opacityValue->setTarget(this, 3, false);
}

UWindowController::UWindowController(const UWindowController& other, Shared)
    : FController(),
      minimizeValue(other.minimizeValue),
      maximizeValue(other.maximizeValue),
      closeValue(other.closeValue),
      titleValue(other.titleValue),
      opacityValue(other.opacityValue),
      owner(other.owner) {
    // The initialisers copied bare pointers, and the destructor drops one reference to each value,
    // so the clone has to take its own here. It does not call setTarget, so changes still go to
    // the earlier target.
    minimizeValue->addReference();
    maximizeValue->addReference();
    closeValue->addReference();
    titleValue->addReference();
    opacityValue->addReference();
}

UWindowController::~UWindowController() {
    // The values can outlive this controller when a clone holds them, and a target left pointing
    // here would dangle. A target that is another object is left alone.
    for (UValue* value :
         {minimizeValue, maximizeValue, closeValue, static_cast<UValue*>(opacityValue)})
        if (value->getTarget() == this)
            value->setTarget(nullptr, value->getTag(), false);
    minimizeValue->dropReference();
    maximizeValue->dropReference();
    closeValue->dropReference();
    titleValue->dropReference();
    opacityValue->dropReference();
}

FController* UWindowController::clone() const {
    return new UWindowController(*this, Shared());
}

UWindow* UWindowController::getWindow() const {
    if (!owner)
        return nullptr;
    for (UView* view : UDesktop::instance()->getWindows()) {
        auto* window = static_cast<UWindow*>(view);
        if (window->getController() == owner)
            return window;
    }
    return nullptr;
}

void UWindowController::objectUpdated(CmObject* changed, int32 message) {
    UWindow* window = getWindow();
    if (!window || message != UValue::kChanged)
        return;
    if (changed == minimizeValue) {
        // A window whose style lacks the ability refuses the change, and the value goes back to 0
        // so that the control does not show a state the window never took.
        if (window->getStyle() & UWindow::kMinimize)
            window->setMinimized(minimizeValue->getValue() != 0);
        else
            minimizeValue->setValue(0);
    } else if (changed == maximizeValue) {
        if (window->getStyle() & UWindow::kMaximize)
            window->setMaximized(maximizeValue->getValue() != 0);
        else
            maximizeValue->setValue(0);
    } else if (changed == closeValue) {
        if (closeValue->getValue())
            window->postClose();
    } else if (changed == opacityValue) {
        if (window->getStyle() & UWindow::kTransparent)
            window->setOpacity(opacityValue->getNormalized());
    }
}

int32 UWindowController::notify(FMessage& message) {
    if (message.isMessage("MsgWindowMaximized") || message.isMessage("MsgWindowMinimized")) {
        CmObject* object = message.getObject("Window");
        if (object && object->isOfClass(UWindow::kClassName, true)) {
            auto* window = static_cast<UWindow*>(object);
            minimizeValue->setValue(window->isMinimized() ? 1 : 0);
            maximizeValue->setValue(window->isMaximized() ? 1 : 0);
        }
        // The message counts as handled even when it carries no usable window.
        return 1;
    }
    if (message.isMessage("MsgWindowTitle")) {
        // The text is read from the window found through the owner, not from the message.
        if (UWindow* window = getWindow())
            titleValue->fromString(window->getTitle());
        return 1;
    }
    return 0;
}

UValue* UWindowController::getValue(const char* name) {
    if (!name)
        return nullptr;
    if (std::strcmp(name, "window.minimize") == 0)
        return minimizeValue;
    if (std::strcmp(name, "window.maximize") == 0)
        return maximizeValue;
    if (std::strcmp(name, "window.close") == 0)
        return closeValue;
    if (std::strcmp(name, "window.title") == 0)
        return titleValue;
    if (std::strcmp(name, "window.opacity") == 0)
        return opacityValue;
    return nullptr;
}

}  // namespace Kestrovan
