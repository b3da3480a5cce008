// Library initialisation flag and the moment-of-inertia functions.
#include <dromble/dromble.h>

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "dromble_internal.h"

bool dromble_was_initialized = false;

namespace {

// A Chipmunk built with its run-time checks prints a two-line banner on
// standard output when the process's first space is made. Make that first
// space here, with standard output sent to /dev/null, so the game's output
// stays clean.
void absorb_library_banner()
{
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    bool redirected = saved >= 0 && null_fd >= 0 && dup2(null_fd, STDOUT_FILENO) >= 0;
    cpSpaceFree(cpSpaceNew());
    if (redirected) {
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
    }
    if (null_fd >= 0) close(null_fd);
    if (saved >= 0) close(saved);
}

}  // namespace

void dromble_init()
{
    if (!dromble_was_initialized) {
        dromble_was_initialized = true;
        absorb_library_banner();
    }
}

float calc_moment_circle(float m, float r, const Vector2 &offs)
{
    return static_cast<float>(cpMomentForCircle(m, r, r, to_cp(offs)));
}

float calc_moment_wheel(float m, float r1, float r2, const Vector2 &offs)
{
    return static_cast<float>(cpMomentForCircle(m, r1, r2, to_cp(offs)));
}

float calc_moment_polygon(float m, const Vector2 *varr, int num_verts, const Vector2 &offs)
{
    if (varr == nullptr || num_verts < 1) return 0.0f;
    std::vector<cpVect> verts(static_cast<size_t>(num_verts));
    for (int i = 0; i < num_verts; i++) verts[i] = to_cp(varr[i]);
    return static_cast<float>(cpMomentForPoly(m, num_verts, verts.data(), to_cp(offs), 0.0));
}

float calc_moment_segment(float m, const Vector2 &a, const Vector2 &b)
{
    // m * (|b - a|^2 / 12 + |(a + b) / 2|^2), squared lengths taken directly.
    cpVect ca = to_cp(a), cb = to_cp(b);
    cpVect mid = cpvmult(cpvadd(ca, cb), 0.5);
    return static_cast<float>(m * (cpvdistsq(cb, ca) / 12.0 + cpvlengthsq(mid)));
}
