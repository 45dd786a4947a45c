/*
 * Builds a plug-in's view from a description text that the plug-in supplies. The provider is asked
 * for the template name and text size, then for the text and a controller, and a UIWizard makes
 * the view from them; a step that fails gives null.
 */
#include "frame/mac/createpluginview.h"

#include <vector>

#include "frame/mac/uplugfilesys.h"
#include "frame/mac/uplugincontroller.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/views/uview.h"

namespace Kestrovan {

UView* createPlugInView(FUnknown* plugIn, const char* viewName, IController* hostController) {
    IPlugGuiProvider* provider = queryInterface<IPlugGuiProvider>(plugIn);
    if (!provider)
        // Plug-ins that hand over a view object of their own need the older
        // plug-in view host, which this layer does not have yet.
        return nullptr;
    const char* view = viewName ? viewName : "";
    char templateName[IPlugGuiProvider::kTemplateNameSize] = {};
    int32 textSize = 0;
    UView* result = nullptr;
    // With a null text pointer this call only measures. A size of 500 leads to a buffer of 501
    // bytes, the last one for the terminator.
    if (provider->getDescription(view, templateName, nullptr, &textSize) == 0 && textSize > 0) {
        templateName[IPlugGuiProvider::kTemplateNameSize - 1] = 0;
        std::vector<char> text(size_t(textSize) + 1, 0);
        int32 filled = textSize;
        IPlugController* plugController = nullptr;
        if (provider->getDescription(view, nullptr, text.data(), &filled) == 0 &&
            provider->getController(view, &plugController) == 0) {
            // Ends the text at the measured size, whatever the plug-in wrote there.
            text[size_t(textSize)] = 0;
            auto* wizard = new UIWizard;
            wizard->addDescription(text.data());
            if (UIDescription* description = wizard->peekDescription()) {
                IPlugResourceProvider* resources = queryInterface<IPlugResourceProvider>(plugIn);
                auto* fileSystem = new UPlugFileSys(resources);
                description->setResourceLocation(fileSystem, nullptr);
                auto* controller = new UPluginController(plugController);
                controller->setDelegate(hostController);
                result = wizard->createView(templateName, controller, nullptr);
                controller->dropReference();
                // The description lets go of the file system before its reference is dropped, so
                // it keeps no pointer to an object that may be gone.
                description->setResourceLocation(nullptr, nullptr);
                fileSystem->dropReference();
                if (resources)
                    resources->dropReference();
            }
            wizard->dropReference();
        }
    }
    provider->dropReference();
    return result;
}

}  // namespace Kestrovan
