/*
 * Binds one pasteboard to one X11 selection in both directions. Once claim() has taken the
 * selection for a hidden window, handle() receives other programs' requests and answer() writes
 * the pasteboard's data to them; blocks too large for one request wait in transfers and move on as
 * the requestor deletes each piece. The other way, foreignTypes(), foreignData() and foreignList()
 * go through convert(), which blocks until the selection's owner replies or a timeout passes. For
 * drags, announce() comes before such reads and withdraw() after them, because the announced list
 * decides whether the pasteboard counts as foreign.
 */
#include "appkit/nsx11clipboard.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstring>

#include "appkit/nsbitmapimagerep.h"
#include "corefoundation/hexdigits.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A type may stand in several rows, so a lookup by type can meet more than one target.
struct TypeTarget {
    const char* type;
    const char* target;
};

// The monotonic clock does not jump when the wall clock is set, so deadlines built on it neither
// stretch nor expire early.
double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Bytes that uriListOf() writes unchanged. The slash is among them so that "/tmp/a" keeps its
// separators instead of becoming "%2Ftmp%2Fa".
bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~' || c == '/';
}

}  // namespace

// Row order is preference: foreignData() asks for TIFF before PNG. Each target stands in one row
// only, which lets answer() stop at the first match. The table in NSX11DragAndDrop::run() holds
// the same pairs; a target added only there would be offered by a drag and then refused by
// answer().
static const TypeTarget kTargets[] = {
    {NSStringPboardType, "UTF8_STRING"},      {NSStringPboardType, "text/plain;charset=utf-8"},
    {NSFilenamesPboardType, "text/uri-list"}, {NSRTFPboardType, "text/rtf"},
    {NSTIFFPboardType, "image/tiff"},         {NSTIFFPboardType, "image/png"},
};

NSX11Clipboard::NSX11Clipboard(Display* x, const char* selection, const char* pasteboard)
    : pasteboardName(pasteboard ? pasteboard : NSGeneralPboard), display(x) {
    // The window is not mapped. It exists to own the selection and to carry the property that
    // other programs write their answers to.
    window = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, InputOnly,
                           CopyFromParent, 0, nullptr);
    // Without this mask no PropertyNotify would arrive, and receiveIncrementally() would wait for
    // its pieces in vain.
    XSelectInput(display, window, PropertyChangeMask);
    clipboard = atom(selection);
    dragBridge = std::strcmp(selection, "CLIPBOARD") != 0;
    property = atom(dragBridge ? "KESTROVAN_DRAG" : "KESTROVAN_CLIPBOARD");
    NSPasteboard::setBridge(pasteboardName, this);
}

NSX11Clipboard::~NSX11Clipboard() {
    NSPasteboard::setBridge(pasteboardName, nullptr);
    // The selection is given up only while this window still holds it; otherwise None would take
    // it away from the program that owns it now.
    if (owned && XGetSelectionOwner(display, clipboard) == window)
        XSetSelectionOwner(display, clipboard, None, CurrentTime);
    XDestroyWindow(display, window);
}

unsigned long NSX11Clipboard::atom(const char* name) {
    // False has the server create a missing atom, so a target can be offered or compared even if
    // no program has used its name yet.
    return XInternAtom(display, name, False);
}

void NSX11Clipboard::claim(NSPasteboard* pasteboard) {
    // The pointer is only borrowed: answer() reads through it until SelectionClear reports the
    // loss of the selection.
    owned = pasteboard;
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    XFlush(display);
}

bool NSX11Clipboard::isForeign() {
    // A drag selection another program left behind is no drag over here;
    // a drag over here offers what it announced.
    if (dragBridge)
        return announced.has_value();
    // This window's own ownership is not foreign. convert() answers no requests while it waits, so
    // asking itself would only run into the timeout.
    Window owner = XGetSelectionOwner(display, clipboard);
    return owner != None && owner != window;
}

void NSX11Clipboard::announce(const std::vector<unsigned long>& targets, unsigned long time) {
    // An empty list still makes the drag foreign, as isForeign() asks whether a list is set, not
    // whether it holds anything.
    announced = targets;
    requestTime = time;
}

void NSX11Clipboard::withdraw() {
    announced.reset();
    requestTime = 0;
}

std::vector<std::string> NSX11Clipboard::typesOfTargets(const std::vector<unsigned long>& targets) {
    std::vector<std::string> types;
    // The result follows the order of the table, not of the offer, and names a type once:
    // UTF8_STRING together with "text/plain;charset=utf-8" gives a single NSStringPboardType.
    for (const TypeTarget& t : kTargets) {
        Atom wanted = atom(t.target);
        for (unsigned long target : targets) {
            if (target != wanted)
                continue;
            bool known = false;
            for (const std::string& have : types) known = known || have == t.type;
            if (!known)
                types.push_back(t.type);
            break;
        }
    }
    return types;
}

std::string NSX11Clipboard::targetOf(const std::string& type) const {
    for (const TypeTarget& t : kTargets)
        if (type == t.type)
            return t.target;
    return {};
}

std::optional<std::string> NSX11Clipboard::convert(unsigned long target) {
    // An earlier answer beyond the size limit may still be here, since a read deletes the property
    // only when it reached the end of the value.
    XDeleteProperty(display, window, property);
    XConvertSelection(display, clipboard, target, property, window,
                      requestTime ? Time(requestTime) : CurrentTime);
    XFlush(display);
    double deadline = now() + kTimeout;
    XEvent event;
    for (;;) {
        // Takes only the SelectionNotify of this window; other events stay in the queue for later.
        if (XCheckTypedWindowEvent(display, window, SelectionNotify, &event))
            break;
        double left = deadline - now();
        if (left <= 0)
            return std::nullopt;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        // Rounded up, so that a rest of 0.4 ms waits 1 ms instead of spinning with a timeout of
        // zero.
        poll(&fd, 1, int(left * 1000) + 1);
    }
    // None is the refusal: the owner cannot give this target, or nobody owns the selection.
    if (event.xselection.property == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* bytes = nullptr;
    std::optional<std::string> result;
    bool incremental = false;
    // The length counts 32-bit units: 16 MiB / 4 = 4194304. If anything remains after that, the
    // block is over the limit and the result stays empty.
    if (XGetWindowProperty(display, window, property, 0, long(kMaxBlock / 4), True, AnyPropertyType,
                           &type, &format, &count, &after, &bytes) == Success &&
        after == 0 && bytes) {
        // Xlib returns items of format 32 as longs. Where a long has 8 bytes, three atoms take 24
        // bytes here, not 12.
        size_t unit = format == 32 ? sizeof(long) : size_t(format / 8);
        incremental = type == atom("INCR");
        if (!incremental)
            result = std::string(reinterpret_cast<char*>(bytes), count * unit);
    }
    if (bytes)
        XFree(bytes);
    // Reading the INCR property deleted it: the owner sends the first piece.
    return incremental ? receiveIncrementally() : result;
}

std::optional<std::string> NSX11Clipboard::receiveIncrementally() {
    std::string whole;
    double deadline = now() + kTimeout;
    for (;;) {
        XEvent event;
        if (!XCheckTypedWindowEvent(display, window, PropertyNotify, &event)) {
            double left = deadline - now();
            if (left <= 0)
                return std::nullopt;
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, int(left * 1000) + 1);
            continue;
        }
        // Reading a piece deletes the property, and that deletion is reported here too; only a new
        // value is a piece.
        if (event.xproperty.atom != property || event.xproperty.state != PropertyNewValue)
            continue;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* bytes = nullptr;
        // The read also deletes the property (True), which is the owner's signal to send the next
        // piece.
        bool ok = XGetWindowProperty(display, window, property, 0, long(kMaxBlock / 4), True,
                                     AnyPropertyType, &type, &format, &count, &after,
                                     &bytes) == Success &&
                  after == 0;
        size_t size = ok && bytes ? count * (format == 32 ? sizeof(long) : size_t(format / 8)) : 0;
        // The limit holds for the sum of the pieces, so an owner cannot pass it by sending many
        // small ones.
        if (ok && size && whole.size() + size <= kMaxBlock)
            whole.append(reinterpret_cast<char*>(bytes), size);
        else if (ok && size)
            ok = false;  // larger than this reader takes
        if (bytes)
            XFree(bytes);
        if (!ok) {
            // A value read only in part is still on the window, so it is removed before giving up.
            XDeleteProperty(display, window, property);
            return std::nullopt;
        }
        // A property already gone was told of before the transfer began
        // (the owner's INCR itself); the empty piece ends the transfer.
        if (type == None)
            continue;
        if (size == 0)
            return whole;
        // The timeout counts from the last piece, not from the start: a long transfer may take
        // longer than kTimeout in all.
        deadline = now() + kTimeout;
    }
}

std::vector<std::string> NSX11Clipboard::foreignTypes() {
    // A drag names its targets as it enters.
    if (announced)
        return typesOfTargets(*announced);
    std::optional<std::string> targets = convert(atom("TARGETS"));
    if (!targets)
        return {};
    std::vector<unsigned long> atoms(targets->size() / sizeof(long));
    for (size_t i = 0; i < atoms.size(); i++) {
        long value;
        // Copied out item by item, because the string's bytes need not be aligned for a long.
        std::memcpy(&value, targets->data() + i * sizeof(long), sizeof(long));
        atoms[i] = (unsigned long)(value);
    }
    return typesOfTargets(atoms);
}

std::optional<std::string> NSX11Clipboard::foreignData(const std::string& type) {
    for (const TypeTarget& t : kTargets) {
        // File names are a list and not a block of bytes; foreignList() reads them.
        if (type != t.type || type == NSFilenamesPboardType)
            continue;
        std::optional<std::string> data = convert(atom(t.target));
        // A refusal or a timeout moves on to the type's next target. An owner that stays silent
        // therefore costs about two seconds for a string, one for each of its rows.
        if (!data)
            continue;
        if (std::strcmp(t.target, "image/png") != 0)
            return data;
        // A picture only offered as PNG becomes the TIFF the type stands for.
        NSBitmapImageRep* rep = NSBitmapImageRep::imageRepWithPNGData(data->data(), data->size());
        if (!rep)
            continue;
        std::string tiff = rep->TIFFRepresentation();
        rep->release();
        if (!tiff.empty())
            return tiff;
    }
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
    // The cap on names bounds the work for a huge list; what follows the last accepted name is
    // ignored.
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
            int high = i + 2 < rest.size() ? hexDigitValue(rest[i + 1]) : -1;
            int low = i + 2 < rest.size() ? hexDigitValue(rest[i + 2]) : -1;
            // Two hex digits must follow, and %00 is refused because a zero byte would end the
            // path early in C calls. "%20" gives 2 * 16 + 0 = 32, a space. One bad escape drops
            // the whole name.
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
    // None tells the requestor it was refused. It is replaced only once data, or the start of a
    // transfer, has been written to the property.
    reply.property = None;
    // Old clients name no property: the target's name is used.
    Atom into = request.property != None ? request.property : request.target;
    NSPasteboard* pasteboard = owned;
    if (pasteboard && request.selection == clipboard && !announced) {
        std::vector<std::string> types = pasteboard->types();
        auto offered = [&](const char* type) {
            for (const std::string& have : types)
                if (have == type)
                    return true;
            return false;
        };
        if (request.target == atom("TARGETS")) {
            // Longs, because Xlib reads format 32 data as an array of long whatever the size of a
            // long is.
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
                    // PNG is made on request from the pasteboard's TIFF type; a picture that
                    // cannot be read or encoded ends as a refusal.
                    if (bytes && std::strcmp(t.target, "image/png") == 0) {
                        NSBitmapImageRep* rep =
                            NSBitmapImageRep::imageRepWithData(bytes->data(), bytes->size());
                        bytes = rep ? std::optional<std::string>(rep->PNGRepresentation())
                                    : std::nullopt;
                        if (rep)
                            rep->release();
                        if (bytes && bytes->empty())
                            bytes.reset();
                    }
                }
                if (bytes && bytes->size() <= kMaxBlock) {
                    if (bytes->size() <= pieceSize()) {
                        XChangeProperty(display, request.requestor, into, request.target, 8,
                                        PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(bytes->data()),
                                        int(bytes->size()));
                    } else {
                        // Larger blocks go in pieces, each when the requestor
                        // has taken the last.
                        startTransfer(request.requestor, into, request.target, std::move(*bytes));
                    }
                    reply.property = into;
                }
                break;
            }
        }
    }
    // With an empty event mask the event goes to the client that created the requestor's window.
    // It is sent after the property is written, so the data is there when the requestor looks.
    XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
}

size_t NSX11Clipboard::pieceSize() {
    // Within one request of the server, whatever it takes.
    long words = XExtendedMaxRequestSize(display) ? XExtendedMaxRequestSize(display)
                                                  : XMaxRequestSize(display);
    // The server counts in 4-byte words, and 64 bytes are left for the request's header. A limit
    // of 65535 words gives 262140 - 64 = 262076 bytes, just under kPiece (262144).
    return std::min(kPiece, size_t(words) * 4 - 64);
}

void NSX11Clipboard::startTransfer(unsigned long requestor, unsigned long into,
                                   unsigned long target, std::string bytes) {
    // Transfers a requestor abandoned end after a while.
    double started = now();
    // An older transfer to the same window and property goes too: continueTransfer() finds its
    // entry by that pair and would go on with the old one. Stale entries are looked for only when
    // a new transfer starts.
    transfers.erase(std::remove_if(transfers.begin(), transfers.end(),
                                   [&](const Transfer& t) {
                                       return started - t.lastStep > kTimeout * 10 ||
                                              (t.requestor == requestor && t.property == into);
                                   }),
                    transfers.end());
    // Selected before the INCR property is written, or the requestor's first deletion could go
    // unnoticed and the transfer would never move.
    XSelectInput(display, requestor, PropertyChangeMask);
    long size = long(bytes.size());
    XChangeProperty(display, requestor, into, atom("INCR"), 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&size), 1);
    transfers.push_back({requestor, into, target, std::move(bytes), 0, started});
}

bool NSX11Clipboard::continueTransfer(XEvent& event) {
    if (event.type != PropertyNotify || event.xproperty.state != PropertyDelete)
        return false;
    for (auto it = transfers.begin(); it != transfers.end(); ++it) {
        if (it->requestor != event.xproperty.window || it->property != event.xproperty.atom)
            continue;
        // With pieces of 262076 bytes, a block of 600000 goes as 262076, 262076, 75848 and then 0
        // bytes. The entry stays after the last data, because the empty piece waits for one more
        // deletion.
        size_t size = std::min(pieceSize(), it->bytes.size() - it->sent);
        XChangeProperty(display, it->requestor, it->property, it->target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(it->bytes.data() + it->sent),
                        int(size));
        it->sent += size;
        it->lastStep = now();
        // The empty piece ends the transfer.
        if (size == 0) {
            XSelectInput(display, it->requestor, NoEventMask);
            transfers.erase(it);
        }
        XFlush(display);
        // Returns at once, as erasing the entry has made the iterator invalid.
        return true;
    }
    return false;
}

bool NSX11Clipboard::handle(XEvent& event) {
    // Comes before the window test: the deletions that drive a transfer are reported on the
    // requestor's window, not on this one.
    if (!transfers.empty() && continueTransfer(event))
        return true;
    if (event.xany.window != window)
        return false;
    switch (event.type) {
        case SelectionRequest:
            answer(event);
            return true;
        case SelectionClear:
            if (event.xselectionclear.selection == clipboard && owned) {
                NSPasteboard* pasteboard = owned;
                // Cleared before the pasteboard is told, so that a claim() made from within
                // lostOwnership() is not wiped out afterwards.
                owned = nullptr;
                pasteboard->lostOwnership();
            }
            return true;
        default:
            return true;
    }
}
