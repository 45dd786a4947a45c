// UScheme: the look-and-feel table that every standard view and control asks
// instead of hard-coding its values: 18 named metrics (pixels), 39 named
// colours (each as a pen and a brush), 14 named fonts, the key colour of
// keyed bitmap drawing and the colours a skin defines under names of its
// own. It also draws the toolkit's standard elements and makes its standard
// controls. The process keeps its schemes in five slots.
//
// Beside the class: the description layer's entries, whose operations on
// description nodes are templates instantiated by their callers; the skin
// colour entry, the scheme-defined font, the system scheme, the holder of a
// platform colour, and the control factories through which the libraries
// that build the controls let the scheme make them. The graphics library
// below reaches the main scheme's key colour and skin colours through
// UMainSchemeColors (gui/graphics/umainschemecolors.h), which this library
// fills.
#pragma once

#include <vector>

#include "base/fslotregistry.h"
#include "base/fstring.h"
#include "containers/cmobject.h"
#include "coregraphics/cgcolor.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/upen.h"

namespace Kestrovan {

class FTagNode;
class UDrawPort;
class URect;
class UValue;
class UView;

class UScheme : public CmObject {
    FCLASS(UScheme, CmObject)

public:
    static constexpr int32 kMetricCount = 18;
    static constexpr int32 kColorCount = 39;
    static constexpr int32 kFontCount = 14;
    // The description tags of the scheme section's entries.
    enum DescriptionTag : int32 { kColorTag = 22, kSizeTag = 23, kFontTag = 37 };

    // Default pens, brushes and fonts, the default metrics, white as key
    // colour, no skin colours. initColors and initFonts fill in the rest.
    UScheme();
    UScheme(const UScheme& other);
    UScheme& operator=(const UScheme&) = delete;
    ~UScheme() override;
    CmObject* clone() const override;

    // The values by index (colours 0-38, fonts 0-13, metrics 0-17; not
    // checked). The references point into the scheme: copy what you keep.
    virtual UColor& getColor(int32 index);
    virtual UBrush& getBrush(int32 index);
    virtual UPen& getPen(int32 index);
    virtual UFont& getFont(int32 index);
    // The skin colour of the name (case-sensitive): copies it to out and
    // answers 1; 0 with out unchanged when there is none.
    virtual int32 findSkinColor(const char* name, UColor& out);
    // A new control of the kind (the caller owns it), made by the factory
    // registered for it; null when none is.
    virtual UView* createControl(int32 kind, const URect& frame, int32 style, UValue* value,
                                 const char16* title);
    // Draws a standard element by code (extra: the title of group boxes);
    // answers 1, also for codes that draw nothing.
    virtual int32 drawElement(UDrawPort& port, const URect& rect, int32 code, const char16* extra);
    virtual int32 getMetric(int32 index);
    virtual void setMetric(int32 index, int32 value);

    // The standard elements, in the view's coordinates of the port.
    virtual void drawFrame(UDrawPort& port, const URect& rect, int32 state);
    virtual void drawGroupBox(UDrawPort& port, const URect& rect, const char16* title);
    virtual void drawGroupBoxOffset(UDrawPort& port, const URect& rect, const char16* title);
    virtual void drawButtonFace(UDrawPort& port, const URect& rect);
    virtual void drawButtonFacePressed(UDrawPort& port, const URect& rect);
    virtual void drawButtonFrame(UDrawPort& port, const URect& rect, bool pressed);
    virtual void drawTextFieldFrame(UDrawPort& port, const URect& rect);
    virtual void drawInactiveFrame(UDrawPort& port, const URect& rect);
    virtual void drawSwitchFace(UDrawPort& port, const URect& rect);
    virtual void drawSwitchFaceOn(UDrawPort& port, const URect& rect);
    virtual void drawTabPane(UDrawPort& port, const URect& rect, bool top);
    virtual void drawTopTab(UDrawPort& port, const URect& rect, bool front);
    virtual void drawBottomTab(UDrawPort& port, const URect& rect, bool front);
    virtual void drawSeparator(UDrawPort& port, const URect& rect);
    virtual void drawSeparatorBar(UDrawPort& port, const URect& rect, bool sidesOnly);
    virtual void drawProgressBar(UDrawPort& port, const URect& rect, int32 ignored,
                                 const char16* text, double fraction);
    virtual void fillProgressBar(UDrawPort& port, const URect& rect, int32 ignored,
                                 const char16* text, const UBrush& fill, const UFont& font,
                                 double fraction);
    virtual void drawColumnHeaderFrame(UDrawPort& port, const URect& rect);
    virtual void drawColumnHeaderTitle(UDrawPort& port, const URect& rect, const char16* text);
    virtual void drawSortMarker(UDrawPort& port, const URect& rect, bool down);
    virtual void drawEdgeFrame(UDrawPort& port, const URect& rect, bool raised);
    // A groove: a sunken edge just around the rectangle and a raised one on
    // its own edge (the slider's track; flag 0).
    void drawGroove(UDrawPort& port, const URect& rect, int32 flag);
    virtual void drawCross(UDrawPort& port, const URect& rect, const UColor& colour);
    virtual void drawCheckBoxCell(UDrawPort& port, const URect& rect, int32 state,
                                  const UColor& frameColour, const UColor& fillColour,
                                  const UColor& markColour, int32 size);
    virtual void drawCheckMark(UDrawPort& port, const URect& rect, const UColor& colour);
    virtual void drawDisclosureTriangle(UDrawPort& port, const URect& rect, bool down,
                                        const UColor& strokeColour, const UColor& fillColour);
    // The standard box of small controls (the expansion box): filled with
    // the data field background and framed in the frame colour.
    virtual void drawBox(UDrawPort& port, const URect& rect);
    // The expand box of tree rows: filled and framed, with a minus, and a
    // plus while collapsed, in the mark colour.
    virtual void drawExpansionBox(UDrawPort& port, const URect& box, bool expanded,
                                  const UColor& frameColour, const UColor& fillColour,
                                  const UColor& markColour);

    // Colours from the tables and the platform's system colours; fonts from
    // the font table at the tables' sizes, metrics 6 and 12 from the theme.
    // Both answer 1.
    virtual int32 initColors();
    virtual int32 initFonts();

    // The key colour, also what keyed bitmap drawing leaves out when it
    // follows the main scheme.
    virtual UColor& getKeyColor();
    void setKeyColor(const UColor& colour);
    // The skin colour of the name, else the fallback: a named colour, an
    // 0xRRGGBB value, or a scheme colour.
    void getNamedColor(const char* name, int32 namedColorIndex, UColor& out);
    void getNamedColorRGB(const char* name, uint32 rgb, UColor& out);
    void getNamedColorScheme(const char* name, int32 schemeColorIndex, UColor& out);
    // Sets the skin colour of the name, making it when there is none.
    void setSkinColor(const char* name, const UColor& colour);
    int32 getSkinColorCount() const;
    // Set by a skin's scheme section or a colour theme, cleared by a reset.
    bool isSkinDefined() const { return skinDefined != 0; }

    // Takes every value of the other scheme (a copy kept from earlier):
    // colours, pens, brushes, fonts, metrics, key colour, skin colours and
    // the skin flag.
    void takeValuesOf(const UScheme& other);
    // Forgets the skin (flag, skin colours) and takes the colours and fonts
    // afresh; the metrics stay, but for the two the theme gives. Answers 1.
    virtual int32 resetSchemeToDefaults();
    // Takes a skin's scheme section: 'size' entries set metrics, 'font'
    // entries fonts, 'color' entries scheme colours, or skin colours for
    // other names. Unknown names and tags are ignored. Answers 1.
    template <class Node>
    int32 loadSchemeFromDescription(Node& schemeNode);
    // Writes the metrics, fonts or colours as entries of the scheme section,
    // after removing that tag's entries when replace is set.
    template <class Node>
    void saveMetrics(Node& schemeNode, bool replace);
    template <class Node>
    void saveFonts(Node& schemeNode, bool replace);
    template <class Node>
    void saveColors(Node& schemeNode, bool replace);
    // Takes a colour theme's items, in order: an item whose id is "scheme."
    // and a colour name sets that scheme colour; others are skipped. The
    // theme gives its items (getItems), each an id (getId, 8-bit text) and a
    // colour (getColor). Answers 1.
    template <class Theme>
    int32 applyColorAttributes(const Theme& theme) {
        setSkinDefined();
        for (const auto& item : theme.getItems()) takeThemeColor(item.getId(), item.getColor());
        return 1;
    }
    virtual void takeThemeColor(const char* id, const UColor& colour);
    // Takes one entry of a scheme section: its tag, name and texts; node is
    // the entry itself, for the font reader.
    virtual void takeDescriptionEntry(int32 tag, const String& name, const String& data,
                                      const String& value, FTagNode* node);
    // The texts of a saved entry of the tag and index.
    virtual void describeEntry(int32 tag, int32 index, String& data, String& value);
    void setSkinDefined() { skinDefined = 1; }

    // The override while one is set, else the default given.
    static UScheme* getCurrent(UScheme* defaultScheme) {
        return overrideScheme ? overrideScheme : defaultScheme;
    }
    // Indexes of names in the tables (exact), or -1; names of indexes, or
    // null outside the tables.
    static int32 findMetric(const char* name);
    static int32 findColor(const char* name);
    static int32 findFont(const char* name);
    static const char* getMetricName(int32 index);
    static const char* getColorName(int32 index);
    static const char* getFontName(int32 index);
    // Draws an element of the platform's appearance theme by code.
    static void drawThemeElement(UDrawPort& port, const URect& rect, int32 themeCode);

    // The description layer's entries: loading a skin resets the main
    // scheme, then hands it the skin's scheme section.
    static void resetToDefaults() {
        if (mainScheme)
            mainScheme->resetSchemeToDefaults();
    }
    template <class Node>
    static void loadFromDescription(Node* schemeNode) {
        if (mainScheme && schemeNode)
            mainScheme->loadSchemeFromDescription(*schemeNode);
    }

    // Reads a scheme font from a 'font' entry; true when the entry gave one.
    // Set by the description layer's font node; without it a 'font' entry's
    // "data" names the face and its "value" the size.
    typedef bool (*FontReader)(FTagNode* node, UFont& font);

    // The slots (inline, so one of each per process across the libraries).
    // The application's schemes, made as it starts (gui/app,
    // ApplicationCore::createSchemes) and released with its globals.
    static inline UScheme* mainScheme = nullptr;
    static inline const FSlot mainSchemeSlot{&mainScheme, "UScheme::mainScheme",
                                             "kestrovan_gui_views",
                                             FSlot::setWhileStarting("kestrovan_gui_app")};
    static inline UScheme* dialogScheme = nullptr;
    static inline const FSlot dialogSchemeSlot{&dialogScheme, "UScheme::dialogScheme",
                                               "kestrovan_gui_views",
                                               FSlot::setWhileStarting("kestrovan_gui_app")};
    static inline UScheme* systemScheme = nullptr;
    static inline const FSlot systemSchemeSlot{&systemScheme, "UScheme::systemScheme",
                                               "kestrovan_gui_views",
                                               FSlot::setWhileStarting("kestrovan_gui_app")};
    // The scheme tool panels answer (GToolPanel). Nothing in the framework
    // sets it, so it stays null and a tool panel answers the scheme any
    // window answers (UWindow::getScheme); the application's end releases
    // one that was set.
    static inline UScheme* toolPanelScheme = nullptr;
    // Set for the scope of a dialog's run (OverrideScope), null otherwise.
    static inline UScheme* overrideScheme = nullptr;
    static inline const FSlot overrideSchemeSlot{
        &overrideScheme, "UScheme::overrideScheme", "kestrovan_gui_views",
        FSlot::optional("the dialogs of kestrovan_gui_app (and the builders of windows) set it "
                        "only while a dialog is built or run: it is null between dialogs")};
    // Sets the override scheme for a scope (when one is given) and puts the
    // previous one back.
    class OverrideScope {
    public:
        explicit OverrideScope(UScheme* scheme) : previous(overrideScheme), set(scheme) {
            if (set)
                overrideScheme = scheme;
        }
        ~OverrideScope() {
            if (set)
                overrideScheme = previous;
        }
        OverrideScope(const OverrideScope&) = delete;
        OverrideScope& operator=(const OverrideScope&) = delete;

    private:
        UScheme* previous;
        UScheme* set;
    };
    static inline FontReader fontReader = nullptr;
    static inline const FSlot fontReaderSlot{&fontReader, "UScheme::fontReader",
                                             "kestrovan_gui_views",
                                             FSlot::filledBy("kestrovan_gui_descriptions")};

private:
    // The entry as a description node, for the font reader; null for nodes
    // of other classes.
    static FTagNode* asTagNode(FTagNode* node) { return node; }
    template <class Node>
    static FTagNode* asTagNode(Node*) {
        return nullptr;
    }
    // The "value" text of an entry: what the node's own schemeEntryValue
    // gives (the description nodes keep their values in fields of their own
    // classes and declare it with their base class), else its value text,
    // else empty.
    template <class Node>
    static String entryValue(const Node& node) {
        if constexpr (requires { schemeEntryValue(node); })
            return schemeEntryValue(node);
        else if constexpr (requires { node.value; })
            return node.value;
        else
            return String();
    }
    // A new entry of the tag named name: made by the tag's table row where
    // the node class has one, else from the tag and the name.
    template <class Node>
    static Node* newEntry(int32 tag, const char* name) {
        if constexpr (requires { Node::createByTagId(tag); }) {
            Node* entry = Node::createByTagId(tag);
            if (entry)
                entry->name = String(name);
            return entry;
        } else {
            return new Node(tag, name);
        }
    }
    template <class Node>
    static void removeEntries(Node& schemeNode, int32 tag);
    template <class Node>
    void saveEntries(Node& schemeNode, bool replace, int32 tag, int32 count,
                     const char* (*nameOf)(int32));

    struct Values;
    Values* values;
    int32 skinDefined = 0;
};

template <class Node>
int32 UScheme::loadSchemeFromDescription(Node& schemeNode) {
    setSkinDefined();
    for (int32 i = 0; i < schemeNode.getChildCount(); i++)
        if (Node* child = schemeNode.getChild(i))
            takeDescriptionEntry(child->getTagId(), child->name, child->data, entryValue(*child),
                                 asTagNode(child));
    return 1;
}

template <class Node>
void UScheme::removeEntries(Node& schemeNode, int32 tag) {
    std::vector<Node*> kept;
    for (int32 i = 0; i < schemeNode.getChildCount(); i++) kept.push_back(schemeNode.getChild(i));
    schemeNode.releaseChildren();
    for (Node* child : kept) {
        if (child->getTagId() == tag)
            delete child;
        else
            schemeNode.addChild(child);
    }
}

template <class Node>
void UScheme::saveEntries(Node& schemeNode, bool replace, int32 tag, int32 count,
                          const char* (*nameOf)(int32)) {
    if (replace)
        removeEntries(schemeNode, tag);
    for (int32 i = 0; i < count; i++) {
        Node* entry = newEntry<Node>(tag, nameOf(i));
        if (!entry)
            continue;
        if constexpr (requires { fillSchemeEntry(*entry, *this, tag, i); }) {
            // The node's class fills its own fields (see entryValue).
            fillSchemeEntry(*entry, *this, tag, i);
        } else {
            String value;
            describeEntry(tag, i, entry->data, value);
            if constexpr (requires { entry->value; })
                entry->value = value;
        }
        schemeNode.addChild(entry);
    }
}

template <class Node>
void UScheme::saveMetrics(Node& schemeNode, bool replace) {
    saveEntries(schemeNode, replace, kSizeTag, kMetricCount, &getMetricName);
}

template <class Node>
void UScheme::saveFonts(Node& schemeNode, bool replace) {
    saveEntries(schemeNode, replace, kFontTag, kFontCount, &getFontName);
}

template <class Node>
void UScheme::saveColors(Node& schemeNode, bool replace) {
    saveEntries(schemeNode, replace, kColorTag, kColorCount, &getColorName);
}

// A colour that a skin defines under a name of its own.
class USkinColorEntry : public CmObject {
    FCLASS(USkinColorEntry, CmObject)

public:
    USkinColorEntry(const char* name, const UColor& colour) : name(name), colour(colour) {}
    USkinColorEntry(const USkinColorEntry& other)
        : CmObject(), name(other.name), colour(other.colour) {}
    CmObject* clone() const override { return new USkinColorEntry(*this); }

    String name;  // 8-bit text
    UColor colour;
};

// A font made from a font of the main scheme, with a colour, mode and factor
// of its own. Without a main scheme it starts from a default font.
class USchemeDefinedFont : public UFont {
public:
    USchemeDefinedFont(int32 fontIndex, const UColor& colour, int16 mode, float factor);
};

// Holds one platform object for a scope and releases it at the end.
template <class Ref>
class CFObject {
public:
    explicit CFObject(Ref object = nullptr) : object(object) {}
    ~CFObject() {
        if (object)
            CFRelease(object);
    }
    CFObject(const CFObject&) = delete;
    CFObject& operator=(const CFObject&) = delete;
    Ref* operator&() { return &object; }
    operator Ref() const { return object; }

private:
    Ref object;
};

// The scheme that leans further on the platform: native check boxes and
// radio buttons, and the message font for its data fonts.
class USystemScheme : public UScheme {
    FCLASS(USystemScheme, UScheme)

public:
    USystemScheme() = default;
    USystemScheme(const USystemScheme& other) = default;
    CmObject* clone() const override { return new USystemScheme(*this); }

    // Fonts 4 ("data") and 5 ("smalldata") answer font 0 ("message").
    UFont& getFont(int32 index) override;
    // Kinds 2 and 3 make the platform's check box and radio button; the
    // others are made as the scheme makes them.
    UView* createControl(int32 kind, const URect& frame, int32 style, UValue* value,
                         const char16* title) override;
};

// Makes a control of one kind: 0 text button, 1 help button, 2 check box, 3
// radio button, 4 scroll bar, 5 slider, 8 the platform's progress bar (6 and
// 7 are never made). The library that builds a control's class registers its
// factory; until then the kind answers null.
typedef UView* (*USchemeControlFactory)(const URect& frame, int32 style, UValue* value,
                                        const char16* title);
// Kinds outside 0 to 8, and 6 and 7, are refused (false).
bool registerSchemeControl(int32 kind, USchemeControlFactory factory);
// The system scheme's own check box (2) and radio button (3); other kinds
// are refused.
bool registerSystemSchemeControl(int32 kind, USchemeControlFactory factory);

// The platform's system colour of the index (the platform layer's table).
UColor getSystemColor(int32 index);
// A platform colour as a framework colour.
UColor colorFromNSColor(CGColorRef colour);

}  // namespace Kestrovan
