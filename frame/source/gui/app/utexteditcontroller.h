// UTextEditController: the controller of a window that shows a text file.
// Its description binds the buttons "openFile" and "saveFile" and asks it
// for the view "editView", a scroll view around a UTextStreamViewer of the
// stream it holds. Opening runs the file dialog and shows the chosen file;
// saving copies the shown stream byte for byte into the chosen file. The
// window's title follows the file name ("Untitled" without a file).
//
// Saving writes a temporary file beside the target, checks every block, the
// flush and the close, and only then renames it over the target, so the
// file shown can itself be saved onto; a save that fails leaves the old
// file and the title and tells the user.
#pragma once

#include "containers/cmlinkedlist.h"
#include "gui/values/uvaluecontainer.h"

namespace Kestrovan {

class FNPath;
class FStream;
class UTextStreamViewer;

class UTextEditController : public UValueContainer {
    FCLASS(UTextEditController, UValueContainer)

public:
    enum Tags : int32 { kOpenTag = 0, kSaveTag = 1 };

    // Holds the stream (null: none); the values and the "Text File" type.
    explicit UTextEditController(FStream* stream);
    UTextEditController(const UTextEditController& other);
    ~UTextEditController() override;
    UTextEditController* clone() const override { return new UTextEditController(*this); }

    void setStream(FStream* stream);
    FStream* getStream() const { return stream; }
    UTextStreamViewer* getViewer() const { return viewer; }
    // The window's title: the given one, else the file's name, else
    // "Untitled". Nothing without a window.
    void updateTitle(const char16* title);

    // "Before Open" sets the title; 1. Others: 0.
    int32 handleMessage(FMessage& message) override;
    // Open (tag 0) and Save (tag 1) when their value is above 0.
    void objectUpdated(CmObject* changed, int32 message) override;
    // "editView": a scroll view around a viewer of the stream.
    UView* createView(FTagNode* element) override;

    // Writes the whole stream to the path through a temporary file in the
    // same folder that replaces it in one step; false, the target as it
    // was, when any step fails.
    static bool saveStreamTo(FStream* stream, FNPath* target);

private:
    void openChosenFile();
    void saveToChosenFile();

    FStream* stream = nullptr;
    UTextStreamViewer* viewer = nullptr;
    CmLinkedList fileTypes;
};

}  // namespace Kestrovan
