// The termcap database built into the editor, for systems without
// /etc/termcap. The entries were taken from the terminfo descriptions of the
// same names, keeping only what the terminal driver uses.
#include "terminal/termcap.h"

namespace qe {

// Supplies the text that termcap_entry searches last, through termcap_open_text. The raw literal
// keeps its backslashes: one at a line's end makes read_entry join the next line, and escapes such
// as \E stay as written until termcap_string decodes them. An entry must start with a letter in
// the first column, since read_entry passes over other lines when it looks for names. The first
// field with a given name wins, so tmux sets so and se before tc=screen to override them;
// tmux-256color reaches screen through tmux. An entry joined with its tc references must fit in
// TERMCAP_ENTRY_SIZE, or the reader ends the program.
const char* termcap_builtin() {
    // Continuation lines are indented by a tab.
    return R"TERMCAP(# Built-in terminal descriptions, used when neither TERMCAP nor
# /etc/termcap is there. Only the capabilities the terminal driver uses,
# without padding, and the keys the editor decodes.
xterm|xterm-debian|xterm terminal emulator (X Window System):\
	:co#80:li#24:cm=\E[%i%d;%dH:up=\E[A:ce=\E[K:cd=\E[J:\
	:al=\E[L:dl=\E[M:AL=\E[%dL:DL=\E[%dM:\
	:cs=\E[%i%d;%dr:sr=\EM:sf=\n:so=\E[7m:se=\E[27m:\
	:IC=\E[%d@:DC=\E[%dP:dc=\E[P:\
	:ti=\E[?1049h\E[22;0;0t:te=\E[?1049l\E[23;0;0t:\
	:ku=\EOA:kd=\EOB:kr=\EOC:kl=\EOD:kh=\EOH:@7=\EOF:\
	:kP=\E[5~:kN=\E[6~:kD=\E[3~:kI=\E[2~:ks=\E[?1h\E=:ke=\E[?1l\E>:
xterm-256color|xterm with 256 colors:\
	:tc=xterm:
screen|VT 100/ANSI X3.64 virtual terminal:\
	:co#80:li#24:cm=\E[%i%d;%dH:up=\EM:ce=\E[K:cd=\E[J:\
	:al=\E[L:dl=\E[M:AL=\E[%dL:DL=\E[%dM:\
	:cs=\E[%i%d;%dr:sr=\EM:sf=\n:so=\E[3m:se=\E[23m:\
	:IC=\E[%d@:DC=\E[%dP:dc=\E[P:\
	:ti=\E[?1049h:te=\E[?1049l:\
	:ku=\EOA:kd=\EOB:kr=\EOC:kl=\EOD:kh=\E[1~:@7=\E[4~:\
	:kP=\E[5~:kN=\E[6~:kD=\E[3~:kI=\E[2~:ks=\E[?1h\E=:ke=\E[?1l\E>:
screen-256color|GNU Screen with 256 colors:\
	:tc=screen:
# tmux reads SGR 3 as italics, so its standout is reverse video.
tmux|tmux terminal multiplexer:\
	:so=\E[7m:se=\E[27m:tc=screen:
tmux-256color|tmux with 256 colors:\
	:tc=tmux:
vt100|vt100-am|DEC VT100 (w/advanced video):\
	:co#80:li#24:cm=\E[%i%d;%dH:up=\E[A:ce=\E[K:cd=\E[J:\
	:cs=\E[%i%d;%dr:sr=\EM:sf=\n:so=\E[7m:se=\E[m:\
	:ku=\EOA:kd=\EOB:kr=\EOC:kl=\EOD:ks=\E[?1h\E=:ke=\E[?1l\E>:
vt220|vt200|DEC VT220:\
	:co#80:li#24:cm=\E[%i%d;%dH:up=\E[A:ce=\E[K:cd=\E[J:\
	:al=\E[L:dl=\E[M:AL=\E[%dL:DL=\E[%dM:\
	:cs=\E[%i%d;%dr:sr=\EM:sf=\ED:so=\E[7m:se=\E[27m:\
	:IC=\E[%d@:DC=\E[%dP:dc=\E[P:\
	:ku=\E[A:kd=\E[B:kr=\E[C:kl=\E[D:kh=\E[1~:@7=\E[4~:\
	:kP=\E[5~:kN=\E[6~:kD=\E[3~:kI=\E[2~:
# The console's size comes from the kernel, not from here.
linux|Linux console:\
	:cm=\E[%i%d;%dH:up=\E[A:ce=\E[K:cd=\E[J:\
	:al=\E[L:dl=\E[M:AL=\E[%dL:DL=\E[%dM:\
	:cs=\E[%i%d;%dr:sr=\EM:sf=\n:so=\E[7m:se=\E[27m:\
	:ku=\E[A:kd=\E[B:kr=\E[C:kl=\E[D:kh=\E[1~:@7=\E[4~:\
	:kP=\E[5~:kN=\E[6~:kD=\E[3~:kI=\E[2~:
rxvt-unicode|rxvt-unicode terminal (X Window System):\
	:co#80:li#24:cm=\E[%i%d;%dH:up=\E[A:ce=\E[K:cd=\E[J:\
	:al=\E[L:dl=\E[M:AL=\E[%dL:DL=\E[%dM:\
	:cs=\E[%i%d;%dr:sr=\EM:sf=\n:so=\E[7m:se=\E[27m:\
	:ti=\E[?1049h:te=\E[r\E[?1049l:\
	:ku=\E[A:kd=\E[B:kr=\E[C:kl=\E[D:kh=\E[7~:@7=\E[8~:\
	:kP=\E[5~:kN=\E[6~:kD=\E[3~:kI=\E[2~:ks=\E=:ke=\E>:
rxvt-unicode-256color|rxvt-unicode terminal with 256 colors (X Window System):\
	:tc=rxvt-unicode:
ansi|ansi/pc-term compatible with color:\
	:co#80:li#24:cm=\E[%i%d;%dH:up=\E[A:ce=\E[K:cd=\E[J:\
	:al=\E[L:dl=\E[M:AL=\E[%dL:DL=\E[%dM:\
	:sf=\n:so=\E[7m:se=\E[m:\
	:ku=\E[A:kd=\E[B:kr=\E[C:kl=\E[D:kh=\E[H:
)TERMCAP";
}

}  // namespace qe
