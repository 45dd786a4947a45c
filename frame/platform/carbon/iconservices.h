// Icon services: icons by type from the built-in icon set (PNG pictures
// compiled into the library: the caution, stop and note alert icons, the
// generic document, the folder and the hard disk), icons of files by their
// kind, and plotting an icon into a CoreGraphics context.
#pragma once

#include <cstdint>

#include "carbon/keyboardlayout.h"
#include "carbon/rgbcolor.h"
#include "corefoundation/cfstring.h"
#include "coregraphics/cgimage.h"
#include "coreservices/fsref.h"

typedef uint32_t OSType;
typedef int16_t OSErr;
struct OpaqueIconRef;
typedef OpaqueIconRef* IconRef;

enum : OSType {
    kSystemIconsCreator = 0x6D616373,      // 'macs'
    kAlertCautionIcon = 0x63617574,        // 'caut'
    kAlertStopIcon = 0x73746F70,           // 'stop'
    kAlertNoteIcon = 0x6E6F7465,           // 'note'
    kGenericDocumentIcon = 0x646F6375,     // 'docu'
    kGenericFolderIcon = 0x666C6472,       // 'fldr'
    kGenericHardDiskIcon = 0x6864736B,     // 'hdsk'
    kGenericApplicationIcon = 0x4150504C,  // 'APPL', a program's own picture
    kOpenFolderIcon = 0x6F666C64,          // 'ofld', drawn as the folder
};
enum : int16_t { kOnSystemDisk = -32768 };
enum : OSStatus { fnfErr = -43, noResultErr = -2044 };
// Alignment of a plotted icon in its rectangle.
enum : int16_t { kAlignNone = 0, kAlignAbsoluteCenter = 5 };
enum : int16_t { kTransformNone = 0 };
enum : uint32_t { kPlotIconRefNormalFlags = 0 };
enum : uint32_t { kFSCatInfoNone = 0 };
enum : uint32_t { kIconServicesNormalUsageFlag = 0 };

// The icon of the type (creator 'macs' on the system disk) with one
// acquisition for the caller; noResultErr for a type the set lacks.
OSErr GetIconRef(int16_t vRefNum, OSType creator, OSType iconType, IconRef* theIconRef);
// The icon of the file's kind: the hard disk for the root and mount points,
// the folder for other folders, the document for everything else. A program
// (a file that may be executed) is its own bundle: its picture is the PNG
// file "Resources/<program name>.png" in the bundle's support folder (the
// "Contents" folder beside it when there is one, else its own folder), an
// icon of the type kGenericApplicationIcon; without a readable picture it
// gets the document icon.
OSErr GetIconRefFromFileInfo(const FSRef* inRef, unsigned long inFileNameLength,
                             const uint16_t* inFileName, uint32_t inWhichInfo,
                             const void* inCatalogInfo, uint32_t inUsageFlags, IconRef* outIconRef,
                             int16_t* outLabel);
// The icon of a file type: the set's icon of the type code when it has one,
// else the generic document for any type code or extension; noResultErr
// (and null) when neither a type code nor an extension is given. The creator,
// MIME type and usage flags are not used.
OSErr GetIconRefFromTypeInfo(OSType inCreator, OSType inType, CFStringRef inExtension,
                             CFStringRef inMIMEType, uint32_t inUsageFlags, IconRef* outIconRef);
OSErr AcquireIconRef(IconRef theIconRef);
OSErr ReleaseIconRef(IconRef theIconRef);
// The type of the icon (0 for null).
OSType GetIconRefType(IconRef theIconRef);
// Draws the icon scaled into the rectangle (in the context's space, which
// the caller has flipped to the platform's y-up convention).
OSStatus PlotIconRefInContext(CGContextRef inContext, const CGRect* inRect, int16_t inAlign,
                              int16_t inTransform, const RGBColor* inLabelColor, uint32_t inFlags,
                              IconRef inIconRef);
