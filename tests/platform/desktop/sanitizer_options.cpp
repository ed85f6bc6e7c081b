// Under the address sanitizer, the window tests leave leak checking off: the system's GL driver
// and message bus keep buffers for the life of the process, and their libraries are unloaded
// before the check could even name them.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
