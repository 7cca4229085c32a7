/*
 * Checks how asset paths resolve to files, how text, bytes and pictures are read, and which inputs
 * must fail. The fixture gives each test an empty folder of its own and points the asset root at
 * it, so tests write their input first and then ask for it by relative path. The root is state
 * shared by the whole process, which is why teardown resets it. The last test goes without the
 * fixture, since it checks what an empty root stands for.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <cairo.h>

#include "platform/Assets.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/Sound.h"

using platform::Assets;
using platform::Error;
namespace fs = std::filesystem;

namespace {

class AssetFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id plus counter keeps the folders of test programs running side by side, and of
        // successive tests in one program, apart.
        static std::atomic<int> counter{0};
        const char* tmp = std::getenv("QUORVANE_TEST_TMP");
        root = fs::path(tmp && *tmp ? tmp : fs::temp_directory_path().string()) /
               ("app-assets-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // An earlier process with the same id may have left a folder behind; its files would make
        // the missing-path checks unreliable.
        fs::remove_all(root);
        fs::create_directories(root / "images");
        fs::create_directories(root / "levels");
        Assets::setRoot(root.string());
    }
    void TearDown() override {
        Assets::setRoot("");
        fs::remove_all(root);
    }
    // The parent folder must already exist, since a file stream creates none. Binary mode keeps
    // the bytes exactly as given.
    void write(const std::string& rel, const std::string& bytes) {
        std::ofstream out(root / rel, std::ios::binary);
        out << bytes;
    }

    fs::path root;
};

TEST_F(AssetFolder, TextAndBytesByAssetPath) {
    write("levels/all.lvls", "line one\nline two\n");
    EXPECT_TRUE(Assets::exists("levels/all.lvls"));
    EXPECT_EQ(Assets::getText("levels/all.lvls"), "line one\nline two\n");
    // Nine bytes a line, newline included: 9 + 9 = 18.
    EXPECT_EQ(Assets::getBytes("levels/all.lvls").size(), 18u);
    EXPECT_EQ(Assets::path("levels/all.lvls"), (root / "levels/all.lvls").string());
}

TEST_F(AssetFolder, MissingOrEscapingPathsAreErrors) {
    write("secret.txt", "x");
    // In turn: absent, empty, absolute, climbing above the root directly, climbing after first
    // going down, and a folder. The last one exists on disk, so existence alone does not make an
    // asset.
    for (const char* bad : {"levels/none.lvls", "", "/etc/passwd", "../secret.txt", "levels/../../secret.txt", "levels"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Assets::exists(bad));
        EXPECT_THROW(Assets::getText(bad), Error);
        EXPECT_THROW(Assets::getBitmapData(bad), Error);
    }
    try {
        Assets::getText("levels/none.lvls");
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("levels/none.lvls"), std::string::npos) << e.what();
    }
}

TEST_F(AssetFolder, PicturesDecodeExactlyAndAreShared) {
    // A 3 × 1 picture: opaque red, fully transparent, half-transparent green.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 1);
    // Cairo requires a flush before its pixels are touched directly and a dirty mark afterwards.
    // With a single row, the stride plays no part.
    cairo_surface_flush(s);
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
    px[0] = 0xFFFF0000;
    px[1] = 0x00000000;
    px[2] = 0x80008000; // premultiplied: straight green 0xFF at alpha 0x80
    cairo_surface_mark_dirty(s);
    ASSERT_EQ(cairo_surface_write_to_png(s, (root / "images/p.png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);

    auto bmp = Assets::getBitmapData("images/p.png");
    ASSERT_EQ(bmp->width(), 3);
    ASSERT_EQ(bmp->height(), 1);
    EXPECT_EQ(bmp->getPixel32(0, 0), 0xFFFF0000u);
    // Only alpha is compared, leaving the colour of an invisible pixel open.
    EXPECT_EQ(bmp->getPixel32(1, 0) >> 24, 0u);
    // Pixels come back unpremultiplied: 0x80 * 255 / 0x80 = 255, so green reads 0xFF.
    EXPECT_EQ(bmp->getPixel32(2, 0), 0x8000FF00u);
    // Asking again yields the same object; passing false yields a separate one.
    EXPECT_EQ(Assets::getBitmapData("images/p.png"), bmp);
    EXPECT_NE(Assets::getBitmapData("images/p.png", false), bmp);

    // This one has a valid PNG signature with no usable data after it, while the next lacks even
    // the signature, so decoding fails at different stages.
    write("images/bad.png", "\x89PNG\r\n\x1a\n truncated");
    EXPECT_THROW(Assets::getBitmapData("images/bad.png"), Error);
    write("images/text.png", "not a picture");
    EXPECT_THROW(Assets::getBitmapData("images/text.png"), Error);
    write("images/not.wav", "not a sound at all");
    EXPECT_THROW(Assets::getSound("images/not.wav"), Error);
}

TEST(AssetRoot, DefaultsToTheExecutablesFolder) {
    Assets::setRoot("");
    EXPECT_EQ(fs::path(Assets::root()), fs::read_symlink("/proc/self/exe").parent_path());
}

} // namespace
