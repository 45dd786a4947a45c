// The expression language over variants: the trees and parser of
// fexpression.h for CmVariant, with two operators more:
//
//   a =~ p    the integer 1 when the text of a matches the wildcard pattern p
//             (CmRegularExpression, case ignored), else 0
//   a . b     the 16-bit text of a followed by that of b
//
// Operators (no precedence, left to right):
//   + - * /         doubles (a zero divisor gives 0.0)
//   > < == !=       the integer 1 or 0 by CmVariant's ordering and equality:
//                   operands are texts, so 10 > 9 is 0 while 5 + 0 == 5 is 1
//   && ||           the integer 1 or 0 on the operands read as integers
//
//     CmVariantExprParser parser;
//     const char* cursor = "name =~ \"*.txt\" && 1";
//     FExpressionNode<CmVariant>* tree = parser.parse(&cursor);
//     CmVariant result = tree ? tree->evaluate(nullptr) : CmVariant();
//     delete tree;
#pragma once

#include "containers/cmvariant.h"
#include "containers/fexpression.h"

namespace Kestrovan {

class CmVariantOperation : public FOperationNode<CmVariant> {
public:
    enum Code : int32 { kMatch = 11, kConcatenate = 12 };

    using FOperationNode<CmVariant>::FOperationNode;

    // An empty variant for code 0 or a missing operand; the match and the
    // concatenation; every other code as the generic operation.
    CmVariant evaluate(void* context) const override;
};

class CmVariantExprParser final : public FExpressionParser<CmVariant> {
public:
    // The generic operators, "=~" and ".".
    int32 operatorCode(const char* token) override;
    // Operations that know "=~" and ".".
    FOperationNode<CmVariant>* createOperationNode(int32 code) override;
};

}  // namespace Kestrovan
