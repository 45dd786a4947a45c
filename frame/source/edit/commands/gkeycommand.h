// GKeyCommand: one key binding: a key bound to the command of a category and
// a name. Bindings order by category, then name (whole texts, with case), so
// that all bindings of one command sit together in the binding table; two
// keys are the same key when their normalised packed forms are equal.
#pragma once

#include "containers/cmstring.h"
#include "gui/core/ukeycode.h"

namespace Kestrovan {

class GKeyCommand : public CmObject {
    CMCLASS(GKeyCommand, CmObject)

public:
    // An empty key and empty texts.
    GKeyCommand() = default;
    // Keeps an upper-case letter lower-cased; the normalised key is taken
    // from the key as given.
    GKeyCommand(const char* category, const char* name, const UKeyCode& key);
    GKeyCommand(const GKeyCommand& other);

    static FObject* create();

    const UKeyCode& getKey() const { return key; }
    int32 getNormalizedKey() const { return normalized; }
    const FString& getCategory() const { return category; }
    const FString& getName() const { return name; }
    void setName(const char* text) { name.assignText8(text ? text : ""); }
    // Whether the binding is of the command of that category and name.
    bool isCommand(const ConstString& otherCategory, const ConstString& otherName) const;

    // The normalised packed form of a key.
    static int32 normalizedValue(const UKeyCode& key);

    // Same category and same name.
    bool isEqual(const CmObject* other) const override;
    // Category, then name.
    int32 compare(const CmObject* other) const override;
    GKeyCommand* clone() const override { return new GKeyCommand(*this); }

    // The binary record: category and name (stream string form), then three
    // bytes: the character (its low byte), the virtual key (or the
    // character's high byte) and the modifiers, with 0x80 for the two-byte
    // character form. Loading keeps the key exactly as read; false when a
    // text cannot be read or the archive reports an error.
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;
    // The fewest bytes a record takes.
    static constexpr int32 kMinimumRecordSize = 11;


private:
    UKeyCode key;
    int32 normalized = 0;
    FString category;
    FString name;
};

}  // namespace Kestrovan
