// Terminal descriptions for tests, written to a temporary termcap file that
// TERMCAP then names.
#pragma once

#include <string>

#include "support/scoped_env.h"

namespace qe::test {

// The full test terminal, understood by VtScreen.
inline constexpr const char* TEST_TERMCAP =
    "qetest|qe test terminal:co#80:li#24:am:cm=\\E[%i%d;%dH:up=\\E[A:ce=\\E[K:cd=\\E[J:"
    "al=\\E[L:dl=\\E[M:AL=\\E[%dL:DL=\\E[%dM:cs=\\E[%i%d;%dr:sr=\\EM:sf=^J:so=\\E[7m:se=\\E[m:"
    "ti=\\E[?1049h:te=\\E[?1049l:\n"
    // Without row insertion and deletion.
    "qetest-noinsdel|test terminal without al and dl:co#80:li#24:am:cm=\\E[%i%d;%dH:up=\\E[A:ce=\\E[K:"
    "cd=\\E[J:cs=\\E[%i%d;%dr:sr=\\EM:sf=^J:so=\\E[7m:se=\\E[m:\n"
    // Without a scrolling region.
    "qetest-nocs|test terminal without cs:co#80:li#24:am:cm=\\E[%i%d;%dH:up=\\E[A:ce=\\E[K:cd=\\E[J:"
    "al=\\E[L:dl=\\E[M:AL=\\E[%dL:DL=\\E[%dM:so=\\E[7m:se=\\E[m:\n"
    // With character insertion and deletion, for n characters and for one.
    "qetest-chars|test terminal with IC and DC:IC=\\E[%d@:DC=\\E[%dP:ic=\\E[@:dc=\\E[P:tc=qetest:\n"
    "qetest-char1|test terminal with ic and dc:ic=\\E[@:dc=\\E[P:tc=qetest:\n";

// Writes the descriptions to this process's file (removed at exit) and
// returns its name.
std::string test_terminal_file();

// The same, and points TERMCAP and TERM at them through env, which puts
// both back when it goes; returns the file name.
std::string use_test_terminal(ScopedEnv& env, const char* name = "qetest");

// A terminal name as a test name: "qetest-nocs" becomes "qetest_nocs".
std::string terminal_test_name(const char* name);

// The same for descriptions of the test's own, written to a file of their
// own (tag tells the files of one process apart).
std::string use_terminal_descriptions(ScopedEnv& env, const char* name, const std::string& termcap,
                                      const char* tag);

}  // namespace qe::test
