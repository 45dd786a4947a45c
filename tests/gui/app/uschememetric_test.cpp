/*
 * Checks in one table that a metric name the scheme knows gives the scheme's number, and that a
 * null scheme or an unknown name gives the caller's fallback.
 */
#include "gui/app/uschememetric.h"

#include <gtest/gtest.h>

#include "gui/views/uscheme.h"

using namespace Kestrovan;

TEST(SchemeMetricTest, ANamedMetricComesFromTheSchemeAndTheFallbackServesOtherwise) {
    UScheme scheme;
    scheme.setMetric(UScheme::findMetric("margin"), 13);
    scheme.setMetric(UScheme::findMetric("buttonheight"), 0);
    struct Case {
        UScheme* scheme;
        const char* name;
        int32 expected;
    };
    const Case cases[] = {
        {&scheme, "margin", 13}, {&scheme, "buttonheight", 0},  // a metric of 0 is the scheme's,
                                                                // not the fallback
        {nullptr, "margin", 77}, {&scheme, "no such metric", 77}, {&scheme, "", 77},
    };
    // The fallback 77 differs from both stored numbers, so each result shows its source.
    for (const Case& c : cases) EXPECT_EQ(schemeMetric(c.scheme, c.name, 77), c.expected) << c.name;
}
