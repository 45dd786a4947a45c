// UFontTable: every font face that can be used, one entry (UFontDesc) per
// family: the faces of the application's "fonts" folder, which the table
// activates for the process, and the families installed on the machine,
// sorted by name. GUI descriptions look faces up here, text views take its
// default font, and lists of faces are filled from it, the faces in use
// first. One table per process, built on first use and never rescanned.
#pragma once

#include <vector>

#include "gui/graphics/ufont.h"

namespace Kestrovan {

// An entry of the table: a font whose family name is also kept as the name
// of its binary form.
class UFontDesc : public UFont {
    CMCLASS(UFontDesc, UFont)

public:
    // An entry made for a name: size 12, plain, the default colour.
    UFontDesc() = default;
    UFontDesc(int32 fontNumber, const char16* name);
    UFontDesc(const UFontDesc& other) = default;
    UFontDesc& operator=(const UFontDesc& other) = default;

    // Another font of the same family name (case-sensitive).
    bool isEqual(const CmObject* other) const override;
    // -1 for null or a non-font; else the family names compared
    // case-sensitively.
    int32 compare(const CmObject* other) const override;
    // The font part (nothing), the font number as int32, then the stored
    // name in the stream string form. Loading fails on a short or bad read,
    // leaving the entry as it was; a stored "Kestrovan Notation" loads as
    // "Kestrovan Notat Legacy".
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    CmObject* clone() const override { return new UFontDesc(*this); }
    static FObject* create() { return new UFontDesc; }

    const String& getStoredName() const { return storedName; }

private:
    String storedName;
};

// Lets entries into a list of faces.
class UFontFilter {
public:
    virtual ~UFontFilter() = default;
    // Nonzero lets the entry in.
    virtual int32 acceptFont(UFontDesc* entry) = 0;
};

class UFontTable : public CmObject {
    FCLASS(UFontTable, CmObject)

public:
    static constexpr const char16* kSeparator = u"~-~";

    // The table of the process, built on the first call from the
    // application's "fonts" folder and the installed families.
    static UFontTable* instance();
    // A table of the families available once the folder's fonts (a native
    // path; null or missing: none) are activated.
    explicit UFontTable(const char* fontFolder);
    UFontTable(const UFontTable& other);
    UFontTable& operator=(const UFontTable&) = delete;
    ~UFontTable() override;
    CmObject* clone() const override { return new UFontTable(*this); }

    // The entry for a face name: first one equal to it ignoring case; else,
    // for a family name of the other platform that stands for an installed
    // family here, that family's entry; else the first whose name occurs in
    // it ignoring case. Null when none, and for a null or empty name.
    UFontDesc* findFont(const char16* name) const;
    // The entry named "Lucida Grande" or, as it has none here, the family
    // that stands for it; else the first family listed; null when empty.
    UFontDesc* getDefaultFont() const { return defaultFont; }
    // The index of the first entry of that name (case-sensitive); -1 for
    // null, empty or unknown names.
    int16 indexOfFont(const char16* name) const;
    // For a command of the category "Text Font": the first entry named as
    // the command (case-sensitive); null otherwise.
    UFontDesc* findFontForCommand(const char16* category, const char16* name) const;

    int32 getCount() const { return static_cast<int32>(fonts.size()); }
    UFontDesc* getFont(int32 index) const;

    // Puts a face into the used list (installed or not); answers its index
    // there. 0, with nothing added, for a font without a name and for a
    // null name; an empty name is a name like any other.
    int16 addUsedFont(const UFont& font);
    int16 addUsedFont(const char16* name);
    // Appends the entry (a null one: a copy of the default font) unless an
    // equal one is there, signalling change 1; answers the index of the
    // equal element. -1, with nothing added, for a null entry on a table
    // without a default font.
    int16 addToUsed(UFont* entry, std::vector<UFont*>& list);
    UFont* getUsedFont(int32 index) const;
    int16 getUsedCount() const { return static_cast<int16>(usedFonts.size()); }
    bool isUsedFont(int32 index, const char16* name) const;
    // Forgets the used faces; no change is signalled.
    bool clearUsedFonts();

    // Adds the installed used faces, then the separator when the list holds
    // anything by then, then every entry; the filter (optional) chooses.
    // The list is a string list of the values (addString, getCount).
    template <class StringList>
    bool fillFontList(StringList& list, UFontFilter* filter) const;

    // The termination procedure: deletes the process's table.
    static bool terminate();

private:
    UFontDesc* findInstalled(const UFont& font) const;
    // The installed entry equal to the font, else a new entry for its name.
    int16 addUsedEntry(const UFont& font);

    std::vector<UFontDesc*> fonts;     // owned, sorted by name
    std::vector<UFont*> usedFonts;     // one reference each
    UFontDesc* defaultFont = nullptr;  // an element of fonts
};

template <class StringList>
bool UFontTable::fillFontList(StringList& list, UFontFilter* filter) const {
    for (UFont* used : usedFonts) {
        UFontDesc* installed = findInstalled(*used);
        if (installed && (!filter || filter->acceptFont(installed)))
            list.addString(used->getName());
    }
    if (list.getCount() > 0)
        list.addString(kSeparator);
    for (UFontDesc* entry : fonts)
        if (!filter || filter->acceptFont(entry))
            list.addString(entry->getName());
    return true;
}

}  // namespace Kestrovan
