// Attribute files of 100, 1,000 and 10,000 presets (each a member tree of a
// name, a few numbers and a text, about 600 bytes written): reading the file
// into an attribute tree against raw expat building a plain tree of the
// same elements, and writing the tree against a plain string writer of that
// plain tree. Per preset the time stays flat from 100 to 10,000 presets.
// The plain tree does the work the attribute tree does with numbers: the
// values of int and float elements are read into numbers and written back
// from them, formatted as the archive formats them. Expat gets the file in
// the blocks the expat wrapper uses.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "expatblocks.h"
#include "storage/fxmlarchive.h"

using namespace Kestrovan;

namespace {

constexpr const char* kRoot = "Presets";

// A tree of n presets, as a preset pool keeps them.
Held<FAttributes> presets(int32 n) {
    Held<FAttributes> tree{new FAttributes};
    for (int32 i = 0; i < n; i++) {
        auto* preset = new FAttributes;
        std::string name = "Preset " + std::to_string(i);
        preset->setString8("Name", name.c_str(), true);
        for (int32 v = 0; v < 12; v++)
            preset->setInt64(("Value" + std::to_string(v)).c_str(), i + v);
        preset->setFloat("Tempo", 120.5 + i);
        preset->setString8("Comment", "Sync out on port A, clock from the sequencer", true);
        tree->setObject(("Preset" + std::to_string(i)).c_str(), preset, FAttributeEntryList::kOwn);
    }
    return tree;
}

// The file's bytes as the project writes them.
const std::string& fileOf(int32 n) {
    static std::vector<std::pair<int32, std::string>> made;
    for (auto& [count, text] : made)
        if (count == n)
            return text;
    Held<FAttributes> tree = presets(n);
    Held<FMemoryStream> stream{new FMemoryStream};
    FXmlArchive archive(stream.get(), FArchive::kWriting);
    archive.write(kRoot, tree.get());
    made.emplace_back(n, std::string(reinterpret_cast<const char*>(stream->getData()),
                                     size_t(stream->getSize())));
    return made.back().second;
}

#define PRESETS ArgName("presets")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)

void LoadAttributeFile(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    const std::string& xml = fileOf(n);
    for (auto _ : state) {
        Held<FMemoryStream> stream{
            new FMemoryStream(const_cast<char*>(xml.data()), static_cast<int32>(xml.size()))};
        Held<FAttributes> tree{new FAttributes};
        FXmlArchive archive(stream.get(), FArchive::kReading);
        if (!archive.read(kRoot, tree.get()))
            state.SkipWithError("the archive refused the file");
        benchmark::DoNotOptimize(tree->getEntries());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(LoadAttributeFile)->PRESETS;

// The plain tree: each element with its attributes and children; an int or
// float element holds its value as a number instead of an attribute.
struct Node {
    enum Kind { kPlain, kInt, kFloat };
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    Kind kind = kPlain;
    int64 integer = 0;
    double real = 0;
    std::string text;
    std::vector<std::unique_ptr<Node>> children;
};

struct Building {
    std::unique_ptr<Node> root;
    std::vector<Node*> open;
};

void startNode(void* data, const char* name, const char** attributes) {
    auto* building = static_cast<Building*>(data);
    auto node = std::make_unique<Node>();
    node->name = name;
    if (std::strcmp(name, "int") == 0)
        node->kind = Node::kInt;
    else if (std::strcmp(name, "float") == 0)
        node->kind = Node::kFloat;
    for (int32 i = 0; attributes[i]; i += 2) {
        const char* value = attributes[i + 1];
        if (node->kind != Node::kPlain && std::strcmp(attributes[i], "value") == 0) {
            if (node->kind == Node::kInt)
                std::from_chars(value, value + std::strlen(value), node->integer);
            else
                node->real = std::strtod(value, nullptr);
            continue;
        }
        node->attributes.emplace_back(attributes[i], value);
    }
    Node* made = node.get();
    if (building->open.empty())
        building->root = std::move(node);
    else
        building->open.back()->children.push_back(std::move(node));
    building->open.push_back(made);
}

void endNode(void* data, const char*) {
    static_cast<Building*>(data)->open.pop_back();
}

void textOfNode(void* data, const char* text, int length) {
    auto* building = static_cast<Building*>(data);
    if (!building->open.empty())
        building->open.back()->text.append(text, size_t(length));
}

std::unique_ptr<Node> plainTree(const std::string& xml) {
    Building building;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &building);
    XML_SetElementHandler(parser, &startNode, &endNode);
    XML_SetCharacterDataHandler(parser, &textOfNode);
    bool parsed = KestrovanBench::parseInBlocks(parser, xml);
    XML_ParserFree(parser);
    return parsed ? std::move(building.root) : nullptr;
}

void RawExpatPlainTree(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    const std::string& xml = fileOf(n);
    for (auto _ : state) {
        std::unique_ptr<Node> root = plainTree(xml);
        if (!root)
            state.SkipWithError("expat refused the file");
        benchmark::DoNotOptimize(root.get());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(RawExpatPlainTree)->PRESETS;

void WriteAttributeFile(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    Held<FAttributes> tree = presets(n);
    for (auto _ : state) {
        Held<FMemoryStream> stream{new FMemoryStream};
        FXmlArchive archive(stream.get(), FArchive::kWriting);
        archive.write(kRoot, tree.get());
        benchmark::DoNotOptimize(stream->getData());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(WriteAttributeFile)->PRESETS;

// Writes the plain tree back as indented XML, attribute values escaped.
void writePlain(const Node& node, std::string& out, int32 depth) {
    out.append(size_t(depth), '\t');
    out += '<';
    out += node.name;
    for (const auto& [name, value] : node.attributes) {
        out += ' ';
        out += name;
        out += "=\"";
        for (char c : value) {
            switch (c) {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '"':
                    out += "&quot;";
                    break;
                default:
                    out += c;
            }
        }
        out += '"';
    }
    if (node.kind != Node::kPlain) {
        char number[1024];
        size_t length;
        if (node.kind == Node::kInt)
            length =
                size_t(std::to_chars(number, number + sizeof number, node.integer).ptr - number);
        else
            length = size_t(std::snprintf(number, sizeof number, "%.50g", node.real));
        out += " value=\"";
        out.append(number, length);
        out += '"';
    }
    if (node.children.empty()) {
        out += "/>\r\n";
        return;
    }
    out += ">\r\n";
    for (const auto& child : node.children) writePlain(*child, out, depth + 1);
    out.append(size_t(depth), '\t');
    out += "</";
    out += node.name;
    out += ">\r\n";
}

void PlainStringWriter(benchmark::State& state) {
    const int32 n = static_cast<int32>(state.range(0));
    std::unique_ptr<Node> root = plainTree(fileOf(n));
    for (auto _ : state) {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
        writePlain(*root, out, 0);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(PlainStringWriter)->PRESETS;

}  // namespace
