// Stands in for assembly/ when a floor below it links alone: every seam the class list
// defines, answering nothing. Nothing runs it; it only has to resolve the names.

#include "frame/module_seams.h"

int InitClassList() {
    return 1;
}
int ClassListCount() {
    return 0;
}
ClassDesc* ClassListEntry(int) {
    return nullptr;
}

Lnt4ClassDesc* GetLnt4BrushDesc() {
    return nullptr;
}
Lnt4ClassDesc* GetLnt4BrushDetailDesc() {
    return nullptr;
}
Lnt4ClassDesc* GetLnt4FileoutDesc() {
    return nullptr;
}
Lnt4ClassDesc* GetLnt4HelperLineMergeDesc() {
    return nullptr;
}
Lnt4ClassDesc* GetLnt4LineDesc() {
    return nullptr;
}
Lnt4ClassDesc* GetLnt4LineReductionDesc() {
    return nullptr;
}
Lnt4ClassDesc* GetLnt4LineRendElemDesc() {
    return nullptr;
}
Lnt4ClassDesc* GetLnt4LineXrefDesc() {
    return nullptr;
}
Lnt4ClassDesc* GetLnt4LinesetDesc() {
    return nullptr;
}
Lnt4ClassDesc* GetLnt4MtlDesc() {
    return nullptr;
}
Lnt4ClassDesc* GetLnt4MtlExDesc() {
    return nullptr;
}
Lnt4ClassDesc* GetLnt4MtlLineDesc() {
    return nullptr;
}
Lnt4ClassDesc* GetLnt4MtlRendElemDesc() {
    return nullptr;
}
Lnt4ClassDesc* GetLnt4NormcpyModDesc() {
    return nullptr;
}
Lnt4ClassDesc* GetLnt4PerspectiveCamModDesc() {
    return nullptr;
}
Lnt4ClassDesc* GetLnt4PerspectiveObjModDesc() {
    return nullptr;
}
Lnt4ClassDesc* GetLnt4PerspectiveSWPointDesc() {
    return nullptr;
}
Lnt4ClassDesc* GetLnt4RefMapDesc() {
    return nullptr;
}
Lnt4ClassDesc* GetLnt4SelectEdgeModDesc() {
    return nullptr;
}
Lnt4ClassDesc* GetLnt4StrokeDesc() {
    return nullptr;
}
Lnt4ClassDesc* GetLnt4UserDefinedDesc() {
    return nullptr;
}
Lnt4ClassDesc* GetLnt4ZoneDesc() {
    return nullptr;
}
