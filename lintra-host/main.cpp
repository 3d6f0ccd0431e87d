// The headless host program: loads a built plug-in module through its exports, as the
// host does at start-up, and reports what it sees.
//
//   lintra-host info PLUGIN.dlt [--root DIR] [--language ID] [--quiet]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/base/strings.h"
#include "host/core/interface.h"
#include "host/core/language.h"
#include "host/os/file_system.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/plugin_library.h"

namespace {

constexpr const char* Usage =
    "usage: lintra-host info PLUGIN.dlt [--root DIR] [--language ID] [--quiet]\n"
    "  --root DIR      folder that stands for the machine's disks (default: $LINTRA_HOST_ROOT,\n"
    "                  else ~/.local/share/lintra-host)\n"
    "  --language ID   the host's user-interface language id (1033 English, 1041 Japanese)\n"
    "  --quiet         run the host in quiet mode\n";

struct Options {
    std::string command;
    std::filesystem::path plugin;
    std::optional<std::filesystem::path> root;
    std::optional<LANGID> language;
    bool quiet = false;
};

std::optional<Options> ParseOptions(const std::vector<std::string_view>& args, std::string& error) {
    Options options;
    std::vector<std::string_view> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= args.size()) {
                error = std::string(arg) + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (arg == "--root") {
            auto v = value();
            if (!v) return std::nullopt;
            options.root = std::filesystem::path(*v);
        } else if (arg == "--language") {
            auto v = value();
            if (!v) return std::nullopt;
            auto id = host::ParseUInt(host::FromUtf8(*v));
            if (!id || *id > 0xFFFF) {
                error = "--language takes a language id such as 1033 or 1041";
                return std::nullopt;
            }
            options.language = static_cast<LANGID>(*id);
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg.starts_with("--")) {
            error = "unknown option " + std::string(arg);
            return std::nullopt;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2 || positional[0] != "info") {
        error = "expected: info PLUGIN.dlt";
        return std::nullopt;
    }
    options.command = positional[0];
    options.plugin = std::filesystem::path(positional[1]);
    return options;
}

std::string Hex(unsigned long v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", v);
    return text;
}

std::string Text(const wchar_t* s) {
    return s ? host::ToUtf8(s) : std::string("(none)");
}

int RunInfo(const Options& options) {
    std::string error;
    auto library = host::PluginLibrary::Load(std::filesystem::absolute(options.plugin), error);
    if (!library) {
        std::fprintf(stderr, "lintra-host: %s\n", error.c_str());
        return 1;
    }
    std::printf("description: %s\n", Text(library->Exports().LibDescription()).c_str());
    std::printf("version: %s\n", Hex(library->Version()).c_str());
    int count = library->NumberClasses();
    std::printf("classes: %d\n", count);
    for (int i = 0; i < count; ++i) {
        ClassDesc* cd = library->ClassDescAt(i);
        if (!cd) continue;
        Class_ID id = cd->ClassID();
        std::printf("%2d  (%s, %s)  superclass %s  %s  \"%s\"\n", i, Hex(id.PartA()).c_str(),
                    Hex(id.PartB()).c_str(), Hex(cd->SuperClassID()).c_str(),
                    Text(cd->InternalName()).c_str(), Text(cd->ClassName()).c_str());
    }
    library->Unload();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(Usage, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    std::string error;
    std::optional<Options> options = ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "lintra-host: %s\n%s", error.c_str(), Usage);
        return 2;
    }
    if (options->root) host::SetFileSystemRoot(std::filesystem::absolute(*options->root));
    if (options->language) host::SetHostLanguage(*options->language);
    host::SetQuietMode(options->quiet);
    return RunInfo(*options);
}
