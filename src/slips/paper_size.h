// SPDX-License-Identifier: GPL-3.0-or-later

// The size of the paper slips are printed on: A4 or US Letter when asked,
// otherwise the system's paper as libpaper tells it (/etc/papersize, or the
// PAPERSIZE variable), and A4 where none is set.
#pragma once

#include <string>

namespace keswold::slips {

enum class Paper { System, A4, Letter };

struct PaperSize {
    std::string name;
    double width = 0; // in points, 72 to the inch
    double height = 0;
    std::string error; // why the system's paper could not be had; empty when it was
};

PaperSize paperSize(Paper paper);

} // namespace keswold::slips
