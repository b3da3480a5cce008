// Records every callback of the window layer as one line of text, so a test
// can compare what the screens would have received.
#ifndef SCRAWLIX_TESTS_SHELL_RECORDER_H
#define SCRAWLIX_TESTS_SHELL_RECORDER_H

#include "sdlglut.h"
#include "sdlglut_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rec {

inline std::vector<std::string> &log()
{
    static std::vector<std::string> lines;
    return lines;
}

inline void add(const std::string &s) { log().push_back(s); }
inline std::string xy(int x, int y) { return " " + std::to_string(x) + "," + std::to_string(y); }

inline void display() { add("display"); }
inline void idle() { glutPostRedisplay(); }
inline void reshape(int w, int h) { add("reshape " + std::to_string(w) + "x" + std::to_string(h)); }
inline void keyb(unsigned char k, int x, int y) { add("key " + std::to_string(k) + " down" + xy(x, y)); }
inline void keyb_up(unsigned char k, int x, int y) { add("key " + std::to_string(k) + " up" + xy(x, y)); }
inline void spec(int k, int x, int y) { add("spec " + std::to_string(k) + " down" + xy(x, y)); }
inline void spec_up(int k, int x, int y) { add("spec " + std::to_string(k) + " up" + xy(x, y)); }
inline void mouse(int bn, int state, int x, int y)
{
    add("mouse " + std::to_string(bn) + (state == GLUT_DOWN ? " down" : state == GLUT_UP ? " up" : " ?") + xy(x, y));
}
inline void motion(int x, int y) { add("motion" + xy(x, y)); }
inline void pasv(int x, int y) { add("pasv" + xy(x, y)); }

// Registers every recorder except idle and reshape.
inline void register_input()
{
    glutDisplayFunc(display);
    glutKeyboardFunc(keyb);
    glutKeyboardUpFunc(keyb_up);
    glutSpecialFunc(spec);
    glutSpecialUpFunc(spec_up);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);
    glutPassiveMotionFunc(pasv);
}

}  // namespace rec

// Opens (or resets) the headless window and clears the log.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sdlglut_test_open());
        rec::log().clear();
    }
    static const std::vector<std::string> &log() { return rec::log(); }
};

#endif
