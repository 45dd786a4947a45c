// UDataConverter: a data source over another that answers every question
// from that source and, where the source lacks a kind of data, derives it
// from the kinds it has through the object converter registry: text, paths
// and a bitmap from the source's objects; objects (unless object
// derivation is off) from its paths, text and bitmap. Derived data is made
// on the first request of its kind and kept; asking whether a kind is there
// converts nothing. Rich text is never derived.
//
// The program's own data goes to the platform wrapped without object
// derivation; data from the platform (another program's clipboard or drag)
// comes in wrapped with it. Paths that come in that way are handed on as
// the paths they are: no converter is asked to turn them into objects or
// pictures, so that nothing here opens what another program named.
#pragma once

#include "containers/cmarray.h"
#include "gui/values/idatasource.h"

namespace Kestrovan {

class CmString;

class UDataConverter : public CmObject, public IDataSource {
    FCLASS(UDataConverter, CmObject)

public:
    // Adds a reference to the source (which may be null).
    UDataConverter(IDataSource* source, bool noObjectDerivation);
    ~UDataConverter() override;
    UDataConverter(const UDataConverter&) = delete;
    UDataConverter& operator=(const UDataConverter&) = delete;

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }
    // A converter over the same source with copies of what was derived.
    CmObject* clone() const override;

    bool hasObjects() override;
    int32 countObjects() override;
    FUnknown* getObject(int32 index) override;
    bool hasText() override;
    bool getText(String& text) override;
    bool hasRTF() override { return source && source->hasRTF(); }
    bool getRTF(String& text) override { return source && source->getRTF(text); }
    bool hasPaths() override;
    int32 countPaths() override;
    FPath* getPath(int32 index) override;
    bool hasBitmap() override;
    UBitmap* getBitmap() override;

    IDataSource* getSource() const { return source; }
    bool isObjectDerivationAllowed() const { return !noObjectDerivation; }

private:
    void deriveObjects();
    void derivePaths();

    IDataSource* source;
    bool noObjectDerivation;
    CmArray derivedObjects;  // owns
    CmArray derivedPaths;    // owns
    UBitmap* derivedBitmap = nullptr;
    CmString* derivedText = nullptr;
};

}  // namespace Kestrovan
