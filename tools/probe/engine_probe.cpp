// zyl-probe subcommands of the rule engine, one line each ("OK ..." / "ERR ..."):
//
//   parameters FILE                          the decoded parameters as compact JSON
//   check EXPRESSION_FILE CONTRACT_FILE N    the expression (file text as is) against the contract
//   date FILE                                FILE holds one JSON string: the instant in UTC
//   scan RULESET PARAMS CONTRACT MODE        a whole run (MODE Triveld or TriveldMetDocumentcontrole)
//   f64 TEXT                                 JSON text, rounded to 0 and to 3 decimals
#include "uitvoer.hpp"
#include "app/commands/scan_command.hpp"
#include "engine_probe.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "json/lezer.hpp"
#include "json/record.hpp"
#include "json/schrijver.hpp"
#include "json/tekst.hpp"
#include "scan_engine_tv/check.hpp"
#include "scan_engine_tv/engine.hpp"
#include "scan_engine_tv/parameters.hpp"
#include "scan_engine_tv/scorer.hpp"
#include "scan_engine_tv/tijd.hpp"

namespace zyl_probe {

namespace {

using nlohmann::json;
using scan_engine_tv::ScanFout;

// Prints usage to standard error and returns exit code 2; also used for a bad month count or an
// unknown scan mode.
int gebruik() {
    std::fputs(
        "usage: zyl-probe parameters FILE | check EXPRESSION_FILE CONTRACT_FILE MAANDEN | date FILE |\n"
        "       scan RULESET PARAMS CONTRACT Triveld|TriveldMetDocumentcontrole | f64 TEXT\n",
        stderr);
    return 2;
}

using zyl::probe::ok;
using zyl::probe::err;

std::string debug_vorm(const ScanFout& f) { return zyl::app::beschrijf_scanfout(f); }

// Reads a file as UTF-8 and parses it as JSON; either failure becomes its message text, ready for
// err.
std::expected<json, std::string> lees_json_bestand(const char* pad) {
    auto tekst = zyl::json::lees_utf8_bestand(pad);
    if (!tekst) return std::unexpected(tekst.error());
    auto w = zyl::json::lees_waarde_uit_tekst(*tekst);
    if (!w) return std::unexpected(w.error().tekst());
    return std::move(*w);
}

int parameters(const char* pad) {
    auto tekst = zyl::json::lees_utf8_bestand(pad);
    if (!tekst) return err(tekst.error());
    auto p = scan_engine_tv::lees_parameters(*tekst);
    if (!p) return err(p.error());
    return ok(zyl::json::naar_json_tekst(*p));
}

int check(const char* expressie_pad, const char* contract_pad, std::string_view maanden_tekst) {
    std::uint32_t maanden = 0;
    // The month count must be a whole unsigned decimal: from_chars rejects signs and overflow, and
    // the end check rejects trailing text, so "12x" or "-1" print usage.
    const auto [eind, fout] = std::from_chars(maanden_tekst.data(), maanden_tekst.data() + maanden_tekst.size(), maanden);
    if (fout != std::errc{} || eind != maanden_tekst.data() + maanden_tekst.size()) return gebruik();
    // The expression is passed as the file's text as it stands, while the contract must parse as
    // JSON.
    auto expressie = zyl::json::lees_utf8_bestand(expressie_pad);
    if (!expressie) return err(expressie.error());
    auto contract = lees_json_bestand(contract_pad);
    if (!contract) return err(contract.error());
    auto r = scan_engine_tv::evalueer_check(*expressie, *contract, maanden);
    if (!r) return err(debug_vorm(r.error()));
    return ok(*r ? "true" : "false");
}

// The file must hold one JSON string, parsed as a date and time with zone and printed as UTC text.
int datum(const char* pad) {
    auto w = lees_json_bestand(pad);
    if (!w) return err(w.error());
    if (!w->is_string()) return err("geen JSON-string");
    const auto t = scan_engine_tv::lees_datum_tijd(w->get_ref<const std::string&>());
    if (!t) return err("geen geldige datum en tijd met tijdzone");
    return ok(scan_engine_tv::utc_tekst(*t));
}

int scan(const char* ruleset, const char* params, const char* contract_pad, std::string_view modus_tekst) {
    // Mode names match exactly and case-sensitively; anything else prints usage before any file is
    // read.
    scan_engine_tv::ScanModus modus;
    if (modus_tekst == "Triveld")
        modus = scan_engine_tv::ScanModus::Triveld;
    else if (modus_tekst == "TriveldMetDocumentcontrole")
        modus = scan_engine_tv::ScanModus::TriveldMetDocumentcontrole;
    else
        return gebruik();
    auto contract = lees_json_bestand(contract_pad);
    if (!contract) return err(contract.error());

    // Progress calls are kept in order as pairs; the callback captures this vector by reference
    // and it lives until scan returns.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> voortgang;
    scan_engine_tv::ScanOpdracht opdracht{ruleset, params, std::move(*contract),
                                          [&](std::uint64_t v, std::uint64_t t) { voortgang.emplace_back(v, t); },
                                          std::make_shared<std::atomic<bool>>(false), modus};
    auto r = scan_engine_tv::voer_scan_uit(std::move(opdracht));
    if (!r) return err(debug_vorm(r.error()));

    const auto score = scan_engine_tv::bereken_score(r->regel_resultaten);
    auto str = [](const std::string& s) {
        std::string uit;
        zyl::json::schrijf_json_string(uit, s);
        return uit;
    };
    // Keys in the records' declared order; codes as numbers.
    std::string tekst = "{\"regel_resultaten\":[";
    for (std::size_t i = 0; i < r->regel_resultaten.size(); ++i) {
        const auto& rr = r->regel_resultaten[i];
        // Each element after the first gets a leading comma; doubled braces in the format string
        // are literal JSON braces.
        tekst += fmt::format("{}{{\"titel\":{},\"rule_id\":{},\"artikel\":{},\"status\":{},\"risico_niveau\":{}}}",
                             i > 0 ? "," : "", str(rr.titel), str(rr.rule_id), str(rr.artikel),
                             static_cast<int>(rr.status), static_cast<int>(rr.risico_niveau));
    }
    tekst += "],\"document_resultaten\":[";
    for (std::size_t i = 0; i < r->document_resultaten.size(); ++i) {
        const auto& d = r->document_resultaten[i];
        tekst += fmt::format(
            "{}{{\"bestandsnaam\":{},\"bestandspad\":{},\"laatst_gewijzigd\":{},\"sha256\":{},\"rule_id\":{},\"status\":{}}}",
            i > 0 ? "," : "", str(d.bestandsnaam), str(d.bestandspad), str(d.laatst_gewijzigd), str(d.sha256),
            str(d.rule_id), static_cast<int>(d.status));
    }
    // Progress pairs become two-element arrays, e.g. calls (1,3) then (3,3) give [[1,3],[3,3]].
    tekst += "],\"voortgang\":[";
    for (std::size_t i = 0; i < voortgang.size(); ++i)
        tekst += fmt::format("{}[{},{}]", i > 0 ? "," : "", voortgang[i].first, voortgang[i].second);
    // The last braces close the score and then the outer object; the percentage goes through
    // json_getal_tekst while counts and index are formatted directly.
    tekst += fmt::format(
        "],\"score\":{{\"compliance_percentage\":{},\"laag\":{},\"midden\":{},\"hoog\":{},\"score_klasse_index\":{}}}}}",
        zyl::json::json_getal_tekst(score.compliance_percentage), score.laag, score.midden, score.hoog,
        score.score_klasse_index);
    return ok(tekst);
}

// Reads a number as Rust's f64 parser does: an optional sign, then "inf",
// "infinity" or "nan" in any case, or decimal digits with an optional point
// and an optional exponent.
std::optional<double> lees_f64(std::string_view t) {
    // The sign is peeled off first so the special words and the digit scan see only the magnitude.
    std::string_view rest = t;
    bool negatief = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negatief = rest[0] == '-';
        rest.remove_prefix(1);
    }
    // Lowercases a only and compares it with the lowercase word b, so "INF" and "Infinity" match.
    auto gelijk_klein = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
        return true;
    };
    if (gelijk_klein(rest, "inf") || gelijk_klein(rest, "infinity")) return negatief ? -HUGE_VAL : HUGE_VAL;
    // The sign is not applied here: "-nan" returns the same value as "nan".
    if (gelijk_klein(rest, "nan")) return std::nan("");
    // cijfers counts digits on both sides of the point, so "5.", ".5" and "5.5" pass but "." alone
    // does not.
    std::size_t i = 0, cijfers = 0;
    auto is_cijfer = [&](std::size_t k) { return k < rest.size() && rest[k] >= '0' && rest[k] <= '9'; };
    while (is_cijfer(i)) ++i, ++cijfers;
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        while (is_cijfer(i)) ++i, ++cijfers;
    }
    if (cijfers == 0) return std::nullopt;
    // An exponent needs a digit after its optional sign: "1e5" passes, "1e" and "1e+" return
    // nullopt.
    if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
        ++i;
        if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) ++i;
        if (!is_cijfer(i)) return std::nullopt;
        while (is_cijfer(i)) ++i;
    }
    if (i != rest.size()) return std::nullopt;
    // Once validated, the whole text with its sign goes to strtod, e.g. "-1.5e2" gives -150.
    const std::string tekst(t);
    return std::strtod(tekst.c_str(), nullptr);  // C locale: the point is the decimal separator
}

// Fixed-point text with exactly decimalen digits, e.g. 2.5 with 0 gives "2" and 3.5 gives "4"; NaN
// and infinities get the spellings NaN, inf and -inf.
std::string rust_getal(double x, int decimalen) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    return fmt::format("{:.{}f}", x, decimalen);  // exact value, ties to even
}

int f64(std::string_view tekst) {
    // Checked before parsing so an empty argument gets its own message rather than "invalid float
    // literal".
    if (tekst.empty()) return err("cannot parse float from empty string");
    const auto x = lees_f64(tekst);
    if (!x) return err("invalid float literal");
    return ok(zyl::json::json_getal_tekst(*x) + " " + rust_getal(*x, 0) + " " + rust_getal(*x, 3));
}

}  // namespace

// nullopt when argv[1] names none of these subcommands; a known one with the wrong argument count
// prints usage and returns 2.
std::optional<int> engine_opdracht(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    const std::string_view opdracht = argv[1];
    // argc includes the program name and subcommand, so parameters needs 3 and scan needs 6.
    if (opdracht == "parameters") return argc == 3 ? parameters(argv[2]) : gebruik();
    if (opdracht == "check") return argc == 5 ? check(argv[2], argv[3], argv[4]) : gebruik();
    if (opdracht == "date") return argc == 3 ? datum(argv[2]) : gebruik();
    if (opdracht == "scan") return argc == 6 ? scan(argv[2], argv[3], argv[4], argv[5]) : gebruik();
    if (opdracht == "f64") return argc == 3 ? f64(argv[2]) : gebruik();
    return std::nullopt;
}

}  // namespace zyl_probe
