// The clipboard as the X CLIPBOARD selection, against a second X client:
// text copied in the framework is pasted by the other client, and text and
// a file list that the other client holds are read by the framework.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "appkit/nsbitmapimagerep.h"
#include "appkit/nspasteboard.h"
#include "appkit/nsx11backend.h"
#include "appkit/nsx11clipboard.h"
#include "coregraphics/cgcolor.h"
#include "gui/controls/uplatformcheckbox.h"
#include "gui/controls/utextview.h"
#include "storage/fnpath.h"
#include "storage/fpath.h"
#include "support/fuzzseedfile.h"
#include "x11display.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace Kestrovan;

namespace {

// Exchanges clipboard data with a second X connection opened in the same process, in both
// directions. Where the framework holds the data, the test thread requests a conversion on the
// other connection and alternates polling the backend with looking for the answer, as both sides
// run on that one thread. Where the other client holds it, a holder thread serves the requests
// while the test thread reads through the framework. Two flags tie the threads together: owning
// rises once the selection is taken, and done ends the serving loop before the join. Text too
// large for one property travels by the INCR protocol, tested both ways, and the last two tests
// need no display.
std::string utf8(const String& text) {
    // A copy, since narrow() converts in place and the argument is const; 65001 is the code page
    // number of UTF-8.
    String narrow(text);
    narrow.narrow(65001);
    return std::string(narrow.chars8(), size_t(narrow.length()));
}

// The other program: its own connection and window.
struct OtherClient {
    // Without a reachable server display stays null and window stays 0, so users check display
    // before calling anything else. The window is never mapped: it only serves as the address for
    // selection events and properties.
    OtherClient() {
        display = XOpenDisplay(nullptr);
        if (display)
            window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    }
    // Destroying the window also ends any selection it owns, so the clipboard does not keep a dead
    // owner after the test.
    ~OtherClient() {
        if (display) {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }
    // False creates the name when the server does not know it yet. Atoms are server-wide, so the
    // number means the same on the framework's connection.
    Atom atom(const char* name) { return XInternAtom(display, name, False); }
    Display* display = nullptr;
    Window window = 0;
};

// GoogleTest builds a new fixture for each test, so each one opens its own backend and drives it
// by calling pollEvents() itself.
class ClipboardX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
    }
    // GoogleTest runs this even when SetUp ended early, so backend may be null here. The global
    // pointer is cleared before the unique_ptr destroys the backend, or it would dangle.
    void TearDown() override {
        if (backend)
            NSSetWindowBackend(nullptr);
    }
    std::unique_ptr<NSX11Backend> backend;
};

TEST_F(ClipboardX11Test, TextCopiedHereIsPastedByAnotherClient) {
    ASSERT_TRUE(UTextViewServices::copyText(u"Grüße from the framework"));
    OtherClient other;
    ASSERT_NE(other.display, nullptr);
    // Returns the converted data as a string, with atoms turned into names. The two failures give
    // different markers, so a failed comparison tells a refusal from a request that was not
    // answered in time.
    auto ask = [&](const char* target) -> std::string {
        Atom into = other.atom("PASTED");
        XConvertSelection(other.display, other.atom("CLIPBOARD"), other.atom(target), into,
                          other.window, CurrentTime);
        // Xlib buffers requests; this sends the conversion out before the framework is polled for
        // it.
        XFlush(other.display);
        XEvent event;
        for (int i = 0; i < 6000; i++) {  // 30 s at most
            backend->pollEvents();  // the framework answers the request
            // This check does not block. A blocking wait would hang, because the same thread has
            // to go back to pollEvents() for the answer to be made.
            if (XCheckTypedWindowEvent(other.display, other.window, SelectionNotify, &event)) {
                // A SelectionNotify without a property is how an X selection owner declines a
                // target.
                if (event.xselection.property == None)
                    return "<refused>";
                Atom type;
                int format;
                unsigned long count, after;
                unsigned char* bytes = nullptr;
                // The length counts 4-byte units, so 1 << 20 allows 4 MiB. True deletes the
                // property once it is read to the end, which leaves PASTED free for the next
                // request.
                XGetWindowProperty(other.display, other.window, into, 0, 1 << 20, True,
                                   AnyPropertyType, &type, &format, &count, &after, &bytes);
                std::string result;
                // Xlib hands out format 32 items as longs, 8 bytes each on 64-bit Linux, so they
                // are stepped through as Atom and not as 32-bit integers.
                if (format == 32) {
                    for (unsigned long k = 0; k < count; k++) {
                        char* name = XGetAtomName(other.display, reinterpret_cast<Atom*>(bytes)[k]);
                        result += std::string(result.empty() ? "" : " ") + name;
                        XFree(name);
                    }
                } else {
                    result.assign(reinterpret_cast<char*>(bytes), count);
                }
                if (bytes)
                    XFree(bytes);
                return result;
            }
            usleep(5000);
        }
        return "<no answer>";
    };
    EXPECT_EQ(ask("TARGETS"), "TARGETS UTF8_STRING text/plain;charset=utf-8");
    EXPECT_EQ(ask("UTF8_STRING"), "Grüße from the framework");
    EXPECT_EQ(ask("image/tiff"), "<refused>") << "a type that was not declared";
}

TEST_F(ClipboardX11Test, TextAndFilesHeldByAnotherClientAreReadHere) {
    // The holder thread raises owning and the test thread raises done; they are atomic because
    // each is written by one thread and read by the other.
    std::atomic<bool> owning{false}, done{false};
    std::thread holder([&] {
        // Made inside the thread, so this connection is used by one thread only and Xlib needs no
        // locking for it.
        OtherClient other;
        if (!other.display)
            return;
        Atom clipboard = other.atom("CLIPBOARD");
        XSetSelectionOwner(other.display, clipboard, other.window, CurrentTime);
        // Waits until the server has handled the ownership request. Raising the flag earlier could
        // let the test read the clipboard while it still has no owner or the previous one.
        XSync(other.display, False);
        owning = true;
        const std::string text = "from the other client";
        // Of the three lines two name local files: the first, where %20 is an escaped space, and
        // the last, where localhost means this machine. The http line must be skipped, which gives
        // the count of 2 below.
        const std::string files =
            "file:///tmp/a%20b\r\nhttp://elsewhere/x\r\nfile://localhost/etc\r\n";
        while (!done) {
            // Empties Xlib's queue before sleeping: events already read from the socket would not
            // wake the poll() below.
            while (XPending(other.display)) {
                XEvent event;
                XNextEvent(other.display, &event);
                if (event.type != SelectionRequest)
                    continue;
                XSelectionRequestEvent& request = event.xselectionrequest;
                // The reply repeats the request's fields so that the requestor can match it. Its
                // property stays as asked for when the data was stored, and becomes None for a
                // target that is not served.
                XSelectionEvent reply{};
                reply.type = SelectionNotify;
                reply.requestor = request.requestor;
                reply.selection = request.selection;
                reply.target = request.target;
                reply.time = request.time;
                reply.property = request.property;
                if (request.target == other.atom("TARGETS")) {
                    Atom targets[] = {other.atom("TARGETS"), other.atom("UTF8_STRING"),
                                      other.atom("text/uri-list")};
                    // The property is written before the notice is sent, since the requestor reads
                    // it as soon as the notice arrives. With format 32 the count is in atoms, not
                    // bytes.
                    XChangeProperty(other.display, request.requestor, request.property, XA_ATOM, 32,
                                    PropModeReplace, reinterpret_cast<unsigned char*>(targets), 3);
                } else if (request.target == other.atom("UTF8_STRING") ||
                           request.target == other.atom("text/uri-list")) {
                    const std::string& bytes =
                        request.target == other.atom("UTF8_STRING") ? text : files;
                    XChangeProperty(other.display, request.requestor, request.property,
                                    request.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(bytes.data()),
                                    int(bytes.size()));
                } else {
                    reply.property = None;
                }
                // With an empty event mask the server delivers the event to the client that
                // created the requestor window, whatever that client has selected.
                XSendEvent(other.display, request.requestor, False, 0,
                           reinterpret_cast<XEvent*>(&reply));
                XFlush(other.display);
            }
            pollfd fd{ConnectionNumber(other.display), POLLIN, 0};
            // Sleeps until the server sends something, but 10 ms at most, so that a raised done
            // flag is noticed soon.
            poll(&fd, 1, 10);
        }
    });
    for (int i = 0; i < 6000 && !owning; i++) usleep(5000);  // 30 s at most
    ASSERT_TRUE(owning);
    backend->pollEvents();

    IDataSource* data = getClipboardData();
    ASSERT_NE(data, nullptr);
    String text;
    EXPECT_TRUE(data->hasText());
    ASSERT_TRUE(data->getText(text));
    EXPECT_EQ(utf8(text), "from the other client");
    // The holder's target list names no picture type.
    EXPECT_FALSE(data->hasBitmap());
    ASSERT_EQ(data->countPaths(), 2) << "only local file URIs are taken";
    String full;
    ASSERT_TRUE(data->getPath(0)->getFullPath(full));
    EXPECT_EQ(utf8(full), "/tmp/a b");
    // Must come before the join: the holder's loop ends only on this flag.
    done = true;
    holder.join();
}

// A 2 x 2 picture: red, green / blue, half-transparent white.
NSBitmapImageRep* smallPicture() {
    // The bytes of a pixel are alpha, red, green, blue, with the colour already multiplied by
    // alpha: half-transparent white is 255 * 128 / 255 = 128 in each channel.
    const uint8_t argb[16] = {255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 128, 128, 128};
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, argb, sizeof argb, nullptr);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // 8 bits a channel, 32 bits a pixel and 8 bytes a row, which is 2 pixels of 4 bytes.
    CGImageRef image = CGImageCreate(2, 2, 8, 32, 8, space, kCGImageAlphaPremultipliedFirst,
                                     provider, nullptr, false, kCGRenderingIntentDefault);
    // The caller owns the returned picture and has to release it.
    NSBitmapImageRep* rep = NSBitmapImageRep::initWithCGImage(image);
    CGImageRelease(image);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    return rep;
}

// A failed ASSERT leaves only this function, not the calling test, so callers still check for null
// before they release. The sizes are compared first to keep the loops inside both pictures. A
// channel may differ by 2, because PNG stores colour not multiplied by alpha and the conversion
// there and back can round.
void expectSamePixels(const NSBitmapImageRep* a, const NSBitmapImageRep* b) {
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->pixelsWide(), b->pixelsWide());
    ASSERT_EQ(a->pixelsHigh(), b->pixelsHigh());
    for (size_t y = 0; y < a->pixelsHigh(); y++)
        for (size_t x = 0; x < a->pixelsWide(); x++)
            for (int c = 0; c < 4; c++)
                EXPECT_NEAR(a->pixelAt(x, y)[c], b->pixelAt(x, y)[c], 2) << x << "," << y;
}

TEST_F(ClipboardX11Test, PictureCopiedHereIsAlsoOfferedAsPng) {
    NSBitmapImageRep* picture = smallPicture();
    ASSERT_NE(picture, nullptr);
    NSPasteboard* general = NSPasteboard::generalPasteboard();
    // Only TIFF is declared; the PNG target expected below has to be derived from it.
    general->declareTypes({NSTIFFPboardType}, nullptr);
    general->setData(picture->TIFFRepresentation(), NSTIFFPboardType);

    OtherClient other;
    ASSERT_NE(other.display, nullptr);
    // Like the ask of the text test, but a refusal and a timeout both give nullopt, so no marker
    // string can be mistaken for picture bytes.
    auto ask = [&](const char* target) -> std::optional<std::string> {
        Atom into = other.atom("PASTED");
        XConvertSelection(other.display, other.atom("CLIPBOARD"), other.atom(target), into,
                          other.window, CurrentTime);
        XFlush(other.display);
        for (int i = 0; i < 6000; i++) {  // 30 s at most
            backend->pollEvents();
            XEvent event;
            if (!XCheckTypedWindowEvent(other.display, other.window, SelectionNotify, &event)) {
                usleep(5000);
                continue;
            }
            if (event.xselection.property == None)
                return std::nullopt;
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* bytes = nullptr;
            XGetWindowProperty(other.display, other.window, into, 0, 1 << 20, True, AnyPropertyType,
                               &type, &format, &count, &after, &bytes);
            std::string result;
            if (format == 32) {
                for (unsigned long k = 0; k < count; k++) {
                    char* name = XGetAtomName(other.display, reinterpret_cast<Atom*>(bytes)[k]);
                    result += std::string(result.empty() ? "" : " ") + name;
                    XFree(name);
                }
            } else if (bytes) {
                // Taken by count, because PNG data contains zero bytes.
                result.assign(reinterpret_cast<char*>(bytes), count);
            }
            if (bytes)
                XFree(bytes);
            return result;
        }
        return std::nullopt;
    };
    EXPECT_EQ(ask("TARGETS").value_or("<none>"), "TARGETS image/tiff image/png");
    std::optional<std::string> png = ask("image/png");
    ASSERT_TRUE(png.has_value());
    NSBitmapImageRep* read = NSBitmapImageRep::imageRepWithPNGData(png->data(), png->size());
    // The decoded pixels are compared, not the files: equal pictures may be encoded in different
    // bytes.
    expectSamePixels(picture, read);
    if (read)
        read->release();
    picture->release();
}

TEST_F(ClipboardX11Test, PngPictureAndTextSentInPiecesByAnotherClientAreReadHere) {
    NSBitmapImageRep* picture = smallPicture();
    ASSERT_NE(picture, nullptr);
    const std::string png = picture->PNGRepresentation();
    // Larger than the other client sends at once: it comes in pieces.
    std::string text;
    // The numbers make the lines differ, so a lost, repeated or swapped piece shows up in the
    // comparison.
    for (int i = 0; text.size() < 300000; i++) text += "line " + std::to_string(i) + "\n";
    // A little over 300000 bytes in pieces of 65536 makes four full pieces and a fifth of about
    // 37900 bytes, followed by an empty one that marks the end.
    const size_t piece = 64 * 1024;

    std::atomic<bool> owning{false}, done{false};
    // Captures by reference, so the text and the PNG must stay alive and unchanged until the join.
    std::thread holder([&] {
        OtherClient other;
        if (!other.display)
            return;
        XSetSelectionOwner(other.display, other.atom("CLIPBOARD"), other.window, CurrentTime);
        XSync(other.display, False);
        owning = true;
        // The transfer in progress: requestor, property, bytes sent.
        Window requestor = None;
        Atom property = None;
        size_t sent = 0;
        while (!done) {
            while (XPending(other.display)) {
                XEvent event;
                XNextEvent(other.display, &event);
                // The reader deletes the property when it has taken its content, which asks for
                // the next piece. The first deletion is that of the INCR announcement, and it
                // brings out the first 64 KiB.
                if (event.type == PropertyNotify && event.xproperty.window == requestor &&
                    event.xproperty.atom == property && event.xproperty.state == PropertyDelete) {
                    // The inner min keeps the unsigned subtraction from wrapping below zero. Once
                    // sent equals the text's size this gives 0, and the empty property written
                    // then tells the reader that the text is complete.
                    size_t size = std::min(piece, text.size() - std::min(sent, text.size()));
                    XChangeProperty(other.display, requestor, property, other.atom("UTF8_STRING"),
                                    8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(text.data() + sent),
                                    int(size));
                    XFlush(other.display);
                    if (size == 0)
                        requestor = None;  // the empty piece ended it
                    sent += size;
                    continue;
                }
                if (event.type != SelectionRequest)
                    continue;
                XSelectionRequestEvent& request = event.xselectionrequest;
                XSelectionEvent reply{};
                reply.type = SelectionNotify;
                reply.requestor = request.requestor;
                reply.selection = request.selection;
                reply.target = request.target;
                reply.time = request.time;
                reply.property = request.property;
                if (request.target == other.atom("TARGETS")) {
                    Atom targets[] = {other.atom("TARGETS"), other.atom("image/png"),
                                      other.atom("UTF8_STRING")};
                    XChangeProperty(other.display, request.requestor, request.property, XA_ATOM, 32,
                                    PropModeReplace, reinterpret_cast<unsigned char*>(targets), 3);
                } else if (request.target == other.atom("image/png")) {
                    XChangeProperty(other.display, request.requestor, request.property,
                                    request.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(png.data()),
                                    int(png.size()));
                } else if (request.target == other.atom("UTF8_STRING")) {
                    requestor = request.requestor;
                    property = request.property;
                    sent = 0;
                    // Selected before the announcement is written, or its deletion could be missed
                    // and the transfer would stall. Event masks are kept per client, so the
                    // framework's own selection on this window is not disturbed.
                    XSelectInput(other.display, requestor, PropertyChangeMask);
                    // The announcement carries the size in place of the text. It is a long because
                    // Xlib expects format 32 data in longs.
                    long size = long(text.size());
                    XChangeProperty(other.display, requestor, property, other.atom("INCR"), 32,
                                    PropModeReplace, reinterpret_cast<unsigned char*>(&size), 1);
                } else {
                    reply.property = None;
                }
                XSendEvent(other.display, request.requestor, False, 0,
                           reinterpret_cast<XEvent*>(&reply));
                XFlush(other.display);
            }
            pollfd fd{ConnectionNumber(other.display), POLLIN, 0};
            poll(&fd, 1, 10);
        }
    });
    for (int i = 0; i < 6000 && !owning; i++) usleep(5000);  // 30 s at most
    ASSERT_TRUE(owning);
    backend->pollEvents();

    NSPasteboard* general = NSPasteboard::generalPasteboard();
    std::vector<std::string> types = general->types();
    // The holder lists PNG before text, yet the string type is expected first, and the PNG picture
    // under the TIFF type.
    EXPECT_EQ(types, (std::vector<std::string>{NSStringPboardType, NSTIFFPboardType}));
    std::optional<std::string> tiff = general->dataForType(NSTIFFPboardType);
    ASSERT_TRUE(tiff.has_value()) << "a PNG picture is read as the TIFF the type stands for";
    NSBitmapImageRep* read = NSBitmapImageRep::imageRepWithData(tiff->data(), tiff->size());
    expectSamePixels(picture, read);
    if (read)
        read->release();
    std::optional<std::string> string = general->stringForType(NSStringPboardType);
    ASSERT_TRUE(string.has_value());
    EXPECT_EQ(string->size(), text.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two texts of 300 kB each.
    EXPECT_TRUE(*string == text);
    done = true;
    holder.join();
    picture->release();
}

TEST_F(ClipboardX11Test, LargeTextCopiedHereGoesToAnotherClientInPieces) {
    std::string text;
    for (int i = 0; text.size() < 700000; i++) text += "row " + std::to_string(i) + ";";
    NSPasteboard* general = NSPasteboard::generalPasteboard();
    general->declareTypes({NSStringPboardType}, nullptr);
    general->setString(text, NSStringPboardType);

    OtherClient other;
    ASSERT_NE(other.display, nullptr);
    // Selected before the request, because the pieces are announced only by property changes on
    // this window.
    XSelectInput(other.display, other.window, PropertyChangeMask);
    Atom into = other.atom("PASTED");
    XConvertSelection(other.display, other.atom("CLIPBOARD"), other.atom("UTF8_STRING"), into,
                      other.window, CurrentTime);
    XFlush(other.display);
    std::string received;
    bool incremental = false, ended = false;
    int pieces = 0;
    for (int i = 0; i < 15000 && !ended; i++) {  // 30 s at most
        backend->pollEvents();
        XEvent event;
        if (!XPending(other.display)) {
            usleep(2000);
            continue;
        }
        XNextEvent(other.display, &event);
        bool announce = event.type == SelectionNotify && event.xselection.property == into;
        // Writing the INCR announcement also raises a new-value event, ahead of the
        // SelectionNotify. It is passed over because incremental is still false then; otherwise
        // the size would be read as text.
        bool piece = event.type == PropertyNotify && event.xproperty.atom == into &&
                     event.xproperty.state == PropertyNewValue && incremental;
        if (!announce && !piece)
            continue;
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* bytes = nullptr;
        // Reading with True deletes the property, and that deletion asks the framework for the
        // next piece. The limit of 1 << 22 units is 16 MiB, more than the whole text, so each
        // piece is read and deleted in one call.
        XGetWindowProperty(other.display, other.window, into, 0, 1 << 22, True, AnyPropertyType,
                           &type, &format, &count, &after, &bytes);
        if (announce) {
            // Type INCR means the content is only a size. With any other type the text came whole,
            // the loop ends, and the check of incremental below fails.
            incremental = type == other.atom("INCR");
            if (!incremental && bytes)
                received.assign(reinterpret_cast<char*>(bytes), count);
            ended = !incremental;
        } else if (count == 0) {
            // An empty piece is the end mark of an INCR transfer.
            ended = true;
        } else {
            received.append(reinterpret_cast<char*>(bytes), count);
            pieces++;
        }
        if (bytes)
            XFree(bytes);
        XFlush(other.display);
    }
    EXPECT_TRUE(incremental);
    EXPECT_TRUE(ended);
    EXPECT_GE(pieces, 2);
    EXPECT_EQ(received.size(), text.size());
    EXPECT_TRUE(received == text);
}

TEST(ClipboardPictures, PngReaderRefusesDamagedAndHugePictures) {
    NSBitmapImageRep* picture = smallPicture();
    ASSERT_NE(picture, nullptr);
    std::string png = picture->PNGRepresentation();
    picture->release();
    // The first 24 bytes are the 8-byte signature, the 8 bytes of length and name that open the
    // header chunk, then width and height, which are overwritten below.
    ASSERT_GT(png.size(), 24u);
    // The pasteboard fuzz target reads picture blocks as PNG too.
    std::string seed(1, char(2));
    // The size goes in as four bytes, highest first: 300 would become 0, 0, 1, 44.
    for (int shift = 24; shift >= 0; shift -= 8) seed += char(png.size() >> shift);
    KestrovanTest::keepFuzzSeed("pasteboard", "png", (seed + png).data(), seed.size() + png.size());
    std::string huge = png;
    // The header says 30000 x 30000: refused before anything is decoded.
    const unsigned char side[4] = {0, 0, 0x75, 0x30};
    huge.replace(16, 4, reinterpret_cast<const char*>(side), 4);
    huge.replace(20, 4, reinterpret_cast<const char*>(side), 4);
    // In order: no bytes, the signature alone, a file cut 7 bytes into the chunk after the 33
    // bytes of signature and header, the huge size, and data that is no PNG.
    const std::string cases[] = {"", png.substr(0, 8), png.substr(0, 40), huge,
                                 "not a picture at all, just text"};
    for (const std::string& bytes : cases) {
        NSBitmapImageRep* rep = NSBitmapImageRep::imageRepWithPNGData(bytes.data(), bytes.size());
        EXPECT_EQ(rep, nullptr) << bytes.size();
        if (rep)
            rep->release();
    }
}

TEST(ClipboardUriList, FileNamesRoundTripAndForeignLinesAreLeftOut) {
    // A space and a percent sign need escaping to come back unchanged, and the last name ends in a
    // byte that is not valid UTF-8, so names have to pass as plain bytes.
    std::vector<std::string> names = {"/tmp/plain", "/tmp/with space/and%", "/tmp/\xC3\xA9\xFF"};
    EXPECT_EQ(NSX11Clipboard::namesOfUriList(NSX11Clipboard::uriListOf(names)), names);
    // Left out are the comment, the file on another host, the escape cut short after one digit,
    // and the name with an escaped zero byte; only /ok remains.
    EXPECT_EQ(
        NSX11Clipboard::namesOfUriList("# comment\nfile://host/x\nfile:///bad%2\nfile:///nul%00\n"
                                       "file:///ok\n"),
        std::vector<std::string>{"/ok"});
}

}  // namespace
