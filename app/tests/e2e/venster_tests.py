"""End-to-end tests of what the window does around the page: the folder
picker's answers. Mouse and keys come from xdotool on the virtual display,
as from a user."""

import os
import re
import subprocess
import tempfile
import time

import e2e_tests
import webdriver
import wizard_tests

WACHT = webdriver.WACHTTIJD
TITEL = e2e_tests.TITEL
DIALOOG = "Kies opslaglocatie voor het rapport"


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
        """The mapped windows, without 1 x 1 helper windows."""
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
        with tempfile.TemporaryDirectory() as map_:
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


if __name__ == "__main__":
    import unittest
    unittest.main()
