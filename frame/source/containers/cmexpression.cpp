/*
 * Evaluates wildcard matching and text concatenation on variants, and has the parser build nodes
 * that know both. Other operator codes and tokens fall through to the generic expression classes.
 */
#include "containers/cmexpression.h"

#include <cstring>

#include "containers/cmregularexpression.h"

namespace Kestrovan {

namespace {

// The text of a text variant of either width, 16-bit; empty for any other
// value.
String wideTextOf(const CmVariant& value) {
    String text(u"");
    if (value.kind() == CmVariant::kString8 || value.kind() == CmVariant::kString16)
        value.toString(text);
    text.chars16();
    return text;
}

}  // namespace

CmVariant CmVariantOperation::evaluate(void* context) const {
    CmVariant result;
    if (code == kNone || !left || !right)
        return result;
    if (code == kMatch) {
        // The pattern side is evaluated before the subject. An operand that is no text counts as
        // empty, so an integer 5 on the left is matched as empty text.
        String pattern = wideTextOf(right->evaluate(context));
        CmRegularExpression expression(pattern.chars16(), false);
        String subject = wideTextOf(left->evaluate(context));
        result.setInt(expression.match(subject.chars16()) ? 1 : 0);
        return result;
    }
    if (code == kConcatenate) {
        String text(u"");
        // Unlike the match, this hands values of every kind to toString, left operand first.
        left->evaluate(context).toString(text);
        String rest(u"");
        right->evaluate(context).toString(rest);
        text.appendString(rest);
        result.setWideString(text.chars16(), true);
        return result;
    }
    return FOperationNode<CmVariant>::evaluate(context);
}

int32 CmVariantExprParser::operatorCode(const char* token) {
    if (std::strcmp(token, "=~") == 0)
        return CmVariantOperation::kMatch;
    if (std::strcmp(token, ".") == 0)
        return CmVariantOperation::kConcatenate;
    return FExpressionParser<CmVariant>::operatorCode(token);
}

FOperationNode<CmVariant>* CmVariantExprParser::createOperationNode(int32 code) {
    // A generic node here would pass codes 11 and 12 to the generic evaluate.
    return new CmVariantOperation(code);
}

}  // namespace Kestrovan
