#pragma once
// The host's list of file-dialog filters: description and pattern texts appended in pairs,
// handed to the save and open dialogs as one text of NUL-terminated pieces that ends with
// a second NUL.

#include <string>

class FilterList {
public:
    // Appends one piece: a description, then its pattern ("*.eps"). Null appends an empty
    // piece.
    void Append(const wchar_t* text);
    // The dialog's filter text: every piece followed by a NUL, then one more NUL. Valid
    // until the next Append.
    operator const wchar_t*() const { return text.c_str(); }
    // The same text, every character included (the pieces' NULs and the closing one).
    const std::wstring& Text() const { return text; }

private:
    // The pieces with their NULs; c_str() adds the closing NUL.
    std::wstring text;
};
