// PAliasPortInformer: the tree of the missing-ports dialog ("Mappings").
// Under the controller's root entry each row is a missing port (a
// PPortMapping) with its direction, the present port chosen to replace it
// (a menu of the ports that can) and "Map Always"; a row's children are the
// ports still connected to the missing one.
#pragma once

#include "devices/pportfilter.h"
#include "edit/trees/gtreeinformer.h"

class PPort;
class PPortMapping;

class PAliasPortInformer : public Kestrovan::GTreeInformer {
    // No class name of its own: it answers as the tree informer.
public:
    // The columns.
    enum Column : int32 { kPortColumn = 0, kDirectionColumn, kMappedColumn, kMapAlwaysColumn };

    PAliasPortInformer(Kestrovan::GTree* tree, uint32 flags) : GTreeInformer(tree, flags) {}

    // The controller: "Missing Ports"; a row: the missing port's name (its
    // device first for an audio port); a connected port: its device's name.
    Kestrovan::String getTitle(Kestrovan::CmObject* object) override;
    // "bmAudioTrack" or "bmMidiTrack" for an audio or MIDI row.
    int32 getIcon(Kestrovan::CmObject* object, bool opened, Kestrovan::UBitmap*& icon) override;
    // Direction, chosen port (or "Unmapped") and "Map Always" of a row.
    bool drawCell(Kestrovan::GTreeEntry* entry, Kestrovan::UDrawPort& port,
                  const Kestrovan::URect& cell, int32 column, int32 row) override;
    // "Missing Ports" 250, "I/O" 35 (at least 30), "Mapped Ports" 150,
    // "Map Always" 80.
    bool setupColumns(Kestrovan::CmObject* object, Kestrovan::UColumnList* columns,
                      int32 style) override;
    // Column 2: the menu of replacement ports; column 3: "Map Always".
    bool onEntryClick(Kestrovan::GTreeEntry* entry, const Kestrovan::URect& cell, int32 column,
                      Kestrovan::ITreeViewer* viewer, int32 flags) override;
    bool mayHaveChildren(Kestrovan::CmObject* object, Kestrovan::GTreeEntry* parent) override;
    bool getChildren(Kestrovan::CmObject* object, Kestrovan::CmContainer& list,
                     int32& options) override;
    int32 hasChildren(Kestrovan::CmObject* object, bool foldersOnly) override;

    // The ports the row's menu offers (visible, of the missing port's
    // direction and type, none of a device connected to it).
    static bool offersPort(PPortMapping* mapping, PPort* port);

    // The filter of the row's menu.
    static PPortFilter makeFilter(PPortMapping* mapping);

private:
    static PPortMapping* asMapping(Kestrovan::CmObject* object);
    // Pops up the row's port menu at the cell's bottom left; true when a
    // port (or none) was chosen.
    bool choosePort(PPortMapping* mapping, Kestrovan::GTreeEntry* entry,
                    const Kestrovan::URect& cell, Kestrovan::ITreeViewer* viewer);
};
