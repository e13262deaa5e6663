// The thin drawing interface through which the whole report is drawn, with
// two implementations: the libharu writer that makes the real PDF, and a
// recording document that keeps every operation so that layout can be
// checked exactly without reading a PDF back.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace report_generator {

// Device RGB, each component from 0 to 1.
struct Kleur {
    float r = 0, g = 0, b = 0;
    bool operator==(const Kleur&) const = default;
};

// Lower-left and upper-right corner, points, origin bottom-left.
struct Rechthoek {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const Rechthoek&) const = default;
};

// Dashes and gaps in points, starting at `fase` into the pattern.
struct Streeppatroon {
    float streep = 0, gat = 0, fase = 0;
    bool operator==(const Streeppatroon&) const = default;
};

// A font handle of one document, by its standard Type 1 name.
struct Lettertype {
    std::uint32_t id = 0;
    std::string naam;
    bool operator==(const Lettertype&) const = default;
};

// The one layer of a page; pages are numbered from 0 in document order.
struct Laag {
    std::uint32_t pagina = 0;
    bool operator==(const Laag&) const = default;
};

// A decoded image: 8-bit RGBA, rows top to bottom.
struct RgbaAfbeelding {
    std::uint32_t breedte = 0;
    std::uint32_t hoogte = 0;
    std::vector<std::uint8_t> pixels;  // breedte * hoogte * 4
};

struct OpslaanFout {
    enum class Soort : std::uint8_t { Serialiseren, Flush };
    Soort soort = Soort::Serialiseren;
    std::string tekst;
};

class PdfDocument {
public:
    virtual ~PdfDocument() = default;

    // The layer of the page that exists since the document was created.
    virtual Laag eerste_laag() const = 0;
    // Appends a page with one layer and returns that layer.
    virtual Laag voeg_pagina_toe(float breedte, float hoogte, std::string_view laag_naam) = 0;
    // One of the standard Type 1 fonts, not embedded, WinAnsiEncoding. The
    // error is the writer's own text.
    virtual std::expected<Lettertype, std::string> laad_lettertype(std::string_view naam) = 0;

    // Filled by the nonzero winding rule, no outline.
    virtual void vul_rechthoek(Laag laag, Rechthoek r, Kleur vulkleur) = 0;
    // Outline only, no fill.
    virtual void omlijn_rechthoek(Laag laag, Rechthoek r, Kleur lijnkleur, float lijndikte) = 0;
    // A straight open line, stroked with the current dash pattern.
    virtual void trek_lijn(Laag laag, float x1, float y1, float x2, float y2, Kleur lijnkleur, float lijndikte) = 0;
    // nullopt: solid.
    virtual void zet_streeppatroon(Laag laag, std::optional<Streeppatroon> patroon) = 0;
    // A UTF-8 text with its baseline starting at (x, y).
    virtual void plaats_tekst(Laag laag, std::string_view tekst, float grootte, float x, float y,
                              const Lettertype& lettertype, Kleur vulkleur) = 0;
    // The image stretched into the box with lower-left corner (x, y).
    virtual void plaats_afbeelding(Laag laag, const RgbaAfbeelding& afbeelding, float x, float y, float breedte,
                                   float hoogte) = 0;

    // Serialises the whole document into memory.
    virtual std::expected<std::vector<std::uint8_t>, OpslaanFout> opslaan() = 0;
};

// The libharu writer: PDF version 1.3, the title in the document
// information, the first page of the given size already added.
std::unique_ptr<PdfDocument> maak_pdf_document(std::string_view titel, float breedte, float hoogte,
                                               std::string_view laag_naam);

// Texts as the standard fonts' WinAnsiEncoding (Windows-1252) holds them. A
// character that the encoding cannot show is drawn in its nearest form: the
// letter without its marks (ş s), a letter that does not decompose by a
// table (ł l), a compatibility form (Ĳ IJ, ﬁ fi); "?" where nothing fits.
std::string naar_winansi(std::string_view utf8);

// ------------------------------------------------------------ recording

namespace opname {

struct Pagina {
    float breedte, hoogte;
    std::string laag_naam;
};
struct Vlak {
    Laag laag;
    Rechthoek r;
    Kleur kleur;
};
struct Omlijning {
    Laag laag;
    Rechthoek r;
    Kleur kleur;
    float dikte;
};
struct Lijn {
    Laag laag;
    float x1, y1, x2, y2;
    Kleur kleur;
    float dikte;
    std::optional<Streeppatroon> streep;  // the pattern in force when it was stroked
};
struct Streep {
    Laag laag;
    std::optional<Streeppatroon> patroon;
};
struct Tekst {
    Laag laag;
    std::string tekst;
    float grootte, x, y;
    std::string lettertype;
    Kleur kleur;
};
struct Afbeelding {
    Laag laag;
    std::uint32_t pixel_breedte, pixel_hoogte;
    float x, y, breedte, hoogte;
};

using Opdracht = std::variant<Pagina, Vlak, Omlijning, Lijn, Streep, Tekst, Afbeelding>;

}  // namespace opname

// Keeps every operation in order. Font loading and saving can be made to
// fail, to exercise the report's error paths.
class OpnameDocument final : public PdfDocument {
public:
    OpnameDocument(std::string titel, float breedte, float hoogte, std::string_view laag_naam);

    Laag eerste_laag() const override { return Laag{0}; }
    Laag voeg_pagina_toe(float breedte, float hoogte, std::string_view laag_naam) override;
    std::expected<Lettertype, std::string> laad_lettertype(std::string_view naam) override;
    void vul_rechthoek(Laag laag, Rechthoek r, Kleur vulkleur) override;
    void omlijn_rechthoek(Laag laag, Rechthoek r, Kleur lijnkleur, float lijndikte) override;
    void trek_lijn(Laag laag, float x1, float y1, float x2, float y2, Kleur lijnkleur, float lijndikte) override;
    void zet_streeppatroon(Laag laag, std::optional<Streeppatroon> patroon) override;
    void plaats_tekst(Laag laag, std::string_view tekst, float grootte, float x, float y, const Lettertype& lettertype,
                      Kleur vulkleur) override;
    void plaats_afbeelding(Laag laag, const RgbaAfbeelding& afbeelding, float x, float y, float breedte,
                           float hoogte) override;
    std::expected<std::vector<std::uint8_t>, OpslaanFout> opslaan() override;

    const std::string& titel() const { return titel_; }
    const std::vector<opname::Opdracht>& opdrachten() const { return opdrachten_; }
    std::size_t aantal_paginas() const { return paginas_; }
    std::size_t aantal_lettertype_ladingen() const { return ladingen_; }

    // The n-th call of laad_lettertype (from 0) fails with `tekst`.
    void laat_lettertype_falen(std::size_t n, std::string tekst);
    void laat_opslaan_falen(OpslaanFout fout);

private:
    std::string titel_;
    std::vector<opname::Opdracht> opdrachten_;
    std::size_t paginas_ = 1;
    std::size_t ladingen_ = 0;
    std::optional<std::pair<std::size_t, std::string>> lettertype_fout_;
    std::optional<OpslaanFout> opslaan_fout_;
    std::optional<Streeppatroon> streep_;
};

}  // namespace report_generator
