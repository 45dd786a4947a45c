// Expression trees over a value type T and their parser. An expression such
// as  a + 2  or  name =~ "*.txt" && flag  is parsed into a tree of nodes and
// the tree is evaluated to a value. The language has binary operators, three
// kinds of brackets and double-quoted operands, and no precedence: operators
// apply strictly from left to right (a + b * d is (a + b) * d). Operands are
// texts; arithmetic and logic turn them into numbers when they are applied.
//
// T provides: default construction (empty), move construction, assign(T),
// setInt(int64), setFloat(double), setString(const char*, bool copy),
// toString(String&), toDouble(), toInt64(), and the static compareValues(a, b)
// and equals(a, b).
//
// Tokens are maximal runs of one character class: operands (letters, digits,
// the point, the quote and every other character) and operators (+ - * / & |
// = < > ! ~); white space ends a token. Text in double quotes is one operand
// whatever it holds; a backslash before a quote keeps both in the operand.
// Where an operator is due, any token is read as one (an unknown one does
// nothing); an operand in brackets right after an operand is dropped.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "base/fstring.h"

namespace Kestrovan {

template <class T>
class FOperationNode;
template <class T>
class FDataNode;

// The caller's walk over a tree.
template <class T>
class FExpressionVisitor {
public:
    virtual void visitOperation(FOperationNode<T>* node) = 0;
    virtual void visitData(FDataNode<T>* node) = 0;

protected:
    ~FExpressionVisitor() = default;
};

template <class T>
class FExpressionNode {
public:
    virtual ~FExpressionNode() = default;

    // A new value; the context is handed on to the operands unread.
    virtual T evaluate(void* context) const = 0;
    // The node as text: a data node's value, an operation's operator.
    virtual void getText(String& text) const = 0;
    // A copy of the node and everything under it; the caller owns it.
    virtual FExpressionNode* clone() const = 0;
    virtual void accept(FExpressionVisitor<T>& visitor) = 0;
    virtual FExpressionNode* getLeft() const { return nullptr; }
    virtual FExpressionNode* getRight() const { return nullptr; }
};

// An operand.
template <class T>
class FDataNode : public FExpressionNode<T> {
public:
    FDataNode() = default;
    explicit FDataNode(const T& value) { data.assign(value); }

    T evaluate(void*) const override {
        T result;
        result.assign(data);
        return result;
    }
    void getText(String& text) const override { data.toString(text); }
    FDataNode* clone() const override { return new FDataNode(data); }
    void accept(FExpressionVisitor<T>& visitor) override { visitor.visitData(this); }

    T data;
};

// An operator with its two operands, which it owns.
template <class T>
class FOperationNode : public FExpressionNode<T> {
public:
    enum Code : int32 {
        kNone = 0,
        kAdd = 1,
        kSubtract = 2,
        kMultiply = 3,
        kDivide = 4,
        kGreater = 5,
        kLess = 6,
        kEqual = 7,
        kNotEqual = 8,
        kAnd = 9,
        kOr = 10,
        kLastGeneric = kOr
    };

    // The operator texts of the codes up to kLastGeneric; entry 0 is empty.
    static constexpr const char* kOperatorTexts[kLastGeneric + 1] = {
        "", "+", "-", "*", "/", ">", "<", "==", "!=", "&&", "||"};

    explicit FOperationNode(int32 code) : code(code) {}
    // Both operands as data nodes holding copies of the values.
    FOperationNode(const T& leftValue, int32 code, const T& rightValue)
        : code(code), left(new FDataNode<T>(leftValue)), right(new FDataNode<T>(rightValue)) {}
    ~FOperationNode() override {
        delete left;
        delete right;
    }
    FOperationNode(const FOperationNode&) = delete;
    FOperationNode& operator=(const FOperationNode&) = delete;

    // The integer 0 for code 0, a code it does not know or a missing operand.
    // Otherwise both operands are evaluated, the left first (no short cut):
    // arithmetic gives a double (0.0 for a zero divisor), comparison and
    // logic the integer 1 or 0.
    T evaluate(void* context) const override {
        T result;
        result.setInt(0);
        if (code <= kNone || code > kLastGeneric || !left || !right)
            return result;
        T a = left->evaluate(context);
        T b = right->evaluate(context);
        switch (code) {
            case kAdd:
                result.setFloat(a.toDouble() + b.toDouble());
                break;
            case kSubtract:
                result.setFloat(a.toDouble() - b.toDouble());
                break;
            case kMultiply:
                result.setFloat(a.toDouble() * b.toDouble());
                break;
            case kDivide: {
                double divisor = b.toDouble();
                result.setFloat(divisor == 0.0 ? 0.0 : a.toDouble() / divisor);
                break;
            }
            case kGreater:
                result.setInt(T::compareValues(a, b) > 0 ? 1 : 0);
                break;
            case kLess:
                result.setInt(T::compareValues(a, b) < 0 ? 1 : 0);
                break;
            case kEqual:
                result.setInt(T::equals(a, b) ? 1 : 0);
                break;
            case kNotEqual:
                result.setInt(T::equals(a, b) ? 0 : 1);
                break;
            case kAnd:
                result.setInt(a.toInt64() != 0 && b.toInt64() != 0 ? 1 : 0);
                break;
            case kOr:
                result.setInt(a.toInt64() != 0 || b.toInt64() != 0 ? 1 : 0);
                break;
        }
        return result;
    }
    // The operator's text; empty for code 0 and the codes after kLastGeneric.
    void getText(String& text) const override {
        text.assignText8(code > kNone && code <= kLastGeneric ? kOperatorTexts[code] : "");
    }
    // A plain operation node with the code and copies of the operands.
    FOperationNode* clone() const override {
        auto* copy = new FOperationNode(code);
        copy->left = left ? left->clone() : nullptr;
        copy->right = right ? right->clone() : nullptr;
        return copy;
    }
    void accept(FExpressionVisitor<T>& visitor) override { visitor.visitOperation(this); }
    FExpressionNode<T>* getLeft() const override { return left; }
    FExpressionNode<T>* getRight() const override { return right; }

    int32 getCode() const { return code; }
    // Take the operand over, deleting the one held before.
    void setLeft(FExpressionNode<T>* node) {
        delete left;
        left = node;
    }
    void setRight(FExpressionNode<T>* node) {
        delete right;
        right = node;
    }

protected:
    int32 code;
    FExpressionNode<T>* left = nullptr;
    FExpressionNode<T>* right = nullptr;
};

// The class of a character for the parser.
enum ExpressionCharClass : int32 {
    kExpressionOther = 0,
    kExpressionOperator = 1,  // + - * / & | = < > ! ~ and the terminator
    kExpressionOpen = 2,      // ( [ {
    kExpressionClose = 3,     // ) ] }
    kExpressionSpace = 4      // what the C library calls white space
};

inline int32 expressionCharClass(char c) {
    switch (c) {
        case 0:
        case '+':
        case '-':
        case '*':
        case '/':
        case '&':
        case '|':
        case '=':
        case '<':
        case '>':
        case '!':
        case '~':
            return kExpressionOperator;
        case '(':
        case '[':
        case '{':
            return kExpressionOpen;
        case ')':
        case ']':
        case '}':
            return kExpressionClose;
        default:
            return std::isspace(static_cast<unsigned char>(c)) ? kExpressionSpace
                                                               : kExpressionOther;
    }
}

template <class T>
class FExpressionParser {
public:
    // Brackets nest this deep at most; a group deeper than that is read over
    // and counts as no operand.
    static constexpr int32 kMaxDepth = 64;
    // A tree is this many nodes high at most (operators apply from left to
    // right, so each operator adds one): a group whose tree would be higher
    // is read to its end and counts as no operand, so that evaluating,
    // copying and deleting a tree never recurse deeper.
    static constexpr int32 kMaxHeight = 1024;

    // Parses from the cursor to the end of the text, or to the first closing
    // bracket outside quotes, and answers the tree (the caller owns it), or
    // null when there was no operand. The cursor ends after the closing
    // bracket or on the terminator; nothing after the terminator is read.
    virtual FExpressionNode<T>* parse(const char** cursor) {
        if (!cursor || !*cursor)
            return nullptr;
        return parseGroup(cursor, 0);
    }
    // The operator code of a token; 0 for a token that is no operator.
    virtual int32 operatorCode(const char* token) {
        for (int32 code = 1; code <= FOperationNode<T>::kLastGeneric; code++) {
            if (std::strcmp(token, FOperationNode<T>::kOperatorTexts[code]) == 0)
                return code;
        }
        return FOperationNode<T>::kNone;
    }
    // A new operand holding its own copy of the token.
    virtual FExpressionNode<T>* createDataNode(const char* token) {
        auto* node = new FDataNode<T>;
        node->data.setString(token, true);
        return node;
    }
    // A new operation of the code, without operands.
    virtual FOperationNode<T>* createOperationNode(int32 code) {
        return new FOperationNode<T>(code);
    }

protected:
    ~FExpressionParser() = default;

private:
    // The tree being built: the operand or operation read so far, and an
    // operation that waits for its right operand; the height of the root (of
    // the left operand while an operation waits). Once too high, the rest of
    // the group is read over.
    struct Tree {
        FExpressionNode<T>* root = nullptr;
        FOperationNode<T>* pending = nullptr;
        int32 height = 0;
        bool tooHigh = false;
    };

    void addOperand(Tree& tree, FExpressionNode<T>* operand, int32 height) {
        if (tree.tooHigh) {
            delete operand;
        } else if (!tree.root) {
            tree.root = operand;
            tree.height = height;
        } else if (tree.pending) {
            tree.pending->setRight(operand);
            tree.root = tree.pending;
            tree.pending = nullptr;
            tree.height = 1 + std::max(tree.height, height);
            tree.tooHigh = tree.height > kMaxHeight;
        } else {
            delete operand;  // an operand right after an operand
        }
    }

    // A token ends: the first operand, an operator after an operand, or the
    // right operand of the waiting operation.
    void endToken(Tree& tree, String& token) {
        const char* text = token.chars8();
        if (tree.tooHigh) {
            // Read over.
        } else if (!tree.root) {
            tree.root = createDataNode(text);
            tree.height = 1;
        } else if (!tree.pending) {
            tree.tooHigh = tree.height + 1 > kMaxHeight;
            if (!tree.tooHigh) {
                tree.pending = createOperationNode(operatorCode(text));
                tree.pending->setLeft(tree.root);
            }
        } else {
            addOperand(tree, createDataNode(text), 1);
        }
        token.assignText8("");
    }

    // The group's tree and its height.
    FExpressionNode<T>* parseGroup(const char** cursor, int32 depth, int32* height = nullptr) {
        Tree tree;
        String token("");
        bool inQuotes = false;
        int32 previousClass = kExpressionSpace;
        char previous = 0;
        for (;;) {
            char c = **cursor;
            if (c != 0)
                (*cursor)++;
            int32 charClass = inQuotes ? kExpressionOther : expressionCharClass(c);
            if (charClass == kExpressionOpen) {
                if (!token.isEmpty())
                    endToken(tree, token);
                int32 groupHeight = 0;
                FExpressionNode<T>* group = depth + 1 < kMaxDepth
                                                ? parseGroup(cursor, depth + 1, &groupHeight)
                                                : skipGroup(cursor);
                if (group)
                    addOperand(tree, group, groupHeight);
                if (**cursor == 0)
                    break;
                previousClass = kExpressionSpace;
                continue;
            }
            if (charClass != previousClass && !token.isEmpty())
                endToken(tree, token);
            if (c == 0 || charClass == kExpressionClose)
                break;
            if (charClass != kExpressionSpace) {
                if (c == '"' && previous != '\\')
                    inQuotes = !inQuotes;
                else
                    token.appendChar8(c);
            }
            previous = c;
            previousClass = charClass;
        }
        if (tree.pending) {
            tree.root = tree.pending;
            tree.height++;
        }
        if (tree.tooHigh || tree.height > kMaxHeight) {
            delete tree.root;
            tree.root = nullptr;
        }
        if (height)
            *height = tree.height;
        return tree.root;
    }

    // Reads over a group too deep to parse, as parsing would read it: up to
    // its closing bracket outside quotes (inner groups included) or the end.
    // Each group starts with no previous character and, once closed, leaves
    // its parent the previous character the parent had before it.
    static FExpressionNode<T>* skipGroup(const char** cursor) {
        std::vector<char> parents;
        bool inQuotes = false;
        char previous = 0;
        while (**cursor != 0) {
            char c = *(*cursor)++;
            int32 charClass = inQuotes ? kExpressionOther : expressionCharClass(c);
            if (charClass == kExpressionOpen) {
                parents.push_back(previous);
                previous = 0;
                continue;
            }
            if (charClass == kExpressionClose) {
                if (parents.empty())
                    break;
                previous = parents.back();
                parents.pop_back();
                continue;
            }
            if (c == '"' && previous != '\\')
                inQuotes = !inQuotes;
            previous = c;
        }
        return nullptr;
    }
};

}  // namespace Kestrovan
