// GDocument: what the editing application asks of a document. A program
// derives its document class from it; its objects are written and read as
// one object of an object archive, which makes them by their class record
// and accepts them as "GDocument"s. The application keeps documents by plain
// pointer; making and closing their windows is the program's.
#pragma once

#include "containers/cmobject.h"

namespace Kestrovan {

class FNPath;

class GDocument : public CmObject {
    FCLASS(GDocument, CmObject)

public:
    // The document's file (the document adds a reference), or null.
    virtual void setPath(FNPath* path) = 0;
    virtual FNPath* getPath() = 0;
    // Fills in the path offered in the save dialog for a new document.
    virtual void proposePath(FNPath& path) = 0;
    // Whether the document may be saved now.
    virtual bool canSave() { return true; }
    // Called after the document was written.
    virtual void documentSaved() {}
    // The first initialisation after loading; false rejects the document.
    virtual bool open() { return true; }
    // Called with 0 after a successful open.
    virtual void show(int32 /*how*/) {}
    // Called on the old document after a revert read a new one.
    virtual void close() {}
};

}  // namespace Kestrovan
