// The forms in which clipboard and drag data travel between programs on
// this platform: blocks of bytes named by MIME types, as the X selections
// and drops hand them over. UMimeDataSource reads such blocks into a data
// source; UMimeDataWriter writes a data source's kinds out as blocks. The
// platform's clipboard and drop code (which speaks the X protocols) hands
// the blocks in and asks for them.
//
//   "text/uri-list"               paths: one "file:" URI per line
//   "text/plain;charset=utf-8"    text (also "UTF8_STRING"); "text/plain"
//                                 and "STRING" are read as Latin-1
//   "text/rtf"                    rich text ("application/rtf" is read too)
//   "image/png"                   a picture
//
// The bytes come from another program: every block is checked before it
// is used. A block that cannot be read leaves its kind absent and says why
// (getProblems); nothing crashes and nothing is partly taken. Paths are
// only taken as paths: nothing named by them is opened or run here.
#pragma once

#include <string>
#include <vector>

#include "containers/cmarray.h"
#include "gui/values/idatasource.h"

namespace Kestrovan {

class UMimeDataSource : public CmObject, public IDataSource {
    FCLASS(UMimeDataSource, CmObject)

public:
    // The MIME types, in the order a writer offers them.
    static constexpr const char* kUriList = "text/uri-list";
    static constexpr const char* kPng = "image/png";
    static constexpr const char* kUtf8Text = "text/plain;charset=utf-8";
    static constexpr const char* kRtf = "text/rtf";
    // The largest block taken (64 MiB); longer ones are refused.
    static constexpr size_t kMaxBlockSize = size_t(64) << 20;
    // The most paths one list may carry.
    static constexpr int32 kMaxPaths = 65536;

    UMimeDataSource();
    ~UMimeDataSource() override;
    UMimeDataSource(const UMimeDataSource&) = delete;
    UMimeDataSource& operator=(const UMimeDataSource&) = delete;
    CmObject* clone() const override { return nullptr; }

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // Takes one block; false (with the reason among the problems) when it
    // is refused. A type already taken keeps its first block; types this
    // reader does not know are ignored (true).
    bool addData(const char* mimeType, const void* bytes, size_t size);
    // Whether the reader takes blocks of the type.
    static bool isKnownType(const char* mimeType);

    // What was refused, one line per refusal ("text/uri-list: line 2 ...").
    const std::vector<std::string>& getProblems() const { return problems; }

    // Nothing comes in as framework objects.
    bool hasObjects() override { return false; }
    int32 countObjects() override { return 0; }
    FUnknown* getObject(int32) override { return nullptr; }
    bool hasText() override { return haveText; }
    bool getText(String& out) override;
    bool hasRTF() override { return haveRTF; }
    bool getRTF(String& out) override;
    bool hasPaths() override { return paths.getCount() > 0; }
    int32 countPaths() override { return paths.getCount(); }
    FPath* getPath(int32 index) override;
    // True when a picture block came; the picture is decoded on the first
    // getBitmap (null when it cannot be read).
    bool hasBitmap() override { return !png.empty() || bitmap; }
    UBitmap* getBitmap() override;

private:
    bool readUriList(const char* bytes, size_t size);
    bool readText(const char* type, const char* bytes, size_t size, bool utf8, String& out);
    void refuse(const std::string& line) { problems.push_back(line); }

    CmArray paths;  // owns
    bool haveUriList = false;
    String text;
    bool haveText = false;
    bool textIsUtf8 = false;
    String rtf;
    bool haveRTF = false;
    std::string png;
    UBitmap* bitmap = nullptr;
    bool pngRead = false;
    std::vector<std::string> problems;
};

class UMimeDataWriter {
public:
    // The types the source can give, in the order of the table above.
    static std::vector<std::string> offeredTypes(IDataSource* source);
    // The block of one type ("UTF8_STRING" and "text/plain" give the UTF-8
    // text too); false when the source has nothing of that kind or it
    // cannot be written.
    static bool write(IDataSource* source, const char* mimeType, std::string& bytes);

    // One path as a "file:" URI (its bytes on disk, escaped); false for a
    // path without a full path.
    static bool pathToUri(FPath* path, std::string& uri);
};

}  // namespace Kestrovan
