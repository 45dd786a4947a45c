// A loadable library for the dynamic-library tests: each build of it answers
// its own number, so a test can tell which copy was loaded.
extern "C" __attribute__((visibility("default"))) int pluginAnswer() {
    return PLUGIN_ANSWER;
}
