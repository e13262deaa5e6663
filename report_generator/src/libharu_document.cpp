// The PDF writer behind the drawing interface: libharu.
//
// libharu reports every failure through its error handler and then refuses
// all further work on the document, so the first error is kept, with the
// call that raised it, and answered by the next operation that can report
// one (loading a font, saving).
#include <hpdf.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fmt/format.h>

#include "report_generator/pdf_document.hpp"
#include "utf8.hpp"

namespace report_generator {

namespace {

constexpr std::size_t schrijfbuffer_grootte = 8 * 1024;

// The longest string that libharu accepts in one piece.
constexpr std::size_t max_string = HPDF_LIMIT_MAX_STRING_LEN;
// The largest coordinate that libharu writes unchanged.
constexpr float max_reeel = HPDF_LIMIT_MAX_REAL;

struct LibharuFout {
    HPDF_STATUS code = HPDF_OK;
    HPDF_STATUS detail = 0;
    const char* aanroep = "";
};

std::string fout_tekst(const LibharuFout& f) {
    return fmt::format("libharu-fout 0x{:04X} (detail {}) bij {}", static_cast<unsigned>(f.code),
                       static_cast<unsigned>(f.detail), f.aanroep);
}

// The handler's user data: the first error, and the libharu call in progress.
struct Foutstaat {
    LibharuFout fout;
    const char* aanroep = "";
};

void bij_fout(HPDF_STATUS code, HPDF_STATUS detail, void* gebruiker) {
    auto* staat = static_cast<Foutstaat*>(gebruiker);
    if (staat->fout.code == HPDF_OK) staat->fout = {code, detail, staat->aanroep};
}

// The document title as UTF-16BE with its byte-order mark, surrogate pairs
// for characters beyond the Basic Multilingual Plane; a malformed byte
// becomes "?". libharu refuses longer strings than its limit, so a longer
// title is cut at a character.
std::vector<HPDF_BYTE> titel_utf16(std::string_view titel) {
    std::vector<HPDF_BYTE> uit{0xFE, 0xFF};
    auto eenheid = [&](char32_t e) {
        uit.push_back(static_cast<HPDF_BYTE>(e >> 8));
        uit.push_back(static_cast<HPDF_BYTE>(e & 0xFF));
    };
    utf8::voor_elk_teken(titel, [&](char32_t c, std::string_view) {
        if (c == utf8::ongeldig || c == 0) c = U'?';
        if (uit.size() + (c > 0xFFFF ? 4 : 2) > max_string) return false;
        if (c > 0xFFFF) {
            eenheid(0xD800 + ((c - 0x10000) >> 10));
            eenheid(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            eenheid(c);
        }
        return true;
    });
    return uit;
}

class LibharuDocument final : public PdfDocument {
public:
    LibharuDocument(std::string_view titel, float breedte, float hoogte) {
        staat_.aanroep = "HPDF_New";
        pdf_ = HPDF_New(bij_fout, &staat_);
        if (!pdf_) {
            staat_.fout = {HPDF_FAILD_TO_ALLOC_MEM, 0, "HPDF_New"};
            return;
        }
        pdf_->pdf_version = HPDF_VER_13;
        roep("HPDF_SetCompressionMode");
        HPDF_SetCompressionMode(pdf_, HPDF_COMP_ALL);
        zet_titel(titel);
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
        HPDF_Page pagina = goed() ? (roep("HPDF_AddPage"), HPDF_AddPage(pdf_)) : nullptr;
        if (pagina) {
            roep("HPDF_Page_SetWidth");
            HPDF_Page_SetWidth(pagina, breedte);
            roep("HPDF_Page_SetHeight");
            HPDF_Page_SetHeight(pagina, hoogte);
        }
        paginas_.push_back(pagina);
        return laag;
    }

    std::expected<Lettertype, std::string> laad_lettertype(std::string_view naam) override {
        if (!goed()) return std::unexpected(fout_tekst(staat_.fout));
        const std::string n(naam);
        roep("HPDF_GetFont");
        HPDF_Font font = HPDF_GetFont(pdf_, n.c_str(), "WinAnsiEncoding");
        if (!font || !goed()) {
            if (staat_.fout.code == HPDF_OK) staat_.fout = {HPDF_INVALID_FONT_NAME, 0, "HPDF_GetFont"};
            return std::unexpected(fout_tekst(staat_.fout));
        }
        fonts_.push_back(font);
        return Lettertype{static_cast<std::uint32_t>(fonts_.size() - 1), n};
    }

    void vul_rechthoek(Laag laag, Rechthoek r, Kleur k) override {
        HPDF_Page p = pagina(laag);
        if (!p) return;
        roep("HPDF_Page_SetRGBFill");
        HPDF_Page_SetRGBFill(p, k.r, k.g, k.b);
        roep("HPDF_Page_Rectangle");
        HPDF_Page_Rectangle(p, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
        roep("HPDF_Page_Fill");
        HPDF_Page_Fill(p);
    }

    void omlijn_rechthoek(Laag laag, Rechthoek r, Kleur k, float dikte) override {
        HPDF_Page p = pagina(laag);
        if (!p) return;
        roep("HPDF_Page_SetRGBStroke");
        HPDF_Page_SetRGBStroke(p, k.r, k.g, k.b);
        roep("HPDF_Page_SetLineWidth");
        HPDF_Page_SetLineWidth(p, dikte);
        roep("HPDF_Page_Rectangle");
        HPDF_Page_Rectangle(p, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
        roep("HPDF_Page_Stroke");
        HPDF_Page_Stroke(p);
    }

    void trek_lijn(Laag laag, float x1, float y1, float x2, float y2, Kleur k, float dikte) override {
        HPDF_Page p = pagina(laag);
        if (!p) return;
        roep("HPDF_Page_SetRGBStroke");
        HPDF_Page_SetRGBStroke(p, k.r, k.g, k.b);
        roep("HPDF_Page_SetLineWidth");
        HPDF_Page_SetLineWidth(p, dikte);
        roep("HPDF_Page_MoveTo");
        HPDF_Page_MoveTo(p, x1, y1);
        roep("HPDF_Page_LineTo");
        HPDF_Page_LineTo(p, x2, y2);
        roep("HPDF_Page_Stroke");
        HPDF_Page_Stroke(p);
    }

    void zet_streeppatroon(Laag laag, std::optional<Streeppatroon> patroon) override {
        HPDF_Page p = pagina(laag);
        if (!p) return;
        roep("HPDF_Page_SetDash");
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
        roep("HPDF_Page_BeginText");
        HPDF_Page_BeginText(p);
        roep("HPDF_Page_SetFontAndSize");
        HPDF_Page_SetFontAndSize(p, fonts_[lt.id], grootte);
        roep("HPDF_Page_SetRGBFill");
        HPDF_Page_SetRGBFill(p, k.r, k.g, k.b);
        // libharu writes no number beyond the largest real of PDF 1.3 and 1.4
        // readers, so a start further out is reached in steps.
        float dx = x, dy = y;
        do {
            const float sx = std::clamp(dx, -max_reeel, max_reeel);
            const float sy = std::clamp(dy, -max_reeel, max_reeel);
            roep("HPDF_Page_MoveTextPos");
            HPDF_Page_MoveTextPos(p, sx, sy);
            dx -= sx;
            dy -= sy;
        } while (dx != 0 || dy != 0);
        // A text longer than libharu takes in one string goes in pieces, each
        // continuing where the previous one ended.
        for (std::size_t begin = 0; begin < winansi.size(); begin += max_string) {
            const std::string stuk = winansi.substr(begin, max_string);
            roep("HPDF_Page_ShowText");
            HPDF_Page_ShowText(p, stuk.c_str());
        }
        roep("HPDF_Page_EndText");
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
        roep("HPDF_LoadRawImageFromMem");
        HPDF_Image beeld = HPDF_LoadRawImageFromMem(pdf_, rgb.data(), a.breedte, a.hoogte, HPDF_CS_DEVICE_RGB, 8);
        if (!beeld) return;
        if (doorzichtig) {
            HPDF_Image masker =
                HPDF_LoadRawImageFromMem(pdf_, alfa.data(), a.breedte, a.hoogte, HPDF_CS_DEVICE_GRAY, 8);
            if (!masker) return;
            roep("HPDF_Image_AddSMask");
            HPDF_Image_AddSMask(beeld, masker);
            // Soft masks came with PDF 1.4.
            pdf_->pdf_version = std::max(pdf_->pdf_version, HPDF_VER_14);
        }
        roep("HPDF_Page_DrawImage");
        HPDF_Page_DrawImage(p, beeld, x, y, breedte, hoogte);
    }

    std::expected<std::vector<std::uint8_t>, OpslaanFout> opslaan() override {
        if (goed()) roep("HPDF_SaveToStream");
        if (!goed() || HPDF_SaveToStream(pdf_) != HPDF_OK)
            return std::unexpected(OpslaanFout{OpslaanFout::Soort::Serialiseren, fout_tekst(staat_.fout)});
        std::vector<std::uint8_t> bytes;
        bytes.reserve(HPDF_GetStreamSize(pdf_));
        std::array<HPDF_BYTE, schrijfbuffer_grootte> buffer;
        for (;;) {
            HPDF_UINT32 lengte = buffer.size();
            roep("HPDF_ReadFromStream");
            const HPDF_STATUS s = HPDF_ReadFromStream(pdf_, buffer.data(), &lengte);
            bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + lengte);
            if (s == HPDF_STREAM_EOF) break;
            if (s != HPDF_OK) {
                if (staat_.fout.code == HPDF_OK) staat_.fout = {s, 0, "HPDF_ReadFromStream"};
                return std::unexpected(OpslaanFout{OpslaanFout::Soort::Flush, fout_tekst(staat_.fout)});
            }
        }
        return bytes;
    }

private:
    bool goed() const { return pdf_ && staat_.fout.code == HPDF_OK; }
    // Names the libharu call that follows, for the error it may raise.
    void roep(const char* aanroep) { staat_.aanroep = aanroep; }

    // libharu writes the document information through an encoder that knows
    // the Basic Multilingual Plane only; the title goes in as UTF-16BE bytes
    // of its own, a hex string.
    void zet_titel(std::string_view titel) {
        roep("HPDF_SetInfoAttr");
        if (HPDF_SetInfoAttr(pdf_, HPDF_INFO_TITLE, "") != HPDF_OK || !pdf_->info) return;
        auto bytes = titel_utf16(titel);
        roep("HPDF_Binary_New");
        HPDF_Binary waarde = HPDF_Binary_New(pdf_->mmgr, bytes.data(), static_cast<HPDF_UINT>(bytes.size()));
        if (!waarde) return;
        roep("HPDF_Dict_Add");
        HPDF_Dict_Add(pdf_->info, "Title", waarde);
    }
    HPDF_Page pagina(Laag laag) const {
        if (!goed() || laag.pagina >= paginas_.size()) return nullptr;
        return paginas_[laag.pagina];
    }

    Foutstaat staat_;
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
