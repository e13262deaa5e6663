"""End-to-end tests of when the wizard asks a question, in the real window.

A question that does not apply to the other answers is not shown, and the
input contract sends it as "niet_gevraagd"; a hidden answer stays in the
form. The group Organisaties enters the organisations of
tests/organisaties/antwoorden.json as their staff would and holds the page's
contract to tests/organisaties/contracten.json, the contracts the rule-set
tests scan. With ZYL_CONTRACTEN_SCHRIJVEN=1 it writes that file instead."""

import datetime
import json
import os
import unittest

import e2e_tests
import webdriver
import wizard_tests

FIXTUREMAP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests",
                                           "organisaties"))
ANTWOORDEN = os.path.join(FIXTUREMAP, "antwoorden.json")
CONTRACTEN = os.path.join(FIXTUREMAP, "contracten.json")
NIET_GEVRAAGD = "niet_gevraagd"
RAPPORTMAP = "/tmp/rapporten"

KEUZES = {"locatie_land", "opslagtype", "cloud_provider", "bewaartermijn", "verwerkingsgrondslag",
          "periodieke_toegangsreview", "dpia_uitgevoerd_indien_nodig"}
DATUM = "verwerkingsregister_laatst_bijgewerkt"


def maanden_geleden(n, vandaag=None):
    """The first day of the month n months before today, as JJJJ-MM-DD."""
    vandaag = vandaag or datetime.date.today()
    maand = vandaag.year * 12 + vandaag.month - 1 - n
    return f"{maand // 12:04d}-{maand % 12 + 1:02d}-01"


def datum_getypt(waarde):
    return maanden_geleden(waarde["maanden_geleden"]) if isinstance(waarde, dict) else waarde


def met_datums(waarde):
    """A fixture with each {"maanden_geleden": N} as the date the page sends for it."""
    if isinstance(waarde, dict):
        if set(waarde) == {"maanden_geleden"}:
            return datum_getypt(waarde) + "T00:00:00Z"
        return {k: met_datums(v) for k, v in waarde.items()}
    if isinstance(waarde, list):
        return [met_datums(v) for v in waarde]
    return waarde


def organisaties():
    """The organisations by name, each variant with its base's answers folded in."""
    with open(ANTWOORDEN, encoding="utf-8") as f:
        lijst = json.load(f)["organisaties"]
    klaar = {}
    for org in lijst:
        if "basis" in org:
            basis = klaar[org["basis"]]
            weg = org.get("weg", {})

            def zonder(stap):
                return [a for a in basis[stap] if a[0] not in weg.get(stap, [])]

            systemen = [list(s) for s in basis["systemen"]]
            for i, erbij in enumerate(org.get("systemen", [])):
                if i < len(systemen):
                    systemen[i] += erbij
                else:
                    systemen.append(list(erbij))
            org = {**basis, "naam": org["naam"], "omschrijving": org["omschrijving"],
                   "organisatie": {**basis["organisatie"], **org.get("organisatie", {})},
                   "systemen": systemen,
                   "toegang": zonder("toegang") + org.get("toegang", []),
                   "organisatorisch": zonder("organisatorisch") + org.get("organisatorisch", [])}
        klaar[org["naam"]] = org
    return klaar


class Invuller(wizard_tests.Pagina):
    """The page answered as a member of staff answers it: one organisation of
    antwoorden.json, step by step, to step 7."""

    def klik(self, css):
        # The page answers each action at once, so the element is there when
        # it is looked for; WebDriver refuses a click on one that is hidden.
        self.sessie.verzoek("POST", f"/element/{self.zoek(css)}/click", {})

    def vul_in(self, org):
        self.kies_modus(org["modus"])
        self.verder()
        self.wacht_op_scherm("scherm1")
        o = org["organisatie"]
        self.vul_organisatie(naam=o["organisatie_naam"], kvk=o["kvk_nummer"], sbi=o["sbi_code"],
                             medewerkers=o["aantal_medewerkers"], buiten_eer=o["verwerkingen_buiten_eer"])
        self.verder()
        self.wacht_op_scherm("scherm2")
        for i, antwoorden in enumerate(org["systemen"]):
            if i > 0:
                self.klik("#knop_systeem_toevoegen")
            for veld, waarde in antwoorden:
                self.systeemveld(i, veld, waarde)
        self.verder()
        self.wacht_op_scherm("scherm3")
        for veld, waarde in org["toegang"]:
            self.vraag(veld, waarde)
        self.verder()
        self.wacht_op_scherm("scherm4")
        for veld, waarde in org["organisatorisch"]:
            self.vraag(veld, waarde)
        self.verder()
        if org["modus"] != "triveld":
            self.wacht_op_scherm("scherm5")
            self.verder()
        self.wacht_op_scherm("scherm6")
        self.typ("#rapport_opslag_locatie", RAPPORTMAP)

    def systeemveld(self, i, veld, waarde):
        box = f"#dataopslag_{i}"
        if veld == "systeem_naam":
            self.typ_naam(i, waarde)
        elif veld in KEUZES:
            self.kies(f'{box} [data-veld="{veld}"]', waarde)
        elif veld == "verwerker_naam":
            self.typ(f'{box} [data-veld="{veld}"]', waarde)
        elif veld == "categorie_gegevens":
            for cat in waarde:
                self.klik(f'{box} [data-categorie="{cat}"]')
        else:
            self.ja_nee(veld, waarde, box)

    def vraag(self, veld, waarde):
        if veld in KEUZES:
            self.kies(f"#{veld}", waarde)
        elif veld == DATUM:
            self.typ(f"#{veld}", datum_getypt(waarde))
        else:
            self.ja_nee(veld, waarde)

    def vast_contract(self):
        """The contract without what differs from one start to the next."""
        c = self.contract()
        del c["metadata"]["scan_id"], c["metadata"]["datum_tijd"], c["rapport_bestandsnaam"]
        return c

    def afwijkingen_van_de_tabellen(self):
        """Every question of the page's tables whose display or contract value
        does not follow its `geldt`: shown and asked exactly when it applies."""
        return self.sessie.voer_uit("""
            const c = bouwInvoercontract();
            const fouten = [];
            const plat = (vs) => vs.flatMap((v) => v.vragen !== undefined ? plat(v.vragen) : [v]);
            const inContract = (veld) => ['organisatie', 'toegangsrechten', 'organisatorisch']
              .map((deel) => c[deel]).find((deel) => veld in deel)[veld];
            const toets = (naam, el, geldtNu, waarde) => {
              const getoond = el.closest('.verborgen') === null;
              if (getoond !== geldtNu) fouten.push(naam + (geldtNu ? ' applies and is hidden' : ' is shown'));
              if ((waarde === NIET_GEVRAAGD) === geldtNu) fouten.push(naam + ' is sent as ' + JSON.stringify(waarde));
            };
            for (const v of plat(VRAAGTABELLEN.flat())) {
              const veld = vraagVeld(v);
              if (veld === undefined) continue;
              toets(veld, document.querySelector('[data-vraag="' + veld + '"]'), geldt(v), inContract(veld));
            }
            dataopslagItems.forEach((item, i) => {
              for (const v of OPSLAG_VELDEN) {
                const el = document.querySelector('#dataopslag_' + i + ' [data-vraag="' + v.veld + '"]');
                toets('systeem ' + (i + 1) + ' ' + v.veld, el, v.geldt === undefined || v.geldt(item),
                      c.dataopslag[i][v.veld]);
              }
            });
            return fouten;""")


def als_fixture(contract, org):
    """The contract with the date typed for {"maanden_geleden": N} written back as that."""
    for veld, waarde in org["organisatorisch"]:
        if veld == DATUM and isinstance(waarde, dict) and \
                contract["organisatorisch"][DATUM] == datum_getypt(waarde) + "T00:00:00Z":
            contract["organisatorisch"][DATUM] = waarde
    return contract


class Organisaties(wizard_tests.Groep):
    def test_each_organisation_gets_the_contract_the_rule_set_tests_scan(self):
        orgs = organisaties()
        schrijven = os.environ.get("ZYL_CONTRACTEN_SCHRIJVEN") == "1"
        verwacht = {}
        if not schrijven:
            with open(CONTRACTEN, encoding="utf-8") as f:
                verwacht = json.load(f)
            self.assertEqual(sorted(verwacht), sorted(orgs))
        gebouwd = {}
        for naam, org in orgs.items():
            with self.subTest(organisatie=naam):
                # A program of its own for each: the window never loads its
                # page a second time, so a reload cannot clear the answers.
                sessie = self.omgeving.sessie(e2e_tests.PROGRAMMA)
                try:
                    p = Invuller(sessie, type(self).__name__)
                    p.wacht_op_scherm("scherm0")
                    p.vul_in(org)
                    self.assertEqual(p.afwijkingen_van_de_tabellen(), [])
                    contract = p.vast_contract()
                finally:
                    sessie.stop()
                if schrijven:
                    gebouwd[naam] = als_fixture(contract, org)
                else:
                    self.assertEqual(contract, met_datums(verwacht[naam]))
        if schrijven:
            with open(CONTRACTEN, "w", encoding="utf-8") as f:
                json.dump(gebouwd, f, ensure_ascii=False, indent=1)
                f.write("\n")


class Toepasselijkheid(wizard_tests.Groep):
    def gekozen(self, p, veld, binnen=""):
        """"ja", "nee" or None: the marked button of a Ja/Nee question."""
        for waarde in ("ja", "nee"):
            if "geselecteerd" in p.klassen(f'{binnen} .janee[data-veld="{veld}"] [data-waarde="{waarde}"]'.strip()):
                return waarde
        return None

    def verstuurd(self, p, *velden):
        """What the contract sends for these fields of the organisational step."""
        org = p.contract()["organisatorisch"]
        return [org[veld] for veld in velden]

    def naar_stap3(self, p):
        p.kies_modus("triveld")
        p.verder()
        p.vul_organisatie()
        p.verder()
        p.wacht_op_scherm("scherm2")

    def test_a_withdrawn_answer_is_sent_as_not_asked_and_shows_again_with_its_question(self):
        p = self.pagina()
        self.assertEqual(p.tekst("#kaart_triveld_met_documentcontrole p"),
                         "Dezelfde korte controle, aangevuld met een controle of de documenten die je opgeeft op "
                         "het aangegeven pad bestaan. Inhoud en datum worden niet beoordeeld.")
        self.naar_stap3(p)
        box = "#dataopslag_0"
        bewijs = f'{box} .janee[data-veld="toestemming_aantoonbaar"]'
        p.vul_systeem(0, "CRM")
        p.kies(f'{box} [data-veld="verwerkingsgrondslag"]', "toestemming")
        p.ja_nee("toestemming_aantoonbaar", False, box)
        p.kies(f'{box} [data-veld="verwerkingsgrondslag"]', "overeenkomst")
        self.assertFalse(p.zichtbaar(bewijs))
        self.assertEqual(p.contract()["dataopslag"][0]["toestemming_aantoonbaar"], NIET_GEVRAAGD)
        p.kies(f'{box} [data-veld="verwerkingsgrondslag"]', "toestemming")
        self.assertTrue(p.zichtbaar(bewijs))
        self.assertEqual(self.gekozen(p, "toestemming_aantoonbaar", box), "nee")
        self.assertIs(p.contract()["dataopslag"][0]["toestemming_aantoonbaar"], False)
        p.verder()
        p.wacht_op_scherm("scherm3")
        p.vul_toegang()
        p.verder()
        p.wacht_op_scherm("scherm4")

        # Automated decisions: Ja, a procedure that is documented Nee, then Nee.
        besluit = "geautomatiseerde_besluitvorming_"
        p.ja_nee(besluit + "van_toepassing", True)
        self.assertFalse(p.zichtbaar(f'[data-vraag="{besluit}gedocumenteerd"]'))
        p.ja_nee(besluit + "procedure_aanwezig", True)
        p.ja_nee(besluit + "gedocumenteerd", False)
        p.ja_nee(besluit + "van_toepassing", False)
        self.assertFalse(p.zichtbaar("#geautomatiseerd_detail_wrap"))
        self.assertEqual(self.verstuurd(p, *(besluit + k for k in ("van_toepassing", "procedure_aanwezig",
                                                                    "gedocumenteerd"))),
                         [False, NIET_GEVRAAGD, NIET_GEVRAAGD])
        p.ja_nee(besluit + "van_toepassing", True)
        self.assertEqual([self.gekozen(p, besluit + k) for k in ("procedure_aanwezig", "gedocumenteerd")],
                         ["ja", "nee"])
        self.assertEqual(self.verstuurd(p, besluit + "procedure_aanwezig", besluit + "gedocumenteerd"), [True, False])

        # Erasure: Ja, documented Nee, recipients told; then Nee. The right of
        # access alone does not ask about telling recipients.
        p.ja_nee("verwijderprocedure_aanwezig", True)
        p.ja_nee("verwijderprocedure_gedocumenteerd", False)
        # The notification asked is the one owed to the recipients of the data.
        self.assertIn("ontvangers", p.tekst('[data-vraag="kennisgevingsplicht_nagekomen"] .hulp'))
        p.ja_nee("kennisgevingsplicht_nagekomen", True)
        p.ja_nee("verwijderprocedure_aanwezig", False)
        p.ja_nee("inzageprocedure_aanwezig", True)
        self.assertFalse(p.zichtbaar("#doc_wrap_verwijder"))
        self.assertFalse(p.zichtbaar("#kennisgeving_wrap"))
        self.assertEqual(self.verstuurd(p, "verwijderprocedure_aanwezig", "verwijderprocedure_gedocumenteerd",
                                        "kennisgevingsplicht_nagekomen"), [False, NIET_GEVRAAGD, NIET_GEVRAAGD])
        p.schermafdruk("ingetrokken")
        p.ja_nee("verwijderprocedure_aanwezig", True)
        self.assertEqual([self.gekozen(p, k) for k in ("verwijderprocedure_gedocumenteerd",
                                                       "kennisgevingsplicht_nagekomen")], ["nee", "ja"])
        self.assertEqual(self.verstuurd(p, "verwijderprocedure_gedocumenteerd", "kennisgevingsplicht_nagekomen"),
                         [False, True])

    def test_a_question_that_cannot_apply_is_not_shown_and_sent_as_not_asked(self):
        p = self.pagina()
        self.naar_stap3(p)
        archief, server = "#dataopslag_0", "#dataopslag_1"
        p.vul_systeem(0, "Archief", opslagtype="papier")
        p.kies(f'{archief} [data-veld="verwerkingsgrondslag"]', "overeenkomst")
        p.klik("#knop_systeem_toevoegen")
        p.vul_systeem(1, "Server", opslagtype="eigen_server")
        p.kies(f'{server} [data-veld="verwerkingsgrondslag"]', "algemeen_belang")
        for veld in ("encryptie_at_rest", "encryptie_in_transit", "verwerkersovereenkomst_aanwezig"):
            self.assertFalse(p.zichtbaar(f'{archief} [data-vraag="{veld}"]'), veld)
        self.assertTrue(p.zichtbaar(f'{server} [data-vraag="encryptie_at_rest"]'))
        self.assertEqual([{k: s[k] for k in ("cloud_provider", "verwerkersovereenkomst_aanwezig", "encryptie_at_rest",
                                              "encryptie_in_transit")} for s in p.contract()["dataopslag"]],
                         [{"cloud_provider": NIET_GEVRAAGD, "verwerkersovereenkomst_aanwezig": NIET_GEVRAAGD,
                           "encryptie_at_rest": NIET_GEVRAAGD, "encryptie_in_transit": NIET_GEVRAAGD},
                          {"cloud_provider": NIET_GEVRAAGD, "verwerkersovereenkomst_aanwezig": NIET_GEVRAAGD,
                           "encryptie_at_rest": None, "encryptie_in_transit": None}])
        # A named processor asks for its agreement while the name is typed.
        overeenkomst = f'{server} [data-vraag="verwerkersovereenkomst_aanwezig"]'
        p.typ(f'{server} [data-veld="verwerker_naam"]', "Hosting B.V.")
        self.assertTrue(p.zichtbaar(overeenkomst))
        self.assertTrue(p.sessie.voer_uit(
            "return document.activeElement === document.querySelector('#dataopslag_1 [data-veld=\"verwerker_naam\"]');"))
        self.assertIsNone(p.contract()["dataopslag"][1]["verwerkersovereenkomst_aanwezig"])
        p.vervang(f'{server} [data-veld="verwerker_naam"]', "")
        self.assertFalse(p.zichtbaar(overeenkomst))
        p.schermafdruk("stap3_niet_van_toepassing")
        p.verder()
        p.wacht_op_scherm("scherm3")
        p.vul_toegang()
        p.verder()
        p.wacht_op_scherm("scherm4")
        # Portability needs consent or a contract and automated processing;
        # objection a public task or legitimate interest; a supplier's
        # assessment a processor.
        self.assertFalse(p.zichtbaar('[data-vraag="overdraagbaarheidsprocedure_aanwezig"]'))
        self.assertTrue(p.zichtbaar('[data-vraag="bezwaarprocedure_aanwezig"]'))
        self.assertFalse(p.zichtbaar('[data-vraag="leverancier_beveiligingsbeoordeling"]'))
        self.assertEqual(self.verstuurd(p, "overdraagbaarheidsprocedure_aanwezig", "bezwaarprocedure_aanwezig",
                                        "leverancier_beveiligingsbeoordeling"), [NIET_GEVRAAGD, False, NIET_GEVRAAGD])
        p.schermafdruk("stap5_niet_van_toepassing")

        # The server becomes a SaaS system on consent: portability, the
        # agreement and the supplier's assessment apply; objection does not.
        for _ in range(2):
            p.terug()
        p.wacht_op_scherm("scherm2")
        p.kies(f'{server} [data-veld="opslagtype"]', "saas")
        p.kies(f'{server} [data-veld="verwerkingsgrondslag"]', "toestemming")
        self.assertTrue(p.zichtbaar(overeenkomst))
        for _ in range(2):
            p.verder()
        p.wacht_op_scherm("scherm4")
        self.assertTrue(p.zichtbaar('[data-vraag="overdraagbaarheidsprocedure_aanwezig"]'))
        self.assertFalse(p.zichtbaar('[data-vraag="bezwaarprocedure_aanwezig"]'))
        self.assertTrue(p.zichtbaar('[data-vraag="leverancier_beveiligingsbeoordeling"]'))

        # Only paper: sign-in with MFA cannot apply, and step 4 asks the rest.
        for _ in range(2):
            p.terug()
        p.wacht_op_scherm("scherm2")
        p.kies(f'{server} [data-veld="opslagtype"]', "papier")
        p.verder()
        p.wacht_op_scherm("scherm3")
        self.assertFalse(p.zichtbaar('[data-vraag="mfa_verplicht"]'))
        self.assertEqual(p.contract()["toegangsrechten"]["mfa_verplicht"], NIET_GEVRAAGD)
        p.verder()
        p.wacht_op_scherm("scherm4")
        self.assertFalse(p.zichtbaar('[data-vraag="overdraagbaarheidsprocedure_aanwezig"]'))

    def test_the_register_date_is_checked_on_step_5_and_sent_as_the_day_at_midnight_utc(self):
        p = self.pagina()
        p.naar_stap7(map_=RAPPORTMAP)
        p.terug()
        p.wacht_op_scherm("scherm4")
        datum = "#verwerkingsregister_laatst_bijgewerkt"
        self.assertFalse(p.zichtbaar(datum))
        p.ja_nee("verwerkingsregister_aanwezig", True)
        vorm = "Verwerkingsregister laatst bijgewerkt: vul een bestaande datum in als JJJJ-MM-DD, bijvoorbeeld 2025-01-15."
        toekomst = "Verwerkingsregister laatst bijgewerkt: die datum ligt in de toekomst."
        morgen = (datetime.date.today() + datetime.timedelta(days=1)).isoformat()
        for tekst, melding in (("15-01-2025", vorm), ("2025-02-30", vorm), ("2025-1-5", vorm), ("gisteren", vorm),
                               (morgen, toekomst)):
            with self.subTest(tekst=tekst):
                p.vervang(datum, tekst)
                p.verder()
                self.assertEqual(p.melding(), (melding, "callout amber"))
                self.assertEqual(p.scherm(), "scherm4")
        p.schermafdruk("stap5_datum_melding")
        p.vervang(datum, "2024-02-29")
        self.assertEqual(p.contract()["organisatorisch"]["verwerkingsregister_laatst_bijgewerkt"],
                         "2024-02-29T00:00:00Z")
        # A register without a date is a question left open; no register, no date asked.
        p.vervang(datum, "")
        self.assertIsNone(p.contract()["organisatorisch"]["verwerkingsregister_laatst_bijgewerkt"])
        p.typ(datum, "2019-05-01")
        p.ja_nee("verwerkingsregister_aanwezig", False)
        self.assertEqual(p.contract()["organisatorisch"]["verwerkingsregister_laatst_bijgewerkt"], NIET_GEVRAAGD)
        p.ja_nee("verwerkingsregister_aanwezig", True)
        self.assertEqual(p.eigenschap(datum, "value"), "2019-05-01")
        p.verder()
        p.wacht_op_scherm("scherm6")

        # The shipped rules read the date the page sends: a register updated
        # in 2019 fails the rule that one updated last month passes.
        oud = p.scan_direct(p.contract())
        p.terug()
        p.wacht_op_scherm("scherm4")
        p.vervang(datum, maanden_geleden(1))
        p.verder()
        p.wacht_op_scherm("scherm6")
        recent = p.scan_direct(p.contract())
        self.assertEqual(oud["hoog"], recent["hoog"] + 1)
        self.assertLess(oud["compliance_percentage"], recent["compliance_percentage"])


if __name__ == "__main__":
    unittest.main()
