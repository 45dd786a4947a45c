// The XML form of descriptions: one node with its subtree (FTagNode::writeXml),
// a node as one element for diagnostics (FTagNode::getXmlText), and a whole
// description (UIDescription::writeXml, UIDescription::saveXml).
#include <memory>
#include <string>

#include "containers/cmarray.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/uidescription.h"
#include "storage/ffilesystem.h"
#include "storage/fnpath.h"
#include "storage/fsafesave.h"
#include "storage/fxmlattribute.h"
#include "storage/fxmlwriter.h"

namespace Kestrovan {

namespace {

constexpr int32 kWriteMode = 2;

// Character data as the reader decodes it back: "&", "<" and ">" by name.
std::string escapedText(const String& text) {
    // Works on a copy, so the caller's string keeps its encoding. In UTF-8 every byte of a
    // multi-byte character is 0x80 or above, so the byte-wise switch cannot mistake part of one
    // for a special character. The loop stops at the first null byte, and an empty string gives an
    // empty result.
    String narrow(text);
    narrow.narrow(65001);
    std::string out;
    for (const char* at = narrow.isEmpty() ? "" : narrow.chars8(); *at; at++) {
        switch (*at) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += *at;
        }
    }
    return out;
}

// Narrows every attribute's name and value to UTF-8 for the writer.
void narrowAttributes(CmArray& attributes) {
    // The cast is unchecked, so the array may hold nothing but FXmlAttribute objects. Text that is
    // already 8-bit is left as it is.
    for (int32 i = 0; i < attributes.getCount(); i++) {
        auto* attribute = static_cast<FXmlAttribute*>(attributes.at(i));
        if (attribute->value.isWideText())
            attribute->value.narrow(65001);
        if (attribute->name.isWideText())
            attribute->name.narrow(65001);
    }
}

// A short write counts as failure: 60 bytes taken out of 100 gives false. Empty text succeeds
// without touching the stream.
bool writeAllBytes(FStream* stream, const FMemoryStream& text) {
    int64 size = text.getSize();
    return size == 0 || stream->writeRaw(text.getData(), size) == size;
}

}  // namespace

// Writes the subtree depth first by calling itself for each child. A null node or a failed child
// makes the result false, yet the remaining siblings and the end tag are still written.
bool FTagNode::writeXml(FXmlWriter& writer, FTagNode* node) {
    if (!node)
        return false;
    if (node->getTagId() == kComment) {
        String text(node->name);
        text.narrow(65001);
        return writer.writeComment(text.isEmpty() ? "" : text.chars8());
    }
    const char* element = getElementName(node->getTagId());
    CmArray attributes(0, 10);
    attributes.setOwnership(CmContainer::kOwns);
    node->writeAttributes(&attributes);
    narrowAttributes(attributes);
    const String* text = node->getText();
    // Text that exists but is empty does not count as empty here: such a node gets a start and an
    // end tag. With neither text nor children the start call closes the element itself, so
    // writeEndElement must not follow.
    bool isEmpty = node->getChildCount() == 0 && !text;
    bool written = writer.writeStartElement(element, &attributes, isEmpty);
    if (isEmpty)
        return written;
    if (text && !text->isEmpty())
        writer.writeText(escapedText(*text).c_str());
    // The call stands left of && so that it runs even after an earlier failure.
    for (int32 i = 0; i < node->getChildCount(); i++)
        written = writeXml(writer, node->getChild(i)) && written;
    // writeEndElement reports success as 0, unlike writeStartElement, whose result is used as a
    // plain bool.
    return writer.writeEndElement(element) == 0 && written;
}

// Replaces whatever the string held. Children and text are left out, and a null node gives a
// nameless element instead of an error.
void FTagNode::getXmlText(FTagNode* node, String& out) {
    out.assignText8("<");
    if (!node) {
        out.appendText8("/>");
        return;
    }
    const char* element = getElementName(node->getTagId());
    out.appendText8(element ? element : "");
    CmArray attributes(0, 10);
    attributes.setOwnership(CmContainer::kOwns);
    node->writeAttributes(&attributes);
    narrowAttributes(attributes);
    for (int32 i = 0; i < attributes.getCount(); i++) {
        auto* attribute = static_cast<FXmlAttribute*>(attributes.at(i));
        if (attribute->value.isEmpty())
            continue;
        out.appendText8(" ");
        out.appendString(attribute->name);
        out.appendText8("=\"");
        out.appendString(attribute->value);
        out.appendText8("\"");
    }
    out.appendText8("/>");
}

bool UIDescription::writeXml(FStream* stream) {
    if (!stream)
        return false;
    // The text is made in memory first, so that a stream that does not take
    // all of it is seen.
    Held<FMemoryStream> text(new FMemoryStream);
    bool written = true;
    {
        // The inner scope destroys the writer before the text is checked and copied below.
        FXmlWriter writer(text.get(), FXmlWriter::kEscapeValues | FXmlWriter::kSkipEmptyValues);
        if (xmlWriteLevel > 0)
            written = writer.writeStartElement("skin", nullptr, false);
        // The level picks the outer form. At 0 there is no "skin" element and the templates stand
        // directly among the other nodes; at 1 the same content is wrapped in "skin"; from 2 on
        // the templates also keep their own element.
        FTagNode* templates = root->peekSection(FTagNode::kTemplates);
        for (int32 i = 0; i < root->getChildCount(); i++) {
            FTagNode* child = root->getChild(i);
            if (child == templates && xmlWriteLevel < 2) {
                for (int32 j = 0; j < child->getChildCount(); j++) {
                    written = FTagNode::writeXml(writer, child->getChild(j)) && written;
                    writer.writeNewLine();
                }
            } else {
                written = FTagNode::writeXml(writer, child) && written;
            }
            writer.writeNewLine();
        }
        if (xmlWriteLevel > 0)
            written = writer.writeEndElement("skin") == 0 && written;
    }
    // The caller's stream is touched only after the whole text was made, so a failed node leaves
    // it unwritten.
    return written && text->isValid() && writeAllBytes(stream, *text);
}

bool UIDescription::saveXml(const FPath& path) {
    Held<FMemoryStream> text(new FMemoryStream);
    if (!writeXml(text.get()))
        return false;
    if (!path.isOfClass(FNPath::kClassName, true)) {
        // Another file system: the file is written in place.
        Held<FPath> target(static_cast<FPath*>(path.clone()));
        FStream* stream = gFileSystem->createFile(target.get(), kWriteMode, nullptr);
        if (!stream)
            return false;
        bool written = writeAllBytes(stream, *text);
        // Closing comes first in the expression, so the stream is closed even after a short write.
        return gFileSystem->closeStream(stream) && written;
    }
    // A new file beside the target takes its place once it is on the disk.
    Held<FNPath> target(static_cast<FNPath*>(path.clone()));
    Held<FNPath> temporary(static_cast<FNPath*>(path.clone()));
    String name(path.getName());
    // For a target "main.xml" the new file is "main.xml.saving".
    name.appendText16(u".saving");
    temporary->setName(name);
    FFileSystem* system = gFileSystem;
    // Clears a file that an interrupted save may have left; usually there is none, so the result
    // is ignored.
    system->remove(temporary.get());
    FStream* stream = system->createFile(temporary.get(), kWriteMode, nullptr);
    if (!stream)
        return false;
    // The order matters: write, flush, close, then replace. Replacing earlier could put a file in
    // the target's place whose content has not reached the disk.
    bool written = writeAllBytes(stream, *text) && SafeSave::flushToDisk(stream);
    written = system->closeStream(stream) && written;
    if (written && SafeSave::replaceFile(temporary.get(), target.get()))
        return true;
    system->remove(temporary.get());
    return false;
}

}  // namespace Kestrovan
