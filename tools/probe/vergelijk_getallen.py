#!/usr/bin/env python3
"""Compares the probes with the reference program of the JSON texts on numbers.

    tools/probe/vergelijk_getallen.py REFERENCE_BINARY [--aantal N] [--zaad S] [--jobs J] [--alle-plaatsen]

Generates numbers and writes each in several JSON forms into the places where
a reader's error text names the number found ("invalid type: floating point
`...`"): the parameters and rule-set files, the scan and report arguments, the
update manifest, and the debug form of the engine error that a scan answers
with. The untyped value written back compactly (`value`) shows the writer's
own numbers. Prints each difference, then the counts per kind and per place;
the exit status is 1 when anything differs.

The numbers: ties (a double m * 2^-k whose exact value lies halfway between
two shortest texts), each as both shortest candidates, its exact decimal
value, exponent forms and its neighbours; doubles of random bits (subnormal
and huge ones included); fixed edge values; and all of them negative too.
Each text is counted by the kind of the double that the readers make of it
(a long text is rounded by the reader's own rule):
  gelijk   a tie: both shortest texts read back as it
  half     halfway between two shortest texts of which only one reads back
  anders   no tie
The reference is built from shared/tools/json-reference (see its README).
"""

import argparse
import concurrent.futures
import json
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
from decimal import Decimal, getcontext

getcontext().prec = 800  # enough for the exact value of any double
MAP = os.path.dirname(os.path.abspath(__file__))
PROBE_MAP = os.path.join(MAP, '..', '..', 'build', 'default', 'tools', 'probe')

META = '{"ruleset_versie":"1","gekoppeld_datamodel":"d","gekoppelde_parameters":"p"}'
REGEL = ('{"rule_id":"R1","artikel":"A","titel":%s,"check":"a == true","scan_modus":"triveld",'
         '"risico_niveau":%s,"boete_categorie":"categorie1","status_bij_falen":"deels","gekoppeld_veld":"a"}')
PARAMETERS = ('{"parameters":{"verwerkingsregister_actualiteit_maanden":%s,'
              '"ruleset_actualiteit_dagen":{"waarde":1}}}')

# (name, subcommand, probe, template with %s for the number)
PLAATSEN = [
    ('parameters.waarde', 'parameters', 'zyl-probe', PARAMETERS % '{"waarde":%s}'),
    ('parameters.entry', 'parameters', 'zyl-probe', PARAMETERS % '%s'),
    ('parameters.boven', 'parameters', 'zyl-probe', '%s'),
    ('ruleset.boven', 'ruleset', 'zyl-probe', '%s'),
    ('ruleset.meta', 'ruleset', 'zyl-probe', '{"_meta":%s,"regels":[]}'),
    ('ruleset.versie', 'ruleset', 'zyl-probe',
     '{"_meta":{"ruleset_versie":%s,"gekoppeld_datamodel":"d","gekoppelde_parameters":"p"},"regels":[]}'),
    ('ruleset.regels', 'ruleset', 'zyl-probe', '{"_meta":' + META + ',"regels":%s}'),
    ('ruleset.regel', 'ruleset', 'zyl-probe', '{"_meta":' + META + ',"regels":[%s]}'),
    ('ruleset.titel', 'ruleset', 'zyl-probe', '{"_meta":' + META + ',"regels":[' + REGEL % ('%s', '"hoog"') + ']}'),
    ('ruleset.unit', 'ruleset', 'zyl-probe',
     '{"_meta":' + META + ',"regels":[' + REGEL % ('"T"', '{"hoog":%s}') + ']}'),
    ('scan-invoer', 'scan-invoer', 'zyl-probe', '%s'),
    ('rapport-invoer.boven', 'rapport-invoer', 'zyl-probe', '%s'),
    ('rapport-invoer.veld', 'rapport-invoer', 'zyl-probe',
     '{"organisatie_naam":"A","kvk_nummer":%s,"rapport_pad":"p","scan_id":"s","scan_modus":"m"}'),
    ('manifest.versie', 'manifest', 'zyl-probe-app', '{"versie":%s,"verplicht":true,"handtekening":"00"}'),
    ('manifest.verplicht', 'manifest', 'zyl-probe-app', '{"versie":"1","verplicht":%s,"handtekening":"00"}'),
]


def cijfers(d):
    t = d.normalize().as_tuple()
    return ''.join(map(str, t.digits)), t.exponent


def soort(x):
    """'gelijk', 'half' or None for a positive finite double, with its candidates."""
    kort, _ = cijfers(Decimal(repr(x)))
    exact, e = cijfers(Decimal(x))
    if len(exact) != len(kort) + 1 or exact[-1] != '5':
        return None, []
    kandidaten = [Decimal(int(exact[:-1]) + k).scaleb(e + 1) for k in (0, 1)]
    goed = [d for d in kandidaten if float(d) == x]
    return ('gelijk' if len(goed) == 2 else 'half'), kandidaten


def een_gelijke(r):
    """A double m * 2^-k whose exact digits (m * 5^k) end in the 5 of a tie."""
    while True:
        k = r.randint(1, 60)
        bits = r.randint(1, 53)
        m = r.getrandbits(bits) | 1 | (1 << (bits - 1))
        x = math.ldexp(m, -k)
        s, kandidaten = soort(x)
        if s:
            return s, x, kandidaten


def vormen(x, kandidaten):
    """JSON texts that read as x or next to it (the reader's rounding of long texts is its own)."""
    uit = {repr(x).replace('e+', 'e'), str(Decimal(x))}
    for d in kandidaten:
        uit.add(str(d))
        s, e = cijfers(d)
        uit.add('%se%d' % (s, e))
        uit.add('%s.%sE%+d' % (s[0], s[1:] or '0', e + len(s) - 1))
    return sorted(t for t in uit if 'n' not in t.lower())  # no inf/nan


def willekeurig(r):
    while True:
        x = struct.unpack('<d', r.getrandbits(64).to_bytes(8, 'little'))[0]
        if math.isfinite(x):
            return abs(x)


def getallen(aantal, zaad):
    r = random.Random(zaad)
    uit = []
    for _ in range(aantal):
        _, x, kandidaten = een_gelijke(r)
        uit += vormen(x, kandidaten)
        uit += [repr(buur).replace('e+', 'e') for buur in (math.nextafter(x, 0), math.nextafter(x, math.inf))]
        uit.append(repr(willekeurig(r)).replace('e+', 'e'))
    uit += ['12.0', '1.5', '0.0', '1e2', '1.5e3', '18446744073709551616', '1e22', '1e23', '1e300',
            '1.7976931348623157e308', '2.2250738585072014e-308', '4.9e-324', '5e-324', '2.5e-310',
            '123456789012345678901234567890', '9007199254740993', '0.1', '1e-7', '0.000001']
    return uit + ['-' + t for t in uit]


def draai(programma, *argumenten):
    p = subprocess.run([programma, *argumenten], capture_output=True)
    return p.stdout.decode('utf-8', 'replace').rstrip('\n')


def schrijf(werk, naam, inhoud):
    pad = os.path.join(werk, naam)
    with open(pad, 'w') as f:
        f.write(inhoud)
    return pad


def gelezen_getallen(ref, werk, teksten):
    """The doubles that the reference's reader makes of the texts (its rounding of long texts)."""
    uit = draai(ref, 'value', schrijf(werk, 'alle.json', '[' + ','.join(teksten) + ']'))
    return [float(t) for t in json.loads(uit[3:], parse_float=str, parse_int=str)]


def vergelijk_geval(ref, probes, werk, nummer, tekst, plaatsen):
    """Every place of `plaatsen` with the number, and for the first the debug form of a scan."""
    verschillen = []
    gedaan = []
    for naam, opdracht, probe, sjabloon in plaatsen:
        gedaan.append(naam)
        pad = schrijf(werk, '%d.json' % nummer, sjabloon % tekst)
        ons = draai(os.path.join(probes, probe), opdracht, pad)
        hun = draai(ref, opdracht, pad)
        if ons != hun:
            verschillen.append((naam, tekst, ons, hun))
        if opdracht == 'parameters' and hun.startswith('ERR '):
            # The same error as a scan answers it: the engine error's debug form.
            tekst_pad = schrijf(werk, '%d.tekst.json' % nummer, json.dumps(hun[4:]))
            verwacht = 'ERR ParametersLaadfout(' + draai(ref, 'debug', tekst_pad)[3:] + ')'
            ons = draai(os.path.join(probes, 'zyl-probe'), 'scan', os.path.join(werk, 'regelset.json'), pad,
                        os.path.join(werk, 'contract.json'), 'Triveld')
            gedaan.append('scan (debug form)')
            if ons != verwacht:
                verschillen.append(('scan (debug form)', tekst, ons, verwacht))
            os.remove(tekst_pad)
        os.remove(pad)
    return gedaan, verschillen


def main():
    a = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    a.add_argument('referentie')
    a.add_argument('--aantal', type=int, default=100, help='ties to generate (default 100)')
    a.add_argument('--zaad', type=int, default=1)
    a.add_argument('--jobs', type=int, default=3)
    a.add_argument('--alle-plaatsen', action='store_true',
                   help='every number in every place (else the parameters file and one other place in turn)')
    a.add_argument('--probes', default=PROBE_MAP)
    args = a.parse_args()
    teksten = getallen(args.aantal, args.zaad)
    tellingen = {}
    verschil = 0

    def tel(sleutel, n, d):
        tellingen.setdefault(sleutel, [0, 0])
        tellingen[sleutel][0] += n
        tellingen[sleutel][1] += d

    with tempfile.TemporaryDirectory() as werk:
        schrijf(werk, 'regelset.json', '{"_meta":' + META + ',"regels":[]}')
        schrijf(werk, 'contract.json', '{}')
        # The kind of each text is that of the double the readers make of it.
        soorten = []
        for x in gelezen_getallen(args.referentie, werk, teksten):
            s = soort(abs(x))[0] if x != 0 else None
            soorten.append(s or 'anders')
        # The writer's numbers, in blocks of the untyped value written back.
        for i in range(0, len(teksten), 200):
            blok = '[' + ','.join(teksten[i:i + 200]) + ']'
            pad = schrijf(werk, 'blok.json', blok)
            ons, hun = draai(os.path.join(args.probes, 'zyl-probe'), 'value', pad), draai(args.referentie, 'value', pad)
            tel('value (writer)', 1, int(ons != hun))
            if ons != hun:
                verschil += 1
                print('value %s\n  probe:     %s\n  reference: %s' % (blok, ons, hun))
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            taken = {}
            for i, tekst in enumerate(teksten):
                plaatsen = PLAATSEN if args.alle_plaatsen else [PLAATSEN[0], PLAATSEN[1 + i % (len(PLAATSEN) - 1)]]
                taak = pool.submit(vergelijk_geval, args.referentie, args.probes, werk, i, tekst, plaatsen)
                taken[taak] = soorten[i]
            for taak in concurrent.futures.as_completed(taken):
                gedaan, verschillen = taak.result()
                tel(taken[taak], 1, len(verschillen))
                for naam in gedaan:
                    tel(naam, 1, sum(1 for v in verschillen if v[0] == naam))
                for v in verschillen:
                    verschil += 1
                    print('%s %s\n  probe:     %s\n  reference: %s' % v)
    for sleutel, (n, d) in sorted(tellingen.items()):
        print('%-22s %6d cases %6d differences' % (sleutel, n, d))
    print('%d differences' % verschil)
    return 1 if verschil else 0


if __name__ == '__main__':
    sys.exit(main())
