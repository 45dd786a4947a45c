// GPasswordStore: where password preferences keep their passwords. Not in
// the defaults or in preference presets, which are settings files that users
// copy, back up and hand on, but in an attribute file of their own,
// "Passwords.xml" in the application's preferences folder: written, as every
// attribute file, only by the user's own programs, readable by the user alone
// (mode 0600, also where it was not) and replaced in one step, so that a
// failed write leaves the old file; never written through a symbolic link.
// Each defaults section is a sub-tree; its keys hold the passwords as texts.
// A file that cannot be read is told and kept aside at the next write, as
// other settings files are.
//
// The passwords stand in the file as typed: the file's mode protects them,
// not an encoding. Main thread only.
#pragma once

#include "base/fstring.h"
#include "storage/fxmlarchive.h"

namespace Kestrovan {

class GPasswordStore {
public:
    // The file's name (the attribute file type adds ".xml") and its root.
    static constexpr const char16* kFileName = FXmlArchive::kPasswordsName;
    static constexpr const char* kRootName = "Passwords";

    // The password stored under the section and key; false when there is
    // none (no file, no such entry).
    static bool get(const String& section, const String& key, String& password);
    // Stores the password under the section and key and writes the file
    // when that changes it; false when the file cannot be written (it is
    // then left as it was, and the failure told).
    static bool set(const String& section, const String& key, const char16* password);
};

}  // namespace Kestrovan
