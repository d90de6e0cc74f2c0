// Ostra Vane. Until the application shell lands the executable says that the game is not
// assembled yet and exits cleanly.
#include <cstdio>

int main() {
  std::puts("Ostra Vane: the game is not assembled yet.");
  return 0;
}
