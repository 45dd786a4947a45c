// Raw expat fed as the expat wrapper feeds it: the document copied into
// expat's own buffer in blocks of the wrapper's size, each parsed on its own,
// then the final empty block.
#pragma once

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "storage/fxmlparser2.h"

namespace KestrovanBench {

inline bool parseInBlocks(XML_Parser parser, const std::string& xml) {
    constexpr size_t block = Kestrovan::FXmlParser2::kBlockSize;
    for (size_t at = 0;;) {
        void* buffer = XML_GetBuffer(parser, static_cast<int>(block));
        if (!buffer)
            return false;
        size_t count = std::min(block, xml.size() - at);
        std::memcpy(buffer, xml.data() + at, count);
        at += count;
        bool isFinal = count == 0;
        if (XML_ParseBuffer(parser, static_cast<int>(count), isFinal) != XML_STATUS_OK)
            return false;
        if (isFinal)
            return true;
    }
}

}  // namespace KestrovanBench
