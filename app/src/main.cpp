// The process entry of Morvane ZYL Triveld.
#include "app/lib.hpp"

int main() { zyl::app::start_applicatie(); }
