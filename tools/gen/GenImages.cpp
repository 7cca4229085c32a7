// Draws every picture of the game into the asset folder.
//   quorvane-gen-images --list assets.list --fonts FONTDIR --out DIR
//   quorvane-gen-images --contact-sheet DIR OUT.png
// Text is set in the game's own fonts (FONTDIR, or DIR/fonts), never the
// system's.
#include "AssetList.h"
#include "ContactSheet.h"
#include "GameFonts.h"
#include "Pictures.h"

#include <filesystem>
#include <iostream>
#include <set>
#include <string>

namespace fs = std::filesystem;
using namespace quorvane::gen;

namespace {

int usage() {
    std::cerr << "usage: quorvane-gen-images --list FILE --fonts FONTDIR --out DIR\n"
                 "       quorvane-gen-images --contact-sheet DIR OUT.png\n";
    return 2;
}

int generate(const std::string& listFile, const std::string& outDir) {
    const auto pictures = allPictures();
    std::set<std::string> drawn, listed;
    for (const auto& p : pictures) drawn.insert(p.path);
    for (const auto& e : entriesFrom(readAssetList(listFile), "images")) listed.insert(e.path);
    // The list is what the game and the tests rely on: a picture missing
    // from either side is a mistake to stop on, not to paper over.
    bool ok = true;
    for (const auto& p : listed)
        if (!drawn.count(p)) std::cerr << "listed but never drawn: " << p << "\n", ok = false;
    for (const auto& p : drawn)
        if (!listed.count(p)) std::cerr << "drawn but not listed: " << p << "\n", ok = false;
    if (!ok) return 1;

    for (const auto& p : pictures) {
        const fs::path file = fs::path(outDir) / p.path;
        fs::create_directories(file.parent_path());
        Canvas canvas(p.width, p.height);
        p.draw(canvas);
        canvas.savePng(file.string());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "--contact-sheet" && argc == 4) {
            useGameFonts((fs::path(argv[2]) / "fonts").string());
            writeContactSheet(argv[2], argv[3]);
            return 0;
        }
        std::string list, fonts, out;
        for (int i = 1; i + 1 < argc; i += 2) {
            const std::string flag = argv[i];
            if (flag == "--list") list = argv[i + 1];
            else if (flag == "--fonts") fonts = argv[i + 1];
            else if (flag == "--out") out = argv[i + 1];
            else return usage();
        }
        if (list.empty() || fonts.empty() || out.empty()) return usage();
        useGameFonts(fonts);
        return generate(list, out);
    } catch (const std::exception& e) {
        std::cerr << "quorvane-gen-images: " << e.what() << "\n";
        return 1;
    }
}
