// The messages that the page interface `window.shell` sends to the desktop
// shell, read into what the shell does with them.
//
// The interface script writes every message as JSON text of one form, in
// which all that the page supplies travels as JSON text of its own:
//
//   {"soort":"invoke","id":N,"commando":NAME,"argumenten":JSON-TEXT}
//   {"soort":"invoke","id":N,"commando":NAME,"ruw":[BYTE,...]}
//   {"soort":"dialoog","id":N,"opties":JSON-TEXT}
//
// NAME is well-formed text; a missing "argumenten" or "opties" stands for
// an empty object. So the envelope and its id can always be read, and only
// the page's own values can fail to decode (JSON.stringify writes a lone
// surrogate as a \u escape that no text can hold): such a call is refused
// through its id, like every other message that carries one.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/shell/shell.hpp"

namespace zyl::shell {

struct PaginaBericht {
    struct Aanroep {
        std::string commando;
        std::variant<nlohmann::json, RuweBytes> argumenten;
    };
    struct Dialoog {
        nlohmann::json opties;
    };
    // The message cannot be carried out: answer it with this error text.
    struct Weigering {
        std::string tekst;
    };

    long long id = 0;
    std::variant<Aanroep, Dialoog, Weigering> inhoud;
};

// nullopt only when the message has no integer id, so that nothing can be
// answered; the interface script never sends such a message.
std::optional<PaginaBericht> lees_pagina_bericht(std::string_view tekst);

// The argument object of the call `commando` from its JSON text, or the
// refusal of the call: the shell's invalid-argument text, naming the member
// whose value cannot be read (or `argumenten`, the argument object as a
// whole, when the reader stops outside every member's value), with the
// reader's message.
std::expected<nlohmann::json, std::string> lees_argumenten(std::string_view commando, std::string_view tekst);

}  // namespace zyl::shell
