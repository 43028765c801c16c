// The state the display works from: the text it shows, the terminal it
// writes, its screen images, the echo line and the kanji settings (display
// and keyboard codes). The Editor is one (core/editor.h).
#pragma once

#include "codecs/kanji_state.h"
#include "display/display.h"
#include "display/echo.h"
#include "terminal/terminal.h"
#include "text/text_state.h"

namespace qe {

struct ScreenState : TextState {
    TermState term;
    DisplayState display;
    EchoState echo;
    KanjiState kanji;  // a plain record of the codecs
};

}  // namespace qe
