// soundgen: makes Scrawlix's sound effects and writes them into the data
// folder given on the command line, as 16-bit mono PCM WAV files at 22050 Hz:
//
//   snd_chalk.wav     0.6 s loop of chalk scratching on the board (played
//                     while a stroke is drawn, louder for a faster stroke)
//   snd_move.wav      a light tick: the selection moved
//   snd_take.wav      two rising ticks: an entry taken
//   snd_question.wav  a soft bell-like note: a question asked
//   snd_landing.wav   a dull thump: the figure lands
//   snd_step.wav      a soft footstep
//   snd_fellout.wav   a gliding whistle down: the figure fell out
//   snd_cheer.wav     a four-note jingle: the goal reached
//   snd_undo.wav      a short blip down: a stroke taken back
//
// Only integer arithmetic: the same program writes the same bytes on every
// machine (the ARM builds are checked against the build machine). Every
// sound is low-passed, starts and ends softly and peaks well below full
// scale: nothing sharp even at the loudest volume. Each file is written
// under a temporary name and renamed into place.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const int rate = 22050;

int ms(int m) { return (int)((int64_t)m * rate / 1000); }

uint32_t hash32(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Noise in -32768 .. 32767.
int noise(uint32_t seed, int i) { return (int)(hash32(seed * 0x9e3779b9U + (uint32_t)i) >> 16) - 32768; }

// sin(2 pi phase / 2^32) in -32768 .. 32768: a parabola refined once (error
// below 0.1 %).
int isin(uint32_t phase)
{
    const int x = (int)(int16_t)(uint16_t)(phase >> 16);  // -32768 .. 32767 is -pi .. pi
    const int ax = x < 0 ? -x : x;
    int y = (x * (32768 - ax)) >> 13;  // 4 u (1 - |u|), Q15
    const int ay = y < 0 ? -y : y;
    y += (int)(((int64_t)((y * ay) >> 15) - y) * 7373 >> 15);  // + 0.225 (y |y| - y)
    return y;
}

// Phase step of a frequency in millihertz.
uint32_t step_of(int64_t mhz) { return (uint32_t)((mhz << 32) / ((int64_t)rate * 1000)); }

// One-pole low-pass coefficient (Q16) for a cut-off in Hz: 1 - exp(-2 pi f / rate),
// by its series to the third term (good below a quarter of the rate).
int64_t lp_coef(int hz)
{
    const int64_t w = (int64_t)hz * 411775 / rate;  // 2 pi f / rate in Q16
    int64_t c = w - (w * w >> 17) + (w * w >> 16) * w / (6 << 16);
    return std::clamp<int64_t>(c, 1, 65535);
}

// Per-sample decay factor (Q16) for a half-life of `half` samples.
int64_t decay_of(int half) { return 65536 - 45426 / std::max(half, 1); }

struct Track {
    std::vector<int32_t> s;

    explicit Track(int len) : s((size_t)len, 0) {}

    // Envelope (Q16) at sample i of a sound: linear attack, then a decay
    // with the given half-life; a 5 ms fade before `len` ends it.
    static std::vector<int32_t> envelope(int len, int attack, int half)
    {
        std::vector<int32_t> e((size_t)len);
        const int64_t k = decay_of(half);
        int64_t level = 65536;
        const int fade = std::min(ms(5), len);
        for (int i = 0; i < len; i++) {
            int64_t v = i < attack ? (int64_t)65536 * i / attack : level;
            if (i >= attack) {
                level = level * k >> 16;
            }
            if (i >= len - fade) {
                v = v * (len - i) / fade;
            }
            e[(size_t)i] = (int32_t)v;
        }
        return e;
    }

    // A tone gliding from f0 to f1 (millihertz) with harmonics 2 and 3 at
    // h2, h3 (of 256), amplitude amp.
    void tone(int at, int len, int64_t f0, int64_t f1, int amp, int attack, int half, int h2 = 0, int h3 = 0)
    {
        const std::vector<int32_t> e = envelope(len, attack, half);
        uint32_t p1 = 0, p2 = 0, p3 = 0;
        for (int i = 0; i < len && at + i < (int)s.size(); i++) {
            const int64_t f = f0 + (f1 - f0) * i / len;
            const uint32_t st = step_of(f);
            int64_t v = isin(p1) * 256 + isin(p2) * h2 + isin(p3) * h3;
            p1 += st;
            p2 += st * 2;
            p3 += st * 3;
            v = (v >> 8) * amp >> 15;
            s[(size_t)at + (size_t)i] += (int32_t)(v * e[(size_t)i] >> 16);
        }
    }

    // Noise band-passed between lo and hi Hz, amplitude amp.
    void hiss(int at, int len, uint32_t seed, int lo, int hi, int amp, int attack, int half)
    {
        const std::vector<int32_t> e = envelope(len, attack, half);
        const int64_t clo = lp_coef(lo), chi = lp_coef(hi);
        int64_t a = 0, b = 0, c = 0;
        for (int i = 0; i < len && at + i < (int)s.size(); i++) {
            const int64_t x = noise(seed, i);
            a += (x - a) * chi >> 16;  // below hi, twice
            b += (a - b) * chi >> 16;
            c += (b - c) * clo >> 16;  // what lies below lo is taken off
            const int64_t v = (b - c) * amp >> 15;
            s[(size_t)at + (size_t)i] += (int32_t)(v * e[(size_t)i] >> 16);
        }
    }

    // A final gentle low-pass, and the peak brought to `peak`.
    std::vector<int16_t> finish(int cutoff, int peak) const
    {
        const int64_t c = lp_coef(cutoff);
        std::vector<int64_t> f(s.size());
        int64_t y = 0, top = 1;
        for (size_t i = 0; i < s.size(); i++) {
            y += (s[i] - y) * c >> 16;
            f[i] = y;
            top = std::max(top, y < 0 ? -y : y);
        }
        std::vector<int16_t> out(s.size());
        for (size_t i = 0; i < s.size(); i++) {
            out[i] = (int16_t)(f[i] * peak / top);
        }
        return out;
    }
};

// ---------------------------------------------------------------- sounds

std::vector<int16_t> chalk()
{
    // Stick-slip of the chalk: grains of scratch of random strength every
    // 10-30 ms, over a band of hiss; the tail is cross-faded into the head
    // so the loop has no seam.
    const int len = ms(600), fade = ms(60);
    Track t(len + fade);
    t.hiss(0, len + fade, 7, 700, 3200, 9000, 1, 1 << 30);
    uint32_t r = 1234;
    int at = 0;
    while (at < len + fade) {
        r = hash32(r);
        const int glen = ms(10 + (int)(r % 21));
        const int amp = 6000 + (int)((r >> 8) % 14000);
        t.hiss(at, glen + ms(15), r, 900 + (int)((r >> 16) % 900), 4200, amp, ms(3), ms(6));
        at += glen;
    }
    std::vector<int16_t> a = t.finish(5000, 9000);
    std::vector<int16_t> out((size_t)len);
    for (int i = 0; i < len; i++) {
        int v = a[(size_t)i];
        if (i < fade) {
            v = (int)(((int64_t)a[(size_t)i] * i + (int64_t)a[(size_t)len + (size_t)i] * (fade - i)) / fade);
        }
        out[(size_t)i] = (int16_t)v;
    }
    return out;
}

std::vector<int16_t> move_tick()
{
    Track t(ms(40));
    t.tone(0, ms(40), 1500000, 1400000, 20000, ms(1), ms(5), 40, 0);
    return t.finish(5000, 4000);
}

std::vector<int16_t> take_tick()
{
    Track t(ms(110));
    t.tone(0, ms(50), 880000, 880000, 20000, ms(1), ms(9), 50, 0);
    t.tone(ms(40), ms(70), 1320000, 1320000, 20000, ms(1), ms(12), 50, 0);
    return t.finish(5000, 5000);
}

std::vector<int16_t> question()
{
    Track t(ms(500));
    t.tone(0, ms(500), 587330, 587330, 20000, ms(15), ms(90), 64, 16);
    t.tone(0, ms(500), 880000, 880000, 6000, ms(15), ms(60));
    return t.finish(4000, 5000);
}

std::vector<int16_t> landing()
{
    Track t(ms(240));
    t.tone(0, ms(240), 110000, 45000, 24000, ms(2), ms(45), 40, 0);
    t.hiss(0, ms(120), 3, 60, 500, 26000, ms(2), ms(20));
    return t.finish(1500, 14000);
}

std::vector<int16_t> step()
{
    Track t(ms(80));
    t.tone(0, ms(80), 150000, 110000, 16000, ms(2), ms(12));
    t.hiss(0, ms(60), 5, 150, 900, 20000, ms(2), ms(8));
    return t.finish(2000, 6000);
}

std::vector<int16_t> fell_out()
{
    Track t(ms(750));
    t.tone(0, ms(750), 700000, 160000, 20000, ms(20), ms(400), 30, 20);
    return t.finish(3000, 6000);
}

std::vector<int16_t> cheer()
{
    const int notes[] = {523251, 659255, 783991, 1046502};
    Track t(ms(900));
    for (int n = 0; n < 4; n++) {
        const int len = n < 3 ? ms(300) : ms(560);
        t.tone(ms(110) * n, len, notes[n], notes[n], 16000, ms(6), n < 3 ? ms(70) : ms(160), 80, 24);
    }
    return t.finish(5000, 7000);
}

std::vector<int16_t> undo()
{
    Track t(ms(120));
    t.tone(0, ms(120), 900000, 450000, 20000, ms(3), ms(30), 40, 0);
    return t.finish(4000, 4500);
}

// ---------------------------------------------------------------- files

void put16(std::vector<unsigned char> &b, unsigned v)
{
    b.push_back((unsigned char)(v & 0xff));
    b.push_back((unsigned char)((v >> 8) & 0xff));
}

void put32(std::vector<unsigned char> &b, uint32_t v)
{
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

bool write_wav(const std::string &dir, const char *name, const std::vector<int16_t> &samples)
{
    std::vector<unsigned char> b;
    const uint32_t data = (uint32_t)samples.size() * 2;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put32(b, 36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, rate);
    put32(b, rate * 2);
    put16(b, 2);
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, data);
    for (int16_t s : samples) {
        put16(b, (uint16_t)s);
    }
    const std::string path = dir + "/" + name;
    const std::string tmp = path + ".tmp" + std::to_string(getpid());
    FILE *f = fopen(tmp.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "soundgen: cannot write %s\n", tmp.c_str());
        return false;
    }
    const bool ok = fwrite(b.data(), 1, b.size(), f) == b.size();
    if (fclose(f) != 0 || !ok || rename(tmp.c_str(), path.c_str()) != 0) {
        fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
        remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: soundgen DATA_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct {
        const char *name;
        std::vector<int16_t> (*make)();
    } const sounds[] = {
        {"snd_chalk.wav", chalk},       {"snd_move.wav", move_tick},  {"snd_take.wav", take_tick},
        {"snd_question.wav", question}, {"snd_landing.wav", landing}, {"snd_step.wav", step},
        {"snd_fellout.wav", fell_out},  {"snd_cheer.wav", cheer},     {"snd_undo.wav", undo},
    };
    for (const auto &s : sounds) {
        if (!write_wav(dir, s.name, s.make())) {
            return 1;
        }
    }
    return 0;
}
