// GCommandManager: the process's commands and the objects that interpret
// them. A command handler receives the message "Interpret" with the action
// as the object attribute "Action".
//
// Of the command system, this header holds the registration of commands by
// category and name and the list of command handlers, so that the libraries
// below the commands subsystem reach them without linking it; that
// subsystem completes the class in place.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "edit/gaction.h"

namespace Kestrovan {

class GCommandManager {
public:
    // The existing command of the category and name, else a new one; null
    // for an empty name.
    static GAction* registerCommand(const char* category, const char* name, int32 /*flags*/) {
        if (!name || !*name)
            return nullptr;
        std::string wantedCategory = category ? category : "";
        for (Command& command : state().commands) {
            if (command.category == wantedCategory && command.name == name)
                return command.action.get();
        }
        state().commands.push_back(
            {wantedCategory, name, std::make_unique<GAction>(wantedCategory.c_str(), name)});
        return state().commands.back().action.get();
    }
    static int32 countCommands() { return static_cast<int32>(state().commands.size()); }

    // Adds the handler once.
    static void addCommandHandler(CmObject* handler) {
        auto& handlers = state().handlers;
        if (handler && std::find(handlers.begin(), handlers.end(), handler) == handlers.end())
            handlers.push_back(handler);
    }
    static void removeCommandHandler(CmObject* handler) {
        auto& handlers = state().handlers;
        handlers.erase(std::remove(handlers.begin(), handlers.end(), handler), handlers.end());
    }
    static const std::vector<CmObject*>& getCommandHandlers() { return state().handlers; }

private:
    struct Command {
        std::string category;
        std::string name;
        std::unique_ptr<GAction> action;
    };
    struct State {
        std::vector<Command> commands;
        std::vector<CmObject*> handlers;
    };
    // Inline, so one list per process across the shared libraries.
    static State& state() {
        static State instance;
        return instance;
    }
};

}  // namespace Kestrovan
