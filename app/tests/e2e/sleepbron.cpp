// A drag source for the end-to-end tests: a small GTK window that offers the
// addresses it was given as text/uri-list, the way a file manager offers the
// files a user drags out of it, or with --url only as _NETSCAPE_URL (the
// first address and its title), the way a browser offers a dragged link.
//
//   zyl-sleepbron [--url] X Y ADDRESS...
//
// The window (200 x 150) is placed at X, Y of the screen; a drag that starts
// in it carries every ADDRESS, in order. It writes "klaar" to standard output
// once it is shown and "einde" when a drag has ended, and then exits.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> adressen;

enum Soort : guint { UriLijst, NetscapeUrl };

void geef_gegevens(GtkWidget*, GdkDragContext*, GtkSelectionData* gegevens, guint soort, guint, gpointer) {
    if (soort == NetscapeUrl) {
        // The address, a line feed and the link's title.
        const std::string tekst = adressen.front() + "\n" + adressen.front();
        gtk_selection_data_set(gegevens, gtk_selection_data_get_target(gegevens), 8,
                               reinterpret_cast<const guchar*>(tekst.data()), static_cast<gint>(tekst.size()));
        return;
    }
    std::vector<gchar*> lijst;
    for (auto& a : adressen) lijst.push_back(a.data());
    lijst.push_back(nullptr);
    gtk_selection_data_set_uris(gegevens, lijst.data());
}

gboolean getoond(GtkWidget*, GdkEvent*, gpointer) {
    std::puts("klaar");
    std::fflush(stdout);
    return FALSE;
}

void sleep_klaar(GtkWidget*, GdkDragContext*, gpointer) {
    std::puts("einde");
    std::fflush(stdout);
    gtk_main_quit();
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const bool url = argc > 1 && std::strcmp(argv[1], "--url") == 0;
    if (url) {
        --argc;
        ++argv;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: zyl-sleepbron [--url] X Y ADDRESS...\n");
        return 2;
    }
    for (int i = 3; i < argc; ++i) adressen.emplace_back(argv[i]);

    GtkWidget* venster = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(venster), "zyl-sleepbron");
    gtk_window_set_default_size(GTK_WINDOW(venster), 200, 150);
    gtk_window_move(GTK_WINDOW(venster), std::atoi(argv[1]), std::atoi(argv[2]));
    g_signal_connect(venster, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GtkWidget* bron = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(bron), gtk_label_new("sleep mij"));
    const GtkTargetEntry soorten[] = {{const_cast<gchar*>("text/uri-list"), 0, UriLijst},
                                      {const_cast<gchar*>("_NETSCAPE_URL"), 0, NetscapeUrl}};
    gtk_drag_source_set(bron, GDK_BUTTON1_MASK, url ? &soorten[1] : &soorten[0], 1,
                        static_cast<GdkDragAction>(GDK_ACTION_COPY | (url ? GDK_ACTION_LINK : 0)));
    g_signal_connect(bron, "drag-data-get", G_CALLBACK(geef_gegevens), nullptr);
    g_signal_connect(bron, "drag-end", G_CALLBACK(sleep_klaar), nullptr);
    gtk_container_add(GTK_CONTAINER(venster), bron);

    g_signal_connect(venster, "map-event", G_CALLBACK(getoond), nullptr);
    gtk_widget_show_all(venster);
    gtk_main();
    return 0;
}
