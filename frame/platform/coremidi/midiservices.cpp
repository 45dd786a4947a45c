/*
 * Forwards the C calls for clients, ports, endpoints and properties to a single server object that
 * the whole process shares. The server is picked lazily: the first call to reach
 * MIDIServer::current() settles it under a mutex, and it is neither replaced nor deleted
 * afterwards. MIDITestSelectServer can steer that pick, but only before it has happened. The
 * forwarding functions keep no state and check no arguments, so validation and status codes are
 * the server's business.
 */
#include "coremidi/midiservices.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "coremidi/midiinprocessserver.h"
#include "coremidi/midisequencerserver.h"
#include "coremidi/midiserver.h"
#include "coremidi/miditestcontrol.h"

namespace {

// Only the exact value "1" counts; an unset variable or a value such as "true" leaves the program
// an ordinary one.
bool inTestProgram() {
    const char* value = std::getenv("KESTROVAN_TEST");
    return value && std::strcmp(value, "1") == 0;
}

// The mutex guards both other fields. Once server is set, wanted has no further effect.
struct ServerChoice {
    std::mutex mutex;
    MIDITestServer wanted = kMIDITestServerDefault;
    MIDIServer* server = nullptr;  // lives as long as the process
};

// Allocated on first use and never deleted, so neither the initialization order of other files nor
// the destructors run at exit can leave a caller with a dead mutex or server pointer.
ServerChoice& choice() {
    static ServerChoice* value = new ServerChoice;
    return *value;
}

// The mutex of the choice is held.
MIDIServer* chooseServer() {
    // A server already in use wins over everything below, which makes repeated calls cheap and
    // keeps object references tied to the one server that issued them.
    ServerChoice& state = choice();
    if (state.server)
        return state.server;
    // Works on a copy, so the in-process default of a test program is not recorded as if a test
    // had asked for it.
    MIDITestServer wanted = state.wanted;
    // Test programs see only the endpoints they make, unless a test asks
    // for the machine's.
    if (wanted == kMIDITestServerDefault && inTestProgram())
        wanted = kMIDITestServerInProcess;
    // A sequencer that fails to open is no error to the caller: the null pointer falls through to
    // the in-process server below. As that server is then kept, the message is printed once and
    // the sequencer is not tried again here.
    if (wanted != kMIDITestServerInProcess) {
        std::string failure;
        state.server = MIDISequencerServer::open(&failure);
        if (!state.server)
            std::fprintf(stderr,
                         "MIDI: the ALSA sequencer cannot be opened (%s); only the MIDI ports "
                         "of this program are available.\n",
                         failure.c_str());
    }
    if (!state.server)
        state.server = new MIDIInProcessServer;
    return state.server;
}

}  // namespace

// The lock covers only the choice, not the call then made on the server. The reference stays valid
// without it because the server lives until the process ends. The mutex is not recursive, so this
// must not be called while it is held.
MIDIServer& MIDIServer::current() {
    std::lock_guard<std::mutex> guard(choice().mutex);
    return *chooseServer();
}

// These keys are built during static initialization and are never released. Static initializers in
// other source files may run earlier and still find them null.
const MIDIPropertyID kMIDIPropertyName =
    CFStringCreateWithCString(nullptr, "name", kCFStringEncodingUTF8);
const MIDIPropertyID kMIDIPropertyDisplayName =
    CFStringCreateWithCString(nullptr, "displayName", kCFStringEncodingUTF8);
const MIDIPropertyID kMIDIPropertyUniqueID =
    CFStringCreateWithCString(nullptr, "uniqueID", kCFStringEncodingUTF8);

OSStatus MIDIClientCreate(CFStringRef name, MIDINotifyProc notifyProc, void* notifyRefCon,
                          MIDIClientRef* outClient) {
    return MIDIServer::current().clientCreate(name, notifyProc, notifyRefCon, outClient);
}

OSStatus MIDIClientDispose(MIDIClientRef client) {
    return MIDIServer::current().clientDispose(client);
}

OSStatus MIDIInputPortCreate(MIDIClientRef client, CFStringRef portName, MIDIReadProc readProc,
                             void* refCon, MIDIPortRef* outPort) {
    return MIDIServer::current().inputPortCreate(client, portName, readProc, refCon, outPort);
}

OSStatus MIDIOutputPortCreate(MIDIClientRef client, CFStringRef portName, MIDIPortRef* outPort) {
    return MIDIServer::current().outputPortCreate(client, portName, outPort);
}

OSStatus MIDIPortDispose(MIDIPortRef port) {
    return MIDIServer::current().portDispose(port);
}

OSStatus MIDIPortConnectSource(MIDIPortRef port, MIDIEndpointRef source, void* connRefCon) {
    return MIDIServer::current().portConnectSource(port, source, connRefCon);
}

OSStatus MIDIPortDisconnectSource(MIDIPortRef port, MIDIEndpointRef source) {
    return MIDIServer::current().portDisconnectSource(port, source);
}

OSStatus MIDISend(MIDIPortRef port, MIDIEndpointRef dest, const MIDIPacketList* packetList) {
    return MIDIServer::current().send(port, dest, packetList);
}

OSStatus MIDIReceived(MIDIEndpointRef src, const MIDIPacketList* packetList) {
    return MIDIServer::current().received(src, packetList);
}

OSStatus MIDISourceCreate(MIDIClientRef client, CFStringRef name, MIDIEndpointRef* outSrc) {
    return MIDIServer::current().sourceCreate(client, name, outSrc);
}

OSStatus MIDIDestinationCreate(MIDIClientRef client, CFStringRef name, MIDIReadProc readProc,
                               void* refCon, MIDIEndpointRef* outDest) {
    return MIDIServer::current().destinationCreate(client, name, readProc, refCon, outDest);
}

OSStatus MIDIEndpointDispose(MIDIEndpointRef endpoint) {
    return MIDIServer::current().endpointDispose(endpoint);
}

// The flag passed to numberOfEndpoints and endpointAt picks the direction: true for sources, false
// for destinations.
ItemCount MIDIGetNumberOfSources() {
    return MIDIServer::current().numberOfEndpoints(true);
}

MIDIEndpointRef MIDIGetSource(ItemCount sourceIndex0) {
    return MIDIServer::current().endpointAt(true, sourceIndex0);
}

ItemCount MIDIGetNumberOfDestinations() {
    return MIDIServer::current().numberOfEndpoints(false);
}

MIDIEndpointRef MIDIGetDestination(ItemCount destIndex0) {
    return MIDIServer::current().endpointAt(false, destIndex0);
}

OSStatus MIDIObjectGetStringProperty(MIDIObjectRef obj, MIDIPropertyID propertyID,
                                     CFStringRef* str) {
    return MIDIServer::current().getStringProperty(obj, propertyID, str);
}

OSStatus MIDIObjectSetStringProperty(MIDIObjectRef obj, MIDIPropertyID propertyID,
                                     CFStringRef str) {
    return MIDIServer::current().setStringProperty(obj, propertyID, str);
}

OSStatus MIDIObjectGetIntegerProperty(MIDIObjectRef obj, MIDIPropertyID propertyID,
                                      SInt32* outValue) {
    return MIDIServer::current().getIntegerProperty(obj, propertyID, outValue);
}

OSStatus MIDIObjectSetIntegerProperty(MIDIObjectRef obj, MIDIPropertyID propertyID, SInt32 value) {
    return MIDIServer::current().setIntegerProperty(obj, propertyID, value);
}

//------------------------------------------------------------------------
// Test control
//------------------------------------------------------------------------

bool MIDITestSelectServer(MIDITestServer server) {
    // Held to the end, so no other thread can settle the server between the check and the choice.
    std::lock_guard<std::mutex> guard(choice().mutex);
    if (choice().server)
        return false;
    // The sequencer is opened at once rather than noted in wanted, so that a failure reaches the
    // test instead of turning into the fallback. After a failure wanted is unchanged: with
    // KESTROVAN_TEST=1 and no earlier choice, the next MIDI call gets the in-process server.
    if (server == kMIDITestServerSequencer) {
        std::string failure;
        choice().server = MIDISequencerServer::open(&failure);
        return choice().server != nullptr;
    }
    // Only recorded here; chooseServer acts on it at the first call that needs a server, and until
    // then a later selection can overwrite it.
    choice().wanted = server;
    return true;
}

const char* MIDITestServerName() {
    return MIDIServer::current().name();
}

bool MIDITestSequencerAvailable() {
    // Tests permissions on the device node without opening it, so asking neither chooses a server
    // nor prevents a later MIDITestSelectServer.
    return access("/dev/snd/seq", R_OK | W_OK) == 0;
}

bool MIDITestWaitForDelivery(double seconds) {
    return MIDIServer::current().waitForDelivery(seconds);
}
