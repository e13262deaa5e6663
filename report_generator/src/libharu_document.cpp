// The PDF writer behind the drawing interface: libharu.
//
// libharu reports every failure through its error handler and then refuses
// all further work on the document, so the first error is kept and answered
// by the next operation that can report one (loading a font, saving).
#include <hpdf.h>

#include <array>
#include <cstring>
#include <fmt/format.h>

#include "report_generator/pdf_document.hpp"
#include "utf8.hpp"

namespace report_generator {

namespace {

constexpr std::size_t schrijfbuffer_grootte = 8 * 1024;

struct LibharuFout {
    HPDF_STATUS code = HPDF_OK;
    HPDF_STATUS detail = 0;
};

std::string fout_tekst(const LibharuFout& f) {
    return fmt::format("libharu-fout 0x{:04X} (detail {})", static_cast<unsigned>(f.code),
                       static_cast<unsigned>(f.detail));
}

void bij_fout(HPDF_STATUS code, HPDF_STATUS detail, void* gebruiker) {
    auto* fout = static_cast<LibharuFout*>(gebruiker);
    if (fout->code == HPDF_OK) *fout = {code, detail};
}

// The document information is written as UTF-16BE with a byte-order mark
// through libharu's UTF-8 encoder, which handles the Basic Multilingual Plane
// only; other characters, like malformed bytes, become "?". libharu refuses
// strings longer than its limit, so a longer title is cut at a character.
std::string titel_voor_info(std::string_view titel) {
    std::string uit;
    uit.reserve(titel.size());
    utf8::voor_elk_teken(titel, [&](char32_t c, std::string_view bytes) {
        if (uit.size() + bytes.size() > HPDF_LIMIT_MAX_STRING_LEN) return false;
        if (c == utf8::ongeldig || c > 0xFFFF || c == 0)
            uit += '?';
        else
            uit += bytes;
        return true;
    });
    return uit;
}

class LibharuDocument final : public PdfDocument {
public:
    LibharuDocument(std::string_view titel, float breedte, float hoogte) {
        pdf_ = HPDF_New(bij_fout, &fout_);
        if (!pdf_) {
            fout_ = {HPDF_FAILD_TO_ALLOC_MEM, 0};
            return;
        }
        HPDF_SetCompressionMode(pdf_, HPDF_COMP_ALL);
        HPDF_UseUTFEncodings(pdf_);
        HPDF_SetCurrentEncoder(pdf_, "UTF-8");
        HPDF_SetInfoAttr(pdf_, HPDF_INFO_TITLE, titel_voor_info(titel).c_str());
        voeg_pagina_toe(breedte, hoogte, {});
    }
    ~LibharuDocument() override {
        if (pdf_) HPDF_Free(pdf_);
    }
    LibharuDocument(const LibharuDocument&) = delete;
    LibharuDocument& operator=(const LibharuDocument&) = delete;

    Laag eerste_laag() const override { return Laag{0}; }

    // libharu has no optional-content groups; the page's content stream is
    // its one layer.
    Laag voeg_pagina_toe(float breedte, float hoogte, std::string_view) override {
        const Laag laag{static_cast<std::uint32_t>(paginas_.size())};
        HPDF_Page pagina = goed() ? HPDF_AddPage(pdf_) : nullptr;
        if (pagina) {
            HPDF_Page_SetWidth(pagina, breedte);
            HPDF_Page_SetHeight(pagina, hoogte);
        }
        paginas_.push_back(pagina);
        return laag;
    }

    std::expected<Lettertype, std::string> laad_lettertype(std::string_view naam) override {
        if (!goed()) return std::unexpected(fout_tekst(fout_));
        const std::string n(naam);
        HPDF_Font font = HPDF_GetFont(pdf_, n.c_str(), "WinAnsiEncoding");
        if (!font || !goed()) {
            if (fout_.code == HPDF_OK) fout_ = {HPDF_INVALID_FONT_NAME, 0};
            return std::unexpected(fout_tekst(fout_));
        }
        fonts_.push_back(font);
        return Lettertype{static_cast<std::uint32_t>(fonts_.size() - 1), n};
    }

    void vul_rechthoek(Laag laag, Rechthoek r, Kleur k) override {
        HPDF_Page p = pagina(laag);
        if (!p) return;
        HPDF_Page_SetRGBFill(p, k.r, k.g, k.b);
        HPDF_Page_Rectangle(p, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
        HPDF_Page_Fill(p);
    }

    void omlijn_rechthoek(Laag laag, Rechthoek r, Kleur k, float dikte) override {
        HPDF_Page p = pagina(laag);
        if (!p) return;
        HPDF_Page_SetRGBStroke(p, k.r, k.g, k.b);
        HPDF_Page_SetLineWidth(p, dikte);
        HPDF_Page_Rectangle(p, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
        HPDF_Page_Stroke(p);
    }

    void trek_lijn(Laag laag, float x1, float y1, float x2, float y2, Kleur k, float dikte) override {
        HPDF_Page p = pagina(laag);
        if (!p) return;
        HPDF_Page_SetRGBStroke(p, k.r, k.g, k.b);
        HPDF_Page_SetLineWidth(p, dikte);
        HPDF_Page_MoveTo(p, x1, y1);
        HPDF_Page_LineTo(p, x2, y2);
        HPDF_Page_Stroke(p);
    }

    void zet_streeppatroon(Laag laag, std::optional<Streeppatroon> patroon) override {
        HPDF_Page p = pagina(laag);
        if (!p) return;
        if (!patroon) {
            HPDF_Page_SetDash(p, nullptr, 0, 0);
            return;
        }
        const std::array<HPDF_UINT16, 2> ptn{static_cast<HPDF_UINT16>(patroon->streep),
                                             static_cast<HPDF_UINT16>(patroon->gat)};
        HPDF_Page_SetDash(p, ptn.data(), 2, static_cast<HPDF_UINT>(patroon->fase));
    }

    void plaats_tekst(Laag laag, std::string_view tekst, float grootte, float x, float y, const Lettertype& lt,
                      Kleur k) override {
        HPDF_Page p = pagina(laag);
        if (!p || lt.id >= fonts_.size()) return;
        const std::string winansi = naar_winansi(tekst);
        HPDF_Page_BeginText(p);
        HPDF_Page_SetFontAndSize(p, fonts_[lt.id], grootte);
        HPDF_Page_SetRGBFill(p, k.r, k.g, k.b);
        HPDF_Page_TextOut(p, x, y, winansi.c_str());
        HPDF_Page_EndText(p);
    }

    void plaats_afbeelding(Laag laag, const RgbaAfbeelding& a, float x, float y, float breedte,
                           float hoogte) override {
        HPDF_Page p = pagina(laag);
        if (!p || a.breedte == 0 || a.hoogte == 0) return;
        const std::size_t n = static_cast<std::size_t>(a.breedte) * a.hoogte;
        if (a.pixels.size() != n * 4) return;
        std::vector<HPDF_BYTE> rgb(n * 3);
        std::vector<HPDF_BYTE> alfa(n);
        bool doorzichtig = false;
        for (std::size_t i = 0; i < n; ++i) {
            rgb[3 * i] = a.pixels[4 * i];
            rgb[3 * i + 1] = a.pixels[4 * i + 1];
            rgb[3 * i + 2] = a.pixels[4 * i + 2];
            alfa[i] = a.pixels[4 * i + 3];
            doorzichtig |= alfa[i] != 255;
        }
        HPDF_Image beeld = HPDF_LoadRawImageFromMem(pdf_, rgb.data(), a.breedte, a.hoogte, HPDF_CS_DEVICE_RGB, 8);
        if (!beeld) return;
        if (doorzichtig) {
            HPDF_Image masker =
                HPDF_LoadRawImageFromMem(pdf_, alfa.data(), a.breedte, a.hoogte, HPDF_CS_DEVICE_GRAY, 8);
            if (!masker) return;
            HPDF_Image_AddSMask(beeld, masker);
        }
        HPDF_Page_DrawImage(p, beeld, x, y, breedte, hoogte);
    }

    std::expected<std::vector<std::uint8_t>, OpslaanFout> opslaan() override {
        if (!goed() || HPDF_SaveToStream(pdf_) != HPDF_OK)
            return std::unexpected(OpslaanFout{OpslaanFout::Soort::Serialiseren, fout_tekst(fout_)});
        std::vector<std::uint8_t> bytes;
        bytes.reserve(HPDF_GetStreamSize(pdf_));
        std::array<HPDF_BYTE, schrijfbuffer_grootte> buffer;
        for (;;) {
            HPDF_UINT32 lengte = buffer.size();
            const HPDF_STATUS s = HPDF_ReadFromStream(pdf_, buffer.data(), &lengte);
            bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + lengte);
            if (s == HPDF_STREAM_EOF) break;
            if (s != HPDF_OK) {
                if (fout_.code == HPDF_OK) fout_ = {s, 0};
                return std::unexpected(OpslaanFout{OpslaanFout::Soort::Flush, fout_tekst(fout_)});
            }
        }
        return bytes;
    }

private:
    bool goed() const { return pdf_ && fout_.code == HPDF_OK; }
    HPDF_Page pagina(Laag laag) const {
        if (!goed() || laag.pagina >= paginas_.size()) return nullptr;
        return paginas_[laag.pagina];
    }

    LibharuFout fout_;
    HPDF_Doc pdf_ = nullptr;
    std::vector<HPDF_Page> paginas_;
    std::vector<HPDF_Font> fonts_;
};

}  // namespace

std::unique_ptr<PdfDocument> maak_pdf_document(std::string_view titel, float breedte, float hoogte,
                                               std::string_view laag_naam) {
    auto doc = std::make_unique<LibharuDocument>(titel, breedte, hoogte);
    (void)laag_naam;
    return doc;
}

}  // namespace report_generator
