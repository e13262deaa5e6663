// The PDF writer behind the drawing interface: libharu.
//
// libharu makes the document: its objects, the pages and their resources,
// the fonts, the cross-reference table and the saving into memory. The
// operators of each page's content stream are written here,
// straight into a buffer of the page: libharu's own drawing calls cost
// several library calls and a cleared scratch buffer for every operator,
// which made up most of a report's time. Written here, a fill colour, font or
// line width is only set when it changes, and the finished streams are
// compressed through one zlib stream that is reused from page to page.
//
// Where libharu's calls offer nothing for it, the writer uses the records
// that libharu's headers declare (the library as Debian 12 ships it, 2.3):
// the document's version and information dictionary, a page's content stream
// and a stream's filter, to hand over streams that are compressed already.
//
// libharu reports every failure through its error handler and then refuses
// all further work on the document, so the first error is kept, with the
// call that raised it, and answered by the next operation that can report
// one (loading a font, saving).
#include <hpdf.h>
#include <hpdf_pages.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <initializer_list>

#include "report_generator/pdf_document.hpp"
#include "utf8.hpp"
#include "winansi.hpp"

namespace report_generator {

namespace {

constexpr std::size_t schrijfbuffer_grootte = 8 * 1024;

// The longest string that libharu accepts in one piece; a longer text is
// written as several strings, each continuing where the previous one ended.
constexpr std::size_t max_string = HPDF_LIMIT_MAX_STRING_LEN;

// The largest real that PDF 1.3 and 1.4 readers must accept; a text that
// starts further out is moved there in steps.
constexpr double max_reeel = HPDF_LIMIT_MAX_REAL;

// zlib's fastest level: on a report's pages the default level took over half
// as long again for some 8 % less.
constexpr int compressieniveau = 1;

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

// A number as PDF writes it, followed by a space: plain decimal notation,
// the shortest that reads back as the same value, never an exponent. Nearly
// every coordinate of a report is a whole or half point.
void getal(std::string& uit, double v) {
    if (!std::isfinite(v)) v = 0;
    char buf[400];
    char* eind;
    if (std::abs(v) < 1e15 && std::trunc(v * 2) == v * 2) {
        const auto heel = static_cast<long long>(v);
        eind = buf;
        if (v < 0 && heel == 0) *eind++ = '-';
        eind = std::to_chars(eind, buf + sizeof buf, heel).ptr;
        if (static_cast<double>(heel) != v) {
            *eind++ = '.';
            *eind++ = '5';
        }
    } else {
        eind = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed).ptr;
    }
    uit.append(buf, eind);
    uit += ' ';
}

void getal(std::string& uit, float v) {
    if (std::abs(v) < 1e7f && std::trunc(v * 2) == v * 2) {
        getal(uit, static_cast<double>(v));
        return;
    }
    if (!std::isfinite(v)) v = 0;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    uit.append(buf, r.ptr);
    uit += ' ';
}

// A literal string of WinAnsi bytes; the delimiters and the backslash are escaped.
void pdf_string(std::string& uit, std::string_view bytes) {
    uit += '(';
    for (const char c : bytes) {
        if (c == '(' || c == ')' || c == '\\') [[unlikely]]
            uit += '\\';
        uit += c;
    }
    uit += ')';
}

// The content stream of one page and the graphics state that it has set so
// far. A stream begins in PDF's initial state: black fill and stroke, line
// width 1, solid lines, outside a text object.
struct Pagina {
    HPDF_Page pagina = nullptr;
    std::string inhoud;
    Kleur vulkleur{0, 0, 0};
    Kleur lijnkleur{0, 0, 0};
    float lijndikte = 1;
    std::optional<Streeppatroon> streep;
    bool in_tekst = false;
    double regel_x = 0, regel_y = 0;  // start of the current line in the text object
    HPDF_Font font = nullptr;
    float grootte = 0;
    // The page's resource names of the fonts it uses.
    std::vector<std::pair<HPDF_Font, const char*>> fontnamen;
    // Whether its content stream has been written, and the array of its
    // content streams once something was drawn on it after that.
    bool geschreven = false;
    HPDF_Array stromen = nullptr;
};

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
        // Every stream is compressed here, so libharu compresses none.
        roep("HPDF_SetCompressionMode");
        HPDF_SetCompressionMode(pdf_, HPDF_COMP_NONE);
        zet_titel(titel);
        voeg_pagina_toe(breedte, hoogte, {});
    }
    ~LibharuDocument() override {
        if (z_klaar_) deflateEnd(&z_);
        if (pdf_) HPDF_Free(pdf_);
    }
    LibharuDocument(const LibharuDocument&) = delete;
    LibharuDocument& operator=(const LibharuDocument&) = delete;

    Laag eerste_laag() const override { return Laag{0}; }

    // libharu has no optional-content groups; the page's content stream is
    // its one layer. The page before the new one is done: its operators are
    // compressed into its content stream now, while they are fresh, and its
    // buffer goes on to the new page.
    Laag voeg_pagina_toe(float breedte, float hoogte, std::string_view) override {
        const Laag laag{static_cast<std::uint32_t>(paginas_.size())};
        std::string buffer;
        if (!paginas_.empty() && goed()) {
            schrijf_inhoud(paginas_.back());
            buffer = std::move(paginas_.back().inhoud);
            buffer.clear();
        }
        HPDF_Page pagina = goed() ? (roep("HPDF_AddPage"), HPDF_AddPage(pdf_)) : nullptr;
        if (pagina) {
            roep("HPDF_Page_SetWidth");
            HPDF_Page_SetWidth(pagina, breedte);
            roep("HPDF_Page_SetHeight");
            HPDF_Page_SetHeight(pagina, hoogte);
        }
        auto& nieuw = paginas_.emplace_back();
        nieuw.pagina = pagina;
        nieuw.inhoud = std::move(buffer);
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
        Pagina* p = pagina(laag);
        if (!p) return;
        buiten_tekst(*p);
        zet_vulkleur(*p, k);
        rechthoek(*p, r);
        p->inhoud += "f\n";
    }

    void omlijn_rechthoek(Laag laag, Rechthoek r, Kleur k, float dikte) override {
        Pagina* p = pagina(laag);
        if (!p) return;
        buiten_tekst(*p);
        zet_lijn(*p, k, dikte);
        rechthoek(*p, r);
        p->inhoud += "S\n";
    }

    void trek_lijn(Laag laag, float x1, float y1, float x2, float y2, Kleur k, float dikte) override {
        Pagina* p = pagina(laag);
        if (!p) return;
        buiten_tekst(*p);
        zet_lijn(*p, k, dikte);
        auto& s = p->inhoud;
        getal(s, x1);
        getal(s, y1);
        s += "m ";
        getal(s, x2);
        getal(s, y2);
        s += "l S\n";
    }

    void zet_streeppatroon(Laag laag, std::optional<Streeppatroon> patroon) override {
        Pagina* p = pagina(laag);
        if (!p || p->streep == patroon) return;
        buiten_tekst(*p);
        auto& s = p->inhoud;
        if (patroon) {
            s += '[';
            getal(s, patroon->streep);
            getal(s, patroon->gat);
            s += "] ";
            getal(s, patroon->fase);
        } else {
            s += "[] 0 ";
        }
        s += "d\n";
        p->streep = patroon;
    }

    void plaats_tekst(Laag laag, std::string_view tekst, float grootte, float x, float y, const Lettertype& lt,
                      Kleur k) override {
        Pagina* p = pagina(laag);
        if (!p || lt.id >= fonts_.size()) return;
        const HPDF_Font font = fonts_[lt.id];
        const char* naam = fontnaam(*p, font);
        if (!naam) return;
        auto& s = p->inhoud;
        if (!p->in_tekst) {
            s += "BT\n";
            p->in_tekst = true;
            p->regel_x = p->regel_y = 0;
        }
        if (p->font != font || p->grootte != grootte) {
            s += '/';
            s += naam;
            s += ' ';
            getal(s, grootte);
            s += "Tf\n";
            p->font = font;
            p->grootte = grootte;
        }
        zet_vulkleur(*p, k);
        // The next line starts relative to the current one.
        double dx = static_cast<double>(x) - p->regel_x;
        double dy = static_cast<double>(y) - p->regel_y;
        do {
            const double sx = std::clamp(dx, -max_reeel, max_reeel);
            const double sy = std::clamp(dy, -max_reeel, max_reeel);
            getal(s, sx);
            getal(s, sy);
            s += "Td\n";
            dx -= sx;
            dy -= sy;
        } while (dx != 0 || dy != 0);
        p->regel_x = x;
        p->regel_y = y;
        winansi_.clear();
        voeg_winansi_toe(winansi_, tekst);
        const std::string_view bytes = winansi_;
        std::size_t begin = 0;
        do {
            pdf_string(s, bytes.substr(begin, max_string));
            s += " Tj\n";
            begin += max_string;
        } while (begin < bytes.size());
    }

    // The image as an XObject in device RGB; its alpha, when any pixel is
    // not opaque, as a soft mask (a PDF 1.4 feature).
    void plaats_afbeelding(Laag laag, const RgbaAfbeelding& a, float x, float y, float breedte,
                           float hoogte) override {
        Pagina* p = pagina(laag);
        if (!p || a.breedte == 0 || a.hoogte == 0) return;
        const std::size_t n = static_cast<std::size_t>(a.breedte) * a.hoogte;
        if (a.pixels.size() != n * 4) return;
        bool doorzichtig = false;
        for (std::size_t i = 3; i < a.pixels.size() && !doorzichtig; i += 4) doorzichtig = a.pixels[i] != 255;

        HPDF_Dict beeld = beeldobject(a, "DeviceRGB", {0, 1, 2});
        if (!beeld) return;
        if (doorzichtig) {
            HPDF_Dict masker = beeldobject(a, "DeviceGray", {3});
            if (!masker) return;
            roep("HPDF_Dict_Add");
            if (HPDF_Dict_Add(beeld, "SMask", masker) != HPDF_OK) return;
            pdf_->pdf_version = std::max(pdf_->pdf_version, HPDF_VER_14);
        }
        roep("HPDF_Page_GetXObjectName");
        const char* naam = HPDF_Page_GetXObjectName(p->pagina, beeld);
        if (!naam || !goed()) return;
        buiten_tekst(*p);
        auto& s = p->inhoud;
        s += "q ";
        getal(s, breedte);
        s += "0 0 ";
        getal(s, hoogte);
        getal(s, x);
        getal(s, y);
        s += "cm /";
        s += naam;
        s += " Do Q\n";
    }

    std::expected<std::vector<std::uint8_t>, OpslaanFout> opslaan() override {
        for (auto& p : paginas_)
            if (goed()) schrijf_inhoud(p);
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

    Pagina* pagina(Laag laag) {
        if (!goed() || laag.pagina >= paginas_.size() || !paginas_[laag.pagina].pagina) return nullptr;
        return &paginas_[laag.pagina];
    }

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

    // The page's resource name of a font, added to its resources on first use.
    const char* fontnaam(Pagina& p, HPDF_Font font) {
        for (const auto& [f, naam] : p.fontnamen)
            if (f == font) return naam;
        roep("HPDF_Page_GetLocalFontName");
        const char* naam = HPDF_Page_GetLocalFontName(p.pagina, font);
        if (!naam || !goed()) return nullptr;
        p.fontnamen.emplace_back(font, naam);
        return naam;
    }

    static void buiten_tekst(Pagina& p) {
        if (!p.in_tekst) return;
        p.inhoud += "ET\n";
        p.in_tekst = false;
    }

    // The three components of a colour as written; the report has few colours.
    void kleur(std::string& s, Kleur k) {
        for (const auto& [kl, tekst] : kleurteksten_) {
            if (kl == k) {
                s += tekst;
                return;
            }
        }
        std::string tekst;
        getal(tekst, k.r);
        getal(tekst, k.g);
        getal(tekst, k.b);
        s += tekst;
        if (kleurteksten_.size() < 32) kleurteksten_.emplace_back(k, std::move(tekst));
    }

    void zet_vulkleur(Pagina& p, Kleur k) {
        if (p.vulkleur == k) return;
        kleur(p.inhoud, k);
        p.inhoud += "rg\n";
        p.vulkleur = k;
    }

    void zet_lijn(Pagina& p, Kleur k, float dikte) {
        if (p.lijnkleur != k) {
            kleur(p.inhoud, k);
            p.inhoud += "RG\n";
            p.lijnkleur = k;
        }
        if (p.lijndikte != dikte) {
            getal(p.inhoud, dikte);
            p.inhoud += "w\n";
            p.lijndikte = dikte;
        }
    }

    static void rechthoek(Pagina& p, Rechthoek r) {
        getal(p.inhoud, r.x1);
        getal(p.inhoud, r.y1);
        getal(p.inhoud, r.x2 - r.x1);
        getal(p.inhoud, r.y2 - r.y1);
        p.inhoud += "re ";
    }

    // An image XObject of the given components of each pixel, compressed.
    HPDF_Dict beeldobject(const RgbaAfbeelding& a, const char* kleurruimte, std::initializer_list<int> kanalen) {
        roep("HPDF_DictStream_New");
        HPDF_Dict d = HPDF_DictStream_New(pdf_->mmgr, pdf_->xref);
        if (!d || !goed()) return nullptr;
        d->header.obj_class |= HPDF_OSUBCLASS_XOBJECT;  // what libharu's own images are
        roep("HPDF_Dict_AddName");
        HPDF_Dict_AddName(d, "Type", "XObject");
        HPDF_Dict_AddName(d, "Subtype", "Image");
        HPDF_Dict_AddName(d, "ColorSpace", kleurruimte);
        roep("HPDF_Dict_AddNumber");
        HPDF_Dict_AddNumber(d, "Width", static_cast<HPDF_INT32>(a.breedte));
        HPDF_Dict_AddNumber(d, "Height", static_cast<HPDF_INT32>(a.hoogte));
        HPDF_Dict_AddNumber(d, "BitsPerComponent", 8);
        if (!goed()) return nullptr;
        // Row by row into the compressor, without a copy of the whole image.
        const std::size_t k = kanalen.size();
        std::vector<Bytef> rij(static_cast<std::size_t>(a.breedte) * k);
        if (!begin_compressie(rij.size() * a.hoogte)) return nullptr;
        for (std::uint32_t r = 0; r < a.hoogte; ++r) {
            const std::uint8_t* bron = a.pixels.data() + static_cast<std::size_t>(r) * a.breedte * 4;
            Bytef* doel = rij.data();
            for (std::uint32_t x = 0; x < a.breedte; ++x, bron += 4)
                for (const int c : kanalen) *doel++ = bron[c];
            if (!comprimeer(rij.data(), rij.size(), r + 1 == a.hoogte)) return nullptr;
        }
        if (!schrijf_gecomprimeerd(d)) return nullptr;
        return d;
    }

    // One zlib stream for the whole document, reset for each PDF stream:
    // setting one up costs more than compressing a page.
    bool begin_compressie(std::size_t lengte) {
        if (!z_klaar_) {
            if (deflateInit(&z_, compressieniveau) != Z_OK) {
                staat_.fout = {HPDF_ZLIB_ERROR, 0, "deflateInit"};
                return false;
            }
            z_klaar_ = true;
        } else {
            deflateReset(&z_);
        }
        // Room for the worst case, left uninitialised: the output is a small
        // part of it, and only the memory it is written to is ever touched.
        const std::size_t nodig = deflateBound(&z_, static_cast<uLong>(lengte));
        if (z_uit_grootte_ < nodig) {
            z_uit_.reset(new Bytef[nodig]);
            z_uit_grootte_ = nodig;
        }
        z_.next_out = z_uit_.get();
        z_.avail_out = static_cast<uInt>(nodig);
        return true;
    }

    bool comprimeer(const Bytef* data, std::size_t lengte, bool laatste) {
        z_.next_in = const_cast<Bytef*>(data);
        z_.avail_in = static_cast<uInt>(lengte);
        const int r = deflate(&z_, laatste ? Z_FINISH : Z_NO_FLUSH);
        if (r == (laatste ? Z_STREAM_END : Z_OK) && z_.avail_in == 0) return true;
        staat_.fout = {HPDF_ZLIB_ERROR, static_cast<HPDF_STATUS>(r), "deflate"};
        return false;
    }

    // The compressed bytes into a stream object, which then names its
    // filter itself: libharu would compress them again.
    bool schrijf_gecomprimeerd(HPDF_Dict d) {
        roep("HPDF_Stream_Write");
        if (HPDF_Stream_Write(d->stream, z_uit_.get(), static_cast<HPDF_UINT>(z_.total_out)) != HPDF_OK) return false;
        d->filter = HPDF_STREAM_FILTER_NONE;
        d->write_fn = [](HPDF_Dict, HPDF_Stream stream) {
            return HPDF_Stream_WriteStr(stream, "/Filter /FlateDecode\012");
        };
        return true;
    }

    // What was drawn on the page since its last stream, compressed: into its
    // content stream, or, on a page whose stream has been written already,
    // into a further one that its content array adds.
    void schrijf_inhoud(Pagina& p) {
        if (!p.pagina) return;
        buiten_tekst(p);
        if (p.inhoud.empty()) return;
        auto* attr = static_cast<HPDF_PageAttr>(p.pagina->attr);
        HPDF_Dict stroom = attr->contents;
        if (p.geschreven) {
            roep("HPDF_DictStream_New");
            stroom = HPDF_DictStream_New(pdf_->mmgr, pdf_->xref);
            if (!stroom || !goed()) return;
            if (!p.stromen) {
                roep("HPDF_Array_New");
                p.stromen = HPDF_Array_New(pdf_->mmgr);
                if (!p.stromen) return;
                roep("HPDF_Array_Add");
                HPDF_Array_Add(p.stromen, attr->contents);
                roep("HPDF_Dict_Add");
                HPDF_Dict_Add(p.pagina, "Contents", p.stromen);
            }
            roep("HPDF_Array_Add");
            HPDF_Array_Add(p.stromen, stroom);
            if (!goed()) return;
        }
        if (!begin_compressie(p.inhoud.size()) ||
            !comprimeer(reinterpret_cast<const Bytef*>(p.inhoud.data()), p.inhoud.size(), true) ||
            !schrijf_gecomprimeerd(stroom))
            return;
        p.geschreven = true;
        p.inhoud.clear();
    }

    Foutstaat staat_;
    HPDF_Doc pdf_ = nullptr;
    std::vector<Pagina> paginas_;
    std::vector<HPDF_Font> fonts_;
    std::string winansi_;  // reused for every text
    std::vector<std::pair<Kleur, std::string>> kleurteksten_;
    z_stream z_{};
    bool z_klaar_ = false;
    std::unique_ptr<Bytef[]> z_uit_;
    std::size_t z_uit_grootte_ = 0;
};

}  // namespace

std::unique_ptr<PdfDocument> maak_pdf_document(std::string_view titel, float breedte, float hoogte,
                                               std::string_view laag_naam) {
    auto doc = std::make_unique<LibharuDocument>(titel, breedte, hoogte);
    (void)laag_naam;
    return doc;
}

}  // namespace report_generator
