// Helpers for the layout tests: findings, and views on a recording.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "report_generator/pdf_document.hpp"
#include "report_generator/model.hpp"

namespace report_generator::test {

// The parameter order differs from the field order: titel comes last here so tests can omit it,
// but it is the second field of RapportBevinding.
inline RapportBevinding bevinding(std::string artikel, std::string status, std::string risico,
                                  std::string toelichting = "", std::string aanbeveling = "",
                                  std::string titel = "Titel") {
    return RapportBevinding{std::move(artikel), std::move(titel),       std::move(status),
                            std::move(risico),  std::move(toelichting), std::move(aanbeveling)};
}

// Copies of each recorded command that holds a T, in recording order. Commands of other types are
// skipped.
template <class T>
std::vector<T> alle(const OpnameDocument& doc) {
    std::vector<T> uit;
    for (const auto& o : doc.opdrachten())
        if (const T* t = std::get_if<T>(&o)) uit.push_back(*t);
    return uit;
}

// T must have a laag member carrying its page number. Each call filters a fresh full copy from
// alle.
template <class T>
std::vector<T> op_pagina(const OpnameDocument& doc, std::uint32_t pagina) {
    std::vector<T> uit;
    for (const auto& t : alle<T>(doc))
        if (t.laag.pagina == pagina) uit.push_back(t);
    return uit;
}

// The texts drawn, in order.
inline std::vector<std::string> teksten_van(const std::vector<opname::Tekst>& teksten) {
    std::vector<std::string> uit;
    for (const auto& t : teksten) uit.push_back(t.tekst);
    return uit;
}

// The first text whose string equals `tekst` exactly, or nullptr when none does.
inline const opname::Tekst* zoek_tekst(const OpnameDocument& doc, const std::string& tekst) {
    for (const auto& o : doc.opdrachten())
        if (const auto* t = std::get_if<opname::Tekst>(&o); t && t->tekst == tekst) return t;
    return nullptr;
}

}  // namespace report_generator::test
