#pragma once
// The global class descriptors, one accessor per class. Code that creates an object of
// another class, or tests an object's class, goes through these.

class Lnt4ClassDesc;

Lnt4ClassDesc* GetLnt4BrushDesc();
Lnt4ClassDesc* GetLnt4BrushDetailDesc();
Lnt4ClassDesc* GetLnt4FileoutDesc();
Lnt4ClassDesc* GetLnt4HelperLineMergeDesc();
Lnt4ClassDesc* GetLnt4LineDesc();
Lnt4ClassDesc* GetLnt4LineReductionDesc();
Lnt4ClassDesc* GetLnt4LineRendElemDesc();
Lnt4ClassDesc* GetLnt4LineXrefDesc();
Lnt4ClassDesc* GetLnt4LinesetDesc();
Lnt4ClassDesc* GetLnt4MtlDesc();
Lnt4ClassDesc* GetLnt4MtlExDesc();
Lnt4ClassDesc* GetLnt4MtlLineDesc();
Lnt4ClassDesc* GetLnt4MtlRendElemDesc();
Lnt4ClassDesc* GetLnt4NormcpyModDesc();
Lnt4ClassDesc* GetLnt4PerspectiveCamModDesc();
Lnt4ClassDesc* GetLnt4PerspectiveObjModDesc();
Lnt4ClassDesc* GetLnt4PerspectiveSWPointDesc();
Lnt4ClassDesc* GetLnt4RefMapDesc();
Lnt4ClassDesc* GetLnt4SelectEdgeModDesc();
Lnt4ClassDesc* GetLnt4StrokeDesc();
Lnt4ClassDesc* GetLnt4UserDefinedDesc();
Lnt4ClassDesc* GetLnt4ZoneDesc();
