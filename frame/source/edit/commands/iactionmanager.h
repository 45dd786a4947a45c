// The command registry as code that does not link the command classes (plug-in
// modules made through the class factory) reaches it: IActionManager and
// IActionManager2, answered by the global command manager and made by their
// interface IDs through the class factory, which hands out that one manager.
// Such code registers commands by category and name, fires and tests them,
// lists categories and commands with their titles and adds its own action
// handler (IActionHandler, optionally IEditorActionHandler), which is asked
// like every command handler.
//
// Results: 0 done, 1 not done (not possible, not found), 2 invalid argument
// (an index out of range, a missing out-argument), 4 not implemented. Texts
// are 8-bit and zero-terminated unless the name says 16.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IActionHandler;

class IActionManager : public FUnknown {
public:
    static constexpr FUID iid{0x762F3F61, 0x11D14115, 0x92F97AC6, 0xF239460F};

    enum Result : int32 { kDone = 0, kNotDone = 1, kInvalidArgument = 2, kNotImplemented = 4 };

    virtual int32 addCommandByName(const char* category, const char* name) = 0;
    virtual int32 removeCommandByName(const char* category, const char* name) = 0;
    virtual int32 addActionHandler(IActionHandler* handler) = 0;
    virtual int32 removeActionHandler(IActionHandler* handler) = 0;
    // Any thread: off the main thread the command is posted to it.
    virtual int32 executeCommand(const char* category, const char* name) = 0;
    virtual int32 canExecuteCommand(const char* category, const char* name) = 0;
    virtual int32 countCategories() = 0;
    virtual int32 getCategoryName(int32 index, const char** out) = 0;
    virtual int32 getCategoryIndex(const char* name) = 0;
    virtual int32 getCategoryTitle(int32 index, const char** out) = 0;
    virtual int32 countCommands(int32 categoryIndex) = 0;
    virtual int32 getCommandName(int32 categoryIndex, int32 index, const char** out) = 0;
    virtual int32 getCommandTitle(int32 categoryIndex, int32 index, const char** out) = 0;
    virtual int32 getCommandIndex(int32 categoryIndex, const char* name) = 0;
    virtual int32 getLastCommand(const char** category, const char** name) = 0;

protected:
    ~IActionManager() = default;
};

class IActionManager2 : public IActionManager {
public:
    static constexpr FUID iid{0x0BE41FFD, 0xB3594C96, 0x8F5E80F4, 0x9AD84303};

    virtual int32 getCategoryTitle16(int32 index, const char16** out) = 0;
    virtual int32 getCommandTitle16(int32 categoryIndex, int32 index, const char16** out) = 0;

protected:
    ~IActionManager2() = default;
};

// An external code's action handler. interpret answers 0 when it performed
// the action (test false) or can perform it (test true), 4 when it knows the
// action but cannot perform it now, anything else when the action is not
// its own.
class IActionHandler : public FUnknown {
public:
    static constexpr FUID iid{0x3E0F4C2B, 0x7A914D58, 0xB6C21E07, 0x94D85A13};

    virtual int32 interpret(const char* category, const char* name, bool test) = 0;

protected:
    ~IActionHandler() = default;
};

// A handler that can act on an editor: canInterpretInEditor answers 0 when it
// can perform the action there.
class IEditorActionHandler : public FUnknown {
public:
    static constexpr FUID iid{0x6B9BCBD8, 0xB24F4DFA, 0xA50E2FB9, 0xEC5D18F7};

    virtual int32 canInterpretInEditor(const char* category, const char* name) = 0;

protected:
    ~IEditorActionHandler() = default;
};

}  // namespace Kestrovan
