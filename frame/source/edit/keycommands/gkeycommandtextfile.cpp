/*
 * Loads key assignments from a text stream into a command manager. import checks the marker and
 * the version, then sends each remaining line through splitLine, looks up the command and turns
 * the key field into a key code by way of keyTextFor. The version is passed along because it
 * decides how keypad keys are read. The manager's key table stays untouched until a line names a
 * command it knows.
 */
#include "edit/keycommands/gkeycommandtextfile.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/fstreamer.h"
#include "base/fstring.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/core/ukeycode.h"

namespace Kestrovan {

namespace {

constexpr float kOldKeypadVersion = 1.0f;

}  // namespace

// A missing prefix and an unreadable number both give 0, which import refuses like any version
// that is not positive.
float GKeyCommandTextFile::parseVersion(const char* line) {
    static constexpr char kPrefix[] = "# Version:";
    if (!line || std::strncmp(line, kPrefix, sizeof(kPrefix) - 1) != 0)
        return 0;
    float version = 0;
    if (std::sscanf(line, "# Version: %f", &version) != 1)
        return 0;
    return version;
}

// Quotes only cut, so the blanks between fields are pieces too: "File" "Open" "F5" gives File,
// blank, Open, blank, F5, hence the indexes 0, 2 and 4.
bool GKeyCommandTextFile::splitLine(const char* line, Line& fields) {
    fields = Line();
    std::vector<std::string> pieces;
    std::string piece;
    for (const char* at = line; at && *at; at++) {
        if (*at == '"') {
            if (!piece.empty())
                pieces.push_back(std::move(piece));
            // A moved-from string has no defined content, so it is cleared before the next piece
            // is gathered.
            piece.clear();
            continue;
        }
        piece += *at;
    }
    if (!piece.empty())
        pieces.push_back(std::move(piece));
    if (pieces.empty())
        return false;
    fields.category = pieces[0];
    if (pieces.size() >= 3)
        fields.name = pieces[2];
    // With an empty key field the fifth piece is the line end instead, which must not be taken for
    // a key.
    if (pieces.size() >= 5 && pieces[4][0] != '\n' && pieces[4][0] != '\r')
        fields.key = pieces[4];
    return true;
}

std::string GKeyCommandTextFile::keyTextFor(const std::string& text, float version) {
    std::string key = text;
    // In a 1.0 file "+" becomes "Pad +"; in a 1.1 file it stays "+".
    if (version <= kOldKeypadVersion &&
        (key == "/" || key == "*" || key == "-" || key == "+" || key == "."))
        key = "Pad " + key;
    if (key.find("Arrow") != std::string::npos && key.find("Shift") != std::string::npos)
        key.clear();
    return key;
}

GKeyCommandTextFile::Result GKeyCommandTextFile::import(FStreamer& stream,
                                                        GCommandManager& manager) {
    int64 start = stream.tell();
    int64 end = stream.seek(0, FStreamer::kSeekEnd);
    stream.seek(start, FStreamer::kSeekSet);
    char line[kLineBufferSize];

    if (stream.readTextLine(line, kLineBufferSize) == 0)
        return kNotKeyCommandsFile;
    if (stream.readTextLine(line, kLineBufferSize) == 0 ||
        std::strncmp(line, kMarker, std::strlen(kMarker)) != 0)
        return kNotKeyCommandsFile;
    if (stream.readTextLine(line, kLineBufferSize) == 0)
        return kUnsupportedVersion;
    float version = parseVersion(line);
    // Written as a negation so that a version parsed as NaN is refused as well.
    if (!(version > 0) || version > kNewestVersion)
        return kUnsupportedVersion;

    bool cleared = false;
    while (stream.tell() < end) {
        int64 before = stream.tell();
        stream.readTextLine(line, kLineBufferSize);
        // Stops when a read makes no progress, which would otherwise loop forever.
        if (stream.tell() == before)
            break;
        if (line[0] == '#')
            continue;
        Line fields;
        if (!splitLine(line, fields))
            continue;
        GCommand* command = manager.findCommand(fields.category.c_str(), fields.name.c_str());
        if (!command)
            continue;
        // Clearing waits for the first known command, so a file without one leaves the present
        // keys in place.
        if (!cleared) {
            manager.removeAllKeyCommands();
            cleared = true;
        }
        String text(keyTextFor(fields.key, version).c_str());
        text.widen(0);
        UKeyCode key;
        key.fromString(text.chars16(), false);
        // The key is taken from its previous holder first, so when two lines name the same key,
        // the later one keeps it.
        manager.removeKeyCommand(key);
        manager.addKeyCommand(fields.category.c_str(), fields.name.c_str(), key);
        manager.updateMenuKeys(command, key);
    }
    return kImported;
}

}  // namespace Kestrovan
