// The application's start-up on the GTK shell, with the files built into
// the program.
#include "app/lib.hpp"
#include "shell/gtk_shell.hpp"
#include "shell/ingebed.hpp"

namespace zyl::app {

void start_applicatie() {
    static shell::GtkShell gtk;
    start_applicatie(gtk, IngebeddeInhoud{shell::ingebed::pagina_brotli, shell::ingebed::pagina_lengte,
                                          shell::ingebed::icoon_rgba});
}

}  // namespace zyl::app
