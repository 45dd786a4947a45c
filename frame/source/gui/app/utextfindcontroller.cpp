/*
 * Drives a find dialog for the text buffer it references. The constructor fills a set of tagged
 * values from a defaults group and from the editor's selection, and open() builds a window whose
 * controls work on those values. A changed value comes back through objectUpdated(), which starts
 * a search or closes the dialog by tag. Searches run in whatever editor view the buffer has at
 * that moment and reorder only the history value. The defaults group gets the history and both
 * options in close(), so a window that goes away without it saves neither.
 */
#include "gui/app/utextfindcontroller.h"

#include "base/fbuffer.h"
#include "components/fmessage.h"
#include "containers/cmlinkedlist.h"
#include "containers/cmstring.h"
#include "gui/app/ubaseview.h"
#include "gui/controls/utexteditorview.h"
#include "gui/controls/uviewfromvaluefilter.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/utexteditorbuffer.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "storage/fdefaults.h"

namespace Kestrovan {

namespace {

// The control names, and the menu name "history", must match the names the constructor registers
// its values under; renaming one side alone breaks the binding.
const char kFindTextDialog[] =
    R"(<template name="FindTextDialog" title="Find" style="panelstyle|rememberpos" size="50,50,320,90">)"
    R"(<font name="label">)"
    R"(<control class="combobox" name="findText" menu="history" size="10,10,200,20" )"
    R"(style="border|always-notify|no-navigation" textalign="left"/>)"
    R"(<checkbox name="matchCase" title="Match case" size="10,40,10,20" attach="left"/>)"
    R"(<checkbox name="matchWholeWord" title="Match whole word" size="10,60,10,20" attach="left"/>)"
    R"(<button name="findNext" title="Find Next" size="230,10,80,scheme.buttonheight" attach="left"/>)"
    R"(<button name="close" title="Close" size="230,findNext.bottom+5,80,scheme.buttonheight" )"
    R"(attach="left"/>)"
    R"(</font></template>)";

// A null value gives an empty text, which search() treats as nothing to find. The result is
// widened because its callers read it through chars16().
String textOf(UValue* value) {
    String text;
    if (value)
        value->toString(text);
    text.widen(0);
    return text;
}

}  // namespace

UTextFindConroller::UTextFindConroller(UTextEditorBuffer* buffer, const char* groupName)
    : buffer(buffer), name(groupName ? groupName : "") {
    if (buffer)
        buffer->addReference();
    // group() reads the name member, so it can run only after the initializer list. Without a
    // group the history stays null and both options keep their initial values.
    FDefaults* defaults = group();
    if (defaults) {
        CmObject* stored = defaults->getObject("FindHistory", "CmLinkedList");
        // A stored object of another class, or none, is replaced by a new empty list, which makes
        // the cast safe.
        if (stored && stored->isExactClass("CmLinkedList")) {
            history = static_cast<CmLinkedList*>(stored);
        } else {
            history = new CmLinkedList;
            history->setOwnership(CmContainer::kOwns);
            defaults->setObject("FindHistory", history);
        }
    }
    values.addStringValue(this, kFindTextTag, "findText");
    values.addBoolValue(this, kMatchCaseTag, "matchCase");
    values.addBoolValue(this, kMatchWholeWordTag, "matchWholeWord");
    values.addBoolValue(this, kFindNextTag, "findNext");
    values.addBoolValue(this, kCloseTag, "close");
    values.addStringListValue(this, kHistoryTag, "history");
    if (defaults) {
        values.getValueByTag(kMatchCaseTag)->setValue(defaults->getIntValue("Match Case") != 0);
        values.getValueByTag(kMatchWholeWordTag)
            ->setValue(defaults->getIntValue("Match Whole Word") != 0);
    }
    auto* shown = static_cast<UStringListValue*>(values.getValueByTag(kHistoryTag));
    // The limit counts the strings shown, not the entries visited, so skipped entries use up no
    // place: with 40 entries, two of the first 33 not strings, the other 31 are shown.
    for (int32 i = 0; history && i < history->getCount() && shown->getCount() < kShownHistory;
         i++) {
        CmObject* entry = history->at(i);
        if (!entry || !entry->isOfClass("CmString", true))
            continue;
        // Widening is done on a local text, so the stored entry keeps its own form.
        String text(*static_cast<CmString*>(entry));
        text.widen(0);
        shown->addString(text.chars16());
    }

    // The find text: a short selection in the editor, else the latest search.
    auto* findText = static_cast<UStringValue*>(values.getValueByTag(kFindTextTag));
    bool prefilled = false;
    if (UTextEditorView* view = getEditorView()) {
        Buffer selected;
        // The size is in bytes and leaves out the terminator added below: 24 characters take 48
        // bytes and are accepted, 25 take 50 and are not.
        if (view->getSelectedText(selected) && selected.getUsedSize() > 0 &&
            selected.getUsedSize() <= kMaxPrefillBytes) {
            selected.appendChar16(0);
            findText->setString(reinterpret_cast<const char16*>(selected.getData()));
            prefilled = true;
        }
    }
    if (!prefilled && shown->getCount() > 0)
        findText->setString(shown->getString(0));
}

// The copy takes its own reference to the buffer and clones each value with the same tag and name
// but itself as target, so changes in one dialog do not reach the other. The history list is
// shared, not copied.
UTextFindConroller::UTextFindConroller(const UTextFindConroller& other)
    : FController(), buffer(other.buffer), name(other.name), history(other.history) {
    if (buffer)
        buffer->addReference();
    for (int32 i = 0; i < other.values.getValueCount(); i++) {
        UValue* value = other.values.getValueAt(i);
        UValue* copy = value->clone();
        values.addValue(copy, this, value->getTag(),
                        const_cast<UValueContainer&>(other.values).getNameOf(value));
    }
}

UTextFindConroller::~UTextFindConroller() {
    // The values must not tell a controller that is going away.
    for (int32 i = 0; i < values.getValueCount(); i++)
        values.getValueAt(i)->setTarget(nullptr, values.getValueAt(i)->getTag(), false);
    // Balances the reference taken by either constructor.
    if (buffer)
        buffer->dropReference();
}

FController* UTextFindConroller::clone() const {
    return new UTextFindConroller(*this);
}

const char* UTextFindConroller::getTemplateText() {
    return kFindTextDialog;
}

// Null without a defaults pool or with an empty name; callers must check, and then nothing is
// loaded or saved.
FDefaults* UTextFindConroller::group() const {
    FDefaultPool* pool = FDefaultPool::instance();
    return pool && !name.isEmpty() ? pool->getGroup(name.chars8(), 0, true) : nullptr;
}

// Looked up on each use rather than kept, so a view that has gone or been replaced is not used. A
// view of another class counts as none.
UTextEditorView* UTextFindConroller::getEditorView() const {
    return buffer ? dynamic_cast<UTextEditorView*>(buffer->getView()) : nullptr;
}

UWindow* UTextFindConroller::open(UWindow* parent, const char* templateName) {
    UIWizard* wizard = UIWizard::getDefault();
    if (!wizard)
        return nullptr;
    // Only the built-in template is added on demand; a name given by the caller must already be
    // known to the wizard.
    if (!templateName) {
        templateName = kTemplateName;
        UIDescription* description = wizard->getDescription();
        if (description && !description->findTemplate(kTemplateName))
            wizard->addTemplateText(getTemplateText());
    }
    UView* view = wizard->createView(templateName, this, nullptr);
    if (!view)
        return nullptr;
    auto* base = dynamic_cast<UBaseView*>(view);
    if (!base) {
        view->dropReference();
        return nullptr;
    }
    base->setName(name.chars8());
    // The window takes the view over.
    UWindow* window = base->openWindow(UBaseView::kPanelKind, false, true, parent);
    // No window took the view over, so the reference from createView() is still ours to drop.
    if (!window)
        view->dropReference();
    return window;
}

int32 UTextFindConroller::handleMessage(FMessage& message) {
    if (message.isMessage("ModelCompare")) {
        CmObject* shown = buffer;
        // With no buffer, a missing model compares equal and answers 1.
        return message.getObject("Model") == shown ? 1 : 0;
    }
    if (message.isMessage("Windowized")) {
        CmObject* object = message.getObject("Window");
        if (object && object->isOfClass("UWindow", true)) {
            auto* window = static_cast<UWindow*>(object);
            UViewFromValueFilter filter(values.getValueByTag(kFindTextTag), false);
            if (UView* field = window->findChild(filter, true)) {
                window->setFocusView(field);
                if (UDesktop* desktop = UDesktop::peekInstance())
                    desktop->updateFocus(window);
            }
        }
        return 1;
    }
    return 0;
}

void UTextFindConroller::objectUpdated(CmObject* changed, int32) {
    if (!changed || !changed->isOfClass("UValue", true))
        return;
    auto* value = static_cast<UValue*>(changed);
    // Tags mean something only within this container, so a value from elsewhere must not reach the
    // switch, where its tag could match by chance.
    if (values.indexOfValue(value) < 0)
        return;
    switch (value->getTag()) {
        case kFindTextTag:
            search(true);
            break;
        case kFindNextTag:
            // Only a change to non-zero acts, so the button's value going back to 0 does not
            // search a second time.
            if (value->getValue() != 0)
                search(false);
            break;
        case kCloseTag:
            if (value->getValue() != 0)
                close();
            break;
        default:
            break;
    }
}

void UTextFindConroller::search(bool fromText) {
    String text = textOf(values.getValueByTag(kFindTextTag));
    UTextEditorView* view = getEditorView();
    if (text.isEmpty() || !view)
        return;
    auto* shown = static_cast<UStringListValue*>(values.getValueByTag(kHistoryTag));
    // Removing the text before inserting it in front keeps the list free of duplicates, latest
    // first: searching "b" in a, b, c gives b, a, c. This happens before the search, so texts that
    // are not found are remembered too.
    int32 known = shown->indexOf(text.chars16());
    if (known >= 0)
        shown->removeAt(known);
    shown->insertString(0, text.chars16());
    int32 flags = 0;
    if (values.getValueByTag(kMatchCaseTag)->getValue())
        flags |= UTextEditorView::kMatchCase;
    if (values.getValueByTag(kMatchWholeWordTag)->getValue())
        flags |= UTextEditorView::kMatchWholeWord;
    // Text and flags must both be set before findNext(), which takes no arguments.
    view->setSearchText(text.chars16());
    view->setSearchFlags(flags);
    const bool found = view->findNext();
    // Focus moves to the Find Next button only after a hit from the text field; after a miss it
    // stays, so the text can be corrected.
    if (!fromText || !found)
        return;
    UDesktop* desktop = UDesktop::peekInstance();
    UWindow* window = desktop ? desktop->findWindowByController(this) : nullptr;
    if (!window)
        return;
    UViewFromValueFilter filter(values.getValueByTag(kFindNextTag), true);
    if (UView* button = window->findChild(filter, true))
        button->takeFocus();
}

void UTextFindConroller::close() {
    UDesktop* desktop = UDesktop::peekInstance();
    UWindow* window = desktop ? desktop->findWindowByController(this) : nullptr;
    if (!window)
        return;
    // The close is posted rather than carried out here, and the code below still reads the values.
    window->postClose();
    FDefaults* defaults = group();
    if (!defaults)
        return;
    // Fetched again, so that the member points to the list the group holds now, not the one found
    // at construction.
    CmObject* stored = defaults->getObject("FindHistory", "CmLinkedList");
    if (stored && stored->isExactClass("CmLinkedList"))
        history = static_cast<CmLinkedList*>(stored);
    else {
        history = new CmLinkedList;
        defaults->setObject("FindHistory", history);
    }
    history->removeAll();
    // The list must own its entries, since the strings added below are referenced nowhere else.
    history->setOwnership(CmContainer::kOwns);
    auto* shown = static_cast<UStringListValue*>(values.getValueByTag(kHistoryTag));
    for (int32 i = 0; i < shown->getCount(); i++) history->add(new CmString(shown->getString(i)));
    defaults->setInt("Match Case", values.getValueByTag(kMatchCaseTag)->getValue() != 0);
    defaults->setInt("Match Whole Word", values.getValueByTag(kMatchWholeWordTag)->getValue() != 0);
}

}  // namespace Kestrovan
