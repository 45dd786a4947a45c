// GKeyCommandTextFile: the line-oriented text form of key-command files.
//
//   line 1   anything (a file whose first line reads empty is refused)
//   line 2   "# Key Commands File" and anything after it
//   line 3   "# Version: 1.1" (versions above 0 and up to 1.1 are read)
//   then     "Category" "Command" "Key" per line; "#" starts a comment
//
// Lines end with a line feed (a carriage return before it goes with it);
// a line holds at most 1023 bytes, the byte after them is lost and the rest
// reads as a new line. The fields are the 1st, 3rd and 5th non-empty pieces
// of the line cut at its double quotes. Files of version 1.0 and older name
// the keypad keys "/", "*", "-", "+" and "." by their characters alone.
// Shift with an arrow key is not taken.
//
// The first line that names a registered command clears the whole key table;
// each line then moves its key to its command.
#pragma once

#include <string>

#include "base/ftypes.h"

namespace Kestrovan {

class FStreamer;
class GCommandManager;

class GKeyCommandTextFile {
public:
    enum Result : int32 { kImported = 0, kNotKeyCommandsFile = 1, kUnsupportedVersion = 2 };
    // The marker line 2 starts with.
    static constexpr const char* kMarker = "# Key Commands File";
    static constexpr int32 kLineBufferSize = 1024;
    static constexpr float kNewestVersion = 1.1f;

    struct Line {
        std::string category;
        std::string name;
        std::string key;
    };

    // Reads the stream from its position into the manager.
    static Result import(FStreamer& stream, GCommandManager& manager);
    // The version a third line states; 0 for none.
    static float parseVersion(const char* line);
    // The three fields of a data line; false for a line that names no
    // command.
    static bool splitLine(const char* line, Line& fields);
    // The key text as version 1.0 and older files mean it, without
    // Shift-arrow combinations.
    static std::string keyTextFor(const std::string& text, float version);
};

}  // namespace Kestrovan
