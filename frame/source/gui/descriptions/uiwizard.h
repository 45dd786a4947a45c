// UIWizard: the view builder. It keeps one GUI description (the first text
// added becomes it, later texts are merged into it) and turns the
// description's templates into view trees bound to a controller: frames
// become rows and columns, variants are built when their conditions hold,
// loops repeat their elements with a counting variable, 'mutable' elements
// set text variables and impose symbols, and named elements find their
// values through the shared GUI values, the controller and the preferences.
//
// While a build runs the wizard holds the defined symbols that conditions
// test and the stack of template variables; every element that adds to them
// takes its additions away before it returns.
//
// Two wizards are reachable globally: the default wizard (getDefault, made
// on first use, with the application's skin and the list of skin-dependent
// objects) and the current wizard (currentWizard: the first wizard made
// while none is current, until it goes).
//
// The view classes of the higher libraries reach the builder through
// makers they register: the root view of a template (UBaseView), the
// document window and the modal dialog, the scroll view and the split bar,
// and the elements whose classes live above (UElementMakers). Which class an
// element becomes is fixed by its tag; names reach further only through the
// controller and the view and control class registries. Main thread only;
// nothing locks.
#pragma once

#include <vector>

#include "base/fslotregistry.h"
#include "base/fstring.h"
#include "containers/cmobject.h"
#include "containers/cmvariant.h"
#include "gui/descriptions/uiconditions.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class FFileSystem;
class FMessage;
class FPath;
class UResource;
class FTagNode;
class FTemplateNode;
class IController;
class ISkinDependent;
class UBitmap;
class UBrush;
class UColor;
class UIDescription;
class URowColumn;
class UScheme;
class UValue;
class UView;
class UWindow;
template <class T>
class TContainer;

// A template variable of a 'for' or 'mutable' element: the name belongs to
// the element that declared it; the value is a 64-bit integer ('for') or a
// 16-bit text ('mutable').
class UIWizardVariable : public CmObject {
    FCLASS(UIWizardVariable, CmObject)

public:
    explicit UIWizardVariable(const String* name = nullptr) : name(name) {}
    ~UIWizardVariable() override { value.clear(); }
    UIWizardVariable(const UIWizardVariable&) = delete;
    UIWizardVariable& operator=(const UIWizardVariable&) = delete;
    const MetaClass* getMetaClass() const override { return nullptr; }
    CmObject* clone() const override;

    const String* name;
    CmVariant value;
};

// The root view of a built template as the builder sets it up: the base
// view of the application core implements it.
class ITemplateView {
public:
    virtual UView* asTemplateView() = 0;
    virtual void setName(const char* name) = 0;
    virtual void trackFocusController() = 0;
    virtual void setWindowStyle(uint32 style) = 0;
    virtual void setSizeLimits(const URect& limits) = 0;
    virtual void setWindowOption(UScheme* scheme) = 0;
    virtual void setBackground(const UBrush& brush) = 0;
    virtual void setController(IController* controller) = 0;

protected:
    ~ITemplateView() = default;
};

class UIWizard : public CmObject, public IConditionEvaluator {
    FCLASS(UIWizard, CmObject)

public:
    // --- Makers the higher libraries register ---------------------------------

    // A new root view (one reference for the caller) that implements
    // ITemplateView.
    typedef UView* (*BaseViewMaker)(const URect& frame, const char16* title);
    // A new window (one reference for the caller).
    typedef UWindow* (*WindowMaker)(const URect& frame, uint32 style, const char16* title);
    // Opens a built root view in a window of the kind (1 a document
    // window, 2 a panel) under the defaults name; the window (held open),
    // or null. The view is held by the window afterwards.
    typedef UWindow* (*ViewWindowOpener)(UView* view, const char* defaultsName, int32 kind);
    // Runs the template as a standard dialog built by the wizard; true
    // when it was confirmed.
    typedef bool (*TemplateDialogRunner)(const char* name, IController* controller,
                                         UIWizard* wizard);

    static inline BaseViewMaker baseViewMaker = nullptr;
    static inline const FSlot baseViewMakerSlot{&baseViewMaker, "UIWizard::baseViewMaker",
                                                "kestrovan_gui_descriptions",
                                                FSlot::filledBy("kestrovan_gui_app")};
    static inline ViewWindowOpener viewWindowOpener = nullptr;
    static inline const FSlot viewWindowOpenerSlot{&viewWindowOpener, "UIWizard::viewWindowOpener",
                                                   "kestrovan_gui_descriptions",
                                                   FSlot::filledBy("kestrovan_gui_app")};
    static inline TemplateDialogRunner templateDialogRunner = nullptr;
    static inline const FSlot templateDialogRunnerSlot{
        &templateDialogRunner, "UIWizard::templateDialogRunner", "kestrovan_gui_descriptions",
        FSlot::filledBy("kestrovan_gui_app")};
    static inline WindowMaker documentWindowMaker = nullptr;
    static inline const FSlot documentWindowMakerSlot{
        &documentWindowMaker, "UIWizard::documentWindowMaker", "kestrovan_gui_descriptions",
        FSlot::filledBy("kestrovan_gui_app")};
    static inline WindowMaker modalDialogMaker = nullptr;
    static inline const FSlot modalDialogMakerSlot{&modalDialogMaker, "UIWizard::modalDialogMaker",
                                                   "kestrovan_gui_descriptions",
                                                   FSlot::filledBy("kestrovan_gui_app")};

    // --- The wizard -------------------------------------------------------------

    // Becomes the current wizard when there is none.
    UIWizard();
    // Stops being the current wizard; drops the description.
    ~UIWizard() override;
    UIWizard(const UIWizard&) = delete;
    UIWizard& operator=(const UIWizard&) = delete;
    const MetaClass* getMetaClass() const override { return nullptr; }
    // A wizard with copies of the symbols, the variables, the texts and the
    // skin-dependent list, sharing the description.
    CmObject* clone() const override;
    void objectUpdated(CmObject*, int32) override {}
    // "ReloadDescription": reloads the description from its skin; answers
    // whether the message was that one.
    int32 handleMessage(FMessage& message) override;

    // The default wizard, made on first use; releaseDefault deletes it.
    static UIWizard* getDefault();
    static UIWizard* peekDefault() { return defaultWizard; }
    static void releaseDefault();
    // The current wizard, or null.
    static UIWizard* currentWizard() { return current; }
    // Makes another wizard current (null: none); the previous one.
    static UIWizard* setCurrentWizard(UIWizard* wizard);

    // Descriptions.
    void addDescription(const char* text);
    FTagNode* addTemplateText(const char* text);
    void setDescription(UIDescription* description);
    UIDescription* getDescription();
    UIDescription* peekDescription() const { return description; }
    bool removeTemplate(FTagNode* element);
    const String& getLoadError() const { return loadError; }
    const String& getLoadErrorLine() const { return loadErrorLine; }
    void setLoadError(const String& text, const String& line) {
        loadError = text;
        loadErrorLine = line;
    }

    // --- Skins -----------------------------------------------------------------
    // A skin is a folder holding "skin.xml", a description file or a skin
    // package (a resource archive holding "skin.xml"). An include that is a
    // name alone or starts with the separator is read from the skin's
    // folder, any other from the including file's folder (".." climbs, out
    // of the skin too), at most two levels below the main file. The main scheme is reset before the
    // main file is read, and scheme sections and the header's translations are applied as they are
    // read, so that the skin's own templates see them; a load that fails puts the scheme and the
    // translations back as they were.

    // Loads the skin and makes it the description; false (load error set)
    // when it cannot be opened or read. Shows nothing.
    bool loadSkin(const FPath& skinPath);
    // A new description (one reference for the caller) of the file with
    // its includes merged in, each file read once, or null; the load error
    // describes the fault and names the file (one that includes itself,
    // directly or through others, is refused).
    UIDescription* readDescriptionFile(FFileSystem* fileSystem, const FPath& path, int32 depth);
    // The text of a "DATA" resource as the description (merge: merged into
    // the present one); true when it parsed.
    bool loadDescriptionResource(UResource& resource, bool merge);
    // The "skin.xml" of a skin package in a "DATA" resource.
    bool loadSkinResource(UResource& resource);
    // Reads the description again from where it came from; true when it
    // was read and set (the skin-dependent objects are told).
    bool reloadDescription();
    // Shows "Skin validation failed: " with the load error and its line.
    void reportLoadError();
    // The deepest include level below the main file, and the largest
    // description file read.
    static constexpr int32 kMaxIncludeDepth = 2;
    static constexpr int64 kMaxDescriptionSize = int64(64) << 20;

    // Views and windows from templates.
    UView* createView(const char* name, IController* controller, UView* existing);
    bool openWindow(const char* name, IController* controller, uint32 style, uint32 options,
                    int32 margin);
    bool runModalDialog(const char* name, IController* controller, uint32 style,
                        const char16* title, int32 margin);
    static void placeInWindow(UView* view, UWindow* window, int32 margin);

    // Defined symbols ("MAC" is always defined and never stored).
    void define(const char* symbol);
    bool isDefined(const char* symbol) const;
    void undefine(const char* symbol);
    int32 countDefinedSymbols() const { return int32(definedSymbols.size()); }

    // Skin-dependent objects (the default wizard's list is the process's
    // list of ISkinDependent).
    int32 addSkinDependent(ISkinDependent* dependent);
    void removeSkinDependent(ISkinDependent* dependent);
    void notifySkinDependents();
    void notifySkinDependentsEvent();
    int32 countSkinDependents() const;

    // --- Building ---------------------------------------------------------------

    UView* instantiateTemplate(FTemplateNode* element, IController* controller, UView* existing);
    static UScheme* findScheme(const char* name);
    void buildChildren(UView* parent, FTagNode* element, IController* controller);
    URowColumn* buildFrame(UView* parent, FTagNode* element, IController* controller);
    void buildScrollView(UView* parent, FTagNode* element, IController* controller);
    void buildSeparated(UView* parent, FTagNode* element, IController* controller);
    void buildForLoop(UView* parent, FTagNode* element, IController* controller);
    void buildMutable(UView* parent, FTagNode* element, IController* controller);
    // The view of a view or control element added to the parent, or null.
    UView* buildView(UView* parent, FTagNode* element, IController* controller);
    bool evaluateCondition(const String& condition, IController* controller);
    // IConditionEvaluator: with no controller.
    bool evaluateCondition(const String& condition) override {
        return evaluateCondition(condition, nullptr);
    }
    bool collectNodes(TContainer<FTagNode*>& container, FTagNode* element, IController* controller);

    // Template variables, innermost last.
    void pushVariable(UIWizardVariable* variable) { variables.push_back(variable); }
    void popVariable() { variables.pop_back(); }
    int32 countVariables() const { return int32(variables.size()); }

    // --- Lookups ----------------------------------------------------------------

    // The text with the variables' values put in for their names: the text
    // itself when no variable exists, else the expand buffer (valid until
    // the next expansion). A text that would grow beyond
    // kMaxExpandedLength characters (or beyond its own length, when that is
    // longer) comes back empty, the load error says why, and the build
    // under way stops adding elements.
    const String* expandText(const String& text, bool translateValues);
    static constexpr int32 kMaxExpandedLength = 64 * 1024;
    UValue* getValue(const char* name, IController* controller);
    bool getColorByName(const char* text, UColor& out);
    UColor& setSkinColor(const char* name, int32 hue, int32 saturation, int32 value,
                         UScheme* scheme);

private:
    static inline UIWizard* defaultWizard = nullptr;
    static inline UIWizard* current = nullptr;

    // Makes a loaded skin the description (the reference is taken over).
    void takeSkin(UIDescription* loaded);
    // What one read of a skin keeps across its files: the main file, the
    // files being read (a file met again among them includes itself) and
    // the files read and merged (met again, they are not read again).
    struct SkinRead;
    // readDescriptionFile of a file of the skin being read.
    UIDescription* readSkinFile(FFileSystem* fileSystem, const FPath& path, int32 depth,
                                SkinRead& read);
    std::vector<ISkinDependent*>& skinList();
    void moveByOffset(UView* parent, int32 firstNew, const Point& offset);
    // Sets the load error for a text that grows too long; the empty result.
    const String* refuseExpansion(const String& text);

    // Guards of a build against descriptions that never end: the templates
    // whose children are being built (a template met again inside itself
    // builds nothing), and the loop passes of the build under way.
    bool enterTemplate(FTagNode* element);
    void leaveTemplate() { templatesInProgress.pop_back(); }
    std::vector<FTagNode*> templatesInProgress;
    int64 loopPasses = 0;
    // Set when a text of the build under way grew too long; a refusal
    // outside any build (a lookup) leaves it alone.
    bool expansionRefused = false;

    // Each build entry holds one while it runs: the outermost one starts the
    // build afresh, without loop passes or a refusal left by an earlier one.
    class BuildScope {
    public:
        explicit BuildScope(UIWizard& wizard);
        ~BuildScope() { wizard.buildDepth--; }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        UIWizard& wizard;
    };
    int32 buildDepth = 0;

    UIDescription* description = nullptr;
    String loadError;
    String loadErrorLine;
    std::vector<String> definedSymbols;
    std::vector<UIWizardVariable*> variables;
    String expandBuffer;
    std::vector<ISkinDependent*> skinDependents;
};

}  // namespace Kestrovan
