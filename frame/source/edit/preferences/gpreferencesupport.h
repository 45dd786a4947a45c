// What the preference classes share: the scheme metrics their pages are
// laid out with, the defaults group of a section, translations of 8-bit
// keys and the depth-first walks over the preference tree.
#pragma once

#include <functional>

#include "base/fstring.h"

namespace Kestrovan {

class FDefaults;
class GPreference;
class GTree;
class GTreeEntry;
class CmObject;

// The current scheme's metric ("margin", "buttonheight", "buttonwidth",
// "datafieldheight", "checkboxheight"), or the fallback without a scheme.
int32 preferenceMetric(const char* name, int32 fallback);
// The defaults group of the section (made when missing); null without a
// pool or for an empty section.
FDefaults* preferenceDefaults(const String& section);
// The translation of an 8-bit key (the key itself without a translator).
String translatedKey(const char* key);
// The object as a preference, or null.
GPreference* asPreference(CmObject* object);
// Depth first from the entry, itself first; the visitor answers false to
// end the walk. False when the walk was ended.
bool walkEntries(GTreeEntry* entry, const std::function<bool(GTreeEntry*)>& visit);
// Every preference of the tree, depth first.
void forEachPreference(GTree* tree, const std::function<void(GPreference*)>& visit);

}  // namespace Kestrovan
