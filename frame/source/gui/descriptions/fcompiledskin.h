// The compiled-skin cache: a skin's parsed GUI description stored in a binary
// file, "Compiled Skins/<hash>_<skin name>.compiled" in the preferences
// folder, so that it can be read back instead of parsing the XML again.
// Every number is big-endian.
//
// The file: int32 0x43444955, int32 0x100C, the UI language code (string
// form), then four sections, each its tag and its nodes, or int32 0 when it
// is empty: header (0x52444853, one node), resources (0x43525352, count and
// nodes), scheme (0x4D484353, one node), templates (0x4C504D54, count and
// nodes). A node is int32 0x45444F4E, its tag id, its own binary form, its
// child count and its children. A cache older than its skin, written for
// another language, or older than a file its single-file skin includes is
// refused (null), and the caller parses the XML instead. Nodes nest at most
// kMaxNodeDepth deep.
//
// Version 0x100B stored the tag ids of the full tag table ("template" 46,
// "variant" 38) and node records of name and data; 0x100C adds the fields of
// the view, template, frame, definition, font, colour and size nodes. A
// cache of an earlier version is refused and rebuilt, never read.
//
// The record of a bitmap's pixels:
// int32 width, height and bit depth, int32 size, uint8 compressed flag (1: the
// pixel block passed through the compression stream, 0: raw), then size
// bytes. Records from a file are untrusted: a bitmap is made only when its
// pixel block, computed in 64 bits, stays within kMaxPixelBytes.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

class ConstString;
class FNPath;
class FPath;
class FStream;
class FTagNode;
class UDIBitmap;
class UIDescription;

namespace CompiledSkin {

constexpr int32 kMagic = 0x43444955;  // "UIDC"
constexpr int32 kVersion = 0x100C;
constexpr int32 kNodeMagic = 0x45444F4E;  // "NODE"
constexpr const char16* kFolderName = u"Compiled Skins";
// The largest side of a stored bitmap, and its largest pixel block.
constexpr int32 kMaxBitmapSide = 32768;
constexpr int64 kMaxPixelBytes = int64(256) << 20;
// The most a deflated block grows by when inflated.
constexpr int64 kMaxInflateRatio = 1032;
constexpr int32 kHeaderTag = 0x52444853;
constexpr int32 kResourcesTag = 0x43525352;
constexpr int32 kSchemeTag = 0x4D484353;
constexpr int32 kTemplatesTag = 0x4C504D54;
constexpr int32 kMaxNodeDepth = 512;

// What a read or write works on: the stream and, with include checking, the
// cache's modification time and the skin's path.
struct Context {
    FStream* stream = nullptr;
    bool checkIncludes = false;
    uint32 cacheTime = 0;
    const FPath* skinPath = nullptr;
    int32 depth = 0;
};

// Writes the cache file of the skin; false when it cannot be created.
bool saveCompiledSkin(UIDescription* description, const FPath& skinPath);
// False only for a tree nested deeper than kMaxNodeDepth, which nothing
// could read back (nothing is written then).
bool writeCompiledSkin(Context& context, UIDescription* description);
bool writeCompiledSkinNode(Context& context, FTagNode* node);
// The description of the skin's cache (the caller's), or null.
UIDescription* loadCompiledSkin(const FPath& skinPath, bool headerOnly);
UIDescription* readCompiledSkin(Context& context, bool headerOnly);
FTagNode* readCompiledSkinNode(Context& context);

// H = H * 4 + b + 5000 over the folder text's bytes (signed), 32-bit.
uint32 hashFolderText(const char* bytes);
// "%08X_" of the folder's hash, the skin's name and ".compiled" in the
// "Compiled Skins" folder of the preferences folder (not created); one
// reference for the caller. Null where the preferences folder cannot be
// used (FNPath::setToStandardFolder refuses it): no cache is read or
// written then.
FNPath* getCompiledSkinPath(const FPath& skinPath);

// The bytes of the bitmap's pixel block (row bytes x height) computed in 64
// bits, or -1 for a size outside 1 .. kMaxBitmapSide or a block beyond
// kMaxPixelBytes.
int64 pixelBlockSize(int32 width, int32 height);

// Writes the record; the block goes through the compression stream when the
// factor is above 0 and an engine accepts it, else raw. False on a short
// write.
bool writeBitmap(FStream* stream, UDIBitmap* bitmap, double compressionFactor);
// A new bitmap (one reference for the caller), or null for a damaged or
// oversized record.
UDIBitmap* readBitmap(FStream* stream);

}  // namespace CompiledSkin

}  // namespace Kestrovan
