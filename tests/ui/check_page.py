#!/usr/bin/env python3
"""Static checks of the embedded page ui/index.html, run without a browser.

Catches what breaks the page before anyone opens it: markup that does not
nest, ids the script looks up that the page never has, inline handlers (the
script attaches every handler), buttons that nothing handles, controls with
a role that Tab cannot reach, text colours below 4.5:1 on their background,
user text that could be read as markup, a branch list with a missing or
misplaced division, and script syntax errors (when node is installed).

Usage: check_page.py PATH/TO/index.html
"""

import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
        "meta", "source", "track", "wbr"}

# Ids that the rest of the application (and its end-to-end tests) rely on.
VASTE_IDS = [
    "stapIndicator", *[f"dot{i}" for i in range(7)], "melding",
    *[f"scherm{i}" for i in range(7)], "schermVoortgang", "schermResultaat",
    "navigatie", "knop_terug", "knop_verder",
    "kaart_triveld", "kaart_triveld_met_documentcontrole",
    "organisatie_naam", "kvk_nummer", "sbi_code", "sbi_handmatig_wrap",
    "sbi_code_handmatig_omschrijving", "aantal_medewerkers",
    "dataopslag_items", "documenten_items", "overzicht_inhoud", "rapport_opslag_locatie",
    "rapport_bestandsnaam", "scan_spinner", "voortgang_tekst",
    "voortgang_balk", "voortgang_teller", "resultaat_inhoud",
]

# Ids the script creates while it runs; the questions of steps 4 and 5 are
# built from tables.
GEBOUWDE_IDS = ["periodieke_toegangsreview",
                "acc_beleid", "acc_rechten", "acc_geautomatiseerd", "rechten_velden",
                "verwerkingsregister_datum_wrap", "verwerkingsregister_laatst_bijgewerkt",
                "dpia_uitgevoerd_indien_nodig", "geautomatiseerd_detail_wrap",
                "kennisgeving_wrap", "ov_org", "ov_data",
                *[f"doc_wrap_{r}" for r in ("verwijder", "inzage", "rectificatie",
                                            "beperking", "overdraagbaarheid", "bezwaar")]]

FUNCTIES = [
    "toonStap", "navigeer", "valideerStap", "toonMelding", "verbergMelding",
    "setBool", "toonGeldendeVragen", "toggleAccordeon", "kiesScanModus",
    "voegDataopslagToe", "verwijderDataopslagItem", "renderDataopslagItems",
    "updateDataopslag", "updateDataopslagNaam", "updateDataopslagBool", "toggleCategorie",
    "bouwRechtenVelden", "voegDocumentToe",
    "verwijderDocumentItem", "renderDocumentItems", "updateDocument",
    "bouwOverzicht", "kiesRapportMap", "updateRapportBestandsnaam",
    "bouwInvoercontract", "startScan", "stopScan", "toonResultaat",
    "toonAfgebroken", "genereerRapport",
]

# The branch list: section letter and its two-digit division codes.
SBI_SECTIES = {
    "A": ["01", "02", "03"],
    "B": ["05", "06", "07", "08", "09"],
    "C": [f"{c:02d}" for c in range(10, 34)],
    "D": ["35"],
    "E": ["36", "37", "38", "39"],
    "F": ["41", "42", "43"],
    "G": ["46", "47"],
    "H": ["49", "50", "51", "52", "53"],
    "I": ["55", "56"],
    "J": ["58", "59", "60"],
    "K": ["61", "62", "63"],
    "L": ["64", "65", "66"],
    "M": ["68"],
    "N": [f"{c}" for c in range(69, 76)],
    "O": [f"{c}" for c in range(77, 83)],
    "P": ["84"],
    "Q": ["85"],
    "R": ["86", "87", "88"],
    "S": ["90", "91", "92", "93"],
    "T": ["94", "95", "96"],
    "U": ["97", "98"],
    "V": ["99"],
}

# Text colours on the background they are drawn on; each pair must reach the
# contrast ratio of 4.5:1 that normal-size text needs. A name starting with
# "--" is a style variable, "::placeholder" the colour of the text fields'
# placeholder rule.
CONTRAST = [
    ("placeholder text in a field", "::placeholder", "--kaart"),
    ("labels and help lines", "--tekst-dim", "--kaart"),
    ("category chips", "--tekst-dim", "--nacht"),
    ("text", "--tekst", "--kaart"),
]
MIN_CONTRAST = 4.5

# Roles that make an element a control; a non-native one needs a tabindex.
ROLLEN = {"button", "radio", "checkbox", "link", "tab", "switch"}

# Ways of turning text into markup; user text must never go through them.
MARKUP_SINKS = ["innerHTML", "outerHTML", "insertAdjacentHTML", "document.write",
                "eval(", "new Function", "setAttribute('on", 'setAttribute("on']


class Pagina(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.fouten = []
        self.stapel = []
        self.ids = []
        self.handlers = []          # (attribute, code)
        self.knoppen = []           # id of each <button> (None: no id)
        self.rollen = []            # (id, role, tabindex) of elements with a control role
        self.stijl = ""
        self.scripts = []
        self.externe = []
        self.html_lang = None
        self.titel = ""
        self.sbi = None             # list of ("option", value, text) / ("groep", label, [...])
        self._in_script = False
        self._in_style = False
        self._in_title = False
        self._in_sbi = False
        self._groep = None
        self._optie = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag not in VOID:
            self.stapel.append((tag, self.getpos()))
        if "id" in a:
            self.ids.append(a["id"])
        for naam, waarde in attrs:
            if naam.startswith("on"):
                self.handlers.append((naam, waarde or ""))
        if tag == "button":
            self.knoppen.append(a.get("id"))
        if a.get("role") in ROLLEN and tag != "button":
            self.rollen.append((a.get("id"), a["role"], a.get("tabindex")))
        if tag == "style":
            self._in_style = True
        if tag == "html":
            self.html_lang = a.get("lang")
        if tag in ("script", "img", "iframe") and "src" in a:
            self.externe.append(f"<{tag} src={a['src']}>")
        if tag == "link":
            self.externe.append(f"<link href={a.get('href')}>")
        if tag == "script":
            self._in_script = True
            self.scripts.append("")
        if tag == "title":
            self._in_title = True
        if tag == "select" and a.get("id") == "sbi_code":
            self._in_sbi = True
            self.sbi = []
        if self._in_sbi and tag == "optgroup":
            self._groep = (a.get("label"), [])
            self.sbi.append(("groep",) + self._groep)
        if self._in_sbi and tag == "option":
            self._optie = [a.get("value"), ""]

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.stapel or self.stapel[-1][0] != tag:
            verwacht = self.stapel[-1] if self.stapel else None
            self.fouten.append(f"line {self.getpos()[0]}: </{tag}> closes {verwacht}")
            # Recover: unwind to the matching open tag, if any.
            for i in range(len(self.stapel) - 1, -1, -1):
                if self.stapel[i][0] == tag:
                    del self.stapel[i:]
                    break
        else:
            self.stapel.pop()
        if tag == "script":
            self._in_script = False
        if tag == "title":
            self._in_title = False
        if tag == "style":
            self._in_style = False
        if tag == "select" and self._in_sbi:
            self._in_sbi = False
        if tag == "optgroup":
            self._groep = None
        if tag == "option" and self._in_sbi and self._optie is not None:
            waarde, tekst = self._optie
            if self._groep is not None:
                self._groep[1].append((waarde, tekst))
            else:
                self.sbi.append(("optie", waarde, tekst))
            self._optie = None

    def handle_data(self, data):
        if self._in_script:
            self.scripts[-1] += data
        if self._in_title:
            self.titel += data
        if self._in_style:
            self.stijl += data
        if self._optie is not None:
            self._optie[1] += data


def controleer(pad):
    bron = open(pad, encoding="utf-8").read()
    p = Pagina()
    p.feed(bron)
    p.close()
    fouten = list(p.fouten)
    for tag, (regel, _) in p.stapel:
        fouten.append(f"line {regel}: <{tag}> is never closed")

    if p.html_lang != "nl":
        fouten.append(f'<html lang> is {p.html_lang!r}, expected "nl"')
    if p.titel.strip() != "Morvane ZYL Triveld":
        fouten.append(f"title is {p.titel!r}")
    if p.externe:
        fouten.append(f"the page loads outside files: {p.externe}")
    if len(p.scripts) != 1:
        fouten.append(f"expected one inline script, found {len(p.scripts)}")
    script = "".join(p.scripts)

    dubbel = sorted({i for i in p.ids if p.ids.count(i) > 1})
    if dubbel:
        fouten.append(f"ids used more than once: {dubbel}")

    gemaakt = set(re.findall(r"\.id\s*=\s*'([^']+)'", script))
    gemaakt |= set(re.findall(r"maakAccordeon\('([^']+)'", script))
    # Entries of the question tables: the key names the kind of element, its
    # value the element's id (a "janee" key is an answer, not an id).
    gemaakt |= set(re.findall(r"\b(?:accordeon|groep|tekstveld|keuze|inhoud):\s*'([^']+)'", script))
    alle_ids = set(p.ids) | gemaakt
    # Ids built from a prefix and a number or name at run time.
    prefixen = set(re.findall(r"\.id\s*=\s*'([^']+)'\s*\+", script))
    prefixen |= set(re.findall(r"\bgroep:\s*'([^']+)'\s*\+", script))

    for i in VASTE_IDS:
        if i not in p.ids:
            fouten.append(f"missing element #{i}")
    for i in GEBOUWDE_IDS:
        if i not in alle_ids and not any(i.startswith(x) for x in prefixen):
            fouten.append(f"the script never builds #{i}")

    for i in re.findall(r"(?:\$|getElementById)\('([^']+)'\)", script):
        if i not in alle_ids:
            fouten.append(f"the script looks up #{i}, which does not exist")
    for voor in re.findall(r"(?:\$|getElementById)\('([^']+)'\s*\+", script):
        if not any(i.startswith(voor) for i in alle_ids) and voor not in prefixen:
            fouten.append(f"the script looks up ids starting with {voor!r}; none exist")

    gedefinieerd = set(re.findall(r"(?:async\s+)?function\s+([A-Za-z_$][\w$]*)\s*\(", script))
    for f in FUNCTIES:
        if f not in gedefinieerd:
            fouten.append(f"function {f} is not defined")
    for attr, code in p.handlers:
        fouten.append(f"inline handler {attr}=\"{code}\"; the script attaches handlers with addEventListener")
    gekoppeld = set(re.findall(r"\$\('([^']+)'\)\.addEventListener\('click'", script))
    for knop in p.knoppen:
        if knop is None:
            fouten.append("a <button> of the markup has no id, so the script cannot attach its handler")
        elif knop not in gekoppeld:
            fouten.append(f"button #{knop} has no click handler")
    fouten += controleer_toetsenbord(p.rollen)
    fouten += controleer_contrast(p.stijl)

    for sink in MARKUP_SINKS:
        if sink in script:
            fouten.append(f"the script uses {sink}; text must be set as text")
    if re.search(r"window\.shell\s*=", script):
        fouten.append("the page defines window.shell itself; the desktop shell provides it")

    fouten += controleer_sbi(p.sbi)
    fouten += controleer_syntax(script)
    return fouten


def controleer_toetsenbord(rollen):
    fouten = []
    for id_, rol, tabindex in rollen:
        if tabindex is None:
            fouten.append(f"#{id_} (role {rol}) has no tabindex, so Tab never reaches it")
    radios = [r for r in rollen if r[1] == "radio"]
    if radios and sum(1 for r in radios if r[2] == "0") != 1:
        fouten.append(f"the radio group needs exactly one tab stop (tabindex 0): {radios}")
    return fouten


def luminantie(kleur):
    kanalen = [int(kleur[i:i + 2], 16) / 255 for i in (1, 3, 5)]
    lineair = [c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4 for c in kanalen]
    return 0.2126 * lineair[0] + 0.7152 * lineair[1] + 0.0722 * lineair[2]


def contrast(a, b):
    licht, donker = sorted((luminantie(a), luminantie(b)), reverse=True)
    return (licht + 0.05) / (donker + 0.05)


def controleer_contrast(stijl):
    kleuren = {naam: waarde.upper() for naam, waarde in
               re.findall(r"(--[\w-]+)\s*:\s*(#[0-9A-Fa-f]{6})\s*;", stijl)}
    placeholder = re.search(r"::placeholder\s*\{[^}]*?\bcolor\s*:\s*([^;}]+)", stijl)
    if placeholder:
        waarde = placeholder.group(1).strip()
        verwijzing = re.fullmatch(r"var\((--[\w-]+)\)", waarde)
        kleuren["::placeholder"] = kleuren.get(verwijzing.group(1)) if verwijzing else waarde.upper()
    fouten = []
    for wat, voor, achter in CONTRAST:
        a, b = kleuren.get(voor), kleuren.get(achter)
        if not (a and b and re.fullmatch(r"#[0-9A-F]{6}", a) and re.fullmatch(r"#[0-9A-F]{6}", b)):
            fouten.append(f"{wat}: no #RRGGBB colour for {voor} or {achter} in the style sheet")
            continue
        verhouding = contrast(a, b)
        if verhouding < MIN_CONTRAST:
            fouten.append(f"{wat}: {a} on {b} has a contrast of {verhouding:.2f}:1, "
                          f"below {MIN_CONTRAST}:1")
    return fouten


def controleer_sbi(sbi):
    if sbi is None:
        return ["no <select id=sbi_code>"]
    fouten = []
    if not sbi or sbi[0] != ("optie", "", "Kies je branche..."):
        fouten.append(f"first branch option is {sbi[:1]}")
    if not sbi or sbi[-1] != ("optie", "overig_handmatig", "Niet in Nederland gevestigd (handmatig invoeren)"):
        fouten.append(f"last branch option is {sbi[-1:]}")
    groepen = [s for s in sbi if s[0] == "groep"]
    labels = [g[1] for g in groepen]
    verwacht = [f"Sectie {s}" for s in SBI_SECTIES]
    if labels != verwacht:
        fouten.append(f"branch sections are {labels}")
    totaal = 0
    for _, label, opties in groepen:
        letter = label.removeprefix("Sectie ")
        codes = [w for w, _ in opties]
        totaal += len(codes)
        if codes != SBI_SECTIES.get(letter):
            fouten.append(f"{label} holds {codes}, expected {SBI_SECTIES.get(letter)}")
        for waarde, tekst in opties:
            if not re.fullmatch(re.escape(waarde) + r" - \S.*\S", tekst):
                fouten.append(f"division {waarde} reads {tekst!r}")
    if totaal != 87:
        fouten.append(f"{totaal} divisions, expected 87")
    return fouten


def controleer_syntax(script):
    node = shutil.which("node")
    if node is None:
        print("note: node not found, script syntax not checked")
        return []
    with tempfile.NamedTemporaryFile("w", suffix=".js", delete=False, encoding="utf-8") as f:
        f.write(script)
    try:
        r = subprocess.run([node, "--check", f.name], capture_output=True, text=True)
    finally:
        os.unlink(f.name)
    return [] if r.returncode == 0 else ["script syntax: " + r.stderr.strip()]


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    fouten = controleer(sys.argv[1])
    for f in fouten:
        print("FAIL:", f)
    print("page check:", "ok" if not fouten else f"{len(fouten)} problem(s)")
    return 1 if fouten else 0


if __name__ == "__main__":
    sys.exit(main())
