#include "shell/gtk_shell.hpp"

#include <brotli/decode.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "app/teksten.hpp"
#include "json/tekst.hpp"
#include "pagina_interface.hpp"
#include "platform/proces.hpp"
#include "shell/pagina_bericht.hpp"

namespace zyl::shell {

namespace {

constexpr const char* schema = "zyl";
// The embedded files' addresses: this, then the file's key ("/index.html").
constexpr std::string_view oorsprong = "zyl://localhost";

// The page needs nothing outside itself: its script and style are inline,
// and it loads no file, image or font, nor opens a connection. So nothing
// else may load, and no form, base address or frame may point elsewhere.
constexpr const char* inhoudsbeleid =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
    "form-action 'none'; base-uri 'none'; frame-ancestors 'none'";

std::string als_json(std::string_view tekst) { return AntwoordKanaal::als_json_string(tekst); }

}  // namespace

// Scripts for the page, collected from any thread and run on the GTK main
// thread in the order they were placed. Once the view is gone, what is still
// queued is dropped.
class PaginaPost : public std::enable_shared_from_this<PaginaPost> {
public:
    void plaats(std::string script) {
        std::lock_guard slot(mutex_);
        wachtrij_ += script;
        wachtrij_ += ";\n";
        if (gepland_) return;
        gepland_ = true;
        g_idle_add_full(G_PRIORITY_DEFAULT, &PaginaPost::lever, new std::shared_ptr<PaginaPost>(shared_from_this()),
                        [](gpointer p) { delete static_cast<std::shared_ptr<PaginaPost>*>(p); });
    }

    // Main thread only, like every use of the view.
    void zet_view(WebKitWebView* view) { view_ = view; }

private:
    static gboolean lever(gpointer p) {
        PaginaPost& post = **static_cast<std::shared_ptr<PaginaPost>*>(p);
        std::string scripts;
        {
            std::lock_guard slot(post.mutex_);
            scripts.swap(post.wachtrij_);
            post.gepland_ = false;
        }
        if (post.view_)
            webkit_web_view_evaluate_javascript(post.view_, scripts.data(), static_cast<gssize>(scripts.size()),
                                                nullptr, "zyl://shell", nullptr, nullptr, nullptr);
        return G_SOURCE_REMOVE;
    }

    std::mutex mutex_;
    std::string wachtrij_;
    bool gepland_ = false;
    WebKitWebView* view_ = nullptr;
};

namespace {

// An answer to the page's pending call `id` (a reply or an error, as JSON).
AntwoordKanaal::Ontvanger antwoord_naar(std::shared_ptr<PaginaPost> post, long long id) {
    return [post = std::move(post), id](bool gelukt, std::string json) {
        post->plaats(fmt::format("window.__zylShell.antwoord({},{},{})", id, gelukt ? "true" : "false", json));
    };
}

void dien_bestand(WebKitURISchemeRequest* verzoek, gpointer data) {
    const auto* shell = static_cast<const GtkShell*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(verzoek);
    const std::string_view adres = uri ? uri : "";
    // An embedded file by its own address only: no other host, no query.
    const IngebedBestand* bestand =
        adres.starts_with(oorsprong) ? shell->zoek_bestand(adres.substr(oorsprong.size())) : nullptr;
    if (!bestand) {
        GError* fout = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s: not found", uri ? uri : "");
        webkit_uri_scheme_request_finish_error(verzoek, fout);
        g_error_free(fout);
        return;
    }
    auto* html = static_cast<std::uint8_t*>(g_malloc(bestand->lengte ? bestand->lengte : 1));
    std::size_t lengte = bestand->lengte;
    if (BrotliDecoderDecompress(bestand->brotli.size(), bestand->brotli.data(), &lengte, html) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        lengte != bestand->lengte) {
        g_free(html);
        GError* fout = g_error_new(G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "%s: damaged", uri);
        webkit_uri_scheme_request_finish_error(verzoek, fout);
        g_error_free(fout);
        return;
    }
    GBytes* bytes = g_bytes_new_take(html, lengte);
    GInputStream* stroom = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* antwoord = webkit_uri_scheme_response_new(stroom, static_cast<gint64>(lengte));
    webkit_uri_scheme_response_set_content_type(antwoord, "text/html");
    SoupMessageHeaders* kopregels = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(kopregels, "Content-Security-Policy", inhoudsbeleid);
    webkit_uri_scheme_response_set_http_headers(antwoord, kopregels);  // takes them
    webkit_uri_scheme_request_finish_with_response(verzoek, antwoord);
    g_object_unref(antwoord);
    g_object_unref(stroom);
    g_bytes_unref(bytes);
}

void bericht_ontvangen(WebKitUserContentManager*, WebKitJavascriptResult* resultaat, gpointer data) {
    JSCValue* waarde = webkit_javascript_result_get_js_value(resultaat);
    // The interface script posts only text; anything else carries no id.
    if (!jsc_value_is_string(waarde)) return;
    char* tekst = jsc_value_to_string(waarde);
    // No exception may leave through GTK's frames: it would end the process.
    // A call's command answers its own failures (bezorg_aanroep); what can
    // still throw here is running out of memory while the message is read
    // or an answer is put together, when there is nothing left to answer with.
    try {
        std::string bericht(tekst ? tekst : "");
        g_free(tekst);
        tekst = nullptr;
        static_cast<GtkShell*>(data)->ontvang_bericht(bericht);
    } catch (...) {
        g_free(tekst);
    }
}

// The window's one page: its view and address, and whether its one load
// has begun; while the content filter is made, the filter's folder, and why
// there is no filter (and so no page).
struct EnigePagina {
    WebKitWebView* view = nullptr;
    std::string adres;
    bool geladen = false;
    std::filesystem::path filtermap;
    std::string fout;
};

// The address up to its fragment.
std::string_view zonder_fragment(std::string_view adres) { return adres.substr(0, adres.find('#')); }

// Only a change of the fragment stays in the document: a link or the page's
// script naming the address it shows now, with a fragment. A reload, a form
// (also one without an action, which names the page itself) or anything
// else would load the page anew.
bool blijft_in_document(WebKitWebView* view, WebKitNavigationAction* actie, std::string_view adres) {
    const auto soort = webkit_navigation_action_get_navigation_type(actie);
    if (soort != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED && soort != WEBKIT_NAVIGATION_TYPE_OTHER) return false;
    const char* methode = webkit_uri_request_get_http_method(webkit_navigation_action_get_request(actie));
    if (methode && g_strcmp0(methode, "GET") != 0) return false;
    const char* nu = webkit_web_view_get_uri(view);
    return nu && adres.find('#') != std::string_view::npos && zonder_fragment(adres) == zonder_fragment(nu);
}

// The page is loaded once and never left: every answer lives in it, and a
// reload, another address (a dropped link, a form, the page's own script)
// or a new window would throw them all away.
gboolean beslis_navigatie(WebKitWebView* view, WebKitPolicyDecision* besluit, WebKitPolicyDecisionType soort,
                          gpointer data) {
    if (soort == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    if (soort == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        auto* pagina = static_cast<EnigePagina*>(data);
        WebKitNavigationAction* actie =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(besluit));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(actie));
        const std::string_view adres = uri ? uri : "";
        if (!pagina->geladen && adres == pagina->adres) {
            pagina->geladen = true;
            webkit_policy_decision_use(besluit);
            return TRUE;
        }
        if (pagina->geladen && blijft_in_document(view, actie, adres)) {
            webkit_policy_decision_use(besluit);
            return TRUE;
        }
    }
    webkit_policy_decision_ignore(besluit);
    return TRUE;
}

// The rules of the content filter: every load is blocked, the page's own
// document alone excepted. A pattern is a regular expression over the whole
// address.
std::string filterregels(std::string_view pagina_adres) {
    std::string patroon = "^";
    for (const char c : pagina_adres) {
        if (std::string_view("\\^$.*+?()[]{}|").find(c) != std::string_view::npos) patroon += '\\';
        patroon += c;
    }
    patroon += '$';
    const nlohmann::json regels = {
        {{"trigger", {{"url-filter", ".*"}}}, {"action", {{"type", "block"}}}},
        {{"trigger", {{"url-filter", patroon}, {"resource-type", {"document"}}}},
         {"action", {{"type", "ignore-previous-rules"}}}},
    };
    return regels.dump();
}

// The page loads once the content filter is in place. WebKit compiles the
// filter into a file of a store folder and maps it from there; the folder is
// a temporary one, removed as soon as the filter is mapped, so that nothing
// of it stays after the program.
void filter_klaar(GObject* opslag, GAsyncResult* resultaat, gpointer data) {
    auto* pagina = static_cast<EnigePagina*>(data);
    GError* fout = nullptr;
    WebKitUserContentFilter* filter =
        webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(opslag), resultaat, &fout);
    g_object_unref(opslag);
    std::error_code weg;
    std::filesystem::remove_all(pagina->filtermap, weg);
    if (!filter) {
        pagina->fout = fmt::format("the content filter was refused: {}", fout->message);
        g_error_free(fout);
        gtk_main_quit();
        return;
    }
    webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(pagina->view), filter);
    webkit_user_content_filter_unref(filter);
    webkit_web_view_load_uri(pagina->view, pagina->adres.c_str());
}

// Starts making the content filter; the main loop then loads the page. (Not
// waited for in a main loop of its own before the window's: started that
// way, a WebDriver session now and then never came up.)
std::expected<void, std::string> laad_na_filter(EnigePagina& pagina) {
    GError* fout = nullptr;
    gchar* map = g_dir_make_tmp("zyl-filter-XXXXXX", &fout);
    if (!map) {
        std::string tekst = fmt::format("no folder for the content filter: {}", fout->message);
        g_error_free(fout);
        return std::unexpected(std::move(tekst));
    }
    pagina.filtermap = map;
    WebKitUserContentFilterStore* opslag = webkit_user_content_filter_store_new(map);
    g_free(map);
    const std::string regels = filterregels(pagina.adres);
    GBytes* bytes = g_bytes_new(regels.data(), regels.size());
    webkit_user_content_filter_store_save(opslag, "pagina", bytes, nullptr, filter_klaar, &pagina);
    g_bytes_unref(bytes);
    return {};
}

void view_weg(GtkWidget*, gpointer post) { static_cast<PaginaPost*>(post)->zet_view(nullptr); }

struct Automatie {
    WebKitWebView* view;
    std::string naam;
    std::string versie;
};

WebKitWebView* view_voor_automatie(WebKitAutomationSession*, gpointer data) {
    return static_cast<Automatie*>(data)->view;
}

// WebKitWebDriver drives the one view of the application.
void automatie_gestart(WebKitWebContext*, WebKitAutomationSession* sessie, gpointer data) {
    auto* automatie = static_cast<Automatie*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, automatie->naam.c_str());
    unsigned delen[3] = {0, 0, 0};
    std::sscanf(automatie->versie.c_str(), "%u.%u.%u", &delen[0], &delen[1], &delen[2]);
    webkit_application_info_set_version(info, static_cast<guint64>(delen[0]), static_cast<guint64>(delen[1]),
                                        static_cast<guint64>(delen[2]));
    webkit_automation_session_set_application_info(sessie, info);
    webkit_application_info_unref(info);
    g_signal_connect(sessie, "create-web-view", G_CALLBACK(view_voor_automatie), automatie);
}

struct Dialoog {
    AntwoordKanaal::Ontvanger antwoord;
    bool meerdere;
    teksten::shell::Naamdrager drager;  // what the picker chooses, for its refusal
};

// The chosen names, in the picker's order.
std::vector<std::string> gekozen_namen(GtkFileChooser* kiezer, bool meerdere) {
    std::vector<std::string> namen;
    if (meerdere) {
        GSList* lijst = gtk_file_chooser_get_filenames(kiezer);
        for (GSList* n = lijst; n; n = n->next) namen.emplace_back(static_cast<const char*>(n->data));
        g_slist_free_full(lijst, g_free);
    } else if (char* naam = gtk_file_chooser_get_filename(kiezer)) {
        namen.emplace_back(naam);
        g_free(naam);
    }
    return namen;
}

void dialoog_beantwoord(GtkNativeDialog* dialoog, gint reactie, gpointer data) {
    std::unique_ptr<Dialoog> d(static_cast<Dialoog*>(data));
    std::string json = "null";
    if (reactie == GTK_RESPONSE_ACCEPT) {
        const auto namen = gekozen_namen(GTK_FILE_CHOOSER(dialoog), d->meerdere);
        // A name on disk is bytes; one that is no UTF-8 cannot be handed to
        // the page as the path it is, and is refused rather than changed.
        for (const auto& naam : namen)
            if (!json::is_geldige_utf8(naam)) {
                d->antwoord(false, als_json(teksten::shell::naam_geen_utf8(d->drager, naam)));
                g_object_unref(dialoog);
                return;
            }
        if (d->meerdere) {
            json = "[";
            for (std::size_t i = 0; i < namen.size(); ++i) {
                if (i > 0) json += ",";
                json += als_json(namen[i]);
            }
            json += "]";
        } else if (!namen.empty()) {
            json = als_json(namen.front());
        }
    }
    d->antwoord(true, std::move(json));
    g_object_unref(dialoog);
}

// Items dropped on the view. WebKit would give the page a file's file://
// address, and put it as text where it falls; the page cannot read such an
// address itself. So the shell takes every drop that carries addresses and
// tells the page, with the point where it fell, the local path of the first
// item or why it cannot be used.
struct Neerzetten {
    GtkShell* shell;
    bool gevraagd = false;  // the data of a drop was asked for, not yet received
    gint x = 0;
    gint y = 0;
};

GdkAtom uri_lijst() { return gdk_atom_intern_static_string("text/uri-list"); }

gboolean neergezet(GtkWidget* view, GdkDragContext* context, gint x, gint y, guint tijd, gpointer data) {
    // Text and the like are WebKit's to drop.
    if (!g_list_find(gdk_drag_context_list_targets(context), GDK_ATOM_TO_POINTER(uri_lijst()))) return FALSE;
    auto* n = static_cast<Neerzetten*>(data);
    n->gevraagd = true;
    n->x = x;
    n->y = y;
    gtk_drag_get_data(view, context, uri_lijst(), tijd);
    return TRUE;
}

// The payload of the page event: the point and the path, or the refusal.
std::string neerzet_payload(gint x, gint y, const char* adres) {
    std::string uitkomst;
    gchar* host = nullptr;
    gchar* pad = g_filename_from_uri(adres, &host, nullptr);
    const bool lokaal = pad && (!host || !*host || g_ascii_strcasecmp(host, "localhost") == 0);
    if (!lokaal)
        uitkomst = fmt::format("\"fout\":{}", als_json(teksten::shell::geen_lokaal_bestand(adres)));
    else if (!json::is_geldige_utf8(pad))
        uitkomst = fmt::format("\"fout\":{}", als_json(teksten::shell::naam_geen_utf8(
                                                    teksten::shell::Naamdrager::BestandOfMap, pad)));
    else
        uitkomst = fmt::format("\"pad\":{}", als_json(pad));
    g_free(pad);
    g_free(host);
    return fmt::format("{{\"x\":{},\"y\":{},{}}}", x, y, uitkomst);
}

void neerzet_gegevens(GtkWidget* view, GdkDragContext* context, gint, gint, GtkSelectionData* gegevens, guint,
                      guint tijd, gpointer data) {
    auto* n = static_cast<Neerzetten*>(data);
    // WebKit asks for the data too while an item is dragged over the view.
    if (!n->gevraagd) return;
    n->gevraagd = false;
    g_signal_stop_emission_by_name(view, "drag-data-received");
    gchar** adressen = gtk_selection_data_get_uris(gegevens);
    const bool iets = adressen && adressen[0];
    if (iets) n->shell->emit(teksten::shell::neerzet_event, neerzet_payload(n->x, n->y, adressen[0]));
    g_strfreev(adressen);
    gtk_drag_finish(context, iets, FALSE, tijd);
}

bool navigeert(WebKitContextMenuItem* item) {
    switch (webkit_context_menu_item_get_stock_action(item)) {
        case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
        case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
        case WEBKIT_CONTEXT_MENU_ACTION_STOP:
        case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
            return true;
        default:
            return false;
    }
}

// The page is the whole application: its context menu offers no navigation
// (Reload would throw away every answer) and follows no link; the editing
// items of a text field stay.
gboolean contextmenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
    std::vector<WebKitContextMenuItem*> weg;
    WebKitContextMenuItem* vorige = nullptr;  // the last item that stays
    for (GList* i = webkit_context_menu_get_items(menu); i; i = i->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(i->data);
        // No separator at the start or twice in a row.
        const bool scheiding_te_veel = webkit_context_menu_item_is_separator(item) &&
                                       (!vorige || webkit_context_menu_item_is_separator(vorige));
        if (navigeert(item) || scheiding_te_veel)
            weg.push_back(item);
        else
            vorige = item;
    }
    // Nor at the end.
    if (vorige && webkit_context_menu_item_is_separator(vorige)) weg.push_back(vorige);
    for (auto* item : weg) webkit_context_menu_remove(menu, item);
    // Nothing left: no menu at all.
    return webkit_context_menu_get_n_items(menu) == 0;
}

bool optie(const nlohmann::json& opties, const char* naam) {
    if (!opties.is_object()) return false;
    const auto it = opties.find(naam);
    return it != opties.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

std::expected<std::filesystem::path, std::string> resourcemap_pad_naast_programma(
    const std::filesystem::path& relatief) {
    const auto programmamap = platform::programmamap();
    if (!programmamap)
        return std::unexpected("the running program's folder is unknown: " +
                               platform::os_beschrijving(programmamap.error().os_fout));
    return (*programmamap / relatief).lexically_normal();
}

GtkShell::GtkShell() : post_(std::make_shared<PaginaPost>()) {}

GtkShell::~GtkShell() = default;

std::expected<std::filesystem::path, std::string> GtkShell::resourcemap_pad() const {
    return resourcemap_pad_naast_programma(ZYL_RESOURCE_RELPAD);
}

void GtkShell::emit(std::string_view naam, std::string payload_json) {
    post_->plaats(fmt::format("window.__zylShell.event({},{})", als_json(naam), payload_json));
}

const IngebedBestand* GtkShell::zoek_bestand(std::string_view pad) const {
    for (const auto& b : configuratie_.bestanden)
        if (b.sleutel == pad) return &b;
    return nullptr;
}

void GtkShell::ontvang_bericht(const std::string& tekst) {
    // Every message of the interface script carries an id; one that has none
    // came from elsewhere, and there is no call to answer.
    auto bericht = lees_pagina_bericht(tekst);
    if (!bericht) return;
    const long long id = bericht->id;
    std::visit(
        [&](auto& inhoud) {
            using T = std::decay_t<decltype(inhoud)>;
            if constexpr (std::is_same_v<T, PaginaBericht::Aanroep>)
                roep_aan(id, std::move(inhoud.commando), std::move(inhoud.argumenten));
            else if constexpr (std::is_same_v<T, PaginaBericht::Dialoog>)
                open_dialoog(id, inhoud.opties);
            else
                antwoord_naar(post_, id)(false, als_json(inhoud.tekst));
        },
        bericht->inhoud);
}

void GtkShell::roep_aan(long long id, std::string commando, std::variant<nlohmann::json, RuweBytes> argumenten) {
    bezorg_aanroep(verwerker_, std::move(commando), std::move(argumenten), antwoord_naar(post_, id),
                   ShellContext{this, &register_, runtime_.get()});
}

void GtkShell::open_dialoog(long long id, const nlohmann::json& opties) {
    auto antwoord = antwoord_naar(post_, id);
    if (!dialoog_) return antwoord(false, als_json("the dialog facility is not available"));
    std::string titel;
    if (opties.is_object())
        if (const auto t = opties.find("title"); t != opties.end() && t->is_string()) titel = t->get<std::string>();
    const bool meerdere = optie(opties, "multiple");
    GtkFileChooserNative* dialoog = gtk_file_chooser_native_new(
        titel.c_str(), GTK_WINDOW(venster_),
        optie(opties, "directory") ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
        nullptr);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialoog), meerdere);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialoog), TRUE);
    auto* d = new Dialoog{std::move(antwoord), meerdere,
                          optie(opties, "directory") ? teksten::shell::Naamdrager::Map
                                                     : teksten::shell::Naamdrager::Bestand};
    g_signal_connect(dialoog, "response", G_CALLBACK(dialoog_beantwoord), d);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialoog));
}

std::expected<void, std::string> GtkShell::draai(ShellConfiguratie configuratie) {
    if (configuratie.vensters.size() != 1)
        return std::unexpected(std::string("the GTK shell shows exactly one window"));
    configuratie_ = std::move(configuratie);
    const VensterConfiguratie& vc = configuratie_.vensters.front();
    if (!zoek_bestand("/" + vc.inhoud))
        return std::unexpected("the window's page " + vc.inhoud + " is not embedded");

    g_set_prgname(configuratie_.identificatie.c_str());
    g_set_application_name(configuratie_.product_naam.c_str());
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(std::string("failed to initialize GTK: no display"));
    // The window's WM_CLASS is the identifier in both its parts (GTK would
    // capitalise the class), as the desktop entry's StartupWMClass names it;
    // gtk_init sets the class from the program's name, so this comes after it.
    gdk_set_program_class(configuratie_.identificatie.c_str());
    // The page is dark. The list that WebKitGTK opens for a <select> is a GTK
    // widget drawn with the GTK theme, so ask for the theme's dark variant.
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);

    const unsigned kernen = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
    runtime_ = std::make_unique<DraadRuntime>(kernen, 4);

    WebKitWebContext* context = webkit_web_context_get_default();
    // Automation only for a process that WebKitWebDriver started.
    const bool automatie = std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
    webkit_web_context_set_automation_allowed(context, automatie);
    webkit_web_context_register_uri_scheme(context, schema, dien_bestand, this, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), schema);

    WebKitUserContentManager* inhoud = webkit_user_content_manager_new();
    g_signal_connect(inhoud, "script-message-received::zyl", G_CALLBACK(bericht_ontvangen), this);
    webkit_user_content_manager_register_script_message_handler(inhoud, "zyl");
    const gchar* toegestaan[] = {"zyl://localhost/*", nullptr};
    WebKitUserScript* script =
        webkit_user_script_new(pagina_interface_js, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, toegestaan, nullptr);
    webkit_user_content_manager_add_script(inhoud, script);
    webkit_user_script_unref(script);

    GtkWidget* venster = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    venster_ = venster;
    gtk_widget_set_name(venster, vc.label.c_str());
    gtk_window_set_role(GTK_WINDOW(venster), vc.label.c_str());
    gtk_window_set_title(GTK_WINDOW(venster), vc.titel.c_str());
    gtk_window_set_default_size(GTK_WINDOW(venster), vc.breedte, vc.hoogte);
    gtk_window_set_resizable(GTK_WINDOW(venster), vc.aanpasbaar);
    gtk_window_set_decorated(GTK_WINDOW(venster), vc.gedecoreerd);
    gtk_window_set_position(GTK_WINDOW(venster), vc.gecentreerd ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
    // The icon theme's icon of the application where it is installed (in
    // every size the theme has), else the 32 x 32 icon built into the program.
    if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), configuratie_.identificatie.c_str())) {
        gtk_window_set_icon_name(GTK_WINDOW(venster), configuratie_.identificatie.c_str());
    } else if (configuratie_.venster_icoon_rgba.size() == 32 * 32 * 4) {
        GBytes* pixels =
            g_bytes_new_static(configuratie_.venster_icoon_rgba.data(), configuratie_.venster_icoon_rgba.size());
        GdkPixbuf* icoon = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, 32, 32, 32 * 4);
        gtk_window_set_icon(GTK_WINDOW(venster), icoon);
        g_object_unref(icoon);
        g_bytes_unref(pixels);
    }
    g_signal_connect(venster, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              inhoud, "is-controlled-by-automation", automatie, nullptr));
    g_object_unref(inhoud);
    post_->zet_view(view);
    g_signal_connect(view, "destroy", G_CALLBACK(view_weg), post_.get());
    static EnigePagina pagina;
    pagina.view = view;
    pagina.adres = std::string(oorsprong) + "/" + vc.inhoud;
    g_signal_connect(view, "decide-policy", G_CALLBACK(beslis_navigatie), &pagina);
    // A close request (window.close(), or WebDriver ending its session)
    // closes the window, and so ends the application.
    g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), venster);
    // The view accepts dropped files by default.
    if (!vc.bestanden_neerzetten) {
        gtk_drag_dest_unset(GTK_WIDGET(view));
    } else {
        // Before WebKit's own handlers, which are the class's.
        static Neerzetten neerzetten{this};
        g_signal_connect(view, "drag-drop", G_CALLBACK(neergezet), &neerzetten);
        g_signal_connect(view, "drag-data-received", G_CALLBACK(neerzet_gegevens), &neerzetten);
    }
    g_signal_connect(view, "context-menu", G_CALLBACK(contextmenu), nullptr);
    gtk_container_add(GTK_CONTAINER(venster), GTK_WIDGET(view));

    if (automatie) {
        static Automatie gegevens;
        gegevens = {view, configuratie_.product_naam, configuratie_.versie};
        g_signal_connect(context, "automation-started", G_CALLBACK(automatie_gestart), &gegevens);
    }

    if (opstartstap_)
        if (auto stap = opstartstap_(*this); !stap) return std::unexpected("the setup step failed: " + stap.error());

    if (auto begonnen = laad_na_filter(pagina); !begonnen) return begonnen;
    gtk_widget_show_all(venster);
    gtk_window_present(GTK_WINDOW(venster));
    gtk_main();
    if (!pagina.fout.empty()) return std::unexpected(pagina.fout);

    // The window is closed: end at once. Work still running (a scan, say)
    // is abandoned; nothing is saved at exit.
    std::fflush(stderr);
    std::_Exit(0);
}

}  // namespace zyl::shell
