// The general pasteboard as the X11 CLIPBOARD selection. Declaring types on
// the general pasteboard takes the selection; another program's requests
// are answered from the pasteboard's owner at the time they come
// (provideDataForType). While another program owns the selection, the
// pasteboard's types and data are asked of it. Types:
//   NSStringPboardType     UTF8_STRING (also "text/plain;charset=utf-8")
//   NSFilenamesPboardType  text/uri-list
//   NSRTFPboardType        text/rtf
//   NSTIFFPboardType       image/tiff (image/png offered and read too)
// Blocks larger than a piece travel in pieces both ways (INCR).
// The same bridge carries the XdndSelection of drags between programs: the
// drag pasteboard is foreign only while another program's drag announced
// its types over a window here (announce), and its data is asked for with
// the drag's time.
#pragma once

#include <string>
#include <vector>

#include "appkit/nspasteboard.h"

struct _XDisplay;
union _XEvent;

class NSX11Clipboard : public NSPasteboardBridge {
public:
    // The longest another program's answer is waited for.
    static constexpr double kTimeout = 1.0;
    // The largest block taken from or given to another program.
    static constexpr size_t kMaxBlock = size_t(16) << 20;
    // Blocks larger than this go to another program in pieces of it.
    static constexpr size_t kPiece = size_t(256) << 10;

    // The bridge of a selection ("CLIPBOARD", "XdndSelection") to the
    // pasteboard of the name.
    explicit NSX11Clipboard(_XDisplay* display, const char* selection = "CLIPBOARD",
                            const char* pasteboard = nullptr);
    ~NSX11Clipboard() override;

    // Selection events of the clipboard's window; true when taken.
    bool handle(_XEvent& event);

    void claim(NSPasteboard* pasteboard) override;
    bool isForeign() override;
    std::vector<std::string> foreignTypes() override;
    std::optional<std::string> foreignData(const std::string& type) override;
    std::optional<std::vector<std::string>> foreignList(const std::string& type) override;

    // Drags: the X targets another program's drag offers (the pasteboard is
    // foreign until withdraw), and the time its data is asked for with.
    void announce(const std::vector<unsigned long>& targets, unsigned long time);
    void setRequestTime(unsigned long time) { requestTime = time; }
    void withdraw();
    // The pasteboard types of X targets (unknown targets left out).
    std::vector<std::string> typesOfTargets(const std::vector<unsigned long>& targets);
    // The X window that owns the selection while this process does.
    unsigned long windowId() const { return window; }
    unsigned long selectionAtom() const { return clipboard; }

    // File names as a text/uri-list and back (lines that are no local file
    // URI are left out).
    static std::string uriListOf(const std::vector<std::string>& names);
    static std::vector<std::string> namesOfUriList(const std::string& list);

private:
    unsigned long atom(const char* name);
    std::string targetOf(const std::string& type) const;
    std::optional<std::string> convert(unsigned long target);
    // The rest of an answer that comes in pieces.
    std::optional<std::string> receiveIncrementally();
    // A block going to another program in pieces.
    struct Transfer {
        unsigned long requestor;
        unsigned long property;
        unsigned long target;
        std::string bytes;
        size_t sent;
        double lastStep;
    };
    void startTransfer(unsigned long requestor, unsigned long into, unsigned long target,
                       std::string bytes);
    bool continueTransfer(_XEvent& event);
    size_t pieceSize();
    std::vector<Transfer> transfers;
    void answer(_XEvent& event);
    std::string pasteboardName;
    bool dragBridge = false;
    std::optional<std::vector<unsigned long>> announced;
    unsigned long requestTime = 0;

    _XDisplay* display;
    unsigned long window = 0;
    unsigned long clipboard = 0;
    unsigned long property = 0;
    NSPasteboard* owned = nullptr;
};
