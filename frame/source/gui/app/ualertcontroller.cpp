#include "gui/app/ualertcontroller.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsimage.h"
#include "base/classfactory.h"
#include "containers/translatedstring.h"
#include "corefoundation/cfbundle.h"
#include "corefoundation/cfurl.h"
#include "gui/app/ualertboxtext.h"
#include "gui/app/umodaldialog.h"
#include "gui/app/ustandarddialog.h"
#include "gui/controls/ucontrol.h"
#include "gui/controls/utextview.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/fviewnode.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/uformatstring.h"
#include "gui/graphics/uiconbitmap.h"
#include "gui/values/uvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uimage.h"
#include "gui/views/uscheme.h"
#include "storage/fnpath.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

TranslatedString notAgainWarning{u"Do not display this warning again", nullptr};
TranslatedString notAgainQuestion{u"Do not ask again", nullptr};
TranslatedString notAgainInformation{u"Do not show this message again", nullptr};

bool nameIs(const String& name, const char* text) {
    String narrow(name);
    narrow.narrow(0);
    return std::strcmp(narrow.chars8() ? narrow.chars8() : "", text) == 0;
}

// The private builder of the built-in template: made on the first box that
// needs it, released at exit. It never becomes the current builder.
class PrivateBuilder {
public:
    UIWizard* get() {
        if (!wizard) {
            UIWizard* current = UIWizard::currentWizard();
            wizard = new UIWizard;
            if (UIWizard::currentWizard() == wizard)
                UIWizard::setCurrentWizard(current);
            wizard->addDescription(UAlertController::getBuiltInTemplate());
        }
        return wizard;
    }
    ~PrivateBuilder() {
        if (wizard)
            wizard->dropReference();
    }

private:
    UIWizard* wizard = nullptr;
};

// The side of the alert's icon.
constexpr int kIconSide = 64;

// The width to which the message wraps: 800 pixels where the screen has
// room, less on a screen narrower than the box would be. What the box puts
// beside the text (the icon, the margins) and a window manager's border
// take the rest of the screen's width.
int32 messageWrapWidth() {
    constexpr int32 kWidest = 800;
    constexpr int32 kNarrowest = 200;
    constexpr int32 kBesideTheText = 200;
    UDesktop* desktop = UDesktop::peekInstance();
    if (!desktop)
        return kWidest;
    Rect area;
    if (!desktop->getScreenRect(desktop->getMainScreenIndex(), area, true))
        area = desktop->getMainScreenRect();
    if (area.getWidth() <= 0)
        return kWidest;
    return std::clamp(area.getWidth() - kBesideTheText, kNarrowest, kWidest);
}

// The text with a line break in each word (a run without spaces) that is
// not narrower than the width in the font: after the last path separator
// that keeps a piece narrower, else after the last character that does
// (one at least), so that no line of the wrapped text is wider than the
// width. Other words, and all characters, stay as they are.
//
// A front part grows no narrower as it grows longer, so the longest piece
// that fits is searched for by doubling from the last line's length and
// then halving: each line measures pieces about a line long, never the
// rest of the word, and a long word takes time in proportion to its length.
String breakLongWords(const char16* text, const UFont& font, int32 width) {
    const std::u16string all(text ? text : u"");
    auto narrower = [&](size_t from, size_t count) {
        const std::u16string piece = all.substr(from, count);
        UPoint size;
        UFormatString::getTextSize(piece.c_str(), font, size);
        return size.h < width;
    };
    auto isSpace = [](char16 c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    // A first guess at a line's length: most words are shorter and are
    // measured once, whole.
    constexpr size_t kFirstGuess = 128;
    std::u16string out;
    out.reserve(all.size());
    size_t at = 0;
    while (at < all.size()) {
        size_t end = at;
        while (end < all.size() && !isSpace(all[end])) end++;
        size_t guess = kFirstGuess;
        while (at < end) {
            const size_t rest = end - at;
            // fits: the longest length known to fit (0: none yet); tooLong:
            // the shortest known not to (rest + 1: none yet).
            size_t fits = 0;
            size_t tooLong = rest + 1;
            for (size_t probe = std::min(std::max<size_t>(guess, 1), rest);;
                 probe = std::min(probe * 2, rest)) {
                if (!narrower(at, probe)) {
                    tooLong = probe;
                    break;
                }
                fits = probe;
                if (probe == rest)
                    break;
            }
            if (fits == rest) {
                out.append(all, at, rest);
                at = end;
                break;
            }
            while (tooLong - fits > 1) {
                const size_t middle = fits + (tooLong - fits) / 2;
                if (narrower(at, middle))
                    fits = middle;
                else
                    tooLong = middle;
            }
            fits = std::max<size_t>(fits, 1);
            // After the last separator inside the piece (not its first
            // character), else after the piece.
            size_t cut = fits;
            for (size_t i = fits; i > 1; i--)
                if (all[at + i - 1] == u'/') {
                    cut = i;
                    break;
                }
            out.append(all, at, cut);
            out += u'\n';
            at += cut;
            guess = fits;
        }
        while (at < all.size() && isSpace(all[at])) out += all[at++];
    }
    return String(out.c_str());
}

// The application's icon: the picture the program set as its own
// (NSApplication::applicationIconImage), else the main bundle's own icon,
// when it has one; else
// the caution icon for questions and the stop icon for everything else. Null
// when the bundle's location cannot be had.
UBitmap* makeIconBitmap(int32 kind) {
    int32 fallback =
        kind == UAlertController::kQuestion ? UIconBitmap::kCaution : UIconBitmap::kStop;
    // The picture the program gave the window system, whatever its name or
    // where it was started from.
    if (NSImage* own = NSApplication::sharedApplication()->applicationIconImage()) {
        int width = kIconSide, height = kIconSide;
        std::vector<uint32_t> pixels = own->argbPixels(width, height, true);
        auto* bitmap = new UBitmap(Point(int16(width), int16(height)));
        if (!pixels.empty() && bitmap->createPixels()) {
            for (int32 y = 0; y < height; y++) {
                uint8* row = bitmap->getRow(y);
                for (int32 x = 0; x < width; x++) {
                    // A, R, G, B bytes, as the framework's bitmaps hold them.
                    const uint32_t pixel = pixels[size_t(y) * size_t(width) + size_t(x)];
                    row[4 * x] = uint8(pixel >> 24);
                    row[4 * x + 1] = uint8(pixel >> 16);
                    row[4 * x + 2] = uint8(pixel >> 8);
                    row[4 * x + 3] = uint8(pixel);
                }
            }
            bitmap->setChanged();
            return bitmap;
        }
        bitmap->dropReference();
    }
    CFBundleRef bundle = CFBundleGetMainBundle();
    if (!bundle)
        return new UIconBitmap(fallback);
    CFURLRef location = CFBundleCopyBundleURL(bundle);
    char buffer[4096] = {};
    bool located = location && CFURLGetFileSystemRepresentation(
                                   location, true, reinterpret_cast<UInt8*>(buffer), sizeof buffer);
    if (location)
        CFRelease(location);
    if (!located)
        return nullptr;
    FNPath path;
    if (!path.setFromPosixPath(buffer))
        return nullptr;
    // Icon services answer a file without an icon of its own with a generic
    // one, which is no application icon.
    auto* icon = new UIconBitmap(path);
    if (IconRef found = icon->getIcon()) {
        OSType type = GetIconRefType(found);
        if (type != kGenericDocumentIcon && type != kGenericFolderIcon &&
            type != kGenericHardDiskIcon)
            return icon;
    }
    icon->dropReference();
    return new UIconBitmap(fallback);
}

// The alert box the entry point goes through. One it cannot show whole is
// the entry point's to hold or to write out.
int32 presentAlert(const char16* text, int32 kind, const char16* button1, const char16* button2,
                   const char16* button3, bool* notAgain) {
    if (!UAlertController::canBeShownWhole())
        return kAlertNotShown;
    auto* controller =
        new UAlertController(kind, text, nullptr, button1, button2, button3, notAgain);
    int32 result = controller->run();
    controller->dropReference();
    return result;
}

FObject* createAlertService() {
    return &UAlertImp::instance();
}

struct RegisterAlertBox {
    RegisterAlertBox() { AlertGlobals::alertBox = presentAlert; }
} registerAlertBox;

MetaClass gAlertClass(nullptr, &createAlertService, IAlert::iid.bytes());

}  // namespace

// --- The controller ----------------------------------------------------------------------

UAlertController::UAlertController(int32 kind, const char16* text, UView* messageView,
                                   const char16* button1, const char16* button2,
                                   const char16* button3, bool* notAgain)
    : kind(kind),
      text(text),
      messageView(messageView),
      button1(button1 ? button1 : UModalDialog::getOkText()),
      button2(button2),
      button3(button3),
      notAgain(notAgain) {
    addBoolValue(this, kButton1Tag, "button1");
    if (button2)
        addBoolValue(this, kButton2Tag, "button2");
    if (button3)
        addBoolValue(this, kButton3Tag, "button3");
    if (notAgain)
        addBoolValue(this, kNotAgainTag, "notAgain");
}

UAlertController::~UAlertController() {
    // The values forget their target before it goes.
    removeAllValues();
    if (messageView)
        messageView->dropReference();
}

UAlertController* UAlertController::clone() const {
    // The values are made afresh as construction makes them.
    if (messageView)
        messageView->addReference();
    auto* copy = new UAlertController(kind, text, messageView, button1, button2, button3, notAgain);
    copy->result = result;
    if (const_cast<UAlertController*>(this)->getValueByTag(kMessageTag) && text)
        copy->getValue("message");
    return copy;
}

const char* UAlertController::getBuiltInTemplate() {
    return kAlertBoxText;
}

UIWizard* UAlertController::chooseBuilder() {
    if (UIWizard* standard = UIWizard::peekDefault())
        if (UIDescription* description = standard->peekDescription())
            if (description->findTemplate("AlertBox"))
                return standard;
    static PrivateBuilder builtIn;
    return builtIn.get();
}

bool UAlertController::canBeShownWhole() {
    // The scheme the builder makes the box's controls with.
    return UScheme::getCurrent(UScheme::mainScheme) != nullptr;
}

int32 UAlertController::run() {
    // Built without its scheme, the box would have no button: nothing
    // could close it.
    if (!canBeShownWhole()) {
        if (text) {
            String line(text);
            line.narrow(65001);
            std::fprintf(stderr, "%s\n", line.chars8() ? line.chars8() : "");
        }
        result = 0;
        return result;
    }
    struct WaitCursor {
        UDesktop* desktop = nullptr;
        WaitCursor() {
            if (!UController::isMainThread())
                return;
            UDesktop* shown = UDesktop::peekInstance();
            if (shown && shown->hasWaitCursor()) {
                desktop = shown;
                desktop->setWaitCursor(false);
            }
        }
        ~WaitCursor() {
            if (desktop)
                desktop->setWaitCursor(true);
        }
    } waitCursor;
    // The runner's answer is left aside: the pressed button is the result.
    // Titled with the program's name, by which the window manager shows it.
    String title;
    if (UApplication* application = getApplication())
        title = application->getTitle();
    title.widen(0);
    UStandardDialog::runTemplate("AlertBox", this, 0, title.isEmpty() ? nullptr : title.chars16(),
                                 chooseBuilder(), nullptr, nullptr);
    return result;
}

void UAlertController::objectUpdated(CmObject* changed, int32 message) {
    (void)message;
    if (!changed || !changed->isOfClass(UValue::kClassName, true))
        return;
    auto* value = static_cast<UValue*>(changed);
    int32 tag = value->getTag();
    if (tag >= kButton1Tag && tag <= kButton3Tag) {
        if (value->getValue() <= 0)
            return;
        result = tag - 100;
        if (UDesktop* desktop = UDesktop::peekInstance())
            if (UWindow* window = desktop->findWindowByController(this))
                if (window->isOfClass(UModalDialog::kClassName, true))
                    window->postClose();
    } else if (tag == kNotAgainTag) {
        if (notAgain)
            *notAgain = value->getValue() > 0;
    }
}

UValue* UAlertController::getValue(const char* name) {
    if (UValue* found = UValueContainer::getValue(name))
        return found;
    if (!name || std::strcmp(name, "message") != 0 || !text)
        return nullptr;
    UValue* message = addStringValue(this, kMessageTag, "message");
    if (message)
        message->setText(text, false);
    return message;
}

bool UAlertController::testCondition(const ConstString& condition) {
    const char* name = condition.chars8();
    if (!name)
        return false;
    auto is = [name](const char* other) { return std::strcmp(name, other) == 0; };
    if (is("hasOwnButtons"))
        return true;
    if (is("hasButton2"))
        return getValueByTag(kButton2Tag) != nullptr;
    if (is("hasButton3"))
        return getValueByTag(kButton3Tag) != nullptr;
    if (is("hasNotAgainOption"))
        return getValueByTag(kNotAgainTag) != nullptr;
    if (is("hasMessageView"))
        return messageView != nullptr;
    if (is("isWarning"))
        return kind == kWarning;
    if (is("isQuestion"))
        return kind == kQuestion;
    if (is("isInformation"))
        return kind == kInformation;
    return false;
}

UView* UAlertController::createView(FTagNode* element) {
    if (!element)
        return nullptr;
    if (nameIs(element->name, "message")) {
        if (messageView) {
            messageView->addReference();
            return messageView;
        }
        URect rect;
        if (element->getTagId() >= FTagNode::kView)
            if (URect* r = static_cast<FViewNode*>(element)->getRect()) {
                rect = *r;
                r->dropReference();
            }
        // Wrapped to fit the screen; a long path breaks at its separators.
        const int32 wrapWidth = messageWrapWidth();
        auto* view = new UTextView(rect, u"", 0x4001, nullptr, wrapWidth);
        UFont font;
        if (element->getEnclosingFont(font))
            view->setFont(font);
        view->setTitle(breakLongWords(text, view->getFont(), wrapWidth).chars16());
        view->sizeToFit();
        ownMessage = view;
        return view;
    }
    if (nameIs(element->name, "icon")) {
        UBitmap* bitmap = makeIconBitmap(kind);
        if (!bitmap)
            return nullptr;
        URect rect(0, 0, 64, 64);
        if (element->getTagId() >= FTagNode::kView)
            if (URect* r = static_cast<FViewNode*>(element)->getRect()) {
                rect.offset(r->left + (r->getWidth() - 64) / 2, r->top + (r->getHeight() - 64) / 2);
                r->dropReference();
            }
        auto* image = new UImage(rect, bitmap);
        bitmap->dropReference();
        return image;
    }
    return nullptr;
}

UView* UAlertController::viewCreated(UView* view, FTagNode* element) {
    // The builder makes a 'textview' element itself, with the element's
    // wrap width (none in the built-in template): the message is shown in
    // the box's own text view instead, and the builder's is released.
    if (view && view != ownMessage && !messageView && element &&
        view->isOfClass(UTextView::kClassName, true) && nameIs(element->name, "message"))
        if (UView* own = createView(element)) {
            view->dropReference();
            return own;
        }
    if (!view || !view->isOfClass(UControl::kClassName, true))
        return view;
    UValue* value = static_cast<UControl*>(view)->getValue();
    if (!value || value->getTarget() != this)
        return view;
    switch (value->getTag()) {
        case kButton1Tag:
            view->setTitle(button1);
            break;
        case kButton2Tag:
            view->setTitle(button2);
            break;
        case kButton3Tag:
            view->setTitle(button3);
            break;
        case kNotAgainTag: {
            const char16* title = view->getTitle();
            if (title && *title)
                break;
            if (kind == kWarning)
                view->setTitle(TranslatedString::get(notAgainWarning));
            else if (kind == kQuestion)
                view->setTitle(TranslatedString::get(notAgainQuestion));
            else if (kind == kInformation)
                view->setTitle(TranslatedString::get(notAgainInformation));
            break;
        }
        default:
            break;
    }
    return view;
}

// --- Entry points ------------------------------------------------------------------------

int32 showAlertWithView(UView* view, int32 kind, const char16* button1, const char16* button2,
                        const char16* button3, bool* notAgain) {
    auto* controller =
        new UAlertController(kind, nullptr, view, button1, button2, button3, notAgain);
    int32 result = controller->run();
    controller->dropReference();
    return result;
}

UAlertImp& UAlertImp::instance() {
    static UAlertImp alert;
    return alert;
}

int32 UAlertImp::getInterface(const FUID& iid, void** obj) {
    if (iid == FUnknown::iid || iid == IAlert::iid) {
        *obj = static_cast<IAlert*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

int32 UAlertImp::askQuestion(const char16* text, const char16* button1, const char16* button2,
                             const char16* button3, bool* notAgain) {
    return showAlert(text, UAlertController::kQuestion, button1, button2, button3, notAgain);
}

int32 UAlertImp::showWarning(const char16* text, const char16* button1, const char16* button2,
                             const char16* button3) {
    return showAlert(text, UAlertController::kWarning, button1, button2, button3, nullptr);
}

}  // namespace Kestrovan
