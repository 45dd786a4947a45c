// The open and save panels of the window-system stand-in: a modal panel of
// stand-in controls. At the top the folder shown and a name field that also
// takes a typed path (a folder is entered, a file chosen); below it the
// folder's entries (read with opendir and lstat, hidden names left out,
// folders marked with a trailing '/'), filtered by the panel's delegate or,
// without one, by the allowed types' extensions; then the accessory view,
// and at the bottom Cancel and the default button. A click selects an entry
// (Shift or Command adds to the selection where several are allowed), a
// double click enters a folder or chooses a file; Return in the name field
// takes its text, Return elsewhere the default button, Escape cancels.
//
// Names are bytes: folders and names are UTF-8 texts as the system takes
// them, valid UTF-8 or not (shown with U+FFFD for a byte that is not).
//
// Under X11 the panel runs as a real modal window. Offscreen, and in any
// test that wants it, a scripted run (scriptedRun) answers in place of the
// user: it is handed the panel, which is set up and listed as it would be
// shown, may operate it as the user would, and answers the response.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "appkit/nstextfield.h"
#include "appkit/nswindow.h"
#include "corefoundation/cfurl.h"

class NSButton;
class NSSavePanel;
class NSSavePanelFileList;
class NSScroller;

enum : NSInteger { NSCancelButton = 0, NSOKButton = 1 };

// The panel's delegate (not retained): told of the folder and the
// selection, asked for each entry whether it is shown, and, as the window's
// delegate, of the window's own events.
class NSOpenSavePanelDelegate : public NSWindowDelegate {
public:
    // panel:directoryDidChange: (the folder's path).
    virtual void panelDirectoryDidChange(NSSavePanel*, const std::string& /*path*/) {}
    // panelSelectionDidChange:.
    virtual void panelSelectionDidChange(NSSavePanel*) {}
    // panel:shouldShowFilename: (the entry's full path).
    virtual bool panelShouldShowFilename(NSSavePanel*, const std::string& /*filename*/) {
        return true;
    }
};

class NSSavePanel : public NSModalPanel, public NSTextFieldDelegate, public NSActionTarget {
public:
    // A new panel, autoreleased.
    static NSSavePanel* savePanel();
    NSSavePanel();
    ~NSSavePanel() override;
    const char* className() const override { return "NSSavePanel"; }
    virtual bool isOpenPanel() const { return false; }

    // Settings.
    void setExtensionHidden(bool on) { extensionHidden = on; }
    bool isExtensionHidden() const { return extensionHidden; }
    void setTreatsFilePackagesAsDirectories(bool on) { packagesAsFolders = on; }
    bool treatsFilePackagesAsDirectories() const { return packagesAsFolders; }
    void setCanCreateDirectories(bool on);
    bool canCreateDirectories() const { return createsFolders; }
    // Type identifiers (UTF-8); the list is filtered again.
    void setAllowedFileTypes(const std::vector<std::string>& types);
    const std::vector<std::string>& allowedFileTypes() const { return allowedTypes; }
    // Retained; shown between the list and the buttons in a container view
    // of its size plus 4 on each side. Null removes it.
    void setAccessoryView(NSView* view);
    NSView* accessoryView() const { return accessory; }
    // Also the window's delegate.
    void setDelegate(NSOpenSavePanelDelegate* value);
    NSOpenSavePanelDelegate* panelDelegate() const { return panelDelegateObject; }
    NSSize minSize() const { return minimum; }
    void setMinSize(NSSize size) { minimum = size; }

    // The folder shown (entered: listed again, the delegate told); a path
    // that names no folder is ignored.
    void setDirectory(const std::string& path);
    const std::string& directory() const { return folder; }
    void setNameFieldStringValue(const std::string& name);
    std::string nameFieldStringValue() const;

    // Runs modally in the folder shown; the response (NSOKButton or
    // NSCancelButton).
    NSInteger runModal();
    // runModalForDirectory:file: (an empty folder: the one shown).
    NSInteger runModalForDirectoryFile(const std::string& directory, const std::string& file);
    // The chosen file (the folder and the name), valid after OK; null
    // before. Owned by the panel.
    CFURLRef URL() const { return chosen.empty() ? nullptr : chosen.front(); }

    // Lists the folder again through the filter.
    void validateVisibleColumns();

    // --- What the user sees and does (also for scripted runs) --------------------
    struct Entry {
        std::string name;  // bytes as on disk
        bool folder;
        bool selected;
    };
    const std::vector<Entry>& entries() const { return listed; }
    bool isListed(const std::string& name) const { return indexOfEntry(name) >= 0; }
    NSInteger indexOfEntry(const std::string& name) const;
    // A click on the entry (extend: with Shift or Command); -1 clears.
    void selectEntryAtIndex(NSInteger index, bool extend);
    // A double click on the entry.
    void openEntryAtIndex(NSInteger index);
    // The text typed into the name field and Return: a folder (relative to
    // the one shown, or absolute, "~" the home folder) is entered; a file
    // is chosen (the save panel takes the name in the folder).
    void enterPath(const std::string& text);
    // The default button and Cancel; while running they end the run.
    void ok() override;
    void cancel() override;
    // The controls, for tests that operate them through the window.
    NSTextField* nameField() const { return field; }
    NSButton* okButton() const { return defaultButton; }
    // The list's scroll bar, beside it; enabled when the folder holds more
    // entries than the list shows.
    NSScroller* listScroller() const { return scroller; }
    NSButton* cancelButton() const { return cancelControl; }
    NSView* fileListView() const;
    NSView* accessoryContainer() const { return container; }
    // The height of a row of the list.
    static constexpr CGFloat kRowHeight = 18;

    // The scripted run: while set, runs answer through it (with the panel)
    // instead of a modal window.
    static std::function<NSInteger(NSSavePanel*)>& scriptedRun();

    // NSTextFieldDelegate: Return in the name field.
    bool controlTextViewDoCommandBySelector(NSTextField*, NSTextView*, SEL command) override;
    // NSActionTarget: "ok:", "cancel:", "newFolder:".
    bool respondsToSelector(SEL action) const override;
    bool tryToPerform(SEL action, NSObject* sender) override;

protected:
    // The paths the run answers (for OK); the open panel's are its
    // selection.
    virtual bool collectChosen();
    // The path an entry names (".." the folder above).
    std::string entryPath(const Entry& entry) const;
    // Whether an entry can be selected, and how it is listed.
    virtual bool selectable(const Entry& entry) const;
    virtual bool listsFiles() const { return true; }
    virtual bool allowsMultiple() const { return false; }
    virtual std::string defaultTitle() const { return "Save"; }
    void setChosen(const std::vector<std::string>& paths);
    std::string pathOf(const std::string& name) const;
    void reload();
    std::string folder;
    std::vector<Entry> listed;

private:
    friend class NSSavePanelFileList;
    void layout();
    void selectionChanged();
    void endRun(NSInteger response);
    bool passesAllowedTypes(const std::string& name) const;
    void newFolder();
    // The scroll bar follows the list's first row shown, and moves it.
    void listScrolled();
    void scrollList();

    bool extensionHidden = false;
    bool packagesAsFolders = false;
    bool createsFolders = false;
    bool running = false;
    std::vector<std::string> allowedTypes;
    NSView* accessory = nullptr;
    NSView* container = nullptr;
    NSOpenSavePanelDelegate* panelDelegateObject = nullptr;
    NSSize minimum{420, 300};
    std::vector<CFURLRef> chosen;
    NSTextField* field = nullptr;
    NSSavePanelFileList* list = nullptr;
    NSScroller* scroller = nullptr;
    NSButton* defaultButton = nullptr;
    NSButton* cancelControl = nullptr;
    NSButton* folderButton = nullptr;

protected:
    const std::vector<CFURLRef>& chosenURLs() const { return chosen; }
};

class NSOpenPanel : public NSSavePanel {
public:
    // A new panel, autoreleased.
    static NSOpenPanel* openPanel();
    const char* className() const override { return "NSOpenPanel"; }
    bool isOpenPanel() const override { return true; }

    void setCanChooseFiles(bool on);
    bool canChooseFiles() const { return files; }
    void setCanChooseDirectories(bool on);
    bool canChooseDirectories() const { return folders; }
    void setAllowsMultipleSelection(bool on) { multiple = on; }
    bool allowsMultipleSelection() const { return multiple; }
    void setResolvesAliases(bool on) { resolves = on; }
    bool resolvesAliases() const { return resolves; }

    // runModalForDirectory:file:types: (the types, when given, become the
    // allowed types).
    NSInteger runModalForDirectoryFileTypes(const std::string& directory, const std::string& file,
                                            const std::vector<std::string>* types);
    // The chosen items in the order of the list, valid after OK; owned by
    // the panel.
    const std::vector<CFURLRef>& URLs() const { return chosenURLs(); }

protected:
    bool collectChosen() override;
    bool selectable(const Entry& entry) const override;
    bool listsFiles() const override { return files; }
    bool allowsMultiple() const override { return multiple; }
    std::string defaultTitle() const override { return files ? "Open" : "Choose"; }

private:
    bool files = true;
    bool folders = false;
    bool multiple = false;
    bool resolves = true;
};
