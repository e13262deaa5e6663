// The process entry of Morvane ZYL Triveld.
#include "app/lib.hpp"
#include "platform/proces.hpp"

int main() {
    zyl::platform::open_gesloten_standaardkanalen();
    zyl::app::start_applicatie();
}
