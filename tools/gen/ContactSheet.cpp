/*
 * Collects the PNG files below the images folder, sorts them and paints them into a grid four
 * cells wide on a single Canvas, which is saved once at the end. Each cell shows its picture
 * twice, over two grounds, with one caption below. An empty folder or an unreadable picture ends
 * the run with an exception before any sheet is written.
 */
#include "ContactSheet.h"

#include "Canvas.h"
#include "Pictures.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace quorvane::gen {

namespace fs = std::filesystem;

void writeContactSheet(const std::string& assetDir, const std::string& outFile) {
    std::vector<fs::path> files;
    const fs::path root(assetDir);
    for (const auto& e : fs::recursive_directory_iterator(root / "images"))
        if (e.is_regular_file() && e.path().extension() == ".png") files.push_back(e.path());
    // Directory iteration has no specified order; sorting keeps each picture's place the same from
    // run to run.
    std::sort(files.begin(), files.end());
    if (files.empty()) throw std::runtime_error("no pictures under " + (root / "images").string());

    constexpr int box = 150, pad = 10, label = 22, columns = 4;
    // A cell holds two boxes with padding around and between them, 330 pixels wide, and one box
    // plus its caption, 192 high.
    constexpr int cellW = 2 * box + 3 * pad, cellH = box + 2 * pad + label;
    // Rounds up so that a partly filled last row still gets space: 9 files give (9 + 3) / 4 = 3
    // rows.
    const int rows = (static_cast<int>(files.size()) + columns - 1) / columns;
    Canvas sheet(columns * cellW, rows * cellH);
    cairo_t* cr = sheet.cr();
    sheet.color(0xE0E0E0);
    cairo_paint(cr);

    for (size_t i = 0; i < files.size(); ++i) {
        const double x = (i % columns) * cellW, y = (i / columns) * cellH;
        cairo_surface_t* pic = cairo_image_surface_create_from_png(files[i].c_str());
        if (cairo_surface_status(pic) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("cannot read " + files[i].string());
        const int w = cairo_image_surface_get_width(pic), h = cairo_image_surface_get_height(pic);
        // Small pictures are shown at up to four times their size, by
        // nearest pixel from twice up, so their real pixels stay visible.
        const double scale = std::min(4.0, std::min(double(box) / w, double(box) / h));
        for (int side = 0; side < 2; ++side) {
            const double bx = x + pad + side * (box + pad), by = y + pad;
            sheet.color(side == 0 ? palette::background : 0x303030);
            cairo_rectangle(cr, bx, by, box, box);
            cairo_fill(cr);
            cairo_save(cr);
            // Centres the scaled picture in its box: 512x256 is shown at about 150x75, so it moves
            // down by 37.5 and not sideways.
            cairo_translate(cr, bx + (box - w * scale) / 2, by + (box - h * scale) / 2);
            cairo_scale(cr, scale, scale);
            // The source is fixed to the transformation in force when it is set, so this must
            // follow the translate and scale. The filter belongs to this new source and has to be
            // set after it.
            cairo_set_source_surface(cr, pic, 0, 0);
            if (scale >= 2) cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        // Both sides have been painted and cairo_restore has put back the earlier source, so the
        // picture can be released here.
        cairo_surface_destroy(pic);
        sheet.color(0x000000);
        const auto name = fs::relative(files[i], root).string() + "  " + std::to_string(w) + "x" + std::to_string(h);
        sheet.text(name, x + cellW / 2.0, y + box + pad + label / 2.0 + 2, 12, false, "DejaVu Sans");
    }
    sheet.savePng(outFile);
}

} // namespace quorvane::gen
