/*
 * Turns view attributes into fields and back, and settles sizes given as arithmetic. A plain
 * "size" or "rect" is stored at once by readAttributes; other size text is kept as the size
 * expression. Later prepare calls resolveSize, which has evaluateSizeExpression split the text at
 * commas, partValue work through the operators and operandValue fetch numbers, metrics,
 * definitions or edges. The edge of another view first resolves that view, so these calls recurse,
 * with a depth count that ends circular references. Names are looked up through ancestors, so the
 * node must hang in its tree before prepare runs.
 */
#include "gui/descriptions/fviewnode.h"

#include <cstring>
#include <string>
#include <string_view>

#include "base/fstreamer.h"
#include "base/tarray.h"
#include "containers/cmcontainer.h"
#include "containers/itranslator.h"
#include "gui/descriptions/flogicnodes.h"
#include "gui/descriptions/fstructurenodes.h"
#include "gui/descriptions/fstylewords.h"
#include "gui/descriptions/fxmlattributes.h"
#include "gui/graphics/ugeometry.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isOperator(char c) {
    return c == '+' || c == '-' || c == '*' || c == '/';
}

// The result is a view into the same characters, so it lives no longer than the text passed in.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Size arithmetic is 32-bit: computed in 64 bits and wrapped, so that an
// overflow (or the smallest value divided by -1) wraps instead of trapping.
int32 wrap32(int64 value) {
    // Keeps the low 32 bits: 2147483647 + 1 becomes -2147483648.
    return static_cast<int32>(static_cast<uint32>(static_cast<uint64>(value)));
}

// The first integer of the text, searching forward one character at a time;
// a "-" right before the digits belongs to it. 0 when there is none.
int32 firstInteger(std::string_view text) {
    for (size_t at = 0; at < text.size(); at++) {
        if (!isDigit(text[at]))
            continue;
        // The sign must touch the digits: "a-12b" gives -12, "- 12" gives 12.
        bool negative = at > 0 && text[at - 1] == '-';
        uint64 value = 0;
        for (; at < text.size() && isDigit(text[at]); at++)
            value = (value * 10 + static_cast<uint64>(text[at] - '0')) & 0xFFFFFFFFull;
        // The loop masks to 32 bits at each digit, so a long number cannot overflow on the way:
        // 4294967297 ends as 1.
        return wrap32(negative ? -static_cast<int64>(value) : static_cast<int64>(value));
    }
    return 0;
}

int32 combine(int32 running, char op, int32 operand) {
    switch (op) {
        case '+':
            return wrap32(int64(running) + operand);
        case '-':
            return wrap32(int64(running) - operand);
        case '*':
            return wrap32(int64(running) * operand);
        case '/':
            // Dividing by zero leaves the running value as it is.
            return operand == 0 ? running : wrap32(int64(running) / operand);
        default:
            return running;
    }
}

int32 definedValue(const FViewNode* node, const std::string& name) {
    // Definitions belong to the skin, so a node outside of one sees 0 for each name. The same 0
    // stands for an unknown name.
    auto* root = static_cast<FSkinNode*>(node->findAncestor(FTagNode::kSkin));
    if (!root)
        return 0;
    FTagNode* definitions = root->getDefinitionsNode();
    for (int32 i = 0; i < definitions->getChildCount(); i++) {
        FTagNode* child = definitions->getChild(i);
        // The tag test also makes the cast below valid. The first definition with the name counts.
        if (child->getTagId() != FTagNode::kDefine || child->name.isEmpty() ||
            child->name.compareFrom(0, ConstString(name.c_str())) != 0)
            continue;
        return static_cast<FDefinitionNode*>(child)->value;
    }
    return 0;
}

int32 schemeMetric(const std::string& name) {
    UScheme* scheme = UScheme::mainScheme;
    int32 index = UScheme::findMetric(name.c_str());
    // Without a main scheme, or for a name it does not know, the metric counts as 0 and the
    // expression goes on.
    return scheme && index >= 0 ? scheme->getMetric(index) : 0;
}

// The value of one operand; false when a view referred to fails to resolve.
bool operandValue(FViewNode* node, std::string_view text, int32 depth, int32& out) {
    out = 0;
    if (text.empty())
        return true;
    // The first character decides: a letter starts a name, anything else is searched for a number.
    if (!isAsciiLetter(text.front())) {
        out = firstInteger(text);
        return true;
    }
    size_t dot = text.find('.');
    if (dot == std::string_view::npos) {
        // A bare word is an edge of the node itself. During its own evaluation that is the size
        // from before, since the result is stored at the end.
        out = node->getEdge(std::string(text).c_str());
        return true;
    }
    // Split at the first dot: "findNext.bottom" looks for the view "findNext" and its edge
    // "bottom". The words "scheme" and "def" are tested first, so a view with such a name cannot
    // be referred to.
    std::string_view word = text.substr(0, dot);
    std::string rest(text.substr(dot + 1));
    if (word == "scheme") {
        out = schemeMetric(rest);
        return true;
    }
    if (word == "def") {
        out = definedValue(node, rest);
        return true;
    }
    // Views are searched from the enclosing template. Without a template or a match the operand
    // stays 0, which is not a failure.
    FViewNode* owner = node->getTemplateNode();
    FTagNode* found = owner ? owner->findViewInVariants(std::string(word).c_str()) : nullptr;
    if (!found)
        return true;
    auto* view = static_cast<FViewNode*>(found);
    // The other view may still have a pending expression, so it is resolved before its edge is
    // read. The node itself is left out, as it would start its own evaluation again.
    if (view != node && !view->resolveSize(depth + 1))
        return false;
    out = view->getEdge(rest.c_str());
    return true;
}

// One part of the expression: a signed number, or operands joined by
// operators, strictly from left to right.
bool partValue(FViewNode* node, std::string_view part, int32 depth, int32& out) {
    out = 0;
    // A part beginning with "-" is taken as one number and its operators are not applied: "-5+10"
    // gives -5.
    if (!part.empty() && part.front() == '-') {
        out = firstInteger(part);
        return true;
    }
    int32 running = 0;
    // Starting from 0 with a pending "+" lets the first operand go through combine like the
    // others. There is no precedence: "2+3*4" becomes 2, then 5, then 20.
    char pending = '+';
    size_t at = 0;
    while (at < part.size() && isOperator(part[at])) at++;
    while (at < part.size()) {
        size_t end = at;
        while (end < part.size() && !isOperator(part[end])) end++;
        std::string_view operand = trimmed(part.substr(at, end - at));
        if (!operand.empty()) {
            int32 value = 0;
            if (!operandValue(node, operand, depth, value))
                return false;
            running = combine(running, pending, value);
        }
        if (end >= part.size())
            break;
        // In a run of operators the first one counts and the rest are skipped: "10--3" gives 7.
        pending = part[end];
        at = end + 1;
        while (at < part.size() && isOperator(part[at])) at++;
    }
    out = running;
    return true;
}

// The caller's buffer keeps the characters alive after the copy is gone; the pointer holds until
// that buffer changes. The copy spares the original from being narrowed.
const char* text8(const String& text, std::string& buffer) {
    String copy(text);
    if (copy.isWideText())
        copy.narrow(0);
    buffer = copy.isEmpty() ? "" : copy.chars8();
    return buffer.c_str();
}

}  // namespace

String readTitleText(const char* text) {
    String wide;
    assignTitleText(wide, text);
    return wide;
}

void assignTitleText(String& wide, const char* text) {
    if (!text || !*text) {
        // As assigning a new empty string would leave it; a node's fresh
        // field is so already.
        if (!wide.isEmpty() || !wide.isWideText() || wide.getBuffer())
            wide = String();
        return;
    }
    // A short text is widened on the stack and stored once; a long one, or
    // one the code page refuses, goes through an 8-bit copy as before.
    constexpr int32 kOnStack = 256;
    char16 onStack[kOnStack];
    // The length test leaves room for the terminating zero, so up to 255 bytes take the short way.
    int32 written = std::strlen(text) < size_t(kOnStack)
                        ? ConstString::convertToWide(onStack, text, kOnStack, 0)
                        : 0;
    // The count includes the terminating zero, hence the "written - 1" below. A count of 1 or less
    // means no usable text, and the 8-bit way takes over.
    if (written > 1) {
        wide.assignText16(onStack, written - 1);
    } else {
        wide.assignText8(text);
        wide.widen(0);
    }
    // Translation comes last because it works on the wide text. When the translator returns null,
    // the text stays untranslated.
    if ((guiFlags & kTranslateTitles) && TranslatorGlobals::translator && !wide.isEmpty())
        if (const char16* translated = TranslatorGlobals::translator->translate(wide.chars16()))
            wide.assignText16(translated);
}

void FViewNode::readAttributes(CmContainer* attributes) {
    // The common attributes in one pass over the list; the first of a name
    // counts, as in every look-up.
    enum { kName, kData, kSize, kRect, kAttach, kTitle, kTip, kCommand, kCursor, kFocus, kCount };
    static const char* const kNames[kCount] = {"name",  "data", "size",    "rect",   "attach",
                                               "title", "tip",  "command", "cursor", "focus"};
    const char* texts[kCount];
    getXmlAttributes(attributes, kNames, kCount, texts);
    setXmlText(name, texts[kName]);
    setXmlText(data, texts[kData]);
    // Starts from the present size. The parser writes its outputs on full success alone, so a
    // failed attempt changes nothing.
    Point position(size.x, size.y);
    int32 width = size.width, height = size.height;
    Rect rect;
    // The order of the attempts sets the priority. "0,0,30+5,20" is no plain size, so a valid
    // "rect" would win over it; without one the text waits for resolveSize.
    if (parseXmlSize(texts[kSize], position, width, height)) {
        size = {position.h, position.v, width, height};
    } else if (parseXmlRect(texts[kRect], rect)) {
        // A "rect" names corners, while size keeps an extent: "10,20,110,50" becomes x 10, y 20,
        // width 100, height 30.
        size = {rect.left, rect.top, wrap32(int64(rect.right) - rect.left),
                wrap32(int64(rect.bottom) - rect.top)};
    } else {
        setXmlText(sizeExpression, texts[kSize]);
    }
    // A missing "attach" keeps the present flags, unlike the texts around it, which are emptied
    // when missing.
    if (texts[kAttach])
        attach = parseAttachment(texts[kAttach]);
    assignTitleText(title, texts[kTitle]);
    assignTitleText(tip, texts[kTip]);
    setXmlText(command, texts[kCommand]);
    setXmlText(cursor, texts[kCursor]);
    // Any value containing "no" sets the flag; a missing or different one clears it.
    focus = texts[kFocus] && std::strstr(texts[kFocus], "no") ? 1 : 0;
}

void FViewNode::writeAttributes(CmContainer* attributes) {
    FTagNode::writeAttributes(attributes);
    if (size.x == 0 && size.y == 0 && size.width == 0 && size.height == 0)
        setXmlAttribute(attributes, "size", "");
    else
        setXmlSizeAttribute(attributes, "size", Point(size.x, size.y), size.width, size.height);
    // The four sides together have a word of their own; other combinations are written side by
    // side.
    if (attach == kAttachAll)
        setXmlAttribute(attributes, "attach", "all");
    else
        setXmlAttribute(attributes, "attach", styleFlagsToWords(0, attach, StyleWords::attach));
    setXmlAttribute(attributes, "title", title);
    setXmlAttribute(attributes, "tip", tip);
    setXmlAttribute(attributes, "command", command);
    setXmlAttribute(attributes, "cursor", cursor);
    if (focus)
        setXmlAttribute(attributes, "focus", "no");
}

void FViewNode::prepare() {
    // Done before the children are prepared, so that they find this node's size settled if
    // evaluation succeeded. The result is not needed here, because depth 0 lies within the limit.
    resolveSize(0);
    FTagNode::prepare();
}

bool FViewNode::read(FStreamer& streamer) {
    if (!FTagNode::read(streamer))
        return false;
    // The sequence is the binary format and must stay the same as in write. Note that cursor
    // precedes command here, while the attributes are handled the other way round.
    streamer.readInt32(size.x);
    streamer.readInt32(size.y);
    streamer.readInt32(size.width);
    streamer.readInt32(size.height);
    streamer.readUInt32(attach);
    return readTagString(streamer, title) && readTagString(streamer, tip) &&
           readTagString(streamer, cursor) && readTagString(streamer, command);
}

bool FViewNode::write(FStreamer& streamer) {
    if (!FTagNode::write(streamer))
        return false;
    streamer.writeInt32(size.x);
    streamer.writeInt32(size.y);
    streamer.writeInt32(size.width);
    streamer.writeInt32(size.height);
    streamer.writeUInt32(attach);
    return writeTagString(streamer, title) && writeTagString(streamer, tip) &&
           writeTagString(streamer, cursor) && writeTagString(streamer, command);
}

FViewNode* FViewNode::getTemplateNode() const {
    return static_cast<FViewNode*>(findAncestor(kTemplate));
}

bool FViewNode::resolveSize(int32 depth) {
    // Tested before the depth, so a view with a settled size can be used at any level.
    if (sizeExpression.isEmpty())
        return true;
    // Two views that refer to each other end here: the call at depth 11 refuses, the evaluation at
    // depth 10 fails and keeps its old fields, and the levels above calculate with those.
    if (depth > kMaxSizeDepth)
        return false;
    std::string expression;
    Rect rect;
    if (evaluateSizeExpression(this, text8(sizeExpression, expression), rect, depth)) {
        size = {rect.left, rect.top, wrap32(int64(rect.right) - rect.left),
                wrap32(int64(rect.bottom) - rect.top)};
        // Emptied after success, so later references to this view use the stored fields. After a
        // failure the expression stays for another attempt.
        sizeExpression = String();
    }
    return true;
}

bool FViewNode::evaluateSizeExpression(FViewNode* node, const char* expression, Rect& rect,
                                       int32 depth) {
    if (!node || !expression || !*expression || depth > kMaxSizeDepth)
        return false;
    int32 values[4] = {0, 0, 0, 0};
    int32 filled = 0;
    std::string_view text(expression);
    while (filled < 4) {
        size_t comma = text.find(',');
        std::string_view part = trimmed(text.substr(0, comma));
        // An empty part takes no slot, because filled advances when there is something to
        // evaluate: "10,,30,40" gives left 10, top 30, width 40 and height 0.
        if (!part.empty() && !partValue(node, part, depth, values[filled++]))
            return false;
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    // Missing parts stay 0. Both sums wrap, and resolveSize subtracts with the same wrapping, so
    // it gets the exact width and height back.
    rect = Rect(values[0], values[1], wrap32(int64(values[0]) + values[2]),
                wrap32(int64(values[1]) + values[3]));
    return true;
}

URect* FViewNode::getRect() const {
    return new URect(size.x, size.y, getEdge("right"), getEdge("bottom"));
}

// The words are matched exactly, with case. As an unknown word gives 0, a misspelled edge in a
// size expression counts as 0.
int32 FViewNode::getEdge(const char* word) const {
    if (!word)
        return 0;
    if (std::strcmp(word, "left") == 0)
        return size.x;
    if (std::strcmp(word, "top") == 0)
        return size.y;
    if (std::strcmp(word, "right") == 0)
        return wrap32(int64(size.x) + size.width);
    if (std::strcmp(word, "bottom") == 0)
        return wrap32(int64(size.y) + size.height);
    if (std::strcmp(word, "width") == 0)
        return size.width;
    if (std::strcmp(word, "height") == 0)
        return size.height;
    return 0;
}

Rect FViewNode::getBoundingRect() const {
    Rect bounds(size.x, size.y, getEdge("right"), getEdge("bottom"));
    // A usable rectangle of its own ends the search; the views below are not looked at, even where
    // they reach outside it.
    if (!bounds.isEmpty())
        return bounds;
    TArray<FViewNode*> views;
    visitViews(views);
    bool first = true;
    for (int32 i = 0; i < views.getCount(); i++) {
        // Inner rectangles are used as they stand, without adding this node's x and y.
        Rect inner = (*views.at(i))->getBoundingRect();
        // The first one replaces the node's empty rectangle, which thus has no part in the union.
        // Without views that empty rectangle is the result.
        if (first)
            bounds = inner;
        else
            bounds.join(inner);
        first = false;
    }
    return bounds;
}

}  // namespace Kestrovan
