#pragma once
// The program's command line: one table of options, each with the commands that take it,
// its argument and its check, from which the help, the parsing and the refusals all come.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/base/win_types.h"
#include "lintra-host/line_setup.h"

namespace lintrahost {

enum class Command { Info, Render, Viewport, Save };
// The command's word on the command line.
std::string_view CommandName(Command command);

// The scene's kind shows in its name. One of another kind is a usage error; a file of a
// known kind that is missing or broken is a failure, found when it is read.
enum class SceneKind { None, Demo, Description, Obj, SceneFile };

// What --scene names, by its value and, for files, the extension (case ignored).
SceneKind SceneKindOf(std::string_view scene);
// What --scene says of a name of no kind it knows.
std::string UnknownSceneKind(std::string_view scene);

constexpr int MaxImageSize = 16384;

struct Options {
    Command command = Command::Info;
    std::filesystem::path plugin;
    std::optional<std::filesystem::path> root;
    std::optional<LANGID> language;
    bool quiet = false;
    // info
    bool params = false;
    std::string paramsClass;  // empty: every class
    // render, viewport, save
    std::string scene;
    std::filesystem::path output;
    int width = 640;
    int height = 480;
    int threads = 0;  // 0: the processor count
    int frame = 0;
    bool supersample = false;
    bool lines = true;
    bool lineOptionGiven = false;               // --lineset, --line-size or --multithread
    std::vector<std::filesystem::path> merges;  // scene files merged, in order
    std::vector<std::filesystem::path> xrefs;   // scene files referenced externally, in order
    LineSetup lineSetup;
    // viewport
    std::string edit;  // the object whose plug-in modifier is edited; empty: none
};

// The options of args (the program's arguments without its name), or none with the reason
// in `error`. "--option value" and "--option=value" are the same.
std::optional<Options> ParseCommandLine(const std::vector<std::string_view>& args,
                                        std::string& error);

// What --help prints.
std::string UsageText();

}  // namespace lintrahost
