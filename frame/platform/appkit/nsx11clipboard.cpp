#include "appkit/nsx11clipboard.h"

#include <poll.h>
#include <time.h>

#include <cstring>

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

struct TypeTarget {
    const char* type;
    const char* target;
};

double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~' || c == '/';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

static const TypeTarget kTargets[] = {
    {NSStringPboardType, "UTF8_STRING"},      {NSStringPboardType, "text/plain;charset=utf-8"},
    {NSFilenamesPboardType, "text/uri-list"}, {NSRTFPboardType, "text/rtf"},
    {NSTIFFPboardType, "image/tiff"},
};

NSX11Clipboard::NSX11Clipboard(Display* x) : display(x) {
    window = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, InputOnly,
                           CopyFromParent, 0, nullptr);
    XSelectInput(display, window, PropertyChangeMask);
    clipboard = atom("CLIPBOARD");
    property = atom("KESTROVAN_CLIPBOARD");
    NSPasteboard::setBridge(NSGeneralPboard, this);
}

NSX11Clipboard::~NSX11Clipboard() {
    NSPasteboard::setBridge(NSGeneralPboard, nullptr);
    if (owned && XGetSelectionOwner(display, clipboard) == window)
        XSetSelectionOwner(display, clipboard, None, CurrentTime);
    XDestroyWindow(display, window);
}

unsigned long NSX11Clipboard::atom(const char* name) {
    return XInternAtom(display, name, False);
}

void NSX11Clipboard::claim(NSPasteboard* pasteboard) {
    owned = pasteboard;
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    XFlush(display);
}

bool NSX11Clipboard::isForeign() {
    Window owner = XGetSelectionOwner(display, clipboard);
    return owner != None && owner != window;
}

std::string NSX11Clipboard::targetOf(const std::string& type) const {
    for (const TypeTarget& t : kTargets)
        if (type == t.type)
            return t.target;
    return {};
}

std::optional<std::string> NSX11Clipboard::convert(unsigned long target) {
    XDeleteProperty(display, window, property);
    XConvertSelection(display, clipboard, target, property, window, CurrentTime);
    XFlush(display);
    double deadline = now() + kTimeout;
    XEvent event;
    for (;;) {
        if (XCheckTypedWindowEvent(display, window, SelectionNotify, &event))
            break;
        double left = deadline - now();
        if (left <= 0)
            return std::nullopt;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, int(left * 1000) + 1);
    }
    if (event.xselection.property == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* bytes = nullptr;
    std::optional<std::string> result;
    if (XGetWindowProperty(display, window, property, 0, long(kMaxBlock / 4), True, AnyPropertyType,
                           &type, &format, &count, &after, &bytes) == Success &&
        type != atom("INCR") && after == 0 && bytes) {
        size_t unit = format == 32 ? sizeof(long) : size_t(format / 8);
        result = std::string(reinterpret_cast<char*>(bytes), count * unit);
    }
    if (bytes)
        XFree(bytes);
    return result;
}

std::vector<std::string> NSX11Clipboard::foreignTypes() {
    std::vector<std::string> types;
    std::optional<std::string> targets = convert(atom("TARGETS"));
    if (!targets)
        return types;
    size_t count = targets->size() / sizeof(long);
    for (const TypeTarget& t : kTargets) {
        Atom wanted = atom(t.target);
        for (size_t i = 0; i < count; i++) {
            long value;
            std::memcpy(&value, targets->data() + i * sizeof(long), sizeof(long));
            if (Atom(value) == wanted) {
                bool known = false;
                for (const std::string& have : types) known = known || have == t.type;
                if (!known)
                    types.push_back(t.type);
                break;
            }
        }
    }
    return types;
}

std::optional<std::string> NSX11Clipboard::foreignData(const std::string& type) {
    for (const TypeTarget& t : kTargets)
        if (type == t.type && type != NSFilenamesPboardType)
            if (std::optional<std::string> data = convert(atom(t.target)))
                return data;
    return std::nullopt;
}

std::optional<std::vector<std::string>> NSX11Clipboard::foreignList(const std::string& type) {
    if (type != NSFilenamesPboardType)
        return std::nullopt;
    std::optional<std::string> list = convert(atom("text/uri-list"));
    if (!list)
        return std::nullopt;
    return namesOfUriList(*list);
}

std::string NSX11Clipboard::uriListOf(const std::vector<std::string>& names) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string list;
    for (const std::string& name : names) {
        if (name.empty() || name[0] != '/')
            continue;
        list += "file://";
        for (unsigned char c : name) {
            if (unreserved(c)) {
                list += char(c);
            } else {
                list += '%';
                list += kHex[c >> 4];
                list += kHex[c & 15];
            }
        }
        list += "\r\n";
    }
    return list;
}

std::vector<std::string> NSX11Clipboard::namesOfUriList(const std::string& list) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start < list.size() && names.size() < 65536) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, 7, "file://") != 0)
            continue;
        std::string rest = line.substr(7);
        size_t slash = rest.find('/');
        if (slash == std::string::npos)
            continue;
        std::string host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost")
            continue;
        std::string name;
        bool ok = true;
        for (size_t i = slash; i < rest.size() && ok; i++) {
            if (rest[i] != '%') {
                name += rest[i];
                continue;
            }
            int high = i + 2 < rest.size() ? hexValue(rest[i + 1]) : -1;
            int low = i + 2 < rest.size() ? hexValue(rest[i + 2]) : -1;
            ok = high >= 0 && low >= 0 && (high || low);
            name += char(high * 16 + low);
            i += 2;
        }
        if (ok && !name.empty())
            names.push_back(name);
    }
    return names;
}

void NSX11Clipboard::answer(XEvent& event) {
    XSelectionRequestEvent& request = event.xselectionrequest;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // Old clients name no property: the target's name is used.
    Atom into = request.property != None ? request.property : request.target;
    NSPasteboard* pasteboard = owned;
    if (pasteboard && request.selection == clipboard) {
        std::vector<std::string> types = pasteboard->types();
        auto offered = [&](const char* type) {
            for (const std::string& have : types)
                if (have == type)
                    return true;
            return false;
        };
        if (request.target == atom("TARGETS")) {
            std::vector<long> atoms = {long(atom("TARGETS"))};
            for (const TypeTarget& t : kTargets)
                if (offered(t.type))
                    atoms.push_back(long(atom(t.target)));
            XChangeProperty(display, request.requestor, into, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(atoms.data()), int(atoms.size()));
            reply.property = into;
        } else {
            for (const TypeTarget& t : kTargets) {
                if (request.target != atom(t.target) || !offered(t.type))
                    continue;
                std::optional<std::string> bytes;
                if (std::strcmp(t.type, NSFilenamesPboardType) == 0) {
                    if (auto names = pasteboard->ownList(t.type))
                        bytes = uriListOf(*names);
                } else {
                    bytes = pasteboard->ownData(t.type);
                }
                // Blocks beyond one request are refused, not cut.
                if (bytes && bytes->size() <= kMaxBlock &&
                    bytes->size() < size_t(XExtendedMaxRequestSize(display)
                                               ? XExtendedMaxRequestSize(display)
                                               : XMaxRequestSize(display)) *
                                            4 -
                                        64) {
                    XChangeProperty(
                        display, request.requestor, into, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes->data()), int(bytes->size()));
                    reply.property = into;
                }
                break;
            }
        }
    }
    XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
}

bool NSX11Clipboard::handle(XEvent& event) {
    if (event.xany.window != window)
        return false;
    switch (event.type) {
        case SelectionRequest:
            answer(event);
            return true;
        case SelectionClear:
            if (event.xselectionclear.selection == clipboard && owned) {
                NSPasteboard* pasteboard = owned;
                owned = nullptr;
                pasteboard->lostOwnership();
            }
            return true;
        default:
            return true;
    }
}
