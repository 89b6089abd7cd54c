// A shared object for the loading tests; it lands beside the test program.
extern "C" int KoviSamplePluginAnswer() {
    return 42;
}
