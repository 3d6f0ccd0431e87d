#include "host/ref/cust_attrib.h"

#include <algorithm>

#include "host/ref/hold.h"
#include "host/ref/remap_dir.h"

namespace host {

CustAttribContainer::~CustAttribContainer() {
    SuspendAll suspend(TRUE, FALSE);
    DeleteAllRefs();
}

CustAttrib* CustAttribContainer::GetCustAttrib(int i) {
    return i >= 0 && i < GetNumCustAttribs() ? attribs[static_cast<std::size_t>(i)] : nullptr;
}

void CustAttribContainer::AppendCustAttrib(CustAttrib* attribute) {
    InsertCustAttrib(GetNumCustAttribs(), attribute);
}

void CustAttribContainer::InsertCustAttrib(int i, CustAttrib* attribute) {
    if (!attribute || std::find(attribs.begin(), attribs.end(), attribute) != attribs.end()) return;
    SuspendAll suspend(TRUE, FALSE);
    editing = true;
    // Grow by one empty slot at the end, then shift the references down to make room at i.
    const int n = GetNumCustAttribs();
    const int at = std::clamp(i, 0, n);
    attribs.push_back(nullptr);
    for (int k = n; k > at; --k) {
        CustAttrib* moved = attribs[static_cast<std::size_t>(k - 1)];
        if (ReplaceReference(k, moved, FALSE) != REF_SUCCEED) break;
    }
    if (ReplaceReference(at, attribute, FALSE) != REF_SUCCEED) {
        // A loop: the list goes back to what it was.
        for (int k = at; k < n; ++k)
            ReplaceReference(k, attribs[static_cast<std::size_t>(k + 1)], FALSE);
        ReplaceReference(n, nullptr, FALSE);
        attribs.pop_back();
    }
    editing = false;
}

void CustAttribContainer::RemoveCustAttrib(int i) {
    if (i < 0 || i >= GetNumCustAttribs()) return;
    SuspendAll suspend(TRUE, FALSE);
    const int n = GetNumCustAttribs();
    CustAttrib* removed = attribs[static_cast<std::size_t>(i)];
    host::TargetKeepAlive keep(removed);  // until the list no longer names it
    editing = true;
    for (int k = i; k + 1 < n; ++k)
        ReplaceReference(k, attribs[static_cast<std::size_t>(k + 1)], FALSE);
    ReplaceReference(n - 1, nullptr, FALSE);
    attribs.pop_back();
    editing = false;
}

void CustAttribContainer::SetReference(int i, RefTargetHandle rtarg) {
    if (i >= 0 && i < GetNumCustAttribs())
        attribs[static_cast<std::size_t>(i)] = dynamic_cast<CustAttrib*>(rtarg);
}

void CustAttribContainer::RefDeleted() {
    // A deleted attribute leaves no empty slot behind.
    if (editing) return;
    attribs.erase(std::remove(attribs.begin(), attribs.end(), nullptr), attribs.end());
}

}  // namespace host
