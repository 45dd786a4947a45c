/*
 * Exercises CmVariantExprParser and the trees it builds. A text goes through parsed into a tree;
 * evaluated computes that tree and names the kind of the result, while printed writes its
 * structure through a visitor, so value and shape can be checked apart. Operators have no
 * precedence and apply from left to right, with brackets as the means of grouping. Where the
 * parser gives no tree, both helpers answer "no tree". Later tests cover malformed text, the
 * limits on depth and height, cloning, and nodes built without the parser.
 */
#include "containers/cmexpression.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Kestrovan;

namespace {

typedef FExpressionNode<CmVariant> Node;

// The text on the heap with exactly its own bytes, so that the sanitizer
// build reports any read past its terminator.
std::unique_ptr<char[]> exactCopy(const std::string& text) {
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

// The parser moves the cursor as it reads, and stop receives how far it got. The copy of the text
// is freed on return while the tree is still to be evaluated, so nodes must not point into the
// text.
std::unique_ptr<Node> parsed(const std::string& text, size_t* stop = nullptr) {
    auto copy = exactCopy(text);
    const char* cursor = copy.get();
    CmVariantExprParser parser;
    std::unique_ptr<Node> tree(parser.parse(&cursor));
    if (stop)
        *stop = static_cast<size_t>(cursor - copy.get());
    return tree;
}

// The value with its kind: "empty", "int 1", "double 20.00", "text8 a",
// "text16 a bd".
std::string described(const CmVariant& value) {
    String text;
    value.toString(text);
    // Narrowed so that chars8 serves for 8-bit and 16-bit text alike.
    text.narrow(0);
    switch (value.kind()) {
        case CmVariant::kEmpty:
            return "empty";
        case CmVariant::kInteger:
            return "int " + std::string(text.chars8());
        case CmVariant::kFloat:
            return "double " + std::string(text.chars8());
        case CmVariant::kString8:
            return "text8 " + std::string(text.chars8());
        case CmVariant::kString16:
            return "text16 " + std::string(text.chars8());
        default:
            return "other";
    }
}

std::string evaluated(const std::string& text) {
    std::unique_ptr<Node> tree = parsed(text);
    return tree ? described(tree->evaluate(nullptr)) : "no tree";
}

// Writes the tree in prefix form: operations as (text left right).
class Printer : public FExpressionVisitor<CmVariant> {
public:
    void visitOperation(FOperationNode<CmVariant>* node) override {
        String text;
        node->getText(text);
        out += "(" + std::string(text.chars8());
        // Left comes before right. An operator at the end of a text can lack its right operand,
        // which is written as _ so that the gap stays visible.
        for (Node* operand : {node->getLeft(), node->getRight()}) {
            out += " ";
            if (operand)
                operand->accept(*this);
            else
                out += "_";
        }
        out += ")";
    }
    void visitData(FDataNode<CmVariant>* node) override {
        String text;
        node->getText(text);
        text.narrow(0);
        out += text.chars8();
    }
    std::string out;
};

std::string printed(const std::string& text) {
    std::unique_ptr<Node> tree = parsed(text);
    if (!tree)
        return "no tree";
    Printer printer;
    tree->accept(printer);
    return printer.out;
}

}  // namespace

TEST(CmExpression, EvaluatesFromLeftToRight) {
    struct Case {
        const char* text;
        const char* result;
    };
    // Operands are text until arithmetic makes numbers of them. Hence "10 > 9" is 0, as the
    // character 1 sorts before 9, and "5 == 5.0" is 0, while in "5 + 0 == 5" the left side is
    // already a number and the result is 1. The order of work shows in "7 - 2 / 2": 5 divided by 2
    // gives 2.50. Division by zero gives 0.00, and 0.5 counts as false in "0.5 && 1".
    const Case cases[] = {
        {"2 + 3 * 4", "double 20.00"},
        {"2 + (3 * 4)", "double 14.00"},
        {"[1 + 2] * {2}", "double 6.00"},
        {"7 - 2 / 2", "double 2.50"},
        {"1 / 0", "double 0.00"},
        {"3 > 2", "int 1"},
        {"10 > 9", "int 0"},
        {"9 < 10", "int 0"},
        {"5 == 5.0", "int 0"},
        {"5 + 0 == 5", "int 1"},
        {"abc == \"abc\"", "int 1"},
        {"a != b", "int 1"},
        {"0.5 && 1", "int 0"},
        {"2 && 1", "int 1"},
        {"0 || x", "int 0"},
        {"0 || 3", "int 1"},
        {"\"a b\" . d", "text16 a bd"},
        {"1 . 2 . 3", "text16 123"},
        {"2 * 2 . x", "text16 4.00x"},
        // Stars are operator characters: patterns go in quotes.
        {"name.txt =~ \"*.TXT\"", "int 1"},
        {"name.txt =~ \"*.doc\"", "int 0"},
        {"\"a**b\" =~ \"a**b\"", "int 1"},
        {"axxb =~ \"a**b\"", "int 0"},
        {"12 =~ 1?", "int 1"},
        {"a", "text8 a"},
        {"a +", "text8 a"},
        {"a + ", "empty"},
        {"a % b", "empty"},
        {"a +- b", "empty"},
        {"-5", "empty"},
        {"a (b)", "text8 a"},
        {"(a) . (b) == (ab)", "int 1"},
        {"(a) + (b) == (ab)", "int 1"},
        {"\"x \\\"y\" == x", "int 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, evaluated(c.text)) << c.text;
}

TEST(CmExpression, BuildsTreesOfOperandsAndOperators) {
    EXPECT_EQ("(* (+ 2 3) 4)", printed("2 + 3 * 4"));
    EXPECT_EQ("(+ 2 (* 3 4))", printed("2+(3*4)"));
    EXPECT_EQ("(+ a _)", printed("a + "));
    // The operand keeps a backslash before a quote and both characters.
    EXPECT_EQ("a \\\"b", printed("\"a \\\"b\""));
    // Without spaces the dot is part of the word, so this is one operand and not a concatenation.
    EXPECT_EQ("a.b", printed("a.b"));
    // Operations the generic table does not know have no text.
    EXPECT_EQ("( a b)", printed("a . b"));
    EXPECT_EQ("no tree", printed(""));
    EXPECT_EQ("no tree", printed("  ()"));
}

TEST(CmExpression, StopsAfterATopLevelClosingBracket) {
    size_t stop = 0;
    std::unique_ptr<Node> tree = parsed("1 + 2) + 5", &stop);
    ASSERT_TRUE(tree);
    EXPECT_EQ("double 3.00", described(tree->evaluate(nullptr)));
    // The cursor stands just behind the closing bracket, the sixth character, and the rest is left
    // unread.
    EXPECT_EQ(6u, stop);

    tree = parsed("(1 + 2) * 2", &stop);
    EXPECT_EQ("double 6.00", described(tree->evaluate(nullptr)));
    EXPECT_EQ(11u, stop);

    // A closing bracket in quotes is text.
    tree = parsed("\")\" . x", &stop);
    EXPECT_EQ("text16 )x", described(tree->evaluate(nullptr)));
}

// The end of the text closes open groups: "1 + (2 * 3" is 1 + 6. In each case the cursor must stop
// on the terminator, neither before nor behind it.
TEST(CmExpression, ReadsNothingPastTheEndOfAnUnclosedBracket) {
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"1 + (2 * 3", "double 7.00"},
        {"(", "no tree"},
        {"((((", "no tree"},
        {"2 * ((1 + 1", "double 4.00"},
        // A quote left open takes the terminator into the quotes: the last
        // token is never ended.
        {"(\"a", "no tree"},
        {"\"a", "no tree"},
        {"b + \"a", "empty"},
        {"x . (", "empty"},
    };
    for (const auto& c : cases) {
        size_t stop = 0;
        std::unique_ptr<Node> tree = parsed(c.text, &stop);
        EXPECT_EQ(c.result, tree ? described(tree->evaluate(nullptr)) : "no tree") << c.text;
        EXPECT_EQ(std::strlen(c.text), stop) << c.text;
    }
}

TEST(CmExpression, BoundsTheDepthOfBrackets) {
    const int32 depth = CmVariantExprParser::kMaxDepth;
    auto nested = [](int32 levels, const std::string& inner) {
        return std::string(static_cast<size_t>(levels), '(') + inner +
               std::string(static_cast<size_t>(levels), ')');
    };
    // The top level counts towards the limit, so kMaxDepth - 1 brackets still give a value and
    // kMaxDepth do not.
    EXPECT_EQ("text8 1", evaluated(nested(depth - 1, "1")));
    // A group beyond the limit is read over and gives no operand; the text
    // after it is parsed as usual.
    EXPECT_EQ("no tree", evaluated(nested(depth, "1")));
    // The quoted closing bracket inside must not be counted while the group is read over, or the
    // group would seem to end too early. The + is left without a right operand, hence the empty
    // result.
    EXPECT_EQ("empty", evaluated("2 + " + nested(depth, "1 + (\")\")")));
    EXPECT_EQ("double 5.00", evaluated(nested(depth, "1") + " 2 + 3"));

    size_t stop = 0;
    std::string deep(200000, '(');
    EXPECT_FALSE(parsed(deep, &stop));
    // Even when the depth is far beyond the limit, the whole text has to be consumed.
    EXPECT_EQ(deep.size(), stop);
    deep += "1";
    EXPECT_FALSE(parsed(deep, &stop));
    EXPECT_EQ(deep.size(), stop);
}

TEST(CmExpression, BoundsTheHeightOfTrees) {
    // Each operator adds a level that evaluating, copying and deleting
    // recurse through: 30,000 of them overflowed the stack.
    const int32 height = CmVariantExprParser::kMaxHeight;
    // Adds n + 1 ones, so the value of an accepted chain equals its height. In the last case below
    // the group is height - 1 high, and the two operators behind it raise the tree to height + 1,
    // one too many.
    auto chain = [](int32 operators) {
        std::string text = "1";
        for (int32 i = 0; i < operators; i++) text += "+1";
        return text;
    };
    // n operators make a tree of 2n + 1 nodes, n + 1 high.
    EXPECT_EQ("double " + std::to_string(height) + ".00", evaluated(chain(height - 1)));
    EXPECT_EQ("no tree", evaluated(chain(height)));
    EXPECT_EQ("no tree", evaluated(chain(30000)));
    // A group too high counts as no operand; the text after it is parsed.
    EXPECT_EQ("double 5.00", evaluated("(" + chain(30000) + ") 2 + 3"));
    // Groups add their height to the tree they stand in.
    EXPECT_EQ("no tree", evaluated("(" + chain(height - 2) + ") + 1 + 1"));
}

TEST(CmExpression, EvaluatesTheSameTreeAgainWithAnyContext) {
    std::unique_ptr<Node> tree = parsed("x . 1 + 2");
    int context = 0;
    std::string first = described(tree->evaluate(nullptr));
    // Evaluating must leave the nodes as they were, or the second result would differ from the
    // first.
    EXPECT_EQ(first, described(tree->evaluate(&context)));
    EXPECT_EQ("double 3.00", first);
}

TEST(CmExpression, ClonesIntoPlainOperations) {
    std::unique_ptr<Node> sum = parsed("1 + 2");
    std::unique_ptr<Node> sumCopy(sum->clone());
    EXPECT_EQ("double 3.00", described(sumCopy->evaluate(nullptr)));

    // A copy of a match or concatenation knows only the generic operators.
    std::unique_ptr<Node> match = parsed("a =~ a");
    EXPECT_EQ("int 1", described(match->evaluate(nullptr)));
    std::unique_ptr<Node> matchCopy(match->clone());
    EXPECT_EQ("int 0", described(matchCopy->evaluate(nullptr)));
    // The operands are cloned too, so the two trees share no left node and each can be deleted by
    // its own holder.
    ASSERT_NE(nullptr, matchCopy->getLeft());
    EXPECT_NE(match->getLeft(), matchCopy->getLeft());
}

TEST(CmExpression, OperationsOfValuesHoldCopies) {
    CmVariant left;
    left.setInt(6);
    CmVariant right;
    right.setString("4", false);
    FOperationNode<CmVariant> difference(left, FOperationNode<CmVariant>::kSubtract, right);
    // The text "4" counts as a number in arithmetic: 6 - 4 is 2.00.
    EXPECT_EQ("double 2.00", described(difference.evaluate(nullptr)));

    // Code 0 stands for no operator. The variant operation answers an empty value for it, the
    // generic node the integer 0, which is also its answer when both operands are missing.
    CmVariantOperation unknown(left, 0, right);
    EXPECT_EQ("empty", described(unknown.evaluate(nullptr)));
    FOperationNode<CmVariant> generic(left, 0, right);
    EXPECT_EQ("int 0", described(generic.evaluate(nullptr)));
    FOperationNode<CmVariant> missing(FOperationNode<CmVariant>::kAdd);
    EXPECT_EQ("int 0", described(missing.evaluate(nullptr)));
    CmVariantOperation concatenation(left, CmVariantOperation::kConcatenate, CmVariant());
    // An empty operand adds no text, but the result is 16-bit text all the same and no longer the
    // integer 6.
    EXPECT_EQ("text16 6", described(concatenation.evaluate(nullptr)));
}

TEST(CmExpression, ClassifiesCharacters) {
    for (char c : std::string("+-*/&|=<>!~"))
        EXPECT_EQ(kExpressionOperator, expressionCharClass(c)) << c;
    // With the class of an operator, the terminator ends a word but not an operator token. So "a
    // +" gives a alone, while in "a + " the space ends the + and its right side is missing.
    EXPECT_EQ(kExpressionOperator, expressionCharClass(0));
    for (char c : std::string("([{")) EXPECT_EQ(kExpressionOpen, expressionCharClass(c));
    for (char c : std::string(")]}")) EXPECT_EQ(kExpressionClose, expressionCharClass(c));
    for (char c : std::string(" \t\n\v\f\r")) EXPECT_EQ(kExpressionSpace, expressionCharClass(c));
    for (char c : std::string("a.\"%0_\\")) EXPECT_EQ(kExpressionOther, expressionCharClass(c));
}

TEST(CmExpression, KnowsItsOperatorTokens) {
    CmVariantExprParser parser;
    // The index of a token is its code. Index 0 is a filler, because operatorCode answers 0 for
    // text that is no operator.
    const char* tokens[] = {"", "+", "-", "*", "/", ">", "<", "==", "!=", "&&", "||", "=~", "."};
    for (int32 code = 1; code <= 12; code++) EXPECT_EQ(code, parser.operatorCode(tokens[code]));
    EXPECT_EQ(0, parser.operatorCode("+-"));
    EXPECT_EQ(0, parser.operatorCode("="));
    std::unique_ptr<Node> data(parser.createDataNode("tok"));
    CmVariant value = data->evaluate(nullptr);
    // A token becomes 8-bit text that the value owns.
    EXPECT_EQ(CmVariant::kString8 | CmVariant::kOwned, value.type);
}
