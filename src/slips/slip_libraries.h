// SPDX-License-Identifier: GPL-3.0-or-later

// The libraries slips are made with, opened by their versioned names only
// when slips are asked for: cairo draws the PDF, FreeType reads the fonts
// from their files, libqrencode makes the QR codes and libpaper tells the
// system's paper size. Their headers give the types and constants alone.
#pragma once

#include "process/shared_library.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <qrencode.h>

#include <string>

// A member `name` holding the library's function of that name.
#define KESWOLD_FUNCTION(library, name)                                                            \
    decltype(::name)* name = library.function<decltype(::name)>(#name)

namespace keswold::slips {

struct CairoLibrary {
    SharedLibrary library{"libcairo.so.2", "libcairo2"};
    KESWOLD_FUNCTION(library, cairo_pdf_surface_create_for_stream);
    KESWOLD_FUNCTION(library, cairo_pdf_surface_set_metadata);
    KESWOLD_FUNCTION(library, cairo_surface_status);
    KESWOLD_FUNCTION(library, cairo_surface_finish);
    KESWOLD_FUNCTION(library, cairo_surface_destroy);
    KESWOLD_FUNCTION(library, cairo_surface_mark_dirty);
    KESWOLD_FUNCTION(library, cairo_image_surface_create);
    KESWOLD_FUNCTION(library, cairo_image_surface_get_data);
    KESWOLD_FUNCTION(library, cairo_image_surface_get_stride);
    KESWOLD_FUNCTION(library, cairo_pattern_create_for_surface);
    KESWOLD_FUNCTION(library, cairo_pattern_set_filter);
    KESWOLD_FUNCTION(library, cairo_pattern_destroy);
    KESWOLD_FUNCTION(library, cairo_create);
    KESWOLD_FUNCTION(library, cairo_destroy);
    KESWOLD_FUNCTION(library, cairo_status);
    KESWOLD_FUNCTION(library, cairo_status_to_string);
    KESWOLD_FUNCTION(library, cairo_show_page);
    KESWOLD_FUNCTION(library, cairo_save);
    KESWOLD_FUNCTION(library, cairo_restore);
    KESWOLD_FUNCTION(library, cairo_translate);
    KESWOLD_FUNCTION(library, cairo_scale);
    KESWOLD_FUNCTION(library, cairo_set_source_rgb);
    KESWOLD_FUNCTION(library, cairo_set_line_width);
    KESWOLD_FUNCTION(library, cairo_set_dash);
    KESWOLD_FUNCTION(library, cairo_move_to);
    KESWOLD_FUNCTION(library, cairo_line_to);
    KESWOLD_FUNCTION(library, cairo_stroke);
    KESWOLD_FUNCTION(library, cairo_mask);
    KESWOLD_FUNCTION(library, cairo_rectangle);
    KESWOLD_FUNCTION(library, cairo_fill);
    KESWOLD_FUNCTION(library, cairo_set_font_face);
    KESWOLD_FUNCTION(library, cairo_set_font_size);
    KESWOLD_FUNCTION(library, cairo_show_text);
    KESWOLD_FUNCTION(library, cairo_text_extents);
    KESWOLD_FUNCTION(library, cairo_font_face_status);
    KESWOLD_FUNCTION(library, cairo_ft_font_face_create_for_ft_face);
};

struct FreeTypeLibrary {
    SharedLibrary library{"libfreetype.so.6", "libfreetype6"};
    KESWOLD_FUNCTION(library, FT_Init_FreeType);
    KESWOLD_FUNCTION(library, FT_New_Face);
};

struct QrencodeLibrary {
    SharedLibrary library{"libqrencode.so.4", "libqrencode4"};
    KESWOLD_FUNCTION(library, QRcode_encodeData);
    KESWOLD_FUNCTION(library, QRcode_free);
};

// The first error of the libraries' loads, or empty when every function was
// found.
template <typename... Library> std::string firstError(const Library&... libraries) {
    std::string error;
    ((error.empty() ? void(error = libraries.library.error()) : void()), ...);
    return error;
}

} // namespace keswold::slips
