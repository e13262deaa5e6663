"""Tests of the Debian package that scripts/package.sh builds (ZYL_PAKKET
names it; scripts/package-test.sh runs them): the checkers' verdicts, what
the package holds, and the program unpacked from it with dpkg-deb -x, started
under Xvfb by WebKitWebDriver from that folder as it would be from /usr."""

import configparser
import glob
import gzip
import os
import re
import shutil
import stat
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

import e2e_tests
import webdriver

PAKKET = os.environ.get("ZYL_PAKKET", "")
BRONMAP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
ID = "nl.morvane.zyl-triveld"
NAAM = "morvane-zyl-triveld"
PROGRAMMA = "/usr/bin/" + NAAM
BUREAUBLAD = f"/usr/share/applications/{ID}.desktop"
METAINFO = f"/usr/share/metainfo/{ID}.metainfo.xml"
BENCHMARK_LOG = "/var/log/morvane-zyl-triveld/benchmark_testdata/benchmark_log.jsonl"
# The icons in the hicolor theme, with their sizes in pixels.
ICONEN = {f"/usr/share/icons/hicolor/{map_}/apps/{ID}.png": maat
          for map_, maat in [("32x32", 32), ("128x128", 128), ("128x128@2", 256)]}

WORTEL = None  # the folder the package is unpacked into


def setUpModule():
    global WORTEL
    if not os.path.isfile(PAKKET):
        raise unittest.SkipTest("ZYL_PAKKET names no package (scripts/package-test.sh builds one)")
    WORTEL = tempfile.mkdtemp(prefix="zyl-pakket-")
    subprocess.run(["dpkg-deb", "-x", PAKKET, WORTEL], check=True, timeout=120)


def tearDownModule():
    if WORTEL:
        shutil.rmtree(WORTEL, ignore_errors=True)


def in_wortel(pad):
    return WORTEL + pad


def draai(*opdracht):
    return subprocess.run(opdracht, capture_output=True, text=True, timeout=300)


def bureaublad():
    ingang = configparser.ConfigParser(interpolation=None)
    ingang.optionxform = str
    ingang.read(in_wortel(BUREAUBLAD), encoding="utf-8")
    return ingang["Desktop Entry"]


def png_maat(pad):
    with open(pad, "rb") as f:
        kop = f.read(24)
    return int.from_bytes(kop[16:20], "big"), int.from_bytes(kop[20:24], "big")


class Controles(unittest.TestCase):
    def test_the_checkers_accept_the_desktop_entry_the_metadata_and_the_package(self):
        for opdracht in (["desktop-file-validate", in_wortel(BUREAUBLAD)],
                         ["appstreamcli", "validate", "--no-net", in_wortel(METAINFO)],
                         ["lintian", "--fail-on", "error,warning", PAKKET]):
            with self.subTest(opdracht=opdracht[0]):
                uitkomst = draai(*opdracht)
                uitvoer = uitkomst.stdout + uitkomst.stderr
                self.assertEqual(uitkomst.returncode, 0, uitvoer)
                self.assertEqual([r for r in uitvoer.splitlines() if re.match(r"(E|W): ", r)], [], uitvoer)

    def test_the_package_holds_the_program_its_data_and_its_desktop_files_owned_by_root(self):
        inhoud = draai("dpkg-deb", "-c", PAKKET)
        self.assertEqual(inhoud.returncode, 0, inhoud.stderr)
        bestanden = {}
        for regel in inhoud.stdout.splitlines():
            rechten, eigenaar, _grootte, _datum, _tijd, pad = regel.split(None, 5)
            self.assertEqual(eigenaar, "root/root", regel)
            pad = pad[1:].rstrip("/")  # "./usr/bin/..." -> "/usr/bin/..."
            if rechten.startswith("d"):
                self.assertEqual(rechten, "drwxr-xr-x", regel)
            else:
                bestanden[pad] = rechten
        data = "/usr/share/morvane-zyl-triveld/"
        verwacht = {PROGRAMMA: "-rwxr-xr-x"}
        verwacht.update({pad: "-rw-r--r--" for pad in [
            data + "morvane_logo_transparent.png", data + "zyl_triveld_ruleset_parameters_v1_3.json",
            data + "zyl_triveld_ruleset_v1_0_7.json", BUREAUBLAD, METAINFO, *ICONEN,
            f"/usr/share/doc/{NAAM}/copyright", f"/usr/share/doc/{NAAM}/changelog.Debian.gz",
            f"/usr/share/man/man1/{NAAM}.1.gz", f"/usr/share/lintian/overrides/{NAAM}"]})
        self.assertEqual(bestanden, verwacht)
        for pad, maat in ICONEN.items():
            self.assertEqual(png_maat(in_wortel(pad)), (maat, maat), pad)

    def test_the_desktop_entry_and_the_metadata_name_the_program_its_icon_and_this_version(self):
        ingang = bureaublad()
        self.assertEqual((ingang["Exec"], ingang["Icon"], ingang["StartupWMClass"]), (NAAM, ID, ID))
        self.assertTrue(os.access(in_wortel("/usr/bin/" + ingang["Exec"]), os.X_OK))
        self.assertEqual((ingang["Name[nl]"], ingang["Type"]), ("Morvane ZYL Triveld", "Application"))
        self.assertIn("AVG", ingang["Comment[nl]"])
        component = ET.parse(in_wortel(METAINFO)).getroot()
        versie = draai("dpkg-deb", "-f", PAKKET, "Version").stdout.strip()
        self.assertEqual(component.findtext("id"), ID)
        self.assertEqual(component.findtext("launchable[@type='desktop-id']"), os.path.basename(BUREAUBLAD))
        self.assertEqual(component.find("releases/release").get("version"), versie.partition("-")[0])
        self.assertEqual(component.findtext("project_license"), "LicenseRef-proprietary")

    def test_every_shared_library_of_the_program_comes_from_a_package_it_depends_on(self):
        afhankelijk = {d.strip().split()[0] for d in
                       draai("dpkg-deb", "-f", PAKKET, "Depends").stdout.replace("|", ",").split(",") if d.strip()}
        nodig = re.findall(r"^\s*NEEDED\s+(\S+)$", draai("objdump", "-p", in_wortel(PROGRAMMA)).stdout, re.M)
        self.assertIn("libwebkit2gtk-4.1.so.0", nodig)
        for bibliotheek in nodig:
            with self.subTest(bibliotheek=bibliotheek):
                gevonden = draai("dpkg-query", "-S", "*/" + bibliotheek).stdout
                pakketten = {r.split(":")[0] for r in gevonden.splitlines() if ": " in r}
                self.assertTrue(pakketten & afhankelijk, f"{bibliotheek} is in {pakketten}, Depends has {afhankelijk}")

    def test_the_program_appends_to_the_packaged_benchmark_log_and_carries_no_build_folder(self):
        with open(in_wortel(PROGRAMMA), "rb") as f:
            programma = f.read()
        self.assertFalse(BRONMAP.encode() in programma, f"the program names the source folder {BRONMAP}")
        # The log's path is compiled in; every mention of its folder has the
        # packaged path in front of it.
        map_ = b"/benchmark_testdata/"
        plaatsen = [m.start() for m in re.finditer(re.escape(map_), programma)]
        self.assertNotEqual(plaatsen, [])
        boven = os.path.dirname(os.path.dirname(BENCHMARK_LOG)).encode()
        self.assertEqual([programma[p - len(boven):p] for p in plaatsen], [boven] * len(plaatsen))
        with gzip.open(in_wortel(f"/usr/share/man/man1/{NAAM}.1.gz"), "rt") as f:
            self.assertIn(BENCHMARK_LOG.replace("-", "\\-"), f.read())


def venster_eigenschap(scherm, venster, *argumenten):
    return subprocess.run(["xprop", "-display", scherm.display, "-id", venster, "-notype", *argumenten],
                          capture_output=True, text=True, timeout=webdriver.WACHTTIJD).stdout


def icoonmaten(scherm, venster):
    """The sizes of the images in the window's _NET_WM_ICON, in order."""
    uit = venster_eigenschap(scherm, venster, "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON")
    if "=" not in uit:
        return []
    getallen = [int(g) for g in uit.partition("=")[2].split(",")]
    maten, i = [], 0
    while i + 2 <= len(getallen):
        breedte, hoogte = getallen[i], getallen[i + 1]
        maten.append((breedte, hoogte))
        i += 2 + breedte * hoogte
    return maten


class UitgepaktProgramma(e2e_tests.MetOmgeving):
    def start_met_gegevensmappen(self, gegevensmappen):
        """The unpacked program, started with XDG_DATA_DIRS set (where GTK
        looks for icon themes); its window's id once it is shown."""
        omhulsel = os.path.join(self.omgeving.map, f"start-{len(os.listdir(self.omgeving.map))}.sh")
        with open(omhulsel, "w") as f:
            f.write(f"#!/bin/sh\nXDG_DATA_DIRS='{gegevensmappen}' exec '{in_wortel(PROGRAMMA)}'\n")
        os.chmod(omhulsel, os.stat(omhulsel).st_mode | stat.S_IXUSR)
        sessie = self.start(omhulsel)
        vensters = webdriver.wacht_tot(
            lambda: [v for v in self.omgeving.scherm.vensters() if v[1] == e2e_tests.TITEL],
            webdriver.WACHTTIJD, "het venster is zichtbaar")
        return sessie, vensters[0][0]

    def test_the_unpacked_program_scans_in_a_window_of_the_desktop_entrys_class_with_the_themed_icon(self):
        sessie, venster = self.start_met_gegevensmappen(f"{in_wortel('/usr/share')}:/usr/local/share:/usr/share")
        # The rule set and parameters come from the installed layout.
        scan = sessie.invoke("voer_scan_uit_command", {"invoer": {"invoercontract": e2e_tests.contract()}})
        self.assertTrue(scan["ok"], scan["waarde"])
        self.assertIn(scan["waarde"]["scorer_uitvoer"]["score_klasse"], ["Groen", "Oranje", "Rood"])
        klasse = re.findall(r'"([^"]*)"', venster_eigenschap(self.omgeving.scherm, venster, "WM_CLASS"))
        self.assertEqual(klasse, [bureaublad()["StartupWMClass"]] * 2)
        # The theme's icon in each of its sizes, not only the built-in 32 x 32.
        maten = webdriver.wacht_tot(lambda: icoonmaten(self.omgeving.scherm, venster), webdriver.WACHTTIJD,
                                    "het venster heeft een icoon")
        self.assertIn((128, 128), maten)
        self.assertIn((32, 32), maten)
        sessie.sluit_venster()
        self.assertEqual(sessie.exitcode(), 0)

    def test_where_no_icon_theme_has_the_icon_the_window_has_the_built_in_one(self):
        thuis = os.path.expanduser("~/.local/share")
        if any(glob.glob(f"{basis}/icons/*/*/apps/{ID}.png") for basis in (thuis, "/usr/local/share", "/usr/share")):
            self.skipTest("this machine's icon theme has the application's icon (the package is installed)")
        _sessie, venster = self.start_met_gegevensmappen("/usr/local/share:/usr/share")
        maten = webdriver.wacht_tot(lambda: icoonmaten(self.omgeving.scherm, venster), webdriver.WACHTTIJD,
                                    "het venster heeft een icoon")
        self.assertEqual(maten, [(32, 32)])


if __name__ == "__main__":
    unittest.main()
