// The values that hold text: UStringValue, one text for text fields and
// labels; UStringListValue, a selection over a list of texts for option
// menus, combo boxes and list boxes; URecentStringListValue, a string list
// that keeps the latest entry first and a limited number of entries.
#pragma once

#include <mutex>

#include "containers/cmlinkedlist.h"
#include "gui/values/unumericvalue.h"

namespace Kestrovan {

// The text may be set on worker threads while the main thread reads it: it is
// only ever copied in and out under the value's lock.
class UStringValue : public UValue {
    CMCLASS(UStringValue, UValue)

public:
    explicit UStringValue(const char16* text = nullptr);
    UStringValue(const UStringValue& other);

    // 1 when the text is not empty.
    int32 getValue() const override;
    int32 getType() const override { return IValue::kText; }
    void toString(String& text) override;
    void fromString(const char16* text) override;
    // Only from another string value, as a user edit.
    void assignValue(UValue* other) override;

    // "String"; loading signals a change.
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    // The stream form of the text; loading tells the target.
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;
    UStringValue* clone() const override { return new UStringValue(*this); }
    static FObject* create();

    // A copy of the text.
    virtual String getString() const;
    // Replaces a different text and signals a change.
    virtual void setString(const char16* text);
    UStringValue* assignString(const char16* text) {
        setString(text);
        return this;
    }
    // setString, then the target is told (also for the same text).
    void setStringAndPerform(const char16* text);

    using UValue::setValue;

private:
    // True when the text differed and was replaced.
    bool replaceText(const char16* text);

    mutable std::mutex textLock;
    String text;
};

class UStringListValue : public UIntDefValue, public IStringList {
    CMCLASS(UStringListValue, UIntDefValue)

public:
    // Adds the texts up to the first null; value and range -1 when empty,
    // else 0 .. count - 1 with the first selected. Kind 3.
    explicit UStringListValue(const char16* const* texts = nullptr);
    UStringListValue(const UStringListValue& other);

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return UValue::addReference(); }
    int32 dropReference() override { return UValue::dropReference(); }

    // The string at value - min, or the empty text.
    void toString(String& text) override;
    // Selects the first equal string as a user edit; no match changes nothing.
    void fromString(const char16* text) override;

    // "Value", "Min", "Max" and the list "Strings".
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    // The count and each string; loading appends, stopping at the archive's
    // error or the stream's end.
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;
    UStringListValue* clone() const override { return new UStringListValue(*this); }
    static FObject* create();

    // IStringList, and the list's own operations.
    void addString(const char16* text) override;
    virtual void addStringSorted(const char16* text);
    void addStrings(const char16* const* texts) override;
    bool replaceString(int32 index, const char16* text) override;
    // Keeps the selection on the same string.
    virtual void prependString(const char16* text);
    virtual bool insertString(int32 index, const char16* text);
    void removeAll() override;
    bool removeAt(int32 index) override;
    int32 getCount() override { return strings.getCount(); }
    const char16* getString(int32 index) override;
    bool contains(const char16* text) override { return indexOf(text) >= 0; }

    // Selects the first equal string as a user edit unless it is selected.
    void selectString(const char16* text);
    // The index of the first equal string, -1 when none.
    int32 indexOf(const char16* text);
    // Adds every string to the container.
    void copyStrings(CmContainer& container);

    using UValue::setValue;

protected:
    // Range 0 .. count - 1 and a change signal.
    void updateRange();

    CmLinkedList strings;
};

class URecentStringListValue : public UStringListValue {
    CMCLASS(URecentStringListValue, UStringListValue)

public:
    explicit URecentStringListValue(int32 maxRecent = 5) : maxRecent(maxRecent) {}
    URecentStringListValue(const URecentStringListValue& other) = default;

    // Moves a known text to the head; drops the last while the list is full.
    void addString(const char16* text) override;
    // Keeps the first n strings.
    virtual void setMaxRecent(int32 count);
    int32 getMaxRecent() const { return maxRecent; }

    // Adds "Max Recent" to the string list's attributes.
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    URecentStringListValue* clone() const override { return new URecentStringListValue(*this); }
    static FObject* create();

private:
    int32 maxRecent;
};

}  // namespace Kestrovan
