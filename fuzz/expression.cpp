// Expressions over variants: the input text is parsed, the tree evaluated,
// copied, evaluated again and deleted.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "containers/cmexpression.h"
#include "fuzzinput.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* cursor = text.c_str();
    CmVariantExprParser parser;
    std::unique_ptr<FExpressionNode<CmVariant>> tree(parser.parse(&cursor));
    if (!tree)
        return 0;
    CmVariant value = tree->evaluate(nullptr);
    String result;
    value.toString(result);
    std::unique_ptr<FExpressionNode<CmVariant>> copy(tree->clone());
    copy->evaluate(nullptr);
    return 0;
}
