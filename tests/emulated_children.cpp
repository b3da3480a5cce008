// Linked into every test program of a cross build. Death tests in the
// "threadsafe" style re-run the test program with execv(); under user-mode
// qemu without a binfmt registration the kernel cannot start an ARM program,
// so the child is started through the emulator instead: the emulator's
// command goes in front of the test program's own arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator.h"

namespace {

class EmulatedChildren : public testing::Environment {
public:
    void SetUp() override
    {
        std::vector<std::string> argv = {SCRAWLIX_EMULATOR_ARGV};
        if (argv.empty()) {
            return;
        }
        for (const std::string &a : testing::internal::GetArgvs()) {
            argv.push_back(a);
        }
        testing::internal::SetInjectableArgvs(argv);
    }
};

const testing::Environment *const emulated_children = testing::AddGlobalTestEnvironment(new EmulatedChildren);

}  // namespace
