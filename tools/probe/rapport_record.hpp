// The report record in JSON, as zyl-probe rapport and the report fuzz
// target read it: the report generator's input with its fields in order.
#pragma once

#include <string_view>
#include <tuple>

#include "json/record.hpp"
#include "report_generator/rapport.hpp"

// Gives the JSON reader the key for each field of a finding, in the order listed here.
template <>
struct zyl::json::RecordInfo<report_generator::RapportBevinding> {
    using T = report_generator::RapportBevinding;
    static constexpr std::string_view naam = "RapportBevinding";
    static constexpr auto velden = std::tuple{
        veld("artikel", &T::artikel),         veld("titel", &T::titel),
        veld("status", &T::status),           veld("risico", &T::risico),
        veld("toelichting", &T::toelichting), veld("aanbeveling", &T::aanbeveling),
    };
};

// The top-level record that rapport decodes with lees_uit_tekst. Each key is spelled the same as
// its member, from organisatie_naam through hoog, midden and laag.
template <>
struct zyl::json::RecordInfo<report_generator::RapportInvoer> {
    using T = report_generator::RapportInvoer;
    static constexpr std::string_view naam = "RapportInvoer";
    static constexpr auto velden = std::tuple{
        veld("organisatie_naam", &T::organisatie_naam),
        veld("scan_id", &T::scan_id),
        veld("datum", &T::datum),
        veld("uitgevoerd_door", &T::uitgevoerd_door),
        veld("bevindingen", &T::bevindingen),
        veld("conformiteit", &T::conformiteit),
        veld("hoog", &T::hoog),
        veld("midden", &T::midden),
        veld("laag", &T::laag),
    };
};
