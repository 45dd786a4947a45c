// A stand-in of the builder of templates by name (the face
// UTemplateViewBuilder) for the views that build parts of themselves from
// templates: each known template name builds a plain view of its size, and
// a recording controller keeps the messages it is told. The face is put
// back when the double goes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "components/fmessage.h"
#include "gui/core/utemplateviewbuilder.h"
#include "gui/values/fcontroller.h"
#include "gui/views/uview.h"

namespace KestrovanTest {

class RecordingBuilderController : public Kestrovan::FController {
public:
    int32_t notify(Kestrovan::FMessage& message) override {
        std::string entry = message.getID();
        Kestrovan::CmObject* parent = message.getObject("Parent");
        Kestrovan::CmObject* view = message.getObject("View");
        if (parent)
            lastParent = parent;
        if (view)
            lastView = view;
        if (const char* name = message.getString8("Template"))
            entry += std::string(" ") + name;
        messages.push_back(entry);
        return 1;
    }
    int32_t count(const std::string& id) const {
        int32_t n = 0;
        for (const std::string& m : messages) n += m.rfind(id, 0) == 0;
        return n;
    }
    std::vector<std::string> messages;
    Kestrovan::CmObject* lastParent = nullptr;
    Kestrovan::CmObject* lastView = nullptr;
};

class ScopedTemplateBuilder {
public:
    struct Size {
        int32_t width;
        int32_t height;
    };

    ScopedTemplateBuilder() : previous(Kestrovan::UTemplateViewBuilder::createView) {
        active = this;
        Kestrovan::UTemplateViewBuilder::createView = &build;
    }
    ~ScopedTemplateBuilder() {
        Kestrovan::UTemplateViewBuilder::createView = previous;
        active = nullptr;
    }
    ScopedTemplateBuilder(const ScopedTemplateBuilder&) = delete;
    ScopedTemplateBuilder& operator=(const ScopedTemplateBuilder&) = delete;

    void define(const std::string& name, int32_t width, int32_t height) {
        sizes[name] = Size{width, height};
    }

    std::map<std::string, Size> sizes;
    // Every view built, in order (no reference kept).
    std::vector<Kestrovan::UView*> built;
    std::vector<Kestrovan::IController*> controllers;

private:
    static Kestrovan::UView* build(const char* name, Kestrovan::IController* controller) {
        if (!active)
            return nullptr;
        auto found = active->sizes.find(name);
        if (found == active->sizes.end())
            return nullptr;
        auto* view = new Kestrovan::UView(
            Kestrovan::URect(0, 0, found->second.width, found->second.height), name);
        active->built.push_back(view);
        active->controllers.push_back(controller);
        return view;
    }

    static inline ScopedTemplateBuilder* active = nullptr;
    Kestrovan::UTemplateViewBuilder::CreateView previous;
};

}  // namespace KestrovanTest
