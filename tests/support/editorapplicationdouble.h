// EditorApplicationDouble: a plain application object that answers what the
// editors ask of the editing application (IEditorApplication) and is the
// process's application while it lives. Its current processor is the one an
// editor made current, else the global one; command items come from the
// menu's own insertion.
#pragma once

#include "edit/commands/gactionprocessor.h"
#include "edit/controller/ieditorapplication.h"
#include "gui/core/uapplication.h"
#include "gui/menus/umenu.h"

namespace KestrovanTest {

class EditorApplicationDouble : public Kestrovan::UApplication,
                                public Kestrovan::IEditorApplication {
public:
    // Kind 1: every window has its own menu bar.
    explicit EditorApplicationDouble(int32 kind = 0)
        : UApplication(kind), previous(Kestrovan::getApplication()) {
        Kestrovan::setApplication(this);
    }
    ~EditorApplicationDouble() override { Kestrovan::setApplication(previous); }

    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override {
        if (Kestrovan::supplyInterface<IEditorApplication>(this, iid, obj))
            return Kestrovan::kResultOk;
        return UApplication::getInterface(iid, obj);
    }
    int32 addReference() override { return UApplication::addReference(); }
    int32 dropReference() override { return UApplication::dropReference(); }

    Kestrovan::GActionProcessorBase* getCurrentActionProcessor() const override {
        return current ? current : Kestrovan::GActionProcessorBase::getGlobalProcessor();
    }
    void setCurrentActionProcessor(Kestrovan::GActionProcessorBase* processor) override {
        current = processor;
    }
    Kestrovan::UMenuItem* insertCommandItem(Kestrovan::UMenu* menu, const char* category,
                                            const char* name, const char16* title,
                                            int32 index) override {
        return menu ? menu->insertCommandItem(category, name, title, index) : nullptr;
    }

private:
    Kestrovan::UApplication* previous;
    Kestrovan::GActionProcessorBase* current = nullptr;
};

}  // namespace KestrovanTest
