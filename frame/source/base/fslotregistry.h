// Slots: the function pointers and face pointers that a lower library
// declares for a library above it to fill (README, "Layout"). Every slot
// lists itself with an FSlot record declared beside it, naming the slot, the
// library that declares it and either the library that fills it or why it
// may stay empty:
//
//     static inline BusyDialogMaker busyDialogMaker = nullptr;
//     static inline const FSlot busyDialogMakerSlot{
//         &busyDialogMaker, "UController::busyDialogMaker", "kestrovan_gui_core",
//         FSlot::filledBy("kestrovan_gui_app")};
//
// A pointer to an object that the program makes as it starts (the
// application, the messenger) is recorded with the point by which it must be
// set: FSlot::setWhileStarting("kestrovan_gui_core").
//
// The slot stays a plain pointer, constant-initialised to null, so that no
// order of static initialisation resets what another library's initialiser
// stored in it; code fills, tests and calls it as before. The record holds
// the slot's address, not its value: records enter a process-wide list as
// their static initialisers run (the list's head is null before any of
// them), and the list is read once start-up is over (tests/registration/
// slotcheck.cpp fails for every required slot still empty). A record in a
// header is an inline variable, so there is one per process however many
// libraries include it; the list keeps one record per slot address all the
// same.
#pragma once

#include <type_traits>
#include <vector>

namespace Kestrovan {

class FSlot {
public:
    // The point of the program's start by which a required slot is filled.
    enum Stage : int {
        // As the libraries load: a static initialiser of the filling library.
        kLoaded,
        // By the time the program's window is open: an object the program
        // makes as it starts (the application, the messenger, the event
        // handler) sets it.
        kWindowOpen
    };
    // Whether the programs need the slot filled, with the library that
    // fills it (required) or the reason it may stay empty (optional).
    struct Need {
        bool required;
        const char* text;
        Stage stage;
    };
    static constexpr Need filledBy(const char* library) { return {true, library, kLoaded}; }
    static constexpr Need setWhileStarting(const char* library) {
        return {true, library, kWindowOpen};
    }
    static constexpr Need optional(const char* reason) { return {false, reason, kLoaded}; }

    // slot: the address of the function pointer or face pointer.
    template <typename Pointer>
    FSlot(Pointer* slot, const char* name, const char* library, Need need)
        : address(slot),
          readFilled(&pointsSomewhere<Pointer>),
          name(name),
          library(library),
          need(need) {
        static_assert(std::is_pointer_v<Pointer>,
                      "a slot is a function pointer or a pointer to a face");
        enter();
    }
    // Leaves the list (its library is being unloaded).
    ~FSlot();
    FSlot(const FSlot&) = delete;
    FSlot& operator=(const FSlot&) = delete;

    // true while the slot holds a function or a face.
    bool isFilled() const { return readFilled(address); }
    bool isRequired() const { return need.required; }
    const void* getAddress() const { return address; }
    // "Class::member", or the namespace's name for a namespace-scope slot.
    const char* getName() const { return name; }
    // The library that declares the slot ("kestrovan_gui_core").
    const char* getLibrary() const { return library; }
    // The library that fills a required slot, the reason an optional one
    // may stay empty.
    const char* getNote() const { return need.text; }
    // The point by which a required slot must be filled.
    Stage getStage() const { return need.stage; }

    // Every slot of the process once (the first record of an address),
    // ordered by name. Read it after start-up, not from a static
    // initialiser.
    static std::vector<const FSlot*> list();

private:
    template <typename Pointer>
    static bool pointsSomewhere(const void* slot) {
        return *static_cast<const Pointer*>(slot) != nullptr;
    }
    void enter();

    const void* address;
    bool (*readFilled)(const void* slot);
    const char* name;
    const char* library;
    Need need;
    FSlot* next = nullptr;
};

}  // namespace Kestrovan
