// The style words of GUI descriptions: each style attribute is a list of
// words matched against a fixed table of {word, 64-bit flags}. A word counts
// when its first occurrence in the text is whole: neither the character
// before nor the one after it is a letter or "-". A table is read either as
// flags (every word that counts, ORed: parseStyleFlags) or as a choice (the
// first row, in table order, whose word counts: parseStyleWord); the writers
// turn flags back into words joined by "|".
#pragma once

#include "base/fstring.h"

namespace Kestrovan {

struct StyleWord {
    const char* word;  // null ends the table
    int64 flags;
};

namespace StyleWords {
extern const StyleWord attach[];
extern const StyleWord justification[];
extern const StyleWord textDisplay[];
extern const StyleWord edit[];
extern const StyleWord valueBox[];
extern const StyleWord switchKind[];
extern const StyleWord switchOption[];
extern const StyleWord buttonStyle[];
extern const StyleWord checkBoxKind[];
extern const StyleWord checkBoxOption[];
extern const StyleWord radioGroupAlign[];
extern const StyleWord radioGroupStyle[];
extern const StyleWord scrollBarStyle[];
extern const StyleWord sliderKind[];
extern const StyleWord sliderOption[];
extern const StyleWord knobMode[];
extern const StyleWord knobStyle[];
extern const StyleWord upDownBoxStyle[];
extern const StyleWord optionMenuStyle[];
extern const StyleWord bitmapTextRotation[];
extern const StyleWord optionToggleStyle[];
extern const StyleWord frameStyle[];
extern const StyleWord alignStyle[];
extern const StyleWord alternativeStyle[];
extern const StyleWord hoverPadStyle[];
extern const StyleWord expandableStyle[];
extern const StyleWord extensibleSide[];
extern const StyleWord extensibleStyle[];
extern const StyleWord scrollViewStyle[];
extern const StyleWord listBoxStyle[];
extern const StyleWord multiPaneStyle[];
extern const StyleWord decorStyle[];
extern const StyleWord separatorStyle[];
extern const StyleWord textViewStyle[];
extern const StyleWord labelStyle[];
extern const StyleWord bitmapDisplayStyle[];
extern const StyleWord bitmapScaleStyle[];
extern const StyleWord progressBarStyle[];
extern const StyleWord textEditorStyle[];
extern const StyleWord pathSelectorStyle[];
extern const StyleWord windowKind[];
extern const StyleWord windowOption[];
extern const StyleWord templateButtons[];
extern const StyleWord backgroundStyle[];
extern const StyleWord templateViewStyle[];
extern const StyleWord columnKind[];
extern const StyleWord columnOption[];
extern const StyleWord columnListStyle[];
extern const StyleWord customItemStyle[];
extern const StyleWord customSettingsStyle[];
extern const StyleWord fontStyle[];
extern const StyleWord forLoopStyle[];
extern const StyleWord animationMode[];
extern const StyleWord dynamicBitmapStyle[];
extern const StyleWord filmStripAlign[];
extern const StyleWord presetFlags[];
}  // namespace StyleWords

// Whether the word counts in the text (its first occurrence is whole).
bool matchesStyleWord(const char* text, const char* word);
// OR of the flags of every row whose word counts; 0 for null text.
int64 parseStyleFlags(const char* text, const StyleWord* table);
// The flags of the first row whose word counts; 0 when none.
int64 parseStyleWord(const char* text, const StyleWord* table);
// The "push" choice OR the switch options, low 32 bits.
uint32 parseButtonStyle(const char* text);
// The text-display words; with the value-box words for parseValueBoxStyle.
uint32 parseTextStyle(const char* text);
uint32 parseValueBoxStyle(const char* text);
// The animation modes, the low 16 bits.
int16 parseAnimationMode(const char* text);
// "all" is every side (0xF00); else the attach words.
uint32 parseAttachment(const char* text);
// Null text: the default; "center": 0; else the justification words, a
// result of 0 giving the default.
uint32 parseJustification(const char* text, uint32 defaultValue);
uint32 parseJustificationOrLeft(const char* text);
// The word of the first row whose flags equal the value; "" when none.
String styleFlagsToWord(uint32 flagsHigh, uint32 flagsLow, const StyleWord* table);
// The words of every row whose flags share a bit with the value, in table
// order, joined by "|"; "" when none.
String styleFlagsToWords(uint32 flagsHigh, uint32 flagsLow, const StyleWord* table);

}  // namespace Kestrovan
