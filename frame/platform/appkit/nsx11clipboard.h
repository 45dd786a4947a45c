// The general pasteboard as the X11 CLIPBOARD selection. Declaring types on
// the general pasteboard takes the selection; another program's requests
// are answered from the pasteboard's owner at the time they come
// (provideDataForType). While another program owns the selection, the
// pasteboard's types and data are asked of it. Types:
//   NSStringPboardType     UTF8_STRING (also "text/plain;charset=utf-8")
//   NSFilenamesPboardType  text/uri-list
//   NSRTFPboardType        text/rtf
//   NSTIFFPboardType       image/tiff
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

    explicit NSX11Clipboard(_XDisplay* display);
    ~NSX11Clipboard() override;

    // Selection events of the clipboard's window; true when taken.
    bool handle(_XEvent& event);

    void claim(NSPasteboard* pasteboard) override;
    bool isForeign() override;
    std::vector<std::string> foreignTypes() override;
    std::optional<std::string> foreignData(const std::string& type) override;
    std::optional<std::vector<std::string>> foreignList(const std::string& type) override;

    // File names as a text/uri-list and back (lines that are no local file
    // URI are left out).
    static std::string uriListOf(const std::vector<std::string>& names);
    static std::vector<std::string> namesOfUriList(const std::string& list);

private:
    unsigned long atom(const char* name);
    std::string targetOf(const std::string& type) const;
    std::optional<std::string> convert(unsigned long target);
    void answer(_XEvent& event);

    _XDisplay* display;
    unsigned long window = 0;
    unsigned long clipboard = 0;
    unsigned long property = 0;
    NSPasteboard* owned = nullptr;
};
