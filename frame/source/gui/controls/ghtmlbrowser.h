// GHTMLBrowser: opens web pages, local documents and new e-mail messages in
// the user's own applications, through the system opener (LSOpenCFURLRef).
// One browser serves the process (GHTMLBrowser::instance, made by the
// application's start-up code and deleted by the termination procedure
// "GHTMLBrowser"); other code calls it there, or posts it "openURL" or
// "mailTo" with the text "address" so that the request runs on the main
// thread during message delivery.
//
// Link texts come from GUI descriptions, service descriptions and plug-ins,
// so only "http", "https", "ftp" and "mailto" URLs reach the system opener;
// local files go through openFile. Mail requests are percent-encoded as
// "mailto:" URLs (UTF-8, line breaks as "%0D%0A").
#pragma once

#include "base/fstring.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class FNPath;
class FUnknown;

// Asked first to open a URL: non-zero when it did. Not owned by the browser.
class IURLHandler {
public:
    virtual ~IURLHandler() = default;
    virtual int32 openURL(const char16* url) = 0;
};

class GHTMLBrowser : public CmObject {
    FCLASS(GHTMLBrowser, CmObject)

public:
    // The size of the application folder's text, its terminator included.
    static constexpr int32 kFolderSize = 2048;

    // The process-wide browser, or null.
    static inline GHTMLBrowser* instance = nullptr;

    // mode 2 gives the browser script's command line (makeCommandLine). The
    // application folder is taken now.
    explicit GHTMLBrowser(int32 mode);
    // Takes back every message still posted to the browser.
    ~GHTMLBrowser() override;

    GHTMLBrowser(const GHTMLBrowser&) = delete;
    GHTMLBrowser& operator=(const GHTMLBrowser&) = delete;

    CmObject* clone() const override;
    // "openURL" and "mailTo" with a non-empty "address" open it; both
    // answer 1, also for an empty address. Others answer 0.
    int32 handleMessage(FMessage& message) override;

    // The handler asked first; it answers non-zero when it opened the URL
    // (true then). Otherwise a well-formed http, https, ftp or mailto URL
    // goes to the system opener; false for any other text or when the
    // opener cannot be started.
    bool openURL(const char16* url);
    // A new e-mail message: "mailto:", the address, then "?subject=" and
    // "&body=" (or "?body=") as given; every part percent-encoded. A leading
    // "mailto:" of the address is kept once. The result of openURL.
    bool mailTo(const char16* address, const char16* subject, const char16* body);
    // Opens the local file (an HTML page, say) in its application, with the
    // anchor as the URL's fragment. A missing file is reported with an alert
    // and answers false; so does a file the opener cannot be started for.
    bool openFile(const FNPath& path, const char16* anchor);
    // The browser script's command line in mode 2, else the URL itself. Only
    // a text: nothing in the system runs it.
    void makeCommandLine(const char16* url, String& out) const;

    void setURLHandler(IURLHandler* handler) { urlHandler = handler; }
    IURLHandler* getURLHandler() const { return urlHandler; }
    int32 getMode() const { return mode; }
    const char* getApplicationFolder() const { return applicationFolder; }

    // Post "openURL" or "mailTo" with the text "address" to the receiver.
    // Any thread.
    static void postOpenURL(FUnknown* receiver, const char16* address);
    static void postMailTo(FUnknown* receiver, const char16* address);

    // Whether the text has the form of a URL: a non-empty part before the
    // first ':', a '/' somewhere, and a non-empty rest two characters after
    // it whose part after its last '.' is not empty.
    static bool looksLikeUrl(const char16* text);
    // Whether the text has the form of a mail address: a non-empty part
    // before the first '@', and a non-empty domain after it whose part after
    // its last '.' is not empty.
    static bool looksLikeMailAddress(const char16* text);

private:
    struct CopyTag {};
    GHTMLBrowser(const GHTMLBrowser& source, CopyTag);

    int32 mode;
    char applicationFolder[kFolderSize];
    IURLHandler* urlHandler = nullptr;
};

}  // namespace Kestrovan
