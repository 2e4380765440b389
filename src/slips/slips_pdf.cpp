// SPDX-License-Identifier: GPL-3.0-or-later

#include "slips/slips_pdf.h"

#include "slips/qr_queue.h"
#include "slips/slip_layout.h"
#include "slips/slip_libraries.h"
#include "slips/slip_text.h"

#include <sodium.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace keswold::slips {

namespace {

constexpr double kMargin = 8 * kMm;  // from the paper's edge to the cut marks
constexpr double kPadding = 4 * kMm; // from the cut marks to what a slip prints
constexpr double kLeastSlipWidth = 95 * kMm;
constexpr double kLeastSlipHeight = 64 * kMm;
constexpr int kLeastSlipsOnPage = 8;
constexpr double kQrNoteSize = 7;
constexpr double kLeastSize = 5; // titles, names and notes are set smaller down to this to fit
constexpr double kLabelGrey = 0.4;
constexpr double kGroupShade = 0.88; // behind every other group of four of a long password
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
    cairo_font_face_t* bold = nullptr;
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
        if (error.empty())
            bold = face(fonts, "DejaVuSans-Bold.ttf");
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

// The text of a slip that may be set smaller to fit: its face, its size and
// its lines.
struct Fitted {
    cairo_font_face_t* face = nullptr;
    double size = 0;
    std::vector<std::string> lines;
};

class SlipDrawer {
  public:
    SlipDrawer(Toolkit& kit, cairo_t* cr, const Grid& grid, const SlipsBatch& batch)
        : c_(kit.cairo), kit_(kit), cr_(cr), grid_(grid), batch_(batch) {
        width_ = grid.slipWidth - 2 * kPadding;
        SlipParts parts{
            .width = width_,
            .height = grid.slipHeight - 2 * kPadding,
            .title = batch.title.empty() ? 0 : kTitleSize * kLineSpacing + kGap,
            .name = 0,
            .note = 0,
            .monoAdvance = 0,
        };
        setFont(kit.mono, 1);
        parts.monoAdvance = monoAdvance_ = advance("0");
        const double column = width_ - kQrSide - kQrGap;
        if (!batch.names.empty())
            parts.name =
                kLabelSize * kLineSpacing + nameLines(column) * kNameSize * kLineSpacing + kGap;
        if (!batch.note.empty())
            parts.note = kLabelSize * kLineSpacing + noteLines() * kNoteSize * kLineSpacing;
        const std::optional<SlipLayout> layout = layoutFor(parts);
        if (!layout)
            throw Stop{SlipsWritten::Fault::Usage, "the passwords are too long for a slip"};
        layout_ = *layout;
        noteHeight_ = parts.height - layout_.noteTop - kLabelSize * kLineSpacing;
        nameHeight_ = parts.name - kLabelSize * kLineSpacing - kGap;
        if (!batch.title.empty() && batch.title.find("{name}") == std::string::npos)
            sameTitle_ = fitTitle(batch.title, 0);
        if (!batch.note.empty() && batch.note.find("{name}") == std::string::npos)
            sameNote_ = fitNote(batch.note, 0);
        // Never grown, so that no copy of a password is left behind in freed
        // memory: wiped after every slip.
        shown_.reserve(4 * 256);
    }

    ~SlipDrawer() { wipeShown(); }
    SlipDrawer(const SlipDrawer&) = delete;
    SlipDrawer& operator=(const SlipDrawer&) = delete;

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
        const std::string_view name =
            batch_.names.empty() ? std::string_view() : std::string_view(batch_.names[index]);

        if (!batch_.title.empty())
            show(sameTitle_ ? *sameTitle_ : fitTitle(withName(batch_.title, name), index + 1), x,
                 y);
        if (!batch_.names.empty()) {
            label("User name", x, y + layout_.nameTop);
            const std::optional<Fitted> fitted =
                fit(kit_.sans, name, layout_.column, nameHeight_, kNameSize);
            if (!fitted)
                throw Stop{SlipsWritten::Fault::Usage, "the name of slip " +
                                                           std::to_string(index + 1) +
                                                           " is too long for a slip"};
            show(*fitted, x, y + layout_.nameTop + kLabelSize * kLineSpacing);
        }
        label("Password", x, y + layout_.passwordTop);
        password(batch_.passwords[index], x, y + layout_.firstLine);

        const double qrLeft = x + width_ - kQrSide;
        if (symbol.width > 0) {
            qr(symbol, qrLeft, y + layout_.qrTop);
        } else {
            const std::optional<Fitted> said =
                fit(kit_.sans, "No QR code: the password holds characters outside ASCII", kQrSide,
                    kQrSide, kQrNoteSize);
            if (said)
                show(*said, qrLeft, y + layout_.qrTop);
        }

        if (!batch_.note.empty()) {
            label("Note", x, y + layout_.noteTop);
            show(sameNote_ ? *sameNote_ : fitNote(withName(batch_.note, name), index + 1), x,
                 y + layout_.noteTop + kLabelSize * kLineSpacing);
        }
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

    // Lines of the name in the width left of the QR code: one, or two when
    // a name of the batch needs them.
    int nameLines(double column) {
        setFont(kit_.sans, kNameSize);
        for (const std::string& name : batch_.names)
            if (advance(name) > column)
                return 2;
        return 1;
    }

    // Lines of the note across the slip: as many as it takes at kNoteSize
    // (with the batch's longest name for "{name}"), at most kNoteLines.
    int noteLines() {
        std::string_view longest;
        for (const std::string& name : batch_.names)
            if (name.size() > longest.size())
                longest = name;
        setFont(kit_.sans, kNoteSize);
        const std::size_t lines = wrap(withName(batch_.note, longest), width_).size();
        return static_cast<int>(std::min<std::size_t>(std::max<std::size_t>(lines, 1), kNoteLines));
    }

    // The layout at the largest password size at which every word of a
    // passphrase is whole on its line with the separator after it, or else
    // at which the passwords fit at all.
    std::optional<SlipLayout> layoutFor(const SlipParts& parts) const {
        std::size_t longest = 0;
        if (!batch_.separator.empty())
            for (const std::string& password : batch_.passwords)
                longest = std::max(longest, longestWord(password, batch_.separator) +
                                                batch_.separator.size());
        const auto withWordsOf = [&](std::size_t word) {
            return layoutSlip(parts, [&](const LineCells& cells, int lines) {
                return word <= static_cast<std::size_t>(std::min(cells.of(0), cells.wide)) &&
                       longestLines(cells) <= static_cast<std::size_t>(lines);
            });
        };
        const std::optional<SlipLayout> whole = withWordsOf(longest);
        return whole ? whole : withWordsOf(0);
    }

    // The most lines a password of the batch takes in `cells`; a password
    // made of characters takes as many as the longest of them.
    std::size_t longestLines(const LineCells& cells) const {
        std::size_t most = 0;
        if (batch_.separator.empty()) {
            std::size_t longest = 0;
            for (const std::string& password : batch_.passwords)
                longest = std::max(longest, password.size());
            return passwordLines(std::string(longest, 'x'), {}, cells).size();
        }
        for (const std::string& password : batch_.passwords)
            most = std::max(most, passwordLines(password, batch_.separator, cells).size());
        return most;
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
                return Fitted{face, size, std::move(lines)};
        }
        return std::nullopt;
    }

    // The title or the note across the whole slip; `slip` numbers the slip
    // whose name made it, or is 0 when every slip has the same.
    Fitted fitAcross(const std::string& text, double height, double size, cairo_font_face_t* face,
                     const char* option, std::size_t slip) {
        std::optional<Fitted> fitted = fit(face, text, width_, height, size);
        if (!fitted)
            throw Stop{SlipsWritten::Fault::Usage,
                       std::string(option) + " is too long for a slip" +
                           (slip > 0 ? " (on slip " + std::to_string(slip) + ")" : "")};
        return *fitted;
    }
    Fitted fitTitle(const std::string& title, std::size_t slip) {
        return fitAcross(title, kTitleSize * kLineSpacing, kTitleSize, kit_.bold, "--slip-title",
                         slip);
    }
    Fitted fitNote(const std::string& note, std::size_t slip) {
        return fitAcross(note, noteHeight_, kNoteSize, kit_.sans, "--slip-note", slip);
    }

    // Sets the lines from `top` down; returns the bottom.
    double show(const Fitted& text, double x, double top) {
        setFont(text.face, text.size);
        for (const std::string& line : text.lines) {
            top += text.size * kLineSpacing;
            c_.cairo_move_to(cr_, x, top - text.size * (kLineSpacing - 1) - 0.2 * text.size);
            c_.cairo_show_text(cr_, line.c_str());
        }
        return top;
    }

    // A label in small grey type, its top at `top`.
    void label(const char* text, double x, double top) {
        c_.cairo_set_source_rgb(cr_, kLabelGrey, kLabelGrey, kLabelGrey);
        show(Fitted{kit_.sans, kLabelSize, {text}}, x, top);
        c_.cairo_set_source_rgb(cr_, 0, 0, 0);
    }

    // The password's lines, the first with its top at `top`. The lines of a
    // long password hold whole groups of four, every other group shaded, so
    // that the eye keeps its place with no blank the password does not hold.
    void password(const std::string& password, double x, double top) {
        const double size = layout_.passwordSize;
        const std::vector<LineSpan> lines =
            passwordLines(password, batch_.separator, layout_.cells);
        const bool shaded = batch_.separator.empty() && lines.size() > 1;
        const double cell = monoAdvance_ * size;
        setFont(kit_.mono, size);
        double baseline = top + size;
        for (const LineSpan& line : lines) {
            if (shaded) {
                c_.cairo_set_source_rgb(cr_, kGroupShade, kGroupShade, kGroupShade);
                for (std::size_t group = 4; group < line.length; group += 8)
                    c_.cairo_rectangle(
                        cr_, x + static_cast<double>(group) * cell, baseline - 0.95 * size,
                        static_cast<double>(std::min<std::size_t>(4, line.length - group)) * cell,
                        1.2 * size);
                c_.cairo_fill(cr_);
                c_.cairo_set_source_rgb(cr_, 0, 0, 0);
            }
            shown_.clear();
            appendShown(shown_, std::string_view(password).substr(line.start, line.length));
            c_.cairo_move_to(cr_, x, baseline);
            c_.cairo_show_text(cr_, shown_.c_str());
            baseline += layout_.leading;
        }
        wipeShown();
    }

    void wipeShown() {
        shown_.resize(shown_.capacity()); // within what it holds: not moved
        sodium_memzero(shown_.data(), shown_.size());
        shown_.clear();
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
    double width_ = 0;       // inside the padding
    double monoAdvance_ = 0; // of a password's character at one point
    SlipLayout layout_;
    double nameHeight_ = 0;           // the height the name may take
    double noteHeight_ = 0;           // the height the note may take
    std::optional<Fitted> sameTitle_; // the title, when every slip has the same
    std::optional<Fitted> sameNote_;  // the note, likewise
    std::string shown_;               // a line of the password as drawn, wiped once drawn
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
