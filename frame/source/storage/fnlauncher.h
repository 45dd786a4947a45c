// FNLauncher: starts the programs that open documents for the user: the
// desktop's opener ("xdg-open", which hands a document to its default
// application) or a chosen application. Programs are started with an
// argument vector, never through a shell, so no character of a file name
// changes what runs. The child is reaped in the background; the caller never
// waits for the application.
#pragma once

#include <string>
#include <vector>

#include "base/ftypes.h"

namespace Kestrovan {

class FNPath;

namespace FNLauncher {

// The program that opens a document with its default application, looked up
// in PATH when it holds no '/'. Null restores "xdg-open".
void setOpener(const char* program);
const char* getOpener();

// Starts program with the arguments (the program's name comes first, as
// argv[0]; standard input reads /dev/null). True when the program was
// started; false, with the system's error number where error points
// (ENOENT for a program that is not there), when it was not.
bool start(const std::string& program, const std::vector<std::string>& arguments, int32* error);

}  // namespace FNLauncher

// Opens the document with the application (the POSIX path of an application
// program) or, with a null application, with the desktop's default
// application through the opener. False when the document does not exist, the
// application is no program, or nothing could be started.
bool openDocumentWithApplication(const char* application, FNPath* document);

}  // namespace Kestrovan
