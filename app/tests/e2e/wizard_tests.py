"""End-to-end tests of the wizard page in the real application window, under
Xvfb and WebKitWebDriver. The page is driven as a user drives it: clicks and
typing through WebDriver element commands. Script calls only read state back
(the input contract, the shown screen) or run the scan command beside the
page for a reference score. Screenshots of every step and screen go to
e2e-schermafdrukken in the build folder."""

import base64
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest
from decimal import ROUND_HALF_UP, Decimal

import e2e_tests
import webdriver

PROGRAMMA = e2e_tests.PROGRAMMA
BRONNEN = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources"))
LOGO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "icons",
                                     "morvane_logo_transparent.png"))
REGELSET = "zyl_triveld_ruleset_v1_0_7.json"
PARAMETERS = "zyl_triveld_ruleset_parameters_v1_3.json"
SCHERMAFDRUKKEN = os.path.join(e2e_tests.BOUWMAP or tempfile.gettempdir(), "e2e-schermafdrukken")
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"
WACHT = webdriver.WACHTTIJD
SCAN_WACHT = 90
EINDE = "\ue010"
BACKSPACE = "\ue003"
TAB = "\ue004"
WAARSCHUWING_PAD = "Let op: het pad begint of eindigt met een spatie. Het bestand wordt dan mogelijk niet gevonden."


def aantal_regels():
    """Rules of the shipped rule set: (short scan, extended scan)."""
    with open(os.path.join(BRONNEN, REGELSET), encoding="utf-8") as f:
        regels = json.load(f)["regels"]
    kort = sum(1 for r in regels if r["scan_modus"] == "triveld")
    return kort, len(regels)


def als_percentage(waarde):
    """One decimal, a half rounded up, as the result screen shows it."""
    return str(Decimal(waarde).quantize(Decimal("0.1"), rounding=ROUND_HALF_UP)) + "%"


def programma_met_bronnen(map_, regelset="kopie"):
    """A copy of the program with a resource folder of its own. `regelset`:
    "kopie" (the shipped file), "ontbreekt" (no rule set) or "dpia_eerst"
    (the shipped rules with the DPIA document rule first, so that an extended
    scan checks its DPIA before any other rule)."""
    os.makedirs(os.path.join(map_, "bin"))
    bronnen = os.path.join(map_, "share", "morvane-zyl-triveld")
    os.makedirs(bronnen)
    programma = os.path.join(map_, "bin", "morvane-zyl-triveld")
    shutil.copy2(PROGRAMMA, programma)
    shutil.copy2(os.path.join(BRONNEN, PARAMETERS), bronnen)
    shutil.copy2(LOGO, bronnen)
    regelset_pad = os.path.join(bronnen, REGELSET)
    if regelset == "kopie":
        shutil.copy2(os.path.join(BRONNEN, REGELSET), regelset_pad)
    elif regelset == "dpia_eerst":
        with open(os.path.join(BRONNEN, REGELSET), encoding="utf-8") as f:
            inhoud = json.load(f)
        inhoud["regels"].sort(key=lambda r: r.get("vereist_document_type") != "dpia")
        with open(regelset_pad, "w", encoding="utf-8") as f:
            json.dump(inhoud, f, ensure_ascii=False)
    return programma, regelset_pad


class Pagina:
    """The page of one session, driven through WebDriver element commands."""

    def __init__(self, sessie, groep):
        self.sessie = sessie
        self.groep = groep

    # -- elements ------------------------------------------------------------
    def zoek(self, css):
        def gevonden():
            try:
                return self.sessie.verzoek("POST", "/element", {"using": "css selector", "value": css})[ELEMENT]
            except webdriver.WebDriverFout:
                return None
        return webdriver.wacht_tot(gevonden, WACHT, f"element {css}")

    def bestaat(self, css):
        return len(self.sessie.verzoek("POST", "/elements", {"using": "css selector", "value": css})) > 0

    def klik(self, css):
        element = self.zoek(css)
        webdriver.wacht_tot(lambda: self.sessie.verzoek("GET", f"/element/{element}/displayed"), WACHT,
                            f"{css} is zichtbaar")
        self.sessie.verzoek("POST", f"/element/{element}/click", {})

    def typ(self, css, tekst):
        self.sessie.verzoek("POST", f"/element/{self.zoek(css)}/value", {"text": tekst})

    def plak(self, css, tekst):
        """Puts `tekst` into the field as a paste does: the whole value at
        once, then one input event (so also a tab, which the Tab key would not
        type)."""
        self.sessie.voer_uit(
            "const e = document.querySelector(arguments[0]); e.focus(); e.value = arguments[1];"
            "e.dispatchEvent(new InputEvent('input', {bubbles: true, inputType: 'insertFromPaste',"
            " data: arguments[1]}));", css, tekst)

    def dubbelklik(self, css):
        """A double-click with the mouse (WebDriver actions: two presses in a
        row on the middle of `css`, which the page gets as clicks of detail 1
        and 2). The element is first scrolled into view."""
        self.sessie.voer_uit("document.querySelector(arguments[0]).scrollIntoView({block: 'center'});", css)
        klik = [{"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]
        beweeg = {"type": "pointerMove", "origin": {ELEMENT: self.zoek(css)}, "x": 0, "y": 0}
        self.sessie.verzoek("POST", "/actions", {"actions": [{
            "type": "pointer", "id": "muis", "parameters": {"pointerType": "mouse"},
            "actions": [beweeg, *klik, *klik]}]})

    def vervang(self, css, tekst):
        """Empties a text field with the keyboard (End, Backspaces) and types `tekst`."""
        lengte = len(self.eigenschap(css, "value"))
        self.typ(css, EINDE + BACKSPACE * lengte + tekst)

    def typ_naam(self, i, naam):
        """The system name; Tab leaves the field, which stores the name."""
        self.typ(f'#dataopslag_{i} [data-veld="systeem_naam"]', naam + TAB)

    def kies(self, select_css, waarde):
        self.klik(f'{select_css} option[value="{waarde}"]')

    def tekst(self, css):
        """The text as shown (empty for hidden elements)."""
        return self.sessie.verzoek("GET", f"/element/{self.zoek(css)}/text")

    def eigenschap(self, css, naam):
        return self.sessie.verzoek("GET", f"/element/{self.zoek(css)}/property/{naam}")

    def attribuut(self, css, naam):
        """The attribute as written in the element (None when it has none)."""
        return self.sessie.verzoek("GET", f"/element/{self.zoek(css)}/attribute/{naam}")

    def rol(self, css):
        return self.sessie.rol(self.zoek(css))

    def naam(self, css):
        return self.sessie.label(self.zoek(css))

    def zichtbaar(self, css):
        return self.sessie.verzoek("GET", f"/element/{self.zoek(css)}/displayed")

    def klassen(self, css):
        return set((self.eigenschap(css, "className") or "").split())

    # -- state read back -----------------------------------------------------
    def scherm(self):
        return self.sessie.voer_uit("const s = document.querySelectorAll('.scherm.actief');"
                                    "return Array.from(s, e => e.id).join(',');")

    def wacht_op_scherm(self, scherm, seconden=WACHT):
        try:
            webdriver.wacht_tot(lambda: self.scherm() == scherm, seconden, f"scherm {scherm}")
        except TimeoutError as fout:
            raise AssertionError(f"{fout}; getoond: {self.scherm()}, melding: {self.melding()}") from None

    def melding(self):
        """(text, classes) of the message line, or None while it is hidden."""
        if "verborgen" in self.klassen("#melding"):
            return None
        return self.tekst("#melding"), self.eigenschap("#melding", "className")

    def wacht_op_melding(self, begin, seconden=WACHT):
        def gezien():
            m = self.melding()
            return m if m and m[0].startswith(begin) else None
        return webdriver.wacht_tot(gezien, seconden, f"de melding begint met {begin!r} (nu {self.melding()})")

    def contract(self):
        # Through JSON text, so that the keys keep the page's order.
        return json.loads(self.sessie.voer_uit("return JSON.stringify(bouwInvoercontract());"))

    def schermafdruk(self, naam):
        os.makedirs(os.path.join(SCHERMAFDRUKKEN, self.groep), exist_ok=True)
        png = base64.b64decode(self.sessie.verzoek("GET", "/screenshot"))
        with open(os.path.join(SCHERMAFDRUKKEN, self.groep, naam + ".png"), "wb") as f:
            f.write(png)

    # -- user steps ------------------------------------------------------------
    def verder(self):
        self.klik("#knop_verder")

    def terug(self):
        self.klik("#knop_terug")

    def ja_nee(self, veld, ja, binnen=""):
        self.klik(f'{binnen} .janee[data-veld="{veld}"] button[data-waarde="{"ja" if ja else "nee"}"]'.strip())

    def kies_modus(self, modus):
        self.klik(f"#kaart_{modus}")

    def vul_organisatie(self, naam="Bakkerij Korenaar B.V.", kvk="12345678", sbi="10", medewerkers="11_50",
                        buiten_eer=False):
        self.typ("#organisatie_naam", naam)
        self.typ("#kvk_nummer", kvk)
        self.kies("#sbi_code", sbi)
        self.kies("#aantal_medewerkers", medewerkers)
        self.ja_nee("verwerkingen_buiten_eer", buiten_eer)

    def vul_systeem(self, i, naam, land="nl", opslagtype="eigen_server"):
        box = f"#dataopslag_{i}"
        self.typ_naam(i, naam)
        self.kies(f'{box} [data-veld="locatie_land"]', land)
        self.kies(f'{box} [data-veld="opslagtype"]', opslagtype)

    def vul_toegang(self, antwoorden=(True, True, False, True), review="kwartaal"):
        for veld, ja in zip(("rbac_geimplementeerd", "least_privilege_toegepast", "mfa_verplicht",
                             "toegangslog_aanwezig"), antwoorden):
            self.ja_nee(veld, ja)
        self.kies("#periodieke_toegangsreview", review)

    def naar_documenten(self, systeem="Dossiers"):
        """The shortest valid road of the extended scan to its documents step (5)."""
        self.kies_modus("triveld_met_documentcontrole")
        self.verder()
        self.vul_organisatie()
        self.verder()
        self.vul_systeem(0, systeem)
        self.verder()
        self.vul_toegang()
        self.verder()
        self.wacht_op_scherm("scherm4")
        self.verder()
        self.wacht_op_scherm("scherm5")

    def naar_stap7(self, modus="triveld", map_="/tmp/rapporten", naam="Bakkerij Korenaar B.V."):
        """The shortest valid road to step 7 (steps 5 and 6 left as they are)."""
        self.kies_modus(modus)
        self.verder()
        self.wacht_op_scherm("scherm1")
        self.vul_organisatie(naam=naam)
        self.verder()
        self.wacht_op_scherm("scherm2")
        self.vul_systeem(0, "Kassasysteem")
        self.verder()
        self.wacht_op_scherm("scherm3")
        self.vul_toegang()
        self.verder()
        self.wacht_op_scherm("scherm4")
        self.verder()
        if modus != "triveld":
            self.wacht_op_scherm("scherm5")
            self.verder()
        self.wacht_op_scherm("scherm6")
        if map_ is not None:
            self.typ("#rapport_opslag_locatie", map_)

    def naar_stap7_met_dpia(self, pad, map_):
        """The extended scan's road to step 7 with one document, a DPIA at
        `pad`, and `map_` as the report folder."""
        self.naar_documenten()
        self.dpia_naar_stap7(pad)
        self.typ("#rapport_opslag_locatie", map_)

    def dpia_naar_stap7(self, pad):
        """On the documents step: one document, a DPIA at `pad`, then on to
        step 7."""
        self.klik("#knop_document_toevoegen")
        self.kies('#document_0 [data-veld="document_type"]', "dpia")
        self.typ('#document_0 [data-veld="bestandsnaam"]', os.path.basename(pad))
        self.typ('#document_0 [data-veld="bestandspad"]', pad)
        self.verder()
        self.wacht_op_scherm("scherm6")

    def wacht_op_teller(self, totaal):
        verwacht = f"{totaal} / {totaal} regels verwerkt"
        webdriver.wacht_tot(lambda: self.eigenschap("#voortgang_teller", "textContent") == verwacht, SCAN_WACHT,
                            f"de teller leest {verwacht!r}")

    def resultaat(self):
        """The rows of the result panel: {label: value}."""
        rijen = self.sessie.voer_uit(
            "return Array.from(document.querySelectorAll('#resultaat_inhoud .ov-rij'),"
            " r => [r.querySelector('.ov-label').textContent, r.querySelector('.ov-waarde').textContent]);")
        return dict(rijen)

    def scan_direct(self, contract):
        """The scan command called with `contract`, beside the page (a reference run)."""
        antwoord = self.sessie.invoke("voer_scan_uit_command", {"invoer": {"invoercontract": contract}})
        assert antwoord["ok"], antwoord
        return antwoord["waarde"]["scorer_uitvoer"]


class Groep(e2e_tests.MetOmgeving):
    def pagina(self, programma=None):
        sessie = self.start(programma)
        pagina = Pagina(sessie, type(self).__name__)
        pagina.wacht_op_scherm("scherm0")
        return pagina

    def assertResultaatIs(self, pagina, score):
        self.assertEqual(pagina.resultaat(), {
            "Compliance": als_percentage(score["compliance_percentage"]),
            "Beoordeling": score["score_klasse"],
            "Hoog risico": str(score["hoog"]),
            "Midden risico": str(score["midden"]),
            "Laag risico": str(score["laag"]),
        })


class Hoofdroute(Groep):
    def test_the_whole_short_scan_road_ends_in_a_pdf_report_with_the_organisation_name(self):
        kort, _ = aantal_regels()
        with tempfile.TemporaryDirectory() as map_:
            rapporten = os.path.join(map_, "rapporten")
            os.makedirs(rapporten)
            p = self.pagina()
            p.schermafdruk("stap1")
            p.kies_modus("triveld")
            self.assertIn("geselecteerd", p.klassen("#kaart_triveld"))
            p.verder()

            p.wacht_op_scherm("scherm1")
            p.vul_organisatie(naam="Bakkerij Korenaar B.V.", kvk="87654321", sbi="overig_handmatig",
                              medewerkers="51_250", buiten_eer=True)
            p.typ("#sbi_code_handmatig_omschrijving", "Ambachtelijke bakkerij")
            p.schermafdruk("stap2")
            p.verder()

            p.wacht_op_scherm("scherm2")
            p.vul_systeem(0, "Kassasysteem", land="de", opslagtype="eu_cloud")
            box = "#dataopslag_0"
            p.kies(f'{box} [data-veld="cloud_provider"]', "hetzner")
            p.typ(f'{box} [data-veld="verwerker_naam"]', "Kassa Leverancier B.V.")
            p.ja_nee("verwerkersovereenkomst_aanwezig", True, box)
            p.klik(f'{box} [data-categorie="naam_adres_woonplaats"]')
            p.klik(f'{box} [data-categorie="financiele_gegevens"]')
            p.kies(f'{box} [data-veld="bewaartermijn"]', "7_jaar")
            p.ja_nee("encryptie_at_rest", True, box)
            p.ja_nee("encryptie_in_transit", True, box)
            p.kies(f'{box} [data-veld="verwerkingsgrondslag"]', "toestemming")
            p.ja_nee("toestemming_aantoonbaar", True, box)
            self.assertEqual(p.tekst(f"{box} .item-kop h3"), "Systeem 1: Kassasysteem")
            p.schermafdruk("stap3")
            p.verder()

            p.wacht_op_scherm("scherm3")
            p.vul_toegang(antwoorden=(True, True, True, False), review="halfjaarlijks")
            p.schermafdruk("stap4")
            p.verder()

            p.wacht_op_scherm("scherm4")
            p.ja_nee("dpo_aangesteld", True)
            p.ja_nee("verwerkingsregister_aanwezig", True)
            p.typ("#verwerkingsregister_laatst_bijgewerkt", "2025-01-15")
            p.ja_nee("privacybeleid_aanwezig", True)
            p.ja_nee("datalekprocedure_aanwezig", False)
            p.kies("#dpia_uitgevoerd_indien_nodig", "niet_van_toepassing")
            p.ja_nee("leverancier_beveiligingsbeoordeling", True)
            p.ja_nee("verwijderprocedure_aanwezig", True)
            p.ja_nee("verwijderprocedure_gedocumenteerd", True)
            p.ja_nee("kennisgevingsplicht_nagekomen", True)
            p.ja_nee("geautomatiseerde_besluitvorming_van_toepassing", False)
            p.schermafdruk("stap5")
            p.verder()

            p.wacht_op_scherm("scherm6")
            self.assertEqual(p.tekst("#knop_verder"), "Scan starten")
            p.typ("#rapport_opslag_locatie", rapporten)
            rapport_pad = p.tekst("#rapport_bestandsnaam")
            self.assertRegex(rapport_pad, "^" + re.escape(rapporten) + r"/zyl_triveld_\d{8}_\d{6}\.pdf$")
            self.assertIn("Bakkerij Korenaar B.V.", p.tekst("#ov_org"))
            self.assertIn("Systeem 1: Kassasysteem", p.tekst("#ov_data"))
            self.assertIn("eu_cloud, de", p.tekst("#ov_data"))
            p.schermafdruk("stap7")
            p.verder()

            p.wacht_op_scherm("schermResultaat", SCAN_WACHT)
            p.wacht_op_teller(kort)
            self.assertEqual(p.eigenschap("#voortgang_tekst", "textContent"), "Bezig met verwerken... (100%)")
            self.assertEqual(p.tekst("#schermResultaat h2"), "Scan voltooid")
            self.assertFalse(p.zichtbaar("#navigatie"))
            self.assertFalse(p.zichtbaar("#stapIndicator"))
            getoond = p.resultaat()
            self.assertRegex(getoond["Compliance"], r"^\d{1,3}\.\d%$")
            self.assertIn(getoond["Beoordeling"], ["Groen", "Oranje", "Rood"])
            for label in ("Hoog risico", "Midden risico", "Laag risico"):
                self.assertRegex(getoond[label], r"^\d+$")
            p.schermafdruk("resultaat")

            p.klik("#knop_rapport")
            tekst, klassen = p.wacht_op_melding("Rapport ")
            self.assertEqual(tekst, "Rapport opgeslagen: " + rapport_pad)
            self.assertEqual(klassen, "callout amber")
            p.schermafdruk("rapport_opgeslagen")
            # A report that did not fail leaves the result screen as it was.
            self.assertFalse(p.zichtbaar("#rapport_opslag_locatie"))
            with open(rapport_pad, "rb") as f:
                self.assertEqual(f.read(5), b"%PDF-")
            inhoud = subprocess.run(["pdftotext", rapport_pad, "-"], capture_output=True, text=True,
                                    check=True, timeout=60).stdout
            self.assertIn("Bakkerij Korenaar B.V.", " ".join(inhoud.split()))

            # The figures shown are those of the scan command for the same answers.
            self.assertResultaatIs(p, p.scan_direct(p.contract()))


class UitgebreideScan(Groep):
    def test_documents_that_exist_are_met_and_a_missing_one_is_not(self):
        kort, uitgebreid = aantal_regels()
        with tempfile.TemporaryDirectory() as map_:
            register = os.path.join(map_, "register.xlsx")
            with open(register, "wb") as f:
                f.write(b"verwerkingen\n" * 1000)
            dpia = os.path.join(map_, "dpia leeg.pdf")
            open(dpia, "wb").close()
            documenten = [
                ("verwerkingsregister", "register.xlsx", register),
                ("dpia", "dpia leeg.pdf", dpia),
                ("privacybeleid", "privacy.pdf", os.path.join(map_, "bestaat-niet", "privacy.pdf")),
            ]

            p = self.pagina()
            p.naar_documenten()
            for i, (soort, naam, pad) in enumerate(documenten):
                p.klik("#knop_document_toevoegen")
                box = f"#document_{i}"
                p.kies(f'{box} [data-veld="document_type"]', soort)
                p.typ(f'{box} [data-veld="bestandsnaam"]', naam)
                p.typ(f'{box} [data-veld="bestandspad"]', pad)
            for i, (soort, naam, pad) in enumerate(documenten):
                self.assertEqual(p.tekst(f"#document_{i} .item-kop h3"), f"Document {i + 1}")
                self.assertEqual(p.eigenschap(f'#document_{i} [data-veld="bestandspad"]', "value"), pad)
            p.schermafdruk("stap6")
            p.verder()
            p.wacht_op_scherm("scherm6")
            self.assertIn("Type scan: Uitgebreide scan", p.tekst("#overzicht_inhoud"))
            p.typ("#rapport_opslag_locatie", map_)
            contract = p.contract()
            self.assertEqual(contract["scan_configuratie"]["deep_dive_documenten"],
                             [{"document_type": s, "bestandsnaam": n, "bestandspad": d} for s, n, d in documenten])
            p.verder()

            p.wacht_op_scherm("schermResultaat", SCAN_WACHT)
            p.wacht_op_teller(uitgebreid)
            p.schermafdruk("resultaat")
            getoond = p.resultaat()

            # Against a short scan of the same answers: the two documents on
            # disk are met; the missing privacy statement and the two kinds
            # without a document are not (one hoog, two midden).
            for sleutel in ("metadata", "scan_configuratie"):
                contract[sleutel]["scan_modus"] = "triveld"
            basis = p.scan_direct(contract)
            niet_goed = basis["hoog"] + basis["midden"] + basis["laag"] + 3
            percentage = (uitgebreid - niet_goed) / uitgebreid * 100.0
            self.assertEqual(getoond["Compliance"], als_percentage(percentage))
            self.assertEqual(getoond["Hoog risico"], str(basis["hoog"] + 1))
            self.assertEqual(getoond["Midden risico"], str(basis["midden"] + 2))
            self.assertEqual(getoond["Laag risico"], str(basis["laag"]))
            self.assertEqual(getoond["Beoordeling"], "Rood")
            self.assertGreater(uitgebreid, kort)

            p.klik("#knop_rapport")
            tekst, _ = p.wacht_op_melding("Rapport ")
            self.assertTrue(tekst.startswith("Rapport opgeslagen: " + map_ + "/zyl_triveld_"), tekst)


class Validatie(Groep):
    """Each step's rules in their order: every row is an action of the user
    and the message that "Verder" then shows (None: the next step opens)."""

    def doorloop(self, p, stap, rijen, volgende):
        for actie, verwacht in rijen:
            with self.subTest(stap=stap, verwacht=verwacht):
                actie(p)
                p.verder()
                if verwacht is None:
                    p.wacht_op_scherm(volgende)
                else:
                    self.assertEqual(p.melding(), (verwacht, "callout amber"))
                    self.assertEqual(p.scherm(), stap)

    def test_steps_1_and_2_show_their_messages_in_order(self):
        p = self.pagina()
        self.doorloop(p, "scherm0", [
            (lambda p: None, "Kies een type scan voordat je verdergaat."),
            (lambda p: p.kies_modus("triveld"), None),
        ], "scherm1")
        self.doorloop(p, "scherm1", [
            (lambda p: None, "Vul de naam van je organisatie in."),
            (lambda p: p.typ("#organisatie_naam", "   "), "Vul de naam van je organisatie in."),
            (lambda p: p.typ("#organisatie_naam", "Acme"), "Het KvK-nummer moet exact 8 cijfers bevatten."),
            (lambda p: p.typ("#kvk_nummer", " 1234567"), "Het KvK-nummer moet exact 8 cijfers bevatten."),
            (lambda p: p.vervang("#kvk_nummer", "1234567a"), "Het KvK-nummer moet exact 8 cijfers bevatten."),
            (lambda p: p.vervang("#kvk_nummer", "123456789"), "Kies een branche."),
            (lambda p: p.kies("#sbi_code", "62"), "Kies het aantal medewerkers."),
            (lambda p: p.kies("#aantal_medewerkers", "1_10"),
             "Geef aan of er verwerkingen buiten de EER plaatsvinden."),
        ], "scherm1")
        self.assertEqual(p.eigenschap("#kvk_nummer", "value"), "12345678")
        p.schermafdruk("stap2_melding")
        # Showing another step hides the message.
        p.terug()
        p.wacht_op_scherm("scherm0")
        self.assertIsNone(p.melding())
        p.verder()
        self.doorloop(p, "scherm1", [(lambda p: p.ja_nee("verwerkingen_buiten_eer", False), None)], "scherm2")

    def test_step_3_names_the_system_whose_field_is_missing(self):
        p = self.pagina()
        p.kies_modus("triveld")
        p.verder()
        p.vul_organisatie()
        p.verder()
        p.wacht_op_scherm("scherm2")
        self.assertFalse(p.bestaat("#dataopslag_0 .knop-verwijder"))
        self.doorloop(p, "scherm2", [
            (lambda p: None, "Systeem 1: vul een systeemnaam in."),
            (lambda p: p.typ_naam(0, "CRM"), "Systeem 1: kies een land."),
            (lambda p: p.kies('#dataopslag_0 [data-veld="locatie_land"]', "nl"), "Systeem 1: kies een opslagtype."),
            (lambda p: p.kies('#dataopslag_0 [data-veld="opslagtype"]', "saas"), None),
        ], "scherm3")
        p.terug()
        p.wacht_op_scherm("scherm2")
        p.klik("#knop_systeem_toevoegen")
        self.assertTrue(p.bestaat("#dataopslag_0 .knop-verwijder") and p.bestaat("#dataopslag_1 .knop-verwijder"))
        self.doorloop(p, "scherm2", [
            (lambda p: None, "Systeem 2: vul een systeemnaam in."),
            # A name of spaces passes; the country is checked next.
            (lambda p: p.typ_naam(1, "   "), "Systeem 2: kies een land."),
            (lambda p: p.kies('#dataopslag_1 [data-veld="opslagtype"]', "papier"), "Systeem 2: kies een land."),
        ], "scherm3")
        p.schermafdruk("stap3_melding")
        # Deleting the first box renumbers the other one, with its answers.
        p.klik("#dataopslag_0 .knop-verwijder")
        self.assertEqual(p.eigenschap("#dataopslag_0 .item-kop h3", "textContent"), "Systeem 1:    ")
        self.assertFalse(p.bestaat("#dataopslag_1"))
        self.assertEqual(p.eigenschap('#dataopslag_0 [data-veld="opslagtype"]', "value"), "papier")
        self.doorloop(p, "scherm2", [
            (lambda p: None, "Systeem 1: kies een land."),
            (lambda p: p.kies('#dataopslag_0 [data-veld="locatie_land"]', "be"), None),
        ], "scherm3")

    def test_step_4_wants_all_access_questions_and_step_7_a_folder_that_is_not_blank(self):
        p = self.pagina()
        p.kies_modus("triveld")
        p.verder()
        p.vul_organisatie()
        p.verder()
        p.vul_systeem(0, "CRM")
        # A double-click on "Verder" moves one step: its second click was
        # aimed at step 3, not at step 4's "Verder". A later click is a click
        # on step 4 (the first row below).
        p.dubbelklik("#knop_verder")
        p.wacht_op_scherm("scherm3")
        self.assertIsNone(p.melding())
        self.doorloop(p, "scherm3", [
            (lambda p: None, "Beantwoord alle vragen over toegangsrechten."),
            (lambda p: [p.ja_nee(v, False) for v in ("rbac_geimplementeerd", "least_privilege_toegepast",
                                                      "toegangslog_aanwezig")],
             "Beantwoord alle vragen over toegangsrechten."),
            (lambda p: p.ja_nee("mfa_verplicht", True), "Kies de frequentie van de toegangsreview."),
            (lambda p: p.kies("#periodieke_toegangsreview", "nooit"), None),
        ], "scherm4")
        p.verder()
        p.wacht_op_scherm("scherm6")
        # Step 7 with an empty folder shows the placeholder path.
        self.assertRegex(p.tekst("#rapport_bestandsnaam"), r"^/pad/nog/niet/gekozen/zyl_triveld_\d{8}_\d{6}\.pdf$")
        self.doorloop(p, "scherm6", [
            (lambda p: None, "Kies een opslaglocatie voor het rapport."),
            (lambda p: p.typ("#rapport_opslag_locatie", "   "), "Kies een opslaglocatie voor het rapport."),
        ], "")
        self.assertRegex(p.eigenschap("#rapport_bestandsnaam", "textContent"), r"^   /zyl_triveld_\d{8}_\d{6}\.pdf$")
        p.vervang("#rapport_opslag_locatie", "/tmp/x")
        self.assertRegex(p.tekst("#rapport_bestandsnaam"), r"^/tmp/x/zyl_triveld_\d{8}_\d{6}\.pdf$")
        p.vervang("#rapport_opslag_locatie", "")
        self.assertRegex(p.tekst("#rapport_bestandsnaam"), r"^/zyl_triveld_\d{8}_\d{6}\.pdf$")
        self.doorloop(p, "scherm6", [(lambda p: None, "Kies een opslaglocatie voor het rapport.")], "")
        p.schermafdruk("stap7_melding")


class Navigatie(Groep):
    def test_the_documents_step_is_skipped_in_the_short_scan_both_ways(self):
        p = self.pagina()
        self.assertIs(p.eigenschap("#knop_terug", "disabled"), True)
        self.assertEqual(p.tekst("#knop_verder"), "Verder")
        p.naar_stap7(modus="triveld", map_=None)
        self.assertEqual(p.tekst("#knop_verder"), "Scan starten")
        self.assertEqual([p.klassen(f"#dot{i}") & {"klaar", "actief"} for i in range(7)],
                         [{"klaar"}] * 6 + [{"actief"}])
        p.terug()
        p.wacht_op_scherm("scherm4")
        self.assertEqual(p.tekst("#knop_verder"), "Verder")
        self.assertIs(p.eigenschap("#knop_terug", "disabled"), False)
        for stap in ("scherm3", "scherm2", "scherm1", "scherm0"):
            p.terug()
            p.wacht_op_scherm(stap)
        self.assertIs(p.eigenschap("#knop_terug", "disabled"), True)

        # The extended scan passes through step 6 both ways.
        p.kies_modus("triveld_met_documentcontrole")
        for stap in ("scherm1", "scherm2", "scherm3", "scherm4", "scherm5", "scherm6"):
            p.verder()
            p.wacht_op_scherm(stap)
        for stap in ("scherm5", "scherm4"):
            p.terug()
            p.wacht_op_scherm(stap)

    def test_the_change_links_of_the_overview_jump_to_their_step(self):
        p = self.pagina()
        p.naar_stap7(modus="triveld", map_="/tmp/rapporten")
        for link, stap in (("#ov_org a", "scherm1"), ("#ov_data a", "scherm2")):
            with self.subTest(link=link):
                p.klik(link)
                p.wacht_op_scherm(stap)
                self.assertIsNone(p.melding())
                while p.scherm() != "scherm6":
                    p.verder()
                    self.assertIsNone(p.melding())
        # A changed answer shows in the rebuilt overview.
        p.klik("#ov_org a")
        p.wacht_op_scherm("scherm1")
        p.vervang("#organisatie_naam", "Nieuwe Naam B.V.")
        p.kies("#aantal_medewerkers", "251_plus")
        for _ in range(4):
            p.verder()
        p.wacht_op_scherm("scherm6")
        org = p.tekst("#ov_org")
        self.assertIn("Nieuwe Naam B.V.", org)
        self.assertIn("251_plus", org)
        self.assertEqual(p.eigenschap("#rapport_opslag_locatie", "value"), "/tmp/rapporten")
        p.schermafdruk("stap7_overzicht")


class Invoercontract(Groep):
    def padwaarschuwing(self, p, i):
        """Whether the warning under document i's path field shows, and the
        field's aria-describedby."""
        return (p.zichtbaar(f"#document_{i}_pad_waarschuwing") if p.bestaat(f"#document_{i}_pad_waarschuwing")
                else False, p.attribuut(f'#document_{i} [data-veld="bestandspad"]', "aria-describedby"))

    def test_the_contract_holds_the_answers_as_given_with_their_defaults(self):
        p = self.pagina()
        # Documents entered in the extended scan stay when the mode changes.
        p.kies_modus("triveld_met_documentcontrole")
        p.verder()
        p.vul_organisatie(kvk="00000001", sbi="62", medewerkers="1_10", buiten_eer=True)
        p.verder()
        p.vul_systeem(0, "  Spaties vooraan", land="us", opslagtype="eu_cloud")
        box = "#dataopslag_0"
        p.kies(f'{box} [data-veld="cloud_provider"]', "aws")
        p.kies(f'{box} [data-veld="opslagtype"]', "papier")  # hides the provider, keeps it
        self.assertFalse(p.zichtbaar(f'{box} [data-veld="cloud_provider"]'))
        for cat in ("bsn", "contactgegevens", "bsn"):
            p.klik(f'{box} [data-categorie="{cat}"]')
        self.assertEqual(p.contract()["dataopslag"][0]["categorie_gegevens"], ["contactgegevens"])
        p.klik(f'{box} [data-categorie="bsn"]')
        p.kies(f'{box} [data-veld="verwerkingsgrondslag"]', "toestemming")
        p.ja_nee("toestemming_aantoonbaar", False, box)
        p.kies(f'{box} [data-veld="verwerkingsgrondslag"]', "overeenkomst")
        p.verder()
        # Paper only: MFA is not asked.
        for veld, ja in (("rbac_geimplementeerd", True), ("least_privilege_toegepast", False),
                         ("toegangslog_aanwezig", False)):
            p.ja_nee(veld, ja)
        p.kies("#periodieke_toegangsreview", "jaarlijks")
        p.verder()
        p.wacht_op_scherm("scherm4")
        # A procedure answered Ja, then documented, then Nee: the hidden answer
        # stays in the form and the contract says it was not asked.
        p.ja_nee("verwijderprocedure_aanwezig", True)
        p.ja_nee("verwijderprocedure_gedocumenteerd", True)
        self.assertTrue(p.zichtbaar("#kennisgeving_wrap"))
        p.ja_nee("verwijderprocedure_aanwezig", False)
        self.assertFalse(p.zichtbaar("#doc_wrap_verwijder"))
        self.assertFalse(p.zichtbaar("#kennisgeving_wrap"))
        # Portability and objection do not apply to paper on a contract.
        for r in ("inzage", "rectificatie", "beperkings"):
            p.ja_nee(f"{r}procedure_aanwezig", False)
        p.ja_nee("verwerkingsregister_aanwezig", True)
        p.typ("#verwerkingsregister_laatst_bijgewerkt", "2025-01-15")
        p.schermafdruk("stap5")
        p.verder()
        p.wacht_op_scherm("scherm5")
        p.klik("#knop_document_toevoegen")
        p.kies('#document_0 [data-veld="document_type"]', "privacybeleid")
        p.typ('#document_0 [data-veld="bestandsnaam"]', "privacy.pdf")
        # A path with white space at an end is kept as typed, under a warning
        # that is the field's description while it shows.
        pad0 = '#document_0 [data-veld="bestandspad"]'
        self.assertEqual(self.padwaarschuwing(p, 0), (False, None))
        p.typ(pad0, "/srv/docs/privacy.pdf ")
        self.assertEqual(self.padwaarschuwing(p, 0), (True, "document_0_pad_waarschuwing"))
        self.assertEqual(p.tekst("#document_0_pad_waarschuwing"), WAARSCHUWING_PAD)
        p.klik("#knop_document_toevoegen")
        self.assertEqual(p.eigenschap('#document_0 [data-veld="bestandsnaam"]', "value"), "privacy.pdf")
        self.assertEqual(self.padwaarschuwing(p, 0), (True, "document_0_pad_waarschuwing"))
        p.schermafdruk("stap6")
        pad1 = '#document_1 [data-veld="bestandspad"]'
        for pad, gewaarschuwd in [(" /srv/a.pdf", True), ("/srv/a.pdf\t", True), ("\u00a0/srv/a.pdf", True),
                                  ("/srv/a.pdf\u3000", True), ("\u0085/srv/a.pdf", True),
                                  ("/srv/map met spaties/a b.pdf", False), ("/srv/a.pdf\u200b", False),
                                  ("\ufeff/srv/a.pdf", False), ("", False), (" ", True), ("/srv/a.pdf", False)]:
            with self.subTest(pad=pad):
                p.plak(pad1, pad)
                self.assertEqual(self.padwaarschuwing(p, 1), (gewaarschuwd, "document_1_pad_waarschuwing"
                                                             if gewaarschuwd else None))
                self.assertEqual(p.contract()["scan_configuratie"]["deep_dive_documenten"][1]["bestandspad"], pad)
        p.klik("#document_1 .knop-verwijder")
        for _ in range(5):
            p.terug()
        p.wacht_op_scherm("scherm0")
        p.kies_modus("triveld")
        for _ in range(4):
            p.verder()
        p.wacht_op_scherm("scherm4")
        p.verder()
        p.wacht_op_scherm("scherm6")
        p.typ("#rapport_opslag_locatie", "/tmp/map met spatie")

        c = p.contract()
        self.assertEqual(list(c), ["metadata", "scan_configuratie", "organisatie", "dataopslag", "toegangsrechten",
                                   "organisatorisch", "rapport_opslag_locatie", "rapport_bestandsnaam"])
        self.assertEqual(list(c["metadata"]), ["scan_id", "product", "scan_modus", "datum_tijd"])
        self.assertRegex(c["metadata"]["scan_id"], r"^TV-[1-9]\d*$")
        self.assertRegex(c["metadata"]["datum_tijd"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")
        self.assertEqual((c["metadata"]["product"], c["metadata"]["scan_modus"]), ("morvane_zyl_triveld", "triveld"))
        self.assertEqual(c["scan_configuratie"], {
            "scan_modus": "triveld", "geschatte_doorlooptijd": 2,
            "deep_dive_documenten": [{"document_type": "privacybeleid", "bestandsnaam": "privacy.pdf",
                                      "bestandspad": "/srv/docs/privacy.pdf "}]})
        self.assertEqual(list(c["organisatie"].items()), [
            ("organisatie_naam", "Bakkerij Korenaar B.V."), ("kvk_nummer", "00000001"), ("sbi_code", "62"),
            ("sbi_code_handmatig_omschrijving", None), ("aantal_medewerkers", "1_10"),
            ("verwerkingen_buiten_eer", True)])
        # A question that does not apply is sent as not asked, whatever it held.
        ng = "niet_gevraagd"
        self.assertEqual([list(s.items()) for s in c["dataopslag"]], [[
            ("systeem_naam", "  Spaties vooraan"), ("locatie_land", "us"), ("opslagtype", "papier"),
            ("cloud_provider", ng), ("verwerker_naam", ""), ("verwerkersovereenkomst_aanwezig", ng),
            ("categorie_gegevens", ["contactgegevens", "bsn"]), ("bewaartermijn", ""),
            ("encryptie_at_rest", ng), ("encryptie_in_transit", ng),
            ("verwerkingsgrondslag", "overeenkomst"), ("toestemming_aantoonbaar", ng)]])
        self.assertEqual(list(c["toegangsrechten"].items()), [
            ("rbac_geimplementeerd", True), ("least_privilege_toegepast", False), ("mfa_verplicht", ng),
            ("toegangslog_aanwezig", False), ("periodieke_toegangsreview", "jaarlijks")])
        self.assertEqual(list(c["organisatorisch"].items()), [
            ("dpo_aangesteld", False), ("verwerkingsregister_aanwezig", True),
            ("verwerkingsregister_laatst_bijgewerkt", "2025-01-15T00:00:00Z"), ("privacybeleid_aanwezig", False),
            ("datalekprocedure_aanwezig", False), ("dpia_uitgevoerd_indien_nodig", None),
            ("leverancier_beveiligingsbeoordeling", ng),
            ("verwijderprocedure_aanwezig", False), ("verwijderprocedure_gedocumenteerd", ng),
            ("inzageprocedure_aanwezig", False), ("inzageprocedure_gedocumenteerd", ng),
            ("rectificatieprocedure_aanwezig", False), ("rectificatieprocedure_gedocumenteerd", ng),
            ("beperkingsprocedure_aanwezig", False), ("beperkingsprocedure_gedocumenteerd", ng),
            ("kennisgevingsplicht_nagekomen", ng),
            ("overdraagbaarheidsprocedure_aanwezig", ng), ("overdraagbaarheidsprocedure_gedocumenteerd", ng),
            ("bezwaarprocedure_aanwezig", ng), ("bezwaarprocedure_gedocumenteerd", ng),
            ("geautomatiseerde_besluitvorming_van_toepassing", False),
            ("geautomatiseerde_besluitvorming_procedure_aanwezig", ng),
            ("geautomatiseerde_besluitvorming_gedocumenteerd", ng)])
        self.assertEqual(c["rapport_opslag_locatie"], "/tmp/map met spatie")
        self.assertEqual(c["rapport_bestandsnaam"], p.tekst("#rapport_bestandsnaam"))
        self.assertRegex(c["rapport_bestandsnaam"], r"^/tmp/map met spatie/zyl_triveld_\d{8}_\d{6}\.pdf$")

        # An emptied date field and a manual sector description.
        p.klik("#ov_org a")
        p.wacht_op_scherm("scherm1")
        p.kies("#sbi_code", "overig_handmatig")
        p.typ("#sbi_code_handmatig_omschrijving", "Visserij op zee")
        p.kies("#sbi_code", "03")  # hides the description, keeps it
        self.assertFalse(p.zichtbaar("#sbi_handmatig_wrap"))
        for _ in range(3):
            p.verder()
        p.wacht_op_scherm("scherm4")
        p.vervang("#verwerkingsregister_laatst_bijgewerkt", "")
        c = p.contract()
        self.assertIsNone(c["organisatorisch"]["verwerkingsregister_laatst_bijgewerkt"])
        self.assertEqual((c["organisatie"]["sbi_code"], c["organisatie"]["sbi_code_handmatig_omschrijving"]),
                         ("03", "Visserij op zee"))


class Opmaak(Groep):
    MARKUP = "<img src=x onerror=alert(1)>\"'"

    def test_markup_in_user_text_shows_as_typed_and_runs_nothing(self):
        p = self.pagina()
        p.kies_modus("triveld")
        p.verder()
        p.vul_organisatie(naam="<b>Acme</b> & Zn")
        p.verder()
        box = "#dataopslag_0"
        p.typ_naam(0, self.MARKUP)
        p.typ(f'{box} [data-veld="verwerker_naam"]', "<script>window.geraakt=1</script>")
        self.assertEqual(p.tekst(f"{box} .item-kop h3"), "Systeem 1: " + self.MARKUP)
        # A redraw (the storage type) draws the box again from the stored values.
        p.kies(f'{box} [data-veld="locatie_land"]', "fr")
        p.kies(f'{box} [data-veld="opslagtype"]', "non_eu_cloud")
        self.assertTrue(p.bestaat(f'{box} [data-veld="cloud_provider"]'))
        self.assertEqual(p.tekst(f"{box} .item-kop h3"), "Systeem 1: " + self.MARKUP)
        self.assertEqual(p.eigenschap(f'{box} [data-veld="systeem_naam"]', "value"), self.MARKUP)
        self.assertEqual(p.eigenschap(f'{box} [data-veld="verwerker_naam"]', "value"),
                         "<script>window.geraakt=1</script>")
        p.schermafdruk("stap3_markup")
        p.verder()
        p.vul_toegang()
        p.verder()
        p.wacht_op_scherm("scherm4")
        p.verder()
        p.wacht_op_scherm("scherm6")
        self.assertIn("Systeem 1: " + self.MARKUP, p.tekst("#ov_data"))
        self.assertIn("<b>Acme</b> & Zn", p.tekst("#ov_org"))
        p.schermafdruk("stap7_markup")
        self.assertEqual(p.sessie.voer_uit(
            "return [document.querySelectorAll('img, b').length, window.geraakt === undefined];"), [0, True])
        with self.assertRaises(webdriver.WebDriverFout) as fout:
            p.sessie.verzoek("GET", "/alert/text")
        self.assertIn("no such alert", str(fout.exception))


class ScanAfloop(Groep):
    def test_a_stopped_scan_shows_the_stop_notice_and_refuses_a_report(self):
        _, totaal = aantal_regels()
        with tempfile.TemporaryDirectory() as map_:
            # The scan's first rule hashes a large document: it runs until the
            # stop ends it at the document's next block.
            programma, _ = programma_met_bronnen(map_, "dpia_eerst")
            document = os.path.join(map_, "dpia.pdf")
            e2e_tests.maak_groot_document(document)
            p = self.pagina(programma)
            p.naar_stap7_met_dpia(document, os.path.join(map_, "rapporten"))
            p.verder()
            p.wacht_op_scherm("schermVoortgang")
            self.assertFalse(p.zichtbaar("#navigatie"))
            self.assertEqual(p.tekst("#voortgang_tekst"), "Regels worden gecontroleerd...")
            self.assertEqual(p.tekst("#voortgang_teller"), "Wachten op eerste regel...")
            p.schermafdruk("voortgang")
            p.klik("#knop_stoppen")
            p.wacht_op_scherm("schermResultaat", SCAN_WACHT)
            # The stop text is set when the stop is answered, which may come
            # after the scan's own answer.
            webdriver.wacht_tot(lambda: p.eigenschap("#voortgang_tekst", "textContent") == "Scan wordt gestopt...",
                                WACHT, "de stoptekst")
            self.assertTrue(p.tekst("#resultaat_inhoud").startswith(
                "De scan is gestopt. Het gedeeltelijke resultaat wordt niet gebruikt voor een rapport. "
                "Ga terug naar stap 7 om opnieuw te starten, of sluit de applicatie."))
            self.assertEqual(p.resultaat(), {})
            p.schermafdruk("gestopt")

            p.klik("#knop_rapport")
            tekst, klassen = p.wacht_op_melding("Rapport genereren mislukt: ")
            self.assertEqual(klassen, "callout rood")
            self.assertGreater(len(tekst), len("Rapport genereren mislukt: "))
            self.assertFalse(os.path.exists(os.path.join(map_, "rapporten")))
            # Without a result another folder would not help: none is offered.
            self.assertFalse(p.zichtbaar("#rapport_opslag_locatie"))
            p.schermafdruk("rapport_mislukt")

            p.klik("#knop_terug_naar_overzicht")
            p.wacht_op_scherm("scherm6")
            self.assertTrue(p.zichtbaar("#navigatie") and p.zichtbaar("#stapIndicator"))
            self.assertTrue(p.zichtbaar("#rapport_opslag_locatie") and p.zichtbaar("#knop_bladeren"))
            self.assertEqual(p.tekst("#knop_verder"), "Scan starten")
            # A new scan from step 7, its document now small, runs to its result.
            os.truncate(document, 0)
            p.verder()
            p.wacht_op_scherm("schermResultaat", SCAN_WACHT)
            p.wacht_op_teller(totaal)
            self.assertEqual(set(p.resultaat()),
                             {"Compliance", "Beoordeling", "Hoog risico", "Midden risico", "Laag risico"})

    def test_an_extended_scan_naming_a_named_pipe_is_refused_at_once(self):
        with tempfile.TemporaryDirectory() as map_:
            pijp = os.path.join(map_, "dpia.pdf")
            os.mkfifo(pijp)
            p = self.pagina()
            p.naar_stap7_met_dpia(pijp, os.path.join(map_, "rapporten"))
            p.verder()
            tekst, klassen = p.wacht_op_melding("Scan mislukt: ", SCAN_WACHT)
            self.assertEqual(tekst, 'Scan mislukt: PadOnbereikbaar("' + pijp +
                             ': geen gewoon bestand maar een named pipe (FIFO)")')
            self.assertEqual(klassen, "callout rood")
            p.schermafdruk("pijp_geweigerd")

    def test_a_failed_scan_returns_to_step_7_with_the_error_and_can_be_started_again(self):
        kort, _ = aantal_regels()
        with tempfile.TemporaryDirectory() as map_:
            programma, regelset = programma_met_bronnen(map_, "ontbreekt")
            p = self.pagina(programma)
            p.naar_stap7(map_=map_)
            pad = p.tekst("#rapport_bestandsnaam")
            p.verder()
            tekst, klassen = p.wacht_op_melding("Scan mislukt: ", SCAN_WACHT)
            self.assertEqual(klassen, "callout rood")
            self.assertRegex(tekst, r'^Scan mislukt: RulesetLaadfout\(".+"\)$')
            self.assertEqual(p.scherm(), "scherm6")
            self.assertTrue(p.zichtbaar("#navigatie") and p.zichtbaar("#stapIndicator"))
            self.assertEqual(p.tekst("#knop_verder"), "Scan starten")
            self.assertEqual(p.tekst("#rapport_bestandsnaam"), pad)
            p.schermafdruk("scan_mislukt")

            shutil.copy2(os.path.join(BRONNEN, REGELSET), regelset)
            p.verder()
            p.wacht_op_scherm("schermResultaat", SCAN_WACHT)
            p.wacht_op_teller(kort)
            p.klik("#knop_rapport")
            tekst, _ = p.wacht_op_melding("Rapport ")
            self.assertEqual(tekst, "Rapport opgeslagen: " + pad)
            self.assertTrue(os.path.isfile(pad))

    def test_a_report_that_fails_on_its_folder_offers_the_folder_again_and_keeps_the_result(self):
        with tempfile.TemporaryDirectory() as map_:
            # A folder under a regular file cannot be made, also not by root.
            bestand = os.path.join(map_, "gewoon bestand")
            open(bestand, "wb").close()
            fout_map = os.path.join(bestand, "rapporten")
            p = self.pagina()
            p.naar_stap7(map_=fout_map)
            fout_pad = p.tekst("#rapport_bestandsnaam")
            p.verder()
            p.wacht_op_scherm("schermResultaat", SCAN_WACHT)
            uitslag = p.resultaat()
            self.assertEqual(len(uitslag), 5)
            # Until a report fails, the result screen offers the report button alone.
            self.assertFalse(p.zichtbaar("#rapport_opslag_locatie"))
            self.assertFalse(p.zichtbaar("#knop_bladeren"))

            p.klik("#knop_rapport")
            tekst, klassen = p.wacht_op_melding("Rapport genereren mislukt: ")
            self.assertTrue(tekst.startswith("Rapport genereren mislukt: ZYL-RAPPORT-004: map aanmaken mislukt: "),
                            tekst)
            self.assertEqual(klassen, "callout rood")
            self.assertEqual(p.scherm(), "schermResultaat")
            self.assertEqual(p.resultaat(), uitslag)
            self.assertFalse(p.zichtbaar("#navigatie"))
            self.assertTrue(p.zichtbaar("#rapport_opslag_locatie") and p.zichtbaar("#knop_bladeren"))
            self.assertEqual(p.eigenschap("#rapport_opslag_locatie", "value"), fout_map)
            self.assertEqual(p.tekst("#rapport_bestandsnaam"), fout_pad)
            p.schermafdruk("rapport_map_mislukt")

            # "Bladeren" opens the folder picker here too; cancelling it changes nothing.
            scherm = self.omgeving.scherm
            omgeving = dict(os.environ, DISPLAY=scherm.display)
            p.klik("#knop_bladeren")
            kiezer = webdriver.wacht_tot(
                lambda: [v for v in scherm.vensters() if v[1] == "Kies opslaglocatie voor het rapport"], WACHT,
                "de mapkiezer is open")[0]
            subprocess.run(["xdotool", "windowfocus", "--sync", kiezer[0]], env=omgeving, check=True, timeout=WACHT)
            subprocess.run(["xdotool", "key", "Escape"], env=omgeving, check=True, timeout=WACHT)
            webdriver.wacht_tot(lambda: not [v for v in scherm.vensters() if v[0] == kiezer[0]], WACHT,
                                "de mapkiezer is dicht")
            self.assertEqual(p.eigenschap("#rapport_opslag_locatie", "value"), fout_map)
            self.assertEqual(p.tekst("#rapport_bestandsnaam"), fout_pad)

            # An emptied folder is refused as on step 7, before any report is asked for.
            p.vervang("#rapport_opslag_locatie", "")
            leeg_pad = p.tekst("#rapport_bestandsnaam")
            self.assertRegex(leeg_pad, r"^/zyl_triveld_\d{8}_\d{6}\.pdf$")
            p.klik("#knop_rapport")
            try:
                tekst, klassen = p.wacht_op_melding("Kies ")
                self.assertEqual((tekst, klassen), ("Kies een opslaglocatie voor het rapport.", "callout amber"))
            finally:
                if os.path.exists(leeg_pad):
                    os.remove(leeg_pad)
                    self.fail("het rapport is in / geschreven")

            # Another folder: the report path is formed from it as on step 7,
            # and the same scan's report is written there.
            goed = os.path.join(map_, "rapporten")
            p.vervang("#rapport_opslag_locatie", goed)
            pad = p.tekst("#rapport_bestandsnaam")
            self.assertRegex(pad, "^" + re.escape(goed) + r"/zyl_triveld_\d{8}_\d{6}\.pdf$")
            p.klik("#knop_rapport")
            tekst, klassen = p.wacht_op_melding("Rapport opgeslagen: ")
            self.assertEqual((tekst, klassen), ("Rapport opgeslagen: " + pad, "callout amber"))
            with open(pad, "rb") as f:
                self.assertEqual(f.read(5), b"%PDF-")
            self.assertEqual(p.resultaat(), uitslag)
            self.assertTrue(p.zichtbaar("#rapport_opslag_locatie"))
            p.schermafdruk("rapport_andere_map")


ENTER = "\ue007"
SPATIE = "\ue00d"
SHIFT = "\ue008"
LINKS, OMHOOG, RECHTS, OMLAAG = "\ue012", "\ue013", "\ue014", "\ue015"


class ToetsenPagina(Pagina):
    """The page driven by the keyboard alone: every key goes to the element
    that has the focus, and the focus moves only by Tab and Shift+Tab.
    Scripts read back where the focus is and how it is drawn."""

    def druk(self, *toetsen):
        self.sessie.toetsen(*toetsen)

    def toetsen_typ(self, tekst):
        self.sessie.toetsen(*tekst)

    def focus(self, css):
        """(whether the focused element matches `css`, whether it shows a
        focus ring, a short description of it)."""
        return self.sessie.voer_uit(
            "const a = document.activeElement, s = getComputedStyle(a);"
            "const ring = a.matches(':focus-visible') && s.outlineStyle !== 'none'"
            "  && parseFloat(s.outlineWidth) >= 1 && s.outlineColor !== 'rgba(0, 0, 0, 0)';"
            "return [a.matches(arguments[0]), ring, a === document.body ? 'body' : a.outerHTML.slice(0, 90)];",
            css)

    def tab(self, css, terug=False):
        """One Tab (Shift+Tab with `terug`): the focus lands on `css`, drawn with a ring."""
        self.druk((SHIFT, TAB) if terug else TAB)
        raak, ring, wat = self.focus(css)
        if not raak:
            raise AssertionError(f"na {'Shift+' if terug else ''}Tab staat de focus op {wat}, niet op {css}")
        if not ring:
            raise AssertionError(f"{css} heeft de focus zonder zichtbare focusring")

    def tab_tot(self, css, hoogstens=60):
        """Tab until `css` has the focus; every stop on the way shows a ring."""
        langs = []
        for _ in range(hoogstens):
            self.druk(TAB)
            raak, ring, wat = self.focus(css)
            if not ring:
                raise AssertionError(f"geen zichtbare focusring op {wat}")
            if raak:
                return
            langs.append(wat)
        raise AssertionError(f"{css} niet bereikt met {hoogstens} keer Tab; langs: {langs}")

    def keuze(self):
        return self.sessie.voer_uit("return scanModus;")

    def verder_met_toetsen(self, scherm):
        self.tab_tot("#knop_verder")
        self.druk(ENTER)
        self.wacht_op_scherm(scherm)


class Toetsenbord(Groep):
    """The wizard with the keyboard alone: no clicks, no values set by script."""

    def pagina(self, programma=None):
        p = super().pagina(programma)
        return ToetsenPagina(p.sessie, p.groep)

    def assertGekozen(self, p, modus):
        self.assertEqual(p.keuze(), modus)
        for kaart in ("triveld", "triveld_met_documentcontrole"):
            css = f"#kaart_{kaart}"
            self.assertEqual("geselecteerd" in p.klassen(css), kaart == modus, css)
            self.assertEqual(p.sessie.voer_uit(
                "return document.querySelector(arguments[0]).getAttribute('aria-checked');", css),
                "true" if kaart == modus else "false", css)

    def test_the_scan_type_cards_are_one_tab_stop_chosen_with_space_and_the_arrow_keys(self):
        p = self.pagina()
        p.tab("#kaart_triveld")
        self.assertIsNone(p.keuze())
        p.schermafdruk("stap1_focus")
        for toets, modus in ((SPATIE, "triveld"), (RECHTS, "triveld_met_documentcontrole"),
                             (RECHTS, "triveld"), (OMHOOG, "triveld_met_documentcontrole"),
                             (OMLAAG, "triveld"), (LINKS, "triveld_met_documentcontrole")):
            with self.subTest(toets=toets, modus=modus):
                p.druk(toets)
                self.assertTrue(p.focus(f"#kaart_{modus}")[0])
                self.assertGekozen(p, modus)
        # The group is one stop: Tab leaves it for "Verder" ("Terug" is
        # disabled), Shift+Tab comes back to the chosen card.
        p.tab("#knop_verder")
        p.tab("#kaart_triveld_met_documentcontrole", terug=True)
        p.schermafdruk("stap1_gekozen")

    def test_the_whole_road_to_the_result_and_the_report_by_keyboard_only(self):
        with tempfile.TemporaryDirectory() as map_:
            p = self.pagina()
            # Step 1: Enter chooses the focused card, an arrow the other one.
            p.tab("#kaart_triveld")
            p.druk(ENTER)
            self.assertGekozen(p, "triveld")
            p.druk(RECHTS)
            self.assertGekozen(p, "triveld_met_documentcontrole")
            p.tab("#knop_verder")
            p.druk(ENTER)
            p.wacht_op_scherm("scherm1")

            # Step 2: the focus starts at the top of the new step.
            p.tab("#organisatie_naam")
            p.toetsen_typ("Bakkerij Korenaar B.V.")
            p.tab("#kvk_nummer")
            p.toetsen_typ("12345678")
            p.tab("#sbi_code")
            p.toetsen_typ("62")  # chooses by the start of the option text
            p.tab("#aantal_medewerkers")
            p.druk(OMLAAG, OMLAAG)
            p.tab('.janee[data-veld="verwerkingen_buiten_eer"] [data-waarde="ja"]')
            p.tab('.janee[data-veld="verwerkingen_buiten_eer"] [data-waarde="nee"]')
            p.druk(SPATIE)
            p.schermafdruk("stap2")
            p.verder_met_toetsen("scherm2")

            # Step 3: one storage box filled in, a second one added and removed.
            box = "#dataopslag_0"
            p.tab(f'{box} [data-veld="systeem_naam"]')
            p.toetsen_typ("Kassasysteem")
            p.tab(f'{box} [data-veld="locatie_land"]')
            p.druk(OMLAAG)
            p.tab(f'{box} [data-veld="opslagtype"]')
            p.druk(OMLAAG, OMLAAG)  # eu_cloud: the box is drawn again with the provider
            self.assertTrue(p.focus(f'{box} [data-veld="opslagtype"]')[0])
            p.tab(f'{box} [data-veld="cloud_provider"]')
            p.druk(OMLAAG)
            p.tab(f'{box} [data-veld="verwerker_naam"]')
            p.toetsen_typ("Kassa Leverancier")
            p.tab(f'{box} .janee[data-veld="verwerkersovereenkomst_aanwezig"] [data-waarde="ja"]')
            p.druk(SPATIE)
            p.tab_tot(f'{box} [data-categorie="naam_adres_woonplaats"]')
            p.druk(SPATIE)
            p.tab_tot(f'{box} [data-categorie="bsn"]')
            p.druk(ENTER)
            p.tab_tot(f'{box} [data-veld="bewaartermijn"]')
            p.druk(OMLAAG)
            p.tab(f'{box} .janee[data-veld="encryptie_at_rest"] [data-waarde="ja"]')
            p.druk(ENTER)
            p.tab_tot(f'{box} .janee[data-veld="encryptie_in_transit"] [data-waarde="ja"]')
            p.druk(SPATIE)
            p.tab_tot(f'{box} [data-veld="verwerkingsgrondslag"]')
            p.druk(OMLAAG)  # toestemming: its question appears
            p.tab(f'{box} .janee[data-veld="toestemming_aantoonbaar"] [data-waarde="ja"]')
            p.druk(ENTER)
            # A new box takes the focus; after "Verwijderen" the add button has it.
            p.tab_tot("#knop_systeem_toevoegen")
            p.druk(ENTER)
            self.assertTrue(p.focus('#dataopslag_1 [data-veld="systeem_naam"]')[0])
            p.tab("#dataopslag_1 .knop-verwijder", terug=True)
            p.druk(ENTER)
            self.assertFalse(p.bestaat("#dataopslag_1"))
            self.assertTrue(p.focus("#knop_systeem_toevoegen")[0])
            self.assertEqual(p.tekst(f"{box} .item-kop h3"), "Systeem 1: Kassasysteem")
            p.schermafdruk("stap3")
            p.verder_met_toetsen("scherm3")

            # Step 4
            for veld, antwoord in (("rbac_geimplementeerd", "ja"), ("least_privilege_toegepast", "ja"),
                                   ("mfa_verplicht", "nee"), ("toegangslog_aanwezig", "ja")):
                p.tab_tot(f'.janee[data-veld="{veld}"] [data-waarde="{antwoord}"]')
                p.druk(SPATIE)
            p.tab_tot("#periodieke_toegangsreview")
            p.druk(OMLAAG, OMLAAG)
            p.verder_met_toetsen("scherm4")

            # Step 5: an accordion folds and opens with Enter; answers that
            # show a group make its questions reachable.
            p.tab("#acc_beleid .acc-kop")
            p.druk(ENTER)
            self.assertIn("dicht", p.klassen("#acc_beleid"))
            p.druk(SPATIE)
            self.assertNotIn("dicht", p.klassen("#acc_beleid"))
            p.tab('.janee[data-veld="dpo_aangesteld"] [data-waarde="ja"]')
            p.druk(SPATIE)
            p.tab_tot('.janee[data-veld="verwerkingsregister_aanwezig"] [data-waarde="ja"]')
            p.druk(ENTER)
            p.tab_tot("#verwerkingsregister_laatst_bijgewerkt")
            p.toetsen_typ("2025-01-15")
            p.tab_tot("#dpia_uitgevoerd_indien_nodig")
            p.druk(OMLAAG)
            p.tab_tot('.janee[data-veld="verwijderprocedure_aanwezig"] [data-waarde="ja"]')
            p.druk(SPATIE)
            p.tab_tot('.janee[data-veld="verwijderprocedure_gedocumenteerd"] [data-waarde="ja"]')
            p.druk(SPATIE)
            p.tab_tot('.janee[data-veld="kennisgevingsplicht_nagekomen"] [data-waarde="ja"]')
            p.druk(ENTER)
            p.tab_tot('.janee[data-veld="geautomatiseerde_besluitvorming_van_toepassing"] [data-waarde="nee"]')
            p.druk(SPATIE)
            p.schermafdruk("stap5")
            p.verder_met_toetsen("scherm5")

            # Step 6: a new document box takes the focus.
            p.tab("#knop_document_toevoegen")
            p.druk(ENTER)
            self.assertTrue(p.focus('#document_0 [data-veld="document_type"]')[0])
            p.druk(OMLAAG)
            p.tab('#document_0 [data-veld="bestandsnaam"]')
            p.toetsen_typ("register.xlsx")
            p.tab('#document_0 [data-veld="bestandspad"]')
            p.toetsen_typ("/srv/register.xlsx")
            p.schermafdruk("stap6")
            p.verder_met_toetsen("scherm6")

            # Step 7: a "Wijzigen" link jumps to step 3; forward again to the overview.
            p.tab_tot("#ov_data .wijzig")
            p.druk(ENTER)
            p.wacht_op_scherm("scherm2")
            for scherm in ("scherm3", "scherm4", "scherm5", "scherm6"):
                p.verder_met_toetsen(scherm)
            p.tab_tot("#rapport_opslag_locatie")
            p.toetsen_typ(map_)
            p.tab("#knop_bladeren")
            rapport_pad = p.tekst("#rapport_bestandsnaam")
            self.assertRegex(rapport_pad, "^" + re.escape(map_) + r"/zyl_triveld_\d{8}_\d{6}\.pdf$")
            p.schermafdruk("stap7")

            c = p.contract()
            self.assertEqual(c["scan_configuratie"]["scan_modus"], "triveld_met_documentcontrole")
            self.assertEqual(c["scan_configuratie"]["deep_dive_documenten"], [
                {"document_type": "verwerkingsregister", "bestandsnaam": "register.xlsx",
                 "bestandspad": "/srv/register.xlsx"}])
            self.assertEqual(list(c["organisatie"].items()), [
                ("organisatie_naam", "Bakkerij Korenaar B.V."), ("kvk_nummer", "12345678"), ("sbi_code", "62"),
                ("sbi_code_handmatig_omschrijving", None), ("aantal_medewerkers", "11_50"),
                ("verwerkingen_buiten_eer", False)])
            self.assertEqual(c["dataopslag"], [{
                "systeem_naam": "Kassasysteem", "locatie_land": "nl", "opslagtype": "eu_cloud",
                "cloud_provider": "aws", "verwerker_naam": "Kassa Leverancier",
                "verwerkersovereenkomst_aanwezig": True, "categorie_gegevens": ["naam_adres_woonplaats", "bsn"],
                "bewaartermijn": "1_jaar", "encryptie_at_rest": True, "encryptie_in_transit": True,
                "verwerkingsgrondslag": "toestemming", "toestemming_aantoonbaar": True}])
            self.assertEqual(c["toegangsrechten"], {
                "rbac_geimplementeerd": True, "least_privilege_toegepast": True, "mfa_verplicht": False,
                "toegangslog_aanwezig": True, "periodieke_toegangsreview": "kwartaal"})
            org = c["organisatorisch"]
            self.assertEqual({k: org[k] for k in (
                "dpo_aangesteld", "verwerkingsregister_aanwezig", "verwerkingsregister_laatst_bijgewerkt",
                "dpia_uitgevoerd_indien_nodig", "verwijderprocedure_aanwezig", "verwijderprocedure_gedocumenteerd",
                "kennisgevingsplicht_nagekomen", "geautomatiseerde_besluitvorming_van_toepassing")}, {
                "dpo_aangesteld": True, "verwerkingsregister_aanwezig": True,
                "verwerkingsregister_laatst_bijgewerkt": "2025-01-15T00:00:00Z", "dpia_uitgevoerd_indien_nodig": "ja",
                "verwijderprocedure_aanwezig": True, "verwijderprocedure_gedocumenteerd": True,
                "kennisgevingsplicht_nagekomen": True, "geautomatiseerde_besluitvorming_van_toepassing": False})

            # "Scan starten", then the report from the result screen.
            p.tab_tot("#knop_verder")
            self.assertEqual(p.tekst("#knop_verder"), "Scan starten")
            p.druk(ENTER)
            p.wacht_op_scherm("schermResultaat", SCAN_WACHT)
            p.tab("#knop_rapport")
            p.druk(ENTER)
            tekst, _ = p.wacht_op_melding("Rapport ")
            self.assertEqual(tekst, "Rapport opgeslagen: " + rapport_pad)
            self.assertTrue(os.path.isfile(rapport_pad))
            p.schermafdruk("resultaat")


class Toegankelijkheid(Groep):
    """What a screen reader gets of the page: the roles, names and states that
    WebKit computes, following the answers given by mouse and by keyboard."""

    def assertJaNee(self, p, groep, vraag, gekozen):
        """The pair is a group named after its question; `gekozen` is "ja", "nee" or None."""
        self.assertEqual((p.rol(groep), p.naam(groep)), ("group", vraag), groep)
        for waarde, tekst in (("ja", "Ja"), ("nee", "Nee")):
            knop = f'{groep} [data-waarde="{waarde}"]'
            self.assertEqual((p.rol(knop), p.naam(knop), p.attribuut(knop, "aria-pressed")),
                             ("button", tekst, "true" if gekozen == waarde else "false"), knop)

    def assertHuidigeStap(self, p, stap):
        for i in range(7):
            self.assertEqual((p.rol(f"#dot{i}"), p.naam(f"#dot{i}"), p.attribuut(f"#dot{i}", "aria-current")),
                             ("image", f"Stap {i + 1} van 7", "step" if i == stap else None), f"#dot{i}")

    def test_questions_chips_sections_steps_and_progress_tell_their_name_and_state(self):
        with tempfile.TemporaryDirectory() as map_:
            # The extended scan, its first rule hashing a large DPIA: the
            # progress screen stays until the stop.
            programma, _ = programma_met_bronnen(map_, "dpia_eerst")
            document = os.path.join(map_, "dpia.pdf")
            e2e_tests.maak_groot_document(document)
            p = self.pagina(programma)
            p = ToetsenPagina(p.sessie, p.groep)
            self.assertHuidigeStap(p, 0)
            p.kies_modus("triveld_met_documentcontrole")
            p.verder()
            p.wacht_op_scherm("scherm1")
            self.assertHuidigeStap(p, 1)

            # Step 2: a click answers, the keyboard changes the answer.
            eer = '.janee[data-veld="verwerkingen_buiten_eer"]'
            self.assertJaNee(p, eer, "Verwerkingen buiten de EER", None)
            p.ja_nee("verwerkingen_buiten_eer", True)
            self.assertJaNee(p, eer, "Verwerkingen buiten de EER", "ja")
            p.tab(f'{eer} [data-waarde="nee"]')
            p.druk(SPATIE)
            self.assertJaNee(p, eer, "Verwerkingen buiten de EER", "nee")
            p.vul_organisatie()
            p.verder()
            p.wacht_op_scherm("scherm2")
            self.assertHuidigeStap(p, 2)

            # Step 3: the pairs and chips of a storage box, also after a redraw.
            box = "#dataopslag_0"
            overeenkomst = f'{box} .janee[data-veld="verwerkersovereenkomst_aanwezig"]'
            p.kies(f'{box} [data-veld="opslagtype"]', "saas")  # a SaaS system has a processor
            self.assertJaNee(p, overeenkomst, "Verwerkersovereenkomst aanwezig", None)
            chips = f'{box} [data-veld="categorie_gegevens"]'
            self.assertEqual((p.rol(chips), p.naam(chips)), ("group", "Categorieën persoonsgegevens"))
            bsn = f'{box} [data-categorie="bsn"]'
            self.assertEqual((p.rol(bsn), p.naam(bsn), p.attribuut(bsn, "aria-pressed")), ("button", "BSN", "false"))
            p.klik(bsn)
            self.assertEqual(p.attribuut(bsn, "aria-pressed"), "true")
            p.tab(f'{box} [data-categorie="locatiegegevens"]')
            p.druk(ENTER)
            self.assertEqual(p.attribuut(f'{box} [data-categorie="locatiegegevens"]', "aria-pressed"), "true")
            p.tab(bsn, terug=True)
            p.druk(SPATIE)
            self.assertEqual(p.attribuut(bsn, "aria-pressed"), "false")
            p.ja_nee("verwerkersovereenkomst_aanwezig", True, box)
            # Adding and removing a second box draws this one again.
            p.klik("#knop_systeem_toevoegen")
            p.klik("#dataopslag_1 .knop-verwijder")
            p.vul_systeem(0, "Kassasysteem", opslagtype="eu_cloud")
            self.assertJaNee(p, overeenkomst, "Verwerkersovereenkomst aanwezig", "ja")
            self.assertEqual([p.attribuut(f'{box} [data-categorie="{c}"]', "aria-pressed")
                              for c in ("bsn", "locatiegegevens")], ["false", "true"])
            self.assertJaNee(p, f'{box} .janee[data-veld="encryptie_at_rest"]', "Encryptie at rest", None)
            p.verder()
            p.wacht_op_scherm("scherm3")
            self.assertJaNee(p, '.janee[data-veld="mfa_verplicht"]', "MFA verplicht", None)
            p.vul_toegang()
            self.assertJaNee(p, '.janee[data-veld="mfa_verplicht"]', "MFA verplicht", "nee")
            p.verder()
            p.wacht_op_scherm("scherm4")

            # Step 5: a section says whether it is open, by mouse and by keyboard.
            kop = "#acc_beleid .acc-kop"
            self.assertEqual((p.rol(kop), p.naam(kop), p.attribuut(kop, "aria-expanded")),
                             ("button", "Beleid en documentatie", "true"))
            p.klik(kop)
            self.assertEqual(p.attribuut(kop, "aria-expanded"), "false")
            self.assertIn("dicht", p.klassen("#acc_beleid"))
            p.druk(ENTER)
            self.assertEqual(p.attribuut(kop, "aria-expanded"), "true")
            self.assertNotIn("dicht", p.klassen("#acc_beleid"))
            inzage = '.janee[data-veld="inzageprocedure_aanwezig"]'
            self.assertJaNee(p, inzage, "Inzageprocedure aanwezig", None)
            p.ja_nee("inzageprocedure_aanwezig", True)
            self.assertJaNee(p, inzage, "Inzageprocedure aanwezig", "ja")
            self.assertJaNee(p, '.janee[data-veld="inzageprocedure_gedocumenteerd"]',
                             "Inzageprocedure gedocumenteerd", None)
            p.schermafdruk("stap5")
            p.verder()
            p.wacht_op_scherm("scherm5")
            self.assertHuidigeStap(p, 5)
            p.dpia_naar_stap7(document)
            self.assertHuidigeStap(p, 6)
            # The overview's sections are built anew each time, open.
            self.assertEqual(p.attribuut("#ov_org .acc-kop", "aria-expanded"), "true")
            p.typ("#rapport_opslag_locatie", os.path.join(map_, "rapporten"))

            # The progress: a bar with its values and a counter that is announced.
            p.verder()
            p.wacht_op_scherm("schermVoortgang")
            balk = '[role="progressbar"]'
            self.assertEqual((p.rol(balk), p.naam(balk)), ("progressbar", "Scan wordt uitgevoerd"))
            self.assertEqual([p.attribuut(balk, a) for a in ("aria-valuemin", "aria-valuemax", "aria-valuenow")],
                             ["0", "100", "0"])
            self.assertEqual(p.attribuut("#voortgang_teller", "aria-live"), "polite")
            p.schermafdruk("voortgang")
            p.klik("#knop_stoppen")
            p.wacht_op_scherm("schermResultaat", SCAN_WACHT)

            # Again with the document small: the bar ends full.
            p.klik("#knop_terug_naar_overzicht")
            p.wacht_op_scherm("scherm6")
            os.truncate(document, 0)
            p.verder()
            p.wacht_op_scherm("schermResultaat", SCAN_WACHT)
            _, totaal = aantal_regels()
            p.wacht_op_teller(totaal)
            self.assertEqual(p.attribuut(balk, "aria-valuenow"), "100")


def xwd_kleuren(scherm, venster):
    """The pixels of a window as (r, g, b) tuples, read with xwd."""
    data = subprocess.run(["xwd", "-silent", "-id", venster, "-display", scherm], capture_output=True,
                          check=True, timeout=WACHT).stdout
    kop = [int.from_bytes(data[i:i + 4], "big") for i in range(0, 100, 4)]
    kopgrootte, breedte, hoogte, volgorde = kop[0], kop[4], kop[5], kop[7]
    bits, per_regel, kleuren = kop[11], kop[12], kop[19]
    if bits != 32:
        raise AssertionError(f"xwd gaf {bits} bits per beeldpunt")
    begin = kopgrootte + 12 * kleuren
    orde = "big" if volgorde == 1 else "little"
    punten = []
    for y in range(hoogte):
        regel = data[begin + y * per_regel:begin + y * per_regel + 4 * breedte]
        for x in range(0, len(regel), 4):
            w = int.from_bytes(regel[x:x + 4], orde)
            punten.append(((w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF))
    return punten


def luminantie(rgb):
    lineair = [c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4 for c in (v / 255 for v in rgb)]
    return 0.2126 * lineair[0] + 0.7152 * lineair[1] + 0.0722 * lineair[2]


class Weergave(Groep):
    LANG = "Centraal klantrelatiebeheersysteem voor alle vestigingen, webwinkels en servicepunten in de Benelux"

    def test_overview_values_start_in_one_column_and_a_long_system_name_wraps_in_its_label(self):
        p = self.pagina()
        p.naar_stap7(map_=None)
        p.klik("#ov_data a")
        p.wacht_op_scherm("scherm2")
        p.klik("#knop_systeem_toevoegen")
        p.vul_systeem(1, self.LANG, land="de", opslagtype="saas")
        p.schermafdruk("stap3_lange_naam")
        for scherm in ("scherm3", "scherm4", "scherm6"):
            p.verder()
            p.wacht_op_scherm(scherm)
        p.schermafdruk("stap7_lange_naam")
        rijen = p.sessie.voer_uit(
            "return Array.from(document.querySelectorAll('#overzicht_inhoud .ov-rij'), r => {"
            "  const l = r.querySelector('.ov-label').getBoundingClientRect();"
            "  const w = r.querySelector('.ov-waarde').getBoundingClientRect();"
            "  return {label: r.querySelector('.ov-label').textContent, links: l.left, breed: l.width,"
            "          hoog: l.height, waarde: w.left,"
            "          regel: parseFloat(getComputedStyle(r.querySelector('.ov-label')).lineHeight)};"
            "});")
        self.assertEqual([r["label"] for r in rijen], ["Naam", "KvK-nummer", "Branche", "Aantal medewerkers",
                                                       "Systeem 1: Kassasysteem", "Systeem 2: " + self.LANG])
        eerste = rijen[0]
        for r in rijen:
            with self.subTest(label=r["label"]):
                self.assertAlmostEqual(r["links"], eerste["links"], delta=0.5)
                self.assertAlmostEqual(r["breed"], eerste["breed"], delta=0.5)
                self.assertAlmostEqual(r["waarde"], eerste["waarde"], delta=0.5)
                self.assertGreaterEqual(r["breed"], 200)
        # The long name wraps within the label instead of widening it.
        self.assertGreater(rijen[-1]["hoog"], 1.5 * rijen[-1]["regel"])
        self.assertLess(rijen[-2]["hoog"], 1.5 * rijen[-2]["regel"])

    def test_the_open_list_of_a_select_is_dark_like_the_page(self):
        # The list is a GTK window of its own, opened by a key on the display.
        p = self.pagina()
        p = ToetsenPagina(p.sessie, p.groep)
        p.tab("#kaart_triveld")
        p.druk(SPATIE)
        p.tab("#knop_verder")
        p.druk(ENTER)
        p.wacht_op_scherm("scherm1")
        p.tab_tot("#aantal_medewerkers")
        scherm = self.omgeving.scherm
        hoofd = [v[0] for v in scherm.vensters()]
        omgeving = dict(os.environ, DISPLAY=scherm.display)
        subprocess.run(["xdotool", "windowfocus", "--sync", hoofd[0]], env=omgeving, check=True, timeout=WACHT)
        subprocess.run(["xdotool", "key", "space"], env=omgeving, check=True, timeout=WACHT)
        lijst = webdriver.wacht_tot(lambda: [v for v in scherm.vensters() if v[0] not in hoofd], WACHT,
                                    "de keuzelijst is open")[0]
        try:
            punten = xwd_kleuren(scherm.display, lijst[0])
            achtergrond = max(set(punten), key=punten.count)
            self.assertLess(luminantie(achtergrond), 0.1, f"achtergrond van de lijst: {achtergrond}")
        finally:
            subprocess.run(["xdotool", "key", "Escape"], env=omgeving, check=True, timeout=WACHT)
        webdriver.wacht_tot(lambda: [v[0] for v in scherm.vensters()] == hoofd, WACHT, "de keuzelijst is dicht")
        self.assertEqual(p.eigenschap("#aantal_medewerkers", "value"), "")

if __name__ == "__main__":
    unittest.main()
