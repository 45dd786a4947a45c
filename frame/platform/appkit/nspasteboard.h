// Pasteboards of the window-system stand-in: named stores of typed data,
// one per name in the process. A writer declares the types it offers with
// an owner; the owner is asked for a type's data only when a reader wants
// it (provideDataForType). The general pasteboard is also the X11
// CLIPBOARD selection while a display is open (a bridge that the X11 back
// end installs); the drag pasteboard carries the data of one drag.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "appkit/nsobject.h"

extern const char* const NSGeneralPboard;
extern const char* const NSDragPboard;
extern const char* const NSStringPboardType;
extern const char* const NSFilenamesPboardType;
extern const char* const NSRTFPboardType;
extern const char* const NSTIFFPboardType;

class NSPasteboard;

// The owner of declared data (an NSObject that also derives from this).
class NSPasteboardOwner {
public:
    virtual void pasteboardProvideDataForType(NSPasteboard* pasteboard,
                                              const std::string& type) = 0;

protected:
    ~NSPasteboardOwner() = default;
};

// What another program holds on a pasteboard: the X11 back end bridges the
// general pasteboard to the CLIPBOARD selection through this.
class NSPasteboardBridge {
public:
    virtual ~NSPasteboardBridge() = default;
    // The pasteboard's types were declared here: take the selection.
    virtual void claim(NSPasteboard* pasteboard) = 0;
    // Whether another program owns the selection.
    virtual bool isForeign() = 0;
    // The other program's types, as pasteboard types.
    virtual std::vector<std::string> foreignTypes() = 0;
    // The other program's data of a pasteboard type (file names one per
    // element of the list).
    virtual std::optional<std::string> foreignData(const std::string& type) = 0;
    virtual std::optional<std::vector<std::string>> foreignList(const std::string& type) = 0;
};

class NSPasteboard : public NSObject {
public:
    const char* className() const override { return "NSPasteboard"; }

    // The pasteboard of the name, made on first use; it lives until exit.
    static NSPasteboard* pasteboardWithName(const std::string& name);
    static NSPasteboard* generalPasteboard() { return pasteboardWithName(NSGeneralPboard); }
    // A pasteboard of a name not used before.
    static NSPasteboard* pasteboardWithUniqueName();
    // Releases every pasteboard (and the owners they keep): at exit and in
    // tests.
    static void releaseGlobalPasteboards();
    static void setBridge(const std::string& name, NSPasteboardBridge* bridge);

    const std::string& name() const { return pasteboardName; }

    // Forgets the contents; the owner (null or an NSPasteboardOwner) is
    // retained until the next declaration. Answers the new change count.
    NSInteger declareTypes(const std::vector<std::string>& types, NSObject* owner);
    NSInteger changeCount() const { return changes; }
    std::vector<std::string> types();
    bool hasType(const std::string& type);
    NSObject* owner() const { return currentOwner; }

    // Writing: only declared types are taken.
    bool setData(const std::string& bytes, const std::string& type);
    bool setString(const std::string& utf8, const std::string& type) { return setData(utf8, type); }
    bool setPropertyList(const std::vector<std::string>& list, const std::string& type);

    // Reading: the owner is asked for data it has not written yet.
    std::optional<std::string> dataForType(const std::string& type);
    std::optional<std::string> stringForType(const std::string& type) { return dataForType(type); }
    std::optional<std::vector<std::string>> propertyListForType(const std::string& type);

    // The bridge's entry: the data of a declared type, asking the owner
    // (no foreign data).
    std::optional<std::string> ownData(const std::string& type);
    std::optional<std::vector<std::string>> ownList(const std::string& type);
    // The selection was taken by another program: the declaration goes.
    void lostOwnership();

private:
    explicit NSPasteboard(std::string name) : pasteboardName(std::move(name)) {}
    ~NSPasteboard() override;
    void provide(const std::string& type);
    bool foreign();

    std::string pasteboardName;
    std::vector<std::string> declared;
    std::map<std::string, std::string> data;
    std::map<std::string, std::vector<std::string>> lists;
    NSObject* currentOwner = nullptr;
    NSInteger changes = 0;
    NSPasteboardBridge* bridge = nullptr;
    bool providing = false;
};
