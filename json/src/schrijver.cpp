/*
 * Writes a JSON tree as compact text with no whitespace, appending to a caller's string; the
 * second overload returns a fresh one. Containers are walked with an explicit stack of (container,
 * next child) steps, scalars go through schrijf_scalair, and strings and keys are escaped by
 * schrijf_json_string.
 */
#include "json/schrijver.hpp"

#include <vector>

#include "json/tekst.hpp"

namespace zyl::json {

namespace {

void schrijf_scalair(std::string& uit, const nlohmann::json& w) {
    switch (w.type()) {
        case nlohmann::json::value_t::boolean: uit += w.get<bool>() ? "true" : "false"; return;
        case nlohmann::json::value_t::number_unsigned: uit += std::to_string(w.get<std::uint64_t>()); return;
        case nlohmann::json::value_t::number_integer: uit += std::to_string(w.get<std::int64_t>()); return;
        case nlohmann::json::value_t::number_float: uit += json_getal_tekst(w.get<double>()); return;
        case nlohmann::json::value_t::string: schrijf_json_string(uit, w.get_ref<const std::string&>()); return;
        // Null and every other type are written as null.
        default: uit += "null"; return;
    }
}

}  // namespace

void schrijf_compact(std::string& uit, const nlohmann::json& waarde) {
    // Iterative, so that the depth of a tree built elsewhere cannot exhaust
    // the stack.
    struct Stap {
        const nlohmann::json* container;
        nlohmann::json::const_iterator volgende;
    };
    std::vector<Stap> stapel;
    // Holds the value still to be written; nullptr means the loop goes on with the top step.
    const nlohmann::json* huidig = &waarde;
    for (;;) {
        if (huidig) {
            if (huidig->is_array() || huidig->is_object()) {
                uit += huidig->is_array() ? '[' : '{';
                stapel.push_back({huidig, huidig->cbegin()});
            } else {
                schrijf_scalair(uit, *huidig);
            }
            huidig = nullptr;
        }
        if (stapel.empty()) return;
        // Taken afresh each turn, since push_back may reallocate the stack.
        Stap& top = stapel.back();
        if (top.volgende == top.container->cend()) {
            uit += top.container->is_array() ? ']' : '}';
            stapel.pop_back();
            continue;
        }
        // volgende is advanced only after a child is handed out, so it differs from cbegin exactly
        // when a comma is owed: [1,2] writes '[', 1, ',', 2, ']'.
        if (top.volgende != top.container->cbegin()) uit += ',';
        if (top.container->is_object()) {
            schrijf_json_string(uit, top.volgende.key());
            uit += ':';
        }
        huidig = &*top.volgende;
        ++top.volgende;
    }
}

std::string schrijf_compact(const nlohmann::json& waarde) {
    std::string uit;
    schrijf_compact(uit, waarde);
    return uit;
}

}  // namespace zyl::json
