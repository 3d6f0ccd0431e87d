#include "host/ui/filter_list.h"

void FilterList::Append(const wchar_t* piece) {
    if (piece) text += piece;
    text.push_back(L'\0');
}
