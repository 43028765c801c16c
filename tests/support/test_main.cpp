// The tests' main: GoogleTest with two watchers over every test. One
// fails the run when a test leaves the process environment changed (the
// tests share one process, and a leaked TERMCAP or HOME changes what later
// tests and the programs they start see). The other counts the tests that
// could not run for want of tmux and says so at the end, so that they do
// not pass unnoticed as skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/tmux.h"

extern char** environ;

namespace {

std::vector<std::string> environment_now() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::sort(env.begin(), env.end());
    return env;
}

class Watcher : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { before_ = environment_now(); }

    void OnTestEnd(const ::testing::TestInfo& info) override {
        const ::testing::TestResult& result = *info.result();
        if (result.Skipped()) {
            for (int i = 0; i < result.total_part_count(); ++i)
                if (std::string(result.GetTestPartResult(i).message()).find(qe::test::kNoTmux) !=
                    std::string::npos) {
                    ++without_tmux_;
                    break;
                }
        }
        std::vector<std::string> after = environment_now();
        if (after == before_) return;
        std::vector<std::string> added, removed;
        std::set_difference(after.begin(), after.end(), before_.begin(), before_.end(),
                            std::back_inserter(added));
        std::set_difference(before_.begin(), before_.end(), after.begin(), after.end(),
                            std::back_inserter(removed));
        std::fprintf(stderr, "[ ENV LEAK ] %s.%s left the environment changed:\n", info.test_suite_name(),
                     info.name());
        for (const auto& v : removed) std::fprintf(stderr, "    was: %s\n", v.c_str());
        for (const auto& v : added) std::fprintf(stderr, "    now: %s\n", v.c_str());
        leaks_.push_back(std::string(info.test_suite_name()) + "." + info.name());
    }

    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        if (without_tmux_ > 0)
            std::printf("%d end-to-end tests did not run: %s (install it: apt-get install tmux)\n",
                        without_tmux_, qe::test::kNoTmux);
        if (!leaks_.empty()) {
            std::printf("%zu tests left the environment changed:\n", leaks_.size());
            for (const auto& name : leaks_) std::printf("    %s\n", name.c_str());
        }
    }

    bool leaked() const { return !leaks_.empty(); }

private:
    std::vector<std::string> before_;
    std::vector<std::string> leaks_;
    int without_tmux_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    auto* watcher = new Watcher;  // the listener list owns it
    ::testing::UnitTest::GetInstance()->listeners().Append(watcher);
    int status = RUN_ALL_TESTS();
    return status != 0 || watcher->leaked() ? 1 : 0;
}
