// GApplication: the application class of editing programs. This is the
// part the editors call today: the current action processor, which editors
// make their own while their window is active (the Edit menu then undoes
// and redoes in it), with the default processor it falls back to, and the
// command items with which the editors' context menus are filled. The
// document model, the menus, the preferences and the usage profile of the
// editing application complete the class in place.
#pragma once

#include "edit/commands/gactionprocessor.h"
#include "gui/core/uapplication.h"
#include "gui/menus/umenu.h"

namespace Kestrovan {

class GApplication : public UApplication {
    FCLASS(GApplication, UApplication)

public:
    // An application object of the kind (1: every window has its own menu
    // bar) that joins the framework started by its host.
    explicit GApplication(int32 kind = 0) : UApplication(kind) {}

    // p, else the default processor, else the global one becomes current;
    // the Edit menus are told when that changes.
    virtual void setCurrentActionProcessor(GActionProcessorBase* processor) {
        GActionProcessorBase* wanted = processor ? processor : defaultProcessor;
        if (!wanted)
            wanted = GActionProcessorBase::getGlobalProcessor();
        if (wanted == currentProcessor)
            return;
        currentProcessor = wanted;
        GActionProcessorBase::postUpdateEditMenus(wanted);
    }
    GActionProcessorBase* getCurrentActionProcessor() const { return currentProcessor; }
    // The processor that stands in while no editor has made its own
    // current (no reference held).
    virtual void setDefaultActionProcessor(GActionProcessorBase* processor) {
        bool wasDefault = currentProcessor && currentProcessor == defaultProcessor;
        defaultProcessor = processor;
        GActionProcessorBase* global = GActionProcessorBase::getGlobalProcessor();
        if (processor) {
            if (currentProcessor == global || !currentProcessor)
                setCurrentActionProcessor(processor);
        } else if (wasDefault) {
            setCurrentActionProcessor(global);
        }
    }
    GActionProcessorBase* getDefaultActionProcessor() const { return defaultProcessor; }

    // An item of the registered command (category, name) inserted at the
    // index (-1: at the end); null when there is no such command.
    virtual UMenuItem* insertCommandItem(UMenu* menu, const char* category, const char* name,
                                         const char16* title, int32 index) {
        return menu ? menu->insertCommandItem(category, name, title, index) : nullptr;
    }

private:
    GActionProcessorBase* currentProcessor = nullptr;
    GActionProcessorBase* defaultProcessor = nullptr;
};

}  // namespace Kestrovan
