// Launch Services opening of our CoreServices stand-in: a URL is handed to
// the desktop's opener, "xdg-open", which starts the user's application for
// it. The opener is started with an argument vector (its name and the URL's
// text), never through a shell, and reaped in the background; the caller
// never waits for the application.
#pragma once

#include "corefoundation/cfurl.h"
#include "coreservices/fsref.h"

// The opener could not be started (it is not installed, for one).
enum : OSStatus { kLSApplicationNotFoundErr = -10814 };

// Opens the URL in the user's default application. kCSParamErr for a null URL
// or one without a scheme; kLSApplicationNotFoundErr when the opener cannot
// be started; kCSNoErr when it was started. launchedURL, when given, is set
// to null (the application is not known here).
OSStatus LSOpenCFURLRef(CFURLRef inURL, CFURLRef* launchedURL);

// The opener that LSOpenCFURLRef hands URLs to, in place of starting
// "xdg-open": it gets the URL's text and the context and answers the status.
// Null restores "xdg-open". Only tests set it (tests/support/
// recordingurlopener.h records what would be opened); no library of the
// program does, so the program always starts "xdg-open". It has no FSlot
// record: this stand-in lies below base, where the records are kept.
typedef OSStatus (*LSURLOpener)(const char* urlText, void* context);
void LSSetURLOpener(LSURLOpener opener, void* context);
