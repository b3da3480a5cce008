// Stand-in for emscripten's <emscripten.h> while clang-tidy checks web/
// outside the browser build (scripts/tidy.sh): the one macro web/ uses, as
// emscripten defines it.
#ifndef SCRAWLIX_TIDY_EMSCRIPTEN_H_
#define SCRAWLIX_TIDY_EMSCRIPTEN_H_

#define EMSCRIPTEN_KEEPALIVE __attribute__((used))

#endif
