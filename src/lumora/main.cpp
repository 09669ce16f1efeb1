#include <cstdio>

int main() {
  std::puts(" LUMORA: the run driver is not built yet.");
  return 0;
}
