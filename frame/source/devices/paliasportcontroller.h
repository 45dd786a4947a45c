// The missing-ports dialog's model. PPortMapping is one row: an alias port,
// the present port chosen to replace it (none yet) and whether the choice is
// to be remembered as a port-ID mapping. PAliasPortController holds the
// rows, sorted by direction and type, drops the rows whose port came back
// ("Idle") and applies the choices ("modal apply"): each chosen port takes
// the alias port's connections, and with "Map Always" the registry keeps the
// pair of IDs for the next time the port is missing.
#pragma once

#include "containers/cmarray.h"
#include "gui/values/fcontroller.h"

class PPort;

class PPortMapping : public Kestrovan::CmObject {
    CMCLASS(PPortMapping, Kestrovan::CmObject)

public:
    // Holds a reference to the alias port; no destination; not remembered.
    explicit PPortMapping(PPort* aliasPort = nullptr);
    ~PPortMapping() override;

    // The three fields; the copy holds its own reference to the alias port.
    PPortMapping* clone() const override;
    static Kestrovan::FObject* create();

    PPort* getAliasPort() const { return aliasPort; }
    PPort* getDestPort() const { return destPort; }
    // No reference is held.
    void setDestPort(PPort* port) { destPort = port; }
    int32 getMapAlways() const { return mapAlways; }
    void setMapAlways(int32 state) { mapAlways = state; }

protected:
    PPortMapping(const PPortMapping& other);

    PPort* aliasPort;
    PPort* destPort;
    int32 mapAlways;
};

class PAliasPortController : public Kestrovan::FController {
    FCLASS(PAliasPortController, Kestrovan::FController)

public:
    // One row per alias port of the container, sorted by direction, type and
    // sub-type; equal ports keep the container's order.
    explicit PAliasPortController(Kestrovan::CmContainer* ports);
    ~PAliasPortController() override;

    // "modal apply": apply, 1. "Idle": prune, 1. Anything else: 0.
    int32 handleMessage(Kestrovan::FMessage& message) override;
    // "Mappings": the tree view of the rows (PAliasPortInformer).
    Kestrovan::UView* createView(Kestrovan::FTagNode* element) override;
    // A copy of the rows.
    PAliasPortController* clone() const override;

    // Over the rows in order: a chosen port takes the alias port's
    // connections and, with mapAlways, the pair of IDs becomes a mapping of
    // the registry (when both IDs can be built).
    void apply();
    // Removes, from the last to the first, the rows whose alias port has no
    // connection; when any went, the dialog window closes when no row is
    // left, else its trees show the rows again. True when a row was removed.
    bool prune();

    int32 countMappings() const { return mappings.getCount(); }
    PPortMapping* getMapping(int32 index) const;

    // The title of a row as the dialog shows it: the alias port's display
    // name without "Missing: ", preceded by its device's name and " - " for
    // an audio port.
    static void getRowTitle(const PPortMapping& mapping, Kestrovan::String& title);

protected:
    // A copy has rows of its own (the same ports, choices and flags).
    PAliasPortController(const PAliasPortController& other);

    // PPortMapping rows; owned.
    Kestrovan::CmArray mappings;
};
