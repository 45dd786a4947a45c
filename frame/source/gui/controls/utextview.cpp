/*
 * Draws a text, the view's title, formatted and clipped to style bits, and can mirror a bound
 * value. Changes of the value arrive in objectUpdated, go on to setTitle and end in a redraw. The
 * automatic sizing in sizeToFit and onSizeChanged computes a size and hands it to requestFrame,
 * which leaves the decision to the parent if there is one. The interactive part, copying and
 * editing, goes through the function pointers in UTextViewServices, which may be null. While
 * bound, the view holds both a reference to the value and a dependency on it.
 */
#include "gui/controls/utextview.h"

#include "components/fmessage.h"
#include "containers/translatedstring.h"
#include "gui/graphics/uformatstring.h"
#include "gui/menus/umenu.h"
#include "gui/values/uvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

TranslatedString kCopyTitle{u"Copy", {}};
TranslatedString kEditTitle{u"Edit", {}};

constexpr int32 kLabelFont = 1;
constexpr int32 kCopyTag = 1;

// Falls back from the view's own scheme to the current main scheme and then to a fixed font, so a
// text view can be built with no scheme at all.
UFont labelFont(UView* view) {
    UScheme* scheme = view->getScheme();
    if (!scheme)
        scheme = UScheme::getCurrent(UScheme::mainScheme);
    return scheme ? scheme->getFont(kLabelFont) : UFont(0, 11);
}

}  // namespace

UTextView::UTextView(const URect& frame, const char16* title, int32 style, UValue* value,
                     int32 wrapWidth)
    : UView(frame, nullptr),
      style(style),
      value(value),
      minWidth(frame.getWidth()),
      minHeight(frame.getHeight()),
      wrapWidth(wrapWidth) {
    // Calls the base version directly, since this class's setTitle would also redraw. If a value
    // is given, its text replaces this title below.
    UView::setTitle(title);
    font = labelFont(this);
    if (value) {
        value->addReference();
        value->attachDependent(this);
        String text;
        value->toString(text);
        UView::setTitle(text.chars16());
    }
    // Comes last because it measures the final title in the final font. With a 100 x 20 frame and
    // a text of 60 x 34, the requested size is 100 x 34.
    if (style & kAutoSize)
        sizeToFit();
}

UTextView::UTextView(const UTextView& source, CopyTag)
    : UView(source, CopyTag()),
      editorRect(source.editorRect),
      font(source.font),
      style(source.style),
      editTarget(source.editTarget),
      value(source.value),
      minWidth(source.minWidth),
      minHeight(source.minHeight),
      wrapWidth(source.wrapWidth) {
    flags = source.flags;
    bounds = source.bounds;
    frame = source.frame;
    title = source.title;
    tooltip = source.tooltip;
    // The clone shares the value but needs its own reference and dependency, because each view's
    // destructor gives back one of both.
    if (value) {
        value->addReference();
        value->attachDependent(this);
    }
}

UTextView::~UTextView() {
    // The value is null here if it was never given or has reported its destruction. Detaching
    // comes first, as dropping the reference may delete the value.
    if (value) {
        value->detachDependent(this);
        value->dropReference();
        value = nullptr;
    }
}

CmObject* UTextView::clone() const {
    return new UTextView(*this, CopyTag());
}

void UTextView::objectUpdated(CmObject* changed, int32 message) {
    if (value && changed == value) {
        if (message == UValue::kChanged) {
            String text;
            value->toString(text);
            setTitle(text.chars16());
        } else if (message == UValue::kDestroyed) {
            // The value is going away without us: forget it.
            value = nullptr;
        }
        return;
    }
    UView::objectUpdated(changed, message);
}

void UTextView::setTitle(const char16* text) {
    // A null text compares as an empty one. Equal text stops here, so repeated updates with the
    // same text cause no redraw.
    if (title.compareFrom(0, ConstString(text ? text : u"")) == 0)
        return;
    UView::setTitle(text);
    redraw();
}

void UTextView::setFont(const UFont& newFont) {
    font = newFont;
    if (style & kAutoSize)
        sizeToFit();
}

void UTextView::drawContent(const URect&) {
    UDrawPort port(this);
    port.setFont(font);
    const URect rect(0, 0, getWidth(), getHeight());
    if (style & kTruncate) {
        // Shortens a local copy, so the title stays whole for copying, editing and measuring.
        String shortened(getTitle());
        UFormatString::truncateToWidth(port, shortened, rect, 0);
        UFormatString::drawFormatted(port, shortened.chars16(), rect, font, style & kFormatMask);
    } else {
        UFormatString::drawFormatted(port, getTitle(), rect, font, style & kFormatMask);
    }
}

void UTextView::requestFrame(const URect& newFrame) {
    // An unchanged frame ends the exchange here, which keeps sizing from asking the parent again
    // for what it already has.
    if (newFrame == static_cast<const Rect&>(frame))
        return;
    if (UView* container = getParent())
        container->onChildSizeRequest(this, newFrame, isOpen());
    else
        setFrame(newFrame, false);
}

void UTextView::sizeToFit(int32, int32) {
    UPoint size;
    UFormatString::getTextSize(getTitle(), font, size);
    int32 w = size.h;
    int32 h = size.v;
    // A wrap width of zero or less means no wrapping. With a wrap width of 200, a text 500 wide
    // that breaks into three lines of height 14 becomes 42 high and as wide as the wrapped text.
    if (wrapWidth > 0 && wrapWidth < w) {
        UFormatString wrapped(getTitle(), URect(0, 0, wrapWidth, 10), font);
        w = wrapped.getTextWidth();
        h = wrapped.getLineCount() * wrapped.getLineHeight();
    }
    if (w < minWidth)
        w = minWidth;
    if (h < minHeight)
        h = minHeight;
    requestFrame(URect(frame.left, frame.top, frame.left + w, frame.top + h));
}

void UTextView::onSizeChanged(const URect& oldBounds) {
    UView::onSizeChanged(oldBounds);
    const bool widthChanged = oldBounds.getWidth() != getWidth();
    if (!(style & kAutoSize)) {
        // Line breaks depend on the width, so a new width needs a redraw, while a change of height
        // alone does not.
        if (widthChanged && getTitle()[0])
            redraw();
        return;
    }
    if (!widthChanged)
        return;
    // The width is taken as given and just the height follows the text. The frame requested here
    // keeps the width, so the size change it causes returns at the check above instead of
    // recursing.
    int32 h = UFormatString::getTextHeight(getTitle(), getWidth(), font);
    if (h < minHeight)
        h = minHeight;
    requestFrame(URect(frame.left, frame.top, frame.right, frame.top + h));
}

int32 UTextView::handleMessage(FMessage& message) {
    if (!(style & kInteractive))
        return 0;
    if (message.isMessage("ContextMenu")) {
        CmObject* object = message.getObject("Menu");
        if (object && object->isOfClass("UMenu", true)) {
            // The item targets this view with kCopyTag, the tag that the "MenuSelect" branch below
            // tests for.
            static_cast<UMenu*>(object)->addCommandItem(TranslatedString::get(kCopyTitle), kCopyTag,
                                                        this);
            return 2;
        }
        return 0;
    }
    if (message.isMessage("MenuSelect") && message.getInt("Tag") == kCopyTag) {
        if (UTextViewServices::copyText)
            UTextViewServices::copyText(getTitle());
        return 1;
    }
    return 0;
}

bool UTextView::onMouseDown(const Point& where) {
    if (!(style & kInteractive))
        return UView::onMouseDown(where);
    // With no editor registered the click still counts as handled.
    if (!UTextViewServices::editText)
        return true;
    URect rect = editorRect;
    if (rect.isEmpty())
        rect = getLocalRect();
    String text(getTitle());
    // Keep ourselves while the modal editor runs.
    addReference();
    // The editor works on the local text, so ending it without OK leaves the title as it was and
    // sends no message.
    if (UTextViewServices::editText(this, rect, TranslatedString::get(kEditTitle), font, text)) {
        setTitle(text.chars16());
        if (editTarget) {
            FMessage edited("Text Edit");
            edited.setObject("TextView", this, 0);
            editTarget->handleMessage(edited);
        }
    }
    // This may be the last reference, so no member is touched after it.
    dropReference();
    return true;
}

}  // namespace Kestrovan
