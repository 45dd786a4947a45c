/*
 * Makes the view of a plug-in in one of two ways. A plug-in with IPlugGuiProvider has its
 * description text fetched and built by a UIWizard that lives only for the call, while one without
 * it is asked for a finished view through the older interface. The references taken on the
 * provider and its helpers are dropped again on the way out, so the caller is left with just the
 * built view.
 */
#include "frame/mac/plugin/createpluginview.h"

#include <vector>

#include "frame/mac/plugin/plugextent.h"
#include "frame/mac/plugin/uplugfilesys.h"
#include "frame/mac/plugin/uplugincontroller.h"
#include "frame/mac/plugin/uplugviewobsolete.h"
#include "gui/app/ubaseview.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/views/uview.h"

namespace Kestrovan {

namespace {

// A plug-in that hands over a view object of the first generation: a base
// view of the plug-in's rectangle holding the plug-in's view at (0, 0).
UView* createOlderPlugInView(FUnknown* plugIn, const char* viewName) {
    IPlugViewProviderObsolete* provider = queryInterface<IPlugViewProviderObsolete>(plugIn);
    if (!provider)
        return nullptr;
    const char* name = viewName ? viewName : "";
    PlugRect rect;
    IPlugViewObsolete* plugView = nullptr;
    UView* result = nullptr;
    // The rectangle is asked for first because createView takes it as an argument.
    if (provider->getViewRect(name, &rect) == 0 &&
        provider->createView(name, rect, &plugView) == 0 && plugView) {
        const URect frame(rect.left, rect.top, rect.right, rect.bottom);
        auto* base = new UBaseView(frame, 0, u"");
        base->addView(new UPlugViewObsolete(URect(plugRectAt(0, 0, frame)), "", plugView));
        result = base;
    } else if (plugView) {
        // createView reported a failure but still filled in a view, whose reference would
        // otherwise be lost.
        plugView->dropReference();
    }
    provider->dropReference();
    return result;
}

}  // namespace

UView* createPlugInView(FUnknown* plugIn, const char* viewName, IController* hostController) {
    IPlugGuiProvider* provider = queryInterface<IPlugGuiProvider>(plugIn);
    if (!provider)
        return createOlderPlugInView(plugIn, viewName);
    const char* view = viewName ? viewName : "";
    char templateName[IPlugGuiProvider::kTemplateNameSize] = {};
    int32 textSize = 0;
    UView* result = nullptr;
    // The first call fetches the template name and the size of the text, the second the text
    // itself. A size of 0 counts as no description and gives null.
    if (provider->getDescription(view, templateName, nullptr, &textSize) == 0 && textSize > 0) {
        // Ends the name inside the buffer even if the plug-in filled all 128 bytes.
        templateName[IPlugGuiProvider::kTemplateNameSize - 1] = 0;
        std::vector<char> text(size_t(textSize) + 1, 0);
        // The plug-in may write to the size it is given, so it gets a copy. textSize keeps the
        // value the buffer was made for: a text of 10 bytes has 11 allocated, and the final zero
        // goes to index 10.
        int32 filled = textSize;
        IPlugController* plugController = nullptr;
        if (provider->getDescription(view, nullptr, text.data(), &filled) == 0 &&
            provider->getController(view, &plugController) == 0) {
            text[size_t(textSize)] = 0;
            auto* wizard = new UIWizard;
            wizard->addDescription(text.data());
            if (UIDescription* description = wizard->peekDescription()) {
                IPlugResourceProvider* resources = queryInterface<IPlugResourceProvider>(plugIn);
                auto* fileSystem = new UPlugFileSys(resources);
                description->setResourceLocation(fileSystem, nullptr);
                auto* controller = new UPluginController(plugController);
                // Set before createView, so that the host controller can already answer while the
                // views are being built.
                controller->setDelegate(hostController);
                result = wizard->createView(templateName, controller, nullptr);
                controller->dropReference();
                // The description lets go of the file system before its reference is dropped.
                // Resources can therefore be read only during createView.
                description->setResourceLocation(nullptr, nullptr);
                fileSystem->dropReference();
                if (resources)
                    resources->dropReference();
            }
            wizard->dropReference();
        }
        // The plug-in handed over a reference with its controller; the
        // view's controller holds its own.
        if (plugController)
            plugController->dropReference();
    }
    provider->dropReference();
    return result;
}

}  // namespace Kestrovan
