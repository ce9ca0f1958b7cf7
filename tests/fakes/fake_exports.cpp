// A library with two exports and nothing else, for the table that binds a
// binding's entry points.
#include <cstdint>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT int32_t FakeAnswer() { return 42; }
FAKE_EXPORT int32_t FakeTwice(int32_t Value) { return 2 * Value; }
