// Readable names for value-parameterised tests. Without a name generator a
// case is numbered and CTest names it after gtest's print of the parameter,
// which for a struct is a dump of its bytes (pointers included, so the names
// change from build to build).
//
//   INSTANTIATE_TEST_SUITE_P(Table, Suite, Values(...), scrawlix_test::PrintedName());
//
// names each case "<index>_<what PrintTo or operator<< writes of it>", with
// everything but letters and digits turned into single underscores.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace scrawlix_test {

inline std::string name_from(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (std::isalnum((unsigned char)c)) {
            out += c;
        } else if (!out.empty() && out.back() != '_') {
            out += '_';
        }
    }
    while (!out.empty() && out.back() == '_') {
        out.pop_back();
    }
    return out;
}

struct PrintedName {
    template <class T> std::string operator()(const testing::TestParamInfo<T> &info) const
    {
        const std::string text = name_from(testing::PrintToString(info.param));
        return std::to_string(info.index) + (text.empty() ? "" : "_" + text);
    }
};

}  // namespace scrawlix_test
