/*
 * Turns link, mail and file requests into URLs and hands them to the system opener. Web and mail
 * requests meet in openURL, which asks the registered handler first and then lets through only
 * text with a listed scheme; mailTo builds its encoded URL and goes the same way. Local files skip
 * both the handler and the scheme list, because openFile makes its own file URL. Requests may also
 * arrive as posted messages, which handleMessage sends on to the same two methods.
 */
#include "gui/controls/ghtmlbrowser.h"

#include <cstring>
#include <string>

#include "base/onetimeprocedure.h"
#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/translatedstring.h"
#include "corefoundation/cfurl.h"
#include "coreservices/lsopen.h"
#include "gui/core/ucontroller.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

// The %s is filled with the full path in openFile.
TranslatedString fileNotFoundText{
    u"The file %s could not be found.\nYou may want to check your installation...", nullptr};

// Clearing the pointer after the delete lets code that tests instance for null see that the
// browser is gone.
OneTimeProcedure terminateProcedure(
    false,
    [](OneTimeProcedure*) {
        delete GHTMLBrowser::instance;
        GHTMLBrowser::instance = nullptr;
        return true;
    },
    "GHTMLBrowser", 50);

// The code page number of UTF-8, as narrow expects it.
constexpr uint32 kUtf8 = 65001;

// The schemes the system opener is given.
const char* const kOpenedSchemes[] = {"http", "https", "ftp", "mailto"};

// The UTF-8 bytes of 16-bit text; false for text that is no valid UTF-16.
bool utf8Of(const char16* text, std::string& out) {
    // Null and empty text both count as valid and give an empty result, so a caller that needs
    // some text must test for that itself.
    out.clear();
    if (!text || !*text)
        return true;
    String converted(text);
    if (!converted.narrow(kUtf8))
        return false;
    out = converted.chars8();
    return true;
}

// The characters RFC 3986 lets stand unencoded anywhere in a URL. The explicit ranges keep the
// test independent of the locale, and bytes of 0x80 and above never pass.
bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Appends the text percent-encoded: unreserved characters and those of kept
// stay, every other byte of its UTF-8 becomes "%XX"; with lineBreaks every
// line break ("\r\n", "\n" or "\r") becomes "%0D%0A".
bool appendEncoded(std::string& url, const char16* text, const char* kept, bool lineBreaks) {
    static const char digits[] = "0123456789ABCDEF";
    // Encoding works on UTF-8 bytes, not on characters, so one character can give several groups:
    // U+00E9 has the bytes C3 A9 and becomes "%C3%A9". On a false return nothing has been appended
    // to url.
    std::string bytes;
    if (!utf8Of(text, bytes))
        return false;
    for (size_t i = 0; i < bytes.size(); i++) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (lineBreaks && (c == '\r' || c == '\n')) {
            // Skips the '\n' of a "\r\n" pair, so that the pair gives one "%0D%0A" and not two.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                i++;
            // strchr also finds the terminator of kept, so a zero byte has to be ruled out before
            // the call.
            url += "%0D%0A";
        } else if (isUnreserved(c) || (c && std::strchr(kept, c))) {
            url += char(c);
        } else {
            url += '%';
            url += digits[c >> 4];
            url += digits[c & 15];
        }
    }
    return true;
}

// Whether the text begins with one of the opened schemes and ':' (any case).
bool hasOpenedScheme(const std::string& text) {
    // The length must match as well as the letters: in "HTTPS:x" the colon is at 5, so "http" with
    // length 4 is passed over and "https" matches. A shortened scheme such as "ht:" matches
    // nothing.
    size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    for (const char* scheme : kOpenedSchemes)
        if (colon == std::strlen(scheme) && strncasecmp(text.c_str(), scheme, colon) == 0)
            return true;
    return false;
}

// Hands the URL to the system opener and releases it; true when it started.
bool openAndRelease(CFURLRef url) {
    // Accepts null, so callers can pass the result of a CF create function without testing it. The
    // reference is released whether or not the opener started.
    if (!url)
        return false;
    OSStatus status = LSOpenCFURLRef(url, nullptr);
    CFRelease(url);
    return status == kCSNoErr;
}

// The caller owns the returned reference. Null means that the text was not valid UTF-8 or that CF
// could not parse it as a URL.
CFURLRef urlOfText(const std::string& text) {
    CFStringRef string =
        CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
    if (!string)
        return nullptr;
    CFURLRef url = CFURLCreateWithString(kCFAllocatorDefault, string, nullptr);
    CFRelease(string);
    return url;
}

// The length of 16-bit text, and the index of the first or last c from
// start (-1 when there is none).
int32 length16(const char16* text) {
    int32 n = 0;
    while (text[n]) n++;
    return n;
}

int32 findFirst(const char16* text, int32 length, char16 c, int32 start = 0) {
    for (int32 i = start; i < length; i++)
        if (text[i] == c)
            return i;
    return -1;
}

// Searches backwards but never before start, so a '.' in an earlier part of the text is not found.
int32 findLast(const char16* text, int32 length, char16 c, int32 start) {
    for (int32 i = length - 1; i >= start; i--)
        if (text[i] == c)
            return i;
    return -1;
}

// Whether the part from start on is non-empty, and so is its part after its
// last '.' (the whole part when it has none).
bool hasEndPart(const char16* text, int32 length, int32 start) {
    if (start >= length)
        return false;
    // With start 0, "a.b" passes, "a." fails because nothing follows the dot, and "host" passes
    // because it has no dot.
    int32 dot = findLast(text, length, u'.', start);
    return dot < 0 || dot + 1 < length;
}

// A null address is posted as empty text, which handleMessage answers without opening anything.
// Without a messenger the request is dropped silently.
void postAddress(FUnknown* receiver, const char* id, const char16* address) {
    FMessenger* messenger = FMessenger::instance();
    if (!messenger)
        return;
    auto* message = new FMessage(id);
    message->setString16("address", address ? address : u"");
    messenger->post(receiver, message);
}

}  // namespace

GHTMLBrowser::GHTMLBrowser(int32 mode) : mode(mode) {
    // Stays empty when the folder has no POSIX path.
    applicationFolder[0] = 0;
    char posix[FNPath::kPosixBufferSize];
    if (UController::getApplicationFolder().getPosixPath(posix)) {
        std::strncpy(applicationFolder, posix, kFolderSize - 1);
        // strncpy writes no terminator when the path fills the buffer, so the last byte is set
        // here; a longer path is cut.
        applicationFolder[kFolderSize - 1] = 0;
    }
}

// The copy shares the handler pointer and takes over the folder text instead of asking for it
// again. The static instance still points to the browser it had.
GHTMLBrowser::GHTMLBrowser(const GHTMLBrowser& source, CopyTag)
    : CmObject(), mode(source.mode), urlHandler(source.urlHandler) {
    std::memcpy(applicationFolder, source.applicationFolder, kFolderSize);
}

GHTMLBrowser::~GHTMLBrowser() {
    // A message delivered after this point would reach a deleted object.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
}

CmObject* GHTMLBrowser::clone() const {
    return new GHTMLBrowser(*this, CopyTag());
}

int32 GHTMLBrowser::handleMessage(FMessage& message) {
    bool open = message.isMessage("openURL");
    if (!open && !message.isMessage("mailTo"))
        return CmObject::handleMessage(message);
    const char16* address = message.getString16("address");
    // The results of openURL and mailTo are dropped here, so whoever posted the request does not
    // learn whether it succeeded.
    if (address && *address) {
        if (open)
            openURL(address);
        else
            mailTo(address, nullptr, nullptr);
    }
    return 1;
}

bool GHTMLBrowser::openURL(const char16* url) {
    // The handler gets the text before the scheme test, so it can take URLs that the system opener
    // is never given. Requests from mailTo pass through it as well.
    if (urlHandler && urlHandler->openURL(url))
        return true;
    std::string text;
    if (!url || !utf8Of(url, text) || !hasOpenedScheme(text))
        return false;
    return openAndRelease(urlOfText(text));
}

bool GHTMLBrowser::mailTo(const char16* address, const char16* subject, const char16* body) {
    // Characters an address keeps (RFC 6068 "some-delims" without '?', '&'
    // and '='); a header value keeps them too, except '+', which some mail
    // programs read as a space.
    static const char addressKept[] = "!$'()*+,;:@";
    // '&' and '=' are missing here because they separate the header fields: the subject "A & B"
    // becomes "A%20%26%20B" and cannot start a new field.
    static const char valueKept[] = "!$'()*,;:@";
    std::string url = "mailto:";
    if (address) {
        const char16* rest = address;
        static const char16 prefix[] = u"mailto:";
        int32 n = 0;
        while (n < 7 && rest[n] && (rest[n] | 0x20) == prefix[n]) n++;
        if (n == 7)
            rest += 7;
        if (!appendEncoded(url, rest, addressKept, false))
            return false;
        // Null leaves a field out, while empty text still writes its name. A body without a
        // subject follows the '?' directly; after a subject it needs the '&'.
        if (subject || body)
            url += '?';
        if (subject) {
            url += "subject=";
            if (!appendEncoded(url, subject, valueKept, true))
                return false;
        }
        if (body) {
            if (subject)
                url += '&';
            url += "body=";
            if (!appendEncoded(url, body, valueKept, true))
                return false;
        }
    }
    String text;
    text.assignUtf8(url.c_str());
    return openURL(text.chars16());
}

bool GHTMLBrowser::openFile(const FNPath& path, const char16* anchor) {
    FNFileSystem* fileSystem = FNFileSystem::instance();
    auto* target = const_cast<FNPath*>(&path);
    // Tested first so that the user gets an alert naming the path; the failures further down only
    // answer false.
    if (!fileSystem || !fileSystem->exists(target)) {
        String pathText;
        path.getFullPath(pathText);
        String text;
        text.format16(TranslatedString::get(fileNotFoundText), pathText.chars16());
        showAlert(text.chars16(), 0);
        return false;
    }
    char posix[FNPath::kPosixBufferSize];
    if (!path.getPosixPath(posix))
        return false;
    CFURLRef fileUrl = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(posix),
        static_cast<CFIndex>(std::strlen(posix)), path.isFolder());
    // A null fileUrl also takes this way, and openAndRelease answers false for it.
    if (!fileUrl || !anchor || !*anchor)
        return openAndRelease(fileUrl);
    // The fragment follows the file's URL; it is never part of the name.
    CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(CFURLGetString(fileUrl)),
                                                     kCFStringEncodingUTF8) +
                   1;
    std::string text(static_cast<size_t>(size), '\0');
    bool converted =
        CFStringGetCString(CFURLGetString(fileUrl), text.data(), size, kCFStringEncodingUTF8);
    // The text is now a copy, so the URL can go before the conversion result is tested; that way
    // neither return leaks it.
    CFRelease(fileUrl);
    if (!converted)
        return false;
    // The buffer was sized for the worst case. Cutting it at the terminator puts the '#' directly
    // after the URL and not after a run of zero bytes.
    text.resize(std::strlen(text.c_str()));
    text += '#';
    // '%' is not kept, so the anchor must be plain text: an already encoded "a%20b" would become
    // "a%2520b".
    if (!appendEncoded(text, anchor, "!$&'()*+,;=:@/?", false))
        return false;
    return openAndRelease(urlOfText(text));
}

void GHTMLBrowser::makeCommandLine(const char16* url, String& out) const {
    if (mode != 2) {
        out.assignText16(url ? url : u"");
        return;
    }
    // With the folder "/Apps" and the URL U this gives: /Apps/browser.sh netscape
    // "-no-about-splash -remote 'U'" &
    out.assignUtf8(applicationFolder);
    out.appendText16(u"/browser.sh netscape \"-no-about-splash -remote '");
    out.appendText16(url ? url : u"");
    out.appendText16(u"'\" &");
}

void GHTMLBrowser::postOpenURL(FUnknown* receiver, const char16* address) {
    postAddress(receiver, "openURL", address);
}

void GHTMLBrowser::postMailTo(FUnknown* receiver, const char16* address) {
    postAddress(receiver, "mailTo", address);
}

bool GHTMLBrowser::looksLikeUrl(const char16* text) {
    if (!text || !*text)
        return false;
    int32 length = length16(text);
    int32 colon = findFirst(text, length, u':');
    int32 slash = findFirst(text, length, u'/');
    if (colon <= 0 || slash < 0)
        return false;
    return hasEndPart(text, length, slash + 2);
}

bool GHTMLBrowser::looksLikeMailAddress(const char16* text) {
    if (!text || !*text)
        return false;
    int32 length = length16(text);
    int32 at = findFirst(text, length, u'@');
    return at > 0 && hasEndPart(text, length, at + 1);
}

}  // namespace Kestrovan
