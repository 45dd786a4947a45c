// UCommonDialog: the application core's common modal dialogs. Of them, this
// header holds the dialog that asks for a user name and a password, which
// the HTTP client runs on the main thread when a server asks for
// credentials.
//
// The dialog itself belongs to the platform layer, which is not built yet:
// until it installs one, runMessageDialog finds no dialog and answers that
// the user cancelled. Kept in this header so that the storage layer below the
// application core runs it without linking the core, which completes the
// class in place.
#pragma once

#include "base/fstring.h"

namespace Kestrovan {

class UCommonDialog {
public:
    // Shows the dialog; on confirmation writes the entered texts into user
    // and password and answers nonzero.
    typedef int32 (*MessageDialog)(const char16* title, const char16* text,
                                   const char16* initialUser, const char16* initialPassword,
                                   String& user, String& password);

    // Runs the dialog with fields for a user name and a password: nonzero,
    // with the texts entered, when the user confirmed; 0 when cancelled or
    // when there is no dialog.
    static int32 runMessageDialog(const char16* title, const char16* text,
                                  const char16* initialUser, const char16* initialPassword,
                                  String& user, String& password) {
        MessageDialog shown = dialog();
        return shown ? shown(title, text, initialUser, initialPassword, user, password) : 0;
    }

    // The dialog run from now on; null: none.
    static void setMessageDialog(MessageDialog shown) { dialog() = shown; }

private:
    static MessageDialog& dialog() {
        static MessageDialog installed = nullptr;
        return installed;
    }
};

}  // namespace Kestrovan
