// The window filters: the tests by which the desktop picks windows from its
// window order, each on one property of a window: its type, its title, its
// controller, its controller's class, its own class, its identifier, or
// whether it shows a given model object. A search builds them on the stack,
// passes them by reference and destroys them when it is done; they hold no
// references to what they compare with, so the texts and objects they are
// given must outlive them. Class tests include base classes, so a filter for
// a base class name also accepts windows of derived classes.
#pragma once

#include "components/fmessage.h"
#include "containers/cmobjectfilter.h"
#include "gui/views/uviewfilter.h"

namespace Kestrovan {

class IController;
class UWindow;

// A window of the type.
class UWindowTypeFilter : public CmObjectFilter {
public:
    explicit UWindowTypeFilter(int32 type) : type(type) {}
    bool accept(CmObject* object) override;

private:
    int32 type;
};

// A view whose title equals the text: whole texts, case-sensitive. A null
// text is the empty text.
class UViewTitleFilter : public UViewFilter {
public:
    explicit UViewTitleFilter(const char16* title) : title(title) {}
    bool acceptView(UView* view) override;

private:
    const char16* title;
};

// A window whose controller is this very one.
class UWindowControllerFilter : public CmObjectFilter {
public:
    explicit UWindowControllerFilter(IController* controller) : controller(controller) {}
    bool accept(CmObject* object) override;

private:
    IController* controller;
};

// A window whose controller object is of the class; with a null class name
// every window, with or without a controller.
class UControllerIdFilter : public CmObjectFilter {
public:
    explicit UControllerIdFilter(const char* className) : className(className) {}
    bool accept(CmObject* object) override;

private:
    const char* className;
};

// A window of the class, or whose first child view is of the class; with a
// null class name every object, windows or not.
class UWindowClassFilter : public CmObjectFilter {
public:
    explicit UWindowClassFilter(const char* className) : className(className) {}
    bool accept(CmObject* object) override;

private:
    const char* className;
};

// A window that shows the model: it answers the message "ModelCompare",
// which carries the model as "Model" (or a set of models as "Models", not
// owned), with exactly 1. Without a model every object is accepted.
class UWindowModelFilter : public CmObjectFilter {
public:
    static constexpr const char* kMessageID = "ModelCompare";
    static constexpr const char* kModel = "Model";
    static constexpr const char* kModels = "Models";

    // attribute: kModel or kModels.
    explicit UWindowModelFilter(CmObject* model, const char* attribute = kModel);
    bool accept(CmObject* object) override;

    FMessage& getMessage() { return message; }
    bool hasModel() const { return withModel; }

private:
    FMessage message;
    bool withModel;
};

// A window whose identifier (UWindow::getIdentifier) equals the text: whole
// texts, case-sensitive.
class UWindowDefaultIdFilter : public CmObjectFilter {
public:
    explicit UWindowDefaultIdFilter(const char* identifier) : identifier(identifier) {}
    bool accept(CmObject* object) override;

private:
    const char* identifier;
};

}  // namespace Kestrovan
