// ULinkCollection: the web links of an XML link collection, an id, a title
// and a url per link, each chosen in the application's language.
//
// Format (names compared case-sensitively):
//   <LinkCollection>
//     <languages><de/><us/></languages>      languages in order of preference
//     <entry id="news">
//       <us><title>News</title><url>http://...</url></us>
//       <de>...</de>
//     </entry>
//   </LinkCollection>
// The chosen language is the application's when it is listed, else the
// first listed, else "us". An entry is kept when its id, title and url are
// all non-empty. The end of the root ends the reading (what follows it is
// not read) and the collection is read; an entry without id stops the
// reading as a failure, the links read before it staying.
#pragma once

#include <atomic>

#include "base/fstring.h"
#include "containers/cmarray.h"
#include "containers/cmobject.h"
#include "storage/inewxmlparser.h"

namespace Kestrovan {

class IBStream;

class ULinkCollectionEntry : public CmObject {
    FCLASS(ULinkCollectionEntry, CmObject)

public:
    ULinkCollectionEntry(const char* id, const char16* title, const char16* url);
    ULinkCollectionEntry(const ULinkCollectionEntry& other)
        : CmObject(), id(other.id), title(other.title), url(other.url) {}
    CmObject* clone() const override { return new ULinkCollectionEntry(*this); }

    // The id's bytes as they stand in the document.
    const String& getId() const { return id; }
    const String& getTitle() const { return title; }
    const String& getUrl() const { return url; }

private:
    String id;
    String title;
    String url;
};

class ULinkCollection : public CmObject {
    FCLASS(ULinkCollection, CmObject)

public:
    ULinkCollection();
    // A copy of the links.
    ULinkCollection(const ULinkCollection& other);
    CmObject* clone() const override { return new ULinkCollection(*this); }

    // Empties the links and reads a collection from the stream: true when
    // its root element was read to its end; false for a broken document, one
    // without the root or an entry without id.
    bool load(IBStream* stream);
    using CmObject::load;
    // The first link with the id (case-sensitive), or null.
    ULinkCollectionEntry* findEntry(const char* id) const;
    const CmArray& getLinks() const { return links; }

private:
    CmArray links;
};

// Reads a link collection into an array, element by element.
class ULinkCollectionParser : public INewXmlHandler {
public:
    explicit ULinkCollectionParser(CmArray& target);

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override;
    // Deletes the parser at the last release.
    int32 dropReference() override;

    void startElement(INewXmlParser* parser, const char* name, const char** attributes) override;
    void endElement(INewXmlParser* parser, const char* name) override;
    void characterData(INewXmlParser* parser, const char* text, int32 length) override;
    void comment(INewXmlParser*, const char*) override {}

    const String& getLanguage() const { return language; }
    // Whether the root element was read to its end.
    bool isFinished() const { return finished; }

private:
    virtual ~ULinkCollectionParser() = default;

    std::atomic<int32> references{1};
    CmArray& target;
    int32 inRoot = 0;
    int32 inEntry = 0;
    int32 inLanguage = 0;
    int32 inTitle = 0;
    int32 inUrl = 0;
    int32 inLanguages = 0;
    bool finished = false;
    String language;
    String id;
    String title;
    String url;
};

}  // namespace Kestrovan
