#include <cstdio>

int main(int argc, char** argv) {
  (void)argv;
  std::fprintf(stderr, "usage: velarin-cli COMMAND FILE [options]\n");
  return argc > 1 ? 2 : 0;
}
