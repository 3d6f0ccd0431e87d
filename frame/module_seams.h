#pragma once
// The module's seams: the few names the plug-in's floors call but a floor above them
// defines. Each floor links on its own against the floors below it and these names alone
// (the FloorLinks tests), so a call that reaches upward any other way fails to link.
//  - assembly/ defines the class list and the class descriptors, above every class;
//  - each deliverable in dlt/ defines what differs between host versions;
//  - the resource compiler's output defines the module's image.

#include <windows.h>

class ClassDesc;
class IRenderElement;
class Lnt4ClassDesc;

// The class list the host enumerates through LibClassDesc: 24 descriptors in a fixed
// order. The module entry needs only these.
//
// Fills the class list, binds every parameter-block descriptor and the two
// function-published interfaces to their class descriptors, loads the defaults files and
// maps every rollout's dialog and title ids to the user-interface language. Runs once
// per process; always answers 1.
int InitClassList();
int ClassListCount();
// Null for an index outside the list.
ClassDesc* ClassListEntry(int i);

// The global class descriptors, one accessor per class. Code that creates an object of
// another class, or tests an object's class, goes through these. Besides each class's own
// floor, three floors reach a class they do not define only here:
//  - the frame's floating editor and static interface test for the line effect, the
//    brush and the reduction settings (GetLnt4LineDesc, GetLnt4BrushDesc,
//    GetLnt4LineReductionDesc);
//  - the toon material makes and validates its line-functions material
//    (GetLnt4MtlLineDesc);
//  - the frame's user-defined attribute reaches its own descriptor, which the class list
//    defines with the others (GetLnt4UserDefinedDesc).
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

// What differs between the builds for the supported host versions. Each deliverable
// compiles exactly one of the dlt/host_version_<year>.cpp files.
//
// The host SDK's version constant that LibVersion reports.
ULONG Lnt4HostSdkVersion();
// Whether the host has viewport shader managers (none before 3ds Max 2016): without them
// the toon material answers the viewport's request for one with none.
bool Lnt4HostHasViewportShaderManager();
// The 2015 and 2016 hosts have an older element-name setter beside SetElementName. The
// builds for them answer it as SetElementName does; the builds for the later hosts, which
// have the single setter, leave it unanswered. Each deliverable compiles one of
// dlt/element_name_setter_older_hosts.cpp and dlt/element_name_setter_later_hosts.cpp.
void AnswerOlderElementNameSetter(IRenderElement& element, const MCHAR* newName);

// The module's own image (its compiled resources and file name), defined by the resource
// compiler's output; hidden, so that every loaded module keeps its own.
[[gnu::visibility("hidden")]] HINSTANCE Lnt4ModuleImage();
