#pragma once
// Text as the program's messages show it. Names in messages come from outside (a scene's
// file names, a description's keys and texts, a plug-in's object names) and reach a
// terminal: a raw ESC there would be taken as a command, a newline would split the message
// and a NUL would cut it short. Such bytes are shown as \xNN, two upper-case hex digits:
// every C0 control (NUL to US, so also tab and newline), DEL, and each byte that is no
// part of a valid UTF-8 sequence. Every other character, non-ASCII text included, is kept.

#include <string>
#include <string_view>

namespace lintrahost {

std::string ShownText(std::string_view text);

// The program's message lines, each with its text shown so: on stderr "lintra-host: TEXT"
// and "lintra-host: warning: TEXT", on stdout a report of what was written ("wrote ...").
void Say(std::string_view text);
void Warn(std::string_view text);
void Report(std::string_view text);

}  // namespace lintrahost
