// SPDX-License-Identifier: GPL-3.0-or-later

#include "slips/slips_pdf.h"

#include "slips/qr_queue.h"
#include "slips/slip_libraries.h"
#include "slips/slip_text.h"

#include <sodium.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace keswold::slips {

namespace {

constexpr double kMm = 72 / 25.4;
constexpr double kMargin = 8 * kMm;  // from the paper's edge to the cut marks
constexpr double kPadding = 4 * kMm; // from the cut marks to what a slip prints
constexpr double kLeastSlipWidth = 95 * kMm;
constexpr double kLeastSlipHeight = 64 * kMm;
constexpr int kLeastSlipsOnPage = 8;
constexpr double kQrSide = 21 * kMm; // the symbol; its quiet zone is the blank around it
constexpr double kQrGap = 4 * kMm;
constexpr double kPasswordSize = 12; // points
constexpr double kPasswordLeading = 14.5;
constexpr double kNameSize = 11;
constexpr double kNameHeight = 27; // what a name may take: two lines at 11 points
constexpr double kNoteSize = 8;
constexpr std::size_t kLongestPassword = 99;
constexpr double kQrNoteSize = 7;
constexpr double kLeastSize = 5; // names and notes are set smaller down to this to fit
constexpr double kLineSpacing = 1.2;
constexpr char kFontFolder[] = "/usr/share/fonts/truetype/dejavu/";

// What a slip cannot go on from: the fault and its message.
struct Stop {
    SlipsWritten::Fault fault;
    std::string error;
};

// The libraries and the two faces, loaded once for the run.
struct Toolkit {
    CairoLibrary cairo;
    FreeTypeLibrary freetype;
    QrencodeLibrary qrencode;
    cairo_font_face_t* mono = nullptr;
    cairo_font_face_t* sans = nullptr;
    std::string error;

    Toolkit() {
        error = firstError(cairo, freetype, qrencode);
        FT_Library fonts = nullptr;
        if (error.empty() && freetype.FT_Init_FreeType(&fonts) != 0)
            error = "FreeType cannot start";
        if (error.empty())
            mono = face(fonts, "DejaVuSansMono.ttf");
        if (error.empty())
            sans = face(fonts, "DejaVuSans.ttf");
    }

    // The face of a font file, held for the rest of the run.
    cairo_font_face_t* face(FT_Library fonts, const char* file) {
        const std::string path = std::string(kFontFolder) + file;
        FT_Face read = nullptr;
        if (freetype.FT_New_Face(fonts, path.c_str(), 0, &read) != 0) {
            error = "cannot read the font " + path + " (install the package fonts-dejavu-core)";
            return nullptr;
        }
        cairo_font_face_t* made = cairo.cairo_ft_font_face_create_for_ft_face(read, 0);
        if (const cairo_status_t status = cairo.cairo_font_face_status(made); status) {
            error = path + ": " + cairo.cairo_status_to_string(status);
            return nullptr;
        }
        return made;
    }
};

// Where the slips go on a page.
struct Grid {
    int columns = 0;
    int rows = 0;
    double left = 0; // the top left corner of the first slip
    double top = 0;
    double slipWidth = 0;
    double slipHeight = 0;
};

Grid gridFor(const PaperSize& paper) {
    const double usableWidth = paper.width - 2 * kMargin;
    const double usableHeight = paper.height - 2 * kMargin;
    Grid grid;
    grid.columns = static_cast<int>(std::floor(usableWidth / kLeastSlipWidth));
    grid.rows = static_cast<int>(std::floor(usableHeight / kLeastSlipHeight));
    if (grid.columns < 1 || grid.rows < 1 || grid.columns * grid.rows < kLeastSlipsOnPage)
        throw Stop{SlipsWritten::Fault::Usage,
                   "the paper " + paper.name + " (" +
                       std::to_string(std::lround(paper.width / kMm)) + " x " +
                       std::to_string(std::lround(paper.height / kMm)) +
                       " mm) is too small for eight slips a page; give --paper a4 or letter"};
    grid.slipWidth = usableWidth / grid.columns;
    grid.slipHeight = usableHeight / grid.rows;
    grid.left = kMargin;
    grid.top = kMargin;
    return grid;
}

// The length of the UTF-8 character that starts with `lead`.
std::size_t characterLength(unsigned char lead) {
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The text of a slip that may be set smaller to fit: its size and its lines.
struct Fitted {
    double size = 0;
    std::vector<std::string> lines;
};

class SlipDrawer {
  public:
    SlipDrawer(Toolkit& kit, cairo_t* cr, const Grid& grid, const SlipsBatch& batch)
        : c_(kit.cairo), kit_(kit), cr_(cr), grid_(grid), batch_(batch) {
        const double inner = grid.slipWidth - 2 * kPadding;
        column_ = inner - kQrSide - kQrGap;
        setFont(kit.mono, kPasswordSize);
        cells_ = static_cast<int>(std::floor(column_ / advance("0")));
        // The note goes below the QR code and below the longest password
        // with a name of two lines, whatever this batch's passwords are.
        const double longest =
            static_cast<double>(passwordLines(std::string(kLongestPassword, 'x'), cells_).size()) *
            kPasswordLeading;
        noteRoom_ = grid.slipHeight - 2 * kPadding - std::max(kQrSide, kNameHeight + longest) - 8;
        if (batch.note.find("{name}") == std::string::npos)
            sameNote_ = fitNote(batch.note, 0);
    }

    void cutMarks() {
        const double right = grid_.left + grid_.columns * grid_.slipWidth;
        const double bottom = grid_.top + grid_.rows * grid_.slipHeight;
        static constexpr double kDash[] = {3, 2};
        c_.cairo_save(cr_);
        c_.cairo_set_source_rgb(cr_, 0.55, 0.55, 0.55);
        c_.cairo_set_line_width(cr_, 0.4);
        c_.cairo_set_dash(cr_, kDash, 2, 0);
        for (int column = 0; column <= grid_.columns; ++column) {
            const double x = grid_.left + column * grid_.slipWidth;
            c_.cairo_move_to(cr_, x, grid_.top);
            c_.cairo_line_to(cr_, x, bottom);
        }
        for (int row = 0; row <= grid_.rows; ++row) {
            const double y = grid_.top + row * grid_.slipHeight;
            c_.cairo_move_to(cr_, grid_.left, y);
            c_.cairo_line_to(cr_, right, y);
        }
        c_.cairo_stroke(cr_);
        c_.cairo_restore(cr_);
    }

    // The slip of password `index` in place `place` of its page.
    void slip(std::size_t index, int place, const QrSymbol& symbol) {
        const double x = grid_.left + (place % grid_.columns) * grid_.slipWidth + kPadding;
        const double y = grid_.top + (place / grid_.columns) * grid_.slipHeight + kPadding;
        const double innerWidth = grid_.slipWidth - 2 * kPadding;
        const double innerHeight = grid_.slipHeight - 2 * kPadding;
        const std::string& password = batch_.passwords[index];
        const std::string_view name =
            batch_.names.empty() ? std::string_view() : std::string_view(batch_.names[index]);

        const Fitted note = batch_.note.empty() ? Fitted{}
                            : sameNote_         ? *sameNote_
                                                : fitNote(noteFor(batch_.note, name), index + 1);
        const double noteHeight = static_cast<double>(note.lines.size()) * note.size * kLineSpacing;
        const std::vector<std::string> lines = passwordLines(password, cells_);
        const double passwordHeight = static_cast<double>(lines.size()) * kPasswordLeading;

        double top = y;
        if (!name.empty()) {
            // Two lines where they are enough; a longer name may take what
            // the password and the note leave.
            const double room = innerHeight - noteHeight - passwordHeight - 8;
            const std::optional<Fitted> fitted =
                fit(kit_.sans, name, column_, std::max(kNameHeight, room), kNameSize);
            if (!fitted)
                throw Stop{SlipsWritten::Fault::Usage, "the name of slip " +
                                                           std::to_string(index + 1) +
                                                           " is too long for a slip"};
            top = show(*fitted, x, top) + 4;
        }
        setFont(kit_.mono, kPasswordSize);
        double baseline = top + kPasswordSize;
        for (const std::string& line : lines) {
            c_.cairo_move_to(cr_, x, baseline);
            c_.cairo_show_text(cr_, line.c_str());
            baseline += kPasswordLeading;
        }

        const double qrLeft = x + innerWidth - kQrSide;
        if (symbol.width > 0) {
            qr(symbol, qrLeft, y);
        } else {
            const std::optional<Fitted> said =
                fit(kit_.sans, "No QR code: the password holds characters outside ASCII", kQrSide,
                    kQrSide, kQrNoteSize);
            if (said)
                show(*said, qrLeft, y);
        }

        show(note, x, y + innerHeight - noteHeight);
    }

  private:
    void setFont(cairo_font_face_t* face, double size) {
        c_.cairo_set_font_face(cr_, face);
        c_.cairo_set_font_size(cr_, size);
    }

    double advance(const std::string& text) {
        cairo_text_extents_t extents;
        c_.cairo_text_extents(cr_, text.c_str(), &extents);
        return extents.x_advance;
    }

    // Lines no wider than `width` in the font set: broken at blanks, and
    // inside a word only when the word alone is wider.
    std::vector<std::string> wrap(std::string_view text, double width) {
        std::vector<std::string> lines;
        std::string line;
        for (std::size_t start = 0; start <= text.size();) {
            std::size_t end = text.find(' ', start);
            if (end == std::string_view::npos)
                end = text.size();
            const std::string word(text.substr(start, end - start));
            start = end + 1;
            const std::string joined = line.empty() ? word : line + ' ' + word;
            if (advance(joined) <= width) {
                line = joined;
                continue;
            }
            if (!line.empty())
                lines.push_back(std::move(line));
            line.clear();
            for (std::size_t i = 0; i < word.size();) {
                const std::size_t length = characterLength(static_cast<unsigned char>(word[i]));
                const std::string character = word.substr(i, length);
                i += length;
                if (!line.empty() && advance(line + character) > width)
                    lines.push_back(std::move(line)), line.clear();
                line += character;
            }
        }
        if (!line.empty())
            lines.push_back(std::move(line));
        return lines;
    }

    // `text` in lines no wider than `width` and no taller together than
    // `height`, at `size` or as much smaller as that needs; nullopt when even
    // kLeastSize is too large.
    std::optional<Fitted> fit(cairo_font_face_t* face, std::string_view text, double width,
                              double height, double size) {
        for (; size >= kLeastSize; size -= 0.5) {
            setFont(face, size);
            std::vector<std::string> lines = wrap(text, width);
            if (static_cast<double>(lines.size()) * size * kLineSpacing <= height)
                return Fitted{size, std::move(lines)};
        }
        return std::nullopt;
    }

    // The note across the whole slip; `slip` numbers the slip whose name
    // made it, or is 0 when every slip has the same note.
    Fitted fitNote(const std::string& note, std::size_t slip) {
        if (note.empty())
            return Fitted{};
        std::optional<Fitted> fitted =
            fit(kit_.sans, note, grid_.slipWidth - 2 * kPadding, noteRoom_, kNoteSize);
        if (!fitted)
            throw Stop{SlipsWritten::Fault::Usage,
                       "--slip-note is too long for a slip" +
                           (slip > 0 ? " (on slip " + std::to_string(slip) + ")" : "")};
        return *fitted;
    }

    // Sets the lines from `top` down in the sans face; returns the bottom.
    double show(const Fitted& text, double x, double top) {
        setFont(kit_.sans, text.size);
        for (const std::string& line : text.lines) {
            top += text.size * kLineSpacing;
            c_.cairo_move_to(cr_, x, top - text.size * (kLineSpacing - 1) - 0.2 * text.size);
            c_.cairo_show_text(cr_, line.c_str());
        }
        return top;
    }

    // The symbol, kQrSide wide, its top left corner at (x, y): a one-bit
    // image, one pixel a module, scaled up without smoothing.
    void qr(const QrSymbol& symbol, double x, double y) {
        const int width = symbol.width;
        cairo_surface_t* image = c_.cairo_image_surface_create(CAIRO_FORMAT_A1, width, width);
        unsigned char* pixels = c_.cairo_image_surface_get_data(image);
        if (!pixels) {
            c_.cairo_surface_destroy(image);
            throw Stop{SlipsWritten::Fault::Write, "not enough memory"};
        }
        const int stride = c_.cairo_image_surface_get_stride(image);
        // A1 pixels fill 32-bit words from their least significant bit on a
        // little-endian machine, from their most significant on a big-endian.
        const bool little = std::endian::native == std::endian::little;
        for (int row = 0; row < width; ++row)
            for (int column = 0; column < width; ++column)
                if (symbol.dark[static_cast<std::size_t>(row * width + column)])
                    pixels[row * stride + column / 8] |=
                        static_cast<unsigned char>(1u << (little ? column % 8 : 7 - column % 8));
        c_.cairo_surface_mark_dirty(image);
        cairo_pattern_t* pattern = c_.cairo_pattern_create_for_surface(image);
        c_.cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        c_.cairo_save(cr_);
        c_.cairo_translate(cr_, x, y);
        c_.cairo_scale(cr_, kQrSide / width, kQrSide / width);
        c_.cairo_set_source_rgb(cr_, 0, 0, 0);
        c_.cairo_mask(cr_, pattern);
        c_.cairo_restore(cr_);
        c_.cairo_pattern_destroy(pattern);
        c_.cairo_surface_destroy(image);
    }

    CairoLibrary& c_;
    Toolkit& kit_;
    cairo_t* cr_;
    const Grid& grid_;
    const SlipsBatch& batch_;
    double column_ = 0;              // the width of the name and the password, left of the QR code
    int cells_ = 0;                  // password characters to a line
    double noteRoom_ = 0;            // the height the note may take
    std::optional<Fitted> sameNote_; // the note, when every slip has the same
};

// Where cairo's bytes go: to the sink, until it fails.
struct Stream {
    const Sink& sink;
    std::string failure;

    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
        auto& self = *static_cast<Stream*>(closure);
        if (self.failure.empty())
            self.failure = self.sink(std::string_view(reinterpret_cast<const char*>(data), length));
        return self.failure.empty() ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    }
};

} // namespace

SlipsWritten writeSlips(const SlipsBatch& batch, const Sink& sink) {
    static Toolkit kit;
    if (!kit.error.empty())
        return {SlipsWritten::Fault::Setup, kit.error};
    const PaperSize paper = paperSize(batch.paper);
    if (!paper.error.empty())
        return {SlipsWritten::Fault::Setup, paper.error};
    CairoLibrary& c = kit.cairo;

    Stream stream{sink, {}};
    cairo_surface_t* surface =
        c.cairo_pdf_surface_create_for_stream(Stream::write, &stream, paper.width, paper.height);
    c.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Password slips");
    c.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "keswold-cli");
    cairo_t* cr = c.cairo_create(surface);
    SlipsWritten written;
    try {
        const Grid grid = gridFor(paper);
        SlipDrawer drawer(kit, cr, grid, batch);
        QrQueue symbols(kit.qrencode, batch.passwords);
        const int onPage = grid.columns * grid.rows;
        for (std::size_t index = 0; index < batch.passwords.size(); ++index) {
            const int place = static_cast<int>(index % static_cast<std::size_t>(onPage));
            if (place == 0)
                drawer.cutMarks();
            QrSymbol symbol = symbols.next();
            if (!symbol.error.empty())
                throw Stop{SlipsWritten::Fault::Write, symbol.error};
            drawer.slip(index, place, symbol);
            sodium_memzero(symbol.dark.data(), symbol.dark.size());
            if (place + 1 == onPage || index + 1 == batch.passwords.size())
                c.cairo_show_page(cr);
            if (c.cairo_status(cr) != CAIRO_STATUS_SUCCESS)
                break;
        }
    } catch (const Stop& stop) {
        written = {stop.fault, stop.error};
    }
    const cairo_status_t drawn = c.cairo_status(cr);
    c.cairo_destroy(cr);
    c.cairo_surface_finish(surface);
    const cairo_status_t finished = c.cairo_surface_status(surface);
    c.cairo_surface_destroy(surface);
    if (written.fault != SlipsWritten::Fault::None)
        return written;
    if (!stream.failure.empty())
        return {SlipsWritten::Fault::Write, stream.failure};
    if (drawn != CAIRO_STATUS_SUCCESS || finished != CAIRO_STATUS_SUCCESS)
        return {SlipsWritten::Fault::Write,
                std::string("cairo: ") +
                    c.cairo_status_to_string(drawn != CAIRO_STATUS_SUCCESS ? drawn : finished)};
    return written;
}

} // namespace keswold::slips
