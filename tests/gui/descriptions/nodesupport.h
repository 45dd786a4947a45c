// What the node family tests share: a node of a tag read from attribute
// pairs, its written attributes, a copy through its binary form, a scheme
// set as the process's main scheme, and XML descriptions read and prepared.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "containers/cmarray.h"
#include "containers/fmemorystream.h"
#include "gui/views/uscheme.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/fxmlattributes.h"
#include "gui/descriptions/uiconditions.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiparser.h"
#include "gui/views/uscheme.h"
#include "storage/fxmlattribute.h"
#include "support/memorystreamer.h"
#include "support/nativepaths.h"

namespace KestrovanTest {

using Attributes = std::vector<std::pair<std::string, std::string>>;

inline Kestrovan::CmArray* attributeList(const Attributes& pairs) {
    Kestrovan::CmArray* list = Kestrovan::newXmlAttributeList();
    for (const auto& [name, value] : pairs)
        Kestrovan::setXmlAttribute(list, name.c_str(), value.c_str());
    return list;
}

// A new node of the tag that has read the attributes.
template <class Node>
std::unique_ptr<Node> readNode(const Attributes& pairs) {
    auto node = std::make_unique<Node>();
    Kestrovan::CmArray* list = attributeList(pairs);
    node->readAttributes(list);
    list->dropReference();
    return node;
}

// The attributes the node writes, in order.
inline Attributes writtenAttributes(Kestrovan::FTagNode& node) {
    Kestrovan::CmArray* list = Kestrovan::newXmlAttributeList();
    node.writeAttributes(list);
    Attributes out;
    for (int32 i = 0; i < list->getCount(); i++)
        out.emplace_back(Kestrovan::getXmlAttributeNameAt(list, i),
                         Kestrovan::getXmlAttributeValueAt(list, i));
    list->dropReference();
    return out;
}

inline std::string writtenValue(Kestrovan::FTagNode& node, const std::string& name) {
    for (const auto& [key, value] : writtenAttributes(node))
        if (key == name)
            return value;
    return "<absent>";
}

// A new node of the same class read from what node writes in its binary
// form; null when writing or reading fails.
template <class Node>
std::unique_ptr<Node> binaryCopy(Node& node) {
    Kestrovan::MemoryStreamer streamer;
    if (!node.write(streamer))
        return nullptr;
    streamer.rewind();
    std::unique_ptr<Node> copy(static_cast<Node*>(node.newInstance()));
    if (!copy->read(streamer))
        return nullptr;
    return copy;
}

// A scheme with the default metrics as the process's main scheme while it
// lives.
class MainScheme {
public:
    MainScheme() : previous(Kestrovan::UScheme::mainScheme) {
        Kestrovan::UScheme::mainScheme = scheme;
    }
    ~MainScheme() {
        Kestrovan::UScheme::mainScheme = previous;
        scheme->dropReference();
    }
    Kestrovan::UScheme* operator->() const { return scheme; }
    Kestrovan::UScheme& operator*() const { return *scheme; }

private:
    Kestrovan::UScheme* scheme = new Kestrovan::UScheme;
    Kestrovan::UScheme* previous;
};

// The description of the text, read and prepared; null when it does not
// parse.
inline std::unique_ptr<Kestrovan::UIDescription> preparedDescription(const std::string& xml) {
    Kestrovan::UIParser parser(xml.data(), static_cast<int32>(xml.size()));
    if (!parser.parse(nullptr))
        return nullptr;
    return std::unique_ptr<Kestrovan::UIDescription>(parser.takeDescription(true));
}

// A file of the checkout, found from this header's own path. That path may
// be relative to the build folder (a compiler cache rewrites it), which is
// the folder above the one of the test program.
inline std::string checkoutFile(const std::string& relative) {
    std::filesystem::path here(__FILE__);
    if (here.is_relative()) {
        std::error_code error;
        std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        here = program.parent_path().parent_path() / here;
    }
    std::filesystem::path root = here.parent_path().parent_path().parent_path().parent_path();
    std::ifstream in(root / relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Answers true for the condition "on" only.
class Condition : public Kestrovan::IConditionEvaluator {
public:
    bool evaluateCondition(const Kestrovan::String& condition) override {
        return text8(condition) == "on";
    }
};

// A new node of the tag with the name.
inline Kestrovan::FTagNode* named(int32 tagId, const char* name) {
    Kestrovan::FTagNode* node = Kestrovan::FTagNode::createByTagId(tagId);
    node->name.assignText8(name);
    return node;
}

// The first control node below the node, depth first.
inline Kestrovan::FTagNode* firstControl(Kestrovan::FTagNode* node) {
    for (int32 i = 0; node && i < node->getChildCount(); i++) {
        Kestrovan::FTagNode* child = node->getChild(i);
        if (child->isTag(Kestrovan::FTagNode::kControl))
            return child;
        if (Kestrovan::FTagNode* found = firstControl(child))
            return found;
    }
    return nullptr;
}

// The value as four bytes, most significant first.
inline std::string be32(uint32 value) {
    return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                       static_cast<char>(value >> 8), static_cast<char>(value)};
}

// The description written as XML.
inline std::string xmlOf(Kestrovan::UIDescription& description) {
    Kestrovan::FMemoryStream stream;
    EXPECT_TRUE(description.writeXml(&stream));
    return std::string(reinterpret_cast<const char*>(stream.getData()),
                       static_cast<size_t>(stream.getSize()));
}

}  // namespace KestrovanTest
