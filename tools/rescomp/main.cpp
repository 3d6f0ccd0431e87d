// lnt4_rescomp: compiles the resource text files of one module into a C++ source.
//   lnt4_rescomp --output FILE.cpp [--accessor NAME] INPUT.txt...
// Exit status 0 on success, 1 for an error in the input (reported as file:line), 2 for a
// usage or file error.

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/rescomp/cpp_writer.h"
#include "tools/rescomp/resource_parser.h"
#include "tools/rescomp/resource_set.h"

namespace {

// Printed for an unknown option, a missing output or input, or an accessor that is not an
// identifier.
constexpr const char* Usage = "usage: lnt4_rescomp --output FILE.cpp [--accessor NAME] INPUT...\n";

// The accessor becomes a name in the generated C++, so it must be ASCII letters, digits and '_'
// and must not start with a digit: "2x" and "" fail. The casts keep negative chars away from the
// ctype functions.
bool IsIdentifier(const std::string& name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// Reads the whole file as raw bytes. It fails only when the file cannot be opened or a hard read
// error occurs.
bool ReadFile(const std::string& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    content = buffer.str();
    // An empty file still succeeds: inserting nothing sets failbit on the buffer, not on `in`, so
    // content is empty and the result is true.
    return !in.bad();
}

// Through a temporary file, so a failed run never leaves a half-written source behind.
bool WriteFile(const std::string& path, const std::string& content) {
    // The temporary sits next to the output, so the rename below stays in one folder.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        // The inner block closes the stream before the rename; a failed write shows up in the
        // stream's state after flush.
        if (!out.flush()) return false;
    }
    std::error_code error;
    // The rename replaces any existing output in one step.
    std::filesystem::rename(temporary, path, error);
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    std::string output;
    std::string accessor = "Lnt4ModuleImage";
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option takes the next argument as its value, and a repeated option keeps its last
        // value. An option given as the last argument has no value, so it falls to the next branch
        // and prints the usage.
        if ((arg == "--output" || arg == "--accessor") && i + 1 < argc) {
            (arg == "--output" ? output : accessor) = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            std::cerr << Usage;
            return 2;
        } else {
            // Every argument that does not start with '-' is an input, kept in command-line order.
            inputs.push_back(arg);
        }
    }
    if (output.empty() || inputs.empty() || !IsIdentifier(accessor)) {
        std::cerr << Usage;
        return 2;
    }

    // All inputs merge into one set. An unreadable file exits with 2 at once, and a ResourceError
    // from any file exits with 1.
    rescomp::ResourceSet set;
    std::vector<std::string> names;
    try {
        for (const std::string& input : inputs) {
            std::string content;
            if (!ReadFile(input, content)) {
                std::cerr << input << ": error: cannot read the file\n";
                return 2;
            }
            rescomp::ParseResourceFile(content, input, set);
            // Only the file name goes to the header comment, so the generated source does not
            // depend on where the inputs lie.
            names.push_back(std::filesystem::path(input).filename().string());
        }
        // Runs once, after every file has been merged, because WriteResourceSource needs a set
        // that has passed CheckAndSort.
        rescomp::CheckAndSort(set);
    } catch (const rescomp::ResourceError& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    // Nothing is written until every input has parsed and checked, so an input error leaves an
    // earlier output untouched.
    if (!WriteFile(output, rescomp::WriteResourceSource(set, accessor, names))) {
        std::cerr << output << ": error: cannot write the file\n";
        return 2;
    }
    return 0;
}
