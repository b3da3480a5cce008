// libFuzzer target: every input is offered to the image loader as a file
// (a read-only stream over the bytes), so all probes and readers see it.
//
// Besides crashes, the target checks that no input costs more than a small
// input can be worth, counted rather than timed:
//   memory  the heap the load holds at its peak and allocates in all, from
//           the sanitizer's allocation hooks: at most 64 MiB held (the bound
//           for any image the game opens) and 128 MiB allocated in all (a
//           chunk that claims 512 MiB used to be allocated and cleared);
//   reads   the bytes the probes and the reader take from the stream: at
//           most 16 passes over the input, plus 64 KiB for the stream's
//           buffer refills after seeks.
// An input over a bound aborts with a message saying which, so that the
// fuzzer keeps it like a crash. (libFuzzer's own -timeout, -rss_limit_mb
// and -malloc_limit_mb in run.sh catch what slips past these counts.)
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/types.h>

#include "qimra/image.h"

// The sanitizers' allocator interface; weak, so that a build without a
// sanitizer runtime still links (the memory bounds are then not checked).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                              void (*free_hook)(const volatile void *)) __attribute__((weak));
size_t __sanitizer_get_allocated_size(const volatile void *p) __attribute__((weak));
}

namespace {

constexpr long long held_bound = 64LL << 20;
constexpr long long allocated_bound = 128LL << 20;
constexpr long long read_passes = 16;
constexpr long long read_slack = 64 << 10;

std::atomic<bool> counting{false};
std::atomic<long long> held{0}, peak{0}, allocated{0};

void on_malloc(const volatile void *, size_t size)
{
    if (!counting.load(std::memory_order_relaxed)) {
        return;
    }
    const long long now = held.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    allocated.fetch_add(static_cast<long long>(size));
    long long p = peak.load();
    while (now > p && !peak.compare_exchange_weak(p, now)) {
    }
}

void on_free(const volatile void *ptr)
{
    if (!ptr || !counting.load(std::memory_order_relaxed)) {
        return;
    }
    held.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(ptr)));
}

bool hooks_installed()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks && __sanitizer_get_allocated_size &&
                                  __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
    return installed;
}

// A read-only stream over the input that counts the bytes it hands out.
struct Source {
    const uint8_t *data;
    size_t size;
    size_t pos;
    long long read;
};

ssize_t source_read(void *cookie, char *buf, size_t n)
{
    Source *s = static_cast<Source *>(cookie);
    const size_t left = s->size - s->pos;
    const size_t k = n < left ? n : left;
    std::memcpy(buf, s->data + s->pos, k);
    s->pos += k;
    s->read += static_cast<long long>(k);
    return static_cast<ssize_t>(k);
}

int source_seek(void *cookie, off64_t *off, int whence)
{
    Source *s = static_cast<Source *>(cookie);
    long long base = whence == SEEK_SET   ? 0
                     : whence == SEEK_CUR ? static_cast<long long>(s->pos)
                                          : static_cast<long long>(s->size);
    long long to = base + *off;
    if (to < 0 || to > static_cast<long long>(s->size)) {
        return -1;
    }
    s->pos = static_cast<size_t>(to);
    *off = to;
    return 0;
}

[[noreturn]] void over_bound(const char *what, long long got, long long bound, size_t size)
{
    std::fprintf(stderr, "fuzz_image: a %zu-byte input took %lld %s (bound %lld)\n", size, got, what, bound);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Source src = {data, size, 0, 0};
    cookie_io_functions_t io = {source_read, nullptr, source_seek, nullptr};
    FILE *fp = fopencookie(&src, "rb", io);
    if (!fp) {
        return 0;
    }
    const bool hooks = hooks_installed();
    held = 0;
    peak = 0;
    allocated = 0;
    counting = hooks;
    int w = -1, h = -1;
    void *pixels = load_image_stream(fp, &w, &h);
    counting = false;
    std::fclose(fp);

    if (hooks && peak.load() > held_bound) {
        over_bound("bytes of heap at once", peak.load(), held_bound, size);
    }
    if (hooks && allocated.load() > allocated_bound) {
        over_bound("bytes of heap in all", allocated.load(), allocated_bound, size);
    }
    const long long read_bound = read_passes * static_cast<long long>(size) + read_slack;
    if (src.read > read_bound) {
        over_bound("bytes of reads", src.read, read_bound, size);
    }
    if (pixels) {
        // Touch both ends of the buffer, so that a short one shows up under
        // ASan (walking all of a large image would slow the fuzzer down).
        const uint32_t *p = static_cast<const uint32_t *>(pixels);
        const size_t n = size_t(w) * size_t(h);
        volatile uint32_t sink = p[0] ^ p[n - 1];
        (void)sink;
        free_image(pixels);
    }
    return 0;
}
