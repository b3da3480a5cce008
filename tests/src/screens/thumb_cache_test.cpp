// The thumbnail cache through the slot dialog: a thumbnail is decoded once
// and reused while its file stays the same; a file changed in any way that
// tells versions apart is decoded again; a file gone drops its texture.
#include "screens_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <qimra/image.h>

#include "constants.h"
#include "filedialog.h"
#include "parts.h"
#include "sdlglut_testing.h"
#include "thumb_cache.h"

namespace {

class ThumbCacheTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        thumb_cache_clear();
        switch_state(SCREEN_EDITOR);
    }

    // Opens the slot dialog and lets it decode what it has to, one
    // thumbnail a pass after its first frame.
    void open()
    {
        key('l');
        ASSERT_EQ(parts_test_current(), SCREEN_SLOT_DIALOG);
        for (int i = 0; i < 40 && fdlg_thumbnails_pending() > 0; i++) {
            pass();
        }
        ASSERT_EQ(fdlg_thumbnails_pending(), 0);
    }

    void open_and_close()
    {
        open();
        pass();
        key(SDLK_ESCAPE);
        ASSERT_EQ(parts_test_current(), SCREEN_EDITOR);
    }

    static void write_thumb(const std::string &name, uint32_t color, int side = 256)
    {
        std::vector<uint32_t> px((size_t)side * side, color);
        ASSERT_EQ(save_image(name.c_str(), px.data(), side, side, QIMRA_FMT_PNG), 0);
    }

    static void write_level(int slot)
    {
        LevelBytes lb;
        lb.i32(1);
        lb.stroke(3, true, {Vector2(-1, -0.5f), Vector2(1, -0.5f)});
        lb.markers(false, false, Vector2(), Vector2());
        ASSERT_TRUE(write_file("levels/level" + std::to_string(slot) + ".lvl", lb.b));
    }

    static std::string thumb(int slot) { return "levels/level" + std::to_string(slot) + ".lvl.png"; }

    // Sets the file's modification time to sec seconds (and nsec) since the epoch.
    static void set_mtime(const std::string &name, long sec, long nsec)
    {
        struct timespec t[2] = {{sec, nsec}, {sec, nsec}};
        ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), t, 0), 0);
    }
};

TEST_F(ThumbCacheTest, ReopeningDecodesNothing)
{
    for (int i = 0; i < 8; i++) {
        write_level(i);
        write_thumb(thumb(i), 0xFF000000u | (uint32_t)(i * 30));
    }
    const unsigned long before = thumb_cache_decodes();
    open_and_close();
    EXPECT_EQ(thumb_cache_decodes() - before, 8u);
    for (int round = 0; round < 5; round++) {
        open_and_close();
    }
    EXPECT_EQ(thumb_cache_decodes() - before, 8u);
    open();
    EXPECT_EQ(thumb_cache_decodes() - before, 8u);
    for (int i = 0; i < 8; i++) {
        EXPECT_NE(fdlg_slot_texture(i), 0u) << i;
    }
    key(SDLK_ESCAPE);
}

// Opening decodes nothing before its first frame is up, then one thumbnail
// a pass at most, shown from the next pass on; a pass that draws the whole
// picture decodes none.
TEST_F(ThumbCacheTest, ThumbnailsAreDecodedOneAPassAfterTheFirstFrame)
{
    for (int i = 0; i < 3; i++) {
        write_level(i);
        write_thumb(thumb(i), 0xFF00FF00u);
    }
    const unsigned long before = thumb_cache_decodes();
    const unsigned long drawn_before = fdlg_pictures_drawn();
    key_down('l');
    ASSERT_EQ(parts_test_current(), SCREEN_SLOT_DIALOG);
    EXPECT_EQ(fdlg_pictures_drawn() - drawn_before, 1u);
    unsigned long decodes = thumb_cache_decodes() - before;
    EXPECT_LE(decodes, 1u);
    int passes = 0;
    for (; passes < 20 && fdlg_thumbnails_pending() > 0; passes++) {
        const unsigned long drawn = fdlg_pictures_drawn();
        int shown = 0;
        for (int i = 0; i < 3; i++) {
            shown += fdlg_slot_texture(i) != 0u;
        }
        pass();
        const unsigned long now = thumb_cache_decodes() - before;
        EXPECT_LE(now, decodes + 1);
        if (now > decodes) {
            EXPECT_EQ(fdlg_pictures_drawn(), drawn) << "a pass that decodes draws no picture";
        }
        int shown_now = 0;
        for (int i = 0; i < 3; i++) {
            shown_now += fdlg_slot_texture(i) != 0u;
        }
        EXPECT_LE(shown_now, shown + 1);
        EXPECT_LE((unsigned long)shown_now, now);
        decodes = now;
    }
    EXPECT_EQ(fdlg_thumbnails_pending(), 0);
    EXPECT_EQ(decodes, 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_NE(fdlg_slot_texture(i), 0u) << i;
    }
    key_up('l');
    key(SDLK_ESCAPE);
}

// Each change that makes a file another version: its thumbnail is decoded
// at the next opening, the others are not.
TEST_F(ThumbCacheTest, AChangedFileIsDecodedAgain)
{
    struct Change {
        const char *what;
        void (*change)(const std::string &name);
    };
    const Change changes[] = {
        {"modification time",
         [](const std::string &name) {
             struct stat st;
             ASSERT_EQ(stat(name.c_str(), &st), 0);
             set_mtime(name, (long)st.st_mtim.tv_sec + 1, (long)st.st_mtim.tv_nsec);
         }},
        {"size, same inode and time",
         [](const std::string &name) {
             struct stat st;
             ASSERT_EQ(stat(name.c_str(), &st), 0);
             std::vector<unsigned char> b = read_file(name);
             b.push_back(0);  // bytes after the image's end are ignored
             ASSERT_TRUE(write_file(name, b));
             set_mtime(name, (long)st.st_mtim.tv_sec, (long)st.st_mtim.tv_nsec);
             struct stat now;
             ASSERT_EQ(stat(name.c_str(), &now), 0);
             ASSERT_EQ(now.st_ino, st.st_ino);
         }},
        {"inode, same bytes and time",
         [](const std::string &name) {
             struct stat st;
             ASSERT_EQ(stat(name.c_str(), &st), 0);
             const std::string other = name + ".new";
             ASSERT_TRUE(write_file(other, read_file(name)));
             set_mtime(other, (long)st.st_mtim.tv_sec, (long)st.st_mtim.tv_nsec);
             // keep the old inode alive so that the new file cannot reuse it
             const std::string keep = name + ".old";
             ASSERT_EQ(link(name.c_str(), keep.c_str()), 0);
             ASSERT_EQ(rename(other.c_str(), name.c_str()), 0);
         }},
    };
    for (int i = 0; i < 3; i++) {
        write_level(i);
        write_thumb(thumb(i), 0xFF00FF00u);
    }
    open_and_close();
    for (const Change &c : changes) {
        SCOPED_TRACE(c.what);
        c.change(thumb(1));
        const unsigned long before = thumb_cache_decodes();
        open_and_close();
        EXPECT_EQ(thumb_cache_decodes() - before, 1u);
        open_and_close();
        EXPECT_EQ(thumb_cache_decodes() - before, 1u);
    }
    // A thumbnail replaced by another image shows the new one.
    write_thumb(thumb(2), 0xFFFF0000u, 128);
    const unsigned long before = thumb_cache_decodes();
    open();
    EXPECT_EQ(thumb_cache_decodes() - before, 1u);
    EXPECT_NE(fdlg_slot_texture(2), 0u);
    key(SDLK_ESCAPE);
}

// Pixels decoded ahead make the texture only of the file they came from,
// as it was then: a file changed or another file in between is decoded
// anew; an unchanged one is not decoded twice.
TEST_F(ThumbCacheTest, PixelsDecodedAheadServeOnlyTheSameFile)
{
    thumb_cache_clear();
    write_thumb(thumb(0), 0xFF00FF00u);
    write_thumb(thumb(1), 0xFF0000FFu);
    struct Case {
        const char *what;
        const char *change;  // between decoding ahead and making the texture
        unsigned long decodes;
    };
    const Case cases[] = {{"unchanged", "", 1}, {"rewritten", "rewrite", 2}, {"another file asked", "other", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        thumb_cache_clear();
        const unsigned long before = thumb_cache_decodes();
        ASSERT_TRUE(thumb_decode_ahead(thumb(0).c_str()));
        EXPECT_FALSE(thumb_decode_ahead(thumb(0).c_str())) << "held already";
        if (std::string(c.change) == "rewrite") {
            write_thumb(thumb(0), 0xFFFF0000u, 128);
        } else if (std::string(c.change) == "other") {
            ASSERT_TRUE(thumb_decode_ahead(thumb(1).c_str()));
        }
        EXPECT_NE(thumb_texture(thumb(0).c_str()), 0u);
        EXPECT_EQ(thumb_cache_decodes() - before, c.decodes + (std::string(c.change) == "other" ? 1u : 0u));
        EXPECT_FALSE(thumb_decode_ahead(thumb(0).c_str())) << "kept now";
    }
}

TEST_F(ThumbCacheTest, ARemovedFileDropsAndABrokenOneIsNotDecodedAgain)
{
    for (int i = 0; i < 2; i++) {
        write_level(i);
        write_thumb(thumb(i), 0xFF0000FFu);
    }
    ASSERT_TRUE(write_file(thumb(1), {1, 2, 3}));  // not an image
    open_and_close();
    EXPECT_EQ(thumb_cache_entries(), 2);
    std::filesystem::remove(thumb(0));
    const unsigned long before = thumb_cache_decodes();
    open();
    EXPECT_EQ(fdlg_slot_texture(0), 0u);
    EXPECT_EQ(fdlg_slot_texture(1), 0u);
    EXPECT_EQ(thumb_cache_entries(), 1);
    key(SDLK_ESCAPE);
    EXPECT_EQ(thumb_cache_decodes(), before);
    // Back again: decoded at the next opening.
    write_thumb(thumb(0), 0xFF0000FFu);
    open();
    EXPECT_NE(fdlg_slot_texture(0), 0u);
    EXPECT_EQ(thumb_cache_decodes() - before, 1u);
    key(SDLK_ESCAPE);
}

// More thumbnails than the cache keeps: the oldest make room, their
// textures are deleted (texture names are few), the newest are kept.
TEST_F(ThumbCacheTest, TheCacheKeepsAtMostItsCapacity)
{
    std::filesystem::create_directory("levels/many");
    std::vector<unsigned int> texs;
    for (int i = 0; i < thumb_cache_capacity + 20; i++) {
        const std::string name = "levels/many/t" + std::to_string(i) + ".png";
        write_thumb(name, 0xFF000000u | (uint32_t)i, 16);
        const unsigned int t = thumb_texture(name.c_str());
        ASSERT_NE(t, 0u) << i;
        EXPECT_LE(thumb_cache_entries(), thumb_cache_capacity);
    }
    EXPECT_EQ(thumb_cache_entries(), thumb_cache_capacity);
    const unsigned long before = thumb_cache_decodes();
    thumb_texture(("levels/many/t" + std::to_string(thumb_cache_capacity + 19) + ".png").c_str());
    EXPECT_EQ(thumb_cache_decodes(), before);
    thumb_texture("levels/many/t0.png");
    EXPECT_EQ(thumb_cache_decodes() - before, 1u);
    thumb_cache_clear();
    EXPECT_EQ(thumb_cache_entries(), 0);
}

}  // namespace
