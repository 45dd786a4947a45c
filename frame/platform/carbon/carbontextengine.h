// The Carbon stand-in's multi-line text: text objects of the text engine
// (TXNObject) shown by a text view (HITextView) in a scroll view
// (HIScrollView), the Scrap Manager over the window-system stand-in's
// pasteboards, memory handles, and the service events.
//
// A text object holds 16-bit text laid out and drawn by the window-system
// stand-in's multi-line text view: offsets are 16-bit characters, its data
// size is counted in bytes of 16-bit text. It keeps its own undo history;
// cut, copy and paste go through the current scrap (the general
// pasteboard) directly, so converting to and from the public scrap has
// nothing left to do. Its text view types the raw keys sent to it and puts
// the insertion point where it is pressed.
//
// The scrap flavour 'utxt' (16-bit text in host order) is the pasteboard's
// string type; any other flavour is kept under a type name of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "carbon/carbonstandardcontrols.h"
#include "carbon/resources.h"
#include "corefoundation/cfarray.h"
#include "coregraphics/cgcolor.h"

enum : OSStatus {
    noTypeErr = -102,
    kTXNInvalidTXNObjectErr = -22009,
    kTXNInvalidOffsetErr = -22015
};

// --- The text engine -----------------------------------------------------------------------------
struct OpaqueTXNObject;
typedef OpaqueTXNObject* TXNObject;
typedef UInt32 TXNFrameID;
typedef UInt32 TXNOffset;
typedef OSType TXNDataType;
typedef UInt32 TXNFrameOptions;
typedef OSType TXNControlTag;
typedef UInt32 TXNScrollBarState;
typedef UInt32 TXNCommandEventSupportOptions;
typedef UInt32 TXNMatchOptions;
typedef UInt32 TextEncoding;

enum : TXNOffset {
    kTXNStartOffset = 0,
    kTXNUseCurrentSelection = 0xFFFFFFFF,
    kTXNEndOffset = 0x7FFFFFFF
};
enum : TXNDataType { kTXNUnicodeTextData = CarbonFourCC("utxt") };
enum : TXNFrameOptions {
    kTXNWantHScrollBarMask = 1u << 2,
    kTXNWantVScrollBarMask = 1u << 3,
    kTXNAlwaysWrapAtViewEdgeMask = 1u << 11,
    kTXNMonostyledTextMask = 1u << 17,
};
enum : TXNControlTag { kTXNWordWrapStateTag = CarbonFourCC("wwrs") };
enum : UInt32 { kTXNAutoWrap = 0, kTXNNoAutoWrap = 1 };
union TXNControlData {
    UInt32 uValue;
    SInt32 sValue;
    void* pValue;
};
enum : TXNScrollBarState { kScrollBarsNotAlwaysActive = 0, kScrollBarsAlwaysActive = 1 };
enum : TXNCommandEventSupportOptions {
    kTXNSupportEditCommandProcessing = 1u << 0,
    kTXNSupportEditCommandUpdating = 1u << 1,
    kTXNSupportSpellCheckCommandProcessing = 1u << 2,
    kTXNSupportSpellCheckCommandUpdating = 1u << 3,
};
enum : TXNMatchOptions { kTXNIgnoreCaseMask = 1, kTXNEntireWordMask = 2 };
enum : TextEncoding { kTextEncodingUnicodeDefault = 0x100 };
struct TXNMatchTextRecord {
    const void* iTextPtr;
    SInt32 iTextToMatchLength;
    TextEncoding iTextEncoding;
};
typedef void* TXNFindUPP;

OSStatus TXNSetTXNObjectControls(TXNObject object, bool clearAll, UInt32 count,
                                 const TXNControlTag tags[], const TXNControlData data[]);
OSStatus TXNGetTXNObjectControls(TXNObject object, UInt32 count, const TXNControlTag tags[],
                                 TXNControlData data[]);
OSStatus TXNActivate(TXNObject object, TXNFrameID frame, TXNScrollBarState state);
OSStatus TXNSetCommandEventSupport(TXNObject object, TXNCommandEventSupportOptions options);
OSStatus TXNGetCommandEventSupport(TXNObject object, TXNCommandEventSupportOptions* outOptions);
// The frame options the text object was made with.
TXNFrameOptions CarbonTXNFrameOptions(TXNObject object);

// Bytes of the text as 16-bit characters.
size_t TXNDataSize(TXNObject object);
// Replaces the characters from start to end (kTXNEndOffset: the end) by
// size bytes of 16-bit text ('utxt' only); no data: the range goes.
OSStatus TXNSetData(TXNObject object, TXNDataType type, const void* data, size_t size,
                    TXNOffset start, TXNOffset end);
// A new handle with the 16-bit characters from start to end.
OSStatus TXNGetDataEncoded(TXNObject object, TXNOffset start, TXNOffset end, Handle* outData,
                           TXNDataType encoding);
OSStatus TXNSetSelection(TXNObject object, TXNOffset start, TXNOffset end);
void TXNGetSelection(TXNObject object, TXNOffset* outStart, TXNOffset* outEnd);
// Scrolls the selection's start (or end) into view.
void TXNShowSelection(TXNObject object, bool showEnd);
// The offset TXNShowSelection last brought into view (kTXNUseCurrentSelection:
// none yet).
TXNOffset CarbonTXNShownOffset(TXNObject object);
// The first match of the record's 16-bit text from start to end; none:
// both outputs kTXNUseCurrentSelection, still noErr.
OSStatus TXNFind(TXNObject object, const TXNMatchTextRecord* match, TXNDataType type,
                 TXNMatchOptions options, TXNOffset start, TXNOffset end, TXNFindUPP findProc,
                 SInt32 refCon, TXNOffset* outStart, TXNOffset* outEnd);
OSStatus TXNUndo(TXNObject object);
OSStatus TXNRedo(TXNObject object);
OSStatus TXNCut(TXNObject object);
OSStatus TXNCopy(TXNObject object);
OSStatus TXNPaste(TXNObject object);
OSStatus TXNSelectAll(TXNObject object);
bool TXNIsScrapPastable();
OSStatus TXNConvertToPublicScrap();
OSStatus TXNConvertFromPublicScrap();

// --- Text views and scroll views -----------------------------------------------------------------
enum : OptionBits {
    kHIScrollViewOptionsVertScroll = 1,
    kHIScrollViewOptionsHorizScroll = 2,
    kHIScrollViewOptionsAllowGrow = 4,
};
OSStatus HIScrollViewCreate(OptionBits options, HIViewRef* outView);
OSStatus HIScrollViewSetScrollBarAutoHide(HIViewRef view, bool autoHide);
bool HIScrollViewGetScrollBarAutoHide(HIViewRef view);
// The options the scroll view was made with (0 for other views).
OptionBits CarbonScrollViewOptions(HIViewRef view);
// A text view with a text object of its own, with one reference.
OSStatus HITextViewCreate(const HIRect* bounds, OptionBits options, TXNFrameOptions frameOptions,
                          HIViewRef* outView);
TXNObject HITextViewGetTXNObject(HIViewRef view);
// Retained by the view.
OSStatus HITextViewSetBackgroundColor(HIViewRef view, CGColorRef color);
// The background (not retained; null: white).
CGColorRef HITextViewGetBackgroundColor(HIViewRef view);

// --- The Scrap Manager ---------------------------------------------------------------------------
struct OpaqueScrapRef;
typedef OpaqueScrapRef* ScrapRef;
typedef OSType ScrapFlavorType;
typedef UInt32 ScrapFlavorFlags;
enum : ScrapFlavorType { kScrapFlavorTypeUnicode = CarbonFourCC("utxt") };
enum : ScrapFlavorFlags { kScrapFlavorMaskNone = 0 };
enum : OSStatus { noScrapErr = -100 };
// Empties the current scrap (the general pasteboard).
OSStatus ClearCurrentScrap();
OSStatus GetCurrentScrap(ScrapRef* outScrap);
OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType type, Size* outSize);
// Copies at most *byteCount bytes and sets it to what was copied.
OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType type, Size* byteCount,
                            void* destination);
// Adds the flavour to the scrap's other flavours.
OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType type, ScrapFlavorFlags flags, Size size,
                        const void* data);
// A scrap of its own (as the service events carry), until released.
OSStatus CarbonCreateScrap(ScrapRef* outScrap);
void CarbonReleaseScrap(ScrapRef scrap);

// --- Services ------------------------------------------------------------------------------------
enum : OSType { kEventClassService = CarbonFourCC("serv") };
enum : UInt32 { kEventServiceCopy = 1, kEventServicePaste = 2, kEventServiceGetTypes = 3 };
enum : OSType {
    kEventParamServiceCopyTypes = CarbonFourCC("svsd"),
    kEventParamServicePasteTypes = CarbonFourCC("svpt"),
    kEventParamScrapRef = CarbonFourCC("scrp"),
    typeCFMutableArrayRef = CarbonFourCC("cfma"),
    typeScrapRef = CarbonFourCC("scrp"),
};
// The four characters of the type as a new string the caller releases.
CFStringRef CreateTypeStringWithOSType(OSType type);
