/*
 * Sends a worker's alert to the installed presenter, else to showAlert, after noting it in a
 * shared list; one mutex guards both the list and the presenter.
 */
#include "gui/core/uthreadui.h"

namespace Kestrovan {

int32 UThreadUI::alert(const char16* text, int32 kind, const char16* button1, const char16* button2,
                       const char16* button3) {
    // Copied under the lock but called after its release: presenting can block for long, and a
    // presenter that calls getShown would otherwise deadlock.
    AlertPresenter presenter;
    {
        std::lock_guard<std::mutex> guard(state().lock);
        state().shown.push_back({text ? std::u16string(text) : std::u16string(), kind});
        presenter = state().presenter;
    }
    if (presenter)
        return presenter(text, kind, button1, button2, button3, nullptr);
    return showAlert(text, kind, button1, button2, button3);
}

std::vector<UThreadUI::Shown> UThreadUI::getShown() {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().shown;
}

std::vector<UThreadUI::Shown> UThreadUI::takeShown() {
    std::lock_guard<std::mutex> guard(state().lock);
    std::vector<Shown> taken;
    taken.swap(state().shown);
    return taken;
}

void UThreadUI::setPresenter(AlertPresenter presenter) {
    std::lock_guard<std::mutex> guard(state().lock);
    state().presenter = presenter;
}

}  // namespace Kestrovan
