// Helpers shared by the file modules.
#pragma once

#include <string>

#include "core/reply.h"
#include "display/echo.h"
#include "text/buffer.h"

namespace qe {

struct Editor;
struct Buffer;

// A buffer name for the file at path: its base name, with <2>, <3>, ...
// after it while another buffer than self has that name.
std::string buffer_name_for(Editor& ed, const char* path, const Buffer* self);

// Writes bp's lines into the open output file, waits for the disk and
// closes it; false after a message when any step failed.
bool write_open_file(Editor& ed, Buffer* bp);

// File-name replies: completion, a fresh prompt, a carriage return after.
inline constexpr int FILE_REPLY = reply::FILES | reply::FRESH | reply::RETURN;

// Reads a file name and puts its adjusted form in name. Any reply result
// but TRUE is returned, and FALSE for a name too long to adjust.
int read_adjusted_name(Editor& ed, const char* prompt, char (&name)[FILE_NAME_SIZE]);

}  // namespace qe
