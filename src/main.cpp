// Ostra Vane.
#include "app/startup.hpp"

int main() { return kestrune::app::run_game(); }
