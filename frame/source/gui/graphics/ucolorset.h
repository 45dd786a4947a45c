// UColorSet: a named palette. An ordered list of named colours (packed as
// 0x00RRGGBB) with a second list of the same kind holding the defaults. A
// skin overrides single colours under "ColorSet.<set>.<index>.<name>". The
// set signals change 1 to its dependents after every change, or once at the
// end while its notifications are deferred.
#pragma once

#include <vector>

#include "containers/cmstring.h"
#include "gui/graphics/ucolor.h"

namespace Kestrovan {

class UColorSet : public CmObject {
    CMCLASS(UColorSet, CmObject)

public:
    enum Flags : uint16 {
        kFixedSize = 0x01,
        kColorChanged = 0x02,
        kCountChanged = 0x04,
        kNameChanged = 0x08,
        kDeferred = 0x10,
        kChangeBits = kColorChanged | kCountChanged | kNameChanged
    };

    explicit UColorSet(const char* name = nullptr);
    UColorSet(const UColorSet& other);
    UColorSet& operator=(const UColorSet&) = delete;
    ~UColorSet() override;
    static FObject* create() { return new UColorSet; }
    CmObject* clone() const override { return new UColorSet(*this); }

    int32 getCount() const { return int32(colors.size()); }
    // White outside the list.
    UColor getColor(int32 index) const;
    // "Index out of range!" outside the list; empty when the name is missing.
    String getColorName(int32 index) const;
    int32 indexOf(const UColor& colour) const;
    // The last colour of the name (exact); index -1 when none.
    bool findName(const ConstString& name, int32& index) const;
    UColor getColorByName(const ConstString& name) const;

    void insertColor(const ConstString& name, const UColor& colour, int32 index);
    void setColor(int32 index, const UColor& colour);
    void setColorByName(const ConstString& name, const UColor& colour);
    void setColorName(int32 index, const ConstString& name);
    void removeColor(int32 index);
    void removeAll();
    void setSetName(const ConstString& name);
    const FString& getSetName() const { return setName; }
    void saturate(int32 delta) { adjustHSL(delta, true); }
    void desaturate(int32 delta) { adjustHSL(-delta, true); }
    void lighten(int32 delta) { adjustHSL(delta, false); }
    void darken(int32 delta) { adjustHSL(-delta, false); }

    void makeDefault();
    void restoreDefaults();
    int32 getDefaultCount() const { return int32(defaultColors.size()); }
    UColor getDefaultColor(int32 index) const;
    String getDefaultName(int32 index) const;

    void deferChanges(bool defer);
    void flushChanges();
    bool isFixedSize() const { return flags & kFixedSize; }
    void setFixedSize(bool fixed) { flags = fixed ? (flags | kFixedSize) : (flags & ~kFixedSize); }
    uint16 getFlags() const { return flags; }

    // Name, count, (name, colour) per colour, default count, (name, colour)
    // per default, the fixed-size flag. Loading stops at the first read that
    // fails and answers false; what was read stays in the set.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // "SetName", "Set" and "DefSet" (sub-trees of "Name" and "Color"),
    // "FixedSize" 1 only when the set is of fixed size.
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;

private:
    void changed(uint16 bit);
    // Starts a deferral of its own unless one runs; answers whether it did.
    bool beginOwnDeferral();
    void adjustHSL(int32 delta, bool saturation);
    String makeSkinKey(int32 index, const ConstString& name) const;

    std::vector<uint32> colors;
    std::vector<uint32> defaultColors;
    std::vector<FString> names;
    std::vector<FString> defaultNames;
    FString setName;
    uint16 flags = 0;
};

}  // namespace Kestrovan
