// A library that is no validation module: it lacks GetCalvexControl.
extern "C" __attribute__((visibility("default"))) int NotAModule() { return 0; }
