"""End-to-end tests of the application under Xvfb, driven by WebKitWebDriver.

They reach the application only through the window and `window.shell`, so
they hold for any page the program embeds. ZYL_PROGRAMMA is the application,
ZYL_TESTPROGRAMMA the same program with the test page."""

import base64
import hashlib
import http.server
import json
import os
import subprocess
import tempfile
import threading
import time
import unittest

import webdriver

PROGRAMMA = os.environ.get("ZYL_PROGRAMMA", "")
TESTPROGRAMMA = os.environ.get("ZYL_TESTPROGRAMMA", "")
CMAKE = os.environ.get("ZYL_CMAKE", "cmake")
BOUWMAP = os.environ.get("ZYL_BOUWMAP", "")
TITEL = "Morvane ZYL Triveld"


class MetOmgeving(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.omgeving = webdriver.Omgeving()

    @classmethod
    def tearDownClass(cls):
        cls.omgeving.stop()

    def start(self, programma=None):
        sessie = self.omgeving.sessie(programma or PROGRAMMA)
        self.addCleanup(sessie.stop)
        return sessie


class Venster(MetOmgeving):
    def test_one_window_of_1200_by_800_titled_with_the_product_name(self):
        sessie = self.start()
        vensters = webdriver.wacht_tot(lambda: [v for v in self.omgeving.scherm.vensters() if v[1] == TITEL],
                                       webdriver.WACHTTIJD, "het venster is zichtbaar")
        self.assertEqual([(v[1], v[2], v[3]) for v in self.omgeving.scherm.vensters()], [(TITEL, 1200, 800)])
        self.assertEqual(len(vensters), 1)
        self.assertEqual(len(sessie.verzoek("GET", "/window/handles")), 1)
        rechthoek = sessie.verzoek("GET", "/window/rect")
        self.assertEqual((rechthoek["width"], rechthoek["height"]), (1200, 800))
        self.assertEqual(sessie.voer_uit("return location.href"), "zyl://localhost/index.html")

    def test_closing_the_window_ends_the_process_with_exit_code_0(self):
        sessie = self.start()
        sessie.sluit_venster()
        self.assertEqual(sessie.exitcode(), 0)

    def test_the_page_interface_is_there_before_the_first_script_of_the_page(self):
        sessie = self.start(TESTPROGRAMMA)
        eerste = sessie.voer_uit("return window.eersteScript")
        self.assertEqual({k: eerste[k] for k in ("shell", "invoke", "listen", "dialoog")},
                         {"shell": "object", "invoke": "function", "listen": "function", "dialoog": "function"})


class Lokaleserver:
    """An HTTP server on the loopback address and a free port that answers
    each request the way the page would want it (a text, a style sheet, an
    image, an event stream, a WebSocket handshake), and notes the path of
    each one it saw."""

    GIF = base64.b64decode("R0lGODlhAQABAAAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==")

    def __init__(self):
        self.gezien = []
        server = self

        class Verzoek(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *_):
                pass

            def antwoord(self, soort, inhoud):
                self.send_response(200)
                self.send_header("Content-Type", soort)
                self.send_header("Content-Length", str(len(inhoud)))
                self.send_header("Access-Control-Allow-Origin", "*")
                self.end_headers()
                self.wfile.write(inhoud)

            def do_GET(self):
                server.gezien.append(self.path)
                if self.headers.get("Upgrade", "").lower() == "websocket":
                    sleutel = self.headers.get("Sec-WebSocket-Key", "") + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
                    self.send_response(101)
                    self.send_header("Upgrade", "websocket")
                    self.send_header("Connection", "Upgrade")
                    self.send_header("Sec-WebSocket-Accept",
                                     base64.b64encode(hashlib.sha1(sleutel.encode()).digest()).decode())
                    self.end_headers()
                    # Open for a while, until the page closes it.
                    self.request.settimeout(10)
                    try:
                        self.rfile.read()
                    except OSError:
                        pass
                    self.close_connection = True
                elif self.path.endswith(".css"):
                    self.antwoord("text/css", b"body { }")
                elif self.path.endswith(".gif"):
                    self.antwoord("image/gif", Lokaleserver.GIF)
                elif self.path.endswith("/stroom"):
                    self.antwoord("text/event-stream", b"data: hallo\n\n")
                else:
                    self.antwoord("text/plain", b"hallo")

            do_POST = do_GET

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Verzoek)
        self.server.daemon_threads = True
        self.adres = f"127.0.0.1:{self.server.server_address[1]}"
        self.draad = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.draad.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


class Netwerk(MetOmgeving):
    """The page reaches nothing outside itself: each kind of request its
    script can make fails in the page, and the server it names sees none.
    One program start for all of them."""

    # Each attempt is the body of a function of `adres` (host and port) that
    # calls `klaar` with "bereikt" or "geweigerd".
    POGINGEN = {
        "fetch": "fetch(`http://${adres}/fetch`).then(() => klaar('bereikt'), () => klaar('geweigerd'));",
        "XMLHttpRequest":
            "const x = new XMLHttpRequest(); x.open('GET', `http://${adres}/xhr`);"
            "x.onload = () => klaar('bereikt'); x.onerror = () => klaar('geweigerd'); x.send();",
        "WebSocket":
            "const w = new WebSocket(`ws://${adres}/websocket`);"
            "w.onopen = () => { w.close(); klaar('bereikt'); }; w.onerror = () => klaar('geweigerd');",
        "style sheet":
            "const l = document.createElement('link'); l.rel = 'stylesheet'; l.href = `http://${adres}/stijl.css`;"
            "l.onload = () => klaar('bereikt'); l.onerror = () => klaar('geweigerd'); document.head.append(l);",
        "image":
            "const i = new Image(); i.onload = () => klaar('bereikt'); i.onerror = () => klaar('geweigerd');"
            "i.src = `http://${adres}/beeld.gif`;",
        "EventSource":
            "const e = new EventSource(`http://${adres}/stroom`);"
            "e.onopen = () => { e.close(); klaar('bereikt'); };"
            "e.onerror = () => { e.close(); klaar('geweigerd'); };",
        "font":
            "const s = document.createElement('style');"
            "s.textContent = `@font-face { font-family: Proef; src: url(http://${adres}/letter.woff); }`;"
            "document.head.append(s); document.body.offsetHeight;"
            "const f = [...document.fonts].find(f => f.family.includes('Proef'));"
            "if (!f) klaar('geen @font-face');"
            "else f.load().then(() => klaar('bereikt'), () => klaar('geweigerd'));",
        "a script of the page's own scheme":
            "const s = document.createElement('script'); s.src = 'zyl://localhost/anders.js';"
            "s.onload = () => klaar('bereikt'); s.onerror = () => klaar('geweigerd'); document.head.append(s);",
        "the page itself":
            "fetch('zyl://localhost/index.html').then(() => klaar('bereikt'), () => klaar('geweigerd'));",
    }

    maxDiff = None

    def test_no_fetch_websocket_style_sheet_image_event_stream_or_font_leaves_the_page(self):
        server = Lokaleserver()
        self.addCleanup(server.stop)
        sessie = self.start()
        # Written into the script as functions: the page allows no eval.
        pogingen = ",".join(f"{json.dumps(naam)}: (adres, klaar) => {{ {lichaam} }}"
                            for naam, lichaam in self.POGINGEN.items())
        uitkomsten = sessie.voer_uit_async(
            "const [adres] = arguments; const einde = arguments[arguments.length - 1];"
            f"const pogingen = {{{pogingen}}};"
            # One after the other: a style sheet still loading would hold
            # back the font's rule.
            "(async () => {"
            "  const uitkomsten = {};"
            "  for (const [naam, poging] of Object.entries(pogingen))"
            "    uitkomsten[naam] = await new Promise(klaar => {"
            "      setTimeout(() => klaar('geen uitkomst'), 10000);"
            "      try { poging(adres, klaar); } catch (f) { klaar('geweigerd'); }"
            "    });"
            "  return uitkomsten;"
            "})().then(einde);",
            server.adres)
        self.assertEqual((uitkomsten, sorted(server.gezien)), ({naam: "geweigerd" for naam in self.POGINGEN}, []))
        # The page and its interface still work.
        self.assertEqual(sessie.invoke("stop_scan"), {"ok": True, "waarde": None})


class Opdrachten(MetOmgeving):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.sessie = cls.omgeving.sessie(PROGRAMMA)

    @classmethod
    def tearDownClass(cls):
        cls.sessie.stop()
        super().tearDownClass()

    def test_stop_scan_resolves_with_null(self):
        self.assertEqual(self.sessie.invoke("stop_scan"), {"ok": True, "waarde": None})
        self.assertEqual(self.sessie.invoke("stop_scan", {"invoer": 5}), {"ok": True, "waarde": None})

    def test_an_unknown_command_rejects_with_a_text(self):
        for naam in ["bestaat_niet", "Stop_scan", "stop_scan ", "stop_sca"]:
            with self.subTest(naam=naam):
                self.assertEqual(self.sessie.invoke(naam), {"ok": False, "waarde": f"command {naam} not found"})

    def test_a_refused_argument_rejects_with_the_shells_text(self):
        antwoord = self.sessie.invoke("genereer_rapport_command", {})
        self.assertFalse(antwoord["ok"])
        self.assertEqual(antwoord["waarde"], "invalid argument `invoer` for command `genereer_rapport_command`: "
                                             "command genereer_rapport_command is missing the required key invoer")

    # A call the shell cannot read must still be answered: each script below
    # is the body of `() => <promise>`, and a promise that has not settled
    # after a few seconds counts as never answered.
    def settle(self, belofte):
        return self.sessie.voer_uit_async(
            "const klaar = arguments[arguments.length - 1];"
            "const geenAntwoord = new Promise(r => setTimeout(() => r({ok: null, waarde: 'geen antwoord'}), 5000));"
            f"Promise.race([(() => {belofte})().then(w => ({{ok: true, waarde: w}}), f => ({{ok: false, waarde: f}})),"
            "              geenAntwoord]).then(klaar);")

    def test_a_call_whose_argument_cannot_be_read_rejects_with_the_readers_reason(self):
        # JSON.stringify writes a lone surrogate as a \u escape that no JSON
        # reader decodes into text. The positions count bytes of the
        # argument object's JSON text.
        gevallen = [
            ("window.shell.invoke('genereer_rapport_command', {invoer: '\\uD800'})",
             "invalid argument `invoer` for command `genereer_rapport_command`: "
             "unexpected end of hex escape at line 1 column 18"),
            ("window.shell.invoke('voer_scan_uit_command', {invoer: {invoercontract: {naam: '\\uDC00'}}})",
             "invalid argument `invoer` for command `voer_scan_uit_command`: "
             "lone leading surrogate in hex escape at line 1 column 43"),
            # Not inside one named argument: the argument object as a whole.
            ("window.shell.invoke('stop_scan', '\\uD800')",
             "invalid argument `argumenten` for command `stop_scan`: "
             "unexpected end of hex escape at line 1 column 8"),
            ("window.shell.invoke('stop_scan', {'\\uD800x': 1})",
             "invalid argument `argumenten` for command `stop_scan`: "
             "unexpected end of hex escape at line 1 column 9"),
            # A name no command has, whatever else it holds.
            ("window.shell.invoke('stop_scan\\uD800')", "command stop_scan\ufffd not found"),
            ("window.shell.dialog.open({title: '\\uD800'})",
             "invalid dialog options: unexpected end of hex escape at line 1 column 17"),
        ]
        for belofte, tekst in gevallen:
            with self.subTest(belofte=belofte):
                self.assertEqual(self.settle(belofte), {"ok": False, "waarde": tekst})
        # The calls were refused before any command ran, and the shell still
        # answers the next call.
        self.assertEqual(self.settle("window.shell.invoke('stop_scan')"), {"ok": True, "waarde": None})

    def test_an_argument_the_page_cannot_write_as_json_rejects_at_once(self):
        kring = "const a = {}; a.a = a; return window.shell.invoke('stop_scan', {invoer: a});"
        uitkomst = self.settle(f"(() => {{ {kring} }})()")
        self.assertFalse(uitkomst["ok"])
        self.assertIn("TypeError", uitkomst["waarde"])
        self.assertEqual(self.settle("window.shell.invoke('stop_scan', {invoer: 1n})")["ok"], False)

    def test_controleer_update_is_offered(self):
        # Without a network the check fails, with its own text: the command
        # was found and ran.
        antwoord = self.sessie.invoke("controleer_update")
        self.assertIsInstance(antwoord["waarde"], (str, dict))
        if not antwoord["ok"]:
            self.assertTrue(antwoord["waarde"].startswith("ZYL-UPDATE-"), antwoord["waarde"])


def maak_groot_document(pad):
    """A sparse file of 64 GiB: hashing it whole takes minutes, so a scan
    that checks it runs until it is stopped."""
    with open(pad, "wb") as f:
        f.truncate(64 << 30)


def contract(**scan_configuratie):
    return {"scan_configuratie": {"scan_modus": "triveld", **scan_configuratie},
            "organisatorisch": {"verwerkingsregister_aanwezig": True}}


class Scan(MetOmgeving):
    def test_a_scan_delivers_its_progress_in_order_and_resolves_with_the_score(self):
        sessie = self.start()
        uitkomst = sessie.voer_uit_async(
            "const [contract] = arguments; const klaar = arguments[arguments.length - 1];"
            "const events = [];"
            "window.shell.listen('scan_voortgang', e => events.push(e.payload))"
            "  .then(() => window.shell.invoke('voer_scan_uit_command', {invoer: {invoercontract: contract}}))"
            "  .then(w => klaar({ok: true, waarde: w, events}), f => klaar({ok: false, waarde: f, events}));",
            contract())
        self.assertTrue(uitkomst["ok"], uitkomst["waarde"])
        events = uitkomst["events"]
        self.assertGreater(len(events), 0)
        totaal = events[0]["totaal"]
        self.assertEqual(events, [{"verwerkt": i + 1, "totaal": totaal} for i in range(totaal)])
        score = uitkomst["waarde"]["scorer_uitvoer"]
        self.assertEqual(sorted(score), ["compliance_percentage", "hoog", "laag", "midden", "score_klasse"])
        self.assertIn(score["score_klasse"], ["Groen", "Oranje", "Rood"])
        self.assertLessEqual(score["hoog"] + score["midden"] + score["laag"], totaal)

        with tempfile.TemporaryDirectory() as map_:
            pad = os.path.join(map_, "rapporten", "rapport.pdf")
            rapport = sessie.invoke("genereer_rapport_command", {"invoer": {
                "organisatie_naam": "Acme B.V.", "kvk_nummer": "12345678", "rapport_pad": pad,
                "scan_id": "e2e-1", "scan_modus": "triveld"}})
            self.assertEqual(rapport, {"ok": True, "waarde": pad})
            with open(pad, "rb") as f:
                self.assertEqual(f.read(5), b"%PDF-")

    def test_closing_the_window_during_a_scan_ends_the_process_with_exit_code_0(self):
        with tempfile.TemporaryDirectory() as map_:
            # The extended scan hashes a sparse document of 64 GiB, which takes
            # minutes: the window closes while the scan runs.
            document = os.path.join(map_, "dpia.pdf")
            maak_groot_document(document)
            sessie = self.start()
            sessie.voer_uit(
                "window.scanKlaar = false;"
                "window.shell.invoke('voer_scan_uit_command', {invoer: {invoercontract: arguments[0]}})"
                "  .finally(() => { window.scanKlaar = true; });",
                contract(scan_modus="triveld_met_documentcontrole", deep_dive_documenten=[
                    {"document_type": "dpia", "bestandsnaam": "dpia.pdf", "bestandspad": document}]))
            time.sleep(1)
            self.assertFalse(sessie.voer_uit("return window.scanKlaar"), "the scan ended before the window closed")
            begin = time.monotonic()
            sessie.sluit_venster()
            self.assertEqual(sessie.exitcode(), 0)
            self.assertLess(time.monotonic() - begin, 10)


class Mapkiezer(MetOmgeving):
    DIALOOG = "Kies opslaglocatie voor het rapport"

    def open_kiezer(self, sessie):
        sessie.voer_uit(
            "window.gekozen = undefined;"
            "window.shell.dialog.open({directory: true, multiple: false, title: arguments[0]})"
            "  .then(p => { window.gekozen = {ok: true, waarde: p}; }, f => { window.gekozen = {ok: false, waarde: f}; });",
            self.DIALOOG)
        vensters = webdriver.wacht_tot(
            lambda: [v for v in self.omgeving.scherm.vensters() if v[1] == self.DIALOOG],
            webdriver.WACHTTIJD, "de mapkiezer is open")
        return vensters[0][0]

    def toetsen(self, venster, *toetsen):
        scherm = {"DISPLAY": self.omgeving.scherm.display}
        subprocess.run(["xdotool", "windowfocus", "--sync", venster], env=dict(os.environ, **scherm),
                       check=True, timeout=webdriver.WACHTTIJD)
        for toets in toetsen:
            subprocess.run(["xdotool", "key", toets], env=dict(os.environ, **scherm), check=True, timeout=webdriver.WACHTTIJD)
            time.sleep(0.3)

    def gekozen(self, sessie):
        return webdriver.wacht_tot(lambda: sessie.voer_uit("return window.gekozen || null"), webdriver.WACHTTIJD,
                                   "de mapkiezer heeft geantwoord")

    def test_cancelling_the_folder_picker_answers_null(self):
        sessie = self.start()
        self.toetsen(self.open_kiezer(sessie), "Escape")
        self.assertEqual(self.gekozen(sessie), {"ok": True, "waarde": None})


class Installatie(MetOmgeving):
    def test_the_installed_program_finds_its_resource_files(self):
        with tempfile.TemporaryDirectory() as prefix:
            subprocess.run([CMAKE, "--install", BOUWMAP, "--prefix", prefix], check=True, capture_output=True,
                           timeout=120)
            data = os.path.join(prefix, "share", "morvane-zyl-triveld")
            self.assertEqual(sorted(os.listdir(data)), ["morvane_logo_transparent.png",
                                                        "zyl_triveld_ruleset_parameters_v1_3.json",
                                                        "zyl_triveld_ruleset_v1_0_7.json"])
            sessie = self.start(os.path.join(prefix, "bin", "morvane-zyl-triveld"))
            scan = sessie.invoke("voer_scan_uit_command", {"invoer": {"invoercontract": contract()}})
            self.assertTrue(scan["ok"], scan["waarde"])
            sessie.sluit_venster()
            self.assertEqual(sessie.exitcode(), 0)


def sluit_standaardkanalen():
    for fd in (0, 1, 2):
        try:
            os.close(fd)
        except OSError:
            pass


class Opstartfouten(unittest.TestCase):
    def test_without_a_display_the_application_cannot_run(self):
        omgeving = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        uitkomst = subprocess.run([PROGRAMMA], env=omgeving, capture_output=True, text=True, timeout=60)
        self.assertEqual(uitkomst.returncode, 101)
        self.assertEqual(uitkomst.stderr, "fatal error on the main thread: error while running the desktop "
                                          "application (GTK shell): failed to initialize GTK: no display\n")

    def test_without_a_folder_for_its_content_filter_the_page_is_not_shown(self):
        scherm = webdriver.Beeldscherm()
        self.addCleanup(scherm.stop)
        omgeving = dict(os.environ, DISPLAY=scherm.display, TMPDIR="/bestaat/niet")
        omgeving.pop("WAYLAND_DISPLAY", None)
        uitkomst = subprocess.run([PROGRAMMA], env=omgeving, capture_output=True, text=True, timeout=60)
        self.assertEqual(uitkomst.returncode, 101)
        self.assertRegex(uitkomst.stderr, r"^fatal error on the main thread: error while running the desktop "
                                          r"application \(GTK shell\): no folder for the content filter: "
                                          r".*/bestaat/niet/zyl-filter-.*\n$")

    def test_closed_standard_descriptors_are_opened_on_dev_null(self):
        # Started with descriptors 0, 1 and 2 closed, the program opens
        # /dev/null on each before any file of its own could take one of them
        # (a note meant for standard error would otherwise land in that file).
        scherm = webdriver.Beeldscherm()
        self.addCleanup(scherm.stop)
        omgeving = dict(os.environ, DISPLAY=scherm.display)
        omgeving.pop("WAYLAND_DISPLAY", None)
        proces = subprocess.Popen([PROGRAMMA], env=omgeving, preexec_fn=sluit_standaardkanalen)
        self.addCleanup(webdriver.stop_proces, proces)
        programma = os.path.realpath(PROGRAMMA)

        def kanalen():
            try:
                if os.readlink(f"/proc/{proces.pid}/exe") != programma:
                    return None  # not yet started
                return [os.readlink(f"/proc/{proces.pid}/fd/{fd}") for fd in (0, 1, 2)]
            except FileNotFoundError:
                return None

        self.assertEqual(webdriver.wacht_tot(kanalen, 30, "descriptors 0, 1 and 2 are open"), ["/dev/null"] * 3)


if __name__ == "__main__":
    unittest.main()
