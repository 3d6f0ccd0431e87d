#include "host/base/nearest_name.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace host {
namespace {

char Folded(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Levenshtein distance over bytes, case ignored, with one row of the table.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t change = diagonal + (Folded(a[i - 1]) == Folded(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, change});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string NearestName(std::string_view typed, std::span<const std::string> known) {
    const std::size_t allowed = std::max<std::size_t>(1, typed.size() / 3);
    const std::string* best = nullptr;
    std::size_t bestDistance = allowed + 1;
    for (const std::string& name : known) {
        const std::size_t distance = EditDistance(typed, name);
        if (distance < bestDistance) {
            best = &name;
            bestDistance = distance;
        }
    }
    return best ? *best : std::string();
}

std::string DidYouMean(std::string_view typed, std::span<const std::string> known) {
    const std::string nearest = NearestName(typed, known);
    return nearest.empty() ? std::string() : " (did you mean \"" + nearest + "\"?)";
}

}  // namespace host
