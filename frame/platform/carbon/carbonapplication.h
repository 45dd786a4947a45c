// The Carbon application loop over the stand-in's run loop: event-loop
// timers (NSTimers underneath), RunApplicationEventLoop, which dispatches the
// Carbon queue's events to the event dispatcher target and runs the run
// loop until QuitApplicationEventLoop, queue helpers, and an Apple Event
// Manager for events made inside the process (handlers by class and id,
// direct-object lists of document paths).
#pragma once

#include <string>
#include <vector>

#include "carbon/carbonwindows.h"

// --- Event-loop timers -------------------------------------------------------------
struct OpaqueEventLoopRef;
typedef OpaqueEventLoopRef* EventLoopRef;
struct OpaqueEventLoopTimerRef;
typedef OpaqueEventLoopTimerRef* EventLoopTimerRef;
typedef void (*EventLoopTimerProcPtr)(EventLoopTimerRef timer, void* userData);
typedef EventLoopTimerProcPtr EventLoopTimerUPP;
typedef double EventTimerInterval;  // seconds
EventLoopRef GetCurrentEventLoop();
EventLoopRef GetMainEventLoop();
// Fires after the delay, then every interval (0: once).
OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval delay,
                               EventTimerInterval interval, EventLoopTimerUPP proc, void* userData,
                               EventLoopTimerRef* outTimer);
OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer);
// Timers installed and not removed.
UInt32 CarbonCountEventLoopTimers();

// --- The application loop ----------------------------------------------------------
// Dispatches queued events and runs the run loop until quit.
void RunApplicationEventLoop();
void QuitApplicationEventLoop();
bool IsApplicationEventLoopRunning();
// Removes every queued event of the types.
OSStatus FlushEventsMatchingListFromQueue(EventQueueRef queue, UInt32 numTypes,
                                          const EventTypeSpec* list);
// The buttons of the event being handled (here: held now).
UInt32 GetCurrentEventButtonState();
// A queued Escape or Command-period key-down.
bool CheckEventQueueForUserCancel();
void HiliteMenu(int16_t menuID);
typedef UInt32 MenuCommand;
enum : MenuCommand { kHICommandPreferences = CarbonFourCC("pref") };
struct OpaqueMenuRef;
typedef OpaqueMenuRef* MenuRef;
void EnableMenuCommand(MenuRef menu, MenuCommand command);
void DisableMenuCommand(MenuRef menu, MenuCommand command);
bool IsMenuCommandEnabled(MenuRef menu, MenuCommand command);

// Menu, command, Apple-event and volume events.
enum : UInt32 {
    kEventMenuBeginTracking = 1,
    kEventMenuEndTracking = 2,
    kEventMenuOpening = 4,
    kEventMenuMatchKey = 7,
    kEventCommandProcess = 1,
    kEventVolumeMounted = 1,
    kEventVolumeUnmounted = 2,
    kEventAppleEvent = 1,
};
enum : OSType {
    kEventParamMenuContext = CarbonFourCC("mctx"),
    typeHICommand = CarbonFourCC("hcmd"),
    // The stand-in's volume parameter: the root folder's path as UTF-8.
    typeVolumeRootPath = CarbonFourCC("vrtp"),
    // The stand-in's Apple-event parameter: an AppleEvent* inside the process.
    typeInProcessAppleEvent = CarbonFourCC("ipae"),
};
enum : UInt32 { kHICommandFromMenu = 1 };
enum : OSStatus { menuItemNotFoundErr = -5622 };
struct HICommand {
    UInt32 attributes;
    UInt32 commandID;
    struct {
        MenuRef menuRef;
        uint16_t menuItemIndex;
    } menu;
};
// The menu's ID (carbonmenus.cpp); 0 for null.
int16_t GetMenuID(MenuRef menu);
// Whether a global point lies in the main screen's menu bar.
bool IsPointInMenuBar(QDPoint point);
// Tracks the menu bar from the point; the stand-in has no Carbon menu bar of
// its own and answers 0 (nothing chosen).
long MenuSelect(QDPoint point);

// --- Apple events (inside the process) ------------------------------------------------
typedef OSType AEEventClass;
typedef OSType AEEventID;
enum : OSType {
    kCoreEventClass = CarbonFourCC("aevt"),
    kAEOpenApplication = CarbonFourCC("oapp"),
    kAEOpenDocuments = CarbonFourCC("odoc"),
    kAEPrintDocuments = CarbonFourCC("pdoc"),
    kAEQuitApplication = CarbonFourCC("quit"),
    kAEShowPreferences = CarbonFourCC("pref"),
    keyDirectObject = CarbonFourCC("----"),
    typeAEList = CarbonFourCC("list"),
    typeFSRef = CarbonFourCC("fsrf"),
};
enum : OSStatus {
    errAEEventNotHandled = -1708,
    errAEDescNotFound = -1701,
    userCanceledErr = -128,
};
// An Apple event: its class and id, an optional direct-object list of
// document paths, and whether it carries a required parameter nobody read.
struct AppleEvent {
    AEEventClass eventClass = 0;
    AEEventID eventID = 0;
    bool hasDirectList = false;
    std::vector<std::string> documents;
    bool missedRequiredParameter = false;
};
typedef OSStatus (*AEEventHandlerProcPtr)(const AppleEvent* event, AppleEvent* reply, void* refcon);
typedef AEEventHandlerProcPtr AEEventHandlerUPP;
OSStatus AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID,
                               AEEventHandlerUPP handler, void* refcon, bool isSystemHandler);
OSStatus AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                              bool isSystemHandler);
// Hands the event to its handler: errAEEventNotHandled without one.
OSStatus AESendInProcess(const AppleEvent& event);
// The direct-object list: errAEDescNotFound without one.
OSStatus AEGetDirectDocuments(const AppleEvent* event, std::vector<std::string>* outPaths);
