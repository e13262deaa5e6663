"""What a screen reader really gets of the wizard: the AT-SPI tree of the real
window (Toegankelijkheidsboom) and what Orca says while a user goes through
it (Voorlezen). Each group runs its program, and Orca, in a D-Bus session of
its own (schermlezer.EigenSessie).

The names and help lines that the tree must show are read from the page
itself (its labels, help lines, headings and rows, through WebDriver), not
copied here."""

import os
import tempfile
import unittest

import schermlezer
import webdriver
import wizard_tests

WACHT = webdriver.WACHTTIJD
SCAN_WACHT = wizard_tests.SCAN_WACHT

# Elements without an id get one (test_<n>), by which the tree shows them.
TEST_ID = """
function testId(el) {
  if (!el.id) el.id = 'test_' + (window.testIds = (window.testIds || 0) + 1);
  return el.id;
}
"""

# For each control of a field or question on the shown screen: its id, the
# text of its label without the required mark, its help line and whether it
# is marked required. Hidden fields are left out.
VELDEN_VAN_SCHERM = TEST_ID + """
const scherm = document.querySelector('.scherm.actief');
const uit = [];
for (const veld of scherm.querySelectorAll('.veld, .vraag')) {
  if (veld.getClientRects().length === 0) continue;
  const control = veld.querySelector('input, select, .janee, .chips');
  const label = veld.querySelector('.label');
  if (!control || !label) continue;
  testId(control);
  const zonderMerk = label.cloneNode(true);
  const merk = zonderMerk.querySelector('.verplicht');
  if (merk) merk.remove();
  const hulp = veld.querySelector('.hulp');
  uit.push({id: control.id, naam: zonderMerk.textContent.trim(), hulp: hulp ? hulp.textContent.trim() : '',
            verplicht: merk !== null, groep: control.tagName === 'DIV'});
}
return uit;
"""

# (label, value) of each row of label and value under `arguments[0]`, as
# the page shows them.
RIJEN = """
return Array.from(document.querySelectorAll(arguments[0] + ' .ov-rij'), r => {
  const waarde = r.querySelector('.ov-waarde').cloneNode(true);
  for (const a of waarde.querySelectorAll('a')) a.remove();
  return [r.querySelector('.ov-label').textContent.trim(), waarde.textContent.trim()];
});
"""

# Each button or link that acts on something shown beside it, with the text
# of what it acts on: a box's heading, or in the overview the row's label
# (the organisation's row: the section's title).
ACTIES = TEST_ID + """
return Array.from(document.querySelectorAll(arguments[0]), a => {
  const box = a.closest('.lijst-item');
  let onderwerp;
  if (box) onderwerp = box.querySelector('.item-kop h3').textContent;
  else if (a.closest('#ov_org')) onderwerp = a.closest('#ov_org').querySelector('.acc-kop').textContent.replace('\u25be', '');
  else onderwerp = a.closest('.ov-rij').querySelector('.ov-label').textContent;
  return [testId(a), a.textContent.trim(), onderwerp.trim()];
});
"""


def woorden(tekst):
    return " ".join(tekst.replace(":", " ").split())


class Toegankelijkheidsboom(schermlezer.Groep):
    """The tree along the whole road of an extended scan: every field named
    by its label with its help line as description, the rows of the overview
    and the result as rows of label and value, buttons and links that say
    what they act on, the shown step and every message taking the focus,
    and a field that failed its check marked invalid with the message."""

    def velden(self, p):
        """Checks every field of the shown screen; returns how many."""
        velden = p.sessie.voer_uit(VELDEN_VAN_SCHERM)
        pa = self.boom.pyatspi
        knopen = self.boom.met_ids([v["id"] for v in velden])
        for v in velden:
            k = knopen[v["id"]]
            with self.subTest(veld=v["naam"]):
                self.assertEqual((k.naam, k.beschrijving), (v["naam"], v["hulp"]), k)
                if not v["groep"]:
                    self.assertEqual(k.heeft(pa.STATE_REQUIRED), v["verplicht"], k)
        return len(velden)

    def focus_op(self, rol, naam):
        """Waits until the focus is on an object of role `rol` named `naam`."""
        def klopt():
            k = self.boom.focus()
            return k if k is not None and (k.rol, k.naam) == (rol, naam) else None
        try:
            return schermlezer.wacht(klopt, f"de focus staat op {naam!r}")
        except TimeoutError as fout:
            raise AssertionError(f"{fout}; de focus staat op {self.boom.focus()}") from None

    def stap_getoond(self, p, scherm):
        p.wacht_op_scherm(scherm)
        self.focus_op(self.boom.pyatspi.ROLE_LANDMARK, p.tekst(f"#{scherm} h2"))

    def melding_getoond(self, p, begin):
        """The message line takes the focus, as an alert named by its text."""
        tekst, _ = p.wacht_op_melding(begin)
        self.focus_op(self.boom.pyatspi.ROLE_NOTIFICATION, tekst)
        return tekst

    def ongeldig(self):
        """The ids of the controls marked invalid, each with the text of the
        message it points at."""
        pa = self.boom.pyatspi
        return {k.id: [d.naam or d.eigen_tekst for d in k.doelen(pa.RELATION_ERROR_MESSAGE)]
                for k in self.boom.knopen() if k.heeft(pa.STATE_INVALID_ENTRY)}

    def acties(self, p, css, aantal):
        """The buttons or links `css` are named by their text and what they act on."""
        acties = p.sessie.voer_uit(ACTIES, css)
        self.assertEqual(len(acties), aantal)
        knopen = self.boom.met_ids([a[0] for a in acties])
        for id_, tekst, onderwerp in acties:
            self.assertEqual(woorden(knopen[id_].naam), woorden(tekst + " " + onderwerp))

    def paren(self, p, css):
        """The rows under `css` are rows of label and value in the tree, as the page shows them."""
        rijen = [tuple(r) for r in p.sessie.voer_uit(RIJEN, css)]
        self.assertGreater(len(rijen), 0)
        try:
            schermlezer.wacht(lambda: all(r in self.boom.paren(self.boom.knopen()) for r in rijen),
                              f"de rijen van {css} staan in de boom")
        except TimeoutError:
            self.assertEqual([r for r in rijen if r not in self.boom.paren(self.boom.knopen())], [],
                             f"rijen van {css} die de boom niet als label en waarde toont")
        return rijen

    def test_fields_rows_actions_steps_and_messages_along_the_extended_scan(self):
        pa = self.boom.pyatspi
        with tempfile.TemporaryDirectory() as map_:
            p = self.pagina()
            p.kies_modus("triveld_met_documentcontrole")
            p.verder()
            self.stap_getoond(p, "scherm1")
            self.assertGreaterEqual(self.velden(p), 5)

            # A message takes the focus each time it is set, the same text
            # again included; the field it is about is invalid and points at it.
            p.verder()
            tekst = self.melding_getoond(p, "Vul ")
            self.assertEqual(self.ongeldig(), {"organisatie_naam": [tekst]})
            p.klik("#organisatie_naam")
            p.verder()
            self.assertEqual(self.melding_getoond(p, "Vul "), tekst)
            p.typ("#organisatie_naam", "Bakkerij Korenaar B.V.")
            p.verder()
            tekst = self.melding_getoond(p, "Het KvK")
            self.assertEqual(self.ongeldig(), {"kvk_nummer": [tekst]})
            p.typ("#kvk_nummer", "12345678")
            p.kies("#sbi_code", "10")
            p.kies("#aantal_medewerkers", "1_10")
            p.verder()
            tekst = self.melding_getoond(p, "Geef ")
            eer = p.sessie.voer_uit("return document.querySelector('.janee[data-veld=\"verwerkingen_buiten_eer\"]').id")
            self.assertEqual(self.ongeldig(), {eer: [tekst]})
            p.ja_nee("verwerkingen_buiten_eer", False)
            p.verder()
            self.stap_getoond(p, "scherm2")
            self.assertEqual(self.ongeldig(), {})

            # Step 3: the fields of a storage box; "Verwijderen" names its box.
            p.klik("#knop_systeem_toevoegen")
            p.vul_systeem(0, "Kassasysteem", opslagtype="eu_cloud")
            p.kies('#dataopslag_0 [data-veld="verwerkingsgrondslag"]', "toestemming")
            self.assertGreaterEqual(self.velden(p), 20)
            p.typ_naam(1, "CRM")
            self.acties(p, "#dataopslag_items .knop-verwijder", 2)
            p.klik("#dataopslag_1 .knop-verwijder")
            p.verder()
            self.stap_getoond(p, "scherm3")

            # Step 4: every question named by its label, its help line as
            # description; of unanswered questions the first is invalid.
            self.assertEqual(self.velden(p), 5)
            p.verder()
            tekst = self.melding_getoond(p, "Beantwoord ")
            eerste = p.sessie.voer_uit("return document.querySelector('#scherm3 .janee').id")
            self.assertEqual(self.ongeldig(), {eerste: [tekst]})
            p.vul_toegang()
            p.verder()
            self.stap_getoond(p, "scherm4")

            # Step 5, with its dependent questions shown.
            p.ja_nee("verwerkingsregister_aanwezig", True)
            p.ja_nee("inzageprocedure_aanwezig", True)
            p.ja_nee("geautomatiseerde_besluitvorming_van_toepassing", True)
            self.assertGreaterEqual(self.velden(p), 15)
            p.verder()
            self.stap_getoond(p, "scherm5")

            # Step 6: a document box.
            p.klik("#knop_document_toevoegen")
            p.klik("#knop_document_toevoegen")
            self.assertEqual(self.velden(p), 6)
            self.acties(p, "#documenten_items .knop-verwijder", 2)
            p.klik("#document_1 .knop-verwijder")
            p.klik("#document_0 .knop-verwijder")
            p.verder()
            self.stap_getoond(p, "scherm6")

            # Step 7: the overview's rows and its change links.
            self.paren(p, "#overzicht_inhoud")
            self.acties(p, "#overzicht_inhoud .wijzig", 2)
            p.verder()
            tekst = self.melding_getoond(p, "Kies ")
            self.assertEqual(self.ongeldig(), {"rapport_opslag_locatie": [tekst]})
            self.assertEqual(self.velden(p), 1)
            p.typ("#rapport_opslag_locatie", map_)

            # The result: its rows; the screen takes the focus, described by
            # the compliance and the score class.
            p.verder()
            p.wacht_op_scherm("schermResultaat", SCAN_WACHT)
            scherm = self.focus_op(pa.ROLE_LANDMARK, p.tekst("#schermResultaat h2"))
            rijen = dict(self.paren(p, "#resultaat_inhoud"))
            self.assertEqual(len(rijen), 5)
            for label in ("Compliance", "Beoordeling"):
                self.assertIn(f"{label} {rijen[label]}", scherm.beschrijving)

            # The report's outcome.
            p.klik("#knop_rapport")
            self.melding_getoond(p, "Rapport opgeslagen: ")


class Voorlezen(schermlezer.Groep):
    """What Orca says: the new step after "Verder", every message each time
    it is set, a field by its name alone, the result and the report.

    The test goes on as a user who listens: after each step and each choice
    it waits until Orca has said it. Orca handles the page's events one by
    one; a test that runs ahead leaves it with a focus on an object that is
    gone by the time it gets there (the option of a select, say), and Orca
    43 then says nothing of the next focus: its speech generator fails on
    the dead object."""

    def kies(self, p, orca, veld, tekst, binnen=""):
        """A click on the label of the select `veld` (in `binnen`) gives it
        the focus; typing `tekst` chooses the option that begins with it,
        which Orca says."""
        css = f"{binnen} {veld}".strip()
        merk = orca.merk()
        p.klik(f"{binnen} .veld:has({veld}) .label".strip())
        p.sessie.toetsen(*tekst)
        orca.wacht_op(merk, p.sessie.voer_uit(
            "return document.querySelector(arguments[0]).selectedOptions[0].textContent;", css))

    def verder(self, p, orca, scherm):
        """"Verder" shows `scherm`, and Orca says its heading."""
        merk = orca.merk()
        p.verder()
        p.wacht_op_scherm(scherm)
        orca.wacht_op(merk, p.tekst(f"#{scherm} h2"))

    def test_orca_speaks_the_step_each_message_the_result_and_the_report(self):
        with tempfile.TemporaryDirectory() as map_:
            p = self.pagina()
            orca = self.start_orca()
            p.kies_modus("triveld")
            self.verder(p, orca, "scherm1")

            # The same message twice, then another one in its place.
            for _ in range(2):
                merk = orca.merk()
                p.verder()
                orca.wacht_op(merk, p.wacht_op_melding("Vul ")[0])
            # A field: its label without the mark, the placeholder once, then its help line.
            naam, hulp = p.sessie.voer_uit(
                "const veld = document.querySelector('label[for=\"organisatie_naam\"]');"
                "const l = veld.querySelector('.label').cloneNode(true); l.querySelector('.verplicht').remove();"
                "return [l.textContent.trim(), veld.querySelector('.hulp').textContent.trim()];")
            merk = orca.merk()
            p.klik("#organisatie_naam")
            orca.wacht_op(merk, hulp)
            veld = next(z for z in orca.sinds(merk) if naam in z)
            self.assertEqual(veld.count(p.eigenschap("#organisatie_naam", "placeholder")), 1, veld)
            self.assertNotIn(naam + "*", veld)
            self.assertNotIn(hulp, veld)
            p.typ("#organisatie_naam", "Bakkerij Korenaar B.V.")
            merk = orca.merk()
            p.verder()
            orca.wacht_op(merk, p.wacht_op_melding("Het KvK")[0])

            # Every step is announced; the scan's result and the report too.
            p.typ("#kvk_nummer", "12345678")
            self.kies(p, orca, "#sbi_code", "10")
            self.kies(p, orca, "#aantal_medewerkers", "1")
            p.ja_nee("verwerkingen_buiten_eer", False)
            self.verder(p, orca, "scherm2")
            p.typ_naam(0, "Kassasysteem")
            self.kies(p, orca, '[data-veld="locatie_land"]', "N", "#dataopslag_0")
            self.kies(p, orca, '[data-veld="opslagtype"]', "E", "#dataopslag_0")
            self.verder(p, orca, "scherm3")
            for veld in ("rbac_geimplementeerd", "least_privilege_toegepast", "mfa_verplicht", "toegangslog_aanwezig"):
                p.ja_nee(veld, True)
            self.kies(p, orca, "#periodieke_toegangsreview", "M")
            self.verder(p, orca, "scherm4")
            self.verder(p, orca, "scherm6")
            merk = orca.merk()
            p.typ("#rapport_opslag_locatie", map_)
            orca.wacht_op(merk, p.sessie.voer_uit(
                "return document.querySelector('label[for=\"rapport_opslag_locatie\"]').firstChild.textContent;"))
            merk = orca.merk()
            p.verder()
            p.wacht_op_scherm("schermResultaat", SCAN_WACHT)
            resultaat = p.resultaat()
            for waarde in (resultaat["Compliance"], resultaat["Beoordeling"]):
                orca.wacht_op(merk, waarde)

            merk = orca.merk()
            p.klik("#knop_rapport")
            orca.wacht_op(merk, p.wacht_op_melding("Rapport opgeslagen: ")[0])


if __name__ == "__main__":
    unittest.main()
