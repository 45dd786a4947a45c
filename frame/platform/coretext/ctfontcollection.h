// The list of available font families and the activation of a folder of
// fonts for the process, on fontconfig.
//
// The families are those of fontconfig's current configuration, one name
// each (a face that belongs to several families gives each of them), in
// fontconfig's order. A folder activated for the process becomes a folder of
// application fonts of that configuration: its faces are listed and found by
// name from then on, by this process only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef int32_t OSStatus;
typedef uint32_t ATSFontContext;
typedef uint32_t ATSFontFormat;
typedef uint32_t ATSOptionFlags;
typedef uint32_t ATSFontNotifyAction;
typedef uintptr_t ATSFontContainerRef;

enum : ATSFontContext { kATSFontContextGlobal = 1, kATSFontContextLocal = 2 };
enum : ATSFontFormat { kATSFontFormatUnspecified = 0 };
enum : ATSOptionFlags { kATSOptionFlagsDefault = 0 };
enum : ATSFontNotifyAction { kATSFontNotifyActionFontsChanged = 1 };
// Activation answers: done, no such folder, fontconfig refused the folder.
enum : OSStatus { kATSNoErr = 0, kATSFileNotFoundErr = -43, kATSInvalidFontAccess = -987 };

// Activates the fonts of the folder (a native path) for this process. Only
// the local context is offered; the format and options are not looked at.
OSStatus ATSFontActivateFromFileReference(const char* folderPath, ATSFontContext context,
                                          ATSFontFormat format, void* refCon,
                                          ATSOptionFlags options, ATSFontContainerRef* container);
// Action 1 (fonts changed) makes the fonts made from then on see the
// activated faces; other actions do nothing.
OSStatus ATSFontNotify(ATSFontNotifyAction action, void* info);

// The family names of every available face, without repeats, in fontconfig's
// order.
std::vector<std::string> CTFontCopyAvailableFamilyNames();
