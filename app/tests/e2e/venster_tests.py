"""End-to-end tests of what the window does around the page: the folder
picker's answers, files and folders dropped on the path fields, the context
menu and the keys that could navigate. Mouse and keys come from xdotool on
the virtual display, as from a user; a drag starts in zyl-sleepbron
(ZYL_SLEEPBRON), a small window that offers addresses (text/uri-list) as a
file manager offers the files dragged out of it."""

import os
import re
import select
import shutil
import subprocess
import tempfile
import time
import urllib.parse

import e2e_tests
import webdriver
import wizard_tests

SLEEPBRON = os.environ.get("ZYL_SLEEPBRON", "")
WACHT = webdriver.WACHTTIJD
TITEL = e2e_tests.TITEL
DIALOOG = "Kies opslaglocatie voor het rapport"
# Where the drag source stands: right of the application's window.
BRON = (1300, 100)


def programma_met_thuismap(map_, thuis):
    """A wrapper of the program whose home folder is `thuis` (bytes or text)."""
    omhulsel = os.path.join(map_, "programma.sh")
    with open(omhulsel, "wb") as f:
        f.write(b"#!/bin/sh\nHOME='" + os.fsencode(thuis) + b"' exec '" + os.fsencode(e2e_tests.PROGRAMMA)
                + b"' \"$@\"\n")
    os.chmod(omhulsel, 0o755)
    return omhulsel


class Venstergroep(wizard_tests.Groep):
    """Input on the display of the group's environment."""

    def xdotool(self, *argumenten):
        subprocess.run(["xdotool", *argumenten], env=dict(os.environ, DISPLAY=self.omgeving.scherm.display),
                       check=True, timeout=WACHT)

    def zichtbare_vensters(self):
        """The mapped windows, without the 1 x 1 helper windows of GTK's
        drag and drop (which carry the program's title too)."""
        return [v for v in self.omgeving.scherm.vensters() if v[2] > 1 and v[3] > 1]

    def venster(self, titel):
        """The id of the mapped window titled `titel`, once it is there."""
        return webdriver.wacht_tot(lambda: [v[0] for v in self.zichtbare_vensters() if v[1] == titel],
                                   WACHT, f"het venster {titel!r} is zichtbaar")[0]

    def vensters(self):
        return {v[0] for v in self.zichtbare_vensters()}

    def linksboven(self, venster):
        info = subprocess.run(["xwininfo", "-id", venster, "-display", self.omgeving.scherm.display],
                              capture_output=True, text=True, check=True, timeout=WACHT).stdout
        return tuple(int(re.search(rf"Absolute upper-left {as_}:\s+(-?\d+)", info).group(1)) for as_ in "XY")

    def punt(self, p, css):
        """The middle of `css`, in the display's coordinates; the element is
        first scrolled into view."""
        x, y = p.sessie.voer_uit(
            "const e = document.querySelector(arguments[0]); e.scrollIntoView({block: 'center'});"
            "const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];", css)
        links, boven = self.linksboven(self.venster(TITEL))
        return links + round(x), boven + round(y)

    def toetsen(self, venster, *toetsen):
        self.xdotool("windowfocus", "--sync", venster)
        for toets in toetsen:
            self.xdotool("key", toets)
            time.sleep(0.3)

    def staat(self, p):
        """What a reload or a navigation would lose."""
        return p.sessie.voer_uit(
            "return [window.merkteken || null, location.href, huidigeStap,"
            " document.getElementById('organisatie_naam').value,"
            " document.getElementById('rapport_opslag_locatie').value];")

    def ingevuld_met_merkteken(self):
        """A page on step 7 with its answers and a mark on its window: the
        page and what `staat` reads of it."""
        p = self.pagina()
        p.naar_stap7(map_="/tmp/rapporten")
        p.sessie.voer_uit("window.merkteken = 'er nog';")
        verwacht = ["er nog", "zyl://localhost/index.html", 6, "Bakkerij Korenaar B.V.", "/tmp/rapporten"]
        self.assertEqual(self.staat(p), verwacht)
        return p, verwacht

    def sleep(self, p, css, *adressen, url=False):
        """Drags `adressen` from the drag source onto the middle of `css`; with
        `url`, the first address as a link (_NETSCAPE_URL only)."""
        doel = self.punt(p, css)
        omgeving = dict(os.environ, DISPLAY=self.omgeving.scherm.display)
        bron = subprocess.Popen([SLEEPBRON, *(["--url"] if url else []), str(BRON[0]), str(BRON[1]), *adressen],
                                env=omgeving, stdout=subprocess.PIPE, text=True)
        try:
            def regel(verwacht):
                gereed, _, _ = select.select([bron.stdout], [], [], WACHT)
                self.assertTrue(gereed, f"de sleepbron schreef geen {verwacht!r}")
                self.assertEqual(bron.stdout.readline().strip(), verwacht)
            regel("klaar")
            begin = (BRON[0] + 100, BRON[1] + 75)
            self.xdotool("mousemove", *map(str, begin))
            self.xdotool("mousedown", "1")
            for i in range(1, 21):
                self.xdotool("mousemove", str(begin[0] + (doel[0] - begin[0]) * i // 20),
                             str(begin[1] + (doel[1] - begin[1]) * i // 20))
                time.sleep(0.03)
            time.sleep(0.3)
            self.xdotool("mousemove", str(doel[0] + 2), str(doel[1]))
            time.sleep(0.3)
            self.xdotool("mouseup", "1")
            regel("einde")
            bron.wait(WACHT)
        finally:
            webdriver.stop_proces(bron)
            bron.stdout.close()


class Bladeren(Venstergroep):
    """The folder picker of step 7, answered as a user answers it: in the
    home folder (of the program's own), a folder of its list is chosen."""

    def kies(self, p, rij):
        """Chooses row `rij` (1, 2, ...) of the home folder's list."""
        p.klik("#knop_bladeren")
        dialoog = self.venster(DIALOOG)
        # The home folder (the picker may open on its list of recent files,
        # where no folder can be chosen); Tab from the location field goes
        # to the list; Open chooses the folder selected there.
        self.toetsen(dialoog, "alt+Home", "ctrl+l", "Tab", *["Down"] * rij, "alt+o")

    def test_a_chosen_folder_fills_the_field_and_one_whose_name_is_no_utf8_is_refused(self):
        # The home folder of the program is removed after the program has
        # ended (cleanups run last first): GTK writes its list of recent
        # files there while it runs.
        map_ = tempfile.mkdtemp(dir=self.omgeving.map)
        self.addCleanup(shutil.rmtree, map_, ignore_errors=True)
        # Two folders, listed in this order: one named in Latin-1, one in
        # UTF-8.
        thuis = os.path.join(os.fsencode(map_), b"thuis")
        os.makedirs(os.path.join(thuis, b"caf\xe9"))
        utf8 = os.path.join(os.fsdecode(thuis), "rapporten é€")
        os.makedirs(utf8)
        p = self.pagina(programma_met_thuismap(map_, thuis))
        p.naar_stap7(map_=None)

        self.kies(p, 2)
        webdriver.wacht_tot(lambda: p.eigenschap("#rapport_opslag_locatie", "value") == utf8, WACHT,
                            "het gekozen pad staat in het veld "
                            f"(nu {p.eigenschap('#rapport_opslag_locatie', 'value')!r})")
        self.assertRegex(p.tekst("#rapport_bestandsnaam"),
                         "^" + re.escape(utf8) + r"/zyl_triveld_\d{8}_\d{6}\.pdf$")
        self.assertIsNone(p.melding())

        self.kies(p, 1)
        tekst, klassen = p.wacht_op_melding("Map kiezen mislukt: ")
        self.assertEqual(tekst, "Map kiezen mislukt: deze map kan niet worden gebruikt omdat de naam geen "
                                f"geldige UTF-8 is: \"{os.fsdecode(thuis)}/caf\ufffd\"")
        self.assertEqual(klassen, "callout rood")
        p.schermafdruk("map_geen_utf8")
        self.assertEqual(p.eigenschap("#rapport_opslag_locatie", "value"), utf8)
        self.assertTrue(p.tekst("#rapport_bestandsnaam").startswith(utf8 + "/zyl_triveld_"))
        # The shell goes on answering.
        self.assertEqual(p.sessie.invoke("stop_scan"), {"ok": True, "waarde": None})


class Neerzetten(Venstergroep):
    """Files and folders dragged onto the path fields from another window."""

    def test_a_dropped_file_or_folder_fills_its_path_field_with_its_local_path(self):
        with tempfile.TemporaryDirectory() as map_:
            document = os.path.join(map_, "privacy beleid 2026.pdf")
            with open(document, "wb") as f:
                f.write(b"%PDF-1.4\n")
            rapporten = os.path.join(map_, "rapporten 2026")
            os.makedirs(rapporten)
            adres = "file://" + urllib.parse.quote(document)

            p = self.pagina()
            p.naar_documenten()
            p.klik("#knop_document_toevoegen")
            veld = '#document_0 [data-veld="bestandspad"]'
            p.kies('#document_0 [data-veld="document_type"]', "privacybeleid")
            p.typ('#document_0 [data-veld="bestandsnaam"]', "privacy beleid 2026.pdf")
            p.typ(veld, "/oud/pad")
            # Of several items the first.
            self.sleep(p, veld, adres, "file://" + urllib.parse.quote(rapporten))
            webdriver.wacht_tot(lambda: p.eigenschap(veld, "value") == document, WACHT,
                                f"het pad staat in het veld (nu {p.eigenschap(veld, 'value')!r})")
            self.assertIsNone(p.melding())
            p.schermafdruk("document_neergezet")

            # An address that names no file here, or a name that is no UTF-8:
            # refused, and the field keeps what it had.
            geweigerd = [
                ("https://example.org/privacy%20beleid.pdf",
                 "alleen een bestand of map op deze computer kan worden neergezet, "
                 "niet \"https://example.org/privacy%20beleid.pdf\""),
                ("file://server/gedeeld/privacy.pdf",
                 "alleen een bestand of map op deze computer kan worden neergezet, "
                 "niet \"file://server/gedeeld/privacy.pdf\""),
                ("file:///tmp/caf%E9.pdf",
                 "dit bestand of deze map kan niet worden gebruikt omdat de naam geen geldige UTF-8 is: "
                 "\"/tmp/caf\ufffd.pdf\""),
            ]
            for adres_, tekst in geweigerd:
                with self.subTest(adres=adres_):
                    self.sleep(p, veld, adres_)
                    self.assertEqual(p.wacht_op_melding("Neerzetten mislukt: "),
                                     ("Neerzetten mislukt: " + tekst, "callout rood"))
                    self.assertEqual(p.eigenschap(veld, "value"), document)
            p.verder()
            p.wacht_op_scherm("scherm6")

            # A folder on the report folder field: the report goes there.
            self.sleep(p, "#rapport_opslag_locatie", "file://" + urllib.parse.quote(rapporten) + "/")
            webdriver.wacht_tot(lambda: p.eigenschap("#rapport_opslag_locatie", "value") == rapporten + "/", WACHT,
                                "de map staat in het veld")
            rapport_pad = p.tekst("#rapport_bestandsnaam")
            self.assertTrue(rapport_pad.startswith(rapporten + "//zyl_triveld_"), rapport_pad)
            contract = p.contract()
            self.assertEqual(contract["scan_configuratie"]["deep_dive_documenten"][0]["bestandspad"], document)
            self.assertEqual(contract["rapport_opslag_locatie"], rapporten + "/")
            p.verder()
            p.wacht_op_scherm("schermResultaat", wizard_tests.SCAN_WACHT)
            p.klik("#knop_rapport")
            self.assertEqual(p.wacht_op_melding("Rapport "), ("Rapport opgeslagen: " + rapport_pad, "callout amber"))
            self.assertEqual([n for n in os.listdir(rapporten) if n.endswith(".pdf")],
                             [os.path.basename(rapport_pad)])


class Contextmenu(Venstergroep):
    """Right-click menus and the keys that browsers use to navigate."""

    def menu(self, p, css, toets):
        """Right-click on `css`, then `toets` (a menu item's mnemonic, as a
        user picks it). Whether a menu opened."""
        x, y = self.punt(p, css)
        voor = self.vensters()
        klikken = p.sessie.voer_uit(
            "if (window.rechtsklikken === undefined) {"
            "  window.rechtsklikken = 0;"
            "  document.addEventListener('contextmenu', () => { window.rechtsklikken++; }, true);"
            "}"
            "return window.rechtsklikken;")
        self.xdotool("mousemove", str(x), str(y))
        self.xdotool("click", "3")
        # The page has seen the click; the menu, if any, follows at once.
        webdriver.wacht_tot(lambda: p.sessie.voer_uit("return window.rechtsklikken") > klikken, WACHT,
                            "de pagina zag de rechtermuisknop")
        try:
            webdriver.wacht_tot(lambda: self.vensters() - voor, 2, "een menu is open")
            geopend = True
        except TimeoutError:
            geopend = False
        self.xdotool("key", toets)
        time.sleep(0.5)
        if self.vensters() - voor:
            self.xdotool("key", "Escape")
        time.sleep(0.3)
        return geopend

    def test_no_menu_item_or_key_reloads_or_navigates_and_a_field_keeps_its_editing_items(self):
        p, verwacht = self.ingevuld_met_merkteken()

        # On the page itself the menu had only Back, Forward, Stop and
        # Reload: now there is none, and R (Reload) does nothing.
        p.klik("#scherm6 h2")
        geopend = self.menu(p, "#scherm6 h2", "r")
        self.assertEqual(self.staat(p), verwacht)
        self.assertFalse(geopend, "een menu op de pagina")
        # A link is not followed (O: Open Link).
        self.menu(p, "#ov_org a.wijzig", "o")
        self.assertEqual(self.staat(p), verwacht)
        self.assertEqual(p.scherm(), "scherm6")
        # A text field keeps its editing items (A: Select All).
        p.klik("#rapport_opslag_locatie")
        self.assertTrue(self.menu(p, "#rapport_opslag_locatie", "a"), "geen menu op het tekstveld")
        self.assertEqual(p.sessie.voer_uit(
            "const e = document.getElementById('rapport_opslag_locatie');"
            "return [e.selectionStart, e.selectionEnd];"), [0, len("/tmp/rapporten")])

        # No key reloads or navigates, on the page or in a text field.
        venster = self.venster(TITEL)
        p.klik("#scherm6 h2")
        self.toetsen(venster, "F5", "ctrl+r", "alt+Left", "BackSpace", "ctrl+F5", "alt+Right")
        self.assertEqual(self.staat(p), verwacht)
        p.klik("#rapport_opslag_locatie")
        self.toetsen(venster, "F5", "ctrl+r", "alt+Left")
        self.assertEqual(self.staat(p), verwacht)
        self.assertEqual(p.scherm(), "scherm6")


class Wegnavigeren(Venstergroep):
    """Every way to leave the page, from its own script, a dropped link or a
    new window, is refused: the page stays the same document, with every
    answer. One program start for all of them."""

    # What the page's script could try. A form without an action goes to the
    # page's own address.
    POGINGEN = [
        ("location.reload()", "location.reload();"),
        ("een andere query", "location.href = 'zyl://localhost/index.html?x';"),
        ("hetzelfde adres opnieuw", "location.assign('zyl://localhost/index.html');"),
        ("een ander pad op dezelfde host", "location.href = 'zyl://localhost/anders.html';"),
        ("een andere host", "location.href = 'zyl://anders/index.html';"),
        ("een formulier zonder action",
         "const f = document.createElement('form'); document.body.append(f); f.submit();"),
        ("een formulier zonder action met POST",
         "const f = document.createElement('form'); f.method = 'post'; document.body.append(f); f.submit();"),
        ("window.open", "window.open('zyl://localhost/index.html');"),
        ("window.open in dit venster", "window.open('zyl://localhost/index.html?x', '_self');"),
        ("een link met target _blank",
         "const a = document.createElement('a'); a.href = 'zyl://localhost/index.html'; a.target = '_blank';"
         "document.body.append(a); a.click(); a.remove();"),
    ]

    def blijft(self, p, verwacht, omschrijving):
        """The page still shows `verwacht` after an attempt. A refusal shows
        nothing, only a page that went away would: so the check waits until a
        call through the shell has been answered (the shell decided on what
        the attempt asked of it before that), then watches for a second."""
        self.assertEqual(p.sessie.invoke("stop_scan"), {"ok": True, "waarde": None}, omschrijving)
        try:
            webdriver.wacht_tot(lambda: self.staat(p) != verwacht, 1, "de pagina is vervangen")
        except TimeoutError:
            pass
        self.assertEqual(self.staat(p), verwacht, omschrijving)

    def test_no_reload_address_form_new_window_or_dropped_link_leaves_the_page_and_its_answers(self):
        p, verwacht = self.ingevuld_met_merkteken()
        vensters = self.vensters()

        # A link dragged from a browser offers only its address; dropped on
        # the page it would be opened in its place.
        self.sleep(p, "#scherm6 h2", "zyl://localhost/index.html?x", url=True)
        self.blijft(p, verwacht, "een neergezette link")
        self.assertIsNone(p.melding())
        # The same address as a file manager offers it, on the folder field:
        # the shell's own handling of dropped items refuses it as no local
        # file.
        self.sleep(p, "#rapport_opslag_locatie", "zyl://localhost/index.html?x")
        self.assertEqual(p.wacht_op_melding("Neerzetten mislukt: "),
                         ("Neerzetten mislukt: alleen een bestand of map op deze computer kan worden neergezet, "
                          "niet \"zyl://localhost/index.html?x\"", "callout rood"))
        self.blijft(p, verwacht, "een neergezet adres")

        for omschrijving, script in self.POGINGEN:
            with self.subTest(poging=omschrijving):
                # After a moment, so that the script's own call is answered first.
                p.sessie.voer_uit(f"setTimeout(() => {{ {script} }}, 0);")
                self.blijft(p, verwacht, omschrijving)
        self.assertEqual(self.vensters(), vensters)
        self.assertEqual(len(p.sessie.verzoek("GET", "/window/handles")), 1)

        # A change of the fragment stays in the document.
        p.sessie.voer_uit("location.hash = 'boven';")
        verwacht[1] += "#boven"
        self.blijft(p, verwacht, "een ander fragment")
        p.sessie.voer_uit("setTimeout(() => location.reload(), 0);")
        self.blijft(p, verwacht, "location.reload() met een fragment")

        # The page goes on as before: the overview's change link, then the
        # scan from step 7.
        p.klik("#ov_org a.wijzig")
        p.wacht_op_scherm("scherm1")
        for _ in range(4):
            p.verder()
        p.wacht_op_scherm("scherm6")
        self.assertEqual(self.staat(p), verwacht)
        p.verder()
        p.wacht_op_scherm("schermResultaat", wizard_tests.SCAN_WACHT)


if __name__ == "__main__":
    import unittest
    unittest.main()
