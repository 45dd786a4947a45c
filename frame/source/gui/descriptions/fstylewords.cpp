/*
 * Turns the style texts of a description into flag values and back. The tables pair words with
 * numbers and end with a null word, where the loops stop. parseStyleFlags joins the flags of the
 * matching rows, while parseStyleWord takes the first matching row; both rule rows out with
 * BytesOf and confirm the rest with matchesStyleWord. The text, attachment and justification
 * readers also go through a small memory of results per thread, which relies on the tables never
 * changing. For the way back, styleFlagsToWord compares whole values and styleFlagsToWords
 * compares bits.
 */
#include "gui/descriptions/fstylewords.h"

#include <cstring>

namespace Kestrovan {

namespace StyleWords {

// The four bits together make 0xF00, the number parseAttachment returns for "all", so a change of
// a value here needs the same change there.
const StyleWord attach[] = {
    {"left", 0x100}, {"top", 0x200}, {"right", 0x400}, {"bottom", 0x800}, {nullptr, 0}};
// "center" has no row because it means 0, which no bit can express; parseJustification deals with
// it before it looks here.
const StyleWord justification[] = {{"left", 1},      {"right", 2},       {"top", 0x10},
                                   {"bottom", 0x20}, {"wordwrap", 0x40}, {nullptr, 0}};
// The bits fill 0x3FFF without a gap. The values of valueBox lie above that, so parseValueBoxStyle
// can join the results of both tables in one number.
const StyleWord textDisplay[] = {
    {"border", 1},          {"no-title", 2},         {"title-right", 4},
    {"hide-inactive", 8},   {"led", 0x20},           {"ledmixmap", 0x40},
    {"fit-string", 0x80},   {"size-display", 0x10},  {"transparent", 0x200},
    {"showdefault", 0x400}, {"double-click", 0x800}, {"no-navigation", 0x100},
    {"nodraw", 0x2000},     {"autotooltip", 0x1000}, {nullptr, 0}};
// No bit is shared with textDisplay or valueBox, so values of the three tables can be joined
// without a clash. A new row should keep to that.
const StyleWord edit[] = {{"immediate", 0x8000},
                          {"always-notify", 0x10000},
                          {"no-focus-rightclick", 0x80000},
                          {nullptr, 0}};
const StyleWord valueBox[] = {{"no-updown", 0x100000},
                              {"popup-slider", 0x200000},
                              {"popup-verti-slider", 0x400000},
                              {"horiz-valuebar", 0x1000000},
                              {"bilinear", 0x2000000},
                              {"no-slider", 0x800000},
                              {"close-on-return-escape", 0x20000},
                              {"close-after-change", 0x4000000},
                              {nullptr, 0}};
// Numbers to choose from, not bits: "off" is 3, which is also "onoff" 1 joined with "on" 2. That
// is why parseButtonStyle reads this table with parseStyleWord. The values stay below 0x100, where
// the bits of switchOption begin.
const StyleWord switchKind[] = {{"push", 0},        {"onoff", 1},         {"on", 2},
                                {"off", 3},         {"multiple", 8},      {"menu", 5},
                                {"commandmenu", 6}, {"repeat", 7},        {"button", 4},
                                {"notify", 9},      {"postmessage", 0xA}, {nullptr, 0}};
// "clickthrough" and "edit" share 0x2000: either word sets that bit, and styleFlagsToWords writes
// both words for it.
const StyleWord switchOption[] = {{"immediate", 0x100},     {"rollover", 0x400},
                                  {"nodraw", 0x800},        {"modifiedclick", 0x1000},
                                  {"clickthrough", 0x2000}, {"shaped", 0x4000},
                                  {"scheme", 0x8000},       {"firecommand", 0x10000},
                                  {"toggle", 0x20000},      {"edit", 0x2000},
                                  {"hide-inactive", 0x200}, {"respectwidth", 0x40000},
                                  {"invert", 0x80000},      {nullptr, 0}};
const StyleWord buttonStyle[] = {{"default", 1}, {nullptr, 0}};
const StyleWord checkBoxKind[] = {{"cross", 1}, {nullptr, 0}};
const StyleWord checkBoxOption[] = {{"radio", 2}, {"usefont", 4}, {"push", 8}, {nullptr, 0}};
// A choice of one row, not a set of bits: joining "vert" 1 and "horiz" 2 would give 3, the value
// of "bySubView".
const StyleWord radioGroupAlign[] = {{"vert", 1}, {"horiz", 2}, {"bySubView", 3}, {nullptr, 0}};
const StyleWord radioGroupStyle[] = {{"respectValue", 1}, {nullptr, 0}};
const StyleWord scrollBarStyle[] = {{"horizontal", 0}, {"vertical", 1}, {nullptr, 0}};
const StyleWord sliderKind[] = {{"horizontal", 8},
                                {"vertical", 1},
                                {"vertical-small", 2},
                                {"horizontal-small", 0x10},
                                {"vertical-small-reversed", 4},
                                {"horizontal-small-reversed", 0x20},
                                {nullptr, 0}};
// "verticalsmallreverse" and "horizontalsmallreverse" set 4 and 0x20, the same bits as the two
// reversed words of sliderKind. The other options start at 0x40, above the kinds.
const StyleWord sliderOption[] = {{"no-reverse", 0x40},
                                  {"jump", 0x80},
                                  {"touch", 0x100},
                                  {"ramp", 0x200},
                                  {"relative", 0x4000},
                                  {"border", 0x400},
                                  {"popup", 0x800},
                                  {"volume", 0x1000},
                                  {"mousetransparent", 0x2000},
                                  {"verticalsmallreverse", 4},
                                  {"horizontalsmallreverse", 0x20},
                                  {"lightstriplinear", 0x10000},
                                  {"lightstriplinearmax", 0x20000},
                                  {"lightstripbilinear", 0x40000},
                                  {"scale", 0x80000},
                                  {"tiled", 0x100000},
                                  {"segments", 0x200000},
                                  {"showvalue", 0x400000},
                                  {"split", 0x800000},
                                  {"split-centered", 0x1000000},
                                  {"split-reversed", 0x2000000},
                                  {nullptr, 0}};
// "circular" comes first and is also the end of "relativ-circular". The longer word still reads as
// 1, because the "-" before "circular" joins it to the word and the first row does not match.
const StyleWord knobMode[] = {
    {"circular", 0}, {"relativ-circular", 1}, {"linear", 2}, {nullptr, 0}};
const StyleWord knobStyle[] = {{"popup-slider", 2}, {"rotate-handle", 0x40}, {"alphaDial", 4},
                               {"showvalue", 0x80}, {"invert", 8},           {"linear", 0x10},
                               {nullptr, 0}};
const StyleWord upDownBoxStyle[] = {{"updown", 1},         {"leftright", 2}, {"up", 4},
                                    {"down", 8},           {"left", 0x10},   {"right", 0x20},
                                    {"transparent", 0x40}, {"repeat", 0x80}, {nullptr, 0}};
const StyleWord optionMenuStyle[] = {{"transparent", 0x200},   {"nodropdown", 0x8000},
                                     {"commandmenu", 0x20000}, {"popdown", 0x10000},
                                     {"menubreak", 0x80000},   {"popupselect", 0x100000},
                                     {"rollover", 0x200000},   {"invisible", 0x400000},
                                     {"hidefirst", 0x800000},  {nullptr, 0}};
const StyleWord bitmapTextRotation[] = {{"rotate-90", 0x8000},
                                        {"rotate-180", 0x10000},
                                        {"rotate-270", 0x20000},
                                        {"rotate-360", 0x40000},
                                        {nullptr, 0}};
// With the end row alone, every text reads as 0 and every value is written as an empty text. The
// row has to stay, as the loops look at the word of the first row at once.
const StyleWord optionToggleStyle[] = {{nullptr, 0}};
const StyleWord frameStyle[] = {{"vertical", 2},
                                {"horizontal", 1},
                                {"wordwrap", 0x10},
                                {"clip", 0x20},
                                {"clipfirst", 0x40},
                                {"equalsize", 0x100},
                                {"table", 0x400},
                                {"wrapkeepsaspect", 0x800},
                                {"stretchmargin", 0x1000},
                                {"stretchspacing", 0x2000},
                                {"stretchviews", 0x4000},
                                {"dontgrow", 0x8000},
                                {"sizewindow", 4},
                                {"sizesiblings", 8},
                                {nullptr, 0}};
const StyleWord alignStyle[] = {{"hcenter", 1},    {"vcenter", 2},          {"right", 4},
                                {"bottom", 8},     {"hideclipped", 0x10},   {"hadjust", 0x20},
                                {"vadjust", 0x40}, {"resizeToChild", 0x80}, {nullptr, 0}};
const StyleWord alternativeStyle[] = {{"resizeToChild", 1},
                                      {"resizeParents", 2},
                                      {"alwaysActive", 4},
                                      {"limitLast", 8},
                                      {nullptr, 0}};
const StyleWord hoverPadStyle[] = {{"hesitate", 1}, {"modified", 2}, {nullptr, 0}};
const StyleWord expandableStyle[] = {{"exchange", 2},      {"title", 1},
                                     {"static-expand", 8}, {"title-expand", 0x10},
                                     {"start-expand", 4},  {nullptr, 0}};
// The sides use 8 to 0x40, a range that extensibleStyle leaves free, so a side and the styles fit
// in one value.
const StyleWord extensibleSide[] = {
    {"left", 0x20}, {"right", 0x40}, {"top", 8}, {"bottom", 0x10}, {nullptr, 0}};
const StyleWord extensibleStyle[] = {{"separator", 1},      {"inv", 2},
                                     {"resize", 4},         {"full-sep", 0x80},
                                     {"reset-sep", 0x100},  {"remember-ext", 0x200},
                                     {"no-defsize", 0x400}, {"no-resize-maximized", 0x800},
                                     {nullptr, 0}};
const StyleWord scrollViewStyle[] = {{"hscroll", 1},
                                     {"vscroll", 2},
                                     {"title", 4},
                                     {"titlegap", 8},
                                     {"border", 0x10},
                                     {"outline", 0x20},
                                     {"movetitle", 0x40},
                                     {"transparent", 0x80},
                                     {"transparentcontent", 0x100},
                                     {"slavetargetvertical", 0x200},
                                     {"slavetargethorizontal", 0x400},
                                     {"noscreencopy", 0x800},
                                     {"scrollwheelhorizontal", 0x1000},
                                     {"displaceneighbours", 0x2000},
                                     {"keepeditcontrol", 0x4000},
                                     {"autohidehorizontal", 0x8000},
                                     {"autohidevertical", 0x10000},
                                     {"adjusttargetwidth", 0x20000},
                                     {"adjusttargetheight", 0x40000},
                                     {nullptr, 0}};
// "extLastCol" is bit 34, beyond 32 bits, so a result cast to uint32 would lose it. For the
// writing functions it is a high half of 4 and a low half of 0.
const StyleWord listBoxStyle[] = {
    {"vlines", 0x80000},         {"hlines", 0x100000},         {"select", 0x200000},
    {"exclusive", 0x400000},     {"selectAlways", 0x800000},   {"close", 0x10000000},
    {"extLastCol", 0x400000000}, {"keyselection", 0x20000000}, {nullptr, 0}};
const StyleWord multiPaneStyle[] = {{"tabsTop", 1},   {"tabsBottom", 2},    {"hideTabs", 4},
                                    {"hideFrame", 8}, {"skipResize", 0x10}, {"respectValue", 0x20},
                                    {nullptr, 0}};
// A choice of one row, with negative numbers among them. styleFlagsToWord finds "solidrect" (-1)
// only when both halves are 0xFFFFFFFF; a high half of 0 would make 4294967295, which equals no
// row.
const StyleWord decorStyle[] = {
    {"workarea", 0},        {"dialogframe", 2},  {"groupframe", 3},        {"solidrect", -1},
    {"solidroundrect", -2}, {"framerect", -3},   {"invisible", -4},        {"mousedowntrue", -5},
    {"wheelmovetrue", -6},  {"separator", 0x11}, {"toptab-inactive", 0xE}, {nullptr, 0}};
// "horizontal" is 0, so it adds nothing when read, and styleFlagsToWords does not write it.
const StyleWord separatorStyle[] = {
    {"horizontal", 0}, {"vertical", 1},    {"tl-max", 2},       {"br-max", 4},
    {"keep-tl", 8},    {"keep-br", 0x10},  {"attach-tl", 0x20}, {"update", 0x40},
    {"simple", 0x100}, {"multiple", 0x80}, {"no-touch", 0x400}, {"reset-dclick", 0x800},
    {nullptr, 0}};
const StyleWord textViewStyle[] = {
    {"edit", 0x1000}, {"fit-string", 0x2000}, {"auto-size", 0x4000}, {nullptr, 0}};
const StyleWord labelStyle[] = {{"autowidth", 1}, {nullptr, 0}};
const StyleWord bitmapDisplayStyle[] = {
    {"inactive-dimmed", 1}, {"inactive-nodraw", 2}, {nullptr, 0}};
const StyleWord bitmapScaleStyle[] = {
    {"horizontal", 0}, {"vertical", 1}, {"manipulate", 2}, {nullptr, 0}};
const StyleWord progressBarStyle[] = {
    {"border", 1}, {"nodigits", 2}, {"animated", 4}, {nullptr, 0}};
const StyleWord textEditorStyle[] = {
    {"border", 1}, {"wordwrap", 2}, {"sync-on-detach", 4}, {"sync-on-focus", 8}, {nullptr, 0}};
const StyleWord pathSelectorStyle[] = {
    {"lable-top", 1},     {"allow-open-packages", 8}, {"hide-inactive", 2}, {"path-must-exists", 4},
    {"files-only", 0x10}, {"dirs-only", 0x20},        {nullptr, 0}};
// Each kind is a set of bits, largely those of windowOption: "panelstyle" 0xD0 is "closebutton"
// 0x10, "title" 0x40 and "frame" 0x80. As the kinds overlap, styleFlagsToWords turns 0xD0 into
// "windowstyle|panelstyle|dialogstyle", whereas styleFlagsToWord finds "panelstyle" alone.
const StyleWord windowKind[] = {{"windowstyle", 0xFD},
                                {"panelstyle", 0xD0},
                                {"dialogstyle", 0x400F0},
                                {"skinstyle", 0x8200},
                                {nullptr, 0}};
const StyleWord windowOption[] = {{"sizable", 1},
                                  {"maximize", 4},
                                  {"minimize", 8},
                                  {"closebutton", 0x10},
                                  {"title", 0x40},
                                  {"frame", 0x80},
                                  {"sizegrip", 0x800},
                                  {"menu", 0x20},
                                  {"noerase", 0x200},
                                  {"focusnavigation", 0x400},
                                  {"remembersize", 0x1000},
                                  {"rememberpos", 0x2000},
                                  {"rememberviews", 0x4000},
                                  {"clientmovable", 0x8000},
                                  {"closewindow", 0x20000},
                                  {"transparent", 0x40000000},
                                  {nullptr, 0}};
const StyleWord templateButtons[] = {{"ok", 1}, {"cancel", 2}, {nullptr, 0}};
const StyleWord backgroundStyle[] = {
    {"scale", 1},          {"hrepeat", 2},        {"vrepeat", 4},
    {"animate", 8},        {"custom", 0x10},      {"tiledmargin", 0x20},
    {"tiledborder", 0x40}, {"keepaspect", 0x100}, {nullptr, 0}};
const StyleWord templateViewStyle[] = {{"focusController", 1}, {nullptr, 0}};
// The kinds end at 0x10 and columnOption starts at 0x10000, so the values of both tables can share
// one number.
const StyleWord columnKind[] = {{"text", 1},      {"counter", 2},   {"checkbox", 4},
                                {"checkmark", 8}, {"bitmap", 0x10}, {nullptr, 0}};
const StyleWord columnOption[] = {{"edit", 0x10000}, {"doubleclick", 0x20000}, {nullptr, 0}};
const StyleWord columnListStyle[] = {{"move", 1}, {"size", 2},        {"translate", 4},
                                     {"sort", 8}, {"hideable", 0x10}, {nullptr, 0}};
const StyleWord customItemStyle[] = {{"fixed", 1},      {"hidden", 2},      {"variant", 8},
                                     {"sizable", 0x10}, {"floating", 0x20}, {nullptr, 0}};
const StyleWord customSettingsStyle[] = {{"grouping", 1}, {"reorder", 2},   {"sizewindow", 4},
                                         {"extended", 8}, {"nomenu", 0x10}, {"vertical", 0x20},
                                         {nullptr, 0}};
const StyleWord fontStyle[] = {{"bold", 1},        {"italic", 2},    {"underline", 4},
                               {"condense", 0x10}, {"extend", 0x20}, {"shadow", 0x40},
                               {"outline", 0x80},  {nullptr, 0}};
const StyleWord forLoopStyle[] = {{"failskip", 1}, {"failspace", 2}, {nullptr, 0}};
// "once" is 0 and so reads the same as a text without "repeat". The values stay below 0x8000,
// which keeps the int16 of parseAnimationMode from turning negative.
const StyleWord animationMode[] = {{"once", 0},
                                   {"repeat", 1},
                                   {"forward", 0x10},
                                   {"backward", 0x20},
                                   {"interrupt", 0x40},
                                   {"done-draw-nothing", 0x200},
                                   {"done-draw-disable", 0x100},
                                   {nullptr, 0}};
// The words also occur in backgroundStyle with other numbers: "hrepeat" is 1 here and 2 there. A
// value can only be written back with the table it was read from.
const StyleWord dynamicBitmapStyle[] = {{"hrepeat", 1}, {"vrepeat", 2}, {nullptr, 0}};
const StyleWord filmStripAlign[] = {{"vertical", 0}, {"horizontal", 1}, {nullptr, 0}};
const StyleWord presetFlags[] = {{"temporary", 1}, {nullptr, 0}};

}  // namespace StyleWords

namespace {

// Letters and "-" join a word; ASCII letters and every byte of a multi-byte
// character count as letters.
bool joinsWord(char c) {
    // char may be signed, in which case bytes from 0x80 up would be negative and fail the
    // comparison below.
    auto byte = static_cast<unsigned char>(c);
    // Everything else ends a word, including digits, spaces and the "|" that styleFlagsToWords
    // puts between words.
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte >= 0x80 || c == '-';
}

}  // namespace

// Finds the word in the text and accepts it only when no joining character touches it on either
// side. "led" is not matched in "ledmixmap", as "m" follows, nor "vertical" in "vertical-small",
// as "-" follows; "led|border" does match "led". Case counts, and a null argument or an empty word
// gives false.
bool matchesStyleWord(const char* text, const char* word) {
    if (!text || !word || !*word)
        return false;
    const char* found = std::strstr(text, word);
    if (!found)
        return false;
    // At the very start of the text there is no byte before the word to look at.
    if (found > text && joinsWord(found[-1]))
        return false;
    char after = found[std::strlen(word)];
    return after == 0 || !joinsWord(after);
}

namespace {

// The bytes a text holds, so that most words of a table are ruled out
// without a search: a word whose first or second byte the text lacks does
// not occur in it.
class BytesOf {
public:
    // The text must not be null; both readers test that before they build this.
    explicit BytesOf(const char* text) {
        for (const char* at = text; *at; at++) {
            auto byte = static_cast<unsigned char>(*at);
            // One bit for each of the 256 byte values, in four numbers of 64 bits. For "e", which
            // is 101, that is bit 37 of bits[1]: 101 >> 6 is 1 and 101 & 63 is 37.
            bits[byte >> 6] |= uint64(1) << (byte & 63);
        }
    }
    bool mayHold(const char* word) const {
        // A yes means only that both bytes occur somewhere, in any order, so matchesStyleWord
        // still has to decide. A word of one byte is judged by that byte alone.
        return holds(word[0]) && (word[1] == 0 || holds(word[1]));
    }

private:
    bool holds(char c) const {
        auto byte = static_cast<unsigned char>(c);
        return (bits[byte >> 6] >> (byte & 63)) & 1;
    }
    uint64 bits[4] = {};
};

// The latest results of the readers below over the tables of this file,
// per thread: a description names the same few style texts on element
// after element. Only those tables are remembered, as their words never
// change; texts longer than a slot are read every time.
class StyleMemo {
public:
    // Looks for the table and the text together, since a word can have different flags in
    // different tables. The parse function is not part of the key: calls for the same table must
    // pass the same one, or one reader would get the result of another. A slot not yet used has a
    // null table and so matches no real one.
    template <class Parse>
    int64 get(const char* text, const StyleWord* table, Parse parse) {
        for (const Slot& slot : slots)
            if (slot.table == table && std::strcmp(slot.text, text) == 0)
                return slot.flags;
        int64 flags = parse(text, table);
        size_t length = std::strlen(text);
        // The end byte needs room too, so texts of up to 47 bytes are kept.
        if (length < sizeof(Slot::text)) {
            Slot& slot = slots[next];
            // The slots are filled in turn and then from the first again, so the ninth new text
            // replaces the oldest. A hit does not change this order.
            next = (next + 1) % kSlots;
            slot.table = table;
            slot.flags = flags;
            std::memcpy(slot.text, text, length + 1);
        }
        return flags;
    }

private:
    static constexpr uint32 kSlots = 8;
    struct Slot {
        // The table is known by its address, so it must live, unchanged, as long as the thread's
        // memory does.
        const StyleWord* table;
        int64 flags;
        char text[48];
    };
    // Neither this nor next has an initial value of its own; the zeros come from the "= {}" of
    // styleMemo. The search needs null tables in unused slots, and next must start below kSlots.
    Slot slots[kSlots];
    uint32 next;
};

// The library is linked at start-up, never only loaded later, so the fast
// model serves.
constinit thread_local StyleMemo styleMemo __attribute__((tls_model("initial-exec"))) = {};

// The flags of a text of one of this file's tables; null and empty texts
// are not looked up.
int64 rememberedFlags(const char* text, const StyleWord* table) {
    // This has to come before the lookup, which compares and measures the text without a null
    // test.
    if (!text || !*text)
        return 0;
    return styleMemo.get(text, table, &parseStyleFlags);
}

}  // namespace

// Joins the flags of every row whose word matches, in whatever order the text names them. With
// attach, "left|top" gives 0x100 | 0x200 = 0x300. Words without a row are passed over, and a null
// or empty text or a null table gives 0.
int64 parseStyleFlags(const char* text, const StyleWord* table) {
    int64 flags = 0;
    if (!text || !*text || !table)
        return flags;
    // Built once per call, so the text is walked a single time here and most rows then cost two
    // bit tests.
    BytesOf bytes(text);
    for (const StyleWord* row = table; row->word; row++)
        if (bytes.mayHold(row->word) && matchesStyleWord(text, row->word))
            flags |= row->flags;
    return flags;
}

// The order of the table decides, not that of the text: with switchKind, "menu|push" gives 0, as
// the row of "push" comes before that of "menu". A result of 0 can mean such a row or no match at
// all.
int64 parseStyleWord(const char* text, const StyleWord* table) {
    if (!text || !*text || !table)
        return 0;
    BytesOf bytes(text);
    for (const StyleWord* row = table; row->word; row++)
        if (bytes.mayHold(row->word) && matchesStyleWord(text, row->word))
            return row->flags;
    return 0;
}

// One kind in the low bits joined with any number of options from 0x100 up: "onoff|immediate"
// gives 1 | 0x100 = 0x101. A text without a kind reads like "push", which is 0.
uint32 parseButtonStyle(const char* text) {
    return static_cast<uint32>(parseStyleWord(text, StyleWords::switchKind) |
                               parseStyleFlags(text, StyleWords::switchOption));
}

uint32 parseTextStyle(const char* text) {
    return static_cast<uint32>(rememberedFlags(text, StyleWords::textDisplay));
}

// The same text is read against both tables, each passing over the other's words:
// "border|no-updown" gives 1 | 0x100000 = 0x100001.
uint32 parseValueBoxStyle(const char* text) {
    return parseTextStyle(text) | static_cast<uint32>(parseStyleFlags(text, StyleWords::valueBox));
}

// The values are bits apart from "once", so they are joined: "repeat|forward" gives 1 | 0x10 =
// 0x11.
int16 parseAnimationMode(const char* text) {
    return static_cast<int16>(
        static_cast<uint16>(parseStyleFlags(text, StyleWords::animationMode) & 0xFFFF));
}

uint32 parseAttachment(const char* text) {
    // "all" counts only as the whole text. It has no row in attach, so "all|left" gives just
    // 0x100.
    if (text && std::strcmp(text, "all") == 0)
        return 0xF00;
    return static_cast<uint32>(rememberedFlags(text, StyleWords::attach));
}

// The default stands in for a null or empty text and for one without a known word. It is not mixed
// with words that were found: with a default of 1, "right|top" gives 2 | 0x10 = 0x12.
uint32 parseJustification(const char* text, uint32 defaultValue) {
    if (!text)
        return defaultValue;
    // This must come before the table is read, because a 0 from there means that nothing was found
    // and would bring the default. Joined with other words, "center" adds nothing: "center|top"
    // gives 0x10.
    if (std::strcmp(text, "center") == 0)
        return 0;
    auto flags = static_cast<uint32>(rememberedFlags(text, StyleWords::justification));
    return flags ? flags : defaultValue;
}

uint32 parseJustificationOrLeft(const char* text) {
    return parseJustification(text, 1);
}

namespace {

int64 joined(uint32 high, uint32 low) {
    // The high half is widened before the shift, as shifting a 32-bit number by 32 is undefined.
    // Halves of 4 and 0 make 0x400000000.
    return static_cast<int64>((static_cast<uint64>(high) << 32) | low);
}

}  // namespace

// Looks for a row equal to the whole value, so a sum of several flags gives an empty text. A value
// of 0 can have a word, such as "push" in switchKind. Where two rows are equal, the first is
// taken.
String styleFlagsToWord(uint32 flagsHigh, uint32 flagsLow, const StyleWord* table) {
    String out("");
    int64 value = joined(flagsHigh, flagsLow);
    if (table)
        for (const StyleWord* row = table; row->word; row++)
            if (row->flags == value) {
                out.assignText8(row->word);
                break;
            }
    return out;
}

// Writes the word of each row that shares a bit with the value, in the order of the table: 0x300
// with attach gives "left|top", which parseStyleFlags reads back as 0x300. Bits without a row are
// left out, and a null table gives an empty text.
String styleFlagsToWords(uint32 flagsHigh, uint32 flagsLow, const StyleWord* table) {
    String out("");
    int64 value = joined(flagsHigh, flagsLow);
    if (table)
        for (const StyleWord* row = table; row->word; row++) {
            // One common bit is enough, even for a row of several bits. Rows of 0 are skipped here
            // for every value.
            if ((row->flags & value) == 0)
                continue;
            // The separator goes before each word but the first, so none is left at the end.
            if (!out.isEmpty())
                out.appendText8("|");
            out.appendText8(row->word);
        }
    return out;
}

}  // namespace Kestrovan
