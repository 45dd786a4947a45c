// The text operations of the formatted values. So far only the duration in
// words, which the points in time of the containers library write as well; it
// stays in this header, so that library need not link to the values.
#pragma once

#include "base/fstring.h"
#include "containers/cmtime.h"
#include "gui/core/translatedstring.h"

namespace Kestrovan {

// Replaces the text by the duration in words with the translated unit words of
// CmTime: up to 60 seconds "%d %s" in seconds ("1 second", "60 seconds");
// longer ones as hours (all of them, days included), minutes of the hour and
// seconds of the minute, each part that is not 0 as "%d %s" with the singular
// word for 1, joined by blanks ("1 hour 2 minutes 5 seconds"). dropSeconds
// leaves the seconds out when there are hours.
inline void formatDurationText(String& text, uint32 seconds, bool dropSeconds) {
    struct Part {
        uint32 count;
        TranslatedString& one;
        TranslatedString& many;
    };
    auto word = [](const Part& part) {
        return TranslatedString::get(part.count == 1 ? part.one : part.many);
    };
    if (seconds <= 60) {
        Part part{seconds, CmTime::secondText, CmTime::secondsText};
        text.format16(u"%d %s", static_cast<int32>(seconds), word(part));
        return;
    }
    uint32 hours = seconds / 3600;
    uint32 rest = hours > 0 && dropSeconds ? 0 : seconds % 60;
    const Part parts[3] = {{hours, CmTime::hourText, CmTime::hoursText},
                           {seconds % 3600 / 60, CmTime::minuteText, CmTime::minutesText},
                           {rest, CmTime::secondText, CmTime::secondsText}};
    text.assignText16(u"");
    String piece;
    for (const Part& part : parts) {
        if (part.count == 0)
            continue;
        piece.format16(u"%d %s", static_cast<int32>(part.count), word(part));
        if (!text.isEmpty())
            text.appendChar16(u' ');
        text.appendString(piece);
    }
}

}  // namespace Kestrovan
