// Every committed fuzz input (seeds and regressions) goes through the
// loader: no crash, no leak, and a loaded image has a sane size.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "image_test_util.h"

using namespace qimra_test;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> inputs(const std::string &sub)
{
    std::vector<std::string> out;
    const fs::path dir = fs::path(SCRAWLIX_SOURCE_DIR) / "fuzz" / sub / "fuzz_image";
    if (fs::is_directory(dir)) {
        for (const auto &e : fs::directory_iterator(dir)) {
            if (e.is_regular_file()) {
                out.push_back(e.path().string());
            }
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(ImageFuzzInputs, SeedsCoverEveryFormatAndLoad)
{
    const std::vector<std::string> seeds = inputs("seeds");
    ASSERT_FALSE(seeds.empty());
    for (const char *prefix : {"png_", "jpeg_", "tga_", "ppm_", "rgbe_"}) {
        EXPECT_TRUE(std::any_of(seeds.begin(), seeds.end(), [&](const std::string &s) {
            return fs::path(s).filename().string().rfind(prefix, 0) == 0;
        })) << prefix;
    }
    for (const std::string &s : seeds) {
        Loaded r = load(s);
        const std::string name = fs::path(s).filename().string();
        // palette and grey PNGs are refused by design; all others load
        const bool refused = name == "png_palette.png" || name == "png_grey.png";
        EXPECT_EQ(bool(r), !refused) << name << ": " << r.err;
        if (r) {
            EXPECT_GT(r.w, 0);
            EXPECT_GT(r.h, 0);
        }
    }
}

TEST(ImageFuzzInputs, RegressionInputsLoadWithoutHarm)
{
    // The inputs are committed: finding none means nothing was tested (a
    // moved folder, or a directory listing that failed).
    const std::vector<std::string> regressions = inputs("regressions");
    ASSERT_FALSE(regressions.empty());
    for (const std::string &s : regressions) {
        Loaded r = load(s);
        const std::string name = fs::path(s).filename().string();
        // "refused-..." inputs must be refused; the others may load
        if (name.rfind("refused-", 0) == 0) {
            EXPECT_FALSE(r) << name;
        }
        if (r) {
            EXPECT_GT(r.w, 0) << s;
            EXPECT_GT(r.h, 0) << s;
            EXPECT_LE(static_cast<long long>(r.w) * r.h, QIMRA_MAX_PIXELS) << s;
            std::vector<uint32_t> all = r.all();  // every pixel readable
            EXPECT_EQ(all.size(), size_t(r.w) * size_t(r.h));
        }
    }
}
