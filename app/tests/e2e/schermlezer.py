"""What a screen reader gets of the real window: the AT-SPI accessibility
tree that WebKitGTK builds from the page (read with pyatspi), and what Orca
says of it (read from its debug log).

Everything runs in a session of the test's own: a D-Bus session bus started
by dbus-run-session, with its own XDG_RUNTIME_DIR, home and configuration
folders, so that at-spi2-core's bus launcher starts an accessibility bus for
this test alone. The program, its WebDriver, the tree reader and Orca all use
that bus and the test's own display; nothing of the user's desktop session
(its bus, its screen reader) is reached. pyatspi and Orca need the system's
Python (python3-gi), so this module runs under /usr/bin/python3."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import warnings

import webdriver
import wizard_tests

WACHT = webdriver.WACHTTIJD
ORCA_OPSTART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "orca_opstart.py")
# Variables that would take the test out of its own session or switch
# accessibility off.
WEG_UIT_OMGEVING = ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE", "GTK_A11Y", "DISPLAY",
                    "WAYLAND_DISPLAY")


class EigenSessie:
    """A D-Bus session bus of the test's own. dbus-run-session runs a child
    that writes the bus address and then waits for its standard input to
    close: closing it (or the end of the test process) ends the bus, and with
    it the accessibility bus that was started for it."""

    def __init__(self):
        self.map = tempfile.mkdtemp(prefix="zyl-schermlezer-")
        runtime = os.path.join(self.map, "run")
        os.mkdir(runtime, 0o700)
        thuis = os.path.join(self.map, "thuis")
        self.omgeving = {k: v for k, v in os.environ.items() if k not in WEG_UIT_OMGEVING}
        self.omgeving.update(
            XDG_RUNTIME_DIR=runtime, HOME=thuis,
            XDG_CONFIG_HOME=os.path.join(thuis, ".config"), XDG_DATA_HOME=os.path.join(thuis, ".local", "share"),
            XDG_CACHE_HOME=os.path.join(thuis, ".cache"),
            # Settings stay in memory: no dconf service, nothing written.
            GSETTINGS_BACKEND="memory")
        for k in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            os.makedirs(self.omgeving[k], exist_ok=True)
        self.proces = subprocess.Popen(
            ["dbus-run-session", "--", "sh", "-c", 'echo "$DBUS_SESSION_BUS_ADDRESS"; exec cat >/dev/null'],
            env=self.omgeving, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            adres = self.proces.stdout.readline().decode().strip()
            if not adres:
                raise RuntimeError("dbus-run-session gaf geen busadres")
        except BaseException:
            self.stop()
            raise
        self.omgeving["DBUS_SESSION_BUS_ADDRESS"] = adres

    def stop(self):
        if self.proces.stdin and not self.proces.stdin.closed:
            self.proces.stdin.close()
        try:
            self.proces.wait(WACHT)
        except subprocess.TimeoutExpired:
            webdriver.stop_proces(self.proces)
        self.proces.stdout.close()
        shutil.rmtree(self.map, ignore_errors=True)


class Knoop:
    """One object of the accessibility tree, read once."""

    def __init__(self, acc, pyatspi):
        self.acc = acc
        self.rol = acc.getRole()
        self.naam = acc.name or ""
        self.beschrijving = acc.description or ""
        try:
            self.attributen = dict(a.split(":", 1) for a in acc.getAttributes())
        except Exception:
            self.attributen = {}
        self.id = self.attributen.get("id")
        try:
            tekst = acc.queryText()
            self.tekst = tekst.getText(0, tekst.characterCount)
        except NotImplementedError:
            self.tekst = ""
        self.staten = acc.getState()
        self._pyatspi = pyatspi

    @property
    def eigen_tekst(self):
        """The text of the object itself, without the places of its children
        (U+FFFC) and surrounding white space."""
        return " ".join(self.tekst.replace("\ufffc", " ").split())

    def heeft(self, staat):
        return self.staten.contains(staat)

    def doelen(self, relatie):
        """The objects this one points at with `relatie`."""
        doelen = []
        for r in self.acc.getRelationSet():
            if r.getRelationType() == relatie:
                doelen += [Knoop(r.getTarget(i), self._pyatspi) for i in range(r.getNTargets())]
        return doelen

    def kinderen(self):
        return [Knoop(c, self._pyatspi) for c in (self.acc.getChildAtIndex(i) for i in range(self.acc.childCount))
                if c is not None]

    def __repr__(self):
        return f"<{self.acc.getRoleName()} {self.naam!r} id={self.id}>"


class Boom:
    """The accessibility tree of the program's window."""

    def __init__(self):
        # Imported once the session's variables are set: it connects to that
        # bus. Its import and its text interface warn of things deprecated in
        # the libraries below it.
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", ImportWarning)
            import pyatspi
        warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")
        self.pyatspi = pyatspi

    def document(self):
        """The page's document object, once the program's window is in the tree."""
        def gevonden():
            bureau = self.pyatspi.Registry.getDesktop(0)
            for i in range(bureau.childCount):
                app = bureau.getChildAtIndex(i)
                if app is None:
                    continue
                doc = self.pyatspi.findDescendant(app, lambda a: a and a.getRole() == self.pyatspi.ROLE_DOCUMENT_WEB)
                if doc is not None:
                    return Knoop(doc, self.pyatspi)
            return None
        return webdriver.wacht_tot(gevonden, WACHT, "het document staat in de toegankelijkheidsboom")

    def knopen(self, begin=None):
        """Every object below `begin` (the document), in tree order. The
        options of a select are not visited."""
        uit = []
        stapel = [begin or self.document()]
        while stapel:
            k = stapel.pop()
            uit.append(k)
            if k.rol not in (self.pyatspi.ROLE_COMBO_BOX, self.pyatspi.ROLE_MENU):
                stapel.extend(reversed(k.kinderen()))
        return uit

    def met_ids(self, ids):
        """{id: object} of the objects with these ids, once all of them are
        in the tree (WebKit brings it up to date shortly after the page has
        changed)."""
        def gevonden():
            bij_id = {k.id: k for k in self.knopen() if k.id in ids}
            return bij_id if len(bij_id) == len(set(ids)) else None
        return wacht(gevonden, f"{sorted(ids)} staan in de boom")

    def focus(self):
        """The object that has the focus, or None. The document counts as
        focused too while something inside it has the focus: the innermost
        one is the answer."""
        gefocust = [k for k in self.knopen() if k.heeft(self.pyatspi.STATE_FOCUSED)]
        return gefocust[-1] if gefocust else None

    def paren(self, knopen):
        """(label, value) of the rows of label and value: the terms of a
        description list with their values, and the row headers of a table
        with the cell beside each."""
        p = self.pyatspi
        paren = []
        for i, k in enumerate(knopen):
            if k.rol in (p.ROLE_DESCRIPTION_TERM, p.ROLE_ROW_HEADER):
                volgende = next((n for n in knopen[i + 1:]
                                 if n.rol in (p.ROLE_DESCRIPTION_VALUE, p.ROLE_TABLE_CELL,
                                              p.ROLE_DESCRIPTION_TERM, p.ROLE_ROW_HEADER)), None)
                if volgende is not None and volgende.rol in (p.ROLE_DESCRIPTION_VALUE, p.ROLE_TABLE_CELL):
                    paren.append((k.eigen_tekst, volgende.eigen_tekst))
        return paren


SPRAAK = re.compile(r" - SPEECH OUTPUT: '(.*)'(?: voice=\S+)?\{.*\}$")


class Orca:
    """Orca for the test's session and display; what it says is read from its
    debug log."""

    def __init__(self, map_, omgeving):
        self.log = os.path.join(map_, "orca-debug.log")
        instellingen = os.path.join(map_, "orca")
        os.makedirs(instellingen, exist_ok=True)
        # English, so that its own words (roles, states) are the same on every machine.
        omgeving = dict(omgeving, LANGUAGE="en", LC_ALL="C.UTF-8", LANG="C.UTF-8")
        self.uitvoer = open(os.path.join(map_, "orca-uitvoer.log"), "wb")
        self.proces = subprocess.Popen([sys.executable, ORCA_OPSTART, instellingen, self.log], env=omgeving,
                                       stdout=self.uitvoer, stderr=subprocess.STDOUT)
        try:
            webdriver.wacht_tot(self._luistert, 60, "Orca luistert naar de toegankelijkheidsbus")
        except BaseException:
            self.stop()
            raise

    def _regels(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()

    def _luistert(self):
        if self.proces.poll() is not None:
            raise RuntimeError(f"Orca stopte met code {self.proces.returncode}")
        return any("ORCA: Starting ATSPI registry." in r for r in self._regels())

    def gezegd(self):
        """Everything Orca said so far, one entry per utterance."""
        return [m.group(1) for m in map(SPRAAK.search, self._regels()) if m]

    def merk(self):
        """A mark: what is said after it is read with `sinds`."""
        return len(self.gezegd())

    def sinds(self, merk):
        return self.gezegd()[merk:]

    def wacht_op(self, merk, tekst, seconden=20):
        """Waits until Orca has said `tekst` (within one utterance) after
        `merk`; returns what it said since the mark."""
        try:
            return webdriver.wacht_tot(lambda: [z for z in self.sinds(merk) if tekst in z] and self.sinds(merk),
                                       seconden, f"Orca zegt {tekst!r}")
        except TimeoutError as fout:
            raise AssertionError(f"{fout}; gezegd: {self.sinds(merk)}") from None

    def stop(self, bewaar_in=None):
        """Ends Orca; its debug log is kept in the folder `bewaar_in`, if given."""
        # Killed, not asked: on its way out Orca waits for a speech server
        # and a display that may be gone. Only this process is ended.
        if self.proces.poll() is None:
            self.proces.kill()
            self.proces.wait(WACHT)
        self.uitvoer.close()
        if bewaar_in and os.path.exists(self.log):
            os.makedirs(bewaar_in, exist_ok=True)
            shutil.copy(self.log, bewaar_in)


class Groep(wizard_tests.Groep):
    """A group whose program runs in a session of its own (EigenSessie), on
    the group's display with the window focused, as a user's window is."""

    @classmethod
    def setUpClass(cls):
        cls.sessie_bus = EigenSessie()
        cls.oude_omgeving = dict(os.environ)
        os.environ.clear()
        os.environ.update(cls.sessie_bus.omgeving)
        try:
            cls.boom = Boom()
            super().setUpClass()
        except BaseException:
            cls._herstel()
            raise
        os.environ["DISPLAY"] = cls.omgeving.scherm.display

    @classmethod
    def _herstel(cls):
        os.environ.clear()
        os.environ.update(cls.oude_omgeving)
        cls.sessie_bus.stop()

    @classmethod
    def tearDownClass(cls):
        try:
            super().tearDownClass()
        finally:
            cls._herstel()

    def pagina(self, programma=None):
        p = super().pagina(programma)
        vensters = webdriver.wacht_tot(
            lambda: [v for v in self.omgeving.scherm.vensters() if v[1] == wizard_tests.e2e_tests.TITEL],
            WACHT, "het venster is zichtbaar")
        subprocess.run(["xdotool", "windowfocus", "--sync", vensters[0][0]], env=os.environ, check=True,
                       timeout=WACHT)
        self.boom.document()
        return p

    def start_orca(self):
        """Orca for this test; its debug log is kept beside the group's
        screenshots (in the build folder)."""
        orca = Orca(self.sessie_bus.map, os.environ)
        self.addCleanup(orca.stop, os.path.join(wizard_tests.SCHERMAFDRUKKEN, type(self).__name__))
        return orca


def wacht(voorwaarde, omschrijving, seconden=WACHT):
    """Waits for the tree to show what a check wants: WebKit brings it up to
    date shortly after the page has changed."""
    return webdriver.wacht_tot(voorwaarde, seconden, omschrijving)
