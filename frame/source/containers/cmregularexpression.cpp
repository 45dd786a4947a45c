#include "containers/cmregularexpression.h"

#include <vector>

#include "containers/farchive.h"
#include "containers/fstream.h"

namespace Kestrovan {

namespace {

const char16 kNoText[1] = {0};

int32 wideLength(const char16* text) {
    int32 n = 0;
    while (text[n] != 0) n++;
    return n;
}

// toLowerChar16, with ASCII lowered here.
inline char16 lowered(char16 c) {
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16(c + 32) : c;
    return toLowerChar16(c);
}

// One step of a pattern, read from left to right as the matcher reads it.
struct PatternStep {
    enum Kind { kCharacter, kOptional, kAnyRun, kTextEnd };
    Kind kind;
    char16 c;
    // For a star: it is the pattern's last character, the only case in which
    // it also matches at the end of the text.
    bool last;
};

// Room for n values, inside the object when n is small: a match of a short
// text against a short pattern allocates nothing.
template <class T, size_t kInside = 128>
class ShortBuffer {
public:
    explicit ShortBuffer(size_t n) {
        if (n > kInside) {
            spilled.resize(n);
            values = spilled.data();
        }
    }
    T& operator[](size_t i) { return values[i]; }

private:
    T inside[kInside];
    std::vector<T> spilled;
    T* values = inside;
};

// Reads the pattern from from on into steps (room for length - from),
// lowering the characters to match when asked; answers the number of steps.
size_t readSteps(const char16* pattern, int32 length, int32 from, bool lower,
                 ShortBuffer<PatternStep>& steps) {
    size_t n = 0;
    for (int32 i = from; i < length;) {
        char16 c = pattern[i];
        if (c == u'?') {
            steps[n++] = {PatternStep::kOptional, 0, false};
            i++;
        } else if (c == u'*') {
            steps[n++] = {PatternStep::kAnyRun, 0, i == length - 1};
            i++;
        } else if (c == u'\\' && i + 1 < length) {
            char16 escaped = pattern[i + 1];
            steps[n++] = {PatternStep::kCharacter, lower ? lowered(escaped) : escaped, false};
            i += 2;
        } else if (c == u'\\') {
            // A lone backslash at the end escapes the pattern's terminator,
            // which equals only the text's.
            steps[n++] = {PatternStep::kTextEnd, 0, false};
            i++;
        } else {
            steps[n++] = {PatternStep::kCharacter, lower ? lowered(c) : c, false};
            i++;
        }
    }
    return n;
}

}  // namespace

MetaClass CmRegularExpression::metaClass("CmRegularExpression", &CmRegularExpression::create,
                                         nullptr, &CmObject::metaClass);

FObject* CmRegularExpression::create() {
    return new CmRegularExpression(nullptr, true);
}

CmRegularExpression::CmRegularExpression(const char16* pattern, bool caseSensitive)
    : pattern(pattern ? pattern : kNoText), caseSensitive(caseSensitive ? 1 : 0) {}

CmRegularExpression* CmRegularExpression::clone() const {
    auto* copy = new CmRegularExpression(nullptr, caseSensitive != 0);
    copy->pattern.assignString(pattern);
    copy->caseSensitive = caseSensitive;
    return copy;
}

bool CmRegularExpression::save(FArchive& archive) {
    pattern.writeToArchive(archive);
    if (FStream* stream = archive.getStream())
        stream->writeBool(caseSensitive != 0);
    return true;
}

bool CmRegularExpression::load(FArchive& archive) {
    if (!pattern.readFromArchive(archive))
        return false;
    bool flag = false;
    if (FStream* stream = archive.getStream())
        stream->readBool(flag);
    caseSensitive = flag ? 1 : 0;
    return true;
}

const char16* CmRegularExpression::patternChars() const {
    const char16* chars = pattern.chars16();
    return chars ? chars : kNoText;
}

bool CmRegularExpression::hasPlainTextMarker() const {
    const char16* chars = patternChars();
    for (int32 i = 0; chars[i] != 0 && chars[i + 1] != 0; i++) {
        if (chars[i] == u'*' && chars[i + 1] == u'*' && (i == 0 || chars[i - 1] != u'\\'))
            return true;
    }
    return false;
}

bool CmRegularExpression::match(const char16* text) const {
    if (!text)
        text = kNoText;
    if (hasPlainTextMarker())
        return pattern.compareFrom(0, ConstString(text), -1, caseSensitive == 0) == 0;
    return matchFrom(text, 0, 0);
}

// The matcher reads the pattern from left to right: a character must equal
// the text's; '?' goes on with or without one text character; '*' goes on at
// every text position from here to the end (or, at the end of the text,
// only when it is the pattern's last character). Whether the rest of the
// pattern from a step matches the text from a position depends on nothing
// else, so instead of backtracking (which takes exponential time with many
// stars) the answers are worked out once per step and position: from the
// last step back to the first, each row of answers over the text positions
// from the one before it. Time grows with steps times text length; memory
// with the text length only.
bool CmRegularExpression::matchFrom(const char16* text, int32 textPosition,
                                    int32 patternPosition) const {
    if (!text)
        text = kNoText;
    const char16* chars = patternChars();
    int32 patternLength = wideLength(chars);
    int32 textLength = wideLength(text);
    int32 from = textPosition < 0 ? 0 : (textPosition > textLength ? textLength : textPosition);
    int32 p = patternPosition < 0
                  ? 0
                  : (patternPosition > patternLength ? patternLength : patternPosition);
    bool ignoreCase = caseSensitive == 0;

    const size_t end = static_cast<size_t>(textLength - from);  // the row's last index
    ShortBuffer<char16> rest(end);
    for (size_t j = 0; j < end; j++)
        rest[j] = ignoreCase ? lowered(text[from + j]) : text[from + j];

    // row[j]: the steps after the current one match the text from from + j.
    ShortBuffer<uint8> row(end + 1);
    for (size_t j = 0; j < end; j++) row[j] = 0;
    row[end] = 1;
    ShortBuffer<PatternStep> steps(static_cast<size_t>(patternLength - p));
    for (size_t s = readSteps(chars, patternLength, p, ignoreCase, steps); s-- > 0;) {
        const PatternStep* step = &steps[s];
        bool any = false;
        switch (step->kind) {
            case PatternStep::kCharacter: {
                char16 c = step->c;
                for (size_t j = 0; j < end; j++) {
                    row[j] = rest[j] == c && row[j + 1];
                    any |= row[j] != 0;
                }
                row[end] = 0;
                break;
            }
            case PatternStep::kOptional:
                for (size_t j = 0; j < end; j++) {
                    row[j] = row[j] || row[j + 1];
                    any |= row[j] != 0;
                }
                any |= row[end] != 0;
                break;
            case PatternStep::kAnyRun: {
                uint8 later = row[end];
                row[end] = step->last ? 1 : 0;
                for (size_t j = end; j-- > 0;) {
                    later |= row[j];
                    row[j] = later;
                }
                any = later != 0 || step->last;
                break;
            }
            case PatternStep::kTextEnd:
                for (size_t j = 0; j < end; j++) row[j] = 0;
                any = row[end] != 0;
                break;
        }
        if (!any)
            return false;
    }
    return row[0] != 0;
}

}  // namespace Kestrovan
