/*
 * Turns the program's arguments into Options, driven by one table of option rules. ArgumentReader
 * splits the arguments into given options, each tied to its rule and its raw value, and at most
 * two positional words. ReadCommand then takes the command and plug-in path from those words.
 * CheckBelongs refuses options the command does not take and reports required ones that are
 * missing. Each rule's apply function then writes its value into Options in command-line order,
 * and CheckTogether checks combinations that only show once all values are in. UsageText builds
 * the help from the same table and command list.
 */
#include "lintra-host/command_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <initializer_list>

#include "lintra-host/lineset_request.h"

namespace lintrahost {
namespace {

// Commands as bits, so an option says at once which commands take it.
constexpr unsigned Bit(Command command) {
    // The enumerator's value picks the bit: Info 0 gives 1, Render 2, Viewport 4, Save 8. So
    // Scenes is 2|4|8 = 14.
    return 1u << static_cast<unsigned>(command);
}
constexpr unsigned InfoOnly = Bit(Command::Info);
constexpr unsigned Pictures = Bit(Command::Render) | Bit(Command::Viewport);
// The commands that load a scene. For --scene and --output it is both the allowed and the required
// mask.
constexpr unsigned Scenes = Pictures | Bit(Command::Save);
// Viewport is left out, so the line options and --no-lines are refused there.
constexpr unsigned ShadedScenes = Bit(Command::Render) | Bit(Command::Save);
// UsageText compares a rule's mask with Every and Scenes to decide whether its help gets a prefix
// naming the commands.
constexpr unsigned Every = InfoOnly | Scenes;

struct CommandWord {
    Command command;
    std::string_view name;
};
// This order sets the order of the usage lines and of the command names in CommandList messages.
// CommandName and CommandNamed search it in either direction.
constexpr std::array<CommandWord, 4> CommandWords{{{Command::Info, "info"},
                                                   {Command::Render, "render"},
                                                   {Command::Viewport, "viewport"},
                                                   {Command::Save, "save"}}};

// How an option takes its argument.
enum class Arity {
    Flag,      // none
    Once,      // one value, and the option at most once
    Repeated,  // one value each time, in order
    // Takes a value only through "=" or, under the conditions in ReadOption, from the next word.
    Optional,  // info's --params [CLASS]
};

// Answers false with the reason in `error`.
using ApplyValue = bool (*)(Options& options, std::string_view value, std::string& error);

// One row per option; the parser, the command checks and the help all read these fields.
struct OptionRule {
    std::string_view name;
    std::string_view argument;  // shown in the help; empty for a flag
    Arity arity;
    unsigned commands;  // those that take it
    // Checked only against the chosen command's bit in CheckBelongs. Each missing required option
    // is named in one error.
    unsigned required;  // those that need it
    // ParseCommandLine sets Options::lineOptionGiven from it, and CheckTogether refuses such an
    // option alongside --no-lines.
    bool linesOption;   // sets up the default line effect, which --no-lines drops
    // Null only for --help. FindRule skips rules without apply, so the parser reports "--help" as
    // an unknown option.
    ApplyValue apply;
    std::string_view help;
};

// The whole text as a decimal number: no blanks, signs other than a leading '-', or
// trailing characters, so that "12abc" or "64.5" is not read as a number it starts with.
std::optional<long long> WholeNumber(std::string_view text) {
    long long v = 0;
    const char* end = text.data() + text.size();
    // from_chars takes a leading '-' but no '+' or blanks. Empty text and values beyond long long
    // also fail here.
    auto [stop, problem] = std::from_chars(text.data(), end, v);
    // "12abc" stops at 'a' and "64.5" stops at '.', so neither end pointer equals end and both
    // give nullopt.
    if (problem != std::errc() || stop != end) return std::nullopt;
    return v;
}

// A whole number in [low, high] from an option's value.
template <int Low, int High>
bool NumberInto(std::string_view option, std::string_view text, int& into, std::string& error) {
    const auto v = WholeNumber(text);
    // The range is tested on the long long before narrowing, so the cast below cannot overflow.
    // For example, --width 0 fails 0 < 1 and gives "--width takes a whole number from 1 to 16384".
    if (!v || *v < Low || *v > High) {
        error = std::string(option) + " takes a whole number from " + std::to_string(Low) + " to " +
                std::to_string(High);
        return false;
    }
    into = static_cast<int>(*v);
    return true;
}

// One of the words an option takes, by its index.
std::optional<int> Choice(std::string_view option, std::string_view text,
                          std::initializer_list<std::string_view> words, std::string& error) {
    // Returns the word's position in the list, and the caller maps it to a meaning; with {"off",
    // "on"}, "on" is 1.
    int index = 0;
    for (std::string_view word : words) {
        if (text == word) return index;
        ++index;
    }
    error = std::string(option) + " takes ";
    index = 0;
    // Joins the words with " or ", e.g. "--multithread takes off or on".
    for (std::string_view word : words)
        error += (index++ == 0 ? "" : " or ") + std::string(word);
    return std::nullopt;
}

bool AddSceneFile(std::string_view option, std::string_view value,
                  std::vector<std::filesystem::path>& files, std::string& error) {
    // Only the SceneFile kind passes, with the extension's case ignored, so demo, .json and .obj
    // names are refused.
    if (SceneKindOf(value) != SceneKind::SceneFile) {
        error = std::string(option) + " takes a .scene file: " + std::string(value);
        return false;
    }
    // The files keep command-line order because apply runs over the options in the order they were
    // given.
    files.emplace_back(value);
    return true;
}

// The text has its own line breaks and indented rows; Wrap keeps each as a separate line with its
// leading blanks.
constexpr std::string_view LinesetHelp =
    "add a line set (default: one line set with every renderable object and its default "
    "edge kinds). LINESET is a list of key=value separated by ';', list items by ',':\n"
    "  name=TEXT          the line set's name\n"
    "  objects=A,B | *    objects by name, or every renderable object\n"
    "  mtls=M1,M2         materials by name (sub-materials included)\n"
    "  visible=KINDS      edge kinds drawn as visible lines (the others off)\n"
    "  hidden=KINDS       edge kinds drawn as hidden lines (default none)\n"
    "KINDS: all, none, or some of outline, openoutline, groupoutline, object, openobject, "
    "isect, selfisect, smooth, matid, normal, wire, sel. Without objects and mtls a line set "
    "takes every renderable object. "
    "e.g. --lineset 'objects=Box01;visible=outline,isect;hidden=outline'";

// The one list of options, in the order the help shows them.
const std::array<OptionRule, 19> Rules{{
    {"--scene", "SCENE", Arity::Once, Scenes, Scenes, false,
     [](Options& o, std::string_view v, std::string& error) {
         // Every known kind is accepted here. Save refuses the demo scene later, in CheckTogether.
         if (SceneKindOf(v) == SceneKind::None) {
             error = UnknownSceneKind(v);
             return false;
         }
         o.scene = std::string(v);
         return true;
     },
     "the built-in demo scene (not for save), a JSON scene description (FILE.json, which may "
     "also add the plug-in's effects, materials, render elements, modifiers and helpers by "
     "class name), an OBJ mesh (FILE.obj, framed by a camera from the front) or a scene file "
     "(FILE.scene, with its own effects)"},
    {"--output", "FILE", Arity::Once, Scenes, Scenes, false,
     [](Options& o, std::string_view v, std::string& error) {
         // Only emptiness is checked here. CheckTogether checks the extension once the command is
         // known.
         if (v.empty()) {
             error = "--output takes a file name";
             return false;
         }
         o.output = std::filesystem::path(v);
         return true;
     },
     "render, viewport: the PNG file to write (8-bit RGBA; its name ends in .png); save: the "
     "scene file (its name ends in .scene)"},
    {"--edit", "NAME", Arity::Once, Bit(Command::Viewport), 0, false,
     [](Options& o, std::string_view v, std::string& error) {
         if (v.empty()) {
             error = "--edit takes an object's name";
             return false;
         }
         o.edit = std::string(v);
         return true;
     },
     "put the first of the plug-in's modifiers on the object NAME into the modify panel (the "
     "object selected), so that it draws its gizmo or path as while it is edited"},
    {"--merge", "FILE.scene", Arity::Repeated, Scenes, 0, false,
     [](Options& o, std::string_view v, std::string& error) {
         // The option's name is passed only so the error can name it.
         return AddSceneFile("--merge", v, o.merges, error);
     },
     "merge a scene file into the scene (its nodes, not its effects; the line effects a line "
     "merge helper carries are merged as the helper says), in order"},
    {"--xref", "FILE.scene", Arity::Repeated, Scenes, 0, false,
     [](Options& o, std::string_view v, std::string& error) {
         return AddSceneFile("--xref", v, o.xrefs, error);
     },
     "reference a scene file externally: its nodes render, with those of the files it "
     "references in turn, and the line effects its line merge helper carries draw by the "
     "helper's priority, in order"},
    {"--width", "W", Arity::Once, Pictures, 0, false,
     [](Options& o, std::string_view v, std::string& error) {
         // MaxImageSize is the header's 16384, the bound the help text states.
         return NumberInto<1, MaxImageSize>("--width", v, o.width, error);
     },
     "the picture's width in pixels, 1 to 16384 (default 640)"},
    {"--height", "H", Arity::Once, Pictures, 0, false,
     [](Options& o, std::string_view v, std::string& error) {
         return NumberInto<1, MaxImageSize>("--height", v, o.height, error);
     },
     "the picture's height in pixels, 1 to 16384 (default 480)"},
    {"--threads", "N", Arity::Once, Scenes, 0, false,
     [](Options& o, std::string_view v, std::string& error) {
         return NumberInto<1, 64>("--threads", v, o.threads, error);
     },
     "the threads that shade, that read an OBJ mesh and that draw lines, 1 to 64 (default: "
     "the processor count); --multithread off draws lines with one"},
    {"--frame", "F", Arity::Once, Pictures, 0, false,
     [](Options& o, std::string_view v, std::string& error) {
         return NumberInto<-100000, 100000>("--frame", v, o.frame, error);
     },
     "the frame to show, -100000 to 100000 (default 0)"},
    {"--supersample", "", Arity::Flag, Bit(Command::Render), 0, false,
     [](Options& o, std::string_view, std::string&) {
         o.supersample = true;
         return true;
     },
     "shade a 2 x 2 grid of samples per pixel"},
    {"--no-lines", "", Arity::Flag, ShadedScenes, 0, false,
     [](Options& o, std::string_view, std::string&) {
         // Every line option is then refused by CheckTogether, through each rule's linesOption.
         o.lines = false;
         return true;
     },
     "no effect at all: not the default line effect, not the effects the scene lists, not "
     "the line effects that --merge and --xref files bring"},
    {"--lineset", "LINESET", Arity::Repeated, ShadedScenes, 0, true,
     [](Options& o, std::string_view v, std::string& error) {
         // When no request comes back, the reason is whatever ParseLinesetRequest put in error.
         auto request = ParseLinesetRequest(v, error);
         if (!request) return false;
         // Each --lineset adds one line set, in command-line order.
         o.lineSetup.linesets.push_back(std::move(*request));
         return true;
     },
     LinesetHelp},
    {"--line-size", "absolute|relative", Arity::Once, ShadedScenes, 0, true,
     [](Options& o, std::string_view v, std::string& error) {
         // The effect's "lineSizeType": 0 absolute, 1 relative.
         auto type = Choice("--line-size", v, {"absolute", "relative"}, error);
         if (!type) return false;
         o.lineSetup.lineSizeType = *type;
         return true;
     },
     "line widths in pixels, or relative to an image 640 pixels wide (the effect's default)"},
    {"--multithread", "on|off", Arity::Once, ShadedScenes, 0, true,
     [](Options& o, std::string_view v, std::string& error) {
         // The index is 0 for off and 1 for on, so only "on" sets multithread.
         auto on = Choice("--multithread", v, {"off", "on"}, error);
         if (!on) return false;
         o.lineSetup.multithread = *on == 1;
         return true;
     },
     "the line effect's workers: one per processor (default; with --threads N, N) or one"},
    {"--params", "CLASS", Arity::Optional, InfoOnly, 0, false,
     [](Options& o, std::string_view v, std::string&) {
         // Set even without a class. The value is then empty, which the header reads as every
         // class.
         o.params = true;
         o.paramsClass = std::string(v);
         return true;
     },
     "instead of the module's summary, every class's ids, parameter blocks (ids, internal "
     "names, types, defaults, ranges, flags) and published functions; or only the class with "
     "that internal name"},
    {"--root", "DIR", Arity::Once, Every, 0, false,
     [](Options& o, std::string_view v, std::string& error) {
         if (v.empty()) {
             error = "--root takes a folder";
             return false;
         }
         o.root = std::filesystem::path(v);
         return true;
     },
     "an existing folder that stands for the machine's disks (default: $LINTRA_HOST_ROOT, "
     "else ~/.local/share/lintra-host, made when missing)"},
    {"--language", "ID", Arity::Once, Every, 0, false,
     [](Options& o, std::string_view v, std::string& error) {
         const auto id = WholeNumber(v);
         // 0 is the neutral language, no user-interface language of the host.
         if (!id || *id < 1 || *id > 0xFFFF) {
             error = "--language takes a language id such as 1033 or 1041";
             return false;
         }
         // The check above keeps the id within 1 to 0xFFFF before the cast.
         o.language = static_cast<LANGID>(*id);
         return true;
     },
     "the host's user-interface language id (1033 English, 1041 Japanese)"},
    {"--quiet", "", Arity::Flag, Every, 0, false,
     [](Options& o, std::string_view, std::string&) {
         o.quiet = true;
         return true;
     },
     "run the host in quiet mode (no progress window, so no progress shown)"},
    {"--help", "", Arity::Flag, 0, 0, false, nullptr, "print this help (also -h)"},
}};

// A linear search by exact name. A rule without apply is never found.
const OptionRule* FindRule(std::string_view name) {
    for (const OptionRule& rule : Rules)
        if (rule.name == name && rule.apply) return &rule;
    return nullptr;
}

// "render and viewport", "every command".
std::string CommandList(unsigned commands) {
    // Pictures gives "render and viewport". For Scenes the loop below puts "" before render, ", "
    // before viewport and " and " before save, giving "render, viewport and save".
    std::vector<std::string_view> names;
    for (const CommandWord& c : CommandWords)
        if ((commands & Bit(c.command)) != 0) names.push_back(c.name);
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += std::string(i == 0                  ? ""
                            : i + 1 == names.size() ? " and "
                                                    : ", ") +
                std::string(names[i]);
    return text;
}

// One option as it stood on the command line, its value split off.
struct GivenOption {
    // Value is empty when none was given: a flag, or --params without a class.
    const OptionRule* rule;
    std::string_view value;
};

// The step through the arguments: options by the table, the rest positional. A plain word
// that follows a flag is named with the flag, the likeliest reason it is there.
class ArgumentReader {
public:
    // Holds args by reference, and the collected views point into its strings, so args must
    // outlive the reader and its results.
    explicit ArgumentReader(const std::vector<std::string_view>& args) : args(args) {}

    bool Read(std::string& error) {
        // next is a member so that ReadOption can consume the argument after an option as its
        // value.
        for (next = 0; next < args.size();) {
            const std::string_view arg = args[next++];
            // A lone "-" and any word not starting with '-' count as positional.
            if (arg.size() > 1 && arg[0] == '-') {
                if (!ReadOption(arg, error)) return false;
            } else {
                // Only the command and the plug-in path are positional, so a third plain word is
                // an error.
                if (positional.size() == 2) return Stray(arg, error);
                positional.push_back(arg);
            }
            // Records the option even when it took the next word as its value, so Stray's hint
            // only fires right after a flag.
            previous = arg;
        }
        return true;
    }

    std::vector<GivenOption> given;
    std::vector<std::string_view> positional;

private:
    bool ReadOption(std::string_view arg, std::string& error) {
        // Only long options take "=value"; "-o" is no option of this program.
        const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
        const std::string_view name = arg.substr(0, equals);
        const OptionRule* rule = FindRule(name);
        if (!rule) {
            error = "unknown option " + std::string(name);
            return false;
        }
        std::optional<std::string_view> value;
        // "--root=" gives a present but empty value, which the rule's own check then refuses.
        if (equals != std::string_view::npos) value = arg.substr(equals + 1);
        switch (rule->arity) {
            case Arity::Flag:
                if (value) {
                    error = std::string(name) + " takes no value";
                    return false;
                }
                break;
            case Arity::Optional:
                // A class name follows only after the plug-in's path, so that
                // "info --params PLUGIN.dlt" reads as every class.
                if (!value && positional.size() == 2 && next < args.size() &&
                    !args[next].starts_with("-"))
                    value = args[next++];
                break;
            case Arity::Once:
            case Arity::Repeated:
                // The next word is taken whatever it starts with, so "--frame -5" reads -5 as the
                // value, not as an option.
                if (!value) {
                    if (next >= args.size()) {
                        error = std::string(name) + " needs a value";
                        return false;
                    }
                    value = args[next++];
                }
                break;
        }
        // A switch twice is a slip as a value twice is: the second says nothing.
        if (rule->arity != Arity::Repeated)
            for (const GivenOption& before : given)
                if (before.rule == rule) {
                    error = std::string(name) + " is given twice";
                    return false;
                }
        given.push_back({rule, value.value_or(std::string_view())});
        return true;
    }

    bool Stray(std::string_view arg, std::string& error) const {
        error = "unexpected argument \"" + std::string(arg) + "\"";
        // "render P.dlt --supersample yes" gives: unexpected argument "yes": --supersample takes
        // no value.
        if (const OptionRule* rule = FindRule(previous); rule && rule->arity == Arity::Flag)
            error += ": " + std::string(rule->name) + " takes no value";
        return false;
    }

    const std::vector<std::string_view>& args;
    std::size_t next = 0;
    std::string_view previous;
};

std::optional<Command> CommandNamed(std::string_view name) {
    for (const CommandWord& c : CommandWords)
        if (c.name == name) return c.command;
    return std::nullopt;
}

bool ReadCommand(const std::vector<std::string_view>& positional, Options& options,
                 std::string& error) {
    // The error names what was found: "no command" or the unknown word, then what was expected.
    if (positional.empty() || !CommandNamed(positional[0])) {
        error = positional.empty() ? std::string("no command")
                                   : "unknown command \"" + std::string(positional[0]) + "\"";
        error += ": expected info, render, viewport or save, then PLUGIN.dlt";
        return false;
    }
    // The command is stored before the plug-in check so that the message can use the word as
    // typed.
    options.command = *CommandNamed(positional[0]);
    // An empty second word, as from "", is refused like a missing one.
    if (positional.size() < 2 || positional[1].empty()) {
        error = positional.size() < 2 ? std::string(positional[0]) + " needs PLUGIN.dlt"
                                      : std::string("the plug-in path is empty");
        return false;
    }
    options.plugin = std::filesystem::path(positional[1]);
    return true;
}

// Each given option belongs to the command, and the command has what it needs.
bool CheckBelongs(const std::vector<GivenOption>& given, Command command, std::string& error) {
    const unsigned bit = Bit(command);
    // Options the command does not take are refused first. E.g. "info takes no --width: --width
    // belongs to render and viewport".
    for (const GivenOption& option : given)
        if ((option.rule->commands & bit) == 0) {
            error = std::string(CommandName(command)) + " takes no " +
                    std::string(option.rule->name) + ": " + std::string(option.rule->name) +
                    " belongs to " + CommandList(option.rule->commands);
            return false;
        }
    std::string missing;
    // Collects every missing required option. "render P.dlt" alone gives "render needs --scene and
    // --output".
    for (const OptionRule& rule : Rules) {
        if ((rule.required & bit) == 0) continue;
        bool found = false;
        for (const GivenOption& option : given)
            found = found || option.rule == &rule;
        if (!found) missing += (missing.empty() ? "" : " and ") + std::string(rule.name);
    }
    if (missing.empty()) return true;
    error = std::string(CommandName(command)) + " needs " + missing;
    return false;
}

bool HasExtension(const std::filesystem::path& path, std::string_view wanted) {
    // The extension is lowered before comparing, so "OUT.PNG" matches ".png". A name without an
    // extension gives "" and never matches.
    std::string ext = path.extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == wanted;
}

// What one option allows only with others, once all are read.
bool CheckTogether(const Options& options, const std::vector<GivenOption>& given,
                   std::string& error) {
    // --no-lines itself has linesOption false, so only the three line options trigger this.
    if (!options.lines)
        for (const GivenOption& option : given)
            if (option.rule->linesOption) {
                error =
                    "--no-lines takes no " + std::string(option.rule->name) + ": it draws no lines";
                return false;
            }
    switch (options.command) {
        // Info writes no file, so there is no output name to check.
        case Command::Info:
            return true;
        case Command::Render:
        case Command::Viewport:
            // The picture is PNG data whatever the name says: a name that says otherwise
            // would mislead every program that opens it.
            if (!HasExtension(options.output, ".png")) {
                error = "--output names a PNG picture (a name ending in .png): " +
                        options.output.string();
                return false;
            }
            return true;
        case Command::Save:
            if (!HasExtension(options.output, ".scene")) {
                error = "save writes a .scene file: " + options.output.string();
                return false;
            }
            // Runs after the apply functions, so options.scene already holds the --scene value.
            if (SceneKindOf(options.scene) == SceneKind::Demo) {
                error =
                    "save cannot write the demo scene: its objects are not stored in scene files";
                return false;
            }
            return true;
    }
    // Reached only by a command value outside the four the switch lists.
    return true;
}

// The help's right margin in columns.
constexpr std::size_t HelpWidth = 92;

// Words laid out in lines of at most HelpWidth columns, the first starting at column
// `start`, the others indented by `indent` spaces.
std::string WrapWords(const std::vector<std::string>& words, std::size_t start,
                      std::size_t indent) {
    std::string out;
    std::size_t column = start;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // A word that would end beyond HelpWidth starts a new line. At column 88, a 5-character
        // word needs 88+1+5 = 94 > 92, so it breaks. The first word never breaks, even when it is
        // wider.
        if (i > 0 && column + 1 + words[i].size() > HelpWidth) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (i > 0) {
            out += ' ';
            ++column;
        }
        out += words[i];
        column += words[i].size();
    }
    return out;
}

// Text wrapped as WrapWords does, ending in a line break; line breaks already in the text
// are kept, and so are the blanks that open such a line (a table's rows).
std::string Wrap(std::string_view text, std::size_t start, std::size_t indent) {
    std::string out;
    // Runs at least once, so empty text still yields "\n". Each pass takes one source line off the
    // front of text.
    for (bool first = true; first || !text.empty(); first = false) {
        const std::size_t lineEnd = text.find('\n');
        std::string_view line = text.substr(0, lineEnd);
        text = lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1);
        // Counts the leading blanks. On an all-blank line find_first_not_of gives npos, which min
        // turns into the line's length.
        const std::size_t lead = std::min(line.find_first_not_of(' '), line.size());
        std::vector<std::string> words;
        for (std::size_t at = lead; at < line.size();) {
            const std::size_t space = std::min(line.find(' ', at), line.size());
            // Runs of spaces give no empty words.
            if (space > at) words.emplace_back(line.substr(at, space - at));
            at = space + 1;
        }
        // The leading blanks are put back on the first word so that a table row keeps its
        // indentation.
        if (!words.empty()) words.front().insert(0, lead, ' ');
        // Each source line after the first starts a new output line at the indent.
        if (!first) out += "\n" + std::string(indent, ' ');
        out += WrapWords(words, first ? start : indent, indent);
    }
    return out + "\n";
}

// An option as the usage lines show it: "[--width W]", "--scene SCENE", "[--xref FILE]...".
std::string UsageOf(const OptionRule& rule, unsigned commandBit) {
    // --width for render gives "[--width W]", --scene for render "--scene SCENE", --merge
    // "[--merge FILE.scene]...", and --params "[--params [CLASS]]".
    std::string option(rule.name);
    if (rule.arity == Arity::Optional)
        option += " [" + std::string(rule.argument) + "]";
    else if (!rule.argument.empty())
        option += " " + std::string(rule.argument);
    if ((rule.required & commandBit) == 0) option = "[" + option + "]";
    if (rule.arity == Arity::Repeated) option += "...";
    return option;
}

}  // namespace

// An empty view for a value not in CommandWords.
std::string_view CommandName(Command command) {
    for (const CommandWord& c : CommandWords)
        if (c.command == command) return c.name;
    return {};
}

SceneKind SceneKindOf(std::string_view scene) {
    // "demo" must match exactly, while extensions ignore case: "x.JSON" is a Description but
    // "Demo" is None.
    if (scene == "demo") return SceneKind::Demo;
    const std::filesystem::path path(scene);
    if (HasExtension(path, ".json")) return SceneKind::Description;
    if (HasExtension(path, ".obj")) return SceneKind::Obj;
    if (HasExtension(path, ".scene")) return SceneKind::SceneFile;
    return SceneKind::None;
}

std::string UnknownSceneKind(std::string_view scene) {
    return "--scene takes demo, a .json scene description, an .obj file or a .scene file: " +
           std::string(scene);
}

std::optional<Options> ParseCommandLine(const std::vector<std::string_view>& args,
                                        std::string& error) {
    // Order matters. The command must be known before CheckBelongs can test options against it.
    // CheckBelongs runs before any apply, so a foreign option is reported as not belonging rather
    // than failing its value check.
    ArgumentReader reader(args);
    if (!reader.Read(error)) return std::nullopt;
    Options options;
    if (!ReadCommand(reader.positional, options, error) ||
        !CheckBelongs(reader.given, options.command, error))
        return std::nullopt;
    // Values are applied in the order given, so the first bad value is the one reported and
    // repeated lists keep their order.
    for (const GivenOption& option : reader.given) {
        if (!option.rule->apply(options, option.value, error)) return std::nullopt;
        // True once any of --lineset, --line-size or --multithread has been applied.
        options.lineOptionGiven = options.lineOptionGiven || option.rule->linesOption;
    }
    if (!CheckTogether(options, reader.given, error)) return std::nullopt;
    return options;
}

std::string UsageText() {
    std::string text;
    for (const CommandWord& c : CommandWords) {
        // Both leads are 19 characters, so every command's words start in the same column. Wrapped
        // lines are indented 4 columns further.
        const std::string lead = text.empty() ? "usage: lintra-host " : "       lintra-host ";
        std::vector<std::string> words{std::string(c.name) + " PLUGIN.dlt"};
        for (const OptionRule& rule : Rules)
            if ((rule.commands & Bit(c.command)) != 0)
                words.push_back(UsageOf(rule, Bit(c.command)));
        text += lead + WrapWords(words, lead.size(), lead.size() + 4) + "\n";
    }
    // The column where every option's help text starts.
    constexpr std::size_t HelpColumn = 20;
    for (const OptionRule& rule : Rules) {
        std::string head = "  " + std::string(rule.name);
        if (rule.arity == Arity::Optional)
            head += " [" + std::string(rule.argument) + "]";
        else if (!rule.argument.empty())
            head += " " + std::string(rule.argument);
        std::string help(rule.help);
        // Options of every command that writes a scene's picture or file say nothing more.
        if (rule.commands != Every && rule.commands != 0 && rule.commands != Scenes)
            help = CommandList(rule.commands) + ": " + help;
        if (rule.arity == Arity::Repeated) help += " (repeatable)";
        // A head of 20 or more characters, such as "  --line-size absolute|relative", goes on a
        // line of its own, and its help starts on the next line at HelpColumn. This keeps at least
        // one blank between head and help.
        if (head.size() + 1 > HelpColumn)
            text += head + "\n" + std::string(HelpColumn, ' ');
        else
            text += head + std::string(HelpColumn - head.size(), ' ');
        text += Wrap(help, HelpColumn, HelpColumn);
    }
    // Closing notes at column 0. The "\n" inside the text starts the exit-status paragraph on its
    // own line.
    text += Wrap(
        "Options take their value as --option VALUE or --option=VALUE; each option that is not "
        "repeatable may be given once. Ctrl-C, SIGTERM and a hang-up abort a run cleanly: no "
        "file is written and the exit status is 128 + the signal (130 for Ctrl-C).\nExit "
        "status: 0 done, 1 failed, 2 usage error, 130 interrupted (143 terminated, 129 hung up).",
        0, 0);
    return text;
}

}  // namespace lintrahost
