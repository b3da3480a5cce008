// Front end: format table, probing on load, format choice on save.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <csignal>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "image_impl.h"
#include "image_test_util.h"

using namespace qimra_test;

TEST(ImageFrontEnd, ChannelShiftsGiveTheAarrggbbWord)
{
    EXPECT_EQ(_qimra_rshift, 16);
    EXPECT_EQ(_qimra_gshift, 8);
    EXPECT_EQ(_qimra_bshift, 0);
    EXPECT_EQ(_qimra_ashift, 24);
    // The arguments come as red, green, blue, alpha, while alpha lands in the top byte: 0x44 goes
    // to bits 24 to 31 and 0x33 to the lowest eight.
    EXPECT_EQ(qimra::pack_pixel(0x11, 0x22, 0x33, 0x44), 0x44112233u);
}

TEST(ImageFrontEnd, TablesListTheFiveCodecsInFormatCodeOrder)
{
    // The index is the format code. Code 0 stands for no format, so its suffix is empty and its
    // check is null; the null entries at index 6 mark the end of both tables.
    const char *suffixes[] = {"", ".png", ".jpg", ".tga", ".ppm", ".rgbe"};
    for (int i = 0; i < 6; i++) {
        EXPECT_STREQ(qimra::suffix_list[i], suffixes[i]);
    }
    EXPECT_EQ(qimra::suffix_list[6], nullptr);
    EXPECT_EQ(qimra::fmt_func[0].check, nullptr);
    EXPECT_EQ(qimra::fmt_func[1].load, &qimra::load_png);
    EXPECT_EQ(qimra::fmt_func[2].load, &qimra::load_jpeg);
    EXPECT_EQ(qimra::fmt_func[3].load, &qimra::load_tga);
    EXPECT_EQ(qimra::fmt_func[4].load, &qimra::load_ppm);
    EXPECT_EQ(qimra::fmt_func[5].load, &qimra::load_rgbe);
    EXPECT_EQ(qimra::fmt_func[6].check, nullptr);
    EXPECT_EQ(qimra::fmt_func[6].load, nullptr);
    EXPECT_EQ(qimra::fmt_func[6].save, nullptr);
}

TEST(ImageFrontEnd, MissingFileIsReportedAndGivesNull)
{
    Loaded r = load("qimra_no_such_dir/none.png");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.err, "Image loading error: could not open file qimra_no_such_dir/none.png\n");
}

// Content no probe accepts: the probes say nothing (the RGBE probe used to
// print its parse error, with a stale errno); the front end names the file.
TEST(ImageFrontEnd, UnknownContentGivesNullAndOneLineNamingTheFile)
{
    // The p3 case shares its first letter with the accepted P6 but must still be refused. Two
    // cases hold an empty line, which is what ends the header in an RGBE file.
    const char *const cases[][2] = {
        {"text", "hello\nworld\n"},
        {"blank_line", "x\n\nmore\n"},
        {"p3", "P3\n\n1 1\n255\n1 2 3\n"},
        {"empty", ""},
    };
    for (const auto &c : cases) {
        const std::string name = std::string("unknown_") + c[0];
        Loaded r = load_bytes(name, c[1]);
        EXPECT_FALSE(r) << c[0];
        EXPECT_EQ(r.err.rfind("Image loading error: ", 0), 0u) << r.err;
        // Only the end of the path is compared, together with the text after it, so the directory
        // of the scratch file does not matter.
        EXPECT_NE(r.err.find(name + " is not an image of a known format\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("RGBE"), std::string::npos) << r.err;
        // The first newline being the last character proves that exactly one line was printed.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c[0] << ": one line only: " << r.err;
    }
}

TEST(ImageFrontEnd, FilesShorterThanAProbeReadAreNotAcceptedByIt)
{
    struct Case {
        const char *name;
        std::string data;
        int (*check)(FILE *);
    };
    // Each entry is one byte shorter than the data accepted further down: 7 against 8 for PNG, 9
    // against 10 for JPEG, 17 against 18 for TGA, 1 against 2 for PPM. The explicit lengths matter
    // for JPEG, whose zero byte would otherwise end the string early.
    const Case cases[] = {
        {"png7", std::string("\x89PNG\r\n\x1a", 7), qimra::check_png},
        {"jpeg9", std::string("\xff\xd8\xff\xe0\0\x10JFI", 9), qimra::check_jpeg},
        {"tga17", "TRUEVISION-XFILE.", qimra::check_tga},
        {"ppm1", "P", qimra::check_ppm},
    };
    for (const Case &c : cases) {
        // A new stream for each probe, so that it reads from the first byte.
        MemFile f(c.data);
        EXPECT_EQ(c.check(f.fp), 0) << c.name;
    }
    MemFile png(std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_NE(qimra::check_png(png.fp), 0);
    MemFile jpeg(std::string("\xff\xd8\xff\xe0??JFIF", 10));
    EXPECT_NE(qimra::check_jpeg(jpeg.fp), 0);
    // The question mark takes the place of the signature's closing zero byte, and the probe
    // accepts it; in the same way the JPEG data above has arbitrary bytes before JFIF.
    MemFile tga(std::string("TRUEVISION-XFILE.?", 18));
    EXPECT_NE(qimra::check_tga(tga.fp), 0);
    MemFile ppm("P6");
    EXPECT_NE(qimra::check_ppm(ppm.fp), 0);
}

TEST(ImageFrontEnd, SaveChoosesTheFormatBySuffixOrCode)
{
    const std::vector<uint32_t> px = test_picture(3, 2);
    struct Case {
        const char *name;
        unsigned fmt;
        int result;
        std::string err;  // %s stands for the path
        bool created;
    };
    // Code 0 picks the format by suffix, with case respected, so caps.PNG is unknown. Any other
    // code overrides the suffix: as_jpeg.png with 2 reaches the JPEG writer and code1.bin with 1
    // becomes a PNG. An unknown suffix or a code past 5 is refused before the file is opened, so
    // nothing is created, whereas a refusal by the format's own writer comes after opening and
    // leaves an empty file.
    const Case cases[] = {
        {"noext", 0, -1, "Image saving error: failed to infer filetype (unknown suffix in %s)\n", false},
        {"caps.PNG", 0, -1, "Image saving error: failed to infer filetype (unknown suffix in %s)\n", false},
        {"other.gif", 0, -1, "Image saving error: failed to infer filetype (unknown suffix in %s)\n", false},
        {"bad_code.png", 6, -1, "Image saving error: error saving %s, invalid format specification\n", false},
        {"huge_code.png", 0xffffffffu, -1, "Image saving error: error saving %s, invalid format specification\n",
         false},
        {"pic.rgbe", 0, -1, "", true},
        {"pic.jpg", 0, -1, "saving jpeg files is not implemented yet\n", true},
        {"as_jpeg.png", 2, -1, "saving jpeg files is not implemented yet\n", true},
        {"pic.png", 0, 0, "", true},
        {"pic.tga", 0, 0, "", true},
        {"pic.ppm", 0, 0, "", true},
        {"code1.bin", 1, 0, "", true},
    };
    for (const Case &c : cases) {
        const std::string path = scratch(std::string("save_") + c.name);
        // A file left by an earlier run would make the check for creation below meaningless.
        std::remove(path.c_str());
        Saved s = save(path, px, 3, 2, c.fmt);
        std::string err = c.err;
        size_t at = err.find("%s");
        if (at != std::string::npos) {
            err.replace(at, 2, path);
        }
        EXPECT_EQ(s.result, c.result) << c.name;
        EXPECT_EQ(s.err, err) << c.name;
        FILE *f = std::fopen(path.c_str(), "rb");
        EXPECT_EQ(f != nullptr, c.created) << c.name;
        if (f) {
            std::fclose(f);
        }
        if (c.created && c.result != 0) {
            EXPECT_TRUE(read_file(path).empty()) << c.name << ": refused saves leave the file empty";
        }
    }
}

TEST(ImageFrontEnd, SaveToUnopenablePathIsReported)
{
    const std::vector<uint32_t> px = test_picture(1, 1);
    Saved s = save("qimra_no_such_dir/x.png", px, 1, 1, 0);
    EXPECT_EQ(s.result, -1);
    EXPECT_EQ(s.err, "Image saving error: could not open file qimra_no_such_dir/x.png for writing\n");
}

TEST(ImageFrontEnd, SavedFilesOfEveryWritableFormatLoadBackWithTheirFormat)
{
    const std::vector<uint32_t> px = test_picture(5, 4);
    for (const char *suffix : {".png", ".tga", ".ppm"}) {
        const std::string path = scratch(std::string("roundtrip") + suffix);
        ASSERT_EQ(save(path, px, 5, 4, 0).result, 0) << suffix;
        Loaded r = load(path);
        ASSERT_TRUE(r) << suffix << r.err;
        EXPECT_EQ(r.err, "") << suffix;
        EXPECT_EQ(r.w, 5);
        EXPECT_EQ(r.h, 4);
        // PPM stores no alpha, so this holds only while test_picture gives its pixels the alpha
        // that the loader fills in.
        EXPECT_EQ(r.all(), px) << suffix;
    }
}

TEST(ImageFrontEnd, LoadImageStreamReadsAnOpenStreamAndLeavesItOpen)
{
    const std::vector<uint32_t> px = test_picture(2, 2);
    const std::string path = scratch("stream.ppm");
    ASSERT_EQ(save(path, px, 2, 2, 0).result, 0);
    MemFile f(read_file(path));
    int w = 0, h = 0;
    void *p = load_image_stream(f.fp, &w, &h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    // 2 x 2 pixels of four bytes each make the 16 bytes compared.
    EXPECT_EQ(std::memcmp(p, px.data(), 16), 0);
    free_image(p);
    EXPECT_EQ(std::fseek(f.fp, 0, SEEK_SET), 0);  // still usable
}

namespace {

// save_image in a child process whose files may not grow past `limit` bytes
// (RLIMIT_FSIZE standing in for a full disk): its result and what it
// printed on standard error.
Saved save_on_full_disk(const std::string &path, const std::vector<uint32_t> &px, int w, int h, unsigned fmt,
                        rlim_t limit)
{
    int fds[2];
    if (pipe(fds) != 0) {
        return Saved{-2, "no pipe"};
    }
    // The size limit and the ignored signal last as long as the process, so they are set in a
    // child and leave the other tests alone.
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 2);
        // By default SIGXFSZ kills a process that writes past its limit. When it is ignored the
        // write fails with an error instead, which is what the savers have to notice.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl = {limit, limit};
        setrlimit(RLIMIT_FSIZE, &rl);
        const int r = save_image(path.c_str(), const_cast<uint32_t *>(px.data()), w, h, fmt);
        // _exit skips the exit handlers and stream buffers inherited from the test program, which
        // would otherwise run or be flushed a second time. The status is 1 for a result of -1 and
        // 0 for anything else.
        _exit(r == -1 ? 1 : 0);
    }
    // The parent has to drop its own writing end, or the read loop below would never see the end
    // of the pipe.
    close(fds[1]);
    std::string err;
    char buf[256];
    ssize_t n;
    // The pipe is drained before waiting for the child: a child blocked on a full pipe could not
    // exit, and both processes would hang.
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
        err.append(buf, size_t(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Status 1 turns back into -1 and 0 stays 0. The values -2 (no pipe) and -3 (child ended by a
    // signal) cannot be mistaken for a result of the save.
    return Saved{WIFEXITED(status) ? -WEXITSTATUS(status) : -3, err};
}

}  // namespace

TEST(ImageFrontEnd, WriterFailuresAreReportedAsMinusOne)
{
    // noise, so that even the compressed PNG is larger than a stream buffer
    std::vector<uint32_t> px(128 * 128);
    uint32_t seed = 12345;
    // A fixed seed gives the same noise on each run, and the top byte is forced to 0xff so that
    // all pixels are opaque.
    for (uint32_t &p : px) {
        seed = seed * 1103515245u + 12345u;
        p = seed | 0xff000000u;
    }
    struct Case {
        unsigned fmt;
        std::string err;
    };
    const Case cases[] = {
        {1, "libpng error: Write Error\n"},
        {3, "save_tga: failed to write to file\n"},
        {4, "save_ppm: failed to write to file\n"},
    };
    const std::string path = scratch("full_disk");
    for (const Case &c : cases) {
        // 128 x 128 pixels are 49152 bytes even without alpha, far above the limit of 4096, so the
        // writer meets the error in the middle of its output.
        Saved s = save_on_full_disk(path, px, 128, 128, c.fmt, 4096);
        EXPECT_EQ(s.result, -1) << c.fmt;
        EXPECT_EQ(s.err, c.err) << c.fmt;
    }
    // small images stay in the stream buffer until the end of the save
    const std::vector<uint32_t> one = test_picture(1, 1);
    // Even one pixel needs more than 8 bytes in these formats; the TGA header alone takes 18. The
    // error may first appear when the buffer is flushed, so a saver that ignored a failing flush
    // or close would wrongly report 0.
    for (unsigned fmt : {1u, 3u, 4u}) {
        EXPECT_EQ(save_on_full_disk(path, one, 1, 1, fmt, 8).result, -1) << fmt;
    }
}

// Saving never waits on what stands at the name either: a FIFO (whose open
// for writing would wait for a reader) and a device are refused at once,
// untouched.
TEST(ImageFrontEnd, OnlyRegularFilesAreWritten)
{
    const std::string fifo = scratch("fifo_out.png");
    // mkfifo fails if the name already exists, so a leftover from an earlier run has to go first.
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::vector<uint32_t> px = test_picture(2, 2);
    for (const std::string &name : {fifo, std::string("/dev/null")}) {
        alarm(20);  // a hang ends the test here
        Saved s = save(name, px, 2, 2, QIMRA_FMT_PNG);
        // Cancels the pending alarm, which would otherwise kill the process during a later test.
        alarm(0);
        EXPECT_EQ(s.result, -1) << name;
        EXPECT_EQ(s.err, "Image saving error: " + name + " is not a regular file\n");
    }
    std::remove(fifo.c_str());
}

// A FIFO or a device named like an image is refused at once: opening a FIFO
// for reading used to wait for a writer for ever.
TEST(ImageFrontEnd, OnlyRegularFilesAreRead)
{
    const std::string fifo = scratch("fifo.png");
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Each name would misbehave differently if it were read: the FIFO waits for a writer,
    // /dev/zero never ends and /dev/null ends at once. All three must give the same message.
    const char *const names[] = {fifo.c_str(), "/dev/zero", "/dev/null"};
    for (const char *name : names) {
        // a hang would end the test by the alarm
        alarm(20);
        Loaded r = load(name);
        alarm(0);
        EXPECT_FALSE(r) << name;
        EXPECT_EQ(r.err, std::string("Image loading error: ") + name + " is not a regular file\n");
    }
    std::remove(fifo.c_str());
}

// load_image_within refuses a larger image after its header, before
// allocating its pixels, and says so with the file, its size and the limit;
// images within the limit load.
TEST(ImageFrontEnd, SizeLimitRefusesLargerImagesBeforeDecoding)
{
    struct Case {
        int w, h;
        unsigned int fmt;
        bool ok;
    };
    // The limit is inclusive and applies to each side on its own: 1024 x 1024 loads, while 1025 x
    // 4 is refused although it has only 4100 pixels.
    const Case cases[] = {
        {1024, 1024, QIMRA_FMT_PNG, true},  {1025, 4, QIMRA_FMT_PNG, false}, {4, 1025, QIMRA_FMT_PNG, false},
        {2048, 2048, QIMRA_FMT_PNG, false}, {1100, 2, QIMRA_FMT_TGA, false}, {1100, 2, QIMRA_FMT_PPM, false},
        {256, 256, QIMRA_FMT_TGA, true},
    };
    for (const Case &c : cases) {
        // The name has no suffix, so the save depends on the format code and the load on the
        // content.
        const std::string name =
            scratch("limit_" + std::to_string(c.w) + "x" + std::to_string(c.h) + "_" + std::to_string(c.fmt));
        std::vector<uint32_t> px(size_t(c.w) * size_t(c.h), 0xff204060u);
        ASSERT_EQ(save_image(name.c_str(), px.data(), c.w, c.h, c.fmt), 0);
        int w = 0, h = 0;
        testing::internal::CaptureStderr();
        void *p = load_image_within(name.c_str(), 1024, 1024, &w, &h);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(p != nullptr, c.ok) << c.w << "x" << c.h;
        const char *fmt_name = c.fmt == QIMRA_FMT_PNG ? "PNG" : c.fmt == QIMRA_FMT_TGA ? "TGA" : "PPM";
        const std::string refusal = "Image loading error: " + name + " as " + fmt_name + ": the image is " +
                                    std::to_string(c.w) + " x " + std::to_string(c.h) +
                                    " pixels, larger than the 1024 x 1024 allowed here\n";
        // An image within the limit must print nothing at all, not merely omit the refusal.
        EXPECT_EQ(err, c.ok ? "" : refusal) << c.w << "x" << c.h;
        if (p) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
        // p is null for the refused images, so free_image has to accept null.
        free_image(p);
        // the limit holds for that call only
        Loaded r = load(name);
        EXPECT_TRUE(r) << c.w << "x" << c.h;
    }
}
