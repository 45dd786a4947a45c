/*
 * Moves text between a multi-line native editor and a bound value, and decides for each key
 * whether a program command, the value's target or the native editor gets it. The native control
 * is looked up afresh at every use, and a transfer to it does nothing while there is none, so
 * font, background and search state are kept in the view and attached() hands over font,
 * background and text again. With a buffer behind the value, the text and the caret travel through
 * that buffer; other values go through their string conversion. A buffer points back to one view,
 * and the constructors, setBuffer and the destructor keep that link current.
 */
#include "gui/controls/utexteditorview.h"

#include <vector>

#include "base/fbuffer.h"
#include "components/fmessage.h"
#include "containers/cmarray.h"
#include "containers/translatedstring.h"
#include "edit/commands/gcommand.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/commands/gkeycommand.h"
#include "gui/controls/iplatformtexteditorcontrol.h"
#include "gui/core/uelementmakers.h"
#include "gui/graphics/ufonttable.h"
#include "gui/values/utexteditorvalue.h"
#include "gui/views/uscheme.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

TranslatedString kNotFound{u"Text not found.", {}};

// The program-wide commands whose keys the editor takes; released at exit.
struct PassThroughCommands {
    // Each entry still has the reference it was created with, and this drop is its counterpart.
    ~PassThroughCommands() {
        for (GCommand* command : commands) command->dropReference();
    }
    std::vector<GCommand*> commands;
};

// The list is built on the first call, so a command can be added even while other static objects
// are still being initialised.
PassThroughCommands& passThrough() {
    static PassThroughCommands list;
    return list;
}

// The value the constructors make, with the reference the view drops once
// the control holds its own.
UValue* valueOver(UTextEditorBuffer* buffer) {
    // The encoding is settled before the value wraps the buffer, because isWide() later decides
    // how the bytes are read.
    if (buffer)
        buffer->detectEncoding();
    return new UTextEditorValue(buffer);
}

int32 normalized(const UKeyCode& key) {
    return GKeyCommand::normalizedValue(key);
}

}  // namespace

UTextEditorView::UTextEditorView(const URect& frame, UValue* value, int32 style)
    : UPlatformControl(frame, nullptr, value ? value : valueOver(nullptr), style) {
    // A value made here carries its creation reference, which is dropped once the base class holds
    // its own. A value passed in is left alone, since that reference belongs to the caller.
    initEditor();
    if (!value)
        getValue()->dropReference();
}

UTextEditorView::UTextEditorView(const URect& frame, UTextEditorBuffer* buffer, int32 style)
    : UPlatformControl(frame, nullptr, valueOver(buffer), style) {
    initEditor();
    // The value is made here in every case, so the drop needs no condition, unlike in the
    // constructor that can be given one.
    getValue()->dropReference();
}

UTextEditorView::UTextEditorView(const URect& frame, int32 style)
    : UPlatformControl(frame, nullptr, valueOver(nullptr), style) {
    initEditor();
    getValue()->dropReference();
}

// Copies the look and the search state but does not run initEditor, so the buffer's link to its
// view is not moved to the copy here.
UTextEditorView::UTextEditorView(const UTextEditorView& source, ControlCopyTag tag)
    : UPlatformControl(source, tag),
      searchText(source.searchText),
      searchFlags(source.searchFlags),
      font(source.font),
      background(source.background) {}

// Another view over the same buffer may have taken the link in the meantime, so it is cleared only
// while it still points here.
UTextEditorView::~UTextEditorView() {
    UTextEditorBuffer* buffer = getBuffer();
    if (buffer && buffer->getView() == this)
        buffer->setView(nullptr);
}

// Sets the defaults that attached() later passes to the native editor. Without a font table the
// font just gets size 12, and without a scheme a fixed colour is used. Linking the buffer replaces
// an earlier link, so the view built last over a buffer is the one it refers to.
void UTextEditorView::initEditor() {
    UFontTable* table = UFontTable::instance();
    if (UFontDesc* standard = table ? table->getDefaultFont() : nullptr)
        font = UFont(*standard, 12);
    else
        font.setSize(12);
    UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme);
    background = scheme ? scheme->getColor(28) : UColor(uint32(0xFFFFFF));
    if (UTextEditorBuffer* buffer = getBuffer())
        buffer->setView(this);
    setWantsFocus(true);
}

// The class test is what makes the cast valid. For a null value or one of another class the result
// is null, and the transfers then use the value's string conversion.
UTextEditorValue* UTextEditorView::editorValue() const {
    UValue* bound = getValue();
    return bound && bound->isOfClass("UTextEditorValue", true)
               ? static_cast<UTextEditorValue*>(bound)
               : nullptr;
}

UTextEditorBuffer* UTextEditorView::getBuffer() const {
    UTextEditorValue* bound = editorValue();
    return bound ? bound->getBuffer() : nullptr;
}

// The interface query adds a reference that is given back at once, so the caller borrows the
// pointer. Fetch it again for each use rather than storing it, as it lives no longer than the
// native control.
IPlatformTextEditorControl* UTextEditorView::getTextEditor() const {
    if (!native)
        return nullptr;
    IPlatformTextEditorControl* editor = nullptr;
    if (native->getInterface(IPlatformTextEditorControl::iid, reinterpret_cast<void**>(&editor)) !=
            kResultOk ||
        !editor)
        return nullptr;
    editor->dropReference();  // the native control holds it
    return editor;
}

// --- Text transfer -------------------------------------------------------------------

void UTextEditorView::setNativeText(const void* text, bool wide) {
    if (IPlatformTextEditorControl* editor = getTextEditor())
        editor->setText(text, wide);
}

// Wide text is counted in 16-bit units: 10 bytes make 5 characters, and of 11 bytes the last is
// dropped. The empty literals make sure that the editor gets a valid pointer when the string hands
// out none.
void UTextEditorView::setNativeText(const void* text, uint32 byteCount, bool wide) {
    // The native editor takes terminated text; up to the first terminator.
    const String terminated =
        wide ? String(static_cast<const char16*>(text), int32(byteCount / 2), true)
             : String(static_cast<const char*>(text), int32(byteCount), true);
    if (wide) {
        const char16* chars = terminated.chars16();
        setNativeText(chars ? chars : u"", true);
    } else {
        const char* chars = terminated.chars8();
        setNativeText(chars ? chars : "", false);
    }
}

void UTextEditorView::storeTextToBuffer(UTextEditorBuffer& buffer) {
    IPlatformTextEditorControl* editor = getTextEditor();
    if (!editor)
        return;
    // The fill size is reset after the check for an editor, so without one the buffer keeps its
    // old text. With one, the new text replaces the old instead of following it.
    buffer.setUsedSize(0);
    editor->getText(buffer, buffer.isWide());
    // The buffer holds the text alone: the terminator of 16-bit text stays
    // out of its fill size.
    uint32 used = buffer.getUsedSize();
    // Takes off one 16-bit zero: "ab" stored with its terminator fills 6 bytes and ends up as 4.
    // Both bytes must be zero, since one zero byte is a normal half of many 16-bit characters.
    if (buffer.isWide() && used >= 2 && buffer.getData()[used - 1] == 0 &&
        buffer.getData()[used - 2] == 0)
        buffer.setUsedSize(used - 2);
}

void UTextEditorView::updateFromValue() {
    UValue* bound = getValue();
    if (UTextEditorBuffer* buffer = getBuffer()) {
        // Detection comes first because the width passed on with the bytes depends on it. The
        // caret is set last, as its position refers to the text just loaded.
        buffer->detectEncoding();
        setNativeText(buffer->getData() ? buffer->getData() : reinterpret_cast<const uint8*>(""),
                      buffer->getUsedSize(), buffer->isWide());
        setCursor(buffer->getCursor());
        return;
    }
    if (!bound) {
        setNativeText("", false);
        return;
    }
    String text;
    bound->toString(text);
    if (text.isWideText()) {
        const char16* chars = text.chars16();
        setNativeText(chars ? chars : u"", true);
    } else {
        const char* chars = text.chars8();
        setNativeText(chars ? chars : "", false);
    }
}

// For a buffer, text and caret are both stored before performed() is called. If that call leads
// back to updateFromValue, the view reloads what was just typed and the caret stays where it was.
void UTextEditorView::updateValue() {
    UValue* bound = getValue();
    if (UTextEditorBuffer* buffer = getBuffer()) {
        storeTextToBuffer(*buffer);
        buffer->setCursor(getCursor());
        bound->performed();
        return;
    }
    IPlatformTextEditorControl* editor = getTextEditor();
    if (!bound || !editor)
        return;
    Buffer text;
    editor->getText(text, true);
    // fromString gets no length, so the 16-bit text needs a terminator of its own.
    text.appendChar16(0);
    bound->fromString(reinterpret_cast<const char16*>(text.getData()));
}

bool UTextEditorView::setBuffer(UTextEditorBuffer* buffer, bool updateFirst) {
    UTextEditorValue* bound = editorValue();
    if (!bound)
        return false;
    // Must come before the swap, or the typed text would land in the new buffer instead of the old
    // one.
    if (updateFirst)
        updateValue();
    UTextEditorBuffer* old = bound->getBuffer();
    // A null buffer or the one already bound skips the swap; the call then just renews the link
    // and shows the text again. On a real swap the old buffer is unlinked only if it still points
    // to this view.
    if (buffer && buffer != old) {
        if (old->getView() == this)
            old->setView(nullptr);
        bound->setBuffer(buffer);
    }
    bound->getBuffer()->setView(this);
    updateFromValue();
    return true;
}

// --- The native editor ---------------------------------------------------------------

void UTextEditorView::setCursor(int32 position) {
    if (IPlatformTextEditorControl* editor = getTextEditor())
        editor->setCaret(position);
}

int32 UTextEditorView::getCursor() {
    IPlatformTextEditorControl* editor = getTextEditor();
    return editor ? editor->getCaret() : 0;
}

// Without a native editor the result is false and start and end stay untouched, so check the
// result before using them.
bool UTextEditorView::getSelection(int32& start, int32& end) {
    IPlatformTextEditorControl* editor = getTextEditor();
    return editor && editor->getSelection(start, end);
}

void UTextEditorView::setSelection(int32 start, int32 end) {
    if (IPlatformTextEditorControl* editor = getTextEditor())
        editor->setSelection(start, end);
}

int32 UTextEditorView::getTextLength() {
    IPlatformTextEditorControl* editor = getTextEditor();
    return editor ? editor->getTextLength() : 0;
}

bool UTextEditorView::getSelectedText(Buffer& out) {
    IPlatformTextEditorControl* editor = getTextEditor();
    return editor && editor->getSelectedText(out);
}

void UTextEditorView::setFont(const UFont& newFont) {
    font = newFont;
    if (IPlatformTextEditorControl* editor = getTextEditor())
        editor->setFont(font);
}

// Takes over just the RGB part of the colour. The stored copy serves attached() when there is no
// native editor yet.
void UTextEditorView::setBackgroundColor(const UColor& color) {
    background.setRGB(color.getRGB());
    if (IPlatformTextEditorControl* editor = getTextEditor())
        editor->setBackgroundColor(background);
}

void UTextEditorView::showLine(int32 line) {
    if (IPlatformTextEditorControl* editor = getTextEditor())
        editor->scrollToLine(line);
}

void UTextEditorView::revealCursor() {
    if (IPlatformTextEditorControl* editor = getTextEditor())
        showLine(editor->getLineOfPosition(editor->getCaret()));
}

// --- Search --------------------------------------------------------------------------

void UTextEditorView::find(const char16* text, int32 flags) {
    setSearchText(text);
    searchFlags = flags;
    findNext();
}

// An empty search text or a missing editor gives false without an alert; the alert is for a search
// that ran without a match. The text is widened in a copy, so that the editor gets 16-bit
// characters and searchText stays as it was set.
bool UTextEditorView::findNext() {
    IPlatformTextEditorControl* editor = getTextEditor();
    if (searchText.isEmpty() || !editor)
        return false;
    String wide(searchText);
    wide.widen(0);
    if (editor->find(wide.chars16(), searchFlags, -1))
        return true;
    showAlert(TranslatedString::get(kNotFound), 0);
    return false;
}

// The list keeps the creation reference. Keys are not looked up here but at each key press, so
// later changes to the key bindings take effect.
void UTextEditorView::addPassThroughCommand(const char* category, const char* name) {
    passThrough().commands.push_back(
        new GCommand(category, name, static_cast<const char16*>(nullptr)));
}

// --- UView and UControl --------------------------------------------------------------

void UTextEditorView::objectUpdated(CmObject* changed, int32 message) {
    // Reacts to the bound value's change signal alone; other senders and messages are dropped
    // without asking the base class.
    if (changed && changed == getValue() && message == UValue::kChanged)
        updateFromValue();
}

CmObject* UTextEditorView::clone() const {
    return new UTextEditorView(*this, ControlCopyTag{});
}

bool UTextEditorView::onKeyDown(const UKeyCode& key) {
    GCommandManager* commands = GCommandManager::instance();
    const int32 pressed = normalized(key);
    CmArray bindings(0, 10);
    // Finds the first collected binding with the pressed key. Both sides are compared in
    // normalized form, and bindings is captured by reference, so the same test serves both rounds
    // below.
    auto taken = [&] {
        for (int32 i = 0; i < bindings.getCount(); i++) {
            auto* binding = static_cast<GKeyCommand*>(bindings.at(i));
            if (binding->getNormalizedKey() == pressed)
                return binding;
        }
        return static_cast<GKeyCommand*>(nullptr);
    };
    if (commands) {
        commands->collectKeys("Edit", "Find", bindings);
        commands->collectKeys("Edit", "Find Next", bindings);
        commands->collectKeys("File", "Save", bindings);
        for (GCommand* command : passThrough().commands)
            commands->collectKeys(command->getCategory().chars8(), command->getName().chars8(),
                                  bindings);
        // A key of this first round is consumed before the typing message goes out, so a shortcut
        // such as Save does not count as typing. The command manager must also find a command for
        // the key, otherwise it is handled further like any other.
        if (taken() && commands->findKeyCommand(key))
            return true;
        // Without this, a first-round key that found no command would match again below and its
        // name would go to the native editor as an edit command.
        bindings.removeAll();
    }
    UValue* bound = getValue();
    // Sent before the edit commands are matched, so the target also hears of keys such as those
    // for Copy or Undo.
    if ((style & kTypingMessages) && bound && bound->getTarget()) {
        FMessage typing("TextEditTyping");
        typing.setObject("View", this, FMessage::kBorrow);
        bound->getTarget()->handleMessage(typing);
    }
    IPlatformTextEditorControl* editor = getTextEditor();
    if (!commands || !editor)
        return false;
    for (const char* name : {"Undo", "Redo", "Copy", "Paste", "Cut", "Select All", "Select None"})
        commands->collectKeys("Edit", name, bindings);
    // The native editor gets the command's name and its answer decides whether the key counts as
    // handled. A key that matches nothing returns false.
    if (GKeyCommand* binding = taken())
        return editor->doCommand(binding->getName().chars8());
    return false;
}

void UTextEditorView::onLooseFocus() {
    if (style & kSyncOnFocus)
        updateValue();
    UPlatformControl::onLooseFocus();
}

void UTextEditorView::removed(UView* parent) {
    // The text is fetched before the base class handles the removal, because it can be read only
    // while the native control exists.
    if (style & kSyncOnDetach)
        updateValue();
    UPlatformControl::removed(parent);
}

void UTextEditorView::attached(UView* parent) {
    // The base class goes first, since the editor is looked up through the native control. Font
    // and colour set earlier, or copied by clone(), reach the editor here.
    UPlatformControl::attached(parent);
    IPlatformTextEditorControl* editor = getTextEditor();
    if (!editor)
        return;
    editor->setFont(font);
    editor->setBackgroundColor(background);
    updateFromValue();
}

bool UTextEditorView::getValueText(const Point& where, bool editableOnly, UValue*& out,
                                   String& text) {
    if (editableOnly && !isUserEditable())
        return false;
    // The text is the title, or the tooltip when there is no title. The value may be null even
    // when the result is true.
    out = getValue();
    text = String(getTitle());
    if (text.isEmpty())
        getTooltip(where, text);
    return true;
}

}  // namespace Kestrovan

namespace Kestrovan {

namespace {

// The view builder's 'texteditor' element.
const bool registered = [] {
    // Runs during static initialisation and installs the maker function. A null background or font
    // leaves the view's own defaults in place.
    UElementMakers::textEditorView = [](const URect& rect, UValue* value, int32 style,
                                        const UColor* background, const UFont* font) -> UView* {
        auto* view = new UTextEditorView(rect, value, style);
        if (background)
            view->setBackgroundColor(*background);
        if (font)
            view->setFont(*font);
        return view;
    };
    return true;
}();

}  // namespace

}  // namespace Kestrovan
