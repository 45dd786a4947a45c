/*
 * Keeps one GUI description and turns its templates into views, dialogs and windows. Added text is
 * parsed with this wizard answering the conditions, so the symbols it needs must be defined
 * beforehand; the result becomes the description or is merged into it. createView finds a template
 * there and passes it to instantiateTemplate, and runModalDialog and openWindow place the view in
 * a window under a temporary scheme override. The default and the current wizard are process-wide
 * pointers, mirrored in UIConditions and cleared when their wizard is destroyed.
 */
#include "gui/descriptions/uiwizard.h"

#include <cstring>

#include "components/fmessage.h"
#include "gui/core/iskindependent.h"
#include "gui/core/uskinbitmaps.h"
#include "gui/core/uskincolors.h"
#include "gui/core/utranslator.h"
#include "gui/descriptions/fframenodes.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiparser.h"
#include "gui/views/uscheme.h"
#include "gui/views/uview.h"
#include "gui/views/uwindow.h"
#include "storage/ffilesystem.h"
#include "storage/fpath.h"

namespace Kestrovan {

namespace {

// Sets the scheme override for a scope and puts the previous one back.
class SchemeOverride {
public:
    // With a null scheme nothing is set and nothing is put back, so an override already in force
    // stays. Nested scopes work because each one remembers the value it found.
    explicit SchemeOverride(UScheme* scheme) : previous(UScheme::overrideScheme), set(scheme) {
        if (set)
            UScheme::overrideScheme = scheme;
    }
    ~SchemeOverride() {
        if (set)
            UScheme::overrideScheme = previous;
    }
    SchemeOverride(const SchemeOverride&) = delete;
    SchemeOverride& operator=(const SchemeOverride&) = delete;

private:
    UScheme* previous;
    UScheme* set;
};

// The default wizard as an FObject pointer, whose address goes to registerSingleton. It has to
// change together with defaultWizard, or the registered cell would point to a deleted object.
FObject* defaultCell = nullptr;

// The skin bitmaps the libraries below reach by name.
const bool skinBitmapsRegistered = [] {
    // A lookup by name does not create the default wizard. It can create an empty description,
    // though, because getDescription makes one when the wizard has none.
    USkinBitmaps::finder = [](const char* name) -> UBitmap* {
        UIWizard* wizard = UIWizard::peekDefault();
        UIDescription* description = wizard ? wizard->getDescription() : nullptr;
        return description ? description->getBitmapResource(name) : nullptr;
    };
    return true;
}();

// The description's scheme colours, which colours made by name ask first.
const bool skinColorsRegistered = [] {
    // Uses the two peek functions, so asking for a colour creates neither a wizard nor a
    // description; without them the answer is false.
    USkinColors::finder = [](const char* name, UColor& out) {
        UIWizard* wizard = UIWizard::peekDefault();
        UIDescription* description = wizard ? wizard->peekDescription() : nullptr;
        return description && description->findSchemeColor(name, out);
    };
    return true;
}();

// The translator's language conditions, defined on the default builder
// when there is one.
const bool conditionDefinerRegistered = [] {
    // Without a default wizard the symbol is dropped; it is not kept for a wizard made later.
    TranslatorGlobals::descriptionConditionDefiner = [](const char* symbol) {
        if (UIWizard* wizard = UIWizard::peekDefault())
            wizard->define(symbol);
    };
    return true;
}();

}  // namespace

// The copy shares the pointer to the name, which neither object owns, so both depend on the string
// of the declaring element staying alive. The value goes into the copy's own variant.
CmObject* UIWizardVariable::clone() const {
    auto* copy = new UIWizardVariable(name);
    copy->value.assign(value);
    return copy;
}

// --- Life ----------------------------------------------------------------------

UIWizard::UIWizard() {
    if (!current)
        setCurrentWizard(this);
}

// Clears each global pointer that still names this wizard, so that condition tests and the
// registered singleton cell never reach a deleted object. The variables left on the stack and the
// description each give up the one reference held here.
UIWizard::~UIWizard() {
    if (current == this)
        setCurrentWizard(nullptr);
    if (defaultWizard == this) {
        defaultWizard = nullptr;
        defaultCell = nullptr;
        UIConditions::defaultEvaluator = nullptr;
    }
    for (UIWizardVariable* variable : variables) variable->dropReference();
    if (description)
        description->dropReference();
}

// The new wizard becomes the current one if there is none, as the constructor sees to it. The
// description is shared through an added reference, while variables are cloned one by one because
// each wizard drops its own. A clone of the default wizard gets a private copy of the process's
// skin list.
CmObject* UIWizard::clone() const {
    auto* copy = new UIWizard;
    copy->description = description;
    if (description)
        description->addReference();
    copy->loadError = loadError;
    copy->loadErrorLine = loadErrorLine;
    copy->definedSymbols = definedSymbols;
    for (UIWizardVariable* variable : variables)
        copy->variables.push_back(static_cast<UIWizardVariable*>(variable->clone()));
    copy->expandBuffer = expandBuffer;
    copy->skinDependents = const_cast<UIWizard*>(this)->skinList();
    return copy;
}

namespace {

// A skin object made before the default view builder makes it.
const bool defaultWizardMakerSet = [] {
    ISkinDependent::makeDefaultWizard = [] { UIWizard::getDefault(); };
    return true;
}();

}  // namespace

// The constructor runs before defaultWizard is set, so the new object may already be the current
// wizard here. The cell and the default evaluator are filled in the same step, and the destructor
// empties them again.
UIWizard* UIWizard::getDefault() {
    if (!defaultWizard) {
        defaultWizard = new UIWizard;
        defaultCell = defaultWizard;
        registerSingleton(&defaultCell);
        UIConditions::defaultEvaluator = defaultWizard;
    }
    return defaultWizard;
}

// Gives up the reference made in getDefault. The pointers are cleared by the destructor, so while
// somebody else holds a reference the default wizard stays in place.
void UIWizard::releaseDefault() {
    if (defaultWizard)
        defaultWizard->dropReference();
}

// Takes no reference. Both pointers have to change together, since conditions are asked through
// currentEvaluator; a caller that switches for a while hands the returned wizard back in
// afterwards.
UIWizard* UIWizard::setCurrentWizard(UIWizard* wizard) {
    UIWizard* previous = current;
    current = wizard;
    UIConditions::currentEvaluator = wizard;
    return previous;
}

// --- Descriptions ----------------------------------------------------------------

void UIWizard::addDescription(const char* text) {
    if (!text)
        return;
    UIParser parser(text, static_cast<int32>(std::strlen(text)));
    if (!parser.parse(static_cast<IConditionEvaluator*>(this)))
        return;
    UIDescription* parsed = parser.takeDescription(true);
    if (!parsed)
        return;
    // The first text is taken over with its reference and its load script runs. Later texts are
    // only merged: their own object is dropped and no load script is run for them.
    if (!description) {
        description = parsed;
        description->runOnLoadScript();
        return;
    }
    description->merge(parsed);
    parsed->dropReference();
}

FTagNode* UIWizard::addTemplateText(const char* text) {
    if (!text)
        return nullptr;
    UIParser parser(text, static_cast<int32>(std::strlen(text)));
    if (!parser.parse(static_cast<IConditionEvaluator*>(this)))
        return nullptr;
    UIDescription* parsed = parser.takeDescription(true);
    if (!parsed)
        return nullptr;
    // The first template is picked before the merge, while the new text's templates are still
    // apart from those already present. A text without any template is discarded whole, so nothing
    // else in it reaches the description.
    FTagNode* templates = parsed->getTemplatesNode();
    FTagNode* first = nullptr;
    for (int32 i = 0; i < templates->getChildCount() && !first; i++)
        if (templates->getChild(i)->getTagId() == FTagNode::kTemplate)
            first = templates->getChild(i);
    if (!first) {
        parsed->dropReference();
        return nullptr;
    }
    if (!description) {
        description = parsed;
        description->runOnLoadScript();
    } else {
        description->merge(parsed);
        parsed->dropReference();
    }
    return first;
}

void UIWizard::setDescription(UIDescription* newDescription) {
    // The new reference comes before the old one is dropped, so setting the same description again
    // cannot delete it in between. The caller keeps its own reference.
    if (newDescription)
        newDescription->addReference();
    if (description)
        description->dropReference();
    description = newDescription;
    if (!description)
        return;
    description->loadPresets();
    description->runOnLoadScript();
    description->registerCursors();
}

UIDescription* UIWizard::getDescription() {
    // Never answers null, so resource lookups in a build need no check. Use peekDescription where
    // an empty description must not come into being.
    if (!description)
        description = new UIDescription;
    return description;
}

bool UIWizard::removeTemplate(FTagNode* element) {
    if (!description || !element)
        return false;
    return description->getTemplatesNode()->removeChild(element);
}

int32 UIWizard::handleMessage(FMessage& message) {
    if (!message.isMessage("ReloadDescription"))
        return 0;
    // The message counts as handled even when the reload fails, because its result is not passed
    // on.
    reloadDescription();
    return 1;
}

// --- Views and windows --------------------------------------------------------------

UView* UIWizard::createView(const char* name, IController* controller, UView* existing) {
    if (!description || !name)
        return nullptr;
    // Does not create a description just to search it. A null controller also ends in null, since
    // instantiateTemplate refuses it.
    auto* element = static_cast<FTemplateNode*>(description->findTemplate(name));
    if (!element)
        return nullptr;
    return instantiateTemplate(element, controller, existing);
}

bool UIWizard::runModalDialog(const char* name, IController* controller, uint32 style,
                              const char16* title, int32 margin) {
    // Stays in force until the function returns, so it covers the building of the view as well as
    // the whole modal run.
    SchemeOverride scheme(UScheme::dialogScheme);
    if (!modalDialogMaker)
        return false;
    UView* view = createView(name, controller, nullptr);
    if (!view)
        return false;
    UWindow* dialog =
        modalDialogMaker(URect(0, 0, 100, 100), style, title ? title : view->getTitle());
    // Up to this point the view belongs to this function; once it is placed, the window holds it.
    if (!dialog) {
        view->dropReference();
        return false;
    }
    placeInWindow(view, dialog, margin);
    dialog->setController(controller);
    dialog->setIdentifier(name);
    dialog->centerOnScreen();
    dialog->open();
    // A modal run holds a reference of its own (dropped when the dialog
    // closes) when there is a platform window to run; closing drops the
    // other, made here, otherwise.
    bool runHolds = dialog->getPlatformWindow() != nullptr &&
                    dialog->getWindowType() != UWindow::kDocumentWindow;
    dialog->runModal();
    // A run can end with the dialog still open, and it is then closed here. The state can be read
    // because a reference is still held at this point.
    if (!(dialog->getWindowState() & UWindow::kClosed))
        dialog->closeWindow();
    if (runHolds)
        dialog->dropReference();
    // True means that the dialog was shown, not that it was confirmed.
    return true;
}

bool UIWizard::openWindow(const char* name, IController* controller, uint32 style, uint32 options,
                          int32 margin) {
    SchemeOverride scheme(UScheme::mainScheme);
    if (!documentWindowMaker)
        return false;
    UView* view = createView(name, controller, nullptr);
    if (!view)
        return false;
    UWindow* window = documentWindowMaker(URect(0, 0, 100, 100), style | options, view->getTitle());
    if (!window) {
        view->dropReference();
        return false;
    }
    placeInWindow(view, window, margin);
    window->setController(controller);
    window->setIdentifier(name);
    window->centerOnScreen();
    // The open window holds the reference until it is closed.
    window->open();
    return true;
}

void UIWizard::placeInWindow(UView* view, UWindow* window, int32 margin) {
    if (!view || !window)
        return;
    // A negative margin asks for the scheme's metric 0, or for 0 when the window has no scheme.
    if (margin < 0) {
        UScheme* scheme = window->getScheme();
        margin = scheme ? scheme->getMetric(0) : 0;
    }
    window->addView(view);
    window->sizeToFit(margin, margin);
    // The fitted size becomes the smallest one allowed, with practically no upper limit: a window
    // fitted to 420 by 300 can grow but not shrink below that. This has to follow sizeToFit,
    // because the frame the window was made with is only a 100 by 100 placeholder.
    window->setSizeLimits(URect(window->getWidth(), window->getHeight(), 0x7fffffff, 0x7fffffff));
}

// --- Symbols -------------------------------------------------------------------------

void UIWizard::define(const char* symbol) {
    if (!symbol || std::strcmp(symbol, "MAC") == 0)
        return;
    // A symbol is stored once and not counted, so a single undefine removes it however often it
    // was defined.
    for (const String& stored : definedSymbols)
        if (std::strcmp(stored.chars8(), symbol) == 0)
            return;
    definedSymbols.emplace_back(symbol);
}

bool UIWizard::isDefined(const char* symbol) const {
    if (!symbol)
        return false;
    if (std::strcmp(symbol, "MAC") == 0)
        return true;
    for (const String& stored : definedSymbols)
        if (std::strcmp(stored.chars8(), symbol) == 0)
            return true;
    return false;
}

void UIWizard::undefine(const char* symbol) {
    if (!symbol)
        return;
    for (auto it = definedSymbols.begin(); it != definedSymbols.end(); ++it)
        if (std::strcmp(it->chars8(), symbol) == 0) {
            definedSymbols.erase(it);
            return;
        }
}

// --- Skin-dependent objects ---------------------------------------------------------

std::vector<ISkinDependent*>& UIWizard::skinList() {
    // The default wizard works on the process-wide list, which lets objects register before any
    // wizard exists; other wizards keep a list of their own.
    return this == defaultWizard ? ISkinDependent::defaultList() : skinDependents;
}

int32 UIWizard::addSkinDependent(ISkinDependent* dependent) {
    if (dependent)
        skinList().push_back(dependent);
    return 0;
}

void UIWizard::removeSkinDependent(ISkinDependent* dependent) {
    ISkinDependent::removeFrom(skinList(), dependent);
}

void UIWizard::notifySkinDependents() {
    ISkinDependent::notify(skinList(), &ISkinDependent::skinChanged);
}

void UIWizard::notifySkinDependentsEvent() {
    ISkinDependent::notify(skinList(), &ISkinDependent::skinEvent);
}

int32 UIWizard::countSkinDependents() const {
    return int32(const_cast<UIWizard*>(this)->skinList().size());
}

}  // namespace Kestrovan
