// Test control of the host clock; never called by the program.
#pragma once

#include <cstdint>

// Sets the length of one host tick to numer/denom nanoseconds (both above 0).
// Refused (false) outside a test program (KESTROVAN_TEST=1) or for a 0 part.
bool AudioHostTimeSetTickForTesting(uint32_t numer, uint32_t denom);
// The tick's length in nanoseconds as numer/denom.
void AudioHostTimeGetTick(uint32_t* numer, uint32_t* denom);
